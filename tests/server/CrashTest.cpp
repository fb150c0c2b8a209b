// The executable killed with SIGKILL in the middle of a large ApplyDeltas: after a restart the
// database holds all of that apply or none of it, and is sound. And the executable under an
// address-space limit, which many large announced requests must not make it exceed.

#include "ServerTestSupport.h"

#include "base/Guid.h"
#include "data/DataPacket.h"
#include "data/Delta.h"
#include "rpc/RpcErrors.h"
#include "rpc/RpcTcpChannel.h"

#include <QCborArray>
#include <QCborMap>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtEndian>

#include <csignal>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written to the password file that init reads and sent again in the login of TWorkstation, so
// both sides must use this one constant.
const QString kPassword = QStringLiteral("Senha da queda");

// One orbenta-server process on a SQLite file of its own.
class TServerProcess
{
public:
    explicit TServerProcess(QString database) : m_database(std::move(database)) {}
    // A failed ASSERT leaves the test early, and the server would otherwise outlive it. The wait
    // lets the killed process be reaped before the QProcess member is destroyed.
    ~TServerProcess()
    {
        if (m_serve.state() != QProcess::NotRunning) {
            m_serve.kill();
            m_serve.waitForFinished(10'000);
        }
    }

    // Runs the executable to completion in a QProcess of its own, apart from the one that serves.
    // A failed start, more than 60 s or a nonzero exit code gives false; output then holds what
    // the process wrote to either stream, for the failure message.
    static bool init(const QString &database, const QString &passwordFile, QString &output)
    {
        QProcess init;
        init.setProcessChannelMode(QProcess::MergedChannels);
        init.start(QStringLiteral(ORBENTA_SERVER_EXE),
                   {QStringLiteral("init"), QStringLiteral("--database"), QStringLiteral("sqlite:") + database,
                    QStringLiteral("--admin-password-file"), passwordFile});
        const bool ok = init.waitForFinished(60'000) && init.exitCode() == 0;
        output = QString::fromUtf8(init.readAll());
        return ok;
    }

    // The process's address space is limited to this many bytes (as "ulimit -v" does).
    void limitAddressSpace(rlim_t bytes)
    {
        // The modifier runs in the child between fork and exec, so the limit binds the server and
        // leaves the test process alone. It has to be set before start(), and only calls permitted
        // after a fork belong in it.
        m_serve.setChildProcessModifier([bytes] {
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_AS, &limit);
        });
    }

    bool running() const { return m_serve.state() == QProcess::Running; }

    // Starts serving on a free loopback port; 0 when it did not come up.
    quint16 start()
    {
        m_serve.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 leaves the choice to the system, so the real port is known only from the line the
        // server prints.
        m_serve.start(QStringLiteral(ORBENTA_SERVER_EXE),
                      {QStringLiteral("serve"), QStringLiteral("--database"), QStringLiteral("sqlite:") + m_database,
                       QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
        if (!m_serve.waitForStarted())
            return 0;
        static const QRegularExpression portLine(QStringLiteral("on 127\\.0\\.0\\.1:(\\d+)"));
        // Up to 300 waits of 100 ms, about 30 s. The text is gathered in m_output because the line
        // may come after several reads, and it is searched before the state is checked, so a port
        // already printed is still found.
        for (int i = 0; i < 300; ++i) {
            if (const auto m = portLine.match(m_output); m.hasMatch())
                return quint16(m.captured(1).toUInt());
            if (m_serve.state() == QProcess::NotRunning)
                break;
            m_serve.waitForReadyRead(100);
            m_output += QString::fromUtf8(m_serve.readAll());
        }
        return 0;
    }

    void killHard()
    {
        ::kill(static_cast<pid_t>(m_serve.processId()), SIGKILL);
        // Once the wait has reaped the process, it no longer holds the database when a second
        // server opens the file, and the destructor finds nothing left to kill.
        m_serve.waitForFinished(30'000);
    }

    // Unlike SIGKILL, this signal can be handled by the process. The wait gives it up to 30 s to
    // end before the caller reads the database.
    void stop()
    {
        ::kill(static_cast<pid_t>(m_serve.processId()), SIGTERM);
        m_serve.waitForFinished(30'000);
    }

    // Only start() adds to this text, so it serves to explain a failed start; what the server
    // prints after start() has returned is not in it.
    const QString &output() const { return m_output; }

private:
    QString m_database;
    QProcess m_serve;
    QString m_output;
};

// A logged-in workstation working in the server's first company.
class TWorkstation
{
public:
    explicit TWorkstation(quint16 port)
    {
        TRpcTcpSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        settings.autoReconnect = false;
        m_channel = std::make_unique<TRpcTcpChannel>(settings);
        m_channel->activate();
        TRpcParams login;
        login.add(QStringLiteral("NomeUsuario"), RpcValue::fromString(QStringLiteral("admin")))
            .add(QStringLiteral("Senha"), RpcValue::fromString(kPassword))
            .add(QStringLiteral("ModuloID"), RpcValue::fromInteger(8))
            .add(QStringLiteral("NomeComputador"), RpcValue::fromString(QStringLiteral("ESTUDIO-3")))
            .add(QStringLiteral("VersaoCliente"), RpcValue::fromString(QStringLiteral(ORBENTA_VERSION)));
        // The reply's user record lists the companies, and the first one's id goes into the
        // company switch below. With an empty list the Qt accessors yield an undefined value, and
        // the id becomes an empty string.
        const QCborMap user = call(kNevra, QStringLiteral("NevraLoginService"), QStringLiteral("Login2"), login)
                                  .asRecord(QStringLiteral("Usuario"));
        const QString company = user.value(QStringLiteral("AvailableCompanies"))
                                    .toArray()
                                    .at(0)
                                    .toMap()
                                    .value(QStringLiteral("CompanyID"))
                                    .toString();
        TRpcParams empresa;
        empresa.add(QStringLiteral("EmpresaID"), RpcValue::fromString(company));
        call(kNevra, QStringLiteral("AdminService"), QStringLiteral("TrocarEmpresa"), empresa);
    }

    TRpcParams call(const QString &library, const QString &iface, const QString &op, const TRpcParams &in = {})
    {
        return m_channel->call(m_message, library, iface, op, in);
    }
    // Returns a handle without waiting for the answer, unlike call(), so the test can watch the
    // log and kill the server while the request is being worked on.
    std::shared_ptr<TRpcPendingCall> send(const QString &library, const QString &iface, const QString &op,
                                          const TRpcParams &in)
    {
        return m_channel->send(m_message, library, iface, op, in);
    }
    void drop() { m_channel->deactivate(); }

    // The models the server holds for the session's company, with their field definitions.
    TColumnStore models()
    {
        TRpcParams in;
        in.add(QStringLiteral("ProviderName"), RpcValue::fromString(QStringLiteral("dspModelo")))
            .add(QStringLiteral("Count"), RpcValue::fromInteger(-1))
            .add(QStringLiteral("Options"), RpcValue::fromInteger(0))
            .add(QStringLiteral("CommandText"), RpcValue::fromString(QString()))
            .add(QStringLiteral("Params"), RpcValue::fromBinary(QByteArray()))
            .add(QStringLiteral("OwnerData"), RpcValue::fromString(QString()));
        // The result is an encoded data packet. The crash test relies on its field definitions
        // being there although a new database has no models.
        return TDataPacket::decode(call(kLibRO, QStringLiteral("DataSnapService"), QStringLiteral("AS_GetRecords"), in)
                                       .asBinary(QStringLiteral("Result")));
    }

private:
    std::unique_ptr<TRpcTcpChannel> m_channel;
    // One Guid for the life of the workstation: the same message object goes with the login and
    // with the later calls.
    TRpcMessage m_message{Guid::create()};
};

// Builds one delta of inserts and wraps it as the single item of the delta array. With rows =
// 40'000 it holds 40'000 changes, numbered from 1, and each gets a Guid of its own as CODIGO.
TRpcParams applyOfNewModels(const TFieldDefs &defs, int rows)
{
    TDelta d;
    d.fields = defs;
    for (int r = 0; r < rows; ++r) {
        // One value for each field, in the order of the definitions; fields other than the two
        // named below keep a default TVariant.
        std::vector<TVariant> values(defs.size());
        for (int i = 0; i < defs.size(); ++i) {
            if (defs[i].name == u"CODIGO")
                values[i] = TVariant(Guid::create());
            else if (defs[i].name == u"DESCRICAO")
                values[i] = TVariant(QStringLiteral("Modelo de carga %1").arg(r));
        }
        d.changes.push_back({TUpdateKind::ukInsert, r + 1, {}, {}, std::move(values)});
    }
    QCborMap item;
    item.insert(QStringLiteral("Delta"), RpcValue::fromBinary(d.encode()));
    item.insert(QStringLiteral("OwnerData"), RpcValue::fromString(QString()));
    item.insert(QStringLiteral("Provider"), RpcValue::fromString(QStringLiteral("dspModelo")));
    TRpcParams in;
    in.add(QStringLiteral("ADeltaArray"), QCborArray{item}).add(QStringLiteral("MaxErrors"), RpcValue::fromInteger(0));
    return in;
}

// A missing file counts as empty, since the log need not exist yet. A new QFileInfo on each call
// matters to the polling loop, because one object may keep a cached size.
qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

struct TDatabaseState
{
    QString integrity;
    // Stays -1 when the count cannot be read, which equals neither 0 nor the number of rows sent,
    // so an unreadable database does not pass as one that stored nothing.
    int models = -1;
};

// Read beside the server, straight from the file.
TDatabaseState stateOf(const QString &database)
{
    const QString name = QStringLiteral("crash-check-") + Guid::createHex();
    TDatabaseState state;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                state.integrity = q.value(0).toString();
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM MODELOS")) && q.next())
                state.models = q.value(0).toInt();
        }
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed; the inner
    // block above ends the life of both first.
    QSqlDatabase::removeDatabase(name);
    return state;
}

} // namespace

TEST(Crash, AServerKilledDuringALargeApplyKeepsAllOfItOrNone)
{
    if (TTestBackend::postgresRequested())
        GTEST_SKIP() << "runs the executable on SQLite; covered by the plain run";
    // The apply must still be running at the kill: when it finished first (a fast machine),
    // the next attempt is twice as large.
    bool killedDuringApply = false;
    // Row counts run 40'000, 80'000, 160'000. Each attempt gets a new folder and database, so the
    // count at the end comes from that attempt alone.
    for (int attempt = 0, rows = 40'000; attempt < 3 && !killedDuringApply; ++attempt, rows *= 2) {
        SCOPED_TRACE(rows);
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("orbenta.db"));
        const QString passwordFile = dir.filePath(QStringLiteral("senha"));
        {
            QFile f(passwordFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kPassword.toUtf8() + '\n');
        }
        QString initOutput;
        ASSERT_TRUE(TServerProcess::init(database, passwordFile, initOutput)) << initOutput.toStdString();

        auto serve = std::make_unique<TServerProcess>(database);
        const quint16 port = serve->start();
        ASSERT_NE(port, 0) << serve->output().toStdString();
        TWorkstation client(port);
        // Built in full before the log is measured, so the time spent encoding thousands of rows
        // is not part of the watched period.
        const TRpcParams request = applyOfNewModels(client.models().fieldDefs(), rows);

        // The open transaction spills its pages into the write-ahead log long before it commits:
        // a log grown by half a megabyte means the apply is under way.
        const QString wal = database + QStringLiteral("-wal");
        // Measured after the login and the company switch, so what they wrote to the log does not
        // count as growth.
        const qint64 before = fileSize(wal);
        const auto pending =
            client.send(kLibRO, QStringLiteral("DataSnapService"), QStringLiteral("ApplyDeltas"), request);
        QElapsedTimer timer;
        timer.start();
        while (!pending->isDone() && fileSize(wal) < before + 512 * 1024 && timer.elapsed() < 120'000)
            QThread::msleep(2);
        // Sampled once, before the kill. A reply that arrives between this line and the kill
        // counts as unanswered, and the check for all or none still holds for it.
        const bool answered = pending->isDone();
        if (answered) {
            EXPECT_NO_THROW(pending->result()) << "the apply failed instead of storing";
        }
        serve->killHard();
        client.drop();
        // The call cannot complete normally once the server is gone; waiting here settles it
        // before the next server starts.
        pending->wait(30'000);
        killedDuringApply = !answered;
        serve.reset();

        // The restarted server recovers the file and serves on it.
        auto again = std::make_unique<TServerProcess>(database);
        const quint16 port2 = again->start();
        ASSERT_NE(port2, 0) << again->output().toStdString();
        TWorkstation after(port2);
        EXPECT_NO_THROW(after.call(kNevra, QStringLiteral("AdminService"), QStringLiteral("Ping")));
        after.drop();
        // The server ends before the file is read, so the check sees what is stored with no other
        // process at work on it.
        again->stop();

        const TDatabaseState state = stateOf(database);
        EXPECT_EQ(state.integrity, QStringLiteral("ok"));
        // For 40'000 rows, 0 and 40'000 pass, while 17'000 would mean a torn apply. A count of 0
        // is possible only because init leaves the table without models.
        EXPECT_TRUE(state.models == 0 || state.models == rows) << state.models << " of " << rows << " rows stored";
        if (answered) {
            EXPECT_EQ(state.models, rows) << "the apply was answered, so it was stored";
        }
    }
    EXPECT_TRUE(killedDuringApply) << "every apply finished before the kill";
}

// 40 connections announce the largest request (64 MiB) and send a part of it: reserving what they
// announce would pass a 3 GB address space; the server keeps going and serves a login.
TEST(Crash, AServerUnderAMemoryLimitSurvivesManyLargeAnnouncedRequests)
{
    if (TTestBackend::postgresRequested())
        GTEST_SKIP() << "runs the executable on SQLite; covered by the plain run";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow memory, so no "
                    "address-space limit can hold it; covered by the plain run";
#endif
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("orbenta.db"));
    const QString passwordFile = dir.filePath(QStringLiteral("senha"));
    {
        QFile f(passwordFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kPassword.toUtf8() + '\n');
    }
    QString initOutput;
    ASSERT_TRUE(TServerProcess::init(database, passwordFile, initOutput)) << initOutput.toStdString();
    TServerProcess serve(database);
    // The rlim_t operand makes the product 3'221'225'472, which would overflow an int. The limit
    // must come before start() to reach the child.
    serve.limitAddressSpace(rlim_t(3) * 1024 * 1024 * 1024);
    const quint16 port = serve.start();
    ASSERT_NE(port, 0) << serve.output().toStdString();

    QByteArray start(4, '\0');
    // The length prefix is four bytes, high byte first: 64 MiB is 0x04000000, sent as 04 00 00 00.
    qToBigEndian<quint32>(64u * 1024 * 1024, start.data());
    // Past 4 MiB the server's readers map their buffers (32 MiB of address space each).
    const QByteArray part = start + QByteArray(6 * 1024 * 1024, 'x');
    std::vector<int> greedy;
    for (int i = 0; i < 40; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to), 0);
        for (qsizetype done = 0; done < part.size();) {
            // send() may take only a part, so the loop goes on from done. MSG_NOSIGNAL turns a
            // connection closed by the server into an error return; SIGPIPE would end the test
            // process.
            const ssize_t n = ::send(fd, part.constData() + done, size_t(part.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            done += n;
        }
        // The sockets stay open until after the login below, so the partial requests are pending
        // together.
        greedy.push_back(fd);
    }
    QThread::msleep(500); // read by the server meanwhile
    EXPECT_TRUE(serve.running()) << serve.output().toStdString();
    TWorkstation client(port); // logs in
    EXPECT_NO_THROW(client.models());
    for (const int fd : greedy)
        ::close(fd);
    // Forty connections dropped in the middle of a message must not end the server either.
    EXPECT_TRUE(serve.running());
}
