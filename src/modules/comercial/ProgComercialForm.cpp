/*
 * Runs the editor of a day's breaks: grids for the breaks, the current break's insertions and the
 * slots of the current title or client, plus a clash tree, all holding raw pointers into one
 * schedule owned by the editor. Choosing a break fills the insertions; choosing an insertion fills
 * the slots and sets which actions are enabled. Schedule changes come back through an observer,
 * which marks the day changed, refreshes the totals and requests a clash check on a snapshot in a
 * worker thread. During fills m_preenchendo mutes the selection handlers, so the filling code must
 * refresh what depends on it.
 */
#include "ProgComercialForm.h"
#include "TituloDialogos.h"

#include "AdicionarMaterialCon.h"
#include "BreakCom.h"
#include "ComercialTypes.h"
#include "ContratoMan.h"
#include "Insercao.h"
#include "ProgCom.h"
#include "ProgComCalhau.h"
#include "ProgComData.h"
#include "ProgComReprogramar.h"
#include "ProgComVinhetas.h"
#include "ProgComercialGrade.h"
#include "ProgTituloForms.h"
#include "VinhetaData.h"
#include "VinhetaTelas.h"

#include "audio/ArquivoPlayer.h"
#include "core/Autenticacao.h"
#include "core/Logging.h"
#include "core/NevraLib.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QActionGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The default stands in only for a parameter that does not exist; one that exists with an empty or
// zero value is returned as it is.
QVariant parametro(const char *nome, const QVariant &padrao)
{
    TParamManager &m = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    return m.HasParam(n) ? m.GetParamValue(n) : padrao;
}

// Tests the same three types as TProgComVinhetas::EhVinheta, so a new vignette type has to be
// added in both places. PreencherHorarios relies on it to leave the slots grid empty for
// vignettes.
bool ehVinheta(const TInsercao &i)
{
    return i.Tipo() == tiVinhetaIntra || i.Tipo() == tiVinhetaAbre || i.Tipo() == tiVinhetaFecha;
}

QString hhnn(std::int64_t horario)
{
    return TTimeFormat::HoraMinutoComPontos(horario);
}

// Each channel c becomes c + (255 - c) * percent / 100.
QColor clarear(const QColor &c, int percent)
{
    // Integer arithmetic, so fractions are dropped: a channel of 100 at 50 percent gives 100 + 155
    // * 50 / 100 = 177. A channel at 255 stays there, which means white is never changed.
    const auto canal = [percent](int v) { return v + (255 - v) * percent / 100; };
    return QColor(canal(c.red()), canal(c.green()), canal(c.blue()));
}

// The schedule keeps red in the lowest byte and blue in the third, the reverse of QRgb. 0x0000FF
// therefore gives pure red, and passing the number straight to QColor would swap red and blue.
QColor corDe(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// A break is red when it is overfilled, and a Rede break also when time is left over, so a Rede
// break is only normal at exactly 0. A local break with free time keeps the normal colour.
bool breakVermelho(const TBreakCom &bk)
{
    return bk.TempoDisponivel() < 0 || (bk.Rede() && bk.TempoDisponivel() > 0);
}

// Where one column's width is kept in the INI file, with the width used when nothing is stored
// yet.
struct TLargura
{
    const char *secao;
    const char *chave;
    int padrao;
};

// The position in the table is the column number in sgInsercoes. lerLarguras and gravarLarguras
// walk it with a fixed count of 7, so a new column needs an entry here, a larger count there, a
// header in criarTela and a text in MostrarInsercoesBreak.
constexpr TLargura LargurasInsercoes[] = {{"GridInsercoes", "Posicao", 33},  {"GridInsercoes", "Cliente", 220},
                                          {"GridInsercoes", "Titulo", 200},  {"GridInsercoes", "Ramo", 180},
                                          {"GridInsercoes", "Locutor", 150}, {"GridInsercoes", "Tempo", 73},
                                          {"GridInsercoes", "Programa", 150}};
// Indexed by the column of sgHorarios in the same way, with a fixed count of 4 in the loops that
// read and write the widths.
constexpr TLargura LargurasHorarios[] = {{"GridHorarios", "Horario", 46},
                                         {"GridHorarios", "Material", 120},
                                         {"GridHorarios", "Titulo", 120},
                                         {"GridHorarios", "Tempo", 50}};

} // namespace

// Reacts only when the subject is the schedule itself; a notification from another kind of
// observable is ignored.
void TFormProgComObsvr::Update(TObservavel *subject)
{
    if (dynamic_cast<TProgCom *>(subject))
        m_form->ProgramacaoAlterada();
}

// The worker gets its own snapshot and its own checker, so that it can run while the user goes on
// editing the schedule in the main thread.
TChoquesThread::TChoquesThread(TFormProgComercial *progForm, TInstantaneoChoques instantaneo,
                               std::unique_ptr<TProgComChoques> checker)
    : m_progForm(progForm), m_instantaneo(std::move(instantaneo)), m_checker(std::move(checker))
{}

TChoquesThread::~TChoquesThread() = default;

void TChoquesThread::DoExecute()
{
    // Held by a shared_ptr because the queued call below runs after this method has returned. The
    // callback lets the check stop early once termination has been requested.
    auto resultado =
        std::make_shared<TResultadoChoques>(m_instantaneo.Verificar(*m_checker, [this] { return Terminated(); }));
    // A check that was stopped midway has an incomplete result, which must not replace the clashes
    // on the screen.
    if (Terminated() || resultado->Interrompido)
        return;
    // The editor pointer is only read on the main thread, inside the queued call.
    QPointer<TFormProgComercial> form = m_progForm;
    // Posted to qApp, so the call runs in the main thread even if the editor has gone by then; in
    // that case the QPointer is null and the result is dropped.
    QMetaObject::invokeMethod(
        qApp,
        [form, resultado] {
            if (form)
                form->MostrarChoques(*resultado);
        },
        Qt::QueuedConnection);
}

