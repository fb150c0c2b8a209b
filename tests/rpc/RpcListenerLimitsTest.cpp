// What one TCP client, plain or TLS, may cost the server: a client that does not read its answers, one
// that trickles a request, requests announced larger than what arrives, and requests pipelined
// without waiting for their answers. The well-behaved client beside them is served throughout.

#include "RpcTestServer.h"

#include "rpc/RpcCodec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <QSslSocket>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

enum class TTransport { Plain, Tls };

// A raw loopback client that writes what a test tells it and reads only when asked, over plain
// TCP or TLS. A TLS client's socket reads nothing while no call of it waits (its own read buffer
// is as small as the kernel's when one is given).
class TRawClient
{
public:
    explicit TRawClient(quint16 port, int receiveBuffer = 0, TTransport transport = TTransport::Plain)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        if (transport == TTransport::Plain)
            return;
        m_tls = std::make_unique<QSslSocket>();
        m_tls->setPeerVerifyMode(QSslSocket::VerifyNone);
        if (receiveBuffer > 0)
            m_tls->setReadBufferSize(receiveBuffer);
        const int fd = std::exchange(m_fd, -1);
        if (!m_tls->setSocketDescriptor(fd)) {
            ::close(fd);
            m_tls.reset();
            return;
        }
        m_tls->startClientEncryption();
        if (!m_tls->waitForEncrypted(10'000))
            m_tls.reset();
    }
    ~TRawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool connected() const { return m_fd >= 0 || m_tls; }

    // Writes what the server takes within the time; true when all of it went.
    bool write(const QByteArray &bytes, int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        if (m_tls) {
            m_tls->write(bytes);
            while (tlsPending() > 0 && timer.elapsed() < timeoutMs && m_tls->state() == QAbstractSocket::ConnectedState)
                m_tls->waitForBytesWritten(20);
            return tlsPending() == 0 && m_tls->state() == QAbstractSocket::ConnectedState;
        }
        qsizetype done = 0;
        while (done < bytes.size() && timer.elapsed() < timeoutMs) {
            const ssize_t n =
                ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += n;
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{m_fd, POLLOUT, 0};
                ::poll(&p, 1, 20);
            } else {
                break;
            }
        }
        return done == bytes.size();
    }
    bool request(quint64 id, const QString &operation, TRpcParams params = {})
    {
        return write(TRpcCodec::encodeFrame(
            TRpcPacket::request(id, TestLibrary, TestInterface, operation, QStringLiteral("raw"), std::move(params))));
    }
    // True once the server ended the connection (the bytes before the end are dropped).
    bool closedByServer(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        char scratch[65536];
        while (timer.elapsed() < timeoutMs) {
            if (m_tls) {
                if (m_tls->state() != QAbstractSocket::ConnectedState)
                    return true;
                m_tls->waitForReadyRead(20);
                m_tls->readAll();
                continue;
            }
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return true;
        }
        return m_tls && m_tls->state() != QAbstractSocket::ConnectedState;
    }
    // Reads whole frames until count of them came; their packets.
    QList<TRpcPacket> readPackets(int count, int timeoutMs)
    {
        QList<TRpcPacket> packets;
        TRpcFrameReader reader(64 * 1024 * 1024);
        QElapsedTimer timer;
        timer.start();
        while (packets.size() < count && timer.elapsed() < timeoutMs) {
            if (m_tls) {
                if (m_tls->bytesAvailable() == 0 && !m_tls->waitForReadyRead(50))
                    continue;
                reader.append(m_tls->readAll());
            } else {
                pollfd p{m_fd, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                if (reader.readFrom(qintptr(m_fd)) < 0)
                    break;
            }
            while (auto item = reader.next())
                packets.append(TRpcCodec::decode(item->payload));
        }
        return packets;
    }

private:
    qint64 tlsPending() const { return m_tls->bytesToWrite() + m_tls->encryptedBytesToWrite(); }

    int m_fd = -1;
    std::unique_ptr<QSslSocket> m_tls;
};

QByteArray header(quint32 size)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(size, bytes.data());
    return bytes;
}

