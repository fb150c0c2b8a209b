/*
 * Builds the program's main window and drives it from the first show to the logout: menus, tabs,
 * company switch, import of irradiation logs and closing. The constructor makes the widgets and
 * the fixed actions; the first FormShow calls EmpresaTrocada, whose ConfigurarAcoes builds the
 * module menus, so modules have to be registered by then. A menu click goes through AbrirModulo or
 * AbrirTela, which find their target in process-wide tables filled from outside. TrocarEmpresa and
 * closeEvent both ask the tabs first and refuse while m_importando is set.
 */
#include "BaseMain.h"

#include "core/SeamRegistry.h"

#include "FormTabSheet.h"
#include "HelpCenter.h"
#include "IntegracaoFactory.h"
#include "SessaoPrincipal.h"

#include "core/Analytics.h"
#include "core/AppInfo.h"
#include "core/ModuleManager.h"
#include "core/ModuloAtual.h"
#include "core/NotificationService.h"
#include "core/ParamManager.h"
#include "core/Refresher.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/aparencia/IconesTema.h"
#include "ui/aparencia/TemaDX.h"
#include "ui/forms/EntityModule.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridView.h"
#include "ui/mail/EmailUsuario.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QTextBrowser>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The release notes the build installs beside the program, shown in a window of the program's
// own: a workstation without a browser, or whose desktop opens nothing, still reads them.
void mostrarNovidades(QWidget *pai)
{
    // The path is taken from the program's folder, not the working directory: a program in
    // /opt/app/bin reads /opt/app/doc/Novidades.html.
    const QString arquivo =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../doc/Novidades.html"));
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        MostrarErro(QStringLiteral("As notas desta versão não foram encontradas (%1).").arg(arquivo));
        return;
    }
    QDialog janela(pai);
    janela.setObjectName(QStringLiteral("FormNovidades"));
    janela.setWindowTitle(QStringLiteral("Novidades"));
    janela.resize(720, 560);
    auto *layout = new QVBoxLayout(&janela);
    auto *texto = new QTextBrowser(&janela);
    texto->setObjectName(QStringLiteral("TextoNovidades"));
    texto->setOpenExternalLinks(true);
    texto->setHtml(QString::fromUtf8(f.readAll()));
    layout->addWidget(texto);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, &janela);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &janela, &QDialog::reject);
    layout->addWidget(botoes);
    janela.exec();
}

const QString TextoSemConexao = QStringLiteral("Sem conexão com o servidor. Tentando reconectar...");
const QString TextoImportando = QStringLiteral("Aguarde, o aplicativo está importando logs de irradiação!");
// Names of dynamic properties on TModule. The setters and getters below share them, so a module
// carries its menu rules without fields of its own.
const char *const PropDireito = "orbentaDireitoMenu";
const char *const PropModulos = "orbentaModulosMenu";

// A static inside a function is built at its first use, so start-up code of another source file
// may set it whatever the order of static initialisation. It stays empty until set, and its menu
// action then does nothing.
TBaseMainForm::TAcaoJanela &acaoTrocarSenha()
{
    static TBaseMainForm::TAcaoJanela f;
    return f;
}

TBaseMainForm::TAcaoJanela &acaoSobre()
{
    static TBaseMainForm::TAcaoJanela f;
    return f;
}

// Screens by name, opened through AbrirTela. A name found here also decides whether the matching
// menu action is shown.
QHash<QString, TBaseMainForm::TAbrirTela> &telas()
{
    static QHash<QString, TBaseMainForm::TAbrirTela> h;
    return h;
}

// Special openings by form class. AbrirModulo runs one of these instead of creating the form
// itself.
QHash<const QMetaObject *, std::function<void()>> &aberturas()
{
    static QHash<const QMetaObject *, std::function<void()>> h;
    return h;
}

// A parameter that does not exist gives an invalid QVariant, so callers that use toString() get an
// empty text and need no check of their own.
QVariant parametro(const QString &nome)
{
    TParamManager &params = GetParamManager();
    return params.HasParam(nome) ? params.GetParamValue(nome) : QVariant();
}

// Runs a slot's work, handing a failure to the program-wide handling.
template <class F> void naTela(F &&f)
{
    ExecutarNaTela(std::forward<F>(f));
}

} // namespace

// The main window's follower of the companies register: a change the server announces for
// "dspEmpresas" (this client's at once, the others' at the refresher's next tick) rebuilds
// the company entries of "Ferramentas".
class TSeguidorEmpresasMain : public IRefreshableModule, public IRefreshableDataSet
{
public:
    // Registers itself as the last step of its own construction and leaves in the destructor. The
    // window owns the follower, so the reference to the form stays valid as long as the refresher
    // can call it.
    explicit TSeguidorEmpresasMain(TBaseMainForm &form) : m_form(form) { TRefresher::Instance().RegisterModule(this); }
    ~TSeguidorEmpresasMain() override { TRefresher::Instance().UnregisterModule(this); }

    QString ClassName() const override { return QStringLiteral("TBaseMainForm"); }
    // One object plays both parts: it is the module and the single data set that module offers.
    std::vector<IRefreshableDataSet *> RefreshableDataSets() override { return {this}; }
    bool RefreshPersonalizado(IRefreshableDataSet &) override { return false; }

    QString Name() const override { return QStringLiteral("MenuEmpresas"); }
    QString ProviderName() const override { return QStringLiteral("dspEmpresas"); }
    QStringList RefreshProviders() const override { return {}; }
    bool CanRefresh() const override { return true; }
    void DisableControls() override {}
    void EnableControls() override {}
    void Refresh() override { m_form.AtualizarMenuEmpresas(); }

private:
    TBaseMainForm &m_form;
};

// The code 0 means that no right is needed; ConfigurarAcoes then shows the entry without asking
// the session.
void DefinirDireitoMenu(TModule &module, int codigoDireito)
{
    module.setProperty(PropDireito, codigoDireito);
}

