// The update download against a fake DownloadService over TCP: a signed package is checked and
// started with an argument vector; a wrong size, a bad signature or a cancel start nothing. The
// backup download writes its target file only when complete.

#include "app/BarraTarefasProgresso.h"
#include "core/UpdateDownloader.h"

#include "rpc/RpcServer.h"
#include "rpc/RpcTcpChannel.h"
#include "rpc/RpcTcpListener.h"
#include "rpc/RpcValue.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>

#include <sodium.h>

#include <atomic>

namespace {

// A fresh libsodium signing pair. The buffers are sized in advance because the library writes
// fixed lengths through raw pointers and cannot grow them.
struct KeyPair
{
    QByteArray pub{crypto_sign_PUBLICKEYBYTES, '\0'};
    QByteArray sec{crypto_sign_SECRETKEYBYTES, '\0'};
    KeyPair()
    {
        // sodium_init() returns 0 the first time and 1 when it has already run, so a second pair
        // in the same process is no failure; a negative value is.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(reinterpret_cast<uchar *>(pub.data()), reinterpret_cast<uchar *>(sec.data()));
    }
    // Builds the package layout the downloader expects: the detached signature first, the payload
    // straight after it. With the 64-byte signature, the 3503 bytes of `Installer` become a
    // package of 3567.
    QByteArray sign(const QByteArray &payload) const
    {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<uchar *>(sig.data()), nullptr,
                             reinterpret_cast<const uchar *>(payload.constData()), quint64(payload.size()),
                             reinterpret_cast<const uchar *>(sec.constData()));
        return sig + payload;
    }
};

// Hands out `package` in chunks of `chunk` bytes, announcing `announced` as the file size.
class FakeDownloadServer
{
public:
    QByteArray package;
    qint64 announced = -1; // -1: the real size
    int chunk = 1000;
    // The counters are atomic because the handlers run while the test's thread is blocked in
    // `run`, so on another thread than the one that reads them.
    std::atomic<int> requests{0};
    std::atomic<int> clockReads{0};

    // The order matters: the services are registered before the listener opens, and the channel is
    // made last because its port is known only after listening on port 0. The handlers capture
    // `this`, so the object must stay where it was built.
    FakeDownloadServer()
    {
        auto service = std::make_shared<TRpcService>();
        service->addOperation(QStringLiteral("Update"), [this](TRpcCall &call) {
            ++requests;
            const qint64 seq = call.in().asInteger(QStringLiteral("Sequence"));
            // Sequence counts from 1. For a 3567-byte package, 1 gives bytes 0 to 999, 4 starts at
            // 3000 and gives the last 567, and 5 starts past the end and gives an empty array,
            // which tells the client that no more data follows.
            call.setOut(QStringLiteral("FileData"), RpcValue::fromBinary(package.mid((seq - 1) * chunk, chunk)));
            call.setOut(QStringLiteral("FileSize"), RpcValue::fromInt64(announced >= 0 ? announced : package.size()));
        });
        service->addOperation(QStringLiteral("Backup"), [this](TRpcCall &call) {
            ++requests;
            // The backup operation has its own shape: a 64-bit Sequence, a boolean result, and the
            // data under "FilaData" instead of "FileData". The names are part of the call, so they
            // must stay spelled as they are.
            const qint64 seq = call.in().asInt64(QStringLiteral("Sequence"));
            call.setResult(RpcValue::fromBoolean(true));
            call.setOut(QStringLiteral("FilaData"), RpcValue::fromBinary(package.mid((seq - 1) * chunk, chunk)));
            call.setOut(QStringLiteral("FileSize"), RpcValue::fromInt64(announced >= 0 ? announced : package.size()));
        });
        m_server.registerService(QStringLiteral("LibRO"), QStringLiteral("DownloadService"), service);
        auto dataSnap = std::make_shared<TRpcService>();
        // Answers with a fixed time and counts the calls, so that the backup test can tell that
        // the server's clock was asked.
        dataSnap->addOperation(QStringLiteral("GetServerDateTime"), [this](TRpcCall &call) {
            ++clockReads;
            call.setResult(RpcValue::fromDateTime(TDateTime(46000.5)));
        });
        m_server.registerService(QStringLiteral("LibRO"), QStringLiteral("DataSnapService"), dataSnap);
        m_listener.listen(QHostAddress::LocalHost, 0);
        TRpcTcpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = m_listener.serverPort();
        channel = std::make_unique<TRpcTcpChannel>(s);
        channel->activate();
    }