TRpcParams sizeParam(int size)
{
    TRpcParams params;
    params.add(QStringLiteral("Size"), RpcValue::fromInteger(size));
    return params;
}

// The server of the tests, plain or TLS, with the listener's limits small enough to reach quickly.
struct TLimitedServer : TTestServer
{
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::atomic<int> held{0};
    TTransport transport;

    TLimitedServer(const TRpcListenerLimits &limits, TTransport kind) : transport(kind)
    {
        // Counts the calls running at once.
        service->addOperation(QStringLiteral("Hold"), [this](TRpcCall &call) {
            ++held;
            const int now = ++running;
            for (int seen = mostRunning.load(); now > seen && !mostRunning.compare_exchange_weak(seen, now);) {
            }
            QThread::msleep(ulong(call.in().asInteger(QStringLiteral("Ms"))));
            --running;
        });
        listener = std::make_unique<TRpcTcpListener>(server);
        listener->setLimits(limits);
        if (kind == TTransport::Tls)
            listener->setTls(rpcTestDataFile("test-server.pem"), rpcTestDataFile("test-server.key"));
        listener->listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return listener->serverPort(); }

    // A well-behaved client of the same transport.
    std::unique_ptr<TRpcChannel> goodClient()
    {
        if (transport == TTransport::Plain)
            return makeChannel(TChannelKind::Tcp, *this);
        TRpcTcpSettings settings;
        settings.host = QStringLiteral("localhost");
        settings.port = port();
        settings.tls = true;
        settings.pinnedCertificateFile = rpcTestDataFile("test-server.pem");
        auto channel = std::make_unique<TRpcTcpChannel>(settings);
        channel->setTimeout(10'000);
        return channel;
    }

    bool waitForConnections(int count)
    {
        for (int i = 0; i < 500 && listener->connectionCount() != count; ++i)
            QThread::msleep(10);
        return listener->connectionCount() == count;
    }
};

TRpcListenerLimits smallLimits()
{
    TRpcListenerLimits limits;
    limits.maxQueuedAnswerBytes = 2 * 1024 * 1024;
    limits.maxBufferedRequestBytes = 8 * 1024 * 1024;
    return limits;
}

} // namespace

// Every case runs on plain TCP and on TLS, whose sockets live on the listener's thread.
class RpcListenerLimits : public ::testing::TestWithParam<TTransport>
{
protected:
    void SetUp() override
    {
        if (GetParam() == TTransport::Tls && !QSslSocket::supportsSsl())
            GTEST_SKIP() << "no TLS backend";
    }
};

std::string transportName(const ::testing::TestParamInfo<TTransport> &param)
{
    return param.param == TTransport::Plain ? "Plain" : "Tls";
}

INSTANTIATE_TEST_SUITE_P(, RpcListenerLimits, ::testing::Values(TTransport::Plain, TTransport::Tls), transportName);

TEST_P(RpcListenerLimits, AClientThatDoesNotReadIsDroppedAndHoldsUpNobody)
{
    TLimitedServer server(smallLimits(), GetParam());
    auto good = server.goodClient();
    TRpcMessage message;
    good->call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {});

    TRawClient deaf(server.port(), 4096, GetParam());
    ASSERT_TRUE(deaf.connected());
    for (quint64 id = 1; id <= 16; ++id)
        ASSERT_TRUE(deaf.request(id, QStringLiteral("Big"), sizeParam(512 * 1024)));
    // Events to every connection only queue: the caller goes on while the deaf one's fill up.
    TRpcParams all;
    all.add(QStringLiteral("ProviderName"), RpcValue::fromString(QStringLiteral("X")));
    all.add(QStringLiteral("All"), RpcValue::fromBoolean(true));
    for (int i = 0; i < 20; ++i)
        EXPECT_NO_THROW(good->call(message, TestLibrary, TestInterface, QStringLiteral("Push"), all));

    EXPECT_TRUE(server.waitForConnections(1)) << "the client that reads nothing is still connected";
    EXPECT_NO_THROW(good->call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {}));
}