// A module that never got the property reads as 0, the same as "no right needed".
int DireitoMenu(const TModule &module)
{
    return module.property(PropDireito).toInt();
}

// Kept as a QVariantList, because a property holds a QVariant; ModulosMenu turns it back into
// integers.
void DefinirModulosMenu(TModule &module, const QList<int> &modulos)
{
    QVariantList lista;
    for (int m : modulos)
        lista.append(m);
    module.setProperty(PropModulos, lista);
}

// An unset property gives an empty list, which ModuloNoMenu reads as "in the menu whatever the
// current module".
QList<int> ModulosMenu(const TModule &module)
{
    QList<int> lista;
    const QVariantList valores = module.property(PropModulos).toList();
    for (const QVariant &v : valores)
        lista.append(v.toInt());
    return lista;
}

// The session's dialogs behind "Alterar senha" and "Sobre", set by the program's start-up.
static const TSeamDeclaration seamAcaoTrocarSenha(QStringLiteral("TBaseMainForm::SetAcaoTrocarSenha"),
                                                  [] { return bool(acaoTrocarSenha()); });
// The lambda looks at the action each time it is called, so it reports what has been set by then.
static const TSeamDeclaration seamAcaoSobre(QStringLiteral("TBaseMainForm::SetAcaoSobre"),
                                            [] { return bool(acaoSobre()); });

void TBaseMainForm::SetAcaoTrocarSenha(TAcaoJanela acao)
{
    acaoTrocarSenha() = std::move(acao);
}

void TBaseMainForm::SetAcaoSobre(TAcaoJanela acao)
{
    acaoSobre() = std::move(acao);
}

// A second registration for the same class replaces the first.
void TBaseMainForm::RegistrarAbertura(const QMetaObject *formClass, std::function<void()> abrir)
{
    aberturas().insert(formClass, std::move(abrir));
}

// Registering a name again replaces its opener. ConfigurarAcoes reads the table when it runs, so a
// screen registered later shows its action only after the next run.
void TBaseMainForm::RegistrarTela(const QString &nome, TAbrirTela abrir)
{
    telas().insert(nome, std::move(abrir));
}

// Clears the screens by name; the openings by form class stay.
void TBaseMainForm::RemoverTelas()
{
    telas().clear();
}

bool TBaseMainForm::TelaRegistrada(const QString &nome)
{
    return telas().contains(nome);
}

// An unknown name gives an empty function and nothing happens. The opener is copied out of the
// table first, so it may itself register or remove screens while it runs.
void TBaseMainForm::AbrirTela(const QString &nome)
{
    if (const TAbrirTela abrir = telas().value(nome))
        abrir(*this);
}

