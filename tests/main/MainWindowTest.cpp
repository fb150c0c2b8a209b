// The module main window against an in-process orbenta-server: a user whose group holds some
// rights sees only the features they allow; a company switch the server refuses leaves the open
// tabs and the company as they were; a tab that refuses to close stops the switch and the
// closing of the window; a running broadcast-log import holds both back.

#include "MainTestSupport.h"
#include "ServidorSessaoTeste.h"
#include "../ui/ModalDriver.h"

#include "ui/main/BaseMain.h"
#include "ui/main/FormTabSheet.h"
#include "ui/main/IntegracaoFactory.h"
#include "ui/main/PrincModulos.h"
#include "ui/main/SessaoPrincipal.h"

#include "core/AppRegistry.h"
#include "core/Autenticacao.h"
#include "core/ModuleManager.h"
#include "core/ModuloAtual.h"
#include "core/NevraClientConnection.h"
#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcServer.h"
#include "ui/forms/BaseForm.h"

#include "server/Database.h"
#include "server/ServerInstance.h"
#include "server/UserStore.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSemaphore>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Runs the main window for a real login on an in-process server. The fixture creates the
// companies, the group and its rights, registers four menu features, signs in and shows the
// window; each step uses the one before, and TearDown undoes them in reverse. The tests act
// through the window's actions and read the outcome from its menus, its tabs and the current
// company. Features, screens, playout adapters and the server entry are shared by the process, so
// whatever a test adds is removed before the next one.
const QString Senha = QStringLiteral("s3nha da Maria");

// A screen that raises no objection to being closed.
class TFormTela : public TFormBase
{
    Q_OBJECT
public:
    // The window is handed only the class's meta-object, and Qt can create an object from that
    // only through a constructor marked as invokable.
    Q_INVOKABLE explicit TFormTela(QWidget *owner = nullptr) : TFormBase(owner)
    {
        setWindowTitle(QStringLiteral("Tela"));
    }
};

// A screen that refuses every request to close, used to stop a switch or the closing half-way.
class TFormTelaPresa : public TFormBase, public IFormCloseQuery
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormTelaPresa(QWidget *owner = nullptr) : TFormBase(owner)
    {
        setWindowTitle(QStringLiteral("Presa"));
    }
    bool FormCloseQuery() override { return false; }
};

// A menu feature made of a category, a caption and the right it needs; choosing it opens the plain
// screen above.
class TModuloTeste : public TVisualModule
{
    Q_OBJECT
public:
    TModuloTeste(const char *id, const char *categoria, const char *caption, int direito)
    {
        ID = QString::fromLatin1(id);
        MenuCategory = QString::fromUtf8(categoria);
        // Categories and captions contain accents and are read as UTF-8; the id is plain ASCII.
        // The "&" in a category marks the shortcut letter, and the tests look the menu up without
        // it.
        MenuCaption = QString::fromUtf8(caption);
        FormClass = &TFormTela::staticMetaObject;
        DefinirDireitoMenu(*this, direito);
    }
};

// The program's session, with an e-mail on file so that the start prompt stays away.
struct TSessaoTeste : TSessaoPrincipal
{
    QString UsuarioEmail() const override { return QStringLiteral("maria@radio.com.br"); }
};

// Holds the import thread until released.
struct TImportadorPreso : IImportadorIrradiacao
{
    // Belongs to the test, which must keep it alive until the import has ended.
    QSemaphore *liberar;
    // Raised once released, when set.
    QString erro;
    explicit TImportadorPreso(QSemaphore *s, QString e = {}) : liberar(s), erro(std::move(e)) {}
    void Importar() override
    {
        // Blocks the import's thread, not the window's, so the tests can go on using the window
        // meanwhile.
        liberar->acquire();
        if (!erro.isEmpty())
            throw EExpectedError(erro);
    }
};