// The order of the steps matters. The schedule must exist before the observer and the vignette
// programmer are tied to it. criarTela comes before criarAcoes, which attaches menus to the grids
// and looks up the clash tool bar, and AtualizarEstadoAcoes needs all the actions. The dialogs are
// reached through std::function members, so a caller can replace them without touching the
// commands.
TFormProgComercial::TFormProgComercial(QWidget *owner) : TFormProgComercialBase(owner)
{
    setObjectName(QStringLiteral("TFormProgComercial"));
    Confirmar = [](const QString &t) { return ::Confirmar(t); };
    Alertar = [](const QString &t) { MostrarAlerta(t); };
    // The masked time prompt; cancelling and an untouched mask both answer nothing.
    PerguntarHorario = [](const QString &, const QString &inicial) -> std::optional<QString> {
        const QString r = TFormSelecHorario::Executar(inicial);
        // An untouched mask leaves just the colon and blanks, so with those removed nothing
        // remains and the answer counts as cancelled.
        if (QString(r).remove(u':').trimmed().isEmpty())
            return std::nullopt;
        return r.trimmed();
    };
    PerguntarTextoInsercao = []() -> std::optional<QString> {
        QString r;
        if (!TFormInput::Text(QStringLiteral("Localizar Inserção"),
                              QStringLiteral("Digite o trecho do cliente ou título:"), r))
            return std::nullopt;
        return r;
    };
    // The material dialog is made on first use and kept.
    SelecionarMaterial = [this](TBreakCom &bk, TInsercao *ins, std::int64_t horario) {
        return SelecionarMaterialNoDialogo(m_formMaterialCon, bk, ins, horario);
    };
    AbrirTitulo = [this](const QString &contrato, const QString &titulo, bool horarios) {
        return AbrirTituloDoContrato(this, contrato, titulo,
                                     horarios ? TPaginaTitulo::Horarios : TPaginaTitulo::Inicial);
    };
    AbrirContrato = [this](const QString &contrato) { (new TFormContratoMan(this))->Editar(contrato); };
    ReprogramarTitulos = [this](const QStringList &titulos, const QDate &dia) {
        ProgComReprogramar::Reprogramar(titulos, dia, this);
    };
    AbrirMateriaisTitulo = [this](const QString &contrato, const QString &titulo) {
        return AbrirTituloDoContrato(this, contrato, titulo, TPaginaTitulo::Materiais);
    };
    // The vignette picker too: made on first use and kept.
    SelecionarVinheta = [this]() -> std::optional<QString> {
        if (!m_formSelecionarVinheta)
            m_formSelecionarVinheta = std::make_unique<TFormVinhetaSelecionar>(dmVinheta());
        QString codigo;
        if (!m_formSelecionarVinheta->Executar(codigo))
            return std::nullopt;
        return codigo;
    };
    m_observer = std::make_unique<TFormProgComObsvr>(this);
    m_prog = std::make_unique<TProgCom>(TProgComAmbiente::DoPrograma());
    m_prog->Subject().Attach(m_observer.get());
    m_progData = new TProgComData(this);
    m_progVinhetas = new TProgComVinhetas(this);
    m_progVinhetas->Prog = m_prog.get();
    carregarParametrosVinhetas();
    // The factory may give no player; the play command tests for that and then does nothing.
    m_arquivoAutomacao = GetIntegracaoFactory().CriarArquivoPlayer();
    if (m_arquivoAutomacao)
        m_arquivoAutomacao->SetPath(parametro("CAMINHO_COM", QString()).toString());
    criarTela();
    criarAcoes();
    lerLarguras();
    mostrarDetalheInsercao();
    PreencherBreaks();
    AtualizarEstadoAcoes();
}

// EncerrarEdicao has to come first: its last save calls GravarProgramacao, which is still this
// class's version here and still finds m_prog and m_progData alive. In the base destructor both
// would be too late.
TFormProgComercial::~TFormProgComercial()
{
    EncerrarEdicao();
    // Goes through ExecutarNaTela so that a failing write to the INI file is handled there instead
    // of escaping from the destructor. The grids still exist at this point, because Qt deletes
    // child widgets later, in the QWidget destructor.
    ExecutarNaTela([this] { gravarLarguras(); });
    // Detached while both sides are alive, so the schedule cannot notify an observer that has
    // already been destroyed with the other members.
    m_prog->Subject().Detach(m_observer.get());
}