// The order of the steps matters: the actions exist before criarMenus places them, the panels
// before their texts are set, and everything the message handlers touch before the window
// subscribes. The session must not be null, since the constructor already reads the names and the
// companies from it.
TBaseMainForm::TBaseMainForm(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner)
    : TFormBase(owner), m_sessao(std::move(sessao))
{
    ORBENTA_ASSERT(m_sessao != nullptr);
    setObjectName(QStringLiteral("BaseMainForm"));
    setWindowFlags(Qt::Window);
    setSizeGripEnabled(false);
    resize(1024, 700);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MenuPrincipal = new QMenuBar(this);
    MenuPrincipal->setObjectName(QStringLiteral("MenuPrincipal"));
    // Keeps the menu bar inside the window, also on desktops that would move it to a bar of their
    // own.
    MenuPrincipal->setNativeMenuBar(false);
    layout->setMenuBar(MenuPrincipal);
    dxBarManagerToolbar = new QToolBar(this);
    dxBarManagerToolbar->setObjectName(QStringLiteral("dxBarManagerToolbar"));
    dxBarManagerToolbar->setMovable(false);
    dxBarManagerToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(dxBarManagerToolbar);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setMovable(true);
    PageControl->setTabsClosable(true);
    PageControl->setDocumentMode(true);
    PageControl->tabBar()->setMinimumHeight(23);
    // Lets eventFilter see the clicks on the tabs; a middle click there closes a tab.
    PageControl->tabBar()->installEventFilter(this);
    layout->addWidget(PageControl, 1);
    connect(PageControl, &QTabWidget::tabCloseRequested, this, [this](int i) { naTela([&] { FecharAba(i); }); });
    connect(PageControl, &QTabWidget::tabBarDoubleClicked, this, [this](int i) { naTela([&] { RenomearAba(i); }); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { mostrarBotaoFecharAtivo(); });

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    PainelVersao = new QLabel(StatusBar);
    PainelVersao->setFixedWidth(120);
    PainelUsuario = new QLabel(StatusBar);
    PainelUsuario->setFixedWidth(200);
    PainelEmpresa = new QLabel(StatusBar);
    PainelEmpresa->setFixedWidth(200);
    StatusBar->addWidget(PainelVersao);
    StatusBar->addWidget(PainelUsuario);
    StatusBar->addWidget(PainelEmpresa);
    // Shown while the server cannot be reached: the channel dropped, or it stopped answering.
    PainelConexao = new QLabel(TextoSemConexao, StatusBar);
    PainelConexao->setObjectName(QStringLiteral("PainelConexao"));
    PainelConexao->hide();
    StatusBar->addWidget(PainelConexao);
    BotaoLogImportacao = new QToolButton(StatusBar);
    BotaoLogImportacao->setObjectName(QStringLiteral("BotaoLogImportacao"));
    BotaoLogImportacao->setAutoRaise(true);
    BotaoLogImportacao->setVisible(false);
    connect(BotaoLogImportacao, &QToolButton::clicked, this, [this] { MostrarLogImportacao(); });
    StatusBar->addPermanentWidget(BotaoLogImportacao);
    layout->addWidget(StatusBar);

    TimerImportarIrradiacao = new QTimer(this);
    TimerImportarIrradiacao->setObjectName(QStringLiteral("TimerImportarIrradiacao"));
    TimerImportarIrradiacao->setInterval(IntervaloImportacaoMs);
    // A tick that comes while the remote requests are held back is dropped, not kept for later;
    // the next tick tries again.
    connect(TimerImportarIrradiacao, &QTimer::timeout, this, [this] {
        if (m_requisicoesRemotasAtivas)
            IniciarImportacaoIrradiacao();
    });

    criarAcoes();

    // Creation, in the base's order.
    AtualizarNomeEmpresa();
    criarMenus();
    const QString versao = AppInfo::version();
    PainelVersao->setText(versao.isEmpty() ? QStringLiteral("Não disponível!") : QStringLiteral("Versão ") + versao);
    PainelUsuario->setText(m_sessao->UsuarioNome());
    configurarAutomacaoLog();
    SetAcaoVisivel(ActionHelpCenter, THelpCenter::Validar(parametro));
    TimerImportarIrradiacao->stop();
    // The starting state is set directly; from here on the two messages subscribed below change
    // it.
    SetRequisicoesRemotasAtivas(true);
    TNotificationService &bus = TNotificationService::Instance();
    bus.Subscribe(MsgRequisicoesRemotasAtivadas, this, &TBaseMainForm::aoAtivarRequisicoes);
    bus.Subscribe(MsgRequisicoesRemotasDesativadas, this, &TBaseMainForm::aoDesativarRequisicoes);
    // Comes last because a refresh rebuilds the company entries, and those need the finished
    // menus.
    m_seguidorEmpresas = std::make_unique<TSeguidorEmpresasMain>(*this);
}

// Also covers a window destroyed without having gone through FormClose: the bus must not keep a
// pointer to it.
TBaseMainForm::~TBaseMainForm()
{
    TNotificationService::Instance().UnSubscribeAll(this);
}

void TBaseMainForm::criarAcoes()
{
    // Takes the member pointer by reference and fills it, so the field, the object name and the
    // category are set in one place.
    const auto acao = [this](QAction *&a, const char *nome, const QString &categoria, const QString &caption) {
        a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setProperty("category", categoria);
    };
    const QString ferramentas = QStringLiteral("Ferramentas");
    const QString ajuda = QStringLiteral("Ajuda");
    const QString consulta = QStringLiteral("Consulta");
    acao(ActionTrocarSenha, "ActionTrocarSenha", ferramentas, QStringLiteral("Trocar Senha"));
    acao(ActionEsquecerSenha, "ActionEsquecerSenha", ferramentas, QStringLiteral("Esquecer Senha"));
    acao(ActionNovidades, "ActionNovidades", ajuda, QStringLiteral("Novidades"));
    acao(ActionAutomacaoLog, "ActionAutomacaoLog", consulta, QStringLiteral("Log Automação"));
    acao(ActionLogExportacao, "ActionLogExportacao", consulta, QStringLiteral("Log Exportação"));
    acao(ActionSobre, "ActionSobre", ajuda, QStringLiteral("Sobre"));
    acao(ActionImportarMusicas, "ActionImportarMusicas", ferramentas, QStringLiteral("Importar Músicas"));
    acao(ActionPalistoParticipacao, "ActionPalistoParticipacao", QStringLiteral("Participações"),
         QStringLiteral("Importar..."));
    ActionPalistoParticipacao->setToolTip(QStringLiteral("Importa as participações on-lines."));
    acao(ActionVendasConsolidadas, "ActionVendasConsolidadas", consulta, QStringLiteral("Vendas Consolidadas"));
    acao(ActionHelpCenter, "ActionHelpCenter", ajuda, QStringLiteral("Help Center"));

    // The dialog is looked up at the click, not here, so the start-up code may set it after the
    // window was built.
    connect(ActionTrocarSenha, &QAction::triggered, this, [this] {
        naTela([this] {
            if (acaoTrocarSenha())
                acaoTrocarSenha()(this);
        });
    });
    // Overwrites the remembered user and password with empty texts; the parameters themselves
    // stay.
    connect(ActionEsquecerSenha, &QAction::triggered, this, [] {
        naTela([] {
            TParamManager &params = GetParamManager();
            params.SetParamValue(QStringLiteral("LembrarUsuario"), QString());
            params.SetParamValue(QStringLiteral("LembrarSenha"), QString());
            MostrarInformacao(QStringLiteral("Senha esquecida com sucesso!"));
        });
    });
    connect(ActionNovidades, &QAction::triggered, this, [this] { naTela([this] { mostrarNovidades(this); }); });
    connect(ActionSobre, &QAction::triggered, this, [this] {
        naTela([this] {
            if (acaoSobre())
                acaoSobre()(this);
        });
    });
    // The factory is asked again at the click, and a null class opens nothing.
    connect(ActionAutomacaoLog, &QAction::triggered, this, [this] {
        naTela([this] {
            if (const QMetaObject *cls = GetIntegracaoFactory().FormClassAutomacaoLogCon())
                AbrirForm(cls);
        });
    });
    connect(ActionImportarMusicas, &QAction::triggered, this, [this] {
        naTela([this] {
            if (const QMetaObject *cls = GetIntegracaoFactory().FormClassImportacaoMusica())
                AbrirForm(cls);
        });
    });
    connect(ActionHelpCenter, &QAction::triggered, this, [this] { naTela([this] { abrirHelpCenter(); }); });
    // The export log, the listener participations and the consolidated sales are screens of
    // later subsystems, opened through what they register.
    const auto tela = [this](QAction *a, const QString &nome) {
        // The name is captured by value, because the connection outlives this function and its
        // arguments.
        connect(a, &QAction::triggered, this, [this, nome] { naTela([this, &nome] { AbrirTela(nome); }); });
    };
    tela(ActionLogExportacao, QStringLiteral("TFormLogExportacao"));
    tela(ActionPalistoParticipacao, QStringLiteral("TFormPalistoParticipacaoImportador"));
    tela(ActionVendasConsolidadas, QStringLiteral("TFormVendasConsolidadas"));
}

void TBaseMainForm::criarMenus()
{
    dxBarFerramentas = MenuPrincipal->addMenu(QStringLiteral("Ferramentas"));
    dxBarFerramentas->setObjectName(QStringLiteral("dxBarFerramentas"));
    dxBarAjuda = MenuPrincipal->addMenu(QStringLiteral("Ajuda"));
    dxBarAjuda->setObjectName(QStringLiteral("dxBarAjuda"));
    // The place before which ObterMenuCategoria later inserts the groups, so "Ferramentas" and
    // "Ajuda" stay at the right end of the bar.
    m_antesFerramentas = dxBarFerramentas->menuAction();

    TTemaDX::SetSkinPadrao(QStringLiteral("Black"));
    TTemaDX::CriarMenuTemas(dxBarFerramentas);
    dxBarFerramentas->addSeparator();
    dxBarFerramentas->addAction(ActionTrocarSenha);
    dxBarFerramentas->addAction(ActionEsquecerSenha);
    // Has to be the last addition to "Ferramentas": AtualizarMenuEmpresas removes these entries
    // and appends the new ones, which keeps their place only while nothing follows them.
    criarMenuEmpresas();

    dxBarAjuda->addAction(ActionNovidades);
    dxBarAjuda->addSeparator();
    dxBarAjuda->addAction(ActionSobre);
    dxBarAjuda->addSeparator();
    dxBarAjuda->addAction(ActionHelpCenter);
}

// The separator is made with the first company, so a session without companies leaves no line
// hanging at the end of the menu. Company codes are compared without regard to case, here and in
// marcarEmpresaAtual.
void TBaseMainForm::criarMenuEmpresas()
{
    const QList<TEmpresaMenu> empresas = m_sessao->Empresas();
    for (const TEmpresaMenu &e : empresas) {
        if (!m_separadorEmpresas)
            m_separadorEmpresas = dxBarFerramentas->addSeparator();
        auto *a = dxBarFerramentas->addAction(e.nome);
        a->setCheckable(true);
        a->setData(e.codigo);
        a->setChecked(e.codigo.compare(m_sessao->EmpresaID(), Qt::CaseInsensitive) == 0);
        // Qt has already toggled the tick when this runs. Marking again afterwards puts it on the
        // company really in use, also when the switch was refused, failed or named the current
        // one.
        connect(a, &QAction::triggered, this, [this, a] {
            const QString id = a->data().toString();
            naTela([this, &id] { TrocarEmpresa(id); });
            marcarEmpresaAtual();
        });
        m_acoesEmpresas.append(a);
    }
}

// Reloads the list before anything is removed, so a failure there leaves the old entries in place.
// The title and the status bar are renewed as well, because the current company's name may have
// changed.
void TBaseMainForm::AtualizarMenuEmpresas()
{
    m_sessao->RecarregarEmpresas();
    // The entries stay at the end of "Ferramentas"; the old ones go once their click is over.
    for (QAction *a : std::as_const(m_acoesEmpresas)) {
        dxBarFerramentas->removeAction(a);
        a->deleteLater();
    }
    m_acoesEmpresas.clear();
    if (m_separadorEmpresas) {
        dxBarFerramentas->removeAction(m_separadorEmpresas);
        m_separadorEmpresas->deleteLater();
        // criarMenuEmpresas makes a new separator only when this is null.
        m_separadorEmpresas = nullptr;
    }
    criarMenuEmpresas();
    AtualizarNomeEmpresa();
}

// Tells whether a module gets a menu entry: it must be marked for the menu, be a TVisualModule,
// and have either no list or the current module in its list. With the list 1, 3 and the current
// module 2 it gets none.
bool TBaseMainForm::ModuloNoMenu(const TModule &module) const
{
    if (!module.InMenu || !qobject_cast<const TVisualModule *>(&module))
        return false;
    const QList<int> modulos = ModulosMenu(module);
    return modulos.isEmpty() || modulos.contains(ModuloAtual());
}

// Expects the name without "&", with a slash for a sub-menu, and ignores case. Gives null for a
// group not made yet and for "Ferramentas", which is not kept in this table.
QMenu *TBaseMainForm::MenuCategoria(const QString &categoria) const
{
    return m_menusCategoria.value(categoria.toLower());
}

// Finds a group's menu or creates it. "Consultas/Pedidos &Musicais" first gets the group
// "Consultas" by calling itself, then the sub-menu, stored under "consultas/pedidos musicais". The
// key has neither "&" nor capitals, so spellings that differ just in those share one menu, while
// the title keeps the text of whoever came first. A slash at the very start does not count as a
// division.
QMenu *TBaseMainForm::ObterMenuCategoria(const QString &menuCategory)
{
    // "Consultas/Pedidos Musicais": a sub-menu of a group, made at its first entry.
    if (const qsizetype barra = menuCategory.indexOf(u'/'); barra > 0) {
        QMenu *grupo = ObterMenuCategoria(menuCategory.left(barra));
        QString chave = menuCategory;
        chave.remove(u'&');
        chave = chave.toLower();
        if (QMenu *menu = m_menusCategoria.value(chave))
            return menu;
        QMenu *menu = grupo->addMenu(menuCategory.mid(barra + 1));
        m_menusCategoria.insert(chave, menu);
        return menu;
    }
    QString chave = menuCategory;
    // Takes out the first "&", if there is one: "F&erramentas" loses the character at position 1
    // and becomes "ferramentas" after lowering.
    chave.remove(chave.indexOf(u'&'), chave.contains(u'&') ? 1 : 0);
    chave = chave.toLower();
    if (chave == QLatin1String("ferramentas"))
        return dxBarFerramentas;
    if (QMenu *menu = m_menusCategoria.value(chave))
        return menu;
    auto *menu = new QMenu(menuCategory, MenuPrincipal);
    // Each new group goes right before "Ferramentas", so after the groups already there: this
    // gives the order of registration.
    MenuPrincipal->insertMenu(m_antesFerramentas, menu);
    m_menusCategoria.insert(chave, menu);
    return menu;
}

// Runs once per window. The actions made here are kept, and ConfigurarAcoes later changes just
// whether they show; a module registered after this run gets no entry in this window.
void TBaseMainForm::criarMenusModulos()
{
    m_menusModulosCriados = true;
    TModuleManager &manager = GetModuleManager();
    for (int i = 0; i < manager.ModuleCount(); ++i) {
        TModule &m = manager.Modules(i);
        if (!ModuloNoMenu(m))
            continue;
        // The plain cast is allowed because ModuloNoMenu has just checked the type.
        auto &visual = static_cast<TVisualModule &>(m);
        // "Ferramentas" entries join the base's menu; other groups get a menu of their own,
        // in registration order, before "Ferramentas".
        QMenu *menu = ObterMenuCategoria(m.MenuCategory);
        const QString chave = m.Category().toLower();
        auto *a = new QAction(m.MenuCaption, this);
        a->setObjectName(QStringLiteral("ActionModulo") + m.ID);
        a->setData(m.ID);
        if (!visual.MenuShortcut.isEmpty())
            a->setShortcut(QKeySequence(visual.MenuShortcut));
        if (!visual.MenuHint.isEmpty())
            a->setToolTip(visual.MenuHint);
        if (const QString icone = TIconesTema::NomeIcone(QString(), m.MenuCaption); !icone.isEmpty())
            a->setIcon(TIconesTema::Icone(icone));
        // Each of these goes to the top of the menu, above the themes and the password entries, so
        // they end in reverse order: A registered before B shows as B, A.
        if (chave == QLatin1String("ferramentas"))
            dxBarFerramentas->insertAction(dxBarFerramentas->actions().value(0), a);
        else
            menu->addAction(a);
        // The same action serves menu and tool bar, so hiding it once hides both.
        if (m.InToolbar)
            dxBarManagerToolbar->addAction(a);
        m_acoesModulos.insert(m.ID, a);
        // The action may outlive the module; the guarded pointer is then null and the click does
        // nothing.
        QPointer<TVisualModule> modulo(&visual);
        connect(a, &QAction::triggered, this, [this, modulo] {
            if (modulo)
                naTela([this, &modulo] { AbrirModulo(*modulo); });
        });
    }
}

// Visible and enabled change together, so a hidden action does not answer its shortcut. FormShow
// relies on this when it takes an enabled help action for an available one.
void TBaseMainForm::SetAcaoVisivel(QAction *action, bool visivel)
{
    ORBENTA_ASSERT(action != nullptr);
    action->setVisible(visivel);
    action->setEnabled(visivel);
}

void TBaseMainForm::ConfigurarAcaoPorDireito(QAction *action, int codigoDireito)
{
    SetAcaoVisivel(action, m_sessao->VerificarAutorizacao(codigoDireito));
}

// Decides what the current user may see in the current company. It runs at the first show and
// after each company switch, since rights and parameters can differ between companies; the menus
// themselves are built at the first run.
void TBaseMainForm::ConfigurarAcoes()
{
    if (!m_menusModulosCriados)
        criarMenusModulos();
    TModuleManager &manager = GetModuleManager();
    for (auto it = m_acoesModulos.cbegin(); it != m_acoesModulos.cend(); ++it) {
        // The module is looked up again by its ID: one that has left the manager has its entry
        // hidden.
        const TModule *m = manager.FindModule(it.key());
        const int direito = m ? DireitoMenu(*m) : 0;
        SetAcaoVisivel(it.value(), m && (direito == 0 || m_sessao->VerificarAutorizacao(direito)));
    }
    SetAcaoVisivel(ActionLogExportacao, telas().contains(QStringLiteral("TFormLogExportacao")));
    // Needs both the registered screen and a filled key parameter.
    ActionPalistoParticipacao->setVisible(telas().contains(QStringLiteral("TFormPalistoParticipacaoImportador"))
                                          && !parametro(QStringLiteral("PalistoAPIKey")).toString().isEmpty());
    if (telas().contains(QStringLiteral("TFormVendasConsolidadas")))
        ConfigurarAcaoPorDireito(ActionVendasConsolidadas, 91);
    else
        SetAcaoVisivel(ActionVendasConsolidadas, false);
    // Has to come last, because it judges the menus by the visibility set above.
    OcultarMenusVazios();
}

void TBaseMainForm::OcultarMenusVazios()
{
    // A group menu whose entries are all hidden is hidden as well; so is an empty tool bar.
    const auto algumaVisivel = [](const QList<QAction *> &acoes) {
        // Separators do not count, so a menu left with nothing but lines is hidden. A sub-menu
        // counts through its own menu action, whose visibility the first pass of the loop below
        // sets.
        return std::any_of(acoes.begin(), acoes.end(), [](QAction *a) { return a->isVisible() && !a->isSeparator(); });
    };
    // Sub-menus first, so their groups see them as they end up.
    for (const bool submenus : {true, false})
        for (auto it = m_menusCategoria.cbegin(); it != m_menusCategoria.cend(); ++it)
            if (it.key().contains(u'/') == submenus)
                it.value()->menuAction()->setVisible(algumaVisivel(it.value()->actions()));
    dxBarManagerToolbar->setVisible(algumaVisivel(dxBarManagerToolbar->actions()));
}

// The common end of the first show and of a company switch. The actions are set before the message
// goes out, so its receivers find the menus already right for the new company.
void TBaseMainForm::EmpresaTrocada()
{
    ConfigurarAcoes();
    TNotificationService::Instance().SendMessage(this, MsgEmpresaAlterada);
    if (TimerImportarIrradiacao->isActive())
        IniciarImportacaoIrradiacao();
}

// The title is the program's title, " - " and the company; a "*" in front means that analytics is
// not active.
void TBaseMainForm::AtualizarNomeEmpresa()
{
    const QString empresa = m_sessao->EmpresaNome();
    const QString titulo = AppInfo::title() + QStringLiteral(" - ") + empresa;
    setWindowTitle(GetAnalytics().Ativo() ? titulo : QStringLiteral("*") + titulo);
    PainelEmpresa->setText(empresa);
}

// Called at creation and again after a switch, because the factory's answer may differ for the new
// company.
void TBaseMainForm::configurarAutomacaoLog()
{
    SetAcaoVisivel(ActionAutomacaoLog, GetIntegracaoFactory().FormClassAutomacaoLogCon() != nullptr);
}

// The tick follows the parameter manager's company, not the entry that was clicked, so it is right
// after a failed switch too.
void TBaseMainForm::marcarEmpresaAtual()
{
    const QString atual = GetParamManager().CompanyID();
    for (QAction *a : std::as_const(m_acoesEmpresas))
        a->setChecked(a->data().toString().compare(atual, Qt::CaseInsensitive) == 0);
}

QWidget *TBaseMainForm::AbrirForm(const QMetaObject *formClass)
{
    return AbrirFormEmAba(formClass, PageControl);
}

TFormTabSheet *TBaseMainForm::AdicionarForm(QWidget *form)
{
    return AdicionarFormEmAba(form, PageControl);
}

// Opens a module in one of three ways, tried in this order: the opening registered for its form
// class, a modal dialog when Modal is set, or a new tab. A failure while the form is being made
// goes on to the caller, after the unfinished tab has been removed.
void TBaseMainForm::AbrirModulo(TVisualModule &module)
{
    if (module.FormClass) {
        if (auto abrir = aberturas().value(module.FormClass)) {
            abrir();
            return;
        }
    }
    if (module.Modal && module.FormClass) {
        // newInstance finds only a constructor marked Q_INVOKABLE that accepts a QWidget pointer,
        // and gives null otherwise; then nothing is shown.
        QObject *obj = module.FormClass->newInstance(Q_ARG(QWidget *, this));
        // Frees the dialog as soon as it ends; as a mere child of the main window it would stay
        // until the program closes.
        std::unique_ptr<QObject> dono(obj);
        if (auto *dialog = qobject_cast<QDialog *>(obj))
            dialog->exec();
        return;
    }
    // The sheet comes first because it is the form's parent; deleting it after a failure also
    // frees whatever was already built in it.
    auto *sheet = new TFormTabSheet(PageControl);
    QWidget *form = nullptr;
    try {
        ExecutarComCursorEspera([&] {
            if (auto *entity = qobject_cast<TEntityModule *>(&module)) {
                form = entity->GetFormInstance(sheet, nullptr);
            } else {
                ORBENTA_ASSERT(module.FormClass != nullptr);
                QObject *obj = module.FormClass->newInstance(Q_ARG(QWidget *, sheet));
                form = qobject_cast<QWidget *>(obj);
                if (!form) {
                    // The object exists but is no widget, or newInstance gave null; deleting null
                    // does nothing.
                    delete obj;
                    throw EError(QStringLiteral("Classe de formulário inválida: ")
                                 + QString::fromLatin1(module.FormClass->className()));
                }
            }
        });
    } catch (...) {
        delete sheet;
        throw;
    }
    ExibirFormNaAba(form, sheet, module.Caption());
}

// Only asks and closes nothing. It stops at the first page that refuses, so the pages after it are
// not asked; a page that is no TFormTabSheet has no say.
bool TBaseMainForm::PaginasPodemFechar()
{
    for (int i = 0; i < PageControl->count(); ++i) {
        if (auto *sheet = qobject_cast<TFormTabSheet *>(PageControl->widget(i)); sheet && !sheet->CanClose())
            return false;
    }
    return true;
}

// Moves the whole window to another company. It leaves quietly when a tab refuses to close or the
// company is already the current one, and throws EValidationError while an import runs. Otherwise
// the remote requests are held back during the change and released again on success and on failure
// alike.
void TBaseMainForm::TrocarEmpresa(const QString &empresaId)
{
    // Its destructor runs at each way out, by return or by exception, so the wait cursor and a
    // tick moved by the click are always put right.
    struct TRestaurar
    {
        TBaseMainForm *form;
        ~TRestaurar()
        {
            form->marcarEmpresaAtual();
            QApplication::restoreOverrideCursor();
        }
    } restaurar{this};
    QApplication::setOverrideCursor(Qt::WaitCursor);

    if (!PaginasPodemFechar())
        return;
    if (empresaId.compare(GetParamManager().CompanyID(), Qt::CaseInsensitive) == 0)
        return;
    if (m_importando)
        throw EValidationError(TextoImportando);

    TNotificationService &bus = TNotificationService::Instance();
    // Sent with this window as the sender: aoDesativarRequisicoes knows it by that and does not
    // show the "no connection" text.
    bus.SendMessage(this, MsgRequisicoesRemotasDesativadas);
    try {
        // The server decides first: a refused switch leaves every tab open and the client where
        // it was. Only then are the tabs, which all agreed, closed.
        m_sessao->TrocarEmpresa(empresaId);
        FecharPaginas();
        AtualizarNomeEmpresa();
        configurarAutomacaoLog();
        EmpresaTrocada();
        // Comes after the tabs are gone, so the notice goes to the forms that outlive the switch,
        // this window among them.
        avisarFormsEmpresaTrocada();
    } catch (...) {
        bus.SendMessage(this, MsgRequisicoesRemotasAtivadas);
        throw;
    }
    bus.SendMessage(this, MsgRequisicoesRemotasAtivadas);
}

void TBaseMainForm::avisarFormsEmpresaTrocada()
{
    // Guarded pointers, because one form's CompanyChanged may destroy another form still waiting
    // in the list.
    QList<QPointer<TFormBase>> forms;
    const auto widgets = QApplication::allWidgets();
    for (QWidget *w : widgets) {
        if (auto *f = qobject_cast<TFormBase *>(w))
            forms.append(f);
    }
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        if (*it)
            (*it)->CompanyChanged();
    }
}

