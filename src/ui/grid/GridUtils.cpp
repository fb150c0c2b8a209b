/*
 * Runs operations on a grid's rows and connects grids to their columns, layout files and export.
 * Rows are named by record key: the keys are read from the grid, the data set is filtered and
 * sorted to match, the caller's function runs, and the earlier state is put back before an
 * exception travels on. Keeping the user's place relies on a status object stored before the
 * operation and restored after it. The helper sets up grids in a fixed order, columns before
 * layout.
 */
#include "GridUtils.h"

#include "GridLayout.h"
#include "GridStatus.h"
#include "GridView.h"

#include "data/QueryDataSet.h"
#include "ui/CursorEspera.h"

#include <QFileDialog>
#include <QHeaderView>

namespace GridUtils {

QStringList ListarChavesDasLinhas(const TGridView &view, bool somenteSelecionadas)
{
    const TGridDataController &c = view.Controller();
    ORBENTA_ASSERT_MSG(!c.KeyFieldNames().isEmpty(), QStringLiteral("KeyFieldNames não configurado!"));
    QStringList keys;
    if (somenteSelecionadas) {
        for (int r : view.SelectedRecords())
            keys.append(c.RecordKey(r));
    } else {
        for (int r : c.Records())
            keys.append(c.RecordKey(r));
    }
    return keys;
}

namespace {

// The grid's order as a client-data-set index: the fields of the sorted (and grouping) columns
// that an index can hold, descending ones listed apart.
bool copiarOrdenacao(const TGridDataController &c, TQueryDataSet &ds)
{
    QString fields;
    QString desc;
    // Grouping columns lead, since they are the outer order of the rows. Grouped by CIDADE and
    // sorted by NOME descending, the lists become "CIDADE;NOME;" and "NOME;".
    std::vector<int> cols = c.GroupColumns();
    for (int s : c.SortColumns())
        cols.push_back(s);
    for (int col : cols) {
        const TField *f = c.Column(col).field;
        if (!f || f->FieldKind() != TFieldKind::fkData || isBlobType(f->DataType()))
            continue;
        fields += f->FieldName() + u';';
        if (c.Column(col).sortOrder == Qt::DescendingOrder)
            desc += f->FieldName() + u';';
    }
    // False tells the caller that the index was left alone and needs no undoing.
    if (fields.isEmpty())
        return false;
    ds.AddIndex(QStringLiteral("GridSort"), fields, ixCaseInsensitive, desc);
    ds.SetIndexName(QStringLiteral("GridSort"));
    return true;
}

} // namespace

void ExecutarNasLinhasSelecionadas(TGridView &view, bool somenteSelecionadas, const std::function<void()> &proc)
{
    auto *ds = qobject_cast<TQueryDataSet *>(view.DataSet());
    ORBENTA_ASSERT_MSG(ds && ds->Active(), QStringLiteral("DataSet da grade não é um TQueryDataSet aberto."));
    ORBENTA_ASSERT_MSG(ds->PKField()
                           && view.Controller().KeyFieldNames().compare(ds->PKField()->FieldName(), Qt::CaseInsensitive)
                                  == 0,
                       QStringLiteral("KeyFieldNames da grade difere da chave primária do DataSet."));
    // The keys are read while the grid still shows its own rows, before the filter and index below
    // change the data set.
    const QStringList keys = ListarChavesDasLinhas(view, somenteSelecionadas);
    const QString previousIndexName = ds->IndexName();
    const QString previousIndexFields = ds->IndexFieldNames();
    const QString previousFilter = ds->Filter();
    const bool previousFiltered = ds->Filtered();
    const QString current = ds->PKField()->AsString();

    // While controls are disabled the grid ignores the data set's scrolling, so its focused row
    // does not follow the cursor through the operation.
    ds->DisableControls();
    std::exception_ptr failure;
    bool sorted = false;
    try {
        sorted = copiarOrdenacao(view.Controller(), *ds);
        // No selected rows: an empty key list lets no record through.
        ds->FilterByKeyList(keys);
        ds->First();
        proc();
    } catch (...) {
        failure = std::current_exception();
    }
    // The data set is put back whatever the operation did, then its failure goes on.
    try {
        // An edit or insert that the operation left open is discarded here, before the filter and
        // index change.
        if (ds->State() != TDataSetState::dsBrowse)
            ds->Cancel();
        // The filter is switched off while its text is replaced, and on again only if it was on
        // before.
        ds->SetFiltered(false);
        ds->SetFilter(previousFilter);
        if (previousFiltered)
            ds->SetFiltered(true);
        // An index name takes precedence; without one the earlier order is given back as field
        // names, which may be empty.
        if (sorted) {
            if (!previousIndexName.isEmpty())
                ds->SetIndexName(previousIndexName);
            else
                ds->SetIndexFieldNames(previousIndexFields);
        }
        if (!current.isEmpty())
            ds->Locate(ds->PKField()->FieldName(), TVariant(current));
    } catch (...) {
        // The operation's own exception is kept; one from the clean-up is reported only when there
        // was no earlier failure.
        if (!failure)
            failure = std::current_exception();
    }
    ds->EnableControls();
    if (failure)
        std::rethrow_exception(failure);
}

void ExecutarMantendoPosicaoGrid(TGridView &view, const std::function<void()> &proc, const QString &keyFieldNames)
{
    TGridDataController &c = view.Controller();
    // The key fields are replaced before the status object is built, because its constructor
    // throws when there are none, and put back on both ways out.
    const QString previous = c.KeyFieldNames();
    if (!keyFieldNames.isEmpty())
        c.SetKeyFieldNames(keyFieldNames);
    try {
        TcxGridDBTableStatus status(&view);
        status.Store();
        proc();
        status.Restore();
    } catch (...) {
        c.SetKeyFieldNames(previous);
        throw;
    }
    c.SetKeyFieldNames(previous);
}

bool EscolherArquivoExportacao(QWidget *parent, TGridExportKind kind, QString &arquivo)
{
    QFileDialog dialog(parent, QStringLiteral("Exportar"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setNameFilter(TGridExport::FiltroDialogo(kind));
    // mid(1) drops the leading character, so ".abc" becomes "abc".
    dialog.setDefaultSuffix(TGridExport::Extensao(kind).mid(1));
    if (!arquivo.isEmpty())
        dialog.selectFile(arquivo);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    arquivo = dialog.selectedFiles().front();
    return true;
}

void ExportarGrid(TGridView &view, TGridExportKind kind, const QString &titulo)
{
    QString arquivo;
    if (!EscolherArquivoExportacao(&view, kind, arquivo))
        return;
    ExecutarComCursorEspera([&] { TGridExport::Exportar(view.Controller(), kind, arquivo, titulo); });
}

} // namespace GridUtils

TGridHelper::TGridHelper(QWidget *form, bool createColumns, bool storeGrid)
    : QObject(form), m_createColumns(createColumns), m_storeGrid(storeGrid)
{
    ORBENTA_ASSERT(form);
    setObjectName(QStringLiteral("GridHelper"));
    for (TGridView *grid : form->findChildren<TGridView *>())
        Configurar(*grid);
}

// Columns come first because the stored layout is applied to existing ones. The view takes up the
// controller's columns after each step, and the layout file set at the end is the one the grid
// writes when destroyed.
void TGridHelper::Configurar(TGridView &grid)
{
    TGridDataController &c = grid.Controller();
    if (m_createColumns && c.DataSet()) {
        c.CriarColunasDosCampos(grid.objectName(), grid.fontMetrics().horizontalAdvance(u'0'));
        grid.AplicarColunas();
    }
    if (m_storeGrid) {
        const QString file = GridLayout::NomeArquivoIniGrid(&grid, c);
        GridLayout::RestoreFromIniFile(c, file);
        grid.AplicarColunas();
        grid.SetStoreLayoutFile(file);
    }
}

#include "moc_GridUtils.cpp"
