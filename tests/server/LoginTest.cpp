// Login of both libraries: credentials, the module right, versions, sessions.

#include "ServerTestSupport.h"

#include "server/Database.h"
#include "server/ServerFaults.h"

#include "base/Guid.h"

#include <QFile>
#include <QLoggingCategory>

using namespace ServerFaults;

namespace {

// Each call gets a new client id, so every request stands for a client of its own. A test that
// logs in again as the same client must overwrite the id.
TLoginRequest request(const QString &user, const QString &password, int module, const QString &version = "0.1.0")
{
    TLoginRequest r;
    r.clientId = Guid::create();
    r.userName = user;
    r.password = password;
    r.clientVersion = version;
    r.computer = QStringLiteral("ESTUDIO-1");
    r.module = module;
    return r;
}

} // namespace

class LoginTest : public ServerTest
{};

// Wrong password, unknown user, inactive user and a module out of range must look alike to the
// client, or it could learn which names exist. The missing module right is told apart, by class
// only, once the password has proved right.
TEST_F(LoginTest, RefusesWithOneMessageWhateverIsWrong)
{
    const QString comercial = makeUser(QStringLiteral("carla"), QStringLiteral("c4rla"), companyId, {2, 10});
    // createUser() takes the finished hash, not the password. The request below uses the correct
    // "z3", so the inactive account is the only reason for its refusal.
    const QString inativo = users().createUser(QStringLiteral("ze"), QStringLiteral("Zé"),
                                               server->context().hasher().hash(QStringLiteral("z3")), false);
    (void)comercial;
    (void)inativo;
    // `why` names the row in a failure's output, as the refusals themselves cannot be told apart.
    const struct
    {
        const char *why;
        TLoginRequest r;
    } refused[] = {
        {"wrong password", request(QStringLiteral("carla"), QStringLiteral("errada"), 2)},
        {"unknown user", request(QStringLiteral("ninguem"), QStringLiteral("x"), 2)},
        {"no right for the module, wrong password", request(QStringLiteral("carla"), QStringLiteral("errada"), 7)},
        {"inactive user", request(QStringLiteral("ze"), QStringLiteral("z3"), 0)},
        {"module out of range", request(QStringLiteral("admin"), AdminPassword, 9)},
        {"password letter case", request(QStringLiteral("admin"), AdminPassword.toUpper(), 8)},
    };
    for (const auto &c : refused) {
        try {
            server->login().login(c.r);
            ADD_FAILURE() << c.why << ": accepted";
        } catch (const ELoginError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Usuário ou senha inválidos!")) << c.why;
            EXPECT_EQ(e.className(), QStringLiteral("ELoginError"));
        }
        // A refused login must not leave a session behind under the client id it sent.
        EXPECT_THROW(server->context().requireSession(c.r.clientId), ESessionNotFound) << c.why;
    }
    // The right password without the module's right: the common refusal, by the class after
    // which the client ends, and no session opens.
    const TLoginRequest semModulo = request(QStringLiteral("carla"), QStringLiteral("c4rla"), 7);
    // Caught as ELoginError with the usual message; only className() differs. With the wrong
    // password, the same user and module gave plain "ELoginError" in the table above.
    try {
        server->login().login(semModulo);
        ADD_FAILURE() << "no right for the module: accepted";
    } catch (const ELoginError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Usuário ou senha inválidos!"));
        EXPECT_EQ(e.className(), QStringLiteral("EModuloNaoAutorizado"));
    }
    EXPECT_THROW(server->context().requireSession(semModulo.clientId), ESessionNotFound);
}

// maria has rights in the second company and none in the first. Module 2 is open to her all the
// same, and the answer lists just the company where she has rights.
TEST_F(LoginTest, ModuleRightCountsInAnyCompanyAndTheAnswerListsTheUsersCompanies)
{
    const QString outra = users().createCompany(QStringLiteral("Outra FM"));
    // Present only to be left out: the administrator, with full access, must be offered the two
    // active companies.
    users().createCompany(QStringLiteral("Inativa FM"), false);
    makeUser(QStringLiteral("maria"), QStringLiteral("m4ria"), outra, {2, 19});

    const TLoginResult r = server->login().login(request(QStringLiteral("maria"), QStringLiteral("m4ria"), 2));
    EXPECT_FALSE(r.user.fullAccess);
    EXPECT_EQ(r.user.fullName, QStringLiteral("maria Silva"));
    ASSERT_EQ(r.user.availableCompanies.size(), 1);
    EXPECT_EQ(r.user.availableCompanies[0].codigo, outra);
    // Each right is paired with its company. Comparing lists also fixes the order, 2 before 19.
    EXPECT_EQ(r.user.privileges, (QList<TPrivilege>{{outra, 2}, {outra, 19}}));

    const TLoginResult admin = server->login().login(request(QStringLiteral("admin"), AdminPassword, 5));
    EXPECT_TRUE(admin.user.fullAccess);
    EXPECT_EQ(admin.user.availableCompanies.size(), 2); // the inactive one is not offered
}

// Reads the column directly, since no call of the login service hands out the stored value. The
// prefix shows the algorithm, and the second check that the password is not contained in the text.
TEST_F(LoginTest, PasswordIsStoredOnlyAsArgon2idHash)
{
    const QString stored =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT SENHA FROM USUARIOS WHERE NOME = 'admin'"))
            .toString();
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(AdminPassword));
}