// A client that takes nothing of an answer larger than the kernel buffers is dropped after the
// write time-out, though that answer alone is within the queue's bound.
TEST_P(RpcListenerLimits, AClientThatTakesNothingForTheWriteTimeOutIsDropped)
{
    TRpcListenerLimits limits = smallLimits();
    limits.writeStallMs = 300;
    TLimitedServer server(limits, GetParam());
    TRawClient deaf(server.port(), 4096, GetParam());
    ASSERT_TRUE(deaf.request(1, QStringLiteral("Big"), sizeParam(12 * 1024 * 1024)));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(server.waitForConnections(1));
    EXPECT_TRUE(server.waitForConnections(0));
    EXPECT_GE(timer.elapsed(), 200);
}

TEST_P(RpcListenerLimits, AnAnswerLargerThanTheSocketTakesGoesOutWhole)
{
    TLimitedServer server(smallLimits(), GetParam());
    TRawClient slow(server.port(), 4096, GetParam());
    ASSERT_TRUE(slow.request(7, QStringLiteral("Big"), sizeParam(1024 * 1024)));
    QThread::msleep(100); // the answer waits in the connection's queue meanwhile
    const QList<TRpcPacket> packets = slow.readPackets(1, 10'000);
    ASSERT_EQ(packets.size(), 1);
    EXPECT_EQ(packets[0].requestId, 7u);
    EXPECT_EQ(packets[0].params.asBinary(QStringLiteral("Result")).size(), 1024 * 1024);
}

TEST_P(RpcListenerLimits, ATrickledRequestIsClosedAtItsDeadline)
{
    TRpcListenerLimits limits = smallLimits();
    limits.requestDeadlineMs = 300;
    TLimitedServer server(limits, GetParam());
    TRawClient trickle(server.port(), 0, GetParam());
    ASSERT_TRUE(trickle.write(header(100)));
    bool closed = false;
    for (int i = 0; i < 60 && !closed; ++i) {
        trickle.write(QByteArray(1, 'x')); // a byte every 50 ms: never idle, never whole
        closed = trickle.closedByServer(50);
    }
    EXPECT_TRUE(closed);
}

// Connections that never log in hold nothing for long: a further one beyond the bound of an
// address closes the oldest of them, and each is closed at its login deadline. One that logged
// in stays.
TEST_P(RpcListenerLimits, ConnectionsWithoutALoginAreBoundedPerAddressAndByTheirDeadline)
{
    TRpcListenerLimits limits = smallLimits();
    // Long enough for six TLS handshakes on a slow machine (two loaded cores under the
    // sanitizers), which count against the deadline too.
    limits.loginDeadlineMs = 1500;
    limits.maxAwaitingLoginPerAddress = 4;
    TLimitedServer server(limits, GetParam());
    server.service->addOperation(QStringLiteral("Entrar"), [&server](TRpcCall &call) {
        server.server.setPeerAuthenticated(call.context().peerId);
    });
    TRawClient member(server.port(), 0, GetParam());
    ASSERT_TRUE(member.request(1, QStringLiteral("Entrar")));
    ASSERT_EQ(member.readPackets(1, 5000).size(), 1);

    // The closings are logged once a minute per address and reason, not once per connection.
    static QMutex linhasMutex;
    static QStringList linhas;
    linhas.clear();
    const QtMessageHandler anterior =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            if (m.startsWith(QLatin1String("closing"))) {
                QMutexLocker lock(&linhasMutex);
                linhas << m;
            }
        });
    std::vector<std::unique_ptr<TRawClient>> idle;
    for (int i = 0; i < 6; ++i) {
        idle.push_back(std::make_unique<TRawClient>(server.port(), 0, GetParam()));
        ASSERT_TRUE(idle.back()->connected());
        QThread::msleep(20); // accepted in this order
    }
    EXPECT_TRUE(idle[0]->closedByServer(2000));
    EXPECT_TRUE(idle[1]->closedByServer(2000));
    EXPECT_FALSE(idle[5]->closedByServer(100)) << "the newest gets in";
    for (std::size_t i = 2; i < idle.size(); ++i)
        EXPECT_TRUE(idle[i]->closedByServer(5000)) << i << ": past its deadline";
    qInstallMessageHandler(anterior);
    {
        QMutexLocker lock(&linhasMutex);
        EXPECT_EQ(linhas.filter(QStringLiteral("without a login")).size(), 1) << linhas.join(u'\n').toStdString();
        EXPECT_EQ(linhas.filter(QStringLiteral("no login within")).size(), 1) << linhas.join(u'\n').toStdString();
    }

    ASSERT_TRUE(member.request(2, QStringLiteral("Echo")));
    EXPECT_EQ(member.readPackets(1, 5000).size(), 1) << "the logged-in connection stays";
}

