/*
 * Builds a search line, a grid and a list of views into the base consult and ties them to its data
 * set. SetDataSet prepares the grid's key, columns, views and helper, and the first FormShow fills
 * the list of searchable fields. AplicarFiltros passes the typed text on as a search, while
 * AbrirDataSet opens the rows and sorts them inside one grid update, which normally leaves
 * AposAbrir only the focus and the headings. The field picked in ComboCampos drives both the text
 * search and the default order.
 */
#include "BaseConsultaGrid.h"

#include "ui/grid/PrintControl.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

TFormBaseConsultaGrid::TFormBaseConsultaGrid(QWidget *parent) : TFormBaseConsulta(parent)
{
    GrupoPesquisarEm = new QWidget(LayoutControlFiltros);
    GrupoPesquisarEm->setObjectName(QStringLiteral("GrupoPesquisarEm"));
    auto *search = new QHBoxLayout(GrupoPesquisarEm);
    search->setContentsMargins(0, 0, 0, 0);
    search->addWidget(new QLabel(QStringLiteral("Pesquisar:"), GrupoPesquisarEm));
    EditPesquisar = new QLineEdit(GrupoPesquisarEm);
    EditPesquisar->setObjectName(QStringLiteral("EditPesquisar"));
    search->addWidget(EditPesquisar, 1);
    search->addWidget(new QLabel(QStringLiteral("em:"), GrupoPesquisarEm));
    ComboCampos = new QComboBox(GrupoPesquisarEm);
    ComboCampos->setObjectName(QStringLiteral("ComboCampos"));
    ComboCampos->setMaxVisibleItems(16);
    search->addWidget(ComboCampos);
    LayoutFiltros->addWidget(GrupoPesquisarEm, 1);
    // The group starts hidden, so the focus code in LimparFiltros and DoAfterShow tests isVisible
    // on the edit first.
    GrupoPesquisarEm->hide();

    Grid = new TGridView(LayoutControlConteudo);
    Grid->setObjectName(QStringLiteral("GridView"));
    // No headings show until AposAbrir turns them on after the first opening.
    Grid->SetHeaderVisible(false);
    LayoutConteudo->addWidget(Grid);
    Grid->Controller().SetViewName(Grid->objectName());
    // The virtual RegistroCancelado is looked up when the lambda runs, so a subclass's override
    // counts although the base constructor installs it.
    Grid->Model().RegistroCancelado = [this](int record) { return RegistroCancelado(record); };
    connect(Grid, &TGridView::recordDoubleClicked, this, [this](int) { executar([this] { AbrirRegistro(); }); });

    ActionExpandirTodos = new QAction(QStringLiteral("Expandir Todos"), this);
    ActionRecolherTodos = new QAction(QStringLiteral("Recolher Todos"), this);
    connect(ActionExpandirTodos, &QAction::triggered, Grid, &TGridView::ExpandirTodos);
    connect(ActionRecolherTodos, &QAction::triggered, Grid, &TGridView::RecolherTodos);
    // The menu is built anew for each request, so MenuLinhas sees the grouping as it is at that
    // moment.
    connect(Grid, &TGridView::rowsContextMenu, this, [this](const QPoint &pos) {
        QMenu menu(this);
        MenuLinhas(menu);
        if (!menu.isEmpty())
            menu.exec(pos);
    });

    // The right tool bar shares the row of the main one.
    BarraDireita = new QToolBar(QStringLiteral("Barra direita"), this);
    BarraDireita->setObjectName(QStringLiteral("BarraDireita"));
    BarraDireita->setMovable(false);
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    // The new row must take the tool bar's place before the bar moves into it: adding the bar to
    // rowLayout first would take it out of this layout, and replaceWidget would find nothing. The
    // deleted object is the old layout item that replaceWidget hands over, not the bar.
    delete layout()->replaceWidget(BarraFerramentas, row);
    rowLayout->addWidget(BarraFerramentas, 1);
    rowLayout->addWidget(BarraDireita);
    ComboVisualizacao = new QComboBox(BarraDireita);
    ComboVisualizacao->setObjectName(QStringLiteral("ComboVisualizacao"));
    ComboVisualizacao->setToolTip(QStringLiteral("Altera a visualização das colunas"));
    BarraDireita->addWidget(new QLabel(QStringLiteral("Visualização "), BarraDireita));
    BarraDireita->addWidget(ComboVisualizacao);
    // `activated` fires on a user's choice only, so setting the index from code does not apply a
    // view.
    connect(ComboVisualizacao, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { executar([this, i] { VisualizacaoClick(i); }); });
}

