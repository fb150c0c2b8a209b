// The login loop against an in-process orbenta-server over TCP on 127.0.0.1: host failover,
// the texts of the error box, remembered credentials, the update hand-over, the re-login, and
// the same login over TLS with the trust the address file names.

#include "core/CoreSettings.h"
#include "core/ModuloAtual.h"
#include "core/NevraClientConnection.h"
#include "core/SessionInit.h"

#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcTcpChannel.h"
#include "server/ServerContext.h"
#include "server/UserStore.h"

#include "LoginTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSslSocket>

namespace {

struct FakePrompt : ILoginPrompt
{
    bool ok = false;
    QString usuario, senha;
    bool lembrar = false;
    QPair<QString, QString> *seen = nullptr;
    bool Executar(QString &u, QString &s) override
    {
        *seen = {u, s};
        if (ok) {
            u = usuario;
            s = senha;
        }
        return ok;
    }
    bool LembrarSenha() const override { return lembrar; }
};

struct FakeUi : ISessionUi
{
    struct Pass
    {
        QString usuario, senha;
        bool lembrar = false;
    };
    QList<Pass> passes; // each form shown takes one; none left: closed
    QList<QPair<QString, QString>> formSaw; // what each form was given
    QStringList errors;
    bool updateStarts = false;
    int updates = 0;

    std::unique_ptr<ILoginPrompt> CriarFormLogin() override
    {
        auto p = std::make_unique<FakePrompt>();
        formSaw.append(QPair<QString, QString>());
        p->seen = &formSaw.last();
        if (!passes.isEmpty()) {
            const Pass pass = passes.takeFirst();
            p->ok = true;
            p->usuario = pass.usuario;
            p->senha = pass.senha;
            p->lembrar = pass.lembrar;
        }
        return p;
    }
    bool ConfiguracaoExiste(const QString &iniPath) override { return QFile::exists(iniPath); }
    void MostrarErro(const QString &texto) override { errors << texto; }
    bool Atualizar() override
    {
        ++updates;
        return updateStarts;
    }
};

class SessionInitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-comercial")}));
        params.SetAppDataRoot(dir.path(), QStringLiteral("orbenta"));
        params.SetSecretStore(keyring);
        RegisterSessionSettings(params);
        GetParamManager().SetCompanyID(QString());
        ini = dir.filePath(QStringLiteral("ClientConnection.ini"));
    }
    bool login() { return TSessionInit::Login(connection, ui, params, ini); }
    QString hosts(const QString &a, const QString &b = {}, const QString &c = {}) const
    {
        QStringList l{a};
        if (!b.isEmpty())
            l << b;
        if (!c.isEmpty())
            l << c;
        return l.join(u',');
    }

    QTemporaryDir dir;
    TTestServer server;
    std::shared_ptr<FakeKeyring> keyring = std::make_shared<FakeKeyring>();
    TParamManager params;
    TNevraClientConnection connection;
    FakeUi ui;
    QString ini;
};

const QString Down1 = QStringLiteral("127.0.0.2");
const QString Down2 = QStringLiteral("127.0.0.3");
const QString Up = QStringLiteral("127.0.0.1");

} // namespace

TEST_F(SessionInitTest, RefusalStopsAtThatHostShowsOnlyItsMessageAndWritesItFirst)
{
    writeIni(ini, Down1 + QStringLiteral(", ") + Up + QStringLiteral(" ,") + Down2, server.port());
    ui.passes = {{QStringLiteral("admin"), QStringLiteral("errada")}};

    EXPECT_FALSE(login());
    // The third host was never tried: its failure would be in the box.
    EXPECT_EQ(ui.errors, QStringList{QStringLiteral("Usuário ou senha inválidos!")});
    // Written as it stood (" 127.0.0.1 "); the INI value's own leading blank is not kept.
    EXPECT_EQ(readEndereco(ini), QStringLiteral("127.0.0.1 ,127.0.0.2,127.0.0.3"));
    // The form came back with what was typed.
    ASSERT_EQ(ui.formSaw.size(), 2);
    EXPECT_EQ(ui.formSaw[1], qMakePair(QStringLiteral("admin"), QStringLiteral("errada")));
}

