// The administration screens against an orbenta-server reached over TCP on 127.0.0.1: the
// administrator sets up a company, a group with rights and a user with a password through the
// screens; that user logs in to the commercial module, whose main window lists only what her
// group allows, and whose open tabs survive a company switch the server refuses; the logged-in
// users screen of the admin main window lists both sessions. Also the units-per-second
// questions and the server's refusal while others are connected, and the company form's unlock,
// logo and billing-link rules. Screenshots go to <build>/screenshots.

#include "../main/ServidorSessaoTeste.h"
#include "../common/TelaTeste.h"
#include "../ui/ModalDriver.h"
#include "ProvedorRepassado.h"

#include "admin/AdminModulos.h"
#include "admin/AdminOperacoes.h"
#include "admin/ConfigGeral.h"
#include "admin/CertificadoDigital.h"
#include "admin/EmpresaCategoriaSelecao.h"
#include "admin/EmpresaFaturamentoData.h"
#include "admin/EmpresaMan.h"
#include "admin/GrupoUsuarioMan.h"
#include "admin/Logados.h"
#include "admin/PrincAdmin.h"
#include "admin/UsuarioMan.h"

#include "core/AppRegistry.h"
#include "core/Autenticacao.h"
#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/Direitos.h"
#include "core/DireitosData.h"
#include "core/ModuleManager.h"
#include "core/ModuloAtual.h"
#include "core/NevraClientConnection.h"
#include "core/ParamManager.h"
#include "core/RemoteDataSetProvider.h"
#include "data/SQLUtils.h"
#include "server/Database.h"
#include "server/UserStore.h"
#include "server/ServerInstance.h"

#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcServer.h"
#include "ui/forms/PerguntaForm.h"
#include "ui/main/FormTabSheet.h"
#include "ui/main/PrincModulos.h"
#include "ui/main/SessaoPrincipal.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QScopeGuard>

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// The server is created with this password for its administrator, and the fixture and the second
// administrator session log in with it, so the uses must agree.
const QString AdminPassword = QStringLiteral("adm1n-senha");

// QLineEdit::setText emits textChanged but neither textEdited nor editingFinished, so both are
// emitted by hand. Form code that reacts to typing or to leaving the field would otherwise not
// run.
void digitar(QLineEdit *edit, const QString &texto)
{
    edit->setText(texto);
    emit edit->textEdited(texto);
    emit edit->editingFinished();
}

using telaTeste::processarAte;

// Takes the bare name; the folder under the build directory and the .png ending are added here
// before the shared helper of the same name does the saving.
void salvarTela(QWidget &w, const QString &nome)
{
    telaTeste::salvarTela(w, QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/") + nome + QStringLiteral(".png"));
}

// Finds an item by the code in its data, not by its visible text, with an exact, case-sensitive
// match. When nothing matches it returns -1, which setCurrentIndex takes as no selection, so a
// missing company or user shows up in the caller's later checks.
int indiceDe(QComboBox *combo, const QString &dado)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toString() == dado)
            return i;
    return -1;
}

enum class TAbrir { Novo, Editar };

// Opens the maintenance form TForm on `dm` modally, for a new record or for the current one, as
// its screen does; `preencher` works the form once it shows, then OK is pressed, and a form that
// OK left open is cancelled (without OK after a failed assertion). Returns what Novo or Editar
// returned.
template <class TForm, class TDm, class F> bool cadastrar(TDm &dm, TAbrir abrir, const F &preencher)
{
    // Stays false unless Novo or Editar returns true, so the caller's ASSERT_TRUE fails when the
    // form was cancelled.
    bool ok = false;
    // The first function blocks inside the form's modal loop, and the second is handed the window
    // once it shows. The result in ok is therefore complete when ComModal returns.
    ComModal(
        [&] {
            auto *form = new TForm(nullptr);
            form->SetDataModule(&dm);
            ok = abrir == TAbrir::Novo ? form->Novo(true) : form->Editar(true);
        },
        [&](QWidget *w) {
            auto *form = qobject_cast<TForm *>(w);
            ASSERT_TRUE(form);
            preencher(form);
            // An ASSERT that fails inside preencher returns from that lambda alone, so control
            // still arrives here. HasFatalFailure looks at the whole running test and keeps a
            // half-filled form from being saved.
            if (!::testing::Test::HasFatalFailure())
                form->ButtonOk->click();
            // A form that OK accepted is no longer visible. One whose OK was refused is still in
            // its modal loop, and without this reject Novo or Editar would not return.
            if (form->isVisible())
                form->reject();
        });
    return ok;
}

// A client connection to the test's server over TCP on the loopback interface.
std::unique_ptr<TNevraClientConnection> conectar(quint16 porta)
{
    // The connection is configured here but not logged in. Each caller does Login itself, with its
    // own user, after the host, port and channel are set.
    auto conn = std::make_unique<TNevraClientConnection>();
    conn->SetHost(QStringLiteral("127.0.0.1"));
    conn->SetPort(porta);
    conn->SetChannel(ctTcp);
    return conn;
}

// A screen of the commercial module's features, and those features with the right each needs.
class TFormTelaComercial : public TFormBase
{
    Q_OBJECT
public:
    // Q_INVOKABLE lets the form be created through its meta-object, which is the one thing the
    // module below stores in FormClass.
    Q_INVOKABLE explicit TFormTelaComercial(QWidget *owner = nullptr) : TFormBase(owner)
    {
        setWindowTitle(QStringLiteral("Tela"));
    }
};

class TModuloComercial : public TVisualModule
{
    Q_OBJECT
public:
    // The caption is decoded as UTF-8 because captions such as "Programação" carry accents, while
    // the id is plain ASCII. The number in direito is the right a user needs for the menu entry to
    // show.
    TModuloComercial(const char *id, const char *caption, int direito)
    {
        ID = QString::fromLatin1(id);
        MenuCategory = QStringLiteral("&Cadastros");
        MenuCaption = QString::fromUtf8(caption);
        FormClass = &TFormTelaComercial::staticMetaObject;
        DefinirDireitoMenu(*this, direito);
        // The feature belongs to module 2, the same number that is given to TAutenticacao when
        // Maria's session is authorised.
        DefinirModulosMenu(*this, {2});
    }
};

// These two ids must match the literals used when the modules are registered in the first test,
// because AcaoModulo looks the menu actions up by them.
const QString IdProgramacao = QStringLiteral("{7C0A44E1-0001-4F00-8000-000000000001}");
const QString IdParcelas = QStringLiteral("{7C0A44E1-0001-4F00-8000-000000000002}");

// The program's session of the commercial window; the user has an e-mail on file.
struct TSessaoMaria : TSessaoPrincipal
{
    QString UsuarioEmail() const override { return QStringLiteral("maria@radionova.com.br"); }
    // Answering false keeps a change of password out of the scenario; what is not overridden here
    // comes from TSessaoPrincipal.
    bool PrecisaTrocarSenha() override { return false; }
};

// The administrator's session of the admin main window.
struct TSessaoAdmin : ISessaoPrincipal
{
    // Held by reference, so the connection must outlive the session. The fixture owns it and
    // releases it in TearDown, after the window and its session have gone with the test body.
    TNevraClientConnection &conn;
    explicit TSessaoAdmin(TNevraClientConnection &c) : conn(c) {}
    QString UsuarioNome() const override { return QStringLiteral("Administrador"); }
    QString UsuarioEmail() const override { return QStringLiteral("admin@radionova.com.br"); }
    void GravarUsuarioEmail(const QString &) override {}
    bool PrecisaTrocarSenha() override { return false; }
    QString EmpresaID() const override { return GetParamManager().CompanyID(); }
    // Looks the current company up among those the login made available. Codes are compared
    // without regard to case, and a code that is not in the list gives an empty name.
    QString EmpresaNome() const override
    {
        for (const TEmpresaMenu &e : Empresas())
            if (e.codigo.compare(EmpresaID(), Qt::CaseInsensitive) == 0)
                return e.nome;
        return {};
    }
    // Built anew on every call from the logged user's data, so there is no copy here to keep up to
    // date.
    QList<TEmpresaMenu> Empresas() const override
    {
        QList<TEmpresaMenu> lista;
        const auto &empresas = conn.LoggedUser().AvailableCompanies;
        for (int i = 0; i < empresas.Count(); ++i)
            lista.append({empresas.Items(i)->CompanyID, empresas.Items(i)->CompanyName});
        return lista;
    }
    // Grants whatever right is asked for. What the admin main window hides in the test is
    // therefore not hidden by an answer from this method.
    bool VerificarAutorizacao(int) const override { return true; }
    // The server is asked first. If that call throws, SetCompanyID is not reached and the client
    // keeps the company it had, so the two sides do not drift apart.
    void TrocarEmpresa(const QString &id) override
    {
        conn.AdminService()->TrocarEmpresa(id);
        GetParamManager().SetCompanyID(id);
    }
    void Logout() override {}
};

