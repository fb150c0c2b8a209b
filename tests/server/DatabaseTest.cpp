// The database layer on the backend of the run: URLs, migrations, the scoped transaction and
// generators under concurrency.

#include "ServerTestSupport.h"

#include "server/ConditionParser.h"
#include "server/Database.h"
#include "server/Migrations.h"
#include "server/ServerStores.h"
#include "server/Transaction.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <thread>
#include <vector>

struct UrlCase
{
    const char *name;
    const char *text;
    TDatabaseKind kind;
    const char *path;
    const char *host;
    int port;
    const char *database;
    const char *user;
    const char *options;
};

class DatabaseUrlTest : public ::testing::TestWithParam<UrlCase>
{};

TEST_P(DatabaseUrlTest, Parses)
{
    const UrlCase &c = GetParam();
    const TDatabaseUrl url = TDatabaseUrl::parse(QString::fromUtf8(c.text));
    EXPECT_EQ(url.kind, c.kind);
    EXPECT_EQ(url.path, QString::fromUtf8(c.path));
    EXPECT_EQ(url.host, QString::fromUtf8(c.host));
    EXPECT_EQ(url.port, c.port);
    EXPECT_EQ(url.databaseName, QString::fromUtf8(c.database));
    EXPECT_EQ(url.userName, QString::fromUtf8(c.user));
    EXPECT_EQ(url.options, QString::fromUtf8(c.options));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DatabaseUrlTest,
    ::testing::Values(
        UrlCase{"SqlitePath", "sqlite:/var/lib/orbenta/dados.db", TDatabaseKind::dkSqlite, "/var/lib/orbenta/dados.db",
                "", -1, "", "", ""},
        UrlCase{"SqliteRelative", "sqlite:dados.db", TDatabaseKind::dkSqlite, "dados.db", "", -1, "", "", ""},
        UrlCase{"PostgresUrl", "postgresql://orbenta@db.local:5433/radio?sslmode=require", TDatabaseKind::dkPostgres,
                "", "db.local", 5433, "radio", "orbenta", "sslmode=require"},
        UrlCase{"KeyValues", "host=127.0.0.1 port=5432 dbname='rádio central' user=x connect_timeout=5",
                TDatabaseKind::dkPostgres, "", "127.0.0.1", 5432, "rádio central", "x", "connect_timeout=5"}),
    [](const ::testing::TestParamInfo<UrlCase> &row) { return std::string(row.param.name); });

TEST(DatabaseUrl, RefusesWhatIsNoDatabaseAndHidesThePassword)
{
    for (const char *bad : {"", "mysql://x/y", "sqlite:", "host=x port=abc", "dbname='open"})
        EXPECT_THROW(TDatabaseUrl::parse(QString::fromUtf8(bad)), EDatabaseUrlError) << bad;
    const TDatabaseUrl url = TDatabaseUrl::parse(QStringLiteral("postgresql://u:segredo@h/db"));
    EXPECT_TRUE(url.hasPassword());
    EXPECT_FALSE(url.displayText().contains(QLatin1String("segredo")));
}

TEST(Database, UnreachableDatabaseGivesOneClearError)
{
    const TDatabaseUrl url = TDatabaseUrl::parse(QStringLiteral("host=127.0.0.1 port=1 dbname=x connect_timeout=2"));
    try {
        TDatabase db(url);
        FAIL() << "opened";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("cannot open the database postgresql://127.0.0.1:1/x")))
            << e.what();
    }
}

class DatabaseTest : public ::testing::Test
{
protected:
    TTestBackend backend;
    TDatabase db{backend.url()};
};

TEST_F(DatabaseTest, MigrationsRunOnceAndServeRefusesAnUnpreparedDatabase)
{
    EXPECT_THROW(TMigrations::requireCurrent(db), EDatabaseError);
    EXPECT_EQ(TMigrations::migrate(db), static_cast<int>(TMigrations::all().size()));
    EXPECT_EQ(TMigrations::migrate(db), 0);
    EXPECT_EQ(TMigrations::currentVersion(db), TMigrations::latestVersion());
    EXPECT_NO_THROW(TMigrations::requireCurrent(db));

    TSqlQuery::exec(db, QStringLiteral("INSERT INTO SCHEMA_VERSAO (VERSAO, NOME, APLICADA_EM) VALUES (?, 'x', ?)"),
                    {TMigrations::latestVersion() + 1, QDateTime::currentDateTime()});
    EXPECT_THROW(TMigrations::requireCurrent(db), EDatabaseError);
    EXPECT_THROW(TMigrations::migrate(db), EDatabaseError);
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    TMigrations::migrate(db);
    auto count = [&] { return TSqlQuery::scalar(db, QStringLiteral("SELECT COUNT(*) FROM EMPRESAS")).toInt(); };
    try {
        TScopedTransaction tx(db);
        TUserStore(db).createCompany(QStringLiteral("Perdida"));
        throw EError(QStringLiteral("falha no meio"));
    } catch (const EError &) {
    }
    EXPECT_EQ(count(), 0);
    {
        TScopedTransaction tx(db);
        TUserStore(db).createCompany(QStringLiteral("Gravada"));
        tx.commit();
    }
    EXPECT_EQ(count(), 1);
}