// The right password of a user without the module's right: the common refusal is shown and the
// program ends (no form again), as a wrong password would not.
TEST_F(SessionInitTest, AUserWithoutTheModulesRightSeesTheRefusalAndTheLoginEnds)
{
    TServerContext &context = server.server->context();
    TUserStore(context.db())
        .createUser(QStringLiteral("bia"), QStringLiteral("Bia Souza"), context.hasher().hash(QStringLiteral("b1a")));
    writeIni(ini, Up, server.port());
    ui.passes = {{QStringLiteral("bia"), QStringLiteral("b1a")}, {QStringLiteral("bia"), QStringLiteral("b1a")}};

    EXPECT_FALSE(login());
    EXPECT_EQ(ui.errors, QStringList{QStringLiteral("Usuário ou senha inválidos!")});
    EXPECT_EQ(ui.formSaw.size(), 1) << "the form does not come back";
}

TEST_F(SessionInitTest, UnreachableHostsAreListedTogetherSeparatedByAnEmptyLine)
{
    writeIni(ini, hosts(Down1, Down2), server.port());
    ui.passes = {{QStringLiteral("admin"), AdminPassword}};

    EXPECT_FALSE(login());
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(ui.errors[0], QStringLiteral("127.0.0.2: Não foi possível conectar ao servidor!\r\n\r\n"
                                           "127.0.0.3: Não foi possível conectar ao servidor!"));
    EXPECT_EQ(readEndereco(ini), hosts(Down1, Down2));
}

TEST_F(SessionInitTest, SecondHostAnsweringLogsInAndIsWrittenFirst)
{
    writeIni(ini, hosts(Down1, Up), server.port());
    ui.passes = {{QStringLiteral("admin"), AdminPassword}};

    ASSERT_TRUE(login());
    EXPECT_TRUE(connection.LoggedIn());
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_EQ(readEndereco(ini), hosts(Up, Down1));
    EXPECT_FALSE(connection.LoggedUser().UserID.isEmpty());
    EXPECT_EQ(GetParamManager().UserID(), connection.LoggedUser().UserID);
    // Nothing remembered without the check box.
    EXPECT_TRUE(params.GetParamValue(QStringLiteral("LembrarUsuario")).toString().isEmpty());
    EXPECT_TRUE(params.GetParamValue(QStringLiteral("LembrarSenha")).toString().isEmpty());
}

TEST_F(SessionInitTest, RememberedPasswordGoesToTheKeyringNeverToTheFile)
{
    writeIni(ini, Up, server.port());
    ui.passes = {{QStringLiteral("admin"), AdminPassword, true}};
    ASSERT_TRUE(login());

    EXPECT_EQ(params.GetParamValue(QStringLiteral("LembrarUsuario")).toString(), QStringLiteral("admin"));
    EXPECT_EQ(params.GetParamValue(QStringLiteral("LembrarSenha")).toString(), AdminPassword);
    QFile file(params.AppDataFolder() + QStringLiteral("Params.ini"));
    if (file.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(file.readAll().contains(AdminPassword.toUtf8()));
    }
    bool inKeyring = false;
    for (const QString &v : keyring->secrets)
        inKeyring = inKeyring || v == AdminPassword;
    EXPECT_TRUE(inKeyring);
}

TEST_F(SessionInitTest, RememberedCredentialsSkipTheFormOnce)
{
    writeIni(ini, Up, server.port());
    params.SetParamValue(QStringLiteral("LembrarUsuario"), QStringLiteral("admin"));
    params.SetParamValue(QStringLiteral("LembrarSenha"), AdminPassword);

    ASSERT_TRUE(login());
    EXPECT_TRUE(ui.formSaw.isEmpty());
    // Remembered credentials stay remembered.
    EXPECT_EQ(params.GetParamValue(QStringLiteral("LembrarSenha")).toString(), AdminPassword);
}

TEST_F(SessionInitTest, FailedRememberedLoginShowsTheErrorThenTheFormWithTheRememberedValues)
{
    writeIni(ini, Up, server.port());
    params.SetParamValue(QStringLiteral("LembrarUsuario"), QStringLiteral("admin"));
    params.SetParamValue(QStringLiteral("LembrarSenha"), QStringLiteral("antiga"));

    EXPECT_FALSE(login()); // the form is then closed
    EXPECT_EQ(ui.errors, QStringList{QStringLiteral("Usuário ou senha inválidos!")});
    ASSERT_EQ(ui.formSaw.size(), 1);
    EXPECT_EQ(ui.formSaw[0], qMakePair(QStringLiteral("admin"), QStringLiteral("antiga")));
}