// Gives every test a temporary database, an in-process server on a free TCP port and a logged-in
// administrator working in the first company. Several of the objects it sets up are process-wide
// (parameters, rights, modules, registry, default provider), so SetUp resets what an earlier test
// may have left and TearDown detaches them from the members before those are destroyed.
class AdminScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database file lies in the temporary folder, so nothing a test stores is seen by the
        // next one.
        server = TServerInstance::inProcess(dir.filePath(QStringLiteral("orbenta.db")), AdminPassword);
        // Port 0 lets the operating system choose a free port; the clients read the real one back
        // through serverPort().
        server->listen(QHostAddress::LocalHost, 0);
        // The program's SQL dialect, as the start-up installs it.
        TSQLUtils::Uninstall();
        TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
        // The registry is handed a pointer into the server, which is why TearDown removes it
        // before destroying the server.
        TAppRegistry::Instance().Add(TRpcServer::staticMetaObject, &server->rpc());
        // The module is chosen from a command line, as at program start. The first test later
        // changes this process-wide choice to the commercial module.
        DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-admin")}));

        TParamManager &params = GetParamManager();
        params.SetAppDataRoot(dir.path(), QStringLiteral("admin"));
        // The parameter manager lives as long as the process, while SetUp runs once per test.
        // Looking for one known parameter tells whether the settings are already registered, so
        // that they are registered once.
        if (!params.HasParam(QStringLiteral("EmpresaID"))) {
            RegisterCoreSettings(params);
            RegisterSessionSettings(params);
        }
        // The factory captures nothing from the fixture and so may stay installed between tests.
        // It reads through the shared forwarding provider, whose target is set further down for
        // this test.
        params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(&provedorDasConfiguracoes()); });
        // Clears the company an earlier test left behind, before the new login decides which one
        // applies.
        params.SetCompanyID(QString());

        admin = conectar(server->serverPort());
        admin->Login(QStringLiteral("admin"), AdminPassword);
        // The first company offered at login becomes the working company. The client's parameters
        // and the server's session are both told about it, in the two calls that follow.
        empresaInicial = admin->LoggedUser().AvailableCompanies.Items(0)->CompanyID;
        params.SetCompanyID(empresaInicial);
        admin->AdminService()->TrocarEmpresa(empresaInicial);
        // The channel is passed as a function and so is looked up when it is needed. The lambda
        // reaches into admin, so the provider has to be destroyed before that connection.
        provider = std::make_unique<TRemoteDataSetProvider>(admin->Message(), [this] { return &admin->Channel(); });
        TCustomDM::SetDefaultProvider(provider.get());
        // The target must be in place before the Refresh below, because the settings are read
        // through this forwarding provider.
        provedorDasConfiguracoes().alvo = provider.get();
        params.Refresh();
        // The session's rights, as the login sequence reads them.
        GetDireitosDM().cdsDireitosUsuario->SetProvider(provider.get());
        GetDireitosDM().cdsDireitosUsuario->ReOpen();

        // The list of rights is static and survives from test to test, so it is filled when found
        // empty and not a second time.
        if (TDireito::Lista().empty())
            TDireito::Registrar();
        // Starts from an empty module list, so features registered by an earlier test, such as the
        // commercial ones, are not offered here.
        GetModuleManager().Clear();
        RegistrarModulosAdmin();
    }

    // Takes things down in the reverse of their dependencies: forms, Maria's login objects, shared
    // pointers to the provider, the provider, the connection, and the server last.
    void TearDown() override
    {
        // Objects released with deleteLater are destroyed now, while the connections and the
        // provider they may use still exist. No event loop runs between here and the resets below
        // to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The authentication was built on a reference to servidorMaria, and that one on a
        // reference to the maria connection, so they go in this order.
        autenticacaoMaria.reset();
        servidorMaria.reset();
        SetAdminOperacoes(nullptr);
        GetModuleManager().Clear();
        // Just one test opens Maria's connection; in the others the pointer is null.
        if (maria)
            maria->LogOut();
        maria.reset();
        admin->LogOut();
        GetDireitosDM().cdsDireitosUsuario->Close();
        // The rights dataset outlives the test, so it is closed and detached before the provider
        // it reads through is destroyed.
        GetDireitosDM().cdsDireitosUsuario->SetProvider(nullptr);
        TCustomDM::SetDefaultProvider(nullptr);
        provedorDasConfiguracoes().alvo = nullptr;
        // The provider was built from the connection's message object and from a lambda that uses
        // admin, so it must go first.
        provider.reset();
        admin.reset();
        // Must come before server.reset(), or the registry would keep a pointer to a destroyed
        // object.
        TAppRegistry::Instance().Remove(&server->rpc());
        server.reset();
    }

    // Reads one value straight from the server's database, past the client connections and their
    // datasets. The checks that use it see what was really stored and not what a form still holds.
    // The values fill the question marks in order.
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), sql, values);
    }

    // Declared first and so destroyed last: the folder with the database, logos and certificates
    // outlives the server and the connections.
    QTemporaryDir dir;
    std::unique_ptr<TServerInstance> server;
    std::unique_ptr<TNevraClientConnection> admin;
    std::unique_ptr<TNevraClientConnection> maria;
    std::unique_ptr<TRemoteDataSetProvider> provider;
    std::unique_ptr<TServidorSessao> servidorMaria;
    std::unique_ptr<TAutenticacao> autenticacaoMaria;
    // The code of the first company offered to the administrator; it is the session's company at
    // the start of each test.
    QString empresaInicial;
};

} // namespace