// Deletes the tabs without asking; callers get the consent through PaginasPodemFechar first. The
// tab control is hidden meanwhile, so the remaining pages do not flash up one after another.
void TBaseMainForm::FecharPaginas()
{
    const bool visivel = PageControl->isVisible() || isVisible();
    PageControl->setVisible(false);
    try {
        // Goes from the last to the first, since deleting a page moves the later ones down: with
        // three tabs it deletes 2, 1, 0.
        for (int i = PageControl->count() - 1; i >= 0; --i)
            delete PageControl->widget(i);
        ORBENTA_ASSERT(PageControl->count() == 0);
    } catch (...) {
        PageControl->setVisible(visivel);
        QCoreApplication::processEvents();
        throw;
    }
    PageControl->setVisible(visivel);
    // Pending events are handled here, so other handlers can run before this method returns.
    QCoreApplication::processEvents();
}

// Starts an import on its own thread and returns at once. True means that it was started; false
// means that one is already running or that the factory offers no importer.
bool TBaseMainForm::IniciarImportacaoIrradiacao(bool aPedido)
{
    if (m_importando)
        return false;
    std::unique_ptr<IImportadorIrradiacao> importador = GetIntegracaoFactory().CriarImportaIrradiacao();
    if (!importador)
        return false;
    // Set before the thread starts and cleared by its finished signal, which arrives on the
    // window's thread. While it is set no second import, company switch or closing gets through.
    m_importando = true;
    auto *thread = new TImportaIrradiacaoThread(std::move(importador));
    // Queued, so the log and its button are changed on the window's thread and not on the
    // importing one.
    connect(thread, &TImportaIrradiacaoThread::Avisos, this, &TBaseMainForm::AdicionarLogImportacao,
            Qt::QueuedConnection);
    connect(thread, &QThread::finished, this, [this] { m_importando = false; });
    // A run the user asked for says how it ended, even when its reason was said before.
    if (aPedido)
        connect(
            thread, &TImportaIrradiacaoThread::Terminada, this,
            [this](const QString &erro) {
                // An empty text from the thread means success; anything else is the reason of the
                // failure.
                AdicionarLogImportacao(
                    {erro.isEmpty()
                         ? QStringLiteral("Importação do comprovante de irradiação concluída.")
                         : QStringLiteral("Importação do comprovante de irradiação não concluída: ") + erro});
            },
            Qt::QueuedConnection);
    thread->start();
    return true;
}