// A playout adapter that offers an import. It is chosen when the PlayerID setting holds its ID.
struct TAdaptadorComImportacao : TIntegracaoFactory
{
    QSemaphore *liberar;
    // Copied into each importer as it is created, so a change affects the next run and not one
    // under way.
    QString erro;
    explicit TAdaptadorComImportacao(QSemaphore *s) : liberar(s) {}
    QString ID() const override { return QStringLiteral("{11111111-2222-3333-4444-555555555555}"); }
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override
    {
        return std::make_unique<TImportadorPreso>(liberar, erro);
    }
};

// Gives every test its own database, server, login and window, with company A current at the
// start.
class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepararParametros();
        DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-comercial")}));
        // Company ids belong to the database made for each test, so one left by an earlier test
        // would mean nothing here.
        GetParamManager().SetCompanyID(QString());
        server = TServerInstance::inProcess(dir.filePath(QStringLiteral("orbenta.db")), QStringLiteral("adm1n"));
        TUserStore users(server->database());
        const QString admin = users.findByName(QStringLiteral("admin"))->codigo;
        // The new database already has a company; it becomes A, and B is created beside it.
        empresaA = users.availableCompanies(admin, 0).value(0).codigo;
        empresaB = users.createCompany(QStringLiteral("Rádio Beta FM"));
        const QString maria = users.createUser(QStringLiteral("maria"), QStringLiteral("Maria Souza"),
                                               server->context().hasher().hash(Senha));
        grupo = users.createGroup(QStringLiteral("Comercial"), false);
        users.addMember(maria, grupo);
        // Rights are granted per company. Of the features registered below, which ask for 10, 11
        // and 12, only the first is allowed in A.
        for (int direito : {2, 10, 91})
            users.grantRight(grupo, empresaA, direito);
        // This is the module's own right, the same 2 given to TAutenticacao below. It lets maria
        // enter B, where she then holds nothing else.
        users.grantRight(grupo, empresaB, 2);

        GetModuleManager().Clear();
        GetModuleManager().RegisterModule(
            new TModuloTeste("{6D5A1E0C-0001-4F00-8000-000000000001}", "&Cadastros", "Clientes", 10));
        GetModuleManager().RegisterModule(
            new TModuloTeste("{6D5A1E0C-0001-4F00-8000-000000000002}", "&Cadastros", "Contratos", 11));
        GetModuleManager().RegisterModule(
            new TModuloTeste("{6D5A1E0C-0001-4F00-8000-000000000003}", "Relatórios", "Faturamento", 12));
        GetModuleManager().RegisterModule(
            new TModuloTeste("{6D5A1E0C-0001-4F00-8000-000000000004}", "Relatórios", "Livre", 0));
        // Ties this feature to a module other than the one this window runs as, so it must not
        // appear whatever the rights say.
        DefinirModulosMenu(*GetModuleManager().FindModule(QStringLiteral("{6D5A1E0C-0001-4F00-8000-000000000004}")),
                           {1});

        // The local channel needs the server in the registry before the login.
        TAppRegistry::Instance().Add(TRpcServer::staticMetaObject, &server->rpc());
        conn = std::make_unique<TNevraClientConnection>();
        conn->SetChannel(ctLocal);
        conn->Login(QStringLiteral("maria"), Senha);
        servidor = std::make_unique<TServidorSessao>(*conn);
        auth = std::make_unique<TAutenticacao>(*servidor, GetParamManager(), 2);
        auth->VerificarAutorizacaoModulo();
        // The start company is the first rights row's; the cases start in company A.
        if (GetParamManager().CompanyID() != empresaA)
            auth->TrocarEmpresa(empresaA);
        form = std::make_unique<TFormPrincipal>(std::make_shared<TSessaoTeste>());
        form->show();
        // The menus are filled after show(), while events are processed. A failure here skips the
        // body of the test, but TearDown still runs.
        ASSERT_TRUE(processarAte([&] { return form->isVisible() && form->AcaoModulo(IdClientes) != nullptr; }));
    }

    void TearDown() override
    {
        // The window goes first because it works through the session. Then comes auth, which
        // refers to servidor, which in turn refers to conn; the server stays until its entry has
        // left the registry.
        form.reset();
        auth.reset();
        servidor.reset();
        conn.reset();
        TAppRegistry::Instance().Remove(&server->rpc());
        GetModuleManager().Clear();
        server.reset();
    }

    // Finds the menu action by the company id kept in its data, or returns nullptr when the window
    // does not list that company. The tests ask only for A and B, both listed after SetUp.
    QAction *acaoEmpresa(const QString &id) const
    {
        for (QAction *a : form->AcoesEmpresas()) {
            if (a->data().toString() == id)
                return a;
        }
        return nullptr;
    }

    // Changes the database without telling the client. The window goes on offering B, so the
    // switch is really attempted and the refusal comes from the server.
    void revogarEmpresaB()
    {
        TSqlQuery::exec(server->database(), QStringLiteral("DELETE FROM DIREITOS_GRUPO WHERE EMPRESA = ?"), {empresaB});
    }

    // These must match the ids registered in SetUp.
    const QString IdClientes = QStringLiteral("{6D5A1E0C-0001-4F00-8000-000000000001}");
    const QString IdContratos = QStringLiteral("{6D5A1E0C-0001-4F00-8000-000000000002}");
    const QString IdFaturamento = QStringLiteral("{6D5A1E0C-0001-4F00-8000-000000000003}");
    const QString IdLivre = QStringLiteral("{6D5A1E0C-0001-4F00-8000-000000000004}");
    QTemporaryDir dir;
    std::unique_ptr<TServerInstance> server;
    std::unique_ptr<TNevraClientConnection> conn;
    std::unique_ptr<TServidorSessao> servidor;
    std::unique_ptr<TAutenticacao> auth;
    std::unique_ptr<TFormPrincipal> form;
    QString empresaA, empresaB, grupo;
};

} // namespace