// One long scenario in which each step needs the rows stored by the ones before: company, group
// with rights, user, membership, Maria's login, her window, and at last the administrator's view
// of both sessions. A failed ASSERT stops it, since the later steps would have nothing to work on.
TEST_F(AdminScreens, AdministratorSetsUpAStationAndTheNewUserGetsOnlyHisGroupsRights)
{
    // Collects the errors the screens report. Its text is checked where an error is expected and
    // added to the failure output elsewhere.
    TErrosCapturados erros;

    // A company, with its invoice model set behind the unlock.
    TDmEmpresa dmEmpresa;
    dmEmpresa.cdsEmpresas->Open();
    ASSERT_TRUE(cadastrar<TFormEmpresaMan>(dmEmpresa, TAbrir::Novo, [&](TFormEmpresaMan *form) {
        digitar(form->EditNome, QStringLiteral("Rádio Nova FM"));
        digitar(form->EditPraca, QStringLiteral("Curitiba"));
        // The box starts locked and opens when the unlock action is triggered. The access check
        // behind that action is not replaced here, unlike in the tests further down.
        EXPECT_FALSE(form->CheckNFCOM->isEnabled());
        form->ActionPermitirAlterarCamposDesativados->trigger();
        EXPECT_TRUE(form->CheckNFCOM->isEnabled());
        form->CheckNFCOM->setChecked(true);
    })) << erros.mensagem.toStdString();
    // cadastrar returns just a bool, so the code given to the new company is looked up by name. It
    // is trimmed so that padding in the stored value cannot upset later comparisons.
    const QString empresa =
        scalar(QStringLiteral("SELECT CODIGO FROM EMPRESAS WHERE NOME = ?"), {QStringLiteral("Rádio Nova FM")})
            .toString()
            .trimmed();
    ASSERT_FALSE(empresa.isEmpty());
    // The settings belong to the company edited, not to the session's.
    EXPECT_EQ(scalar(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'NFCOM' AND EMPRESA_ID = ?"), {empresa})
                  .toString(),
              QStringLiteral("True"));
    // No row or a null value is expected for the session's own company, which shows that the form
    // did not write under the current company.
    EXPECT_TRUE(
        scalar(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'NFCOM' AND EMPRESA_ID = ?"), {empresaInicial})
            .isNull());

    // A group with two rights in the new company and the module's right in the first one.
    TDireitosDM direitos;
    direitos.cdsGruposUsuario->Open();
    // Sets the check state of the items whose code is in the list. Codes not found in the list are
    // passed over without a message, so the counts checked afterwards are what proves the ticks.
    const auto marcar = [](TFormGrupoUsuarioMan *form, QList<int> codigos, Qt::CheckState estado) {
        for (int i = 0; i < form->ListaDireitos->count(); ++i)
            if (codigos.contains(form->ListaDireitos->item(i)->data(Qt::UserRole).toInt()))
                form->ListaDireitos->item(i)->setCheckState(estado);
    };
    ASSERT_TRUE(cadastrar<TFormGrupoUsuarioMan>(direitos, TAbrir::Novo, [&](TFormGrupoUsuarioMan *form) {
        digitar(form->EditNome, QStringLiteral("Comercial"));
        // The list of rights belongs to the company chosen in the combo, so the company is
        // selected before anything is ticked.
        form->ComboEmpresa->setCurrentIndex(indiceDe(form->ComboEmpresa, empresaInicial));
        marcar(form, {2}, Qt::Checked);
        form->ComboEmpresa->setCurrentIndex(indiceDe(form->ComboEmpresa, empresa));
        // The list must have one entry per registered right. If it does not, the assertion keeps
        // OK from being pressed.
        ASSERT_EQ(form->ListaDireitos->count(), int(TDireito::Lista().size()));
        marcar(form, {2, 19}, Qt::Checked);
        // Grows the form to at least its preferred size without shrinking it, so the screenshot
        // does not cut controls off.
        form->resize(form->sizeHint().expandedTo(form->size()));
        salvarTela(*form, QStringLiteral("TFormGrupoUsuarioMan"));
    })) << erros.mensagem.toStdString();
    const QString grupo =
        scalar(QStringLiteral("SELECT CODIGO FROM GRUPOS_USUARIO WHERE NOME = 'Comercial'")).toString().trimmed();
    // Expects the two rights ticked for the new company, 2 and 19. Right 2 was also ticked for the
    // first company, but the EMPRESA condition leaves that row out.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DIREITOS_GRUPO WHERE CODIGO_GRUPO = ? AND EMPRESA = ?"),
                     {grupo, empresa})
                  .toInt(),
              2);

    // A user with a password; the confirmation must match.
    TDmUsuario dmUsuario;
    dmUsuario.cdsUsuarios->Open();
    ASSERT_TRUE(cadastrar<TFormUsuarioMan>(dmUsuario, TAbrir::Novo, [&](TFormUsuarioMan *form) {
        EXPECT_TRUE(form->CheckAtivo->isChecked());
        digitar(form->EditNomeCompleto, QStringLiteral("Maria Souza"));
        digitar(form->EditUsuario, QStringLiteral("maria"));
        digitar(form->EditEmail, QStringLiteral("maria@radionova.com.br"));
        form->EditSenha->setText(QStringLiteral("m4ria"));
        form->EditConfirmarSenha->setText(QStringLiteral("m4rio"));
        salvarTela(*form, QStringLiteral("TFormUsuarioMan"));
        // This press happens inside the filling step with differing passwords: the message must
        // appear and the form must stay open. The confirmation is then corrected, and the press
        // made by cadastrar is the one that saves.
        form->ButtonOk->click();
        EXPECT_EQ(erros.mensagem, QStringLiteral("As senhas não conferem! Digite novamente!"));
        EXPECT_TRUE(form->isVisible());
        form->EditConfirmarSenha->setText(QStringLiteral("m4ria"));
    })) << erros.mensagem.toStdString();
    const QString mariaId =
        scalar(QStringLiteral("SELECT CODIGO FROM USUARIOS WHERE NOME = 'maria'")).toString().trimmed();
    // The prefix is that of an encoded Argon2id hash, so the column holds a hash and not the typed
    // password.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT SENHA FROM USUARIOS WHERE CODIGO = ?"), {mariaId})
                    .toString()
                    .startsWith(u"$argon2id$"));

    // Maria joins the group; a second time is refused without asking the server.
    ASSERT_TRUE(direitos.cdsGruposUsuario->Locate(QStringLiteral("CODIGO"), TVariant(grupo)));
    ASSERT_TRUE(cadastrar<TFormGrupoUsuarioMan>(direitos, TAbrir::Editar, [&](TFormGrupoUsuarioMan *form) {
        form->ComboUsuario->setCurrentIndex(indiceDe(form->ComboUsuario, mariaId));
        form->ActionIncluir->trigger();
        // One member after the first press. The second press goes through the same action with the
        // same user still selected and must end in the message checked below.
        EXPECT_EQ(direitos.cdsUsuario->RecordCount(), 1);
        form->ActionIncluir->trigger();
        EXPECT_EQ(erros.mensagem, QStringLiteral("Usuário já incluso no grupo!"));
    })) << erros.mensagem.toStdString();

    // Maria logs in to the commercial module, over her own connection.
    DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-comercial")}));
    // The current module was changed just before this login, while the administrator logged in
    // under the admin module. The sessions screen at the end expects that difference.
    maria = conectar(server->serverPort());
    ASSERT_NO_THROW(maria->Login(QStringLiteral("maria"), QStringLiteral("m4ria")));
    // Full access would make the checks on her menu meaningless, because they depend on the rights
    // ticked for her group.
    EXPECT_FALSE(maria->LoggedUser().FullAccess);
    // The newest connection becomes the data modules' default: the screens below are the
    // administrator's.
    TCustomDM::SetDefaultProvider(provider.get());
    // A provider over Maria's own connection, used to try a read as her. It is declared before the
    // data module that uses it and is therefore destroyed after it.
    TRemoteDataSetProvider daMaria(maria->Message(), maria->Channel());
    TDireitosDM seus;
    seus.cdsGruposUsuario->SetProvider(&daMaria);
    // Opening the groups must throw. If it returns, ADD_FAILURE records the error and lets the
    // test go on.
    try {
        seus.cdsGruposUsuario->Open();
        ADD_FAILURE() << "the groups were read without full access";
    } catch (const EError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Sem permissão"))) << e.message().toStdString();
    }

    // Her commercial main window lists what her group allows in the company she works in.
    GetModuleManager().RegisterModule(
        new TModuloComercial("{7C0A44E1-0001-4F00-8000-000000000001}", "Programação", 19));
    GetModuleManager().RegisterModule(new TModuloComercial("{7C0A44E1-0001-4F00-8000-000000000002}", "Parcelas", 10));
    // Kept in the fixture and not on the stack, because TearDown has to release these objects
    // before it logs Maria out.
    servidorMaria = std::make_unique<TServidorSessao>(*maria);
    autenticacaoMaria = std::make_unique<TAutenticacao>(*servidorMaria, GetParamManager(), 2);
    autenticacaoMaria->VerificarAutorizacaoModulo();
    // The test does not rely on which of the two companies her session starts in: it switches when
    // that is not the new one.
    if (GetParamManager().CompanyID() != empresa)
        autenticacaoMaria->TrocarEmpresa(empresa);
    {
        // The enclosing block destroys the commercial window before the administrator's main
        // window is created.
        TFormPrincipal comercial(std::make_shared<TSessaoMaria>());
        comercial.show();
        // Runs the event loop until the window is visible and the action exists. AcaoModulo can
        // return null, so this assertion also protects the dereferences that follow.
        ASSERT_TRUE(processarAte([&] { return comercial.isVisible() && comercial.AcaoModulo(IdProgramacao); }));
        EXPECT_TRUE(comercial.AcaoModulo(IdProgramacao)->isVisible());
        EXPECT_FALSE(comercial.AcaoModulo(IdParcelas)->isVisible());
        EXPECT_FALSE(comercial.ActionVendasConsolidadas->isVisible());
        // Its playout consults have no screens in this build: the group is hidden as a whole.
        EXPECT_FALSE(comercial.MenuCategoria(QStringLiteral("Consultas"))->menuAction()->isVisible());
        // The administration's features are not the commercial module's.
        EXPECT_EQ(comercial.AcaoModulo(AdminModuloIDs::Usuarios), nullptr);
        EXPECT_EQ(comercial.PainelEmpresa->text(), QStringLiteral("Rádio Nova FM"));
        EXPECT_EQ(comercial.PainelUsuario->text(), QStringLiteral("Maria Souza"));
        // Her group has rights in both companies at this point, so both are offered.
        ASSERT_EQ(comercial.AcoesEmpresas().size(), 2);

        // Triggering the same feature twice opens two tabs and does not go back to the first. The
        // two tabs are what the refused switch must leave alone.
        comercial.AcaoModulo(IdProgramacao)->trigger();
        comercial.AcaoModulo(IdProgramacao)->trigger();
        ASSERT_EQ(comercial.PageControl->count(), 2);

        // The first company is taken away from her group while she works (straight in the
        // database: the screens' data road is her connection now); her switch to it is refused
        // by the server and leaves both tabs open.
        TSqlQuery::exec(server->database(),
                        QStringLiteral("DELETE FROM DIREITOS_GRUPO WHERE CODIGO_GRUPO = ? AND EMPRESA = ?"),
                        {grupo, empresaInicial});
        // Empties the captured text so that the message checked below can come from nothing but
        // the switch.
        erros.mensagem.clear();
        // The company actions carry the company code as their data, which is how the one for the
        // first company is found.
        for (QAction *a : comercial.AcoesEmpresas())
            if (a->data().toString() == empresaInicial)
                a->trigger();
        EXPECT_TRUE(erros.mensagem.contains(QStringLiteral("não tem acesso"))) << erros.mensagem.toStdString();
        EXPECT_EQ(comercial.PageControl->count(), 2);
        // The refusal must leave the client's company as it was, in the parameters and in the
        // panel shown to the user.
        EXPECT_EQ(GetParamManager().CompanyID(), empresa);
        EXPECT_EQ(comercial.PainelEmpresa->text(), QStringLiteral("Rádio Nova FM"));
        // Remote requests must still be active after the refusal, or the tabs left open could no
        // longer load data.
        EXPECT_TRUE(comercial.RequisicoesRemotasAtivas());
        comercial.resize(1024, 640);
        salvarTela(comercial, QStringLiteral("TFormPrincipal"));
    }

    // The administrator sees both sessions, on the admin main window.
    GetParamManager().SetCompanyID(empresaInicial);
    TFormPrincAdmin principal(std::make_shared<TSessaoAdmin>(*admin));
    principal.show();
    ASSERT_TRUE(processarAte([&] { return principal.isVisible(); }));
    EXPECT_TRUE(principal.ActionUsuarios->isVisible());
    EXPECT_TRUE(principal.ActionEmpresas->isVisible());
    // Stays hidden although TSessaoAdmin answers true for whatever right is asked.
    EXPECT_FALSE(principal.ActionSagaxTipo->isVisible());
    EXPECT_TRUE(principal.MenuCategoria(QStringLiteral("Cadastros"))->menuAction()->isVisible());
    EXPECT_TRUE(principal.dxBarManagerToolbar->isVisible());
    principal.ActionUsuarios->trigger();
    ASSERT_EQ(principal.PageControl->count(), 1) << erros.mensagem.toStdString();
    EXPECT_EQ(principal.PageControl->tabText(0), QStringLiteral("Usuários"));
    principal.ActionLogados->trigger();
    ASSERT_EQ(principal.PageControl->count(), 2) << erros.mensagem.toStdString();
    // A tab page is a TFormTabSheet around the form, so the screen itself is reached through
    // Form().
    auto *sheet = qobject_cast<TFormTabSheet *>(principal.PageControl->widget(1));
    ASSERT_TRUE(sheet);
    auto *logados = qobject_cast<TFormLogados *>(sheet->Form());
    ASSERT_TRUE(logados);
    // The list may arrive after the tab opens, so the event loop runs until the dataset is active
    // with two rows: one for the administrator's connection and one for Maria's. The provider
    // daMaria reuses her connection and adds no session.
    ASSERT_TRUE(processarAte([&] { return logados->cdsLogados->Active() && logados->cdsLogados->RecordCount() == 2; }))
        << erros.mensagem.toStdString();
    QStringList usuarios;
    // Builds one "user/module" text per row in the dataset's order, so a single comparison checks
    // names, modules and order.
    for (logados->cdsLogados->First(); !logados->cdsLogados->Eof(); logados->cdsLogados->Next())
        usuarios << logados->cdsLogados->FieldByName(QStringLiteral("USUARIO")).AsString() + u'/'
                        + logados->cdsLogados->FieldByName(QStringLiteral("MODULO")).AsString();
    EXPECT_EQ(usuarios, (QStringList{QStringLiteral("admin/Admin"), QStringLiteral("maria/Comercial")}));
    principal.resize(1024, 640);
    salvarTela(principal, QStringLiteral("TFormPrincAdmin"));
    principal.PageControl->setCurrentIndex(0);
    salvarTela(principal, QStringLiteral("TFormPrincAdmin-Usuarios"));
}

