/*
 * Edits a day's commercials as one list, the insertions of Break(0), beside a tree of alerts.
 * Loading fills m_prog through m_ambiente, PreencherBreaks puts its breaks into a hidden grid, and
 * MostrarInsercoesBreak hands the current one to Modelo. Drags, deletions and the readjustment run
 * in emLote; the notification that follows reaches ProgramacaoAlterada, which refreshes the totals
 * and starts a worker whose rows come back to MostrarAlertas on the main thread. View rows and
 * model rows differ once the table is sorted, and insertion pointers do not outlive a reload, so
 * both need care when passed around.
 */
#include "ProgComercialSemBreak.h"

#include "AdicionarMaterialCon.h"
#include "BreakCom.h"
#include "ContratoMan.h"
#include "Insercao.h"
#include "ProgCom.h"
#include "ProgComData.h"
#include "ProgComGerar.h"
#include "ProgComercialGrade.h"
#include "ProgComercialTelas.h"
#include "ProgTituloForms.h"
#include "ServicoComercial.h"

#include "core/TimeFormat.h"
#include "report/PrintControlWrapper.h"
#include "rpc/RpcMessage.h"

#include "ui/CursorEspera.h"
#include "ui/main/BaseMain.h"
#include "ui/main/PrincModulos.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridLayout.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Role under which column 0 of a tree entry keeps the address of its insertion, for clash entries
// and not-programmed ones alike. Group roots do not have it.
constexpr int psbPapelInsercao = Qt::UserRole + 1;

// Null for no node and for a root, whose missing value converts to 0. The address can be older
// than the last reload, so the callers look it up in a current list before reading the insertion
// behind it.
TInsercao *psbInsercaoDoNo(const QTreeWidgetItem *no)
{
    return no ? reinterpret_cast<TInsercao *>(no->data(0, psbPapelInsercao).value<quintptr>()) : nullptr;
}

// The alert tree drags the item of a not-programmed entry.
class TArvoreAlertas : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;
    // Root of the not-programmed entries, the ones that may be dragged. It has to be set to null
    // whenever the tree is cleared and set again once the new root is complete.
    QTreeWidgetItem *Raiz = nullptr;

protected:
    QStringList mimeTypes() const override { return {TInsercoesSemBreakModel::MimeNaoProgramado}; }
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        // The test for a parent is not covered by the comparison with Raiz: a top-level entry has
        // a null parent, which would equal Raiz while there is no not-programmed group. Returning
        // null makes Qt give up the drag.
        if (items.isEmpty() || !psbInsercaoDoNo(items.first()) || !items.first()->parent()
            || items.first()->parent() != Raiz)
            return nullptr;
        auto *m = new QMimeData;
        // The payload is the address of the tree node in decimal, meaningful just inside this
        // process. The receiving side, soltar, looks for it among the current entries before using
        // it.
        m->setData(TInsercoesSemBreakModel::MimeNaoProgramado, QByteArray::number(quintptr(items.first())));
        return m;
    }
};

} // namespace

TAmbienteEditorSemBreak TAmbienteEditorSemBreak::DoPrograma()
{
    TAmbienteEditorSemBreak a;
    a.ProgCom = TProgComAmbiente::DoPrograma();
    // One TProgComData serves loading and saving; the two lambdas share its ownership, so it lives
    // as long as either of them.
    auto store = std::make_shared<TProgComData>(a.ProgCom, nullptr);
    a.Carregar = [store](TProgCom &p) { store->Carregar(p); };
    a.Salvar = [store](TProgCom &p) { store->Salvar(p); };
    // The worker's own message (same client id) over the session's channel.
    const TCanalComercial canal = CanalComercial();
    auto mensagem = std::make_shared<TRpcMessage>(canal.Message->copy());
    TRpcChannel *canalCompartilhado = canal.Channel;
    a.NaoProgramados = [mensagem, canalCompartilhado](const QDate &d) {
        return TNaoProgramados::Consultar(*mensagem, *canalCompartilhado, d);
    };
    // Each call makes a query with a message copy of its own, so workers that overlap do not share
    // one. The channel stays a plain pointer that this code does not own, and it must still exist
    // when the query runs.
    a.NovaConsultaNaoProgramados = [] {
        const TCanalComercial c = CanalComercial();
        auto propria = std::make_shared<TRpcMessage>(c.Message->copy());
        TRpcChannel *proprioCanal = c.Channel;
        return TAmbienteEditorSemBreak::TConsultaNaoProgramados(
            [propria, proprioCanal](const QDate &d) { return TNaoProgramados::Consultar(*propria, *proprioCanal, d); });
    };
    a.Geracao = TFontesGeracao::DoPrograma();
    return a;
}

// Reached through the subject of m_prog, for instance when the EndUpdate of emLote lets the held
// notification out.
void TFormProgComSemBreakObsvr::Update(TObservavel *)
{
    m_form->ProgramacaoAlterada();
}

// ---- the worker ---------------------------------------------------------------------------

TChoquesThreadSemBreak::TChoquesThreadSemBreak(TFormProgComercialSemBreak *form,
                                               std::function<std::vector<TLinhaNaoProgramado>(const QDate &)> consulta,
                                               const QDate &data)
    : m_form(form), m_consulta(std::move(consulta)), m_data(data)
{
    setObjectName(QStringLiteral("TChoquesThread"));
}

// Runs the query on the worker's thread and posts the rows to the form's thread, since widgets may
// be touched there alone. Without a query the list stays empty but is still delivered, so the
// clashes of the day are shown all the same.
void TChoquesThreadSemBreak::DoExecute()
{
    std::vector<TLinhaNaoProgramado> linhas;
    if (m_consulta)
        linhas = m_consulta(m_data);
    // A stop request that came during the query drops the rows here. One that comes later is seen
    // in MostrarAlertas, which is why the thread itself travels along.
    if (Terminated())
        return;
    // QPointers, because the queued call may run after the thread or the form has been deleted;
    // they then read as null.
    QPointer<TBaseThread> origem(this);
    QPointer<TFormProgComercialSemBreak> form = m_form;
    QMetaObject::invokeMethod(
        form.data(),
        [form, origem, linhas = std::move(linhas)] {
            if (form)
                form->MostrarAlertas(linhas, origem);
        },
        Qt::QueuedConnection);
}

