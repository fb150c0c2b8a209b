/*
 * Feeds a pivot grid from the consult's data set and shows the records behind its cells.
 * SetDataSet puts two models over the same data set, one for the pivot and one under the
 * drill-down filter, so a source row number from the pivot finds the same record in the
 * drill-down. Each reset of the pivot's model triggers a recalculation. The user's layout is read
 * once, at the first showing, and written back by the destructor.
 */
#include "BaseConsultaPivot.h"

#include "ui/grid/GridExport.h"
#include "ui/grid/GridLayout.h"
#include "ui/grid/GridUtils.h"
#include "ui/grid/PrintControl.h"

#include "data/DataSetModel.h"
#include "pivot/PivotExport.h"
#include "pivot/PivotLayout.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The pivot finds its fields by the data set's field names, not by their display labels.
class TPivotSourceModel : public TDataSetModel
{
public:
    using TDataSetModel::TDataSetModel;

    // Only the horizontal display text changes; other roles, vertical headers and sections without
    // a field get the base's answer.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            if (TField *f = fieldAt(section))
                return f->FieldName();
        return TDataSetModel::headerData(section, orientation, role);
    }
};

} // namespace

// The list is kept for rows(), the set for quick lookups while filtering. invalidateFilter comes
// last because it runs the filter again over the new set: setRows({2, 5}) leaves source rows 2 and
// 5 visible.
void TPivotDrillDownModel::setRows(const QList<int> &rows)
{
    m_list = rows;
    m_rows = QSet<int>(rows.begin(), rows.end());
    invalidateFilter();
}

// Before the first drill-down the set is empty, so no row passes.
bool TPivotDrillDownModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    return !sourceParent.isValid() && m_rows.contains(sourceRow);
}

TFormBaseConsultaPivot::TFormBaseConsultaPivot(QWidget *parent) : TFormBaseConsulta(parent)
{
    PivotGrid = new TPivotGrid(LayoutControlConteudo);
    PivotGrid->setObjectName(QStringLiteral("PivotGrid"));
    LayoutConteudo->addWidget(PivotGrid);
    m_drillDown = new TPivotDrillDownModel(this);

    MenuPivot = new QMenu(this);
    ActionAvancado = new QAction(QStringLiteral("Avançado"), this);
    ActionAvancado->setObjectName(QStringLiteral("ActionAvancado"));
    ActionAvancado->setCheckable(true);
    ActionAvancado->setChecked(true);
    ActionDetalhar = new QAction(QStringLiteral("Detalhar"), this);
    ActionDetalhar->setObjectName(QStringLiteral("ActionDetalhar"));
    MenuPivot->addAction(ActionDetalhar);
    MenuPivot->addSeparator();
    MenuPivot->addAction(PivotGrid->actionExpandirTodos());
    MenuPivot->addAction(PivotGrid->actionRecolherTodos());
    MenuPivot->addSeparator();
    MenuPivot->addAction(ActionAvancado);
    // Without this policy the view would not emit customContextMenuRequested.
    PivotGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so it is mapped from the
    // viewport; mapping from the view would shift the menu by the size of the headers.
    connect(PivotGrid->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { MenuPivot->popup(PivotGrid->view()->viewport()->mapToGlobal(pos)); });

    // Connected after setChecked(true), so building the screen does not call setAreasVisible;
    // later toggles do.
    connect(ActionAvancado, &QAction::toggled, PivotGrid, &TPivotGrid::setAreasVisible);
    connect(ActionDetalhar, &QAction::triggered, this,
            [this] { executar([this] { Detalhar(PivotGrid->selectedSourceRows()); }); });
    // The rows are captured by value, so the inner call does not depend on the signal's argument.
    connect(PivotGrid, &TPivotGrid::drillDownRequested, this,
            [this](const QList<int> &rows) { executar([this, rows] { Detalhar(rows); }); });
}

TFormBaseConsultaPivot::~TFormBaseConsultaPivot()
{
    // A screen that was never shown has not read its stored layout, and saving would replace it
    // with the initial one. PivotGrid is still alive here, since child widgets are destroyed
    // later, by the QWidget destructor.
    if (StoreGrid && m_layoutRestaurado)
        SalvarLayout();
}

