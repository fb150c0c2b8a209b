#pragma once

// Saving and restoring a pivot's layout in an INI file, as the grids keep theirs: per field its
// area and position, visibility, sort order, summary, column width and filter; and the values
// the user collapsed on each axis. Fields are found by name; a field the file does not know
// keeps its design, and a name the pivot no longer has is skipped.
//
//   TPivotLayout::StoreToIniFile(engine, TPivotLayout::NomeArquivoIniPivot(pasta, prefixo,
//                                QStringLiteral("FormDemonstrativoResultado"), QStringLiteral("PivotGrid")));

#include "pivot/PivotEngine.h"

#include "base/IniFile.h"

#include <QString>

namespace TPivotLayout {

void Store(const TPivotEngine &engine, TIniFile &ini);
// Applies the layout to the fields; calculate() the engine afterwards.
void Restore(TPivotEngine &engine, const TIniFile &ini);

// The layout file of a pivot: folder, setting prefix, form name ("_" and frame name when the
// pivot sits in a frame), "_", the pivot's name and "_v1.ini".
QString NomeArquivoIniPivot(const QString &pasta, const QString &prefixo, const QString &formName,
                            const QString &pivotName);

// File forms: a file that cannot be written or read is ignored (false), as with grid layouts.
bool StoreToIniFile(const TPivotEngine &engine, const QString &path);
bool RestoreFromIniFile(TPivotEngine &engine, const QString &path);

} // namespace TPivotLayout
