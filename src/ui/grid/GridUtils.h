#pragma once

// Operations on a grid's rows and its files: the keys of its (selected) rows, an operation run
// on the data set narrowed to the selected rows in grid order, an operation (a reload) that
// keeps the user's place, and the export of a grid through a save dialog. TGridHelper attaches
// to a form: it builds the columns of each data-bound grid from its fields, restores the
// layouts and has them written when the grids are destroyed.
//
//   TGridHelper::Attach(form, /*createColumns*/ true, /*storeGrid*/ true);
//   GridUtils::ExecutarNasLinhasSelecionadas(grid, true, [&] { dm->MarcarComoExcluidos(); });

#include "GridExport.h"

#include <QObject>

#include <functional>

class QWidget;
class TGridView;

namespace GridUtils {

// The record identifiers of the data rows, all or only the selected ones, in grid order.
QStringList ListarChavesDasLinhas(const TGridView &view, bool somenteSelecionadas);

// Runs `proc` with the grid's data set (an open TQueryDataSet whose primary key is the grid's
// key) filtered to the selected (or all) rows and ordered as the grid ("GridSort" index). The
// filter and the order are undone and the cursor goes back to the record it was on (when it
// still exists) whatever happens; an exception of `proc` then reaches the caller.
void ExecutarNasLinhasSelecionadas(TGridView &view, bool somenteSelecionadas, const std::function<void()> &proc);

// Runs `proc` (typically a reload) and restores the focused and selected records, the expanded
// groups and the top row by the given key fields.
void ExecutarMantendoPosicaoGrid(TGridView &view, const std::function<void()> &proc, const QString &keyFieldNames = {});

// A save dialog titled "Exportar" that asks before overwriting; false when cancelled.
bool EscolherArquivoExportacao(QWidget *parent, TGridExportKind kind, QString &arquivo);
// The dialog, then the export; nothing when the dialog is cancelled.
void ExportarGrid(TGridView &view, TGridExportKind kind, const QString &titulo = {});

} // namespace GridUtils

class TGridHelper : public QObject
{
    Q_OBJECT

public:
    // Attaches to `form` (which must be given): every TGridView below it gets its columns
    // (createColumns) and its layout restored and stored on destruction (storeGrid).
    TGridHelper(QWidget *form, bool createColumns, bool storeGrid);

    bool StoreGrid() const { return m_storeGrid; }
    // Sets up one grid (also one added after the helper was attached).
    void Configurar(TGridView &grid);

private:
    bool m_createColumns;
    bool m_storeGrid;
};