// Connections closed for an oversized or a malformed request before they logged in are logged
// once a minute per address and reason too, with their count; a logged-in one's is logged each time.
TEST_P(RpcListenerLimits, GarbageFromConnectionsWithoutALoginIsLoggedOnceAMinutePerReason)
{
    TLimitedServer server(smallLimits(), GetParam());
    server.server.setMaxRequestSize(1024);
    server.service->addOperation(QStringLiteral("Entrar"), [&server](TRpcCall &call) {
        server.server.setPeerAuthenticated(call.context().peerId);
    });
    static QMutex linhasMutex;
    static QStringList linhas;
    linhas.clear();
    const QtMessageHandler anterior =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            if (m.startsWith(QLatin1String("closing"))) {
                QMutexLocker lock(&linhasMutex);
                linhas << m;
            }
        });
    const QByteArray malformed = header(4) + QByteArray("\xff\xff\xff\xff", 4);
    for (int i = 0; i < 5; ++i) {
        TRawClient oversized(server.port(), 0, GetParam());
        ASSERT_TRUE(oversized.write(header(quint32(2000 + i)) + QByteArray(2000 + i, 'x')));
        EXPECT_TRUE(oversized.closedByServer(3000)) << i;
        TRawClient garbage(server.port(), 0, GetParam());
        ASSERT_TRUE(garbage.write(malformed));
        EXPECT_TRUE(garbage.closedByServer(3000)) << i;
    }
    for (int i = 0; i < 2; ++i) {
        TRawClient member(server.port(), 0, GetParam());
        ASSERT_TRUE(member.request(1, QStringLiteral("Entrar")));
        ASSERT_EQ(member.readPackets(1, 5000).size(), 1);
        ASSERT_TRUE(member.write(malformed));
        EXPECT_TRUE(member.closedByServer(3000));
    }
    for (int i = 0; i < 100 &&
                    [] {
                        QMutexLocker lock(&linhasMutex);
                        return linhas.size();
                    }() < 4;
         ++i)
        QThread::msleep(10);
    qInstallMessageHandler(anterior);
    QMutexLocker lock(&linhasMutex);
    const QString todas = linhas.join(u'\n');
    EXPECT_EQ(linhas.filter(QStringLiteral("above the limit")).size(), 1) << todas.toStdString();
    EXPECT_EQ(linhas.filter(QStringLiteral("connection(s) of 127.0.0.1")).size(), 2) << todas.toStdString();
    EXPECT_EQ(linhas.filter(QStringLiteral("closing connection 127.0.0.1:")).size(), 2)
        << "the logged-in ones, each time\n"
        << todas.toStdString();
}