TEST_F(LoginTest, SessionIsUnknownAfterLogoutAndAfterARestart)
{
    const QString client = loginAs(QStringLiteral("admin"), AdminPassword);
    EXPECT_NO_THROW(server->admin().ping(client));
    server->login().logout(client);
    EXPECT_THROW(server->admin().ping(client), ESessionNotFound);

    const QString other = loginAs(QStringLiteral("admin"), AdminPassword);
    // The database stays and the sessions go, so the id in `other` is now as unknown as one that
    // logged out.
    restartServer();
    try {
        server->admin().ping(other);
        FAIL() << "session survived the restart";
    } catch (const ESessionNotFound &e) {
        // The client sees this name, which differs from that of the C++ class, and reacts to it by
        // logging in again.
        EXPECT_EQ(e.className(), QStringLiteral("EROSessionNotFound"));
    }
    // The client's hook logs in again with the same client id and repeats the call.
    TLoginRequest again = request(QStringLiteral("admin"), AdminPassword, 8);
    // Replaces the new id made by request(), so that the repeated ping with the old id finds a
    // session.
    again.clientId = other;
    server->login().login(again);
    EXPECT_NO_THROW(server->admin().ping(other));
}

class VersionTest : public ServerTest
{
protected:
    // Set in the constructor, which gtest runs before SetUp(), so the version is in place for any
    // login made with it.
    VersionTest() { clientVersion = QStringLiteral("2.4.0"); }
    // Reads packagePath at each call. A test can therefore set the path, build the options again
    // and start a server with a package.
    TServerOptions options() const override
    {
        TServerOptions o = ServerTest::options();
        o.requiredClientVersion = QStringLiteral("2.4.0");
        o.clientPackagePath = packagePath;
        return o;
    }
    // Empty until a test sets it, which stands for a server that has no package to offer.
    QString packagePath;
};

// The client 2.3.9 is tried twice against the required 2.4.0. Without a package it is refused;
// with one it may log in and is told of the new version. "2.4" in between counts as equal to
// 2.4.0.
TEST_F(VersionTest, OlderClientIsOutdatedWithoutPackageAndUpdatesWithOne)
{
    try {
        server->login().login(request(QStringLiteral("admin"), AdminPassword, 8, QStringLiteral("2.3.9")));
        FAIL() << "accepted an old client";
    } catch (const EClientOutdated &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("Aplicativo desatualizado"))) << e.what();
    }
    EXPECT_FALSE(server->login()
                     .login(request(QStringLiteral("admin"), AdminPassword, 8, QStringLiteral("2.4")))
                     .newVersionAvailable);

    QTemporaryDir dir;
    packagePath = dir.filePath(QStringLiteral("setup.exe"));
    QFile f(packagePath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("MZ");
    f.close();
    // The old server is destroyed before the new one is built on the same database. Assigning
    // directly would construct the new one while the old was still running.
    server.reset();
    server = std::make_unique<TServerInstance>(backend->url(), options());
    const TLoginResult r =
        server->login().login(request(QStringLiteral("admin"), AdminPassword, 8, QStringLiteral("2.3.9")));
    EXPECT_TRUE(r.newVersionAvailable);
}

TEST(VersionCompare, NumbersCompareByValue)
{
    // Compared as text, "0.10.0" would come before "0.9.3"; as numbers, 10 is greater than 9.
    EXPECT_GT(TLoginService::compareVersions(QStringLiteral("0.10.0"), QStringLiteral("0.9.3")), 0);
    // Missing parts count as zero.
    EXPECT_EQ(TLoginService::compareVersions(QStringLiteral("1.2"), QStringLiteral("1.2.0.0")), 0);
    // Text without a number ranks below a real version, so such a client counts as outdated.
    EXPECT_LT(TLoginService::compareVersions(QStringLiteral("Não disponível!"), QStringLiteral("0.0.1")), 0);
}

// A name typed or stored with a line break cannot forge a log line, and a password typed into
// the user field does not reach the log.
TEST_F(LoginTest, LogLinesCarryNamesEscapedAndNoUnknownUsersName)
{
    // After the line break the name reads like a log line of its own about the administrator.
    const QString forjado = QStringLiteral("ana\norbenta.server.login: login of admin");
    makeUser(forjado, QStringLiteral("s3nha"), companyId, {2});
    TLogCapture capture;
    // Drops what was logged before, so the counts below cover these two logins only.
    TLogCapture::clear();
    TLoginRequest r = request(forjado, QStringLiteral("s3nha"), 2);
    r.computer = QStringLiteral("PC\r\nFALSO");
    server->login().login(r);
    // A name no user has, as when the password is typed into the wrong field. The log must say
    // that the name was unknown without repeating it.
    EXPECT_THROW(server->login().login(request(QStringLiteral("Senh@Secreta1"), QStringLiteral("x"), 2)), ELoginError);
    const QString all = TLogCapture::lines().join(u'\n');
    EXPECT_EQ(TLogCapture::lines().filter(QStringLiteral("login of")).size(), 1) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("\"ana\\norbenta.server.login: login of admin\""))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("\"PC\\r\\nFALSO\""))) << all.toStdString();
    for (const QString &line : TLogCapture::lines())
        EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r')) << line.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Senh@Secreta1")));
    EXPECT_TRUE(all.contains(QStringLiteral("an unknown user name")));
}