void TFormBaseConsultaGrid::SetDataSet(TQueryDataSet *value)
{
    TFormBaseConsulta::SetDataSet(value);
    Grid->SetDataSet(value);
    if (!value)
        return;
    // A key the screen chose itself is kept; the primary key is only the fallback.
    if (Grid->Controller().KeyFieldNames().isEmpty() && value->PKField())
        Grid->Controller().SetKeyFieldNames(value->PKField()->FieldName());
    // Runs only while the grid has no column at all, so declared columns, or those of an earlier
    // data set, get no second row-number column.
    if (Grid->Controller().ColumnCount() == 0)
        Grid->Controller().AddRowNumberColumn();
    // Must come before preencherVisualizacoes, which lists the views found here.
    if (value->ViewList().isEmpty())
        value->CriarViewPadrao();
    // The old helper goes before the new one is made, so two never serve the same grid. On the
    // first call the pointer is null and the delete does nothing.
    delete m_gridHelper;
    m_gridHelper = new TGridHelper(this, true, StoreGrid);
    preencherVisualizacoes();
}

void TFormBaseConsultaGrid::preencherVisualizacoes()
{
    const QSignalBlocker block(ComboVisualizacao);
    ComboVisualizacao->clear();
    if (!DataSet())
        return;
    ComboVisualizacao->addItems(DataSet()->ViewList());
    // indexOf gives -1 when the current view is not in the list, and the combo then shows no
    // selection.
    const int current = int(DataSet()->ViewList().indexOf(DataSet()->CurrentView().Name()));
    ComboVisualizacao->setCurrentIndex(current);
}

void TFormBaseConsultaGrid::VisualizacaoClick(int index)
{
    if (!DataSet() || index < 0 || index >= DataSet()->ViewList().size())
        return;
    // The view becomes current first, then the controller applies it, measuring with the pixel
    // width of a "0" in the grid's font, and last the grid takes over the controller's columns.
    DataSet()->SetCurrentView(&DataSet()->GetView(index));
    Grid->Controller().AplicarVisualizacao(Grid->fontMetrics().horizontalAdvance(u'0'));
    Grid->AplicarColunas();
}

bool TFormBaseConsultaGrid::GradeComFoco()
{
    // The form's focused control, also while its window is not the active one.
    return Grid->View().hasFocus() || focusWidget() == &Grid->View();
}

void TFormBaseConsultaGrid::FocarGrade()
{
    Grid->View().setFocus();
}