// A flood of connections opened and left silent from one address (a station's NAT) never
// closes the login of a client behind it: the silent ones go first, the oldest of them, while a
// connection whose login runs, or that spoke, stays. The silent ones stay bounded all along.
TEST_P(RpcListenerLimits, AFloodOfSilentConnectionsNeverClosesALoginFromTheSameAddress)
{
    TRpcListenerLimits limits = smallLimits();
    limits.loginDeadlineMs = 20'000;
    limits.maxAwaitingLoginPerAddress = 4;
    TLimitedServer server(limits, GetParam());
    server.service->addOperation(QStringLiteral("Entrar"), [&server](TRpcCall &call) {
        server.server.setPeerAuthenticated(call.context().peerId);
    });
    std::vector<std::unique_ptr<TRawClient>> flood;
    const auto floodWith = [&](int count) {
        for (int i = 0; i < count; ++i) {
            flood.push_back(std::make_unique<TRawClient>(server.port(), 0, GetParam()));
            ASSERT_TRUE(flood.back()->connected());
        }
    };
    floodWith(3);
    TRawClient user(server.port(), 0, GetParam());
    TRpcParams slow;
    slow.add(QStringLiteral("Ms"), RpcValue::fromInteger(600));
    ASSERT_TRUE(user.request(1, QStringLiteral("Hold"), slow)); // its login, still running
    for (int i = 0; i < 500 && server.running.load() == 0; ++i)
        QThread::msleep(10);
    ASSERT_EQ(server.running.load(), 1);
    floodWith(12);
    EXPECT_EQ(user.readPackets(1, 5000).size(), 1) << "the running login was not cut";
    floodWith(12); // it spoke: the silent ones still go first
    ASSERT_TRUE(user.request(2, QStringLiteral("Entrar")));
    ASSERT_EQ(user.readPackets(1, 5000).size(), 1) << "it logs in";
    floodWith(8);

    for (std::size_t i = 0; i + 4 < flood.size(); ++i)
        EXPECT_TRUE(flood[i]->closedByServer(3000)) << i;
    EXPECT_TRUE(server.waitForConnections(1 + 4)) << "the logged-in user and the four newest silent ones";
    ASSERT_TRUE(user.request(3, QStringLiteral("Echo")));
    EXPECT_EQ(user.readPackets(1, 5000).size(), 1);
}

// When the server's descriptors run out, accepting waits only until some are free again: a
// workstation that connects afterwards is served.
TEST_P(RpcListenerLimits, AcceptingGoesOnOnceTheDescriptorsThatRanOutAreFreeAgain)
{
    TLimitedServer server(smallLimits(), GetParam());
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const auto openDescriptors = [] {
        return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    };
    rlimit low = before;
    low.rlim_cur = rlim_t(openDescriptors() + 16);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken; // the client ends and, beyond them, what the server would need to accept
    for (int i = 0; i < 64; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            break;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(server.port());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to);
        taken.push_back(fd);
    }
    QThread::msleep(300); // the listener meets the end of its descriptors
    for (const int fd : taken)
        ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);

    auto good = server.goodClient();
    TRpcMessage message;
    EXPECT_NO_THROW(good->call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {}));
}