namespace {

// Records the requested rates in place of sending them to the server, so a test can tell whether
// the dialog asked for the change. The other operations do nothing.
struct TOperacoesFalsas : IAdminOperacoes
{
    // Kept in call order, so that an unexpected second request would be noticed as well.
    QList<int> unidades;
    void IncluirUsuarioGrupo(const QString &, const QString &) override {}
    void ExcluirUsuarioGrupo(const QString &, const QString &) override {}
    void DefinirSenhaUsuario(const QString &, const QString &) override {}
    void AlterarUnidadesPorSegundo(int n) override { unidades << n; }
};

struct UnidadesCase
{
    const char *name;
    // The rate entered in the dialog; it is compared with a current rate of 30.
    int nova;
    // Answers given to the questions in the order they are asked; true means yes.
    QList<bool> respostas;
    // How many questions the dialog is expected to ask.
    int perguntas;
    // Whether the dialog must go on to request the new rate.
    bool converte;
};

// GoogleTest finds this overload by the argument's type and prints the case name, not the raw
// bytes of the struct.
void PrintTo(const UnidadesCase &c, std::ostream *os)
{
    *os << c.name;
}

// Joins the server fixture with the case table, so each case runs against its own fresh server and
// database.
class UnidadesPorSegundo : public AdminScreens, public ::testing::WithParamInterface<UnidadesCase>
{};

} // namespace

// The current rate is 30 in every case.
TEST_P(UnidadesPorSegundo, AsksOnceToRaiseTwiceToLowerAndStoresTheOtherSettingsAnyway)
{
    const UnidadesCase &c = GetParam();
    // This call still uses the real operations, since the fake is installed further down. The
    // server accepts it because the administrator's is the one open session.
    GetAdminOperacoes().AlterarUnidadesPorSegundo(30);
    // The manager still holds the values read in SetUp. Without this refresh the dialog would
    // compare the new rate with the old one.
    GetParamManager().Refresh();
    ASSERT_EQ(GetParamManager().GetParamValue(QStringLiteral("UnidadesPorSegundo")).toInt(), 30);
    // Shared with the registered operations, so the recorded rates can still be read after the
    // dialog has gone.
    auto falsas = std::make_shared<TOperacoesFalsas>();
    SetAdminOperacoes(falsas);
    QList<bool> respostas = c.respostas;
    int perguntas = 0;
    // Pergunta() returns a reference to a replaceable function, here answering from the case's
    // list in place of a dialog.
    TFormConfigGeral::Pergunta() = [&](const QString &) {
        ++perguntas;
        // A question beyond the listed answers is counted and answered no. A dialog that asks too
        // often then fails on the count, and takeFirst is not called on an empty list.
        return respostas.isEmpty() ? false : respostas.takeFirst();
    };
    TErrosCapturados erros;
    {
        TFormConfigGeral dialog(nullptr);
        // An unrelated setting changed along with the rate; it must be stored even where the
        // change of rate is declined.
        dialog.Check(QStringLiteral("UtilizarGravacao"))->setChecked(false);
        dialog.EditUnidadesPorSegundo->setValue(c.nova);
        dialog.ActionOKExecute();
        // Declining a question is no error: the dialog still ends with mrOk. From 30 to 25 with
        // answers yes and no, two questions are asked, no rate is requested, and the other setting
        // is saved.
        EXPECT_EQ(dialog.result(), mrOk) << erros.mensagem.toStdString();
    }
    // The replacement refers to local variables of this test and the function is shared, so it
    // must be removed before the test ends.
    TFormConfigGeral::Pergunta() = nullptr;
    EXPECT_EQ(perguntas, c.perguntas);
    // When confirmed, the list must hold the new rate exactly once, for example {60}; when
    // declined or unchanged it must be empty.
    EXPECT_EQ(falsas->unidades, c.converte ? QList<int>{c.nova} : QList<int>{});
    EXPECT_FALSE(GetParamManager().GetParamValue(QStringLiteral("UtilizarGravacao")).toBool());
}

// Covers the same rate, a rise and a drop. A rise asks once and a drop twice, so the drop is also
// tried with a no at the second question. The case names become part of the test names and so must
// be plain identifiers.
INSTANTIATE_TEST_SUITE_P(Casos, UnidadesPorSegundo,
                         ::testing::Values(UnidadesCase{"Unchanged", 30, {}, 0, false},
                                           UnidadesCase{"RaisedConfirmed", 60, {true}, 1, true},
                                           UnidadesCase{"RaisedDeclined", 60, {false}, 1, false},
                                           UnidadesCase{"LoweredConfirmedTwice", 25, {true, true}, 2, true},
                                           UnidadesCase{"LoweredDeclinedAtTheSecond", 25, {true, false}, 2, false}),
                         [](const ::testing::TestParamInfo<UnidadesCase> &row) { return std::string(row.param.name); });