// Notices that arrive together get the same time stamp. With 998 lines kept and 5 new ones the
// list reaches 1003, and the first 3 are dropped.
void TBaseMainForm::AdicionarLogImportacao(const QStringList &avisos)
{
    const QString quando = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    for (const QString &a : avisos)
        m_logImportacao << quando + QStringLiteral(" - ") + a;
    // The oldest go first: a station left running for months keeps the last thousand.
    if (m_logImportacao.size() > 1000)
        m_logImportacao.remove(0, m_logImportacao.size() - 1000);
    // Counts the lines kept, not all that ever came, so it stops at 1000; the hint shows the
    // newest line.
    BotaoLogImportacao->setText(QStringLiteral("Log de importação (%1)").arg(m_logImportacao.size()));
    BotaoLogImportacao->setToolTip(m_logImportacao.isEmpty() ? QString() : m_logImportacao.constLast());
    BotaoLogImportacao->setVisible(!m_logImportacao.isEmpty());
}

// Shows the lines as they are at the moment of opening; notices that arrive meanwhile appear the
// next time.
void TBaseMainForm::MostrarLogImportacao()
{
    QDialog dialogo(this);
    dialogo.setObjectName(QStringLiteral("FormLogImportacao"));
    dialogo.setWindowTitle(QStringLiteral("Log de importação do comprovante de irradiação"));
    auto *layout = new QVBoxLayout(&dialogo);
    auto *texto = new QPlainTextEdit(&dialogo);
    texto->setObjectName(QStringLiteral("MemoLog"));
    texto->setReadOnly(true);
    texto->setPlainText(m_logImportacao.join(u'\n'));
    layout->addWidget(texto);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, &dialogo);
    connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    layout->addWidget(botoes);
    dialogo.resize(700, 400);
    dialogo.exec();
}