// Every byte a reader holds counts against the shared bound, the first bytes of a request as
// well: many connections each starting a request cannot hold more than the bound beside it.
TEST_P(RpcListenerLimits, TheFirstBytesOfEveryRequestAreChargedToTheSharedBound)
{
    TRpcListenerLimits limits = smallLimits();
    limits.maxBufferedRequestBytes = 1024 * 1024;
    TLimitedServer server(limits, GetParam());
    std::vector<std::unique_ptr<TRawClient>> starters;
    for (int i = 0; i < 40; ++i) {
        starters.push_back(std::make_unique<TRawClient>(server.port(), 0, GetParam()));
        starters.back()->write(QByteArray(2, '\0'));
    }
    qint64 mostHeld = 0;
    int closed = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000 && closed < 20) {
        closed = 0;
        for (auto &client : starters)
            closed += client->closedByServer(5) ? 1 : 0;
        mostHeld = std::max(mostHeld, server.listener->bufferedRequestBytes());
    }
    EXPECT_GT(mostHeld, 0);
    EXPECT_LE(mostHeld, limits.maxBufferedRequestBytes);
    EXPECT_GE(closed, 20) << "40 readers of 64 KiB do not fit in 1 MiB";
    starters.clear();
    QElapsedTimer back;
    back.start();
    while (server.listener->bufferedRequestBytes() > 0 && back.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_EQ(server.listener->bufferedRequestBytes(), 0);
    auto good = server.goodClient();
    TRpcMessage message;
    EXPECT_NO_THROW(good->call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {}));
}

// A connection costs the server one descriptor (the client's end is the other one here).
TEST_P(RpcListenerLimits, EachConnectionHoldsOneDescriptorOfTheServer)
{
    TLimitedServer server(smallLimits(), GetParam());
    const auto openDescriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size();
    };
    const qsizetype before = openDescriptors();
    std::vector<std::unique_ptr<TRawClient>> clients;
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<TRawClient>(server.port(), 0, GetParam()));
        ASSERT_TRUE(clients.back()->request(quint64(i + 1), QStringLiteral("Echo")));
        ASSERT_EQ(clients.back()->readPackets(1, 5000).size(), 1);
    }
    EXPECT_EQ(server.listener->connectionCount(), 20);
    EXPECT_LE(openDescriptors() - before, 2 * 20 + 2);
}

TEST_P(RpcListenerLimits, LargeRequestsBeyondTheSharedBoundAreRefusedAndTheBoundComesBack)
{
    TLimitedServer server(smallLimits(), GetParam());
    auto good = server.goodClient();
    TRpcMessage message;
    good->call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {});

    // Ten clients send all but the last bytes of 4 MiB requests: no more than the bound of
    // 8 MiB is ever held for them, so most of them are closed while the good client goes on.
    constexpr int Size = 4 * 1024 * 1024;
    std::vector<std::unique_ptr<TRawClient>> greedy;
    for (int i = 0; i < 10; ++i)
        greedy.push_back(std::make_unique<TRawClient>(server.port(), 0, GetParam()));
    qint64 mostHeld = 0;
    for (auto &client : greedy) {
        client->write(header(Size) + QByteArray(Size - 100, 'x'), 1000);
        mostHeld = std::max(mostHeld, server.listener->bufferedRequestBytes());
    }
    std::vector<bool> closed(greedy.size(), false);
    QElapsedTimer timer;
    timer.start();
    while (std::count(closed.begin(), closed.end(), true) < 6 && timer.elapsed() < 20'000) {
        for (size_t i = 0; i < greedy.size(); ++i)
            closed[i] = closed[i] || greedy[i]->closedByServer(10);
        mostHeld = std::max(mostHeld, server.listener->bufferedRequestBytes());
    }
    EXPECT_GE(std::count(closed.begin(), closed.end(), true), 6);
    EXPECT_LE(mostHeld, 8 * 1024 * 1024);
    EXPECT_GT(mostHeld, 0);
    EXPECT_NO_THROW(good->call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {}));

    // Once they are gone, the room they held serves a large request again.
    greedy.clear();
    EXPECT_TRUE(server.waitForConnections(1));
    EXPECT_EQ(server.listener->bufferedRequestBytes(), 0);
    TRpcParams big;
    big.addBinary(QStringLiteral("Data"), QByteArray(6 * 1024 * 1024, 'y'));
    const TRpcParams out = good->call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), big);
    EXPECT_EQ(out.asBinary(QStringLiteral("Data")).size(), 6 * 1024 * 1024);
}