TEST_F(AdminScreens, UnitsPerSecondChangeIsRefusedByTheServerWhileAnotherSessionIsOpen)
{
    // A login made directly on the server object, without a client connection. It uses the same
    // user but a different client id, which is enough to count as another session.
    TLoginRequest outra;
    outra.clientId = QStringLiteral("{00000000-0000-0000-0000-0000000000AB}");
    outra.userName = QStringLiteral("admin");
    outra.password = AdminPassword;
    outra.module = 8;
    server->login().login(outra);

    // Says yes to whatever is asked, so that the refusal can come from nowhere but the server.
    TFormConfigGeral::Pergunta() = [](const QString &) { return true; };
    TErrosCapturados erros;
    TFormConfigGeral dialog(nullptr);
    dialog.Check(QStringLiteral("UtilizarGravacao"))->setChecked(false);
    dialog.EditUnidadesPorSegundo->setValue(48);
    dialog.ActionOKExecute();
    TFormConfigGeral::Pergunta() = nullptr;
    // The refused rate keeps the dialog from ending with mrOk, although the setting checked
    // further down is already stored.
    EXPECT_NE(dialog.result(), mrOk);
    EXPECT_TRUE(erros.mensagem.contains(QStringLiteral("outros usuários"))) << erros.mensagem.toStdString();
    // The rate stays at 1, the value this new database started with; the test sets no other
    // beforehand.
    EXPECT_EQ(GetParamManager().GetParamValue(QStringLiteral("UnidadesPorSegundo")).toInt(), 1);
    // The other settings do not depend on the rate being accepted: the box cleared above is in the
    // database.
    EXPECT_EQ(scalar(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'UtilizarGravacao'")).toString(),
              QStringLiteral("False"));
}

TEST_F(AdminScreens, CrashReportMailboxIsCheckedAndStoredForTheInstallation)
{
    TErrosCapturados erros;
    {
        // An address with nothing after the @ must stop the dialog with a message, and the check
        // after the block shows that the parameter stayed empty.
        TFormConfigGeral dialog(nullptr);
        dialog.EditEmailRelatorioErro->setText(QStringLiteral("suporte@"));
        dialog.ActionOKExecute();
        EXPECT_NE(dialog.result(), mrOk);
        EXPECT_EQ(erros.mensagem, QStringLiteral("Endereço de e-mail inválido."));
    }
    EXPECT_TRUE(GetParamManager().GetParamValue(QStringLiteral("EmailRelatorioErro")).toString().isEmpty());
    {
        TFormConfigGeral dialog(nullptr);
        // The spaces around the address are part of the case: they must be removed before it is
        // checked and stored.
        dialog.EditEmailRelatorioErro->setText(QStringLiteral(" suporte@radio.example "));
        dialog.ActionOKExecute();
        EXPECT_EQ(dialog.result(), mrOk) << erros.mensagem.toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'EmailRelatorioErro'")).toString(),
              QStringLiteral("suporte@radio.example"));
    // A fresh dialog has to read the address back from the settings, so this does not just repeat
    // what was typed.
    TFormConfigGeral dialog(nullptr);
    EXPECT_EQ(dialog.EditEmailRelatorioErro->text(), QStringLiteral("suporte@radio.example"));
    // The mailbox sits on the second page: the tabs of every page are there to click.
    dialog.show();
    QTabBar *abas = dialog.PageControl->tabBar();
    // A child widget reports itself visible only when its window is shown, which is why the dialog
    // is shown first.
    ASSERT_TRUE(abas->isVisible());
    QStringList paginas;
    for (int i = 0; i < abas->count(); ++i)
        paginas << abas->tabText(i);
    // Compares the captions in order, so a moved page fails as well as a missing one.
    EXPECT_EQ(paginas, (QStringList{QStringLiteral("Integração Automação"), QStringLiteral("E-mail"),
                                    QStringLiteral("Outras"), QStringLiteral("On-line")}));
    // The page control takes focus from the Tab key but not from a mouse click.
    EXPECT_EQ(dialog.PageControl->focusPolicy(), Qt::TabFocus);
}

TEST_F(AdminScreens, CompanyUnlockNeedsFullAccessAndTogglesTheInvoiceFields)
{
    TErrosCapturados erros;
    // The form is built without a data module and is not shown; this test needs just the state of
    // its controls.
    TFormEmpresaMan form(nullptr, false);
    // True only when all five fields are locked, so a single field left open fails the check.
    auto travados = [&] {
        return !form.CheckNFSC->isEnabled() && !form.CheckNFCOM->isEnabled() && !form.EditPisPasep->isEnabled()
               && !form.EditCofins->isEnabled() && !form.EditPalistoStationID->isEnabled();
    };
    EXPECT_TRUE(travados());
    // AcessoTotal() gives a reference to a shared function. The original is kept so that it can be
    // put back at the end.
    const std::function<bool()> acessoTotal = TFormEmpresaMan::AcessoTotal();
    TFormEmpresaMan::AcessoTotal() = [] { return false; };
    form.ActionPermitirAlterarCamposDesativados->trigger();
    EXPECT_TRUE(travados());
    EXPECT_EQ(erros.mensagem, QStringLiteral("Você não tem permissão para executar esta tarefa."));

    TFormEmpresaMan::AcessoTotal() = [] { return true; };
    form.ActionPermitirAlterarCamposDesativados->trigger();
    EXPECT_TRUE(form.CheckNFCOM->isEnabled() && form.EditCofins->isEnabled() && form.EditPalistoStationID->isEnabled());
    // One invoice model at most; the NFCom groups follow its box.
    form.CheckNFSC->setChecked(true);
    // Ticking one model must clear the other, and this is tried in both directions: NFCom over
    // NFSC here, and NFSC over NFCom a few lines down.
    form.CheckNFCOM->setChecked(true);
    EXPECT_FALSE(form.CheckNFSC->isChecked());
    // Uses isHidden because the form is not shown: isVisible would be false whether or not the
    // group had been hidden.
    EXPECT_FALSE(form.GroupNFCom->isHidden());
    form.CheckNFSC->setChecked(true);
    EXPECT_FALSE(form.CheckNFCOM->isChecked());
    EXPECT_TRUE(form.GroupNFCom->isHidden());
    // The same action works as a switch, so triggering it once more locks the fields again.
    form.ActionPermitirAlterarCamposDesativados->trigger();
    EXPECT_TRUE(travados());
    TFormEmpresaMan::AcessoTotal() = acessoTotal;
}

TEST_F(AdminScreens, TheInvoiceRatesStoreTheirDefaultsOrWhatWasTyped)
{
    // The program's locale: a comma is the decimal separator, and a point typed on the numeric
    // keypad is one too (0.65 is 0,65 %, not 65 %).
    const QLocale antes;
    // Set before the forms are created, because widgets take the default locale when they are
    // constructed.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The default locale belongs to the whole process. The guard puts it back even when an ASSERT
    // returns early.
    const auto restaurar = qScopeGuard([antes] { QLocale::setDefault(antes); });
    TErrosCapturados erros;
    const std::function<bool()> acessoTotal = TFormEmpresaMan::AcessoTotal();
    TFormEmpresaMan::AcessoTotal() = [] { return true; };
    // Reads the stored text itself. The rates must be written with a decimal point whatever the
    // locale shows on screen.
    const auto valor = [&](const char *nome) {
        return scalar(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = ? AND EMPRESA_ID = ?"),
                      {QString::fromLatin1(nome), empresaInicial})
            .toString();
    };
    TDmEmpresa dm;
    dm.cdsEmpresas->Open();
    ASSERT_TRUE(dm.cdsEmpresas->Locate(QStringLiteral("CODIGO"), {TVariant(empresaInicial)}));
    // Never set: the form shows and keeps the rates invoices take by default.
    ASSERT_TRUE(cadastrar<TFormEmpresaMan>(dm, TAbrir::Editar, [&](TFormEmpresaMan *form) {
        // Nothing is edited in this pass. Pressing OK alone must write the shown defaults, which
        // the two checks below find as "0.65" and "3".
        EXPECT_DOUBLE_EQ(form->EditPisPasep->value(), 0.65);
        EXPECT_DOUBLE_EQ(form->EditCofins->value(), 3);
    })) << erros.mensagem.toStdString();
    EXPECT_EQ(valor("NFSC_ALIQUOTA_PISPASEP"), QStringLiteral("0.65"));
    EXPECT_EQ(valor("NFSC_ALIQUOTA_COFINS"), QStringLiteral("3"));
    ASSERT_TRUE(cadastrar<TFormEmpresaMan>(dm, TAbrir::Editar, [&](TFormEmpresaMan *form) {
        form->PageControl->setCurrentWidget(form->TabFaturamento);
        // The rate fields are locked until this action runs.
        form->ActionPermitirAlterarCamposDesativados->trigger();
        // One rate is typed with a point and the other with a comma. Both must be read as
        // decimals: "1.65" gives 1.65 and not 165, and "7,6" is stored as "7.6".
        for (auto [spin, texto] : {std::pair{form->EditPisPasep, "1.65"}, {form->EditCofins, "7,6"}}) {
            // Typed into its editor, which checks each keystroke as the box does.
            auto *editor = spin->findChild<QLineEdit *>();
            ASSERT_TRUE(editor);
            // Selects the old text so that the first character typed replaces it.
            editor->selectAll();
            // Inserted one character at a time, because the editor must accept every intermediate
            // text, such as "1." before "1.65".
            for (const char *c = texto; *c; ++c)
                editor->insert(QString(QChar::fromLatin1(*c)));
            // Turns the typed text into the box's value, as leaving the field would.
            spin->interpretText();
        }
    })) << erros.mensagem.toStdString();
    EXPECT_EQ(valor("NFSC_ALIQUOTA_PISPASEP"), QStringLiteral("1.65"));
    EXPECT_EQ(valor("NFSC_ALIQUOTA_COFINS"), QStringLiteral("7.6"));
    TFormEmpresaMan::AcessoTotal() = acessoTotal;
}

TEST_F(AdminScreens, LogoOfAtMost150x150LoadsALargerOneIsRefusedNamingItsSize)
{
    TDmEmpresa dm;
    dm.cdsEmpresas->Open();
    TFormEmpresaMan form(nullptr, false);
    form.SetDataModule(&dm);
    // CarregarLogo puts the image in the LOGO field of the current record, so editing has to begin
    // first.
    form.IniciarEdicao();
    // The limit includes 150 itself. The second image is one pixel too wide and of the right
    // height, so width alone is enough for a refusal.
    for (const QSize size : {QSize(150, 150), QSize(151, 150)}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        const QString arquivo = dir.filePath(QStringLiteral("logo%1.png").arg(size.width()));
        ASSERT_TRUE(image.save(arquivo));
        if (size.width() == 150) {
            form.CarregarLogo(arquivo);
            EXPECT_FALSE(dm.cdsEmpresas->FieldByName(QStringLiteral("LOGO")).IsNull());
            continue;
        }
        // The loader must throw EValidationError. The message names the real size of the image,
        // 151x150, beside the limit.
        try {
            form.CarregarLogo(arquivo);
            ADD_FAILURE() << "a 151x150 logo was loaded";
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral(
                          "Logo deve ter no máximo 150x150\nA imagem atual possui 151x150 e não pode ser carregada."));
        }
    }
    // The accepted image must be gone from the field after this, leaving it null.
    form.LimparLogo();
    EXPECT_TRUE(dm.cdsEmpresas->FieldByName(QStringLiteral("LOGO")).IsNull());
    // Ends the edit through Cancel, as this test does not mean to save the company.
    form.ButtonCancelar->click();
}