void TBaseMainForm::RenomearAba(int indice)
{
    // A double click beside the tabs arrives with index -1.
    if (indice < 0 || indice >= PageControl->count())
        return;
    TFormInput form(this);
    form.Preparar(QStringLiteral("Novo Título"), QStringLiteral("Informe um novo título para esta aba:"), {}, false);
    form.Edit->setText(PageControl->tabText(indice));
    if (form.exec() != mrOk)
        return;
    const QString texto = form.Edit->text();
    // A blank title keeps the old one; any other is used as typed, spaces included.
    if (!texto.trimmed().isEmpty())
        PageControl->setTabText(indice, texto);
}

// Returns whether the tab was closed. An index without a page gives a null widget and so false, as
// does a page that is no TFormTabSheet. A sheet without a form goes without a question.
bool TBaseMainForm::FecharAba(int indice)
{
    auto *sheet = qobject_cast<TFormTabSheet *>(PageControl->widget(indice));
    if (!sheet)
        return false;
    if (sheet->Form()) {
        if (!sheet->CanClose()) {
            MostrarAlerta(QStringLiteral("Esta página não pode ser fechada agora!"));
            return false;
        }
        sheet->Form()->hide();
    }
    // Deleting the page also takes its tab out of the tab control.
    delete sheet;
    return true;
}