// Reads the menus in company A, opens two tabs, switches to B and reads everything again, which
// shows that the switch recomputes the menus as well as the company.
TEST_F(MainWindow, MenusShowOnlyTheFeaturesTheUsersRightsAllow)
{
    ASSERT_EQ(GetParamManager().CompanyID(), empresaA);
    EXPECT_TRUE(form->AcaoModulo(IdClientes)->isVisible());
    EXPECT_FALSE(form->AcaoModulo(IdContratos)->isVisible());
    EXPECT_FALSE(form->AcaoModulo(IdContratos)->isEnabled());
    // A group whose only entry is refused is hidden as a whole; a feature of another module is
    // not listed here at all.
    EXPECT_TRUE(form->MenuCategoria(QStringLiteral("Cadastros"))->menuAction()->isVisible());
    // "Faturamento" needs right 12, which nobody granted, and "Livre" belongs elsewhere, so
    // nothing is left to show in this menu.
    EXPECT_FALSE(form->MenuCategoria(QStringLiteral("Relatórios"))->menuAction()->isVisible());
    EXPECT_EQ(form->AcaoModulo(IdLivre), nullptr);
    // The groups in their usual order, though the strip's consults are made before any register.
    const QList<QAction *> grupos = form->MenuPrincipal->actions();
    EXPECT_LT(grupos.indexOf(form->MenuCategoria(QStringLiteral("Cadastros"))->menuAction()),
              grupos.indexOf(form->MenuCategoria(QStringLiteral("Consultas"))->menuAction()));

    EXPECT_EQ(form->PainelUsuario->text(), QStringLiteral("Maria Souza"));
    EXPECT_EQ(form->PainelEmpresa->text(), auth->EmpresaNome());
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - ") + auth->EmpresaNome()));
    ASSERT_EQ(form->AcoesEmpresas().size(), 2);
    EXPECT_TRUE(acaoEmpresa(empresaA)->isChecked());
    EXPECT_FALSE(acaoEmpresa(empresaB)->isChecked());

    // The entry opens its screen in a new tab each time, captioned with the feature.
    form->AcaoModulo(IdClientes)->trigger();
    form->AcaoModulo(IdClientes)->trigger();
    ASSERT_EQ(form->PageControl->count(), 2);
    EXPECT_EQ(form->PageControl->tabText(1), QStringLiteral("Clientes"));

    // In company B the user holds only the module right: "Clientes" goes as well.
    acaoEmpresa(empresaB)->trigger();
    EXPECT_EQ(GetParamManager().CompanyID(), empresaB);
    EXPECT_FALSE(form->AcaoModulo(IdClientes)->isVisible());
    EXPECT_FALSE(form->MenuCategoria(QStringLiteral("Cadastros"))->menuAction()->isVisible());
    EXPECT_EQ(form->PainelEmpresa->text(), QStringLiteral("Rádio Beta FM"));
    EXPECT_TRUE(acaoEmpresa(empresaB)->isChecked());
    EXPECT_FALSE(acaoEmpresa(empresaA)->isChecked());
    // A switch that goes through closes the tabs of the previous company.
    EXPECT_EQ(form->PageControl->count(), 0);
}