// Builds the widgets and wires their signals, but no actions. The style callbacks set here may be
// called by a repaint at any later time, so they test for rows without an object and, where they
// use an action, for its existence.
void TFormProgComercial::criarTela()
{
    auto *raiz = new QVBoxLayout(this);
    auto *divisor = new QSplitter(Qt::Horizontal, this);
    raiz->addWidget(divisor, 1);

    GroupBreaks = new QGroupBox(QStringLiteral("Breaks (0)"), divisor);
    auto *lb = new QVBoxLayout(GroupBreaks);
    sgBreaks = new TGradeProgCom(GroupBreaks);
    sgBreaks->setObjectName(QStringLiteral("sgBreaks"));
    sgBreaks->setColumnCount(2);
    sgBreaks->setHorizontalHeaderLabels({QStringLiteral("Horário"), QStringLiteral("Ocup.")});
    // Allows a block of neighbouring breaks to be selected, which shows their summed occupation
    // instead of one break's insertions.
    sgBreaks->setSelectionMode(QAbstractItemView::ContiguousSelection);
    lb->addWidget(sgBreaks);

    GroupInsercoes = new QGroupBox(QStringLiteral("Inserções (0)"), divisor);
    auto *li = new QVBoxLayout(GroupInsercoes);
    sgInsercoes = new TGradeProgCom(GroupInsercoes);
    sgInsercoes->setObjectName(QStringLiteral("sgInsercoes"));
    sgInsercoes->setColumnCount(7);
    sgInsercoes->setHorizontalHeaderLabels({QStringLiteral("Pos."), QStringLiteral("Cliente"), QStringLiteral("Título"),
                                            QStringLiteral("Ramo de Atividade"), QStringLiteral("Locutor"),
                                            QStringLiteral("Tempo"), QStringLiteral("Programa")});
    li->addWidget(sgInsercoes);

    PageControlHorarios = new QTabWidget(divisor);
    PageControlHorarios->setObjectName(QStringLiteral("PageControlHorarios"));
    sgHorarios = new TGradeProgCom(PageControlHorarios);
    sgHorarios->setObjectName(QStringLiteral("sgHorarios"));
    sgHorarios->setColumnCount(4);
    sgHorarios->setHorizontalHeaderLabels(
        {QStringLiteral("Horário"), QStringLiteral("Material"), QStringLiteral("Título"), QStringLiteral("Tempo")});
    sgHorarios->setAcceptDrops(false);
    PageControlHorarios->addTab(sgHorarios, QStringLiteral("Horários (0)"));
    auto *abaChoques = new QWidget(PageControlHorarios);
    auto *lc = new QVBoxLayout(abaChoques);
    lc->setContentsMargins(0, 0, 0, 0);
    auto *barraChoques = new QToolBar(abaChoques);
    // criarAcoes finds the tool bar by this name to put the clash action on it; a different name
    // would leave the bar empty.
    barraChoques->setObjectName(QStringLiteral("BarraChoques"));
    lc->addWidget(barraChoques);
    tvChoques = new QTreeWidget(abaChoques);
    tvChoques->setObjectName(QStringLiteral("tvChoques"));
    tvChoques->setHeaderHidden(true);
    tvChoques->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lc->addWidget(tvChoques);
    PageControlHorarios->addTab(abaChoques, QStringLiteral("Choques (0)"));
    divisor->setStretchFactor(1, 1);

    auto *rodape = new QHBoxLayout;
    GroupBreak = new QGroupBox(QStringLiteral("Break"), this);
    auto *fb = new QVBoxLayout(GroupBreak);
    lblTempoTotal = new QLabel(GroupBreak);
    lblDiaTodoTempoTotal = new QLabel(GroupBreak);
    // Puts a caption and its value label side by side; the stretch of 1 gives the value the
    // remaining width.
    auto linha = [](QWidget *pai, QVBoxLayout *l, const QString &rotulo, QLabel *valor) {
        auto *h = new QHBoxLayout;
        h->addWidget(new QLabel(rotulo, pai));
        h->addWidget(valor, 1);
        l->addLayout(h);
    };
    linha(GroupBreak, fb, QStringLiteral("Ocupação Break:"), lblTempoTotal);
    linha(GroupBreak, fb, QStringLiteral("Dia Todo:"), lblDiaTodoTempoTotal);
    auto *groupInsercao = new QGroupBox(QStringLiteral("Inserção"), this);
    auto *fi = new QVBoxLayout(groupInsercao);
    lblTexto = new QLabel(groupInsercao);
    lblArquivo = new QLabel(groupInsercao);
    lblContrato = new QLabel(groupInsercao);
    linha(groupInsercao, fi, QStringLiteral("Material:"), lblTexto);
    linha(groupInsercao, fi, QStringLiteral("Código:"), lblArquivo);
    linha(groupInsercao, fi, QStringLiteral("Contrato:"), lblContrato);
    rodape->addWidget(GroupBreak, 1);
    rodape->addWidget(groupInsercao, 2);
    raiz->addLayout(rodape);

    // Drags start on the insertions grid and land on either grid.
    sgInsercoes->PodeArrastar = [this] { return insercaoDaLinha(sgInsercoes->currentRow()) != nullptr; };
    // Both grids name sgInsercoes as the origin, so one drag source serves a drop on a break as
    // well as a reorder inside the break.
    sgBreaks->OrigemArraste = sgInsercoes;
    sgInsercoes->OrigemArraste = sgInsercoes;
    sgBreaks->OnSoltar = [this](int l) { ExecutarNaTela([this, l] { SoltarNoBreak(l); }); };
    sgInsercoes->OnSoltar = [this](int l) { ExecutarNaTela([this, l] { SoltarNaInsercao(l); }); };

    // One range of several rows shows the totals of the block; any other selection shows the
    // current row's break. The call is unforced, so repeated selection signals for the break
    // already shown do not refill the grid.
    connect(sgBreaks, &QTableWidget::itemSelectionChanged, this, [this] {
        if (m_preenchendo)
            return;
        const auto faixas = sgBreaks->selectedRanges();
        if (faixas.size() == 1 && faixas.first().rowCount() > 1)
            MostrarOcupacaoSelecao();
        else
            ExecutarNaTela([this] { MostrarInsercoesBreak(false); });
    });
    // Fills move the current cell too; without the test the detail labels and the slots would be
    // refreshed against a half-filled grid.
    connect(sgInsercoes, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_preenchendo)
            atualizarInsercaoSelecionada();
    });
    connect(sgHorarios, &QTableWidget::cellClicked, this, [this](int l) {
        if (auto *ins = static_cast<TInsercao *>(sgHorarios->Objeto(l)); ins && sgHorarios->hasFocus())
            SelecionarInsercao(ins);
    });
    connect(tvChoques, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it) {
        // The tree keeps the address of the clash's first insertion as a void pointer (see
        // MostrarChoques); group rows carry none, so a double click on them does nothing.
        if (auto *ins = static_cast<TInsercao *>(it->data(0, Qt::UserRole).value<void *>()))
            SelecionarInsercao(ins);
    });
    sgInsercoes->installEventFilter(this);

    // Selection wins over the status colours: a selected break is bold on the highlight colour and
    // does not turn red or grey. The strike-through of an excluded break is applied in both
    // states. The placeholder row of an empty grid has no break and gets the selection look at
    // most.
    sgBreaks->Estilo = [this](int l, int, bool selecionada) {
        TGradeProgCom::TEstilo e;
        const auto *bk = breakDaLinha(l);
        if (selecionada) {
            e.negrito = true;
            e.texto = palette().color(QPalette::WindowText);
            e.fundo = palette().color(QPalette::Highlight);
        }
        if (!bk)
            return e;
        e.riscado = bk->Excluido();
        if (!selecionada) {
            if (breakVermelho(*bk))
                e.texto = QColor(255, 0, 0);
            if (bk->SomenteLeitura())
                e.fundo = QColor(238, 238, 238);
        }
        return e;
    };
    sgInsercoes->Estilo = [this](int l, int coluna, bool selecionada) {
        TGradeProgCom::TEstilo e;
        // Column 5 is the duration, the one column aligned to the right.
        e.direita = coluna == 5;
        const auto *ins = insercaoDaLinha(l);
        if (!ins)
            return e;
        QColor fundo = corDe(ins->CorFundo());
        e.texto = corDe(TInsercao::CorFonte());
        // The order of the steps decides the shade: an onbFecha insertion is first lightened by
        // half, and selection then works on that result.
        if (ins->Posicionamento == onbFecha)
            fundo = clarear(fundo, 50);
        if (selecionada) {
            e.negrito = true;
            // A white background takes the highlight colour, because lightening white would show
            // no difference. A coloured one keeps its hue and is lightened by 20 percent: (200, 0,
            // 0) becomes (211, 51, 51).
            if (fundo == QColor(Qt::white)) {
                fundo = palette().color(QPalette::Highlight);
            } else {
                e.texto = palette().color(QPalette::WindowText);
                fundo = clarear(fundo, 20);
            }
        }
        e.fundo = fundo;
        return e;
    };
    sgHorarios->Estilo = [this](int l, int, bool selecionada) {
        TGradeProgCom::TEstilo e;
        const auto *ins = static_cast<const TInsercao *>(sgHorarios->Objeto(l));
        // The distinction only makes sense with the client filter, where the grid mixes titles:
        // slots of the selected title are bold, those of the client's other titles italic. With
        // the title filter the rows were all fetched for the same title. The action is tested for
        // null because this callback is installed before criarAcoes runs.
        if (ins && !selecionada && m_insercaoSelecionada && ActionHorarioFiltrarPorCliente
            && ActionHorarioFiltrarPorCliente->isChecked()) {
            if (ins->TituloID == m_insercaoSelecionada->TituloID)
                e.negrito = true;
            else
                e.italico = true;
        }
        return e;
    };
}