TEST_F(AdminScreens, BillingTabSavesTheNewCompanyFirstAndStaysClosedWhenTheSaveFails)
{
    TErrosCapturados erros;
    TDmEmpresa dm;
    dm.cdsEmpresas->Open();
    const QString categoria = QStringLiteral("{5A1E0C00-0001-4F00-8000-000000000001}");
    auto empresas = [&] { return scalar(QStringLiteral("SELECT COUNT(*) FROM EMPRESAS")).toInt(); };
    // The later checks are relative to this count, so they do not depend on how many companies the
    // server starts with.
    const int antes = empresas();
    ASSERT_TRUE(cadastrar<TFormEmpresaMan>(dm, TAbrir::Novo, [&](TFormEmpresaMan *form) {
        // Without a name the save fails: the error is shown and the tab stays closed.
        form->PageControl->setCurrentWidget(form->TabFaturamento);
        EXPECT_EQ(erros.mensagem, QStringLiteral("\"Nome\" é obrigatório."));
        // The page control must be back on the details page, and the count below shows that no
        // company was created.
        EXPECT_EQ(form->PageControl->currentWidget(), form->cxTabSheetDetalhes);
        EXPECT_EQ(empresas(), antes);

        digitar(form->EditNome, QStringLiteral("Rádio Sul AM"));
        form->PageControl->setCurrentWidget(form->TabFaturamento);
        EXPECT_EQ(form->PageControl->currentWidget(), form->TabFaturamento);
        // The company row exists before OK is pressed, because opening the tab saved it.
        EXPECT_EQ(empresas(), antes + 1);
        // The record has gone from inserting to editing, so the later OK updates this row. The
        // count after the form closes is still one more than before.
        EXPECT_EQ(form->DataSet()->State(), TDataSetState::dsEdit);

        // The link names the billed company and the category but not its owner. The query after
        // the save joins on EMPRESA_ID, so it finds the row only if the form's data filled in the
        // new company.
        TQueryDataSet &links = *form->Faturamento()->cdsEmpresaFaturamento;
        links.Append();
        links.FieldByName(QStringLiteral("EMPRESA_DISPONIVEL_ID")).SetAsString(empresaInicial);
        links.FieldByName(QStringLiteral("CATEGORIA_ID")).SetAsString(categoria);
        links.Post();
    })) << erros.mensagem.toStdString();
    EXPECT_EQ(empresas(), antes + 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM EMPRESA_FATURAMENTO F JOIN EMPRESAS E ON E.CODIGO = F.EMPRESA_ID"
                              " WHERE E.NOME = ? AND F.CATEGORIA_ID = ?"),
               {QStringLiteral("Rádio Sul AM"), categoria})
            .toInt(),
        1);
}

TEST_F(AdminScreens, RemovingBillingLinksAsksNoIsTheDefaultAndYesDeletesTheSelectionOnSave)
{
    TErrosCapturados erros;
    const QString categoriaA = QStringLiteral("{5A1E0C00-0001-4F00-8000-00000000000A}");
    const QString categoriaB = QStringLiteral("{5A1E0C00-0001-4F00-8000-00000000000B}");
    // Creates two links straight in the database, differing in category alone, so the form finds
    // them when it opens.
    for (const QString &c : {categoriaA, categoriaB})
        TSqlQuery::exec(
            server->database(),
            QStringLiteral(
                "INSERT INTO EMPRESA_FATURAMENTO (EMPRESA_ID, EMPRESA_DISPONIVEL_ID, CATEGORIA_ID) VALUES (?, ?, ?)"),
            {empresaInicial, empresaInicial, c});
    // Counts the stored links, as opposed to links.RecordCount(), which counts those in the form's
    // dataset. The two differ between a deletion and the save.
    auto noServidor = [&] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM EMPRESA_FATURAMENTO WHERE EMPRESA_ID = ?"), {empresaInicial})
            .toInt();
    };
    TDmEmpresa dm;
    dm.cdsEmpresas->Open();
    ASSERT_TRUE(dm.cdsEmpresas->Locate(QStringLiteral("CODIGO"), {TVariant(empresaInicial)}));

    // Answers the question: Enter (its default button) or "Sim".
    QString pergunta;
    // Triggers the removal, whose question blocks in its own modal loop, and answers it from the
    // second function.
    auto responder = [&](TFormEmpresaMan *form, bool sim) {
        ComModal([&] { form->ActionRemover->trigger(); },
                 [&](QWidget *w) {
                     auto *q = qobject_cast<TFormPergunta *>(w);
                     // Another window in place of the question is closed, so that the modal loop
                     // can end. The text in pergunta is then left as it was.
                     if (!q) {
                         w->close();
                         return;
                     }
                     pergunta = q->LabelPergunta->text();
                     if (sim) {
                         q->ButtonSim->click();
                         return;
                     }
                     // The key goes to the dialog itself and not to a button, so it is the default
                     // button that reacts.
                     QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                     QApplication::sendEvent(q, &enter);
                     // If Enter did not close the dialog it is rejected, so the test cannot hang.
                     if (q->isVisible())
                         q->reject();
                 });
    };
    // Replaces the shared source of categories and keeps the one returned, which is put back after
    // the form closes.
    const auto fonteAnterior = TFormEmpresaCategoriaSelecao::SetFonteCategorias([&] {
        return QList<QPair<QString, QString>>{{categoriaA, QStringLiteral("1.1 - Vendas")},
                                              {categoriaB, QStringLiteral("1.2 - Permutas")}};
    });
    ASSERT_TRUE(cadastrar<TFormEmpresaMan>(dm, TAbrir::Editar, [&](TFormEmpresaMan *form) {
        form->PageControl->setCurrentWidget(form->TabFaturamento);
        TQueryDataSet &links = *form->Faturamento()->cdsEmpresaFaturamento;
        ASSERT_EQ(links.RecordCount(), 2);
        // The category by its description, the commission flags as check boxes.
        const QAbstractItemModel &g = *form->GridFaturamento->model();
        // The columns are found by their headings, so their order may change. An index still at -1
        // afterwards means the heading is missing, and the assertions stop there.
        int categoria = -1, agencia = -1;
        for (int c = 0; c < g.columnCount(); ++c) {
            const QString rotulo = g.headerData(c, Qt::Horizontal).toString();
            categoria = rotulo == u"Categoria" ? c : categoria;
            agencia = rotulo == QStringLiteral("Comissionar Agência") ? c : agencia;
        }
        ASSERT_GE(categoria, 0);
        ASSERT_GE(agencia, 0);
        QStringList descricoes{g.data(g.index(0, categoria)).toString(), g.data(g.index(1, categoria)).toString()};
        // Sorted because the test makes no demand on the order of the two rows.
        descricoes.sort();
        EXPECT_EQ(descricoes, (QStringList{QStringLiteral("1.1 - Vendas"), QStringLiteral("1.2 - Permutas")}));
        // The flag must appear as a check box alone: no text, but a valid check state.
        EXPECT_TRUE(g.data(g.index(0, agencia)).toString().isEmpty());
        EXPECT_TRUE(g.data(g.index(0, agencia), Qt::CheckStateRole).isValid());
        // Remembers the category in row 0, while row 1 is the one selected for deletion. After
        // "Sim" the remaining record must carry this category.
        const QString ficar = links.ValueAt(0, links.FieldByName(QStringLiteral("CATEGORIA_ID"))).toString().trimmed();
        form->GridFaturamento->selectRow(1);

        responder(form, false);
        EXPECT_EQ(pergunta, QStringLiteral("Confirma a exclusão deste(s) registro(s)?"));
        // Enter chose No, so both links are still there.
        EXPECT_EQ(links.RecordCount(), 2);

        responder(form, true);
        ASSERT_EQ(links.RecordCount(), 1);
        EXPECT_EQ(links.FieldByName(QStringLiteral("CATEGORIA_ID")).AsString().trimmed(), ficar);
        // The deletion reaches the server with the company's save.
        EXPECT_EQ(noServidor(), 2);
    })) << erros.mensagem.toStdString();
    TFormEmpresaCategoriaSelecao::SetFonteCategorias(fonteAnterior);
    // With the form saved, one of the two links has gone from the database.
    EXPECT_EQ(noServidor(), 1);
}

