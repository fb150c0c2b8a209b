#pragma once

// Grid layout files: one INI file per grid view in the "Grids" folder of the user's settings
// folder, named "<prefix><form>[_<frame>]_<view>_<version>.ini", where the prefix is the setting
// "PrefixoArquivoGridsIni" and the version is the MD5 of the data set's field names in order
// ("v1" without a data set), so a change of the fields starts a new file. Every part of the name
// is cleaned to letters, digits, "-" and "_", so no setting or object name can lead the file
// out of the folder. A layout holds each column's visibility, position, width, sort, grouping
// and footer summary; filters are not stored. Unreadable or unwritable files are ignored.
//
//   const QString file = GridLayout::NomeArquivoIniGrid(grid, grid->Controller());
//   GridLayout::RestoreFromIniFile(grid->Controller(), file);

#include "GridDataController.h"

class QHeaderView;
class QObject;
class TIniFile;
class TParamManager;

namespace GridLayout {

// Marks the objects that count as a form and as a frame for the file names. Objects whose class
// inherits TFormBase count as forms without a mark, and top-level widgets too.
void MarcarComoFormulario(QObject *object);
void MarcarComoFrame(QObject *object);
QObject *FormularioDe(const QObject *object);
QObject *FrameDe(const QObject *object);

// Registers "PrefixoArquivoGridsIni" (local, empty) when no unit did.
void RegisterGridSettings(TParamManager &manager);
QString Prefixo();
// The settings folder + "Grids/", created when missing.
QString PastaGrids();
QString NomeSeguro(const QString &text);
QString VersaoLayoutGrid(const TGridDataController &controller);
QString NomeArquivoIniGrid(const QObject *view, const TGridDataController &controller, const QString &pasta,
                           const QString &prefixo);
QString NomeArquivoIniGrid(const QObject *view, const TGridDataController &controller);

void StoreToIniFile(const TGridDataController &controller, const QString &path);
// Reads the layout when the file exists; columns the view does not have are left out. True
// when a layout was read.
bool RestoreFromIniFile(TGridDataController &controller, const QString &path);

// The layout of a plain table view's columns (one not bound to a data set) in a section of a
// settings file: each column's width, position and visibility under its header text, and the
// sort. Columns the file does not name keep what they have; a layout naming none restores
// nothing (false).
void StoreHeaderToIni(const QHeaderView &header, TIniFile &ini, const QString &section);
bool RestoreHeaderFromIni(QHeaderView &header, const TIniFile &ini, const QString &section);

} // namespace GridLayout