TEST_F(SessionInitTest, EmptyAddressTriesNoHostAndShowsNoBox)
{
    writeIni(ini, QString(), server.port());
    ui.passes = {{QStringLiteral("admin"), AdminPassword}};
    EXPECT_FALSE(login());
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_EQ(ui.formSaw.size(), 2);
}

TEST_F(SessionInitTest, MissingAddressFileAndDialogCancelledEndsTheLogin)
{
    ui.passes = {{QStringLiteral("admin"), AdminPassword}};
    EXPECT_FALSE(login());
    EXPECT_EQ(ui.formSaw.size(), 1);
    EXPECT_FALSE(connection.LoggedIn());
}

TEST_F(SessionInitTest, LostSessionIsLoggedInAgainOnTheCurrentCompanyAndTheCallRepeated)
{
    writeIni(ini, Up, server.port());
    ui.passes = {{QStringLiteral("admin"), AdminPassword}};
    ASSERT_TRUE(login());
    ASSERT_GT(connection.LoggedUser().AvailableCompanies.Count(), 0);
    const QString empresa = connection.LoggedUser().AvailableCompanies[0]->CompanyID.trimmed();
    connection.AdminService()->TrocarEmpresa(empresa);
    GetParamManager().SetCompanyID(empresa);

    server.server->login().logout(connection.ClientID()); // as after a server restart
    EXPECT_NO_THROW(connection.AdminService()->Ping());
    EXPECT_TRUE(connection.LoggedIn());
    // The new session works in the company the client is in.
    EXPECT_EQ(server.server->context().requireSession(connection.ClientID()).companyId.trimmed(), empresa);
    GetParamManager().SetCompanyID(QString());
}

// A new connection of a live session (the channel came back after a drop) joins it with the
// login's secret: no new login, the session keeps its company.
TEST_F(SessionInitTest, ADroppedConnectionRejoinsItsSessionWithTheSecret)
{
    writeIni(ini, Up, server.port());
    ui.passes = {{QStringLiteral("admin"), AdminPassword}};
    ASSERT_TRUE(login());
    const QString empresa = connection.LoggedUser().AvailableCompanies[0]->CompanyID.trimmed();
    connection.AdminService()->TrocarEmpresa(empresa); // the client's own company stays unset

    connection.Channel().deactivate();
    connection.Channel().activate();
    EXPECT_NO_THROW(connection.AdminService()->Ping());
    // A re-login would have put the session on the client's (empty) company.
    EXPECT_EQ(server.server->context().requireSession(connection.ClientID()).companyId.trimmed(), empresa);
    EXPECT_EQ(server.server->context().sessions().count(), 1);
}

namespace {

QString rpcData(const char *name)
{
    return QString::fromUtf8(ORBENTA_RPC_TEST_DATA "/") + QString::fromLatin1(name);
}

// A server speaking only TLS, with a certificate for localhost and 127.0.0.1 issued by the test
// CA; the plain server of the fixture stays up beside it.
class SessionTlsTest : public SessionInitTest
{
protected:
    void SetUp() override
    {
        if (!QSslSocket::supportsSsl())
            GTEST_SKIP() << "no TLS backend";
        SessionInitTest::SetUp();
    }
    void writeTls(quint16 port, const QList<QPair<QString, QString>> &keys)
    {
        writeIni(ini, Up, port);
        TIniFile file(ini);
        file.load();
        for (const auto &[key, value] : keys)
            file.writeString(QStringLiteral("Servidor0"), key, value);
        file.save();
    }
    bool overTls() const
    {
        const auto *tcp = qobject_cast<const TRpcTcpChannel *>(&connection.Channel());
        return tcp && tcp->settings().tls;
    }

    TTestServer tlsServer{TServerInstance::testOptions(), rpcData("test-server.pem"), rpcData("test-server.key")};
};

} // namespace