TEST_F(AdminScreens, BillingLinksAreAddedAndEditedThroughTheDialogAndATwinIsRefused)
{
    TErrosCapturados erros;
    const QString categoria = QStringLiteral("{5A1E0C00-0001-4F00-8000-0000000000C1}");
    // Offers a single category, so the dialog has something to find; the previous source is kept
    // and put back at the end.
    const auto fonte = TFormEmpresaCategoriaSelecao::SetFonteCategorias([&] {
        return QList<QPair<QString, QString>>{{categoria, QStringLiteral("Receitas / Publicidade")}};
    });
    // The optional text is added to the end of the SQL, so it has to start with " AND". Without it
    // the company's links are counted whatever their flags.
    auto noServidor = [&](const QString &filtro = QString()) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM EMPRESA_FATURAMENTO WHERE EMPRESA_ID = ?") + filtro,
                      {empresaInicial})
            .toInt();
    };
    TDmEmpresa dm;
    dm.cdsEmpresas->Open();
    ASSERT_TRUE(dm.cdsEmpresas->Locate(QStringLiteral("CODIGO"), {TVariant(empresaInicial)}));
    // Fills the dialog with the first company and the category; `agencia` unticks its flag.
    QString mensagemDialogo;
    // Works for adding and for editing, since both actions open the same dialog. Choosing the same
    // company and category on a second add is what makes the twin.
    auto vincular = [&](QAction *acao, bool agencia) {
        ComModal([&] { acao->trigger(); },
                 [&](QWidget *w) {
                     auto *d = qobject_cast<TFormEmpresaCategoriaSelecao *>(w);
                     ASSERT_TRUE(d);
                     EXPECT_EQ(d->windowTitle(), QStringLiteral("Selecione"));
                     for (auto [combo, valor] :
                          {std::pair{d->ComboEmpresa, empresaInicial}, std::pair{d->ComboCategoria, categoria}}) {
                         combo->setCurrentIndex(combo->findData(valor));
                         // Setting the index from code does not emit activated, which a user's
                         // choice would, so it is emitted here for any handler that depends on it.
                         emit combo->activated(combo->currentIndex());
                     }
                     // Clicks only when the box differs from the wanted state, because a click
                     // toggles it.
                     if (d->CheckAgencia->isChecked() != agencia)
                         d->CheckAgencia->click();
                     // Cleared just before OK, so that the copy taken afterwards holds what this
                     // press reported and is empty on success.
                     erros.mensagem.clear();
                     d->ButtonOk->click();
                     mensagemDialogo = erros.mensagem;
                     // A refused link leaves the dialog open, and it must be closed for the action
                     // to return.
                     if (d->isVisible())
                         d->reject();
                 });
    };
    ASSERT_TRUE(cadastrar<TFormEmpresaMan>(dm, TAbrir::Editar, [&](TFormEmpresaMan *form) {
        form->PageControl->setCurrentWidget(form->TabFaturamento);
        // There is no link yet, so there is nothing to edit; the action becomes enabled once the
        // first one is added.
        EXPECT_FALSE(form->ActionEditar->isEnabled());
        vincular(form->ActionAdicionar, true);
        EXPECT_TRUE(mensagemDialogo.isEmpty()) << mensagemDialogo.toStdString();
        // Stored at once, with every commission flag of a new link.
        EXPECT_EQ(noServidor(QStringLiteral(" AND COMISSIONAR_AGENCIA = '1' AND COMISSIONAR_REPRESENTANTE = '1'")), 1);
        EXPECT_TRUE(form->ActionEditar->isEnabled());

        vincular(form->ActionAdicionar, true);
        EXPECT_EQ(mensagemDialogo, TDmEmpresaFaturamento::MensagemCategoriaDuplicada);
        // The refused twin must be missing from the database and also from the form's dataset,
        // which the next check covers.
        EXPECT_EQ(noServidor(), 1);
        EXPECT_EQ(form->Faturamento()->cdsEmpresaFaturamento->RecordCount(), 1);

        // Editing keeps the same company and category and changes one flag. The link must not be
        // taken for a twin of itself.
        vincular(form->ActionEditar, false);
        EXPECT_TRUE(mensagemDialogo.isEmpty()) << mensagemDialogo.toStdString();
        EXPECT_EQ(noServidor(QStringLiteral(" AND COMISSIONAR_AGENCIA = '0'")), 1);
    })) << erros.mensagem.toStdString();
    TFormEmpresaCategoriaSelecao::SetFonteCategorias(fonte);
}