// ---- the editor ---------------------------------------------------------------------------

void RegistrarProgComercialSemBreak()
{
    ProgComercialTelas::DefinirEditorSemBreaks(&TFormProgComercialSemBreak::staticMetaObject);
    TBaseMainForm::RegistrarTela(TFormPrincipal::TelaGerarProgramacao, [](TBaseMainForm &principal) {
        TFormProgComGerar gerar(TFontesGeracao::DoPrograma(), &principal);
        // The form is a local variable, so it must not be deleted when it closes; its destructor
        // runs at the end of this function.
        gerar.SetDestruirAoFechar(false);
        gerar.exec();
    });
}

TFormProgComercialSemBreak::TFormProgComercialSemBreak(QWidget *owner)
    : TFormProgComercialSemBreak(TAmbienteEditorSemBreak::DoPrograma(), owner)
{}

TFormProgComercialSemBreak::TFormProgComercialSemBreak(TAmbienteEditorSemBreak ambiente, QWidget *owner)
    : TFormProgComercialBase(owner), m_ambiente(std::move(ambiente)),
      m_naoProgramados(std::make_unique<TInsercaoList>(true))
{
    setObjectName(QStringLiteral("FormProgComercialSemBreak"));
    m_programacaoSemBreak = m_ambiente.ProgCom.ProgramacaoSemBreaks;
    // The observer is attached before anything is loaded, so changes made to m_prog from here on
    // reach ProgramacaoAlterada. The destructor detaches it again.
    m_observer = std::make_unique<TFormProgComSemBreakObsvr>(this);
    m_prog = std::make_unique<TProgCom>(m_ambiente.ProgCom);
    m_prog->Subject().Attach(m_observer.get());
    // These callbacks are what the actions call to open other screens; as plain members they can
    // be replaced after construction.
    SelecionarMaterial = [this](TBreakCom &bk, TInsercao *ins, std::int64_t horario) {
        return SelecionarMaterialNoDialogo(m_formMaterialCon, bk, ins, horario);
    };
    AbrirTitulo = [this](const QString &contrato, const QString &titulo, bool horarios) {
        return AbrirTituloDoContrato(this, contrato, titulo,
                                     horarios ? TPaginaTitulo::Horarios : TPaginaTitulo::Inicial);
    };
    AbrirContrato = [this](const QString &contrato) { (new TFormContratoMan(this))->Editar(contrato); };
    AbrirMateriaisTitulo = [this](const QString &contrato, const QString &titulo) {
        return AbrirTituloDoContrato(this, contrato, titulo, TPaginaTitulo::Materiais);
    };
    // The screen has to exist before mostrarDetalhe, which writes to its labels and disables the
    // actions that need an insertion, as none is focused yet.
    montarTela();
    mostrarDetalhe();
}

// The order matters: the column layout is stored while Grid still exists, editing is ended while
// virtual calls still resolve to this class, and the tree and the model let go of their insertion
// pointers before the members that hold those insertions are destroyed.
TFormProgComercialSemBreak::~TFormProgComercialSemBreak()
{
    gravarLayout();
    EncerrarEdicao();
    tvChoques->clear();
    // The day's breaks go with this form's members; the grid outlives them and is asked for its
    // rows once more as the base's destructor hides it.
    Modelo->SetBreak(nullptr);
    // Detached last, while subject and observer are both still alive.
    m_prog->Subject().Detach(m_observer.get());
}