void TFormProgComercial::criarAcoes()
{
    // Creates one action, stores it in the member passed by reference and registers it on the
    // form. The effect runs through ExecutarNaTela, so a command may simply throw and the user
    // gets the message; ActionReproduzir depends on this.
    const auto acao = [this](QAction *&a, const char *nome, const QString &caption, const QKeySequence &atalho,
                             const QString &categoria, std::function<void()> efeito) {
        a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setShortcut(atalho);
        // Many shortcuts are single letters, so they must work only while the focus is inside this
        // editor. A window-wide context would make them fire elsewhere and clash between two open
        // editors.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setProperty("categoria", categoria);
        connect(a, &QAction::triggered, this, [efeito = std::move(efeito)] { ExecutarNaTela(efeito); });
        addAction(a);
    };
    acao(ActionDupIns, "ActionDupIns", QStringLiteral("Duplicar Inserção"), QKeySequence(Qt::Key_D), {},
         [this] { DuplicarInsercao(); });
    acao(ActionDelIns, "ActionDelIns", QStringLiteral("Excluir Inserção"), QKeySequence(Qt::Key_Delete), {},
         [this] { ExcluirInsercao(); });
    acao(ActionMoverPraCima, "ActionMoverPraCima", QStringLiteral("Mover inserção para cima"),
         QKeySequence(Qt::CTRL | Qt::Key_Up), {}, [this] { MoverInsercaoUmaPosicao(-1); });
    acao(ActionMoverPraBaixo, "ActionMoverPraBaixo", QStringLiteral("Mover inserção para baixo"),
         QKeySequence(Qt::CTRL | Qt::Key_Down), {}, [this] { MoverInsercaoUmaPosicao(1); });
    acao(ActionLocalizarBreak, "ActionLocalizarBreak", QStringLiteral("Localizar Break"), QKeySequence(Qt::Key_L), {},
         [this] {
             const auto texto = PerguntarHorario(QStringLiteral("Localizar Break"), QStringLiteral("00:00"));
             if (!texto || texto->trimmed().isEmpty())
                 return;
             if (!HorarioValido(*texto)) {
                 Alertar(QStringLiteral("Horário inválido!"));
                 return;
             }
             SelecionarBreakPorHorario(*texto);
         });
    acao(ActionInserirVinheta, "ActionInserirVinheta", QStringLiteral("Inserir Vinheta Automática"),
         QKeySequence(Qt::Key_V), QStringLiteral("Vinhetas"), [this] {
             // The shortcut does nothing while no break is current, for instance while several
             // breaks are selected.
             if (!m_breakSelecionado)
                 return;
             InserirVinheta(dmVinheta().ObterVinheta(u'I', m_breakSelecionado->Data(),
                                                     TTimeFormat::HoraMinutoSemPontos(m_breakSelecionado->Horario())));
         });
    acao(ActionProgVinhetas, "ActionProgVinhetas", QStringLiteral("Programar Vinhetas"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), QStringLiteral("Vinhetas"), [this] {
             if (!Confirmar(QStringLiteral("Confirma programação das vinhetas? As já programadas serão removidas.")))
                 return;
             // The parameters are read again on each run, so changed settings apply without
             // reopening the editor. The vignette source is set here because dmVinheta loads the
             // register on first use and DoExecutar asserts that the source is present.
             ExecutarEmLote([this] {
                 carregarParametrosVinhetas();
                 m_progVinhetas->Vinhetas = &dmVinheta();
                 m_progVinhetas->Executar();
             });
         });
    acao(ActionRemoverVinhetas, "ActionRemoverVinhetas", QStringLiteral("Remover Vinhetas"),
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V), QStringLiteral("Vinhetas"), [this] {
             // Needs no vignette source, since RemoverVinhetas only asserts the schedule; the
             // register is not loaded for a removal.
             if (Confirmar(QStringLiteral("Confirma remoção das vinhetas?")))
                 ExecutarEmLote([this] { m_progVinhetas->RemoverVinhetas(); });
         });
    acao(ActionMoverInsercao, "ActionMoverInsercao", QStringLiteral("Mover Inserção"), QKeySequence(Qt::Key_M), {},
         [this] { MoverInsercaoPorHorario(); });
    acao(ActionLocalizarInsercao, "ActionLocalizarInsercao", QStringLiteral("Localizar Inserção"),
         QKeySequence(Qt::Key_F3), {}, [this] {
             const auto texto = PerguntarTextoInsercao();
             if (!texto)
                 return;
             // When nothing matches, the current selection stays as it is.
             if (TInsercao *ins = ProcurarInsercao(*texto))
                 SelecionarInsercao(ins);
         });
    acao(ActionMostrarTempoOcupadoBreak, "ActionMostrarTempoOcupadoBreak", QStringLiteral("Tempo Ocupado"), {},
         QStringLiteral("Breaks"), [this] { PreencherBreaks(); });
    acao(ActionMostrarTempoDisponivelBreak, "ActionMostrarTempoDisponivelBreak", QStringLiteral("Tempo Disponível"), {},
         QStringLiteral("Breaks"), [this] { PreencherBreaks(); });
    // An action group is exclusive by default, so one of the two views is always checked. Qt
    // updates the check mark before it emits triggered, which lets PreencherBreaks read the new
    // state from the action.
    auto *tempos = new QActionGroup(this);
    for (QAction *a : {ActionMostrarTempoOcupadoBreak, ActionMostrarTempoDisponivelBreak}) {
        a->setCheckable(true);
        tempos->addAction(a);
    }
    // setChecked does not emit triggered, so no fill happens while the actions are still being
    // created.
    ActionMostrarTempoOcupadoBreak->setChecked(true);
    acao(ActionInserirVinhetaDaLista, "ActionInserirVinhetaDaLista", QStringLiteral("Inserir Vinheta da Lista"),
         QKeySequence(Qt::SHIFT | Qt::Key_V), QStringLiteral("Vinhetas"), [this] {
             if (!SelecionarVinheta)
                 return;
             // No value means that the picker was cancelled, and the break is left alone.
             if (const auto codigo = SelecionarVinheta())
                 InserirVinheta(*codigo);
         });
    acao(ActionResolverChoques, "ActionResolverChoques", QStringLiteral("Resolver Choques"), {},
         QStringLiteral("Choques"), [this] { ResolverChoques(); });
    acao(ActionEditarTitulo, "ActionEditarTitulo", QStringLiteral("Editar Título"), QKeySequence(Qt::Key_E), {},
         [this] { AbrirTituloDaInsercao(false); });
    acao(ActionHorariosTitulo, "ActionHorariosTitulo", QStringLiteral("Horários do Título"), QKeySequence(Qt::Key_H),
         {}, [this] { AbrirTituloDaInsercao(true); });
    acao(ActionAbrirContrato, "ActionAbrirContrato", QStringLiteral("Abrir Contrato"), QKeySequence(Qt::Key_C), {},
         [this] { AbrirContratoDaInsercao(); });
    // The title's slots, where its insertions are deleted (saved first, reloaded after).
    acao(ActionExcluirInsercoesTitulo, "ActionExcluirInsercoesTitulo", QStringLiteral("Excluir Inserções do Título"),
         QKeySequence(Qt::CTRL | Qt::Key_Delete), {}, [this] { AbrirTituloDaInsercao(true); });
    acao(ActionMaterial, "ActionMaterial", QStringLiteral("Materiais"), QKeySequence(Qt::Key_T), {},
         [this] { MateriaisDaInsercao(); });
    acao(ActionAdicionarMaterial, "ActionAdicionarMaterial", QStringLiteral("Adicionar Material"),
         QKeySequence(Qt::Key_A), {}, [this] { AdicionarMaterial(); });
    acao(ActionProximoBreak, "ActionProximoBreak", QStringLiteral("Próximo Break"), {}, {}, [this] {
        const int l = sgBreaks->currentRow();
        // The second test covers the blank row that stands in an empty grid. Selecting the row is
        // enough, because the selection handler then fills the insertions.
        if (l + 1 < sgBreaks->rowCount() && breakDaLinha(l + 1))
            sgBreaks->selectRow(l + 1);
    });
    acao(ActionBreakAnterior, "ActionBreakAnterior", QStringLiteral("Break Anterior"), {}, {}, [this] {
        const int l = sgBreaks->currentRow();
        if (l > 0)
            sgBreaks->selectRow(l - 1);
    });
    acao(ActionReproduzir, "ActionReproduzir", QStringLiteral("Reproduzir"), QKeySequence(Qt::Key_R), {}, [this] {
        if (!m_insercaoSelecionada)
            return;
        // Checked before the player, so the user is told about the absent material even when there
        // is no player at all.
        if (m_insercaoSelecionada->SemMaterial())
            throw EValidationError(QStringLiteral("Essa inserção não tem material associado!"));
        if (m_arquivoAutomacao) {
            m_arquivoAutomacao->SetID(m_insercaoSelecionada->Arquivo);
            m_arquivoAutomacao->Play(true);
        }
    });
    acao(ActionProgramarCalhaus, "ActionProgramarCalhaus", QStringLiteral("Programar Calhaus"), {}, {},
         [this] { ExecutarEmLote([this] { TProgComCalhau::ProgramarCalhaus(*m_prog); }); });
    // Asks first because it removes these insertions from the whole day, not just from the current
    // break; programming them asks nothing.
    acao(ActionRemoverCalhaus, "ActionRemoverCalhaus", QStringLiteral("Remover Calhaus"), {}, {}, [this] {
        if (Confirmar(QStringLiteral("Confirma remoção de todas as inserções calhau do dia todo?")))
            ExecutarEmLote([this] { TProgComCalhau::RemoverCalhaus(*m_prog); });
    });
    acao(ActionHorarioFiltrarPorTitulo, "ActionHorarioFiltrarPorTitulo", QStringLiteral("Filtrar por Título"), {},
         QStringLiteral("Horarios"), [this] { PreencherHorarios(); });
    acao(ActionHorarioFiltrarPorCliente, "ActionHorarioFiltrarPorCliente", QStringLiteral("Filtrar por Cliente"), {},
         QStringLiteral("Horarios"), [this] { PreencherHorarios(); });
    // Exclusive as well, and PreencherHorarios tests just the client action: when that one is off,
    // the title filter is in force.
    auto *filtros = new QActionGroup(this);
    for (QAction *a : {ActionHorarioFiltrarPorTitulo, ActionHorarioFiltrarPorCliente}) {
        a->setCheckable(true);
        filtros->addAction(a);
    }
    ActionHorarioFiltrarPorTitulo->setChecked(true);
    acao(ActionBreakReprogramarInsercoes, "ActionBreakReprogramarInsercoes", QStringLiteral("Reprogramar Inserções"),
         {}, QStringLiteral("Breaks"), [this] { ReprogramarTitulosBreakExcluido(); });

    // The clash tab's tool bar holds the "Choques" actions.
    if (auto *barra = findChild<QToolBar *>(QStringLiteral("BarraChoques")))
        barra->addAction(ActionResolverChoques);

    auto *popInsercoes = new QMenu(this);
    popInsercoes->setObjectName(QStringLiteral("popInsercoes"));
    popInsercoes->addActions({ActionEditarTitulo, ActionHorariosTitulo, ActionAbrirContrato});
    // Placed before an action already in the menu, so the order becomes edit, slots, materials,
    // contract.
    popInsercoes->insertAction(ActionAbrirContrato, ActionMaterial);
    popInsercoes->addAction(ActionExcluirInsercoesTitulo);
    popInsercoes->addSeparator();
    for (QAction *a :
         {ActionMoverInsercao, ActionDupIns, ActionDelIns, ActionMoverPraCima, ActionMoverPraBaixo, ActionReproduzir})
        popInsercoes->addAction(a);
    popInsercoes->addSeparator();
    popInsercoes->addAction(ActionLocalizarBreak);
    popInsercoes->addAction(ActionLocalizarInsercao);
    popInsercoes->addSeparator();
    for (QAction *a : {ActionInserirVinheta, ActionInserirVinhetaDaLista, ActionProgVinhetas, ActionRemoverVinhetas,
                       ActionResolverChoques})
        popInsercoes->addAction(a);
    popInsercoes->addSeparator();
    popInsercoes->addAction(ActionAdicionarMaterial);
    popInsercoes->addSeparator();
    popInsercoes->addAction(ActionProgramarCalhaus);
    popInsercoes->addAction(ActionRemoverCalhaus);
    auto *popBreaks = new QMenu(this);
    popBreaks->setObjectName(QStringLiteral("popBreaks"));
    popBreaks->addAction(ActionMostrarTempoOcupadoBreak);
    popBreaks->addAction(ActionMostrarTempoDisponivelBreak);
    popBreaks->addAction(ActionBreakReprogramarInsercoes);
    auto *popHorarios = new QMenu(this);
    popHorarios->setObjectName(QStringLiteral("popHorarios"));
    popHorarios->addAction(ActionHorarioFiltrarPorTitulo);
    popHorarios->addAction(ActionHorarioFiltrarPorCliente);
    // The position in the signal is relative to the viewport of a table, not to the table with its
    // headers, hence the mapping through viewport(). The menu is the context object of the
    // connection, which ends with it.
    const auto popup = [](QTableWidget *g, QMenu *m) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(g, &QWidget::customContextMenuRequested, m,
                         [g, m](const QPoint &p) { m->popup(g->viewport()->mapToGlobal(p)); });
    };
    popup(sgInsercoes, popInsercoes);
    popup(sgBreaks, popBreaks);
    popup(sgHorarios, popHorarios);
}