void TFormBaseConsultaPivot::SetDataSet(TQueryDataSet *value)
{
    delete m_model;
    m_model = nullptr;
    TFormBaseConsulta::SetDataSet(value);
    if (value) {
        m_model = new TPivotSourceModel(value, this);
        // Every reload (a search, a refresh) recalculates the pivot from the new rows.
        connect(m_model, &QAbstractItemModel::modelReset, PivotGrid, &TPivotGrid::refresh);
        // The drill-down gets a plain TDataSetModel, because m_model would head its columns with
        // field names.
        auto *labels = new TDataSetModel(value, m_drillDown);
        m_drillDown->setSourceModel(labels);
    } else {
        m_drillDown->setSourceModel(nullptr);
    }
    // Also reached without a data set: m_model is then null and the pivot is left without a
    // source.
    PivotGrid->setSource(m_model);
    PivotGrid->refresh();
}

void TFormBaseConsultaPivot::AposAbrir()
{
    PivotGrid->refresh();
}

bool TFormBaseConsultaPivot::GradeComFoco()
{
    return PivotGrid->view()->hasFocus();
}

void TFormBaseConsultaPivot::FocarGrade()
{
    if (PivotGrid->view()->isVisible())
        PivotGrid->view()->setFocus();
}

IPrintControl *TFormBaseConsultaPivot::GetPrintControl()
{
    if (!m_printControl)
        m_printControl = PrintControl::CriarParaPivot(this, *PivotGrid);
    return m_printControl;
}

void TFormBaseConsultaPivot::showEvent(QShowEvent *event)
{
    // The fields are declared by now: the user's layout goes over them before the first result.
    if (!m_layoutRestaurado) {
        // Set even when StoreGrid is off, and only once: restoring at each showing would undo what
        // the user rearranged since.
        m_layoutRestaurado = true;
        if (StoreGrid)
            RestaurarLayout();
    }
    TFormBaseConsulta::showEvent(event);
}

// The name joins the form's object name, or this screen's when no form is found, with that of an
// enclosing frame: form "A" with frame "B" gives "A_B". Changing one of these object names, or the
// pivot's, makes the stored layout unreachable.
QString TFormBaseConsultaPivot::ArquivoLayout() const
{
    const QObject *form = GridLayout::FormularioDe(PivotGrid);
    QString owner = form ? form->objectName() : objectName();
    if (const QObject *frame = GridLayout::FrameDe(PivotGrid))
        owner += u'_' + frame->objectName();
    return TPivotLayout::NomeArquivoIniPivot(GridLayout::PastaGrids(), GridLayout::Prefixo(), owner,
                                             PivotGrid->objectName());
}

void TFormBaseConsultaPivot::RestaurarLayout()
{
    // Recalculates only when a layout was really restored.
    if (TPivotLayout::RestoreFromIniFile(PivotGrid->engine(), ArquivoLayout()))
        PivotGrid->refresh();
}

void TFormBaseConsultaPivot::SalvarLayout()
{
    TPivotLayout::StoreToIniFile(PivotGrid->engine(), ArquivoLayout());
}

void TFormBaseConsultaPivot::ExportarPara(int kind, const QString &arquivo)
{
    // The position in this table is the kind, so 0 gives ekXlsx and 3 gives ekTexto; the order
    // must stay that of the export actions.
    static constexpr TPivotExportKind kinds[] = {ekXlsx, ekHtml, ekXml, ekTexto};
    ORBENTA_ASSERT(kind >= 0 && kind < 4);
    TPivotExport::ExportarPivot(PivotGrid->engine(), kinds[kind], arquivo, GetTituloRelatorio());
}

void TFormBaseConsultaPivot::exportar(int kind)
{
    QString arquivo;
    // The same number serves as TGridExportKind here and as an index into the table of
    // ExportarPara, so both must agree on the order. When no file is chosen nothing is written.
    if (GridUtils::EscolherArquivoExportacao(this, TGridExportKind(kind), arquivo))
        ExportarPara(kind, arquivo);
}

// The rows must be set first, as MostrarDetalhes reads them from the model. An empty list empties
// the model and opens no window.
void TFormBaseConsultaPivot::Detalhar(const QList<int> &sourceRows)
{
    m_drillDown->setRows(sourceRows);
    MostrarDetalhes();
}

void TFormBaseConsultaPivot::MostrarDetalhes()
{
    if (m_drillDown->rows().isEmpty())
        return;
    QDialog janela(this);
    janela.setWindowTitle(QStringLiteral("Registros (%1)").arg(m_drillDown->rows().size()));
    auto *layout = new QVBoxLayout(&janela);
    auto *tabela = new QTableView(&janela);
    // The table does not take ownership of the model, so m_drillDown outlives the window and
    // serves the next one.
    tabela->setModel(m_drillDown);
    // The rows come from the consult's own data set, so the window is kept for viewing only.
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(tabela);
    janela.resize(900, 500);
    // Blocks until the window is closed, which is why the dialog can live on the stack.
    janela.exec();
}

#include "moc_BaseConsultaPivot.cpp"