// Large requests streaming in on more connections at once than the server reads in bulk side by
// side: each waits its turn and all are answered whole, and a small call goes through meanwhile.
TEST_P(RpcListenerLimits, LargeRequestsStreamingAtOnceAreAllAnsweredBesideASmallCall)
{
    TLimitedServer server(smallLimits(), GetParam());
    auto good = server.goodClient();
    TRpcMessage message;
    good->call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {});
    constexpr int Clients = 5;
    constexpr int Size = 1024 * 1024;
    std::vector<std::unique_ptr<TRawClient>> senders;
    std::vector<QByteArray> frames;
    for (int i = 0; i < Clients; ++i) {
        senders.push_back(std::make_unique<TRawClient>(server.port(), 0, GetParam()));
        ASSERT_TRUE(senders.back()->connected());
        TRpcParams params;
        params.addBinary(QStringLiteral("Data"), QByteArray(Size, char('a' + i)));
        frames.push_back(TRpcCodec::encodeFrame(TRpcPacket::request(
            quint64(i + 1), TestLibrary, TestInterface, QStringLiteral("Echo"), QStringLiteral("raw"), params)));
    }
    // In turns of 64 KiB, so that every request is half in at once.
    constexpr qsizetype Piece = 64 * 1024;
    for (qsizetype at = 0; at < frames[0].size(); at += Piece) {
        for (int i = 0; i < Clients; ++i)
            ASSERT_TRUE(senders[std::size_t(i)]->write(frames[std::size_t(i)].mid(at, Piece)));
        if (at == 8 * Piece) {
            EXPECT_NO_THROW(good->call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {}));
        }
    }
    for (int i = 0; i < Clients; ++i) {
        const QList<TRpcPacket> packets = senders[std::size_t(i)]->readPackets(1, 20'000);
        ASSERT_EQ(packets.size(), 1) << "client " << i;
        EXPECT_EQ(packets[0].requestId, quint64(i + 1));
        EXPECT_EQ(packets[0].params.asBinary(QStringLiteral("Data")), QByteArray(Size, char('a' + i)));
    }
}

TEST_P(RpcListenerLimits, PipelinedRequestsRunAFewAtATimeAndAllAreAnswered)
{
    TLimitedServer server(smallLimits(), GetParam());
    TRawClient eager(server.port(), 0, GetParam());
    constexpr int Count = 30;
    for (quint64 id = 1; id <= Count; ++id) {
        TRpcParams params;
        params.add(QStringLiteral("Ms"), RpcValue::fromInteger(20));
        ASSERT_TRUE(eager.request(id, QStringLiteral("Hold"), params));
    }
    const QList<TRpcPacket> packets = eager.readPackets(Count, 20'000);
    ASSERT_EQ(packets.size(), Count);
    QSet<quint64> ids;
    for (const TRpcPacket &p : packets) {
        EXPECT_EQ(p.kind, TRpcPacketKind::pkAnswer);
        ids.insert(p.requestId);
    }
    EXPECT_EQ(ids.size(), Count);
    EXPECT_LE(server.mostRunning.load(), 8);
    EXPECT_GE(server.mostRunning.load(), 2); // they still run side by side
}

TEST_P(RpcListenerLimits, RequestsOfAClientThatLeftAreNotRun)
{
    TLimitedServer server(smallLimits(), GetParam());
    {
        TRawClient gone(server.port(), 0, GetParam());
        for (quint64 id = 1; id <= 40; ++id) {
            TRpcParams params;
            params.add(QStringLiteral("Ms"), RpcValue::fromInteger(50));
            ASSERT_TRUE(gone.request(id, QStringLiteral("Hold"), params));
        }
        for (int i = 0; i < 200 && server.held.load() == 0; ++i)
            QThread::msleep(10);
    }
    EXPECT_TRUE(server.waitForConnections(0));
    server.server.waitForDone();
    EXPECT_LE(server.held.load(), 16); // the calls under way when it left, not the 40
}