// Leaves the close button on the active tab alone. It looks on the right side; a style that puts
// the buttons on the left is not affected.
void TBaseMainForm::mostrarBotaoFecharAtivo()
{
    QTabBar *bar = PageControl->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        if (QWidget *b = bar->tabButton(i, QTabBar::RightSide))
            b->setVisible(i == bar->currentIndex());
    }
}

// The tab is found by its title: the first match is activated, and without one the current tab
// stays.
void TBaseMainForm::AtivarAbaHelpCenter()
{
    for (int i = 0; i < PageControl->count(); ++i) {
        if (PageControl->tabText(i) == QLatin1String("Help Center")) {
            PageControl->setCurrentIndex(i);
            return;
        }
    }
}

THelpCenterUsuario TBaseMainForm::UsuarioHelpCenter() const
{
    THelpCenterUsuario usuario;
    usuario.email = m_sessao->UsuarioEmail();
    usuario.nomeCompleto = m_sessao->UsuarioNome();
    usuario.estacaoId = m_sessao->EstacaoId();
    return usuario;
}

void TBaseMainForm::abrirHelpCenter()
{
    // The embedded browser, where the program has it; else the desktop's browser.
    if (TelaRegistrada(TelaHelpCenter)) {
        AbrirTela(TelaHelpCenter);
        return;
    }
    // The address is made from the parameter and the session's user, whose e-mail, name and
    // station go along.
    THelpCenter::Abrir(THelpCenter::URL(parametro(QStringLiteral("PalistoAPIURL")).toString(), UsuarioHelpCenter()));
}