bool TFormProgComercial::eventFilter(QObject *watched, QEvent *event)
{
    // In the insertions grid exactly Alt+Down and Alt+Up walk the breaks.
    if (watched == sgInsercoes && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Compares for equality, so Ctrl+Alt or Shift+Alt with an arrow still goes to the grid.
        // Ctrl with an arrow moves the insertion instead, through its own action.
        if (k->modifiers() == Qt::AltModifier && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            (k->key() == Qt::Key_Down ? ActionProximoBreak : ActionBreakAnterior)->trigger();
            // Consumed here; otherwise the grid would also move its own current row.
            return true;
        }
    }
    return TFormProgComercialBase::eventFilter(watched, event);
}

// Must run after each change of the selected break or insertion, as the commands rely on it to be
// disabled when there is nothing to work on.
void TFormProgComercial::AtualizarEstadoAcoes()
{
    const bool ins = m_insercaoSelecionada != nullptr;
    for (QAction *a : {ActionDupIns, ActionDelIns, ActionMoverPraCima, ActionMoverPraBaixo, ActionInserirVinheta,
                       ActionMoverInsercao, ActionInserirVinhetaDaLista, ActionReproduzir})
        a->setEnabled(ins);
    ActionProgVinhetas->setEnabled(m_prog->BreakCount() > 0);
    // Stricter than having an insertion: commands that open the title or its contract also need a
    // title ID.
    const bool titulo = ins && !m_insercaoSelecionada->TituloID.isEmpty();
    for (QAction *a : {ActionEditarTitulo, ActionHorariosTitulo, ActionAbrirContrato, ActionExcluirInsercoesTitulo})
        a->setEnabled(titulo);
    ActionMaterial->setEnabled(titulo);
    // Hidden rather than disabled, as reprogramming applies just to the titles of an excluded
    // break.
    ActionBreakReprogramarInsercoes->setVisible(m_breakSelecionado && m_breakSelecionado->Excluido());
}

