/*
 * Gives each server test a database of its own and a running server on top of it. The backend
 * either points at a file in its temporary directory or creates a randomly named PostgreSQL
 * schema, which connections opened with its URL reach through the search path. SetUp registers the
 * areas, then builds the backend, the server and the administrator's session in that order;
 * TearDown destroys the server before the backend it works on. A restart replaces only the server,
 * so stored data stays.
 */
#include "ServerTestSupport.h"

#include "comercial/ComercialArea.h"
#include "musical/MusicalArea.h"
#include "integracao/IntegracaoArea.h"
#include "ouvintes/OuvintesArea.h"
#include "jornalismo/JornalismoArea.h"
#include "gravacao/GravacaoArea.h"

#include "../common/TestLogin.h"

#include "server/Database.h"

#include "base/Guid.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QLoggingCategory>
#include <QSqlQuery>

namespace {

const char *kPgVariable = "ORBENTA_TEST_PG";

// Runs one statement on a short-lived administrative connection.
void pgAdmin(const TDatabaseUrl &url, const QString &sql)
{
    const QString name = QStringLiteral("orbenta-test-admin-") + Guid::createHex();
    {
        // The random name matters: addDatabase replaces an existing connection of the same name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(url.host);
        if (url.port > 0)
            db.setPort(url.port);
        db.setDatabaseName(url.databaseName);
        db.setUserName(url.userName);
        db.setPassword(url.password);
        if (!db.open())
            throw EDatabaseError(db.lastError().text());
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SET client_min_messages TO WARNING")) || !q.exec(sql))
            throw EDatabaseError(q.lastError().text());
    }
    // Qt wants db and q destroyed before their connection is removed, hence the inner block.
    QSqlDatabase::removeDatabase(name);
}

} // namespace

bool TTestBackend::postgresRequested()
{
    return !qEnvironmentVariableIsEmpty(kPgVariable);
}

TTestBackend::TTestBackend()
{
    if (!postgresRequested()) {
        m_url.path = m_dir.filePath(QStringLiteral("server.db"));
        return;
    }
    m_url = TDatabaseUrl::parse(qEnvironmentVariable(kPgVariable));
    // The leading letter keeps the name a valid identifier without quotes even if the hex part
    // starts with a digit.
    m_schema = QStringLiteral("t_") + Guid::createHex();
    pgAdmin(m_url, QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
    const QString searchPath = QStringLiteral("options=-csearch_path=%1").arg(m_schema);
    // Qt separates connection options with semicolons; options already in the URL are kept.
    m_url.options = m_url.options.isEmpty() ? searchPath : m_url.options + u';' + searchPath;
}

TTestBackend::~TTestBackend()
{
    if (!m_schema.isEmpty()) {
        // An exception leaving a destructor would end the whole test program, so a failed drop
        // becomes a test failure instead.
        try {
            pgAdmin(m_url, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
        } catch (const EError &e) {
            ADD_FAILURE() << "could not drop the test schema: " << e.what();
        }
    }
}

void ServerTest::SetUp()
{
    // As the server program does at start.
    registerComercialArea();
    registerMusicalArea();
    registerIntegracaoArea();
    registerOuvintesArea();
    registerJornalismoArea();
    registerGravacaoArea();
    backend = std::make_unique<TTestBackend>();
    server = TServerInstance::initialised(backend->url(), AdminPassword, options());
    const auto companies = users().availableCompanies(users().findByName(QStringLiteral("admin"))->codigo, 8);
    ASSERT_EQ(companies.size(), 1);
    companyId = companies.first().codigo;
    adminClient = loginAs(QStringLiteral("admin"), AdminPassword);
}

void ServerTest::TearDown()
{
    server.reset();
    backend.reset();
}

// Rights hang on the group: each is granted to the new group within the company, and the user
// gains them only through membership.
QString ServerTest::makeUser(const QString &name, const QString &password, const QString &company,
                             const QList<int> &rights, bool fullAccess)
{
    TUserStore store = users();
    const QString user =
        store.createUser(name, name + QStringLiteral(" Silva"), server->context().hasher().hash(password));
    const QString group = store.createGroup(QStringLiteral("Grupo ") + name, fullAccess);
    store.addMember(user, group);
    for (int right : rights)
        store.grantRight(group, company, right);
    return user;
}

QString ServerTest::loginAs(const QString &name, const QString &password, int module)
{
    return testLogin(*server, name, password, module, clientVersion);
}

void ServerTest::restartServer()
{
    // Copied first, because the options belong to the server that the next line destroys.
    const TServerOptions opts = server->context().options();
    server.reset();
    server = std::make_unique<TServerInstance>(backend->url(), opts);
}

namespace {

// The server logs every login at info level; the tests log in all the time.
class TQuietServerLog : public ::testing::Environment
{
public:
    void SetUp() override { QLoggingCategory::setFilterRules(QStringLiteral("orbenta.server.*.info=false")); }
};

// Registered during static initialisation, before the tests run; GoogleTest takes ownership of the
// object.
const auto *g_quiet = ::testing::AddGlobalTestEnvironment(new TQuietServerLog);

} // namespace