    // The listener refers to the server, so it is declared after it. Members are destroyed in
    // reverse order: the channel goes first, then the listener, then the server it uses.
    TRpcServer m_server;
    TRpcTcpListener m_listener{m_server};
    std::unique_ptr<TRpcTcpChannel> channel;
};

// What one download did, filled in by `run` on the download's thread. The tests look at it after
// `run` has waited for that thread to end, and so read it without the lock.
struct Outcome
{
    QMutex mutex;
    QString error;
    bool success = false;
    bool aborted = false;
    QList<int> progress;
    QString started;
    QStringList args;
    QByteArray startedBytes;
};

// Runs one download to its end and records every signal in `o`. The launcher is replaced, so
// nothing is executed: program, arguments and file content are noted, and true reports a
// successful start.
void run(TDownloader &d, Outcome &o, bool cancelAfterFirstChunk = false)
{
    d.SetArgumentos({QStringLiteral("-comercial")});
    d.SetLauncher([&o](const QString &program, const QStringList &args) {
        QFile f(program);
        f.open(QIODevice::ReadOnly);
        o.started = program;
        o.args = args;
        // Read at the moment of the launch, so the recorded bytes are those that would have been
        // executed.
        o.startedBytes = f.readAll();
        return true;
    });
    // Direct connections: the outcome is recorded on the download's thread.
    QObject::connect(
        &d, &TBaseDownloader::progresso, &d,
        [&, cancelAfterFirstChunk](int p) {
            QMutexLocker l(&o.mutex);
            o.progress << p;
            // The abort is set from within the signal, before the download's thread can go on to
            // ask for the next chunk.
            if (cancelAfterFirstChunk)
                d.SetAbort(true);
        },
        Qt::DirectConnection);
    // `d` belongs to the test's thread, which is blocked in wait() below. A queued connection
    // would not be delivered before that wait ends, and the outcome would look empty.
    QObject::connect(
        &d, &TBaseDownloader::erro, &d, [&](const QString &e) { o.error = e; }, Qt::DirectConnection);
    QObject::connect(
        &d, &TBaseDownloader::sucesso, &d, [&] { o.success = true; }, Qt::DirectConnection);
    QObject::connect(
        &d, &TBaseDownloader::abortado, &d, [&] { o.aborted = true; }, Qt::DirectConnection);
    d.start();
    ASSERT_TRUE(d.wait(30'000));
}

// 3503 bytes whose end differs from the rest, so a lost or repeated tail shows in a comparison.
// Signed, the length is no multiple of the 1000-byte chunk, which makes the last chunk a short
// one.
const QByteArray Installer = QByteArray(3500, 'i') + QByteArray("fim");

} // namespace

TEST(UpdateDownloader, SignedPackageIsCheckedAndStartedWithTheProgramsArguments)
{
    KeyPair key;
    FakeDownloadServer server;
    server.package = key.sign(Installer);
    TDownloader d(TRpcMessage(), *server.channel);
    d.SetChavePublica(key.pub);
    Outcome o;
    run(d, o);

    EXPECT_TRUE(o.success) << o.error.toStdString();
    EXPECT_EQ(o.startedBytes, Installer);
    // `run` set the first argument; the downloader appends "/silent" for the installer.
    EXPECT_EQ(o.args, (QStringList{"-comercial", "/silent"}));
    EXPECT_EQ(o.progress.last(), 100);
    EXPECT_EQ(server.requests, 5); // four chunks and the empty one past the end
    // Checks the bits for other users alone; the group's bits are not looked at.
    EXPECT_EQ(QFile(o.started).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
}

TEST(UpdateDownloader, WrongSizeOrBadSignatureStartsNothing)
{
    KeyPair key, other;
    struct Case
    {
        const char *name;
        QByteArray package;
        qint64 announced;
        QString error;
    };
    const QString falha = QStringLiteral("Não foi possível fazer o download.");
    // A signed package has 3567 bytes: announcing 2000 is exceeded on the way, and 9000 is still
    // not reached when the empty chunk comes. The last two rows have the right size and so get as
    // far as the signature check. Byte 100 lies behind the 64 signature bytes, so the replacement
    // alters the payload and keeps the length.
    const Case cases[] = {
        {"more bytes than announced", key.sign(Installer), 2000, falha},
        {"fewer bytes than announced", key.sign(Installer), 9000, falha},
        {"announced size zero", QByteArray(), 0, falha},
        {"signed by another key", other.sign(Installer), -1,
         QStringLiteral("O instalador recebido não tem uma assinatura válida.")},
        {"tampered after signing", key.sign(Installer).replace(100, 1, "X"), -1,
         QStringLiteral("O instalador recebido não tem uma assinatura válida.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDownloadServer server;
        server.package = c.package;
        server.announced = c.announced;
        TDownloader d(TRpcMessage(), *server.channel);
        // The trusted key is the same for each row, so a package signed with `other` is well
        // formed but not accepted.
        d.SetChavePublica(key.pub);
        Outcome o;
        run(d, o);
        EXPECT_FALSE(o.success);
        EXPECT_EQ(o.error, c.error);
        EXPECT_TRUE(o.started.isEmpty());
    }
}

// A station's own key: "orbenta-server keygen" makes it, "sign-client" signs the installer, and a
// client trusting the public half (the connection file's "ChaveAtualizacao") starts the package.
TEST(UpdateDownloader, PackageSignedWithTheStationsKeyIsStarted)
{
    QTemporaryDir dir;
    // Runs one command of the server program to its end and returns its exit code, or -1 after a
    // crash. Standard output is handed over if the caller asks for it.
    const auto server = [](const QStringList &args, QByteArray *output = nullptr) {
        QProcess p;
        p.start(QStringLiteral(ORBENTA_SERVER_EXE), args);
        p.waitForFinished(30'000);
        if (output)
            *output = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    const QString key = dir.filePath(QStringLiteral("station.key"));
    const QString installer = dir.filePath(QStringLiteral("installer.sh"));
    const QString package = dir.filePath(QStringLiteral("client.pkg"));
    {
        // The inner scope closes the file, which writes out its buffer before "sign-client" reads
        // it.
        QFile f(installer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Installer);
    }
    QByteArray output;
    ASSERT_EQ(server({"keygen", "--out", key}, &output), 0);
    EXPECT_EQ(QFile(key).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QFile pubFile(key + QStringLiteral(".pub"));
    ASSERT_TRUE(pubFile.open(QIODevice::ReadOnly));
    const QString pub = QString::fromLatin1(pubFile.readAll().trimmed());
    // "keygen" prints the setting ready to be copied into the connection file, with the same
    // public key that it wrote to the ".pub" file.
    EXPECT_TRUE(output.contains("ChaveAtualizacao=" + pub.toLatin1()));
    EXPECT_EQ(server({"keygen", "--out", key}), 1); // never overwrites a key
    ASSERT_EQ(server({"sign-client", "--key", key, "--package", installer, "--out", package}), 0);

    FakeDownloadServer fake;
    QFile pkg(package);
    ASSERT_TRUE(pkg.open(QIODevice::ReadOnly));
    fake.package = pkg.readAll();
    TDownloader d(TRpcMessage(), *fake.channel);
    d.SetChavePublica(TDownloader::ChaveConfigurada(pub));
    Outcome o;
    run(d, o);
    EXPECT_TRUE(o.success) << o.error.toStdString();
    // Equal to the installer without the signature in front: the package is unpacked before it is
    // started.
    EXPECT_EQ(o.startedBytes, Installer);

    // A key file others may read is no longer the station's alone: nothing is signed with it.
    QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_EQ(server({"sign-client", "--key", key, "--package", installer, "--out", package + "2"}), 1);
    EXPECT_FALSE(QFile::exists(package + "2"));
}

// `run` aborts in the first progress signal. The download must then end as cancelled, without
// success, and with one request counted instead of the five a full run makes.
TEST(UpdateDownloader, CancelStopsBeforeTheNextChunk)
{
    KeyPair key;
    FakeDownloadServer server;
    server.package = key.sign(Installer);
    TDownloader d(TRpcMessage(), *server.channel);
    d.SetChavePublica(key.pub);
    Outcome o;
    run(d, o, true);
    EXPECT_TRUE(o.aborted);
    EXPECT_FALSE(o.success);
    EXPECT_TRUE(o.started.isEmpty());
    EXPECT_EQ(server.requests, 1);
}

TEST(UpdateDownloader, TrustedKeyIsTheConfiguredOneElseTheReleaseKey)
{
    EXPECT_EQ(TDownloader::ChavePublicaAtualizacao.size(), crypto_sign_PUBLICKEYBYTES);
    EXPECT_EQ(TDownloader::ChaveConfigurada(QString()), TDownloader::ChavePublicaAtualizacao);
    const KeyPair station;
    // The configured key is hexadecimal text, and blanks around it are tolerated. An empty
    // setting, as above, falls back to the built-in key instead of raising.
    EXPECT_EQ(TDownloader::ChaveConfigurada(QString::fromLatin1(" " + station.pub.toHex() + " ")), station.pub);
    // Three ways to be wrong: too few digits, one byte too many, and the right length with a
    // character that is not hexadecimal. They raise an error and do not fall back to the built-in
    // key, so a typing mistake is noticed.
    for (const QString &bad : {QStringLiteral("abc"), QString::fromLatin1(station.pub.toHex() + "00"),
                               QString::fromLatin1(station.pub.toHex()).replace(0, 1, u'g')})
        EXPECT_THROW(TDownloader::ChaveConfigurada(bad), EValidationError) << qPrintable(bad);
}

// Data goes to a ".temp" file beside the target and gets the target's name once the size is right.
// In the short case 3503 bytes arrive where 9000 were announced: the target must not exist, and
// the partial file stays.
TEST(BackupDownloader, CompleteCopyIsRenamedToTheTargetAndAShortOneLeavesTheTempFile)
{
    const struct
    {
        const char *name;
        qint64 announced;
        bool complete;
    } cases[] = {{"complete", -1, true}, {"fewer bytes than announced", 9000, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("orbenta-backup.db"));
        FakeDownloadServer server;
        // Sent without a signature and with no key set on the downloader: a backup is judged by
        // its size alone here.
        server.package = Installer;
        server.announced = c.announced;
        TDownloader d(TRpcMessage(), *server.channel);
        d.SetDownloadKind(dkBackup);
        d.SetCaminhoArquivo(target);
        Outcome o;
        run(d, o);
        EXPECT_EQ(o.success, c.complete) << o.error.toStdString();
        EXPECT_TRUE(o.started.isEmpty()); // a backup is never started
        EXPECT_GE(server.clockReads, 1);
        if (c.complete) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), Installer);
            EXPECT_FALSE(QFile::exists(target + QStringLiteral(".temp")));
        } else {
            EXPECT_EQ(o.error, QStringLiteral("Não foi possível fazer o download."));
            EXPECT_FALSE(QFile::exists(target));
            EXPECT_TRUE(QFile::exists(target + QStringLiteral(".temp")));
        }
    }
}

// The task-bar progress is the launcher entry's "Update" signal; without a session bus (as in
// the tests) nothing is sent and nothing fails.
TEST(BarraTarefas, ProgressIsTheLauncherEntrysUpdateSignal)
{
    const QDBusMessage m = TBarraTarefasProgresso::Mensagem(QStringLiteral("orbenta.desktop"), 40, true);
    EXPECT_EQ(m.type(), QDBusMessage::SignalMessage);
    EXPECT_EQ(m.interface(), QStringLiteral("com.canonical.Unity.LauncherEntry"));
    EXPECT_EQ(m.member(), QStringLiteral("Update"));
    ASSERT_EQ(m.arguments().size(), 2);
    EXPECT_EQ(m.arguments()[0].toString(), QStringLiteral("application://orbenta.desktop"));
    const QVariantMap props = m.arguments()[1].toMap();
    EXPECT_DOUBLE_EQ(props.value(QStringLiteral("progress")).toDouble(), 0.4);
    EXPECT_TRUE(props.value(QStringLiteral("progress-visible")).toBool());
    // A percentage above 100 is held at the full bar: 130 gives 1.0, not 1.3.
    EXPECT_DOUBLE_EQ(TBarraTarefasProgresso::Mensagem(QStringLiteral("x.desktop"), 130, false)
                         .arguments()[1]
                         .toMap()
                         .value(QStringLiteral("progress"))
                         .toDouble(),
                     1.0);

    // Goes through the real sending path, where the test is simply that both calls return.
    TBarraTarefasProgresso barra;
    barra.SetProgresso(50);
    barra.Ocultar();
}