// Widths never stored take the defaults of the tables above. The breaks grid is not stored, so its
// two columns start with the same fixed widths each time.
void TFormProgComercial::lerLarguras()
{
    TIniFile &ini = GetIni();
    for (int c = 0; c < 7; ++c)
        sgInsercoes->setColumnWidth(c, ini.readInteger(QString::fromLatin1(LargurasInsercoes[c].secao),
                                                       QString::fromLatin1(LargurasInsercoes[c].chave),
                                                       LargurasInsercoes[c].padrao));
    for (int c = 0; c < 4; ++c)
        sgHorarios->setColumnWidth(c, ini.readInteger(QString::fromLatin1(LargurasHorarios[c].secao),
                                                      QString::fromLatin1(LargurasHorarios[c].chave),
                                                      LargurasHorarios[c].padrao));
    PageControlHorarios->resize(ini.readInteger(QStringLiteral("PageControlHorarios"), QStringLiteral("Width"), 300),
                                PageControlHorarios->height());
    sgBreaks->setColumnWidth(0, 70);
    sgBreaks->setColumnWidth(1, 60);
}

// Called from the destructor and writes under the same sections and keys that lerLarguras reads;
// the two must be changed together.
void TFormProgComercial::gravarLarguras()
{
    TIniFile &ini = GetIni();
    for (int c = 0; c < 7; ++c)
        ini.writeInteger(QString::fromLatin1(LargurasInsercoes[c].secao),
                         QString::fromLatin1(LargurasInsercoes[c].chave), sgInsercoes->columnWidth(c));
    for (int c = 0; c < 4; ++c)
        ini.writeInteger(QString::fromLatin1(LargurasHorarios[c].secao), QString::fromLatin1(LargurasHorarios[c].chave),
                         sgHorarios->columnWidth(c));
    ini.writeInteger(QStringLiteral("PageControlHorarios"), QStringLiteral("Width"), PageControlHorarios->width());
}

// Without any parameter all three kinds are inserted, also into empty breaks and without regard to
// free time, with an inner vignette after each 3 insertions. An interval of 0 switches the inner
// ones off in DoExecutar.
void TFormProgComercial::carregarParametrosVinhetas()
{
    m_progVinhetas->InserirVinhetaAbre = parametro("INS_VIN_ABRE", true).toBool();
    m_progVinhetas->InserirVinhetaIntra = parametro("INS_VIN_INTRA", true).toBool();
    m_progVinhetas->InserirVinhetaFecha = parametro("INS_VIN_FECHA", true).toBool();
    m_progVinhetas->IntervaloVinhetas = parametro("INTERVALO_VIN", 3).toInt();
    m_progVinhetas->IgnorarTempoBreaks = parametro("IGNORAR_VIN_TEMPO", true).toBool();
    m_progVinhetas->InserirEmBreakVazio = parametro("InserirVinhetaBreakVazio", true).toBool();
}

TDmVinheta &TFormProgComercial::dmVinheta()
{
    // The vignette register is read on first use, not when the editor opens.
    if (!m_vinheta) {
        m_vinheta = new TDmVinheta(this);
        m_vinheta->OpenLookups();
    }
    return *m_vinheta;
}

void TFormProgComercial::CarregarProgramacao()
{
    // The date goes in before the load, which gets nothing but the schedule and so has to take the
    // day from it. Change notifications raised here do no harm to the changed flag, since the base
    // clears it after this method returns.
    m_prog->SetData(Data());
    m_progData->Carregar(*m_prog);
    // Reset before the refill, because the previous day's objects may be gone. With no break
    // remembered, the unforced MostrarInsercoesBreak below cannot mistake the new break for one
    // already shown.
    m_breakSelecionado = nullptr;
    m_insercaoSelecionada = nullptr;
    PreencherBreaks();
    MostrarInsercoesBreak(false);
    AtualizarTotaisDia();
}

void TFormProgComercial::GravarProgramacao()
{
    m_progData->Salvar(*m_prog);
}

void TFormProgComercial::RecarregarDia()
{
    RecarregarProgramacao();
    // Forced, because the reload has just made this break the shown one and an unforced call would
    // return at once.
    MostrarInsercoesBreak(true);
}

void TFormProgComercial::FormShow()
{
    TFormProgComercialBase::FormShow();
    sgBreaks->setFocus();
}

// The grid stores untyped pointers, so the cast is right only as long as nothing but TBreakCom is
// stored in sgBreaks. Callers must test for null: the blank row of an empty day has no object.
TBreakCom *TFormProgComercial::breakDaLinha(int linha) const
{
    return static_cast<TBreakCom *>(sgBreaks->Objeto(linha));
}

// The same rule for sgInsercoes, which may hold nothing but TInsercao objects; the blank row of an
// empty break gives no insertion.
TInsercao *TFormProgComercial::insercaoDaLinha(int linha) const
{
    return static_cast<TInsercao *>(sgInsercoes->Objeto(linha));
}

// Leaves one blank row instead of none, the look the grids have when there is nothing to list.
void TFormProgComercial::limparGrade(TGradeProgCom *grade)
{
    grade->clearContents();
    grade->setRowCount(1);
}

// Rebuilds the breaks grid and keeps the current row. The selection handler is muted meanwhile, so
// the insertions are not refilled here: a caller that has changed the breaks must call
// MostrarInsercoesBreak afterwards, as CarregarProgramacao does.
void TFormProgComercial::PreencherBreaks()
{
    m_preenchendo = true;
    // Read before the grid is rebuilt; -1, for no current row, becomes 0.
    const int atual = std::max(0, sgBreaks->currentRow());
    sgBreaks->horizontalHeaderItem(1)->setText(
        ActionMostrarTempoDisponivelBreak && ActionMostrarTempoDisponivelBreak->isChecked() ? QStringLiteral("Disp.")
                                                                                            : QStringLiteral("Ocup."));
    sgBreaks->clearContents();
    const int n = m_prog->BreakCount();
    sgBreaks->setRowCount(std::max(1, n));
    for (int i = 0; i < n; ++i) {
        TBreakCom &bk = m_prog->Break(i);
        sgBreaks->SetTexto(i, 0, hhnn(bk.Horario()) + (bk.Rede() ? QStringLiteral(" R") : QStringLiteral(" L")));
        // Set before AtualizarTempoBreak, which gets the break back from the row and returns
        // without writing if there is none.
        sgBreaks->SetObjeto(i, &bk);
        AtualizarTempoBreak(i);
    }
    GroupBreaks->setTitle(QStringLiteral("Breaks (%1)").arg(n));
    // The row is limited to the new size: row 9 in a day that now has 5 breaks becomes row 4.
    if (n > 0)
        sgBreaks->setCurrentCell(std::min(atual, n - 1), 0);
    m_preenchendo = false;
}

// A negative row means the current one. Shows free or occupied time according to the checked
// action.
void TFormProgComercial::AtualizarTempoBreak(int linha)
{
    if (linha < 0)
        linha = sgBreaks->currentRow();
    TBreakCom *bk = breakDaLinha(linha);
    if (!bk)
        return;
    const bool disponivel = ActionMostrarTempoDisponivelBreak && ActionMostrarTempoDisponivelBreak->isChecked();
    sgBreaks->SetTexto(linha, 1,
                       TTimeFormat::FramesToStringMMSS(disponivel ? bk->TempoDisponivel() : bk->TempoOcupado().Total));
    // Repaints the grid because the free time also decides whether the row is drawn in red.
    sgBreaks->viewport()->update();
}