void TBaseMainForm::aoAtivarRequisicoes(QObject *)
{
    mostrarConexao(true, false);
}

void TBaseMainForm::aoDesativarRequisicoes(QObject *sender)
{
    // Its own company switch holds the requests back for a moment: no connection was lost.
    mostrarConexao(false, sender == this);
}

// Both messages end here. With ativa false and propria false the warning shows; with propria true
// it stays hidden, and with ativa true it is hidden again. The call has this window as its
// context, so one still queued when the window is destroyed is dropped.
void TBaseMainForm::mostrarConexao(bool ativa, bool propria)
{
    // The messages may come on the channel's thread; the window changes on its own.
    QMetaObject::invokeMethod(
        this,
        [this, ativa, propria] {
            SetRequisicoesRemotasAtivas(ativa);
            // Dark red, made readable on the skin shown now (it vanished on the dark one).
            const QColor vermelho =
                TGridView::CorLegivel(QColor(0xc0, 0, 0), PainelConexao->palette().color(QPalette::Window));
            PainelConexao->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(vermelho.name()));
            PainelConexao->setVisible(!ativa && !propria);
        },
        QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

// The part after the guard runs once, however often the window is hidden and shown. EmpresaTrocada
// comes before the help centre, since it builds the menus for the company the session starts with.
void TBaseMainForm::FormShow()
{
    TFormBase::FormShow();
    if (m_mostrado)
        return;
    m_mostrado = true;
    EmpresaTrocada();
    // The help centre opens in its tab at start; the desktop's browser is never opened unasked.
    if (ActionHelpCenter->isEnabled() && TelaRegistrada(TelaHelpCenter))
        ActionHelpCenter->trigger();
}

void TBaseMainForm::DoAfterShow()
{
    TFormBase::DoAfterShow();
    VerificacoesIniciais();
}

// Two separate calls, so a failure while registering the e-mail address does not keep the user
// from being asked for a new password. Without a password dialog set, the second one does nothing.
void TBaseMainForm::VerificacoesIniciais()
{
    naTela([this] {
        TEmailUsuario::CadastrarEmailUsuario([this] { return m_sessao->UsuarioEmail(); },
                                             [this](const QString &email) { m_sessao->GravarUsuarioEmail(email); });
    });
    naTela([this] {
        if (m_sessao->PrecisaTrocarSenha() && acaoTrocarSenha())
            acaoTrocarSenha()(this);
    });
}

// The final clean-up, done once. The window leaves the message bus first, so no message reaches it
// half taken down, and the tabs go before the logout, while their forms still have a session.
void TBaseMainForm::FormClose(bool &liberar)
{
    TFormBase::FormClose(liberar);
    if (m_fechado)
        return;
    m_fechado = true;
    TNotificationService::Instance().UnSubscribeAll(this);
    hide();
    FecharPaginas();
    m_sessao->Logout();
}

void TBaseMainForm::closeEvent(QCloseEvent *event)
{
    // FormClose has already done the clean-up, so a further close event is accepted without asking
    // the tabs again.
    if (m_fechado) {
        event->accept();
        return;
    }
    // Pages and import are both checked before anything is hidden, so a refused closing leaves the
    // window as it was.
    const bool podem = PaginasPodemFechar();
    SetFechandoFormPrincipal(podem);
    if (!podem) {
        event->ignore();
        return;
    }
    if (m_importando) {
        MostrarInformacao(TextoImportando);
        event->ignore();
        return;
    }
    hide();
    done(mrCancel);
    event->accept();
}

// Sends the dialog's own way of cancelling through closeEvent; QDialog's reject would hide the
// window without asking the tabs.
void TBaseMainForm::reject()
{
    close();
}

void TBaseMainForm::keyPressEvent(QKeyEvent *event)
{
    // Esc belongs to the screens in the tabs, never closes the main window.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    TFormBase::keyPressEvent(event);
}

// Closes a tab when the middle button is released over it. The position is relative to the tab
// bar, as tabAt expects; beside the tabs it gives -1 and nothing closes, but the release is still
// consumed.
bool TBaseMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (PageControl && event->type() == QEvent::MouseButtonRelease && watched == PageControl->tabBar()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::MiddleButton) {
            const int indice = PageControl->tabBar()->tabAt(mouse->position().toPoint());
            if (indice >= 0)
                naTela([&] { FecharAba(indice); });
            return true;
        }
    }
    return TFormBase::eventFilter(watched, event);
}

#include "moc_BaseMain.cpp"