TEST_F(SessionTlsTest, LogsInWithTheCaOrThePinnedCertificateTheFileNames)
{
    // A relative path is taken from the folder of the address file.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("certs")));
    ASSERT_TRUE(QFile::copy(rpcData("test-ca.pem"), dir.filePath(QStringLiteral("certs/ca.pem"))));
    writeTls(tlsServer.port(), {{"TLS", "1"}, {"CertificadoCA", "certs/ca.pem"}});
    ui.passes = {{QStringLiteral("admin"), AdminPassword}};
    ASSERT_TRUE(login());
    EXPECT_TRUE(connection.LoggedIn());
    EXPECT_TRUE(overTls());
    EXPECT_TRUE(ui.errors.isEmpty());
    connection.LogOut();

    // A pinned certificate needs no CA; the host name is not what vouches for it.
    writeTls(
        tlsServer.port(),
        {{"TLS", "1"}, {"CertificadoServidor", rpcData("test-server.pem")}, {"NomeCertificado", "outro.servidor"}});
    ui.passes = {{QStringLiteral("admin"), AdminPassword}};
    ASSERT_TRUE(login());
    EXPECT_TRUE(overTls());
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(SessionTlsTest, ServerTheFileDoesNotVouchForIsRefusedAndTheBoxSaysWhy)
{
    const QString failed = QStringLiteral("127.0.0.1: Erro ao tentar conectar ao servidor: \r");
    struct Case
    {
        const char *what;
        bool plainServer;
        QList<QPair<QString, QString>> keys;
        QString reason; // in the box after the host's line
    };
    const QString refused = QStringLiteral("certificate was not accepted");
    const QList<Case> cases = {
        // Same subject as the CA that signed the server's certificate, another key.
        {"another CA",
         false,
         {{"TLS", "1"}, {"CertificadoCA", QString::fromUtf8(ORBENTA_LOGIN_TEST_DATA "/outra-ca.pem")}},
         refused},
        {"the system CAs", false, {{"TLS", "1"}}, refused},
        {"another pinned certificate", false, {{"TLS", "1"}, {"CertificadoServidor", rpcData("test-ca.pem")}}, refused},
        {"a name the certificate lacks",
         false,
         {{"TLS", "1"}, {"CertificadoCA", rpcData("test-ca.pem")}, {"NomeCertificado", "outro.servidor"}},
         refused},
        {"a CA file that is not there",
         false,
         {{"TLS", "1"}, {"CertificadoCA", "ausente.pem"}},
         dir.filePath(QStringLiteral("ausente.pem"))},
        // A server (or someone in between) that does not speak TLS gets no plain login.
        {"a plain server", true, {{"TLS", "1"}, {"CertificadoCA", rpcData("test-ca.pem")}}, QStringLiteral("TLS")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeTls(c.plainServer ? server.port() : tlsServer.port(), c.keys);
        ui.passes = {{QStringLiteral("admin"), AdminPassword}};
        ui.errors.clear();
        EXPECT_FALSE(login());
        EXPECT_FALSE(connection.LoggedIn());
        EXPECT_TRUE(overTls());
        ASSERT_EQ(ui.errors.size(), 1);
        EXPECT_TRUE(ui.errors[0].startsWith(failed)) << ui.errors[0].toStdString();
        EXPECT_TRUE(ui.errors[0].contains(c.reason)) << ui.errors[0].toStdString();
    }
}

TEST(SessionUpdate, NewerClientHandsOverToTheUpdateAndEndsWhateverItsOutcome)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("pacote"));
    {
        QFile f(package);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    TServerOptions options = TServerInstance::testOptions();
    options.requiredClientVersion = QStringLiteral("999.0.0");
    options.clientPackagePath = package;
    TTestServer server(options);
    DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-comercial")}));
    TParamManager params;
    params.SetAppDataRoot(dir.path(), QStringLiteral("orbenta"));
    params.SetSecretStore(std::make_shared<FakeKeyring>());
    RegisterSessionSettings(params);
    const QString ini = dir.filePath(QStringLiteral("ClientConnection.ini"));
    writeIni(ini, QStringLiteral("127.0.0.1"), server.port());

    // A cancelled or failed download ends the program just as a started installer does: the
    // outdated client never opens a session.
    for (bool installerStarted : {false, true}) {
        SCOPED_TRACE(installerStarted ? "installer started" : "download failed or cancelled");
        TNevraClientConnection connection;
        FakeUi ui;
        ui.passes = {{QStringLiteral("admin"), AdminPassword}};
        ui.updateStarts = installerStarted;
        EXPECT_FALSE(TSessionInit::Login(connection, ui, params, ini));
        EXPECT_EQ(ui.updates, 1);
        EXPECT_FALSE(connection.LoggedIn());
        EXPECT_TRUE(ui.errors.isEmpty());
    }
}