void TFormBaseConsultaGrid::PreencherCampos()
{
    ORBENTA_ASSERT(DataSet());
    ComboCampos->clear();
    // Added without item data, which is how CampoSelecionado comes to return an empty string for
    // it. It also stays out of the sort below and so remains first.
    if (PermitirPesquisarTodos)
        ComboCampos->addItem(QStringLiteral("[ Todos ]"));
    QList<QPair<QString, QString>> campos;
    for (TField *f : DataSet()->CamposPesquisaveis())
        campos.append({f->DisplayLabel(), f->FieldName()});
    // Sorts by label in the user's locale: a plain comparison would put "Área" after "Zona".
    std::sort(campos.begin(), campos.end(),
              [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    for (const auto &[label, name] : campos)
        ComboCampos->addItem(label, name);
    ComboCampos->setMaxVisibleItems(std::max(1, ComboCampos->count()));
    ResetarCampos();
}

void TFormBaseConsultaGrid::ResetarCampos()
{
    ComboCampos->setCurrentIndex(ComboCampos->count() > 0 ? 0 : -1);
}

QString TFormBaseConsultaGrid::CampoSelecionado() const
{
    return ComboCampos->currentData().toString();
}

void TFormBaseConsultaGrid::AplicarFiltros()
{
    TFormBaseConsulta::AplicarFiltros();
    AplicarPesquisaTexto(*DataSet(), EditPesquisar->text(), CampoSelecionado(), EditPesquisar);
}

void TFormBaseConsultaGrid::OrdenacaoPadrao()
{
    TGridDataController &c = Grid->Controller();
    int col = -1;
    const QString campo = CampoSelecionado();
    if (!campo.isEmpty())
        col = c.IndexOfField(campo);
    if (col < 0)
        for (int i : c.ColumnsInOrder(true))
            if (c.Column(i).field) {
                col = i;
                break;
            }
    if (col >= 0)
        c.OrdenarPor(col, Qt::AscendingOrder);
}

void TFormBaseConsultaGrid::MenuLinhas(QMenu &menu)
{
    if (!Grid->Controller().Agrupado())
        return;
    // The separator is needed only when a screen added its own actions before calling this.
    if (!menu.isEmpty())
        menu.addSeparator();
    menu.addAction(ActionExpandirTodos);
    menu.addAction(ActionRecolherTodos);
}

// Returns true when OrdenacaoPadrao ran, which tells AposAbrir to reapply the columns. An order
// already in the grid is left alone. Called from AbrirDataSet, this update pair nests inside the
// outer one.
bool TFormBaseConsultaGrid::aplicarOrdenacaoPadrao()
{
    TGridDataController &c = Grid->Controller();
    if (!Grid->SortingAllowed() || c.TemOrdenacao())
        return false;
    c.BeginUpdate();
    c.LimparOrdenacao();
    OrdenacaoPadrao();
    c.EndUpdate();
    return true;
}

void TFormBaseConsultaGrid::AbrirDataSet()
{
    // The grid reads the opened rows once: in the default order when it has none yet, not first
    // in the order they came and then sorted.
    TGridDataController &c = Grid->Controller();
    c.BeginUpdate();
    try {
        TFormBaseConsulta::AbrirDataSet();
        aplicarOrdenacaoPadrao();
    } catch (...) {
        // Balances BeginUpdate when the opening fails; without it the grid would stay locked in
        // the update.
        c.EndUpdate();
        throw;
    }
    c.EndUpdate();
}

void TFormBaseConsultaGrid::AposAbrir()
{
    TFormBaseConsulta::AposAbrir();
    // A data set opened elsewhere (the consult shown over an open one) gets its order here.
    if (aplicarOrdenacaoPadrao())
        Grid->AplicarColunas();
    // The focus goes to the grid only when there are rows, so after an empty result the user can
    // go on typing in the search box.
    Grid->FocarPrimeiraLinha();
    if (Grid->RowCount() > 0 && Grid->View().isVisible())
        Grid->View().setFocus();
    Grid->SetHeaderVisible(true);
}

void TFormBaseConsultaGrid::AposPesquisar()
{
    TFormBaseConsulta::AposPesquisar();
    if (Grid->RowCount() > 0)
        Grid->FocarPrimeiraLinha();
}

void TFormBaseConsultaGrid::LimparFiltros()
{
    TFormBaseConsulta::LimparFiltros();
    ResetarCampos();
    EditPesquisar->clear();
    if (EditPesquisar->isVisible() && EditPesquisar->isEnabled())
        EditPesquisar->setFocus();
}

void TFormBaseConsultaGrid::DoAfterShow()
{
    // The first showing only: a consult shown again (a selection run) keeps its focus.
    if (m_aposExibirFeito)
        return;
    m_aposExibirFeito = true;
    TFormBaseConsulta::DoAfterShow();
    if (EditPesquisar->isVisible() && EditPesquisar->isEnabled())
        EditPesquisar->setFocus();
}

void TFormBaseConsultaGrid::FormShow()
{
    // The flag is cleared before the base runs, so a showing that fails or nests does not count as
    // first again. Later showings skip PreencherCampos, which would reset the user's chosen field.
    const bool first = m_primeiraAbertura;
    m_primeiraAbertura = false;
    TFormBaseConsulta::FormShow();
    if (first && DataSet()) {
        PreencherCampos();
        EditPesquisar->selectAll();
    }
}

// Up and Down in the search box move the focus to the grid. The key itself is not sent on, so this
// press does not change the row.
bool TFormBaseConsultaGrid::teclaEspecial(QObject *watched, int key)
{
    if (watched == EditPesquisar && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        FocarGrade();
        return true;
    }
    return false;
}

IPrintControl *TFormBaseConsultaGrid::GetPrintControl()
{
    // Created on first use and then kept, so ImprimirPaisagem is asked only once.
    if (!m_printControl)
        m_printControl = PrintControl::CriarParaGrid(this, *Grid, ImprimirPaisagem());
    return m_printControl;
}

void TFormBaseConsultaGrid::exportar(int kind)
{
    // The number is cast as it stands, so callers must pass values of TGridExportKind.
    GridUtils::ExportarGrid(*Grid, TGridExportKind(kind), GetTituloRelatorio());
}

#include "moc_BaseConsultaGrid.cpp"
