// DataSnapService's generic operations and the download service.

#include "ServerTestSupport.h"

#include "server/Database.h"
#include "server/ServerFaults.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <vector>

using namespace ServerFaults;

class DataSnapTest : public ServerTest
{};

TEST_F(DataSnapTest, GeneratorsAreKnownNamesOnlyAndNeedASession)
{
    // The values 1, 2 and then 1 show that a generator starts at 1 in a new database and that each
    // name counts by itself.
    EXPECT_EQ(server->dataSnap().getGeneratorValue(adminClient, QStringLiteral("MUSICAS_GEN")), 1);
    EXPECT_EQ(server->dataSnap().getGeneratorValue(adminClient, QStringLiteral("MUSICAS_GEN")), 2);
    EXPECT_EQ(server->dataSnap().getGeneratorValue(adminClient, QStringLiteral("SAPIENS_GEN")), 1);
    EXPECT_THROW(server->dataSnap().getGeneratorValue(adminClient, QStringLiteral("USUARIOS; DROP TABLE X")),
                 EServerValidationError);
    EXPECT_THROW(server->dataSnap().getGeneratorValue(QStringLiteral("{nobody}"), QStringLiteral("MUSICAS_GEN")),
                 ESessionNotFound);
}

TEST_F(DataSnapTest, ConcurrentCallsGetDistinctGeneratorValues)
{
    std::vector<QFuture<QList<int>>> futures;
    // Six tasks of 30 calls share one session and one generator. The test asks for distinct values
    // only; their order across tasks is open.
    for (int t = 0; t < 6; ++t)
        futures.push_back(QtConcurrent::run([this] {
            QList<int> values;
            for (int i = 0; i < 30; ++i)
                values << server->dataSnap().getGeneratorValue(adminClient, QStringLiteral("TEXTOS_GEN"));
            return values;
        }));
    QSet<int> seen;
    for (auto &f : futures)
        for (int v : f.result()) {
            EXPECT_FALSE(seen.contains(v)) << v;
            seen.insert(v);
        }
    EXPECT_EQ(seen.size(), 180);
}

TEST_F(DataSnapTest, ExecuteSqlIsNotOffered)
{
    // Compared again after the refusal, to show that the statement had no effect besides raising
    // the error.
    const int before = users().userCount();
    try {
        server->dataSnap().executeSQL(adminClient, QStringLiteral("DELETE FROM USUARIOS"));
        FAIL();
    } catch (const EServerValidationError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("não é oferecido"))) << e.what();
    }
    EXPECT_EQ(users().userCount(), before);
}