TEST_F(AdminScreens, TheInvoiceCertificateIsAPkcs12FileWhosePasswordIsCheckedAndKeptSecret)
{
    // A certificate made here with the openssl command, as the station's accountant would send it.
    const QString chave = dir.filePath(QStringLiteral("c.key")), pem = dir.filePath(QStringLiteral("c.pem"));
    const QString pfx = dir.filePath(QStringLiteral("empresa.pfx"));
    // QProcess::execute waits and returns the exit code, so a missing openssl command fails here
    // too. The serial number is fixed to make the text expected later known in advance.
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), chave,
                                 QStringLiteral("-out"), pem, QStringLiteral("-days"), QStringLiteral("30"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=RADIO ALFA LTDA:12345678000199"),
                                 QStringLiteral("-set_serial"), QStringLiteral("0x1A2B3C4D5E6F708192A3B4C5D6E7F809")}),
              0);
    // Packs the key and the certificate into one password-protected PKCS#12 file.
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), chave,
                                 QStringLiteral("-in"), pem, QStringLiteral("-out"), pfx, QStringLiteral("-passout"),
                                 QStringLiteral("pass:s3nh@")}),
              0);
    struct Caso
    {
        QString arquivo, senha, erro;
    };
    // A wrong password, a PEM file and a missing file. The first two share one message, which
    // names both causes; the third has its own. The path given is part of each message.
    const Caso recusados[] = {
        {pfx, QStringLiteral("errada"),
         QStringLiteral("Senha inválida ou arquivo não é um certificado PKCS#12 (.pfx): ") + pfx},
        {pem, QString(), QStringLiteral("Senha inválida ou arquivo não é um certificado PKCS#12 (.pfx): ") + pem},
        {dir.filePath(QStringLiteral("nada.pfx")), QStringLiteral("x"),
         QStringLiteral("Arquivo de certificado não encontrado: ") + dir.filePath(QStringLiteral("nada.pfx"))}};
    for (const Caso &c : recusados) {
        try {
            TCertificadoDigital::Ler(c.arquivo, c.senha);
            ADD_FAILURE() << "accepted " << c.arquivo.toStdString();
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), c.erro);
        }
    }
    // The serial given to openssl, written as two-digit hexadecimal bytes with colons: 0x1A2B...
    // becomes 1A:2B:..., 16 bytes in all.
    const QString serie = QStringLiteral("1A:2B:3C:4D:5E:6F:70:81:92:A3:B4:C5:D6:E7:F8:09");
    const TCertificadoDigital lido = TCertificadoDigital::Ler(pfx, QStringLiteral("s3nh@"));
    // The holder is the whole common name, including the number after the colon.
    EXPECT_EQ(lido.titular, QStringLiteral("RADIO ALFA LTDA:12345678000199"));
    EXPECT_EQ(lido.numeroSerie, serie);
    // The certificate was issued a moment ago for 30 days, so it is still valid now.
    EXPECT_FALSE(lido.Vencido(QDateTime::currentDateTimeUtc()));

    TErrosCapturados erros;
    const std::function<bool()> acessoTotal = TFormEmpresaMan::AcessoTotal();
    const auto pedirCertificado = TFormEmpresaMan::PedirCertificado();
    TFormEmpresaMan::AcessoTotal() = [] { return true; };
    // Takes the place of the question for file and password. It fills both arguments and returns
    // true, as a user who confirmed would.
    TFormEmpresaMan::PedirCertificado() = [&](QWidget *, QString &arquivo, QString &senha) {
        arquivo = pfx;
        senha = QStringLiteral("s3nh@");
        return true;
    };
    TDmEmpresa dm;
    dm.cdsEmpresas->Open();
    ASSERT_TRUE(dm.cdsEmpresas->Locate(QStringLiteral("CODIGO"), {TVariant(empresaInicial)}));
    ASSERT_TRUE(cadastrar<TFormEmpresaMan>(dm, TAbrir::Editar, [&](TFormEmpresaMan *form) {
        form->PageControl->setCurrentWidget(form->TabFaturamento);
        form->ActionPermitirAlterarCamposDesativados->trigger();
        form->CheckNFCOM->setChecked(true);
        // A company that never set its NFCom series shows the one its invoices take.
        EXPECT_EQ(form->EditSerieNFCom->text(), QStringLiteral("1"));
        form->ButtonSelecionarCertificado->click();
        // The text is compared up to "válido de", since the dates after it change with the day the
        // test runs.
        EXPECT_TRUE(form->LabelCertificado->text().startsWith(
            QStringLiteral("RADIO ALFA LTDA:12345678000199\nsérie %1\nválido de ").arg(serie)))
            << form->LabelCertificado->text().toStdString();
        // The serial number has no space to wrap at: the label still shows all of it.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The pending layout requests were delivered just above, so this is the label's final
        // area. The text is measured with word wrap inside it, and a serial wider than the label
        // would give a wider rectangle.
        const QRect area = form->LabelCertificado->contentsRect();
        const QRect preciso =
            form->LabelCertificado->fontMetrics().boundingRect(area, Qt::TextWordWrap, form->LabelCertificado->text());
        EXPECT_LE(preciso.width(), area.width());
        EXPECT_LE(preciso.height(), area.height());
        form->grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormEmpresaMan-Faturamento.png"));
    })) << erros.mensagem.toStdString();
    // Both functions are shared by later tests, and the replacements refer to local variables, so
    // the originals are put back.
    TFormEmpresaMan::AcessoTotal() = acessoTotal;
    TFormEmpresaMan::PedirCertificado() = pedirCertificado;
    const auto valor = [&](const char *nome) {
        return scalar(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = ? AND EMPRESA_ID = ?"),
                      {QString::fromLatin1(nome), empresaInicial})
            .toString();
    };
    // The chosen certificate leaves its serial, its path and its password in the company's
    // parameters. The series is saved as the "1" the form showed, though nobody typed it.
    EXPECT_EQ(valor("NFCOM_CERTIFICADO_DIGITAL"), serie);
    EXPECT_EQ(valor("NFCOM_SERIE"), QStringLiteral("1"));
    EXPECT_EQ(valor("NFCOM_CERTIFICADO_ARQUIVO"), pfx);
    // The password is stored enciphered by the server, never as typed.
    const QString senhaGuardada = valor("NFCOM_CERTIFICADO_SENHA");
    EXPECT_FALSE(senhaGuardada.isEmpty());
    EXPECT_FALSE(senhaGuardada.contains(QStringLiteral("s3nh@")));
}

TEST_F(AdminScreens, RightsOfTwoCompaniesGoTogetherAndFullAccessDropsOnlyTheCompanyShown)
{
    TErrosCapturados erros;
    // Created directly in the server's store, after the administrator had logged in. The group
    // form must still offer it in its list of companies.
    const QString outra = TUserStore(server->database()).createCompany(QStringLiteral("Rádio Outra AM"));
    TDireitosDM direitos;
    direitos.cdsGruposUsuario->Open();
    // Ticks the item with the given code and leaves the others alone, so several calls add up.
    auto marcar = [](TFormGrupoUsuarioMan *form, int codigo) {
        for (int i = 0; i < form->ListaDireitos->count(); ++i)
            if (form->ListaDireitos->item(i)->data(Qt::UserRole).toInt() == codigo)
                form->ListaDireitos->item(i)->setCheckState(Qt::Checked);
    };
    // Counts the rights stored for the group "Dois" in one company. The join goes by name, so it
    // gives 0 while the group does not exist yet.
    auto rows = [&](const QString &empresa) {
        return scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM DIREITOS_GRUPO D JOIN GRUPOS_USUARIO G ON G.CODIGO = D.CODIGO_GRUPO"
                          " WHERE G.NOME = 'Dois' AND D.EMPRESA = ?"),
                      {empresa})
            .toInt();
    };
    ASSERT_TRUE(cadastrar<TFormGrupoUsuarioMan>(direitos, TAbrir::Novo, [&](TFormGrupoUsuarioMan *form) {
        digitar(form->EditNome, QStringLiteral("Dois"));
        form->ComboEmpresa->setCurrentIndex(indiceDe(form->ComboEmpresa, empresaInicial));
        marcar(form, 2);
        // Changing the company shows another set of ticks. The one made for the first company must
        // be kept meanwhile, because a single OK saves both.
        form->ComboEmpresa->setCurrentIndex(indiceDe(form->ComboEmpresa, outra));
        marcar(form, 2);
        marcar(form, 19);
        // Nothing of the ticks has reached the server before OK.
        EXPECT_EQ(rows(empresaInicial) + rows(outra), 0);
    })) << erros.mensagem.toStdString();
    // One right was ticked for the first company and two for the other, and they must not mix.
    EXPECT_EQ(rows(empresaInicial), 1);
    EXPECT_EQ(rows(outra), 2);

    ASSERT_TRUE(cadastrar<TFormGrupoUsuarioMan>(direitos, TAbrir::Editar, [&](TFormGrupoUsuarioMan *form) {
        form->ComboEmpresa->setCurrentIndex(indiceDe(form->ComboEmpresa, empresaInicial));
        // Right 2 is the one right stored for this company, so a tick found here on the second
        // entry must be that right, read back from the server.
        EXPECT_EQ(form->ListaDireitos->item(1)->checkState(), Qt::Checked);
        // A click, so the handler runs as for a user. With full access the list of rights and the
        // choice of company no longer apply and are disabled.
        form->cbAcessoTotal->click();
        EXPECT_FALSE(form->ListaDireitos->isEnabled());
        EXPECT_FALSE(form->ComboEmpresa->isEnabled());
    })) << erros.mensagem.toStdString();
    // The company on display loses its right while the other keeps its two, and the group itself
    // is marked as having full access.
    EXPECT_EQ(rows(empresaInicial), 0);
    EXPECT_EQ(rows(outra), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ACESSOTOTAL FROM GRUPOS_USUARIO WHERE NOME = 'Dois'")).toString(),
              QStringLiteral("1"));
}

#include "AdminScreensTest.moc"

// The bank homologation slips are turned on here for the whole system; nothing else edits it.
TEST_F(AdminScreens, BankHomologationIsTurnedOnForTheWholeSystem)
{
    {
        TFormConfigGeral dialog(nullptr);
        // Check looks a box up by the name of its setting; the result is tested for null before it
        // is used.
        QCheckBox *check = dialog.Check(QStringLiteral("HomologacaoBancaria"));
        ASSERT_TRUE(check);
        // A new database starts with the setting off, so the value found later comes from this
        // dialog.
        EXPECT_FALSE(check->isChecked());
        check->setChecked(true);
        dialog.ActionOKExecute();
        EXPECT_EQ(dialog.result(), mrOk);
    }
    // Read without a refresh, so saving in the dialog must also update the values held by the
    // parameter manager.
    EXPECT_TRUE(GetParamManager().GetParamValue(QStringLiteral("HomologacaoBancaria")).toBool());
    // A second dialog must show the stored value, which tests reading the setting as well as
    // writing it.
    TFormConfigGeral again(nullptr);
    EXPECT_TRUE(again.Check(QStringLiteral("HomologacaoBancaria"))->isChecked());
}