// A failed statement's error may travel to a client as a fault: the engine's reason, never the
// statement (it goes to the server's log).
TEST_F(DatabaseTest, AFailedStatementsErrorHoldsTheReasonButNotTheStatement)
{
    TMigrations::migrate(db);
    const QString sql = QStringLiteral("SELECT NOME FROM EMPRESAS WHERE COLUNA_SECRETA_INEXISTENTE = ?");
    try {
        TSqlQuery q(db, sql, {1});
        ADD_FAILURE() << "ran";
    } catch (const EDatabaseError &e) {
        EXPECT_FALSE(e.message().contains(QLatin1String("SELECT NOME FROM EMPRESAS"))) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String("COLUNA_SECRETA_INEXISTENTE"), Qt::CaseInsensitive)) << e.what();
    }
}

TEST_F(DatabaseTest, ConcurrentGeneratorValuesAreNeverHandedOutTwice)
{
    TMigrations::migrate(db);
    constexpr int kThreads = 8;
    constexpr int kPerThread = 40;
    std::vector<std::vector<std::int64_t>> got(kThreads);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            try {
                TGeneratorStore generators(db);
                for (int i = 0; i < kPerThread; ++i)
                    got[t].push_back(*generators.next(QStringLiteral("TEXTOS_GEN")));
            } catch (const EError &) {
                ++failures;
            }
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    QSet<std::int64_t> seen;
    for (const auto &list : got) {
        for (std::int64_t v : list) {
            EXPECT_FALSE(seen.contains(v)) << "value handed out twice: " << v;
            seen.insert(v);
        }
    }
    EXPECT_EQ(seen.size(), kThreads * kPerThread);
    EXPECT_EQ(*TGeneratorStore(db).next(QStringLiteral("TEXTOS_GEN")), kThreads * kPerThread + 1);
    EXPECT_FALSE(TGeneratorStore(db).next(QStringLiteral("NAO_EXISTE")).has_value());
}

// The database's ORB_FOLD and the condition parser's fold agree, alone, after a letter and
// before a combining accent: on SQLite over every code point of one or two UTF-8 bytes (its fast
// path and beyond), on PostgreSQL over the Latin letters, the spacing modifiers and the
// combining accents (its lower() of other scripts follows the cluster's locale); and on a text
// past SQLite's fast path.
TEST_F(DatabaseTest, TheDatabasesFoldAgreesWithTheConditionParsers)
{
    TMigrations::migrate(db);
    const char16_t last = db.dialect().isSqlite() ? 0x7FF : 0x36F;
    QStringList texts;
    for (char16_t c = 1; c <= last; ++c) {
        const QString one(QChar{c});
        texts << one << QStringLiteral("A") + one << one + QStringLiteral("e\u0301");
    }
    texts << QString(300, QChar(0xC7)) << QStringLiteral("Canc\u0327a\u0303o \u00C1GUA")
          << QStringLiteral("e\u0301\u0301");
    // In batches of one statement each, so a few thousand texts cost a few round trips.
    constexpr int Batch = 200;
    for (qsizetype from = 0; from < texts.size(); from += Batch) {
        const QStringList part = texts.mid(from, Batch);
        QStringList selects;
        QVariantList values;
        for (const QString &t : part) {
            selects << QStringLiteral("SELECT ? AS K, ORB_FOLD(?) AS F");
            values << t << t;
        }
        TSqlQuery q(db, selects.join(QStringLiteral(" UNION ALL ")), values);
        int rows = 0;
        while (q.next()) {
            ++rows;
            const QString t = q.value(0).toString();
            EXPECT_EQ(q.value(1).toString(), TConditionParser::fold(t))
                << "U+" << QString::number(t[0].unicode(), 16).toStdString();
        }
        EXPECT_EQ(rows, part.size());
    }
}

// SQLite's write-ahead log is copied into the database file by the database's own thread, not
// by the commit that fills it: many commits later the file holds the rows even though no
// connection closed, and the log stopped growing.
TEST_F(DatabaseTest, TheWriteAheadLogIsCopiedIntoTheFileWhileTheServerRuns)
{
    if (!db.url().isSqlite())
        GTEST_SKIP() << "PostgreSQL keeps its own log";
    TSqlQuery::exec(db, QStringLiteral("CREATE TABLE BLOCOS (ID INTEGER PRIMARY KEY, DADOS BLOB)"));
    const QByteArray bloco(64 * 1024, 'x');
    // Some 2 000 pages of log in commits of 16 pages each.
    for (int i = 0; i < 128; ++i)
        TSqlQuery::exec(db, QStringLiteral("INSERT INTO BLOCOS (DADOS) VALUES (?)"), {bloco});
    const QFileInfo arquivo(db.url().path);
    QElapsedTimer timer;
    timer.start();
    while (QFileInfo(arquivo.absoluteFilePath()).size() < 4 * 1024 * 1024 && timer.elapsed() < 30'000)
        QThread::msleep(10);
    EXPECT_GE(QFileInfo(arquivo.absoluteFilePath()).size(), 4 * 1024 * 1024) << "the log was never copied";
    EXPECT_LT(QFileInfo(arquivo.absoluteFilePath() + QStringLiteral("-wal")).size(), 12 * 1024 * 1024);
    EXPECT_EQ(TSqlQuery::scalar(db, QStringLiteral("SELECT COUNT(*) FROM BLOCOS")).toInt(), 128);
}