// Builds the screen. The model is set before the selection signals are connected, because setModel
// gives the view a new selection model, and the hidden break grid comes last, because it is added
// to the layout created here.
void TFormProgComercialSemBreak::montarTela()
{
    auto *layout = new QVBoxLayout(this);
    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("TopoProgramacao"));
    layout->addWidget(barra);

    auto *divisor = new QSplitter(Qt::Horizontal, this);
    auto *grupoInsercoes = new QGroupBox(QStringLiteral("Inserções"), divisor);
    auto *li = new QVBoxLayout(grupoInsercoes);
    Grid = new QTableView(grupoInsercoes);
    Grid->setObjectName(QStringLiteral("tvInsercoes"));
    Modelo = new TInsercoesSemBreakModel(this);
    // The proxy sorts what is seen and leaves the order of the break alone. Sorting goes by
    // PapelOrdem instead of the displayed text, so the model decides how values compare.
    Ordenacao = new QSortFilterProxyModel(this);
    Ordenacao->setSourceModel(Modelo);
    Ordenacao->setSortRole(TInsercoesSemBreakModel::PapelOrdem);
    Grid->setModel(Ordenacao);
    Grid->setSortingEnabled(true);
    // Turning sorting on sorts by the header's current column at once; column -1 takes that back,
    // and the table starts in the order of the break.
    Grid->sortByColumn(-1, Qt::AscendingOrder);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setDragEnabled(true);
    Grid->setAcceptDrops(true);
    Grid->setDragDropMode(QAbstractItemView::DragDrop);
    // Overwrite mode makes a drop land on a row and not between two, which fits soltar: it works
    // with a target row.
    Grid->setDragDropOverwriteMode(true);
    Grid->setDropIndicatorShown(true);
    Grid->setWordWrap(false);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->setVisible(false);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 8);
    for (int c :
         {TInsercoesSemBreakModel::colID, TInsercoesSemBreakModel::colContratoID, TInsercoesSemBreakModel::colTituloID,
          TInsercoesSemBreakModel::colMaterial, TInsercoesSemBreakModel::colVinheta})
        Grid->setColumnHidden(c, true);
    li->addWidget(Grid);
    // ok starts as false, so the model is told that the drop failed if soltar does not get to its
    // end.
    Modelo->AoSoltar = [this](const QMimeData *d, int linha) {
        bool ok = false;
        ExecutarNaTela([&] { ok = soltar(d, linha); });
        return ok;
    };

    PanelAlerta = new QGroupBox(QStringLiteral("Alertas (carregando...)"), divisor);
    PanelAlerta->setObjectName(QStringLiteral("PanelAlerta"));
    auto *la = new QVBoxLayout(PanelAlerta);
    // tvChoques keeps this object under its base type; the casts back to TArvoreAlertas in
    // MostrarAlertas and MostrarTitulosNaoProgramados depend on this class being created here.
    auto *arvore = new TArvoreAlertas(PanelAlerta);
    tvChoques = arvore;
    tvChoques->setObjectName(QStringLiteral("tvChoques"));
    tvChoques->setHeaderHidden(true);
    tvChoques->setEditTriggers(QAbstractItemView::NoEditTriggers);
    la->addWidget(tvChoques);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 1);
    layout->addWidget(divisor, 1);

    Paginas = new QTabWidget(this);
    auto *info = new QWidget(Paginas);
    auto *lInfo = new QHBoxLayout(info);
    auto *tempos = new QGroupBox(QStringLiteral("Tempos"), info);
    auto *gt = new QGridLayout(tempos);
    lblDiaTodoTempoTotal = new QLabel(tempos);
    lblDiaTodoTempoCalhau = new QLabel(tempos);
    gt->addWidget(new QLabel(QStringLiteral("Total:"), tempos), 0, 0);
    gt->addWidget(lblDiaTodoTempoTotal, 0, 1);
    gt->addWidget(new QLabel(QStringLiteral("Calhau:"), tempos), 1, 0);
    gt->addWidget(lblDiaTodoTempoCalhau, 1, 1);
    auto *insercao = new QGroupBox(QStringLiteral("Inserção"), info);
    auto *gi = new QGridLayout(insercao);
    lblTexto = new QLabel(insercao);
    lblArquivo = new QLabel(insercao);
    lblContrato = new QLabel(insercao);
    gi->addWidget(new QLabel(QStringLiteral("Material:"), insercao), 0, 0);
    gi->addWidget(lblTexto, 0, 1);
    gi->addWidget(new QLabel(QStringLiteral("Código:"), insercao), 1, 0);
    gi->addWidget(lblArquivo, 1, 1);
    gi->addWidget(new QLabel(QStringLiteral("Contrato:"), insercao), 2, 0);
    gi->addWidget(lblContrato, 2, 1);
    lInfo->addWidget(tempos);
    lInfo->addWidget(insercao, 1);
    Paginas->addTab(info, QStringLiteral("Informações"));
    MemoLog = new QPlainTextEdit(Paginas);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);
    Paginas->addTab(MemoLog, QStringLiteral("Mensagens"));
    Paginas->setMaximumHeight(150);
    layout->addWidget(Paginas);

    // Makes an action that runs a member function without arguments inside ExecutarNaTela. The
    // shortcuts are mostly single letters, so they are limited to this form and its children;
    // addAction is what puts them into effect for the form.
    const auto acao = [this](const QString &texto, const QKeySequence &atalho, auto metodo) {
        auto *a = new QAction(texto, this);
        a->setShortcut(atalho);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this,
                [this, metodo] { ExecutarNaTela([this, metodo] { (this->*metodo)(); }); });
        addAction(a);
        return a;
    };
    ActionEditarTitulo =
        acao(QStringLiteral("Editar Título"), QKeySequence(Qt::Key_E), &TFormProgComercialSemBreak::EditarTitulo);
    ActionHorariosTitulo = acao(QStringLiteral("Horários do Título"), QKeySequence(Qt::Key_H),
                                &TFormProgComercialSemBreak::HorariosTitulo);
    ActionAbrirContrato = acao(QStringLiteral("Abrir Contrato"), QKeySequence(Qt::Key_C),
                               &TFormProgComercialSemBreak::AbrirContratoDaInsercao);
    ActionMaterial =
        acao(QStringLiteral("Material"), QKeySequence(Qt::Key_T), &TFormProgComercialSemBreak::MateriaisTitulo);
    ActionMaterial->setObjectName(QStringLiteral("ActionMaterial"));
    ActionDelIns = acao(QStringLiteral("Excluir Inserção"), QKeySequence(Qt::Key_Delete),
                        &TFormProgComercialSemBreak::ExcluirSelecionadas_);
    ActionReajustarHorarios =
        acao(QStringLiteral("Reajustar Horários"), QKeySequence(), &TFormProgComercialSemBreak::ReajustarHorarios);
    ActionImprimir = acao(QStringLiteral("Imprimir"), QKeySequence(), &TFormProgComercialSemBreak::Imprimir);
    ActionLocalizarInsercao =
        acao(QStringLiteral("Localizar Inserção"), QKeySequence(Qt::Key_F3), &TFormProgComercialSemBreak::Localizar_);
    ActionAdicionarMaterial = acao(QStringLiteral("Adicionar Material"), QKeySequence(Qt::Key_A),
                                   &TFormProgComercialSemBreak::AdicionarMaterial);
    barra->addAction(ActionReajustarHorarios);
    barra->addAction(ActionImprimir);
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    Grid->addActions({ActionEditarTitulo, ActionHorariosTitulo, ActionAbrirContrato});
    // Inserted before ActionAbrirContrato, so the menu reads title, times, material, contract.
    Grid->insertAction(ActionAbrirContrato, ActionMaterial);
    auto *sep0 = new QAction(this);
    sep0->setSeparator(true);
    Grid->addAction(sep0);
    Grid->addAction(ActionDelIns);
    auto *sep = new QAction(this);
    sep->setSeparator(true);
    Grid->addAction(sep);
    Grid->addAction(ActionReajustarHorarios);
    auto *sep2 = new QAction(this);
    sep2->setSeparator(true);
    Grid->addAction(sep2);
    Grid->addAction(ActionAdicionarMaterial);

    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { mostrarDetalhe(); });
    // A click on a clash entry selects its insertion in the table. Group roots carry no insertion,
    // and not-programmed entries are not part of the day, so neither has a row to go to.
    connect(tvChoques, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *no) {
        TInsercao *ins = psbInsercaoDoNo(no);
        if (ins && no->parent() != TreeNodeNaoProgramados) {
            SelecionarInsercao(ins);
            Grid->setFocus();
        }
    });
    Paginas->setCurrentIndex(0);
    montarBreaksEImpressao();
}