// The percentage is whole and rounded down, and passes 100 when the break is overfilled: 2000 of
// 3000 gives 66, 4500 of 3000 gives 150. A maximum of 0 shows 0 percent instead of dividing by it.
// The first arg call fills %1 and %2 together, leaving %3 for the number.
QString TFormProgComercial::MostrarOcupacao(std::int64_t maximo, std::int64_t ocupado)
{
    const std::int64_t pct = maximo == 0 ? 0 : ocupado * 100 / maximo;
    return QStringLiteral("%1 / %2 (%3%)")
        .arg(TTimeFormat::HoraMinutoSegundoFramesComPontos(ocupado),
             TTimeFormat::HoraMinutoSegundoFramesComPontos(maximo))
        .arg(pct);
}

void TFormProgComercial::AtualizarTotaisDia()
{
    const std::int64_t maximo = m_prog->TempoMax();
    const std::int64_t ocupado = m_prog->TempoOcupado().Total;
    // Here a negative maximum is also shown as 0 percent.
    const std::int64_t pct = maximo <= 0 ? 0 : ocupado * 100 / maximo;
    lblDiaTodoTempoTotal->setText(
        QStringLiteral("%1 / %2 (%3%)")
            .arg(TTimeFormat::FramesToTimeCode(ocupado), TTimeFormat::FramesToTimeCode(maximo))
            .arg(pct));
}

void TFormProgComercial::mostrarDadosBreak(TBreakCom &bk)
{
    GroupBreak->setTitle((bk.Rede() ? QStringLiteral("Break Rede ") : QStringLiteral("Break Local "))
                         + hhnn(bk.Horario()));
    QPalette p = lblTempoTotal->palette();
    // The normal colour is set explicitly too; otherwise the label would stay red after moving
    // from a red break to a normal one.
    p.setColor(QPalette::WindowText, breakVermelho(bk) ? QColor(255, 0, 0) : palette().color(QPalette::WindowText));
    lblTempoTotal->setPalette(p);
    lblTempoTotal->setText(MostrarOcupacao(bk.TempoMax(), bk.TempoOcupado().Total));
}

// Fills the insertions grid from the current break and makes that break the selected one. Unforced
// calls are cheap when it is already shown; after its insertions have changed `forcar` must be
// true, or the grid keeps the old rows.
void TFormProgComercial::MostrarInsercoesBreak(bool forcar)
{
    TBreakCom *bk = breakDaLinha(sgBreaks->currentRow());
    if (!bk)
        return;
    if (!forcar && m_breakSelecionado && m_breakSelecionado->Horario() == bk->Horario() && m_breakSelecionado == bk)
        return;
    mostrarDadosBreak(*bk);
    m_preenchendo = true;
    // Kept so that a forced refill leaves the user on the same row.
    const int atual = sgInsercoes->currentRow();
    sgInsercoes->clearContents();
    const TInsercaoList &lista = bk->Insercoes();
    sgInsercoes->setRowCount(std::max(1, lista.Count()));
    for (int i = 0; i < lista.Count(); ++i) {
        TInsercao *ins = lista[i];
        // Builds texts such as the number, the position code, then D for Determinado and + for a
        // calhau: the third insertion with both marks reads "3", its code and "D+".
        QString pos = QStringLiteral("%1 %2 ").arg(i + 1).arg(TOPECUtils::Posicionamento(ins->Posicionamento));
        if (ins->Determinado)
            pos += u'D';
        if (ins->CalhauDeTitulo || ins->CalhauDeMaterial())
            pos += u'+';
        QString locutor = ins->Locutor().Nome();
        if (!ins->Locutor().Sexo().isEmpty())
            locutor += QStringLiteral(" (%1)").arg(ins->Locutor().Sexo());
        const QStringList textos{pos,
                                 ins->ClienteNome,
                                 ins->Titulo,
                                 ins->RamoDescricao,
                                 locutor,
                                 TTimeFormat::HoraMinutoSegundoFrameComPontosReduzido(ins->Tempo),
                                 ins->ProgramaNome};
        for (int c = 0; c < textos.size(); ++c)
            sgInsercoes->SetTexto(i, c, textos[c]);
        // Row i holds the insertion at index i of the break's list; SelecionarInsercao counts on
        // this to turn a list index into a row.
        sgInsercoes->SetObjeto(i, ins);
    }
    GroupInsercoes->setTitle(QStringLiteral("Inserções (%1)").arg(lista.Count()));
    m_breakSelecionado = bk;
    // Clamped to the new list: no current row (-1) becomes 0, and row 7 of a break that now has 4
    // insertions becomes 3.
    if (lista.Count() > 0)
        sgInsercoes->setCurrentCell(std::clamp(atual, 0, lista.Count() - 1), 0);
    m_preenchendo = false;
    // The handler was muted during the fill, so the selection is taken over here. This call
    // returns early when the insertion is still the same object, which is why the slots and the
    // actions are refreshed separately below.
    atualizarInsercaoSelecionada();
    PreencherHorarios();
    AtualizarEstadoAcoes();
}

void TFormProgComercial::atualizarInsercaoSelecionada()
{
    TInsercao *ins = insercaoDaLinha(sgInsercoes->currentRow());
    // Only an unchanged, real insertion can be skipped. Null goes on, so that labels, slots and
    // actions are cleared when the break has no insertions.
    if (ins == m_insercaoSelecionada && ins)
        return;
    m_insercaoSelecionada = ins;
    mostrarDetalheInsercao();
    PreencherHorarios();
    AtualizarEstadoAcoes();
}

void TFormProgComercial::mostrarDetalheInsercao()
{
    const TInsercao *i = m_insercaoSelecionada;
    lblTexto->setText(i ? i->MaterialDescricao : QString());
    lblArquivo->setText(i ? i->Arquivo : QString());
    lblContrato->setText(i ? i->NumContrato : QString());
}

// Lists the day's slots of the selected insertion's title, or of its client when that filter is
// on. It ends by setting m_preenchendo to false, so it must not be called in the middle of another
// fill; MostrarInsercoesBreak calls it after its own.
void TFormProgComercial::PreencherHorarios()
{
    m_preenchendo = true;
    limparGrade(sgHorarios);
    int n = 0;
    const TInsercao *sel = m_insercaoSelecionada;
    // For a vignette or an insertion without a title the grid stays at its blank row and the tab
    // shows 0.
    if (sel && !ehVinheta(*sel) && !sel->TituloID.isEmpty()) {
        // This list must not own its insertions: they belong to the schedule, and the grid keeps
        // pointers to them after the list is gone.
        TInsercaoList lista(false);
        if (ActionHorarioFiltrarPorCliente->isChecked())
            m_prog->ObterInsercoesCliente(sel->ClienteID, lista, true);
        else
            m_prog->ObterInsercoesTitulo(sel->TituloID, lista, true);
        n = lista.Count();
        sgHorarios->setRowCount(std::max(1, n));
        for (int i = 0; i < n; ++i) {
            TInsercao *ins = lista[i];
            QString h = hhnn(ins->Horario);
            if (ins->CalhauDeTitulo)
                h += QStringLiteral(" +");
            sgHorarios->SetTexto(i, 0, h);
            sgHorarios->SetTexto(i, 1, ins->MaterialDescricao);
            sgHorarios->SetTexto(i, 2, ins->Titulo);
            sgHorarios->SetTexto(i, 3, TTimeFormat::HoraMinutoSegundoFrameComPontosReduzido(ins->Tempo));
            sgHorarios->SetObjeto(i, ins);
            // Marks the slot that is selected in the insertions grid. Insertions with an empty ID
            // would all look equal, so for those only the very same object counts.
            if (ins->ID == sel->ID && (ins == sel || !ins->ID.isEmpty()))
                sgHorarios->setCurrentCell(i, 0);
        }
    }
    PageControlHorarios->setTabText(0, QStringLiteral("Horários (%1)").arg(n));
    m_preenchendo = false;
}