TEST_F(MainWindow, TwoOpenTabsSurviveACompanySwitchTheServerRefuses)
{
    form->AbrirForm(&TFormTela::staticMetaObject);
    form->AbrirForm(&TFormTela::staticMetaObject);
    ASSERT_EQ(form->PageControl->count(), 2);
    // QPointer turns null when the widget is deleted, so it tells a tab that survived from one
    // closed and opened again.
    QPointer<QWidget> primeira = form->PageControl->widget(0);
    revogarEmpresaB();

    TErrosCapturados erros;
    acaoEmpresa(empresaB)->trigger();
    EXPECT_EQ(erros.count, 1);
    EXPECT_EQ(erros.mensagem, QStringLiteral("ValidationError: Você não tem acesso à empresa Rádio Beta FM."));
    EXPECT_EQ(form->PageControl->count(), 2);
    EXPECT_TRUE(primeira);
    EXPECT_EQ(GetParamManager().CompanyID(), empresaA);
    // The company is kept in the manager and also as a setting; a refused switch must leave both
    // alone.
    EXPECT_EQ(GetParamManager().GetParamValue(QStringLiteral("EmpresaID")).toString(), empresaA);
    // Triggering a checkable action changes its mark before the window reacts, so after a refusal
    // the mark has to be back on A.
    EXPECT_TRUE(acaoEmpresa(empresaA)->isChecked());
    EXPECT_FALSE(acaoEmpresa(empresaB)->isChecked());
    // Remote requests are back on after the failed switch.
    EXPECT_TRUE(form->RequisicoesRemotasAtivas());

    // Saving the picture fails when the folder does not exist, and here the saving is checked.
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    form->resize(1024, 640);
    EXPECT_TRUE(form->grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TBaseMainForm.png")));
}

// Tab 0 would close and tab 1 refuses. The switch and the closing of the window both have to stop
// there and leave everything usable.
TEST_F(MainWindow, ATabThatRefusesToCloseStopsTheSwitchAndTheClosingOfTheWindow)
{
    form->AbrirForm(&TFormTela::staticMetaObject);
    form->AbrirForm(&TFormTelaPresa::staticMetaObject);
    TErrosCapturados erros;
    acaoEmpresa(empresaB)->trigger();
    // A refusing tab is not an error: the switch simply does not happen.
    EXPECT_EQ(erros.count, 0);
    EXPECT_EQ(GetParamManager().CompanyID(), empresaA);
    // The first tab would have closed willingly and yet it stays too, so a stopped switch does not
    // leave the tabs partly closed.
    EXPECT_EQ(form->PageControl->count(), 2);

    // QWidget::close() returns false when the window rejects its close event.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    // The mark that the window is closing must be withdrawn after a refusal, and the login must
    // still stand.
    EXPECT_FALSE(form->FechandoFormPrincipal());
    EXPECT_TRUE(conn->LoggedIn());

    // The user closing that tab is told it cannot close now.
    TRespostaCaixas caixas(QMessageBox::Ok);
    EXPECT_FALSE(form->FecharAba(1));
    EXPECT_EQ(caixas.textos, QStringList{QStringLiteral("Esta página não pode ser fechada agora!")});
    // The refused tab kept its place, so index 0 is still the plain screen.
    EXPECT_TRUE(form->FecharAba(0));
    EXPECT_EQ(form->PageControl->count(), 1);
}

TEST_F(MainWindow, ChoosingTheCurrentCompanyClosesNothing)
{
    form->AbrirForm(&TFormTela::staticMetaObject);
    acaoEmpresa(empresaA)->trigger();
    EXPECT_EQ(form->PageControl->count(), 1);
    // The mark has to survive a click on the very action that already carries it.
    EXPECT_TRUE(acaoEmpresa(empresaA)->isChecked());
}

// Holds an import at its semaphore, tries the switch and the closing, then lets the import finish
// and switches for real.
TEST_F(MainWindow, ARunningImportHoldsBackTheSwitchAndTheClosing)
{
    // Starts with no permits, so the importer waits at its first acquire().
    QSemaphore liberar;
    GetIntegracaoManager().RegisterFactory(std::make_unique<TAdaptadorComImportacao>(&liberar));
    // The setting names the adapter by its ID; the import started below is taken from that one.
    GetParamManager().SetParamValue(QStringLiteral("PlayerID"),
                                    QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    form->IniciarImportacaoIrradiacao();
    ASSERT_TRUE(form->ImportandoComprovanteIrradiacao());
    form->AbrirForm(&TFormTela::staticMetaObject);

    {
        // The switch reports through the error handler while the closing shows a message box, so
        // each is caught by its own helper in its own scope.
        TErrosCapturados erros;
        acaoEmpresa(empresaB)->trigger();
        EXPECT_EQ(erros.mensagem, QStringLiteral("Aguarde, o aplicativo está importando logs de irradiação!"));
        EXPECT_EQ(form->PageControl->count(), 1);
        EXPECT_EQ(GetParamManager().CompanyID(), empresaA);
    }
    {
        TRespostaCaixas caixas(QMessageBox::Ok);
        EXPECT_FALSE(form->close());
        EXPECT_EQ(caixas.textos,
                  QStringList{QStringLiteral("Aguarde, o aplicativo está importando logs de irradiação!")});
        EXPECT_TRUE(form->isVisible());
    }

    // The end of the thread clears the mark; then the switch goes through.
    GetParamManager().SetParamValue(QStringLiteral("PlayerID"), QString());
    // A run takes one permit; the spare ones keep a further run from blocking.
    liberar.release(10);
    // The thread's end reaches the window through the event loop, so events have to be processed
    // before the mark clears.
    EXPECT_TRUE(processarAte([&] { return !form->ImportandoComprovanteIrradiacao(); }));
    acaoEmpresa(empresaB)->trigger();
    EXPECT_EQ(GetParamManager().CompanyID(), empresaB);
    // The adapter points to the local semaphore, so it is removed before the test returns.
    GetIntegracaoManager().Limpar();
}

// The connection belongs to the fixture and outlives the window, so it can still be asked whether
// the login was ended.
TEST_F(MainWindow, ClosingLogsOutOnTheServer)
{
    form->AbrirForm(&TFormTela::staticMetaObject);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->PageControl->count(), 0);
    EXPECT_FALSE(conn->LoggedIn());
}

#include "MainWindowTest.moc"

namespace {

// Makes ConfigurarAcoes() callable from a test, which can then change a setting and recompute the
// actions without building another window.
struct TPrincipalComercial : TFormPrincipal
{
    using TFormPrincipal::ConfigurarAcoes;
    using TFormPrincipal::TFormPrincipal;
};

} // namespace

// Goes through three stages: no screens registered, then each station mode with the screens in
// place, then the rights and the opening of a screen.
TEST_F(MainWindow, TheCommercialScheduleActionsFollowTheStationModeTheScreensAndTheRights)
{
    QStringList abertas;
    // The financial panel is among the registered screens so that only the missing right can
    // explain why it stays hidden.
    const QStringList telas{TFormPrincipal::TelaAbrirProgramacao,
                            TFormPrincipal::TelaExcluirProgramacao,
                            TFormPrincipal::TelaGerarProgramacao,
                            TFormPrincipal::TelaImprimir,
                            TFormPrincipal::TelaListasBreak,
                            TFormPrincipal::TelaVinhetas,
                            TFormPrincipal::TelaCalhaus,
                            QStringLiteral("TFormPainelFinanceiro"),
                            QStringLiteral("TFormOcupacaoComercial")};
    // Never shown: an action's own visibility can be read without its window being on screen.
    TPrincipalComercial w(std::make_shared<TSessaoTeste>());
    // Nothing registered: of the schedule menu only the export stays, which the playout
    // adapter answers.
    w.ConfigurarAcoes();
    for (QAction *a : w.MenuCategoria(QStringLiteral("Programação"))->actions())
        EXPECT_EQ(a->isVisible(), a == w.ActionExportar || a->isSeparator()) << a->text().toStdString();
    // Each handler only notes its name instead of opening a screen. The name is captured by value
    // because the loop variable does not last, and the list by reference, so the handlers are
    // removed before the test ends.
    for (const QString &t : telas)
        TBaseMainForm::RegistrarTela(t, [&abertas, t](TBaseMainForm &) { abertas << t; });
    struct TCaso
    {
        // The first field is the setting; the others are the visibility expected of the four
        // actions that depend on it.
        bool semBreaks, gerar, excluir, imprimir, listas;
    };
    // The two modes are opposites: with breaks there are printing and break lists but no
    // generating or deleting, and without breaks it is the other way round.
    for (const TCaso &c : {TCaso{false, false, false, true, true}, TCaso{true, true, true, false, false}}) {
        GetParamManager().SetParamValue(QStringLiteral("ProgramacaoComercialSemBreaks"), c.semBreaks);
        w.ConfigurarAcoes();
        SCOPED_TRACE(c.semBreaks ? "sem breaks" : "com breaks");
        EXPECT_EQ(w.ActionGerarProgramacao->isVisible(), c.gerar);
        EXPECT_EQ(w.ActionExcluir->isVisible(), c.excluir);
        EXPECT_EQ(w.ActionImprimir->isVisible(), c.imprimir);
        EXPECT_EQ(w.ActionListasBreak->isVisible(), c.listas);
        EXPECT_TRUE(w.ActionAbrirProgramacao->isVisible());
        EXPECT_TRUE(w.ActionVinheta->isVisible() && w.ActionCalhaus->isVisible());
    }
    // The setting outlives the test, so it is put back.
    GetParamManager().SetParamValue(QStringLiteral("ProgramacaoComercialSemBreaks"), false);
    // Maria holds no right 65: the financial panel stays hidden though its screen is there; a
    // consult whose screen nobody registered stays hidden too.
    EXPECT_FALSE(w.ActionPainelFinanceiro->isVisible());
    // Each consult action names its screen in the "tela" property; only one of those screens was
    // registered above.
    for (QAction *a : w.AcoesConsultas)
        EXPECT_EQ(a->isVisible(), a->property("tela").toString() == QStringLiteral("TFormOcupacaoComercial"))
            << a->text().toStdString();
    w.ActionAbrirProgramacao->trigger();
    w.ActionVinheta->trigger();
    EXPECT_EQ(abertas, (QStringList{TFormPrincipal::TelaAbrirProgramacao, TFormPrincipal::TelaVinhetas}));
    // No schedule editor in the current tab: the export dialog opens on today.
    EXPECT_EQ(w.DiaExportacao(), QDate::currentDate());
    TBaseMainForm::RemoverTelas();
}

// Starts an import from the menu three times: one that ends well, one refused because the first is
// still running, and one that fails. The log is followed through all of them.
TEST_F(MainWindow, TheUserImportsTheAiredLogsAtOnceAndTheImportLogShowsTheRun)
{
    QSemaphore liberar;
    TPrincipalComercial w(std::make_shared<TSessaoTeste>());
    // The default adapter reads no logs: no entry.
    w.ConfigurarAcoes();
    EXPECT_FALSE(w.ActionImportarIrradiacao->isVisible());
    auto adaptador = std::make_unique<TAdaptadorComImportacao>(&liberar);
    // The manager takes over the adapter, so a plain pointer is kept to set its error later. It is
    // valid until Limpar().
    TAdaptadorComImportacao *importacao = adaptador.get();
    GetIntegracaoManager().RegisterFactory(std::move(adaptador));
    GetParamManager().SetParamValue(QStringLiteral("PlayerID"),
                                    QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    // The entry appears only when the actions are worked out again with the new adapter.
    w.ConfigurarAcoes();
    ASSERT_TRUE(w.ActionImportarIrradiacao->isVisible());
    EXPECT_EQ(w.ActionImportarIrradiacao->text(), QStringLiteral("Importar Comprovante de Irradiação"));
    {
        TErrosCapturados erros;
        w.ActionImportarIrradiacao->trigger();
        EXPECT_EQ(erros.count, 0);
        EXPECT_TRUE(w.ImportandoComprovanteIrradiacao());
        // The starting line is written at once, before the import has done anything.
        ASSERT_EQ(w.LogImportacao().size(), 1);
        EXPECT_TRUE(
            w.LogImportacao().first().endsWith(QStringLiteral(" - Importação do comprovante de irradiação iniciada.")));
        // A second one while it runs is refused.
        w.ActionImportarIrradiacao->trigger();
        EXPECT_EQ(erros.mensagem, QStringLiteral("Aguarde, o aplicativo já está importando logs de irradiação!"));
    }
    liberar.release(10);
    EXPECT_TRUE(processarAte([&] { return !w.ImportandoComprovanteIrradiacao(); }));
    // One line for the start and one for the end: the refused second attempt added none.
    ASSERT_EQ(w.LogImportacao().size(), 2);
    EXPECT_TRUE(
        w.LogImportacao().last().endsWith(QStringLiteral(" - Importação do comprovante de irradiação concluída.")));
    EXPECT_EQ(w.BotaoLogImportacao->text(), QStringLiteral("Log de importação (2)"));
    // A run that fails says so at its end, also when its reason was said before: never "concluída".
    importacao->erro = QStringLiteral("Pasta inacessível");
    w.ActionImportarIrradiacao->trigger();
    liberar.release(10);
    // The two earlier lines plus a start and a failure make 4. Both conditions are awaited, so the
    // order in which the window clears the mark and writes the line does not matter.
    EXPECT_TRUE(processarAte([&] { return !w.ImportandoComprovanteIrradiacao() && w.LogImportacao().size() == 4; }));
    ASSERT_EQ(w.LogImportacao().size(), 4);
    EXPECT_TRUE(w.LogImportacao().last().endsWith(
        QStringLiteral(" - Importação do comprovante de irradiação não concluída: Pasta inacessível")))
        << w.LogImportacao().last().toStdString();
    GetParamManager().SetParamValue(QStringLiteral("PlayerID"), QString());
    // Drops the adapter, and with it its pointer to the local semaphore, before the test returns.
    GetIntegracaoManager().Limpar();
}