TEST_F(DataSnapTest, ClocksAndLog)
{
    const double now = TDateTime::now().value();
    // TDateTime counts in days and a day has 1440 minutes, so this fraction is one minute.
    const double oneMinute = 1.0 / 1440;
    EXPECT_NEAR(server->dataSnap().getServerDateTime(adminClient).value(), now, oneMinute);
    EXPECT_NEAR(server->dataSnap().getDatabaseDateTime(adminClient).value(), now, oneMinute);

    server->dataSnap().gerarLog(adminClient, QStringLiteral("Exportação"), QStringLiteral("Dia 12 exportado"));
    // The query has no filter or order, so the entry just written must be the first row it
    // returns.
    TSqlQuery q(server->database(), QStringLiteral("SELECT PESSOA_ID, LOG_ACAO, DESCRICAO FROM LOG"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString().trimmed(), users().findByName(QStringLiteral("admin"))->codigo);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Exportação"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("Dia 12 exportado"));
}

class DownloadTest : public ServerTest
{
protected:
    TServerOptions options() const override
    {
        TServerOptions o = ServerTest::options();
        o.clientPackagePath = m_dir.filePath(QStringLiteral("OrbentaSetup.exe"));
        return o;
    }
    // The package is on disk before the base class sets up the server, whose options name its
    // path.
    void SetUp() override
    {
        // Two full chunks and a short one.
        package.resize(2 * 4 * 1024 * 1024 + 12345);
        // The fixed seed gives the same bytes on each run, and their irregular content lets the
        // hash reveal swapped or repeated chunks.
        QRandomGenerator gen(42);
        for (auto &b : package)
            b = static_cast<char>(gen.generate());
        QFile f(m_dir.filePath(QStringLiteral("OrbentaSetup.exe")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(package);
        f.close();
        ServerTest::SetUp();
    }
    // Asks for chunks from number 1 until an empty one marks the end, and joins them. The limit of
    // 99 requests stops a download that does not end. The reported size must stay the same from
    // chunk to chunk, the empty one included.
    template <typename Fetch> QByteArray fetchAll(Fetch fetch, qint64 *reportedSize)
    {
        QByteArray all;
        for (qint64 seq = 1; seq < 100; ++seq) {
            const TDownloadChunk c = fetch(seq);
            EXPECT_LE(c.data.size(), 4 * 1024 * 1024);
            // The first chunk has no earlier size to compare with; the caller's variable is filled
            // from it.
            if (seq > 1) {
                EXPECT_EQ(c.fileSize, *reportedSize) << "chunk " << seq;
            }
            *reportedSize = c.fileSize;
            if (c.data.isEmpty())
                break;
            all += c.data;
        }
        return all;
    }
    QTemporaryDir m_dir;
    QByteArray package;
};

TEST_F(DownloadTest, UpdateReassemblesByteExact)
{
    qint64 size = 0;
    const QByteArray got = fetchAll([&](qint64 seq) { return server->download().update(adminClient, seq); }, &size);
    EXPECT_EQ(size, package.size());
    EXPECT_EQ(QCryptographicHash::hash(got, QCryptographicHash::Sha256),
              QCryptographicHash::hash(package, QCryptographicHash::Sha256));
    // The package takes chunks 1 to 3, so 4 is the first past the end. The largest qint64 must
    // also give an empty chunk, although multiplying it by the chunk size would overflow. Numbers
    // start at 1, so 0 is an error.
    EXPECT_TRUE(server->download().update(adminClient, 4).data.isEmpty());
    EXPECT_TRUE(server->download().update(adminClient, std::numeric_limits<qint64>::max()).data.isEmpty());
    EXPECT_THROW(server->download().update(adminClient, 0), EServerValidationError);
    EXPECT_THROW(server->download().update(QStringLiteral("{nobody}"), 1), ESessionNotFound);
}

TEST_F(DownloadTest, BackupOnlyForAnAdministrator)
{
    makeUser(QStringLiteral("lia"), QStringLiteral("l1a"), companyId, {8});
    const QString lia = loginAs(QStringLiteral("lia"), QStringLiteral("l1a"));
    EXPECT_THROW(server->download().backup(lia, 1), EAccessDenied);
    // On PostgreSQL even an administrator is refused, and the checks on the copied file below
    // apply to SQLite alone.
    if (backend->isPostgres()) {
        EXPECT_THROW(server->download().backup(adminClient, 1), EServerValidationError);
        return;
    }
    // The database and its copy hold password hashes and sealed secrets: both private, the copy
    // beside the database, never in the shared temporary folder.
    const QFileDevice::Permissions privateFile = QFileDevice::ReadUser | QFileDevice::WriteUser;
    const QFileInfo database(backend->url().path);
    // Qt reports the owner's rights in the 0x7000 bits as well; the mask drops them and keeps
    // user, group and others, so 0x6600 becomes 0x0600.
    EXPECT_EQ(QFile::permissions(database.filePath()) & 0x0777, privateFile);
    // Asking for chunk 1 makes the copy, and sessionFile() then tells where it lies for this
    // session.
    const TDownloadChunk first = server->download().backup(adminClient, 1);
    const QString copy = server->context().sessionFile(adminClient);
    EXPECT_EQ(QFileInfo(copy).absolutePath(), database.absoluteDir().filePath(QStringLiteral("backups")));
    EXPECT_EQ(QFile::permissions(copy) & 0x0777, privateFile);
    EXPECT_TRUE(first.data.startsWith("SQLite format 3"));

    qint64 size = 0;
    // Starts again at chunk 1 in the same session and reads through to the empty chunk.
    const QByteArray got = fetchAll([&](qint64 seq) { return server->download().backup(adminClient, seq); }, &size);
    EXPECT_EQ(got.size(), size);
    EXPECT_TRUE(got.startsWith("SQLite format 3"));
    // By the time the empty chunk has been returned, the copy is gone from the disk.
    EXPECT_FALSE(QFile::exists(copy));
}