// Shows a block of breaks as one sum. The percentage comes from the summed times, not from an
// average: 3000 of 3000 and 1500 of 3000 give 4500 of 6000, which is 75.
void TFormProgComercial::MostrarOcupacaoSelecao()
{
    const auto faixas = sgBreaks->selectedRanges();
    if (faixas.isEmpty())
        return;
    std::int64_t maximo = 0, ocupado = 0;
    int linhas = 0;
    for (const auto &f : faixas)
        for (int l = f.topRow(); l <= f.bottomRow(); ++l)
            if (const TBreakCom *bk = breakDaLinha(l)) {
                maximo += bk->TempoMax();
                ocupado += bk->TempoOcupado().Total;
                ++linhas;
            }
    lblTempoTotal->setText(MostrarOcupacao(maximo, ocupado));
    // Clearing the grids moves their current cells, and the handler must not react to that.
    m_preenchendo = true;
    sgInsercoes->clearContents();
    sgInsercoes->setRowCount(0);
    sgHorarios->clearContents();
    sgHorarios->setRowCount(0);
    m_preenchendo = false;
    // Forgotten so that going back to one break fills the grid again, even if it is the one shown
    // before; it also disables the commands that need an insertion.
    m_breakSelecionado = nullptr;
    m_insercaoSelecionada = nullptr;
    GroupBreak->setTitle(QStringLiteral("%1 Breaks Selecionados").arg(linhas));
    PageControlHorarios->setTabText(0, QStringLiteral("Horários"));
    AtualizarEstadoAcoes();
}

// Compares with the break's own time as hhnn formats it, not with the cell text, which has an R or
// L added. The text must therefore have the same form. If two breaks share a time, the first row
// wins.
bool TFormProgComercial::SelecionarBreakPorHorario(const QString &texto)
{
    const QString alvo = texto.trimmed();
    for (int l = 0; l < sgBreaks->rowCount(); ++l)
        if (const TBreakCom *bk = breakDaLinha(l); bk && hhnn(bk->Horario()) == alvo) {
            sgBreaks->setCurrentCell(l, 0);
            sgBreaks->selectRow(l);
            // Also called directly, because no selection signal comes when the row was already
            // selected. If the handler has filled the grid by now, this does nothing.
            MostrarInsercoesBreak(false);
            return true;
        }
    Alertar(QStringLiteral("Break não encontrado!"));
    return false;
}

// Goes to the insertion by way of its break. A pointer that the schedule no longer assigns to a
// break ends the method without a message.
void TFormProgComercial::SelecionarInsercao(TInsercao *insercao)
{
    TBreakCom *bk = m_prog->BreakDaInsercao(insercao);
    if (!bk || !SelecionarBreakPorHorario(hhnn(bk->Horario())))
        return;
    const int i = bk->Insercoes().IndexOf(insercao);
    if (i >= 0)
        sgInsercoes->setCurrentCell(i, 0);
    // Covers the case where the row was already current and no signal came; otherwise the handler
    // has done the work and this returns early.
    atualizarInsercaoSelecionada();
}

// Gives the first hit in the order of breaks and then of insertions, ignoring case, in client name
// or title. Asking again with the same text gives the same insertion, not the next one.
TInsercao *TFormProgComercial::ProcurarInsercao(const QString &trecho) const
{
    const QString t = trecho.toUpper();
    for (const auto &bk : m_prog->Breaks())
        for (TInsercao *ins : bk->Insercoes())
            if (ins->ClienteNome.toUpper().contains(t) || ins->Titulo.toUpper().contains(t))
                return ins;
    return nullptr;
}

// The second insertion is optional; without it, the text after the comma stays empty.
QString TFormProgComercial::DescricaoChoque(const TInsercao &a, const TInsercao *b)
{
    return hhnn(a.Horario) + u' ' + a.AsString() + QStringLiteral(", ") + (b ? b->AsString() : QString());
}

void TFormProgComercial::MostrarChoques(const TResultadoChoques &resultado)
{
    // A hidden editor drops the result; FormShow requests a new check when it is shown again.
    if (!isVisible())
        return;
    try {
        // The check ran on a snapshot, so its results are first matched with the schedule as it
        // stands now. The tree below needs pointers to live insertions.
        const auto ramo = Resolver(*m_prog, resultado.Ramo);
        const auto apresentador = Resolver(*m_prog, resultado.Apresentador);
        tvChoques->setUpdatesEnabled(false);
        tvChoques->clear();
        PageControlHorarios->setTabText(1, QStringLiteral("Choques (%1)").arg(ramo.size() + apresentador.size()));
        const auto raiz = [this](const QString &rotulo, const std::vector<TChoqueTela> &lista) {
            auto *r = new QTreeWidgetItem(tvChoques, {rotulo.arg(lista.size())});
            for (const TChoqueTela &c : lista) {
                auto *filho = new QTreeWidgetItem(r, {DescricaoChoque(*c.Insercao1, c.Insercao2)});
                // Stored as a void pointer because the double-click handler reads it back as one;
                // the two casts must stay in step.
                filho->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(c.Insercao1)));
            }
            r->setExpanded(true);
            return r;
        };
        // A kind without clashes gets no group. The industry group, when there is one, becomes the
        // current item.
        if (!ramo.empty())
            tvChoques->setCurrentItem(raiz(QStringLiteral("Ramo de Atividade (%1)"), ramo));
        if (!apresentador.empty())
            raiz(QStringLiteral("Apresentador (%1)"), apresentador);
        tvChoques->setUpdatesEnabled(true);
    } catch (const std::exception &e) {
        // Painting must be switched on again on this path as well, or the tree would stay frozen.
        // The error is only logged, since this method is called from the event loop and not from a
        // user command.
        tvChoques->setUpdatesEnabled(true);
        TLog::Instance().LogError(
            QStringLiteral("Erro ao atualizar os Choques. %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

// Called for each notification of the schedule. This is cheap for the clash check, since the base
// lets one run and remembers at most one more.
void TFormProgComercial::ProgramacaoAlterada()
{
    MarcarAlterado();
    AtualizarTotaisDia();
    IniciarThreadChoques();
}

// The snapshot is taken here in the main thread, at the moment the check starts. A check that had
// to wait therefore sees all the changes made in the meantime, and the worker does not read
// m_prog.
TBaseThread *TFormProgComercial::CriarThreadChoques()
{
    return new TChoquesThread(this, TInstantaneoChoques::Tirar(*m_prog),
                              std::make_unique<TProgComChoques>(m_prog->Ambiente()));
}