void TFormProgComercialSemBreak::montarBreaksEImpressao()
{
    // The day break as the one row of a grid kept out of sight, as the editor with breaks has it.
    PanelBreaks = new QGroupBox(QStringLiteral("Breaks"), this);
    PanelBreaks->setObjectName(QStringLiteral("PanelBreaks"));
    auto *lb = new QVBoxLayout(PanelBreaks);
    sgBreaks = new TGradeProgCom(PanelBreaks);
    sgBreaks->setObjectName(QStringLiteral("sgBreaks"));
    sgBreaks->setColumnCount(2);
    sgBreaks->setHorizontalHeaderLabels({QStringLiteral("Horário"), QStringLiteral("Ocup.")});
    sgBreaks->setRowCount(1);
    lb->addWidget(sgBreaks);
    PanelBreaks->setVisible(false);
    layout()->addWidget(PanelBreaks);

    // Invisible actions cannot be reached from menus or shortcuts; code can still trigger them,
    // and the break grid is then filled again.
    const auto oculta = [this](const QString &texto) {
        auto *a = new QAction(texto, this);
        a->setCheckable(true);
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this] { ExecutarNaTela([this] { PreencherBreaks(); }); });
        addAction(a);
        return a;
    };
    ActionMostrarTempoDisponivelBreak = oculta(QStringLiteral("Tempo Disponível"));
    ActionMostrarTempoOcupadoBreak = oculta(QStringLiteral("Tempo Ocupado"));
    // The group is exclusive: checking one action unchecks the other, so PreencherBreaks needs to
    // look at just one of them.
    auto *tempos = new QActionGroup(this);
    tempos->addAction(ActionMostrarTempoOcupadoBreak);
    tempos->addAction(ActionMostrarTempoDisponivelBreak);
    // setChecked does not emit triggered, so the grid is not filled while the screen is still
    // being built.
    ActionMostrarTempoOcupadoBreak->setChecked(true);

    FPrintControl = new TPrintControlWrapper(this, *Grid);
    FPrintControl->Orientation = poLandscape;

    ActionExpandirTodos = new QAction(QStringLiteral("Expandir Todos"), this);
    ActionRecolherTodos = new QAction(QStringLiteral("Recolher Todos"), this);
    connect(ActionExpandirTodos, &QAction::triggered, this, [this] { ExpandirTodos(); });
    connect(ActionRecolherTodos, &QAction::triggered, this, [this] { RecolherTodos(); });
    PopupMenuExpabdirRecolher = new QMenu(this);
    PopupMenuExpabdirRecolher->setObjectName(QStringLiteral("PopupMenuExpabdirRecolher"));
    // Rebuilt on each opening, because columns are also hidden or shown outside this menu, as when
    // the stored layout is read.
    connect(PopupMenuExpabdirRecolher, &QMenu::aboutToShow, this, [this] { montarMenuColunas(); });
    montarMenuColunas();
    Grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenuExpabdirRecolher->popup(Grid->horizontalHeader()->mapToGlobal(p)); });
}

// clear() deletes the column entries, which belong to the menu, along with their connections, so
// repeated openings do not pile them up. The expand and collapse actions belong to the form and
// survive to be added again.
void TFormProgComercialSemBreak::montarMenuColunas()
{
    PopupMenuExpabdirRecolher->clear();
    PopupMenuExpabdirRecolher->addAction(ActionExpandirTodos);
    PopupMenuExpabdirRecolher->addAction(ActionRecolherTodos);
    PopupMenuExpabdirRecolher->addSeparator();
    // The record ids are not the user's to show.
    for (int c = TInsercoesSemBreakModel::colPrograma; c < TInsercoesSemBreakModel::colCount; ++c) {
        QAction *a =
            PopupMenuExpabdirRecolher->addAction(Modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        a->setCheckable(true);
        // Set before toggled is connected, so filling the menu does not itself touch the columns.
        a->setChecked(!Grid->isColumnHidden(c));
        connect(a, &QAction::toggled, this, [this, c](bool visivel) { Grid->setColumnHidden(c, !visivel); });
    }
}

void TFormProgComercialSemBreak::lerLayout()
{
    // A stored layout can bring back the visibility of columns as well, so the id columns are
    // hidden again after it.
    GridLayout::RestoreHeaderFromIni(*Grid->horizontalHeader(), GetIni(), QStringLiteral("tvInsercoes"));
    for (int c :
         {TInsercoesSemBreakModel::colID, TInsercoesSemBreakModel::colContratoID, TInsercoesSemBreakModel::colTituloID})
        Grid->setColumnHidden(c, true);
    m_layoutLido = true;
}

void TFormProgComercialSemBreak::gravarLayout()
{
    // Only a layout that was shown (and read) is written back.
    if (m_layoutLido)
        GridLayout::StoreHeaderToIni(*Grid->horizontalHeader(), GetIni(), QStringLiteral("tvInsercoes"));
}

// Writes one row per break: the time with R or L after it, the occupied or available time, and the
// break itself as the row's object. It has to run after every load, since BreakAtual takes its
// pointer from here.
void TFormProgComercialSemBreak::PreencherBreaks()
{
    const bool disponivel = ActionMostrarTempoDisponivelBreak && ActionMostrarTempoDisponivelBreak->isChecked();
    sgBreaks->horizontalHeaderItem(1)->setText(disponivel ? QStringLiteral("Disp.") : QStringLiteral("Ocup."));
    sgBreaks->clearContents();
    const int n = m_prog->BreakCount();
    // At least one row stays. On a day without breaks that row has no object, and BreakAtual gives
    // null.
    sgBreaks->setRowCount(std::max(1, n));
    for (int i = 0; i < n; ++i) {
        TBreakCom &bk = m_prog->Break(i);
        sgBreaks->SetTexto(i, 0,
                           TTimeFormat::HoraMinutoComPontos(bk.Horario())
                               + (bk.Rede() ? QStringLiteral(" R") : QStringLiteral(" L")));
        sgBreaks->SetTexto(
            i, 1, TTimeFormat::FramesToStringMMSS(disponivel ? bk.TempoDisponivel() : bk.TempoOcupado().Total));
        sgBreaks->SetObjeto(i, &bk);
    }
    // A current row of -1 becomes 0, and one past the end becomes the last. The test on n is
    // required: with n = 0 the upper bound would be -1, below the lower one, which std::clamp does
    // not allow.
    if (n > 0)
        sgBreaks->setCurrentCell(std::clamp(sgBreaks->currentRow(), 0, n - 1), 0);
}

TBreakCom *TFormProgComercialSemBreak::BreakAtual() const
{
    return sgBreaks->currentRow() < 0 ? nullptr : static_cast<TBreakCom *>(sgBreaks->Objeto(sgBreaks->currentRow()));
}

void TFormProgComercialSemBreak::Imprimir()
{
    FPrintControl->PrintPreview(QStringLiteral("Programação Comercial - ") + windowTitle());
}

// Expanded rows grow to fit their wrapped text; collapsed ones all go back to the default height.
// Heights belong to view rows, so an expanded table is measured again after each new filling.
void TFormProgComercialSemBreak::ajustarAlturas()
{
    Grid->setWordWrap(m_expandido);
    if (m_expandido) {
        Grid->resizeRowsToContents();
        return;
    }
    const int altura = Grid->verticalHeader()->defaultSectionSize();
    for (int r = 0; r < Ordenacao->rowCount(); ++r)
        Grid->setRowHeight(r, altura);
}

void TFormProgComercialSemBreak::ExpandirTodos()
{
    m_expandido = true;
    ajustarAlturas();
}

void TFormProgComercialSemBreak::RecolherTodos()
{
    m_expandido = false;
    ajustarAlturas();
}

// The action helper calls its method without arguments, hence this form, which asks for
// confirmation.
void TFormProgComercialSemBreak::ExcluirSelecionadas_()
{
    ExcluirSelecionadas(true);
}

void TFormProgComercialSemBreak::Localizar_()
{
    // ok tells a cancelled dialog from an accepted one; the text alone could be empty in both
    // cases.
    bool ok = false;
    const QString t =
        QInputDialog::getText(this, QStringLiteral("Localizar Inserção"),
                              QStringLiteral("Digite o trecho do cliente ou título:"), QLineEdit::Normal, {}, &ok);
    if (ok)
        LocalizarInsercao(t);
}

// The worker gets a query made for it alone when the environment can make one, and otherwise the
// common one. The date is fixed now, so changing the day later does not alter what this worker
// asks for.
TBaseThread *TFormProgComercialSemBreak::CriarThreadChoques()
{
    return new TChoquesThreadSemBreak(this,
                                      m_ambiente.NovaConsultaNaoProgramados ? m_ambiente.NovaConsultaNaoProgramados()
                                                                            : m_ambiente.NaoProgramados,
                                      Data());
}

// Replaces the content of m_prog with the stored day and rebuilds what depends on it. The break
// grid is filled before the insertions are shown, because it still holds pointers to the previous
// day's breaks until then.
void TFormProgComercialSemBreak::CarregarProgramacao()
{
    m_prog->SetData(Data());
    m_prog->Clear();
    if (m_ambiente.Carregar)
        m_ambiente.Carregar(*m_prog);
    // Without this, the unforced call below would read Horario() from a break that Clear has
    // removed, and could take the new day for the one already shown.
    m_breakCarregado = nullptr;
    PreencherBreaks();
    MostrarInsercoesBreak(false);
    // The first break decides whether the day can be changed. On a read-only or empty day no
    // material can be added and the alert tree offers nothing to drag.
    const bool gravavel = m_prog->BreakCount() > 0 && !m_prog->Break(0).SomenteLeitura();
    ActionAdicionarMaterial->setEnabled(gravavel);
    tvChoques->setDragEnabled(gravavel);
    tvChoques->setDragDropMode(gravavel ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
    ProgramacaoAlterada();
}

// Without a valid date no day has been chosen, and nothing is written.
void TFormProgComercialSemBreak::GravarProgramacao()
{
    if (m_ambiente.Salvar && Data().isValid())
        m_ambiente.Salvar(*m_prog);
}

void TFormProgComercialSemBreak::Salvar()
{
    ExecutarComCursorEspera([this] { GravarProgramacao(); });
}

// Saves before reading, so that pending changes survive the reload. abrirFora deliberately reloads
// without this second save.
void TFormProgComercialSemBreak::RecarregarDia()
{
    Salvar();
    RecarregarProgramacao();
    MostrarInsercoesBreak(true);
}

void TFormProgComercialSemBreak::FormShow()
{
    TFormProgComercialBase::FormShow();
    // The stored layout is read at the first showing; later ones keep the widths the user has set
    // since.
    if (!m_layoutLido)
        lerLayout();
    Grid->setFocus();
}

// Shows the current break in the table. Unforced, it returns early when the break has the same
// time as the loaded one, compared as formatted text down to the second; callers that changed the
// insertions of the same break must therefore pass true.
void TFormProgComercialSemBreak::MostrarInsercoesBreak(bool forcar)
{
    TBreakCom *bk = BreakAtual();
    if (!bk)
        return;
    if (!forcar && m_breakCarregado
        && TTimeFormat::HoraMinutoSegundoComPontos(m_breakCarregado->Horario())
               == TTimeFormat::HoraMinutoSegundoComPontos(bk->Horario()))
        return;
    Modelo->SetBreak(bk);
    // Columns are fitted to their content at a first load that comes before the stored layout was
    // read. Later this would overwrite the user's widths. The test needs the old m_breakCarregado,
    // so it stays above the assignment.
    if (!m_breakCarregado && !m_layoutLido)
        Grid->resizeColumnsToContents();
    m_breakCarregado = bk;
    if (m_expandido)
        ajustarAlturas();
    atualizarAcoes();
    mostrarDetalhe();
}

void TFormProgComercialSemBreak::atualizarAcoes()
{
    const bool temLinhas = Modelo->rowCount() > 0;
    // Readjusting needs rows and a day that is not over: today still qualifies, yesterday does
    // not.
    ActionReajustarHorarios->setEnabled(temLinhas && Data().isValid()
                                        && Data() >= m_ambiente.ProgCom.AgoraOuRelogio().date());
    ActionImprimir->setEnabled(temLinhas);
}

// Converts a view row to a model row, which is also the index in the break's list. Sorted in
// reverse, view row 0 of three is model row 2. A view row of -1 gives an invalid index and comes
// back as -1.
int TFormProgComercialSemBreak::linhaDoModelo(int linhaDaVista) const
{
    return Ordenacao->mapToSource(Ordenacao->index(linhaDaVista, 0)).row();
}

TInsercao *TFormProgComercialSemBreak::InsercaoDaLinha(int linhaDaVista) const
{
    return Modelo->Insercao(linhaDoModelo(linhaDaVista));
}

// Goes by the current cell and not by the selection, which can span several rows here. The pointer
// is good until the day is next loaded.
TInsercao *TFormProgComercialSemBreak::ObterInsercaoFocada() const
{
    const QModelIndex atual = Grid->currentIndex();
    return atual.isValid() ? InsercaoDaLinha(atual.row()) : nullptr;
}

void TFormProgComercialSemBreak::mostrarDetalhe()
{
    const TInsercao *i = ObterInsercaoFocada();
    lblTexto->setText(i ? i->MaterialDescricao : QString());
    lblArquivo->setText(i ? i->Arquivo : QString());
    lblContrato->setText(i ? i->NumContrato : QString());
    // Title and times need just a focused insertion, while material and contract also need the id
    // they open with; MateriaisTitulo and AbrirContratoDaInsercao repeat those two tests.
    ActionEditarTitulo->setEnabled(i);
    ActionHorariosTitulo->setEnabled(i);
    ActionMaterial->setEnabled(i && !i->TituloID.isEmpty());
    ActionAbrirContrato->setEnabled(i && !i->ContratoID.isEmpty());
}

// What has to follow each change of the day, whether it comes from a notification or from the end
// of a load: new totals, new times in the hidden break grid, the mark for saving and a new run of
// the alert worker.
void TFormProgComercialSemBreak::ProgramacaoAlterada()
{
    const TTotaisDiaTextos t = TotaisDia(*m_prog);
    lblDiaTodoTempoTotal->setText(t.Total);
    lblDiaTodoTempoCalhau->setText(t.Calhau);
    if (sgBreaks)
        PreencherBreaks();
    MarcarAlterado();
    IniciarThreadChoques();
}

// A row outside the model maps to an invalid index, and the focus then stays where it is.
void TFormProgComercialSemBreak::focarLinhaDoModelo(int linhaModelo)
{
    const QModelIndex v = Ordenacao->mapFromSource(Modelo->index(linhaModelo, TInsercoesSemBreakModel::colCliente));
    if (v.isValid())
        Grid->setCurrentIndex(v);
}

// Handles the two kinds of drop, a row of this table and an entry of the alert tree, and returns
// whether it took the drop. Rows arrive in model numbering and are turned into view rows, which is
// what the methods called from here expect.
bool TFormProgComercialSemBreak::soltar(const QMimeData *dados, int linhaDestinoModelo)
{
    const int vistaDestino = Ordenacao->mapFromSource(Modelo->index(linhaDestinoModelo, 0)).row();
    if (dados->hasFormat(TInsercoesSemBreakModel::MimeLinha)) {
        const int origemModelo = dados->data(TInsercoesSemBreakModel::MimeLinha).toInt();
        const int vistaOrigem = Ordenacao->mapFromSource(Modelo->index(origemModelo, 0)).row();
        if (vistaOrigem == vistaDestino)
            return false;
        MoverInsercaoNaGrade(vistaOrigem, vistaDestino);
        return true;
    }
    // The tree may have been rebuilt by a worker's delivery since the drag began, and this node
    // deleted with it. The address is therefore compared with the present entries first and
    // followed after a match.
    auto *no =
        reinterpret_cast<QTreeWidgetItem *>(dados->data(TInsercoesSemBreakModel::MimeNaoProgramado).toULongLong());
    // Only an entry still under the not-programmed root of this tree.
    bool conhecido = false;
    if (TreeNodeNaoProgramados)
        for (int k = 0; k < TreeNodeNaoProgramados->childCount() && !conhecido; ++k)
            conhecido = TreeNodeNaoProgramados->child(k) == no;
    if (!conhecido)
        return false;
    ProgramarNaoProgramado(no, vistaDestino);
    return true;
}

// The notification sent by EndUpdate runs ProgramacaoAlterada, so f has no need to refresh totals
// or start the worker. EndUpdate must be reached on both paths, or the day would stay in update
// mode.
void TFormProgComercialSemBreak::emLote(const std::function<void()> &f)
{
    // One notification of the day at the end, also when the change fails.
    m_prog->BeginUpdate();
    try {
        f();
    } catch (...) {
        m_prog->EndUpdate();
        throw;
    }
    m_prog->EndUpdate();
}

void TFormProgComercialSemBreak::MoverInsercaoNaGrade(int linhaOrigem, int linhaDestino)
{
    TBreakCom &bk = m_prog->Break(0);
    TInsercao *x = InsercaoDaLinha(linhaOrigem);
    TInsercao *alvo = InsercaoDaLinha(linhaDestino);
    if (!x || !alvo)
        return;
    // The index is taken before the removal, and the moved insertion ends up on it. In A, B, C, D,
    // dragging A onto C gives 2; without A the list is B, C, D, and inserting at 2 makes B, C, A,
    // D. Dragging D onto B gives 1 and A, D, B, C.
    const int posicao = bk.Insercoes().IndexOf(alvo);
    emLote([&] {
        // x is used again on the next line, so this step takes it out of the list without freeing
        // it. ExcluirInsercao is the call for a real deletion.
        bk.RemoverInsercao(x);
        bk.AdicionarNovaInsercao(x, posicao);
        Salvar();
        MostrarInsercoesBreak(true);
    });
    // Comes after the model was filled again, when model row posicao holds the moved insertion. In
    // a sorted table that can be a different view row from the drop target.
    focarLinhaDoModelo(posicao);
}

void TFormProgComercialSemBreak::ProgramarNaoProgramado(QTreeWidgetItem *no, int linhaDestino)
{
    TInsercao *item = psbInsercaoDoNo(no);
    // An entry that has left the list is already in the day or was replaced by a newer delivery,
    // and must not be added.
    if (!item || m_naoProgramados->IndexOf(item) < 0)
        return;
    TBreakCom &bk = m_prog->Break(0);
    TInsercao *alvo = InsercaoDaLinha(linhaDestino);
    // A drop that hits no insertion gives -1, which puts the entry at the end.
    const int posicao = alvo ? bk.Insercoes().IndexOf(alvo) : -1;
    emLote([&] {
        // The schedule owns the item once it is in; the read-only refusal comes before.
        bk.AdicionarNovaInsercao(item, posicao);
        // Extract takes the entry out without freeing it. If it stayed, the Clear of the next
        // delivery would free an insertion that the schedule now holds. It follows the insertion
        // above, so an entry that was refused remains in both list and tree.
        m_naoProgramados->Extract(item);
        delete no;
        Salvar();
        MostrarInsercoesBreak(true);
    });
    // For an entry placed at the end the last row is focused: with five rows, row 4.
    focarLinhaDoModelo(posicao < 0 ? Modelo->rowCount() - 1 : posicao);
}

void TFormProgComercialSemBreak::ExcluirSelecionadas(bool confirmar)
{
    const QModelIndexList linhas = Grid->selectionModel()->selectedRows();
    if (linhas.isEmpty())
        return;
    if (confirmar && !Confirmar(QStringLiteral("Confirma exclusão desta inserção?")))
        return;
    // The insertions are collected before the first deletion, because row numbers shift as soon as
    // one is gone while the pointers of the others stay good.
    std::vector<TInsercao *> alvos;
    for (const QModelIndex &v : linhas)
        if (TInsercao *i = InsercaoDaLinha(v.row()))
            alvos.push_back(i);
    // Tested before the batch starts, so a read-only day is refused as a whole, before the first
    // insertion is removed.
    m_prog->Break(0).CheckSomenteLeitura();
    // There is no save here: the notification after the batch marks the day as altered, and the
    // writing follows with a later save.
    emLote([&] {
        for (TInsercao *i : alvos)
            m_prog->ExcluirInsercao(i);
        Grid->clearSelection();
        MostrarInsercoesBreak(true);
    });
}

// Shows the log page first, so the lines that Reajustar reports land on a visible page. The
// closing line is written after the save, so it is missing when the readjustment or the save
// throws.
void TFormProgComercialSemBreak::ReajustarHorarios()
{
    MemoLog->clear();
    Paginas->setCurrentWidget(MemoLog);
    ExecutarComCursorEspera([this] {
        emLote([this] {
            TGeracaoSemBreak::Reajustar(
                *m_prog, [this](const QString &l) { MemoLog->appendPlainText(l); }, m_ambiente.Geracao);
            MemoLog->appendPlainText(QStringLiteral("Salvando programação..."));
            Salvar();
            MostrarInsercoesBreak(true);
            MemoLog->appendPlainText(QStringLiteral("Fim do reajuste."));
        });
    });
}

void TFormProgComercialSemBreak::AdicionarMaterial()
{
    if (m_prog->BreakCount() == 0)
        throw EValidationError(QStringLiteral("Não foi encontrado um break disponível!"));
    TInsercao *ins = ObterInsercaoFocada();
    // Without a focused insertion the selection gets a null one and time 0. Unless it reports an
    // addition, nothing is saved or redrawn.
    if (!SelecionarMaterial || !SelecionarMaterial(m_prog->Break(0), ins, ins ? ins->Horario : 0))
        return;
    Salvar();
    MostrarInsercoesBreak(true);
}

// Common path of the title, times, material and contract actions: save, open the other form, read
// the day again. abrir returns nothing, so the day is reloaded whether the other form was
// confirmed or cancelled.
void TFormProgComercialSemBreak::abrirFora(const std::function<void(const QString &, const QString &)> &abrir)
{
    const TInsercao *ins = ObterInsercaoFocada();
    if (!ins)
        return;
    // The reload frees the day's insertions: the ids are kept apart.
    const QString contrato = ins->ContratoID, titulo = ins->TituloID;
    Salvar();
    abrir(contrato, titulo);
    // Read without saving again: a save now would write back what the other form deleted
    // (the title's insertions).
    RecarregarProgramacao();
    MostrarInsercoesBreak(true);
}

void TFormProgComercialSemBreak::EditarTitulo()
{
    abrirFora([this](const QString &contrato, const QString &titulo) { AbrirTitulo(contrato, titulo, false); });
}

void TFormProgComercialSemBreak::HorariosTitulo()
{
    abrirFora([this](const QString &contrato, const QString &titulo) { AbrirTitulo(contrato, titulo, true); });
}

// Saved first as the other title actions are, so what the user changed on the day is not
// lost when the day is read again.
void TFormProgComercialSemBreak::MateriaisTitulo()
{
    const TInsercao *ins = ObterInsercaoFocada();
    // Tested here because abrirFora checks for a focused insertion alone and would save and reload
    // the day even with no title to open.
    if (!ins || ins->TituloID.isEmpty() || !AbrirMateriaisTitulo)
        return;
    abrirFora([this](const QString &contrato, const QString &titulo) { AbrirMateriaisTitulo(contrato, titulo); });
}

void TFormProgComercialSemBreak::AbrirContratoDaInsercao()
{
    const TInsercao *ins = ObterInsercaoFocada();
    if (ins && !ins->ContratoID.isEmpty())
        abrirFora([this](const QString &contrato, const QString &) { AbrirContrato(contrato); });
}

// Selects the first insertion, in the order of the break and not of the sorted view, whose client
// or title contains the text, whatever the case. Searching again for the same text finds the same
// one, and an empty text matches the first insertion.
bool TFormProgComercialSemBreak::LocalizarInsercao(const QString &trecho)
{
    const QString t = trecho.toUpper();
    for (const TInsercao *i : m_prog->Break(0).Insercoes())
        if (i->ClienteNome.toUpper().contains(t) || i->Titulo.toUpper().contains(t)) {
            SelecionarInsercao(i);
            return true;
        }
    return false;
}

void TFormProgComercialSemBreak::SelecionarInsercao(const TInsercao *ins)
{
    // An alert may point at an insertion a reload already freed: only one of the day counts.
    const int linha = m_prog->BreakCount() > 0 ? m_prog->Break(0).Insercoes().IndexOf(ins) : -1;
    if (linha < 0)
        return;
    Grid->clearSelection();
    const QModelIndex v = Ordenacao->mapFromSource(Modelo->index(linha, TInsercoesSemBreakModel::colCliente));
    Grid->setCurrentIndex(v);
    // The whole row is selected explicitly, since selectedRows(), which ExcluirSelecionadas relies
    // on, reports just rows that are selected in full.
    Grid->selectionModel()->select(v, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Grid->scrollTo(v);
}

// Receives a worker's rows on the main thread and rebuilds the alert tree. The clashes are
// computed here, on the insertions now in the day, so the tree's pointers match the current list;
// the worker supplies just the not-programmed rows.
void TFormProgComercialSemBreak::MostrarAlertas(const std::vector<TLinhaNaoProgramado> &linhas,
                                                const QPointer<TBaseThread> &origem)
{
    if (!isVisible() || m_prog->BreakCount() == 0)
        return;
    TProgComChoques choques(m_ambiente.ProgCom);
    choques.VerificarChoques(m_prog->Break(0).Insercoes());
    tvChoques->setUpdatesEnabled(false);
    tvChoques->clear();
    // The nodes were deleted by clear(). A drop or a click handled before the new root exists must
    // find null here and not the old address.
    TreeNodeNaoProgramados = nullptr;
    static_cast<TArvoreAlertas *>(tvChoques)->Raiz = nullptr;
    PanelAlerta->setTitle(TAlertasSemBreak::TituloPainel(choques));
    for (const TGrupoAlerta &g : TAlertasSemBreak::Montar(choques)) {
        auto *raiz = new QTreeWidgetItem(tvChoques, {g.Titulo});
        for (const TItemAlerta &i : g.Itens) {
            auto *filho = new QTreeWidgetItem(raiz, {i.Texto});
            filho->setData(0, psbPapelInsercao, QVariant::fromValue(quintptr(i.Insercao)));
        }
        if (g.Selecionado)
            tvChoques->setCurrentItem(raiz);
    }
    // A worker already deleted gives a null origem, and its rows still count. A worker that was
    // told to stop has its rows left out, while the clash groups above remain.
    if (!origem || !origem->Terminated())
        MostrarTitulosNaoProgramados(linhas, origem);
    tvChoques->expandAll();
    tvChoques->setUpdatesEnabled(true);
}

void TFormProgComercialSemBreak::MostrarTitulosNaoProgramados(const std::vector<TLinhaNaoProgramado> &linhas,
                                                              const QPointer<TBaseThread> &origem)
{
    if (!isVisible())
        return;
    TreeNodeNaoProgramados = nullptr;
    // Each delivery starts a new list: the entries of the previous one are gone with the tree.
    m_naoProgramados->Clear();
    std::atomic<bool> parar{false};
    const int n = TNaoProgramados::CriarInsercoes(linhas, Data(), *m_naoProgramados, &parar);
    // Leaving here keeps both root pointers null, so the entries just created cannot be dragged;
    // the next delivery clears them.
    if (origem && origem->Terminated())
        return;
    for (int k = 0; k < n; ++k) {
        TInsercao *ins = m_naoProgramados->Items(k);
        // The root is made with the first entry, so an empty result shows no group at all. Its
        // title is made with -1 for now and replaced with the real number after the loop.
        if (!TreeNodeNaoProgramados)
            TreeNodeNaoProgramados = new QTreeWidgetItem(tvChoques, {TNaoProgramados::TituloRaiz(-1)});
        auto *filho = new QTreeWidgetItem(TreeNodeNaoProgramados, {ins->Titulo});
        filho->setData(0, psbPapelInsercao, QVariant::fromValue(quintptr(ins)));
    }
    if (TreeNodeNaoProgramados)
        TreeNodeNaoProgramados->setText(0, TNaoProgramados::TituloRaiz(n));
    // Set at the end, even when it is null; from here on the entries under this root can be
    // dragged into the table.
    static_cast<TArvoreAlertas *>(tvChoques)->Raiz = TreeNodeNaoProgramados;
}
