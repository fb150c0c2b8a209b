/*
 * Tests of the RPC transport over real sockets, from single frames up to whole client channels.
 * The first tests push encoded frames through a socket pair or a loopback connection and read them
 * back with a frame reader, checking that they arrive whole and that the receive low-water mark
 * returns to 1. The later ones run a channel against a test server, or against a bare socket that
 * misbehaves, and check time-outs, reconnection, login and TLS. Threads, polling loops and
 * blocking waits do the work of an event loop, so each wait has a limit that turns a hang into a
 * failure.
 */
#include "RpcTestServer.h"

#include "rpc/RpcSocketIo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The directory macro must expand to a string literal, because it is joined to the slash at
// compile time.
QString dataFile(const char *name)
{
    return QStringLiteral(ORBENTA_RPC_TEST_DATA "/") + QLatin1String(name);
}

// Short retry delays, starting at 20 ms and held to 100 ms, keep the reconnection tests quick.
TRpcTcpSettings loopback(quint16 port)
{
    TRpcTcpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.reconnectDelayMs = 20;
    s.maxReconnectDelayMs = 100;
    return s;
}

// A port nothing listens on.
quint16 freePort()
{
    // Port 0 lets the system choose. The probe closes as it goes out of scope, so the number
    // returned is one that has just stopped listening.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A connected loopback pair: the accepted socket to read, a descriptor of the other end to write.
struct TLoopbackPair
{
    QTcpServer server;
    QTcpSocket client;
    // Owned by the server as its child object, so it must not be deleted here.
    QTcpSocket *accepted = nullptr;
    int writer = -1;

    TLoopbackPair()
    {
        // A failure at any step leaves accepted null and writer at -1. A constructor cannot use
        // ASSERT, so each test checks accepted before it calls fd().
        if (!server.listen(QHostAddress::LocalHost, 0))
            return;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (client.waitForConnected(5000) && server.waitForNewConnection(5000)) {
            accepted = server.nextPendingConnection();
            // The duplicate lets a test thread write with plain descriptor calls, without touching
            // the socket object, which belongs to the thread that made it. It has its own
            // lifetime, hence the close in the destructor.
            writer = int(rpcDuplicateDescriptor(client.socketDescriptor()));
        }
    }
    ~TLoopbackPair()
    {
        if (writer >= 0)
            ::close(writer);
    }
    int fd() const { return int(accepted->socketDescriptor()); }
    // The number of bytes that must be waiting before the system reports the socket readable; 1 is
    // the usual value. The 0 set beforehand would show a failed query, since it matches neither
    // expectation in the tests.
    int lowWater() const
    {
        int value = 0;
        socklen_t size = sizeof value;
        ::getsockopt(fd(), SOL_SOCKET, SO_RCVLOWAT, &value, &size);
        return value;
    }
};

} // namespace

TEST(RpcSocketIo, AFrameWrittenInPiecesArrivesWholeThroughPartialWrites)
{
    QByteArray a(200'000, Qt::Uninitialized), b(90'000, Qt::Uninitialized);
    // The value depends on the position (i = 5 gives 35 >> 2 = 8), so a write resumed at a wrong
    // offset can show up in the final comparison.
    for (qsizetype i = 0; i < a.size(); ++i)
        a[i] = char(i * 7 >> 2);
    for (qsizetype i = 0; i < b.size(); ++i)
        b[i] = char(i * 13 >> 1);
    const TRpcFrame frame = TRpcCodec::buildFrame(TRpcPacket::answer(9, TRpcParams()
                                                                            .add("A", RpcValue::fromBinary(a))
                                                                            .add("T", RpcValue::fromString("t"))
                                                                            .add("B", RpcValue::fromBinary(b))));
    // More than two pieces are needed, or the test would not cover going on from one large value
    // to the next.
    ASSERT_GT(frame.pieces().size(), 2);
    const QByteArray expected = frame.joined();

    // A non-blocking writer with a small buffer and a slow reader: writes stop inside pieces.
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const int small = 4096;
    ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    QByteArray received;
    // The reader must run during the write: the frame is far larger than the socket buffers, so
    // the writer can only go on as this thread drains them. The test looks at the received bytes
    // again only after the join.
    std::jthread reader([&] {
        char chunk[1000];
        while (received.size() < expected.size()) {
            const ssize_t n = ::read(fds[1], chunk, sizeof chunk);
            if (n <= 0)
                break;
            received.append(chunk, n);
        }
    });
    EXPECT_TRUE(rpcWriteFrame(fds[0], frame, 5000));
    reader.join();
    // Compared inside EXPECT_TRUE so that a failure does not print some 290,000 bytes twice.
    EXPECT_TRUE(received == expected);

    // A peer gone in the middle fails the write instead of waiting.
    ::close(fds[1]);
    // With the default signal handling, a write to a closed peer raises SIGPIPE and ends the
    // process, so getting false here also shows that the signal was held back.
    EXPECT_FALSE(rpcWriteFrame(fds[0], frame, 5000));
    ::close(fds[0]);
}

TEST(RpcSocketIo, AFrameArrivingSlowlyIsReadWholeAndTheSmallOneAfterItAtOnce)
{
    // While a large frame comes in, the reader raises the socket's low-water mark; it must be
    // back at 1 when the frame is whole, or the small frame behind it would never wake anyone.
    TLoopbackPair pair;
    ASSERT_TRUE(pair.accepted);
    const int fd = pair.fd();
    const int writer = pair.writer;

    const QByteArray big = TRpcCodec::encodeFrame(
        TRpcPacket::answer(1, TRpcParams().add("Result", RpcValue::fromBinary(QByteArray(3'000'000, 'q')))));
    const QByteArray small = TRpcCodec::encodeFrame(TRpcPacket::ping(2));
    // Declared after the pair and both buffers, so if an ASSERT returns early, the thread is
    // joined before anything it refers to is destroyed.
    std::jthread sender([&] {
        const qsizetype third = big.size() / 3;
        rpcWriteAll(writer, big.constData(), third, 5000);
        QThread::msleep(100);
        rpcWriteAll(writer, big.constData() + third, third, 5000);
        QThread::msleep(100);
        // The last part is computed from the total, so the remainder of the division by three is
        // sent too. The ping follows without a pause and may reach the reader together with the
        // end of the big frame.
        rpcWriteAll(writer, big.constData() + 2 * third, big.size() - 2 * third, 5000);
        rpcWriteAll(writer, small.constData(), small.size(), 5000);
    });
    TRpcFrameReader reader(20 * 1024 * 1024);
    QList<quint64> ids;
    QElapsedTimer clock;
    clock.start();
    while (ids.size() < 2 && clock.elapsed() < 10'000) {
        // A mark left high would show here: the few bytes of the ping would not make the socket
        // readable, the wait would run out after 2 s, and ids would hold only 1.
        if (!rpcWaitReadable(fd, 2000))
            break;
        ASSERT_GE(reader.readFrom(qintptr(fd)), 0);
        // One read can complete both frames, so the reader is emptied before waiting again;
        // otherwise the loop could wait for bytes it already has.
        while (auto item = reader.next())
            ids.append(TRpcCodec::decode(item->payload).requestId);
    }
    sender.join();
    EXPECT_EQ(ids, (QList<quint64>{1, 2}));
    EXPECT_EQ(pair.lowWater(), 1);
}

TEST(RpcSocketIo, TheSocketObjectReadingOnLowersTheMarkADescriptorReadRaised)
{
    // On the client a caller reads the descriptor and the socket's thread the socket object;
    // whichever finishes a frame leaves the mark at 1.
    TLoopbackPair pair;
    ASSERT_TRUE(pair.accepted);
    QTcpSocket *accepted = pair.accepted;
    const int fd = pair.fd();
    const int writer = pair.writer;
    auto lowWater = [&pair] { return pair.lowWater(); };

    const QByteArray big = TRpcCodec::encodeFrame(
        TRpcPacket::answer(1, TRpcParams().add("Result", RpcValue::fromBinary(QByteArray(2'000'000, 'w')))));
    const QByteArray small = TRpcCodec::encodeFrame(TRpcPacket::ping(2));
    // The same reader serves both ways of reading, because the part of the frame taken from the
    // descriptor has to be continued with what the socket object delivers.
    TRpcFrameReader reader(20 * 1024 * 1024);
    const qsizetype part = 300'000;
    std::jthread first([&] { rpcWriteAll(writer, big.constData(), part, 5000); });
    first.join();
    // Stops as soon as the mark leaves 1, or when nothing more comes for 2 s. The check after the
    // loop tells the two apart and proves that there is a raised mark to lower.
    while (lowWater() == 1 && rpcWaitReadable(fd, 2000))
        ASSERT_GE(reader.readFrom(qintptr(fd)), 0);
    EXPECT_GT(lowWater(), 1);

    std::jthread rest([&] {
        rpcWriteAll(writer, big.constData() + part, big.size() - part, 5000);
        rpcWriteAll(writer, small.constData(), small.size(), 5000);
    });
    QList<quint64> ids;
    QElapsedTimer clock;
    clock.start();
    while (ids.size() < 2 && clock.elapsed() < 10'000) {
        // The result is ignored on purpose: data may already be buffered in the socket object, in
        // which case no new signal comes and the read below still has work to do.
        accepted->waitForReadyRead(500);
        ASSERT_GE(reader.readFrom(*accepted), 0);
        while (auto item = reader.next())
            ids.append(TRpcCodec::decode(item->payload).requestId);
    }
    rest.join();
    EXPECT_EQ(ids, (QList<quint64>{1, 2}));
    EXPECT_EQ(lowWater(), 1);
}

TEST(RpcTcpSettings, ReadsTheServerAddress)
{
    const auto plain = TRpcTcpSettings::fromUrl(QStringLiteral("supertcp://estudio:9000"));
    EXPECT_EQ(plain.host, QStringLiteral("estudio"));
    EXPECT_EQ(plain.port, 9000);
    EXPECT_FALSE(plain.tls);
    // Without a port the address gets 8095, and url() writes that default out instead of leaving
    // it off.
    const auto byDefault = TRpcTcpSettings::fromUrl(QStringLiteral("supertcp://localhost"));
    EXPECT_EQ(byDefault.port, 8095);
    EXPECT_EQ(byDefault.url(), QStringLiteral("supertcp://localhost:8095"));
    EXPECT_TRUE(TRpcTcpSettings::fromUrl(QStringLiteral("supertcps://srv:8095")).tls);
    // The value a plain settings object starts with; loopback() replaces it with 20.
    EXPECT_EQ(TRpcTcpSettings().reconnectDelayMs, 1000);
    for (const char *bad : {"http://localhost:8095", "supertcp://", "localhost:8095", ""})
        EXPECT_THROW(TRpcTcpSettings::fromUrl(QString::fromLatin1(bad)), ERpcError) << bad;
}

TEST(RpcTcp, NoServerFailsTheCallAtOnce)
{
    TRpcTcpChannel channel(loopback(freePort()));
    TRpcMessage message;
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(channel.call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {}), ERpcChannelError);
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(RpcTcp, AChannelClosedAndOpenedAgainServesTheNextCall)
{
    // Callers read their own answers, so the socket's thread finds the connection taken and
    // means to look again later: that must not touch the next connection while it is made. On
    // the server, the first request of a new connection may be read before the listener is
    // done watching it, and must leave it watched.
    TTestServer server;
    TRpcTcpChannel channel(loopback(server.listen()));
    TRpcMessage message;
    // The clash depends on timing, so it gets twenty chances, each after twenty calls on a busy
    // connection.
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 20; ++i)
            channel.call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {});
        // Nothing may come between closing and opening: a pause would let the late look at the old
        // connection finish before the new one exists.
        channel.deactivate();
        channel.activate();
        EXPECT_NO_THROW(channel.call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {}))
            << "round " << round;
    }
}

TEST(RpcTcp, ASilentServerIsTakenForDeadAfterTheIdleTimeout)
{
    // Accepts and never says a word, not even to a ping.
    QTcpServer silent;
    // The system completes connections from the listen queue by itself, so the client connects
    // although nobody here accepts.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    TRpcTcpSettings s = loopback(silent.serverPort());
    s.idleTimeoutMs = 300;
    // The server still listens, so a reconnecting channel could be connected again by the time of
    // the last check.
    s.autoReconnect = false;
    TRpcTcpChannel channel(s);
    channel.setTimeout(20'000);
    TRpcMessage message;
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(channel.call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {}), ERpcChannelError);
    EXPECT_LT(timer.elapsed(), 5000); // the idle check, not the request time-out
    EXPECT_FALSE(channel.isConnected());
}

TEST(RpcTcp, ACallPastItsTimeoutFailsAndTheChannelGoesOn)
{
    TTestServer server;
    TRpcTcpChannel channel(loopback(server.listen()));
    // The operation sleeps 600 ms, so the caller gives up while the server still has about 500 ms
    // of work and a late answer to send. That answer belongs to a request nobody waits for and
    // must not upset the next call.
    channel.setTimeout(100);
    TRpcMessage message;
    TRpcParams in;
    in.add(QStringLiteral("Ms"), RpcValue::fromInteger(600))
        .add(QStringLiteral("Tag"), RpcValue::fromString(QStringLiteral("late")));
    EXPECT_THROW(channel.call(message, TestLibrary, TestInterface, QStringLiteral("Sleep"), in), ERpcTimeout);
    channel.setTimeout(5000);
    EXPECT_NO_THROW(channel.call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {}));
    server.server.waitForDone();
}

TEST(RpcTcp, ADroppedServerIsReconnectedAndTheCallRepeatedAfterRelogin)
{
    // The operations and the filter refer to these two, so they are declared before both servers
    // and outlive them. The mutex is needed because server code may run on other threads than the
    // test.
    QMutex mutex;
    QSet<QString> sessions;
    auto makeServer = [&](TTestServer &s) {
        s.service->addOperation(QStringLiteral("Login"), [&](TRpcCall &call) {
            QMutexLocker lock(&mutex);
            sessions.insert(call.clientId());
        });
        s.server.setCallFilter([&](const TRpcCall &call) {
            QMutexLocker lock(&mutex);
            // Login has to pass without a session, or no client could ever obtain one.
            if (call.operation() != QLatin1String("Login") && !sessions.contains(call.clientId()))
                throw EROSessionNotFound(QStringLiteral("Session not found"));
        });
    };
    auto first = std::make_unique<TTestServer>();
    makeServer(*first);
    const quint16 port = first->listen();
    ASSERT_NE(port, 0);

    TRpcTcpChannel channel(loopback(port));
    TRpcMessage message;
    int logins = 0;
    // Runs when a call is refused for want of a session. The nested Login goes through the same
    // channel and message, so the session is recorded for the client id that the repeated call
    // will carry; retry = true asks for that repetition.
    channel.setLoginNeededHandler([&](const EError &, bool &retry) {
        ++logins;
        channel.call(message, TestLibrary, TestInterface, QStringLiteral("Login"), {});
        retry = true;
    });
    int connects = 0;
    int drops = 0;
    // Direct connections run the lambda in the thread that emits. A queued one would need an event
    // loop in the test's thread, and none runs during the test.
    QObject::connect(
        &channel, &TRpcChannel::connected, &channel, [&] { ++connects; }, Qt::DirectConnection);
    QObject::connect(
        &channel, &TRpcChannel::disconnected, &channel, [&] { ++drops; }, Qt::DirectConnection);

    EXPECT_NO_THROW(channel.call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {}));
    EXPECT_EQ(logins, 1);

    // The server goes away, with its sessions, and comes back on the same port.
    first.reset();
    {
        // The client keeps its id across the restart, so without this the second server would find
        // it in the set and ask for no login.
        QMutexLocker lock(&mutex);
        sessions.clear();
    }
    QElapsedTimer timer;
    timer.start();
    // The loss must have been noticed before the wait for the new connection, which could
    // otherwise be satisfied by the old one.
    while (channel.isConnected() && timer.elapsed() < 5000)
        QThread::msleep(5);
    ASSERT_FALSE(channel.isConnected());
    QThread::msleep(150); // a few refused attempts: the delay grows
    TTestServer second;
    makeServer(second);
    // Built by hand because listen() of the test server takes whatever port the system gives, and
    // the channel keeps trying the old one.
    second.listener = std::make_unique<TRpcTcpListener>(second.server);
    ASSERT_TRUE(second.listener->listen(QHostAddress::LocalHost, port)) << second.listener->errorString().toStdString();
    ASSERT_TRUE(channel.waitForConnected(5000)); // reconnected by itself
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(connects, 2);

    const TRpcParams out = channel.call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {});
    // Echo returns the caller's id, so this shows that the answer came from the repeated call and
    // that the id survived. The login count rises to 2, one for each server.
    EXPECT_EQ(out.asString(QStringLiteral("Result")), message.clientId());
    EXPECT_EQ(logins, 2);
}

TEST(RpcTcp, AMalformedFrameClosesOnlyThatConnection)
{
    TTestServer server;
    const quint16 port = server.listen();
    TRpcTcpChannel good(loopback(port));
    TRpcMessage message;
    good.call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {});

    QTcpSocket bad;
    bad.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(bad.waitForConnected(3000));
    // Four length bytes, 00 00 00 05, then the five bytes announced: the length is right and the
    // content is not a packet. The size 9 is given because the text starts with zero bytes, where
    // a C string would end.
    bad.write(QByteArray("\x00\x00\x00\x05hello", 9));
    ASSERT_TRUE(bad.waitForDisconnected(3000));

    QTcpSocket huge;
    huge.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(huge.waitForConnected(3000));
    // Only 64 bytes follow, so the server has to close on the announced length alone, without
    // waiting for the rest or making room for it.
    huge.write(QByteArray("\x7f\xff\xff\xff", 4) + QByteArray(64, 'x')); // 2 GiB announced
    ASSERT_TRUE(huge.waitForDisconnected(3000));

    EXPECT_NO_THROW(good.call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {}));
    // Waits for about a second at most. The one connection left is that of the good channel.
    for (int i = 0; i < 100 && server.listener->connectionCount() > 1; ++i)
        QThread::msleep(10); // the socket is shut before the listener forgets it
    EXPECT_EQ(server.listener->connectionCount(), 1);
}

TEST(RpcTcp, TheServerClosesASilentConnectionAfterItsIdleTimeout)
{
    TTestServer server;
    server.listener = std::make_unique<TRpcTcpListener>(server.server);
    // Set before listening, so that it holds for the first connection; that is why the server's
    // own listen() is not used.
    server.listener->setIdleTimeout(200);
    ASSERT_TRUE(server.listener->listen(QHostAddress::LocalHost, 0));
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, server.listener->serverPort());
    ASSERT_TRUE(silent.waitForConnected(3000));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(silent.waitForDisconnected(5000));
    // Less than the 200 ms set, because the server may start counting before this timer does.
    EXPECT_GE(timer.elapsed(), 150);
    for (int i = 0; i < 100 && server.listener->connectionCount() > 0; ++i)
        QThread::msleep(10); // the socket is shut before the listener forgets it
    EXPECT_EQ(server.listener->connectionCount(), 0);
}

// Gives each test its own TLS server. A test takes settings(), adds what the client should trust,
// and asks works() whether a call gets through.
class RpcTls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp also skips the test body, so no test runs without a listener.
        if (!QSslSocket::supportsSsl())
            GTEST_SKIP() << "no TLS backend";
        server.listener = std::make_unique<TRpcTcpListener>(server.server);
        server.listener->setTls(dataFile("test-server.pem"), dataFile("test-server.key"));
        ASSERT_TRUE(server.listener->listen(QHostAddress::LocalHost, 0));
    }

    TRpcTcpSettings settings(const char *host)
    {
        TRpcTcpSettings s = loopback(server.listener->serverPort());
        // The name matters as well as the address: it is what the certificate is checked against,
        // and the loopback number would not match.
        s.host = QString::fromLatin1(host);
        s.tls = true;
        s.autoReconnect = false;
        return s;
    }

    // A new channel for each question, so nothing accepted earlier carries over. Only a TLS
    // refusal counts as false; any other exception leaves the function and fails the test.
    bool works(const TRpcTcpSettings &s)
    {
        TRpcTcpChannel channel(s);
        TRpcMessage message;
        try {
            channel.call(message, TestLibrary, TestInterface, QStringLiteral("Echo"), {});
            return true;
        } catch (const ERpcTlsError &) { // a refusal says it was TLS, not an unreachable server
            return false;
        }
    }

    TTestServer server;
};

TEST_F(RpcTls, TrustsTheGivenCaAndChecksTheHostName)
{
    TRpcTcpSettings s = settings("localhost");
    s.caFile = dataFile("test-ca.pem");
    EXPECT_TRUE(works(s));
    // The connection still goes to localhost and the CA is still given, so only the name can cause
    // the refusal.
    s.peerVerifyName = QStringLiteral("outro.servidor");
    EXPECT_FALSE(works(s)); // the certificate names localhost only
}

TEST_F(RpcTls, RefusesAnUnknownCertificateUnlessPinned)
{
    TRpcTcpSettings s = settings("localhost");
    EXPECT_FALSE(works(s)); // not signed by a system CA
    // The pin is enough by itself: no CA file is set, and the same server was refused a moment
    // ago.
    s.pinnedCertificateFile = dataFile("test-server.pem");
    EXPECT_TRUE(works(s));
    // This is the CA that vouches for the server in the test above, so the pin has to match the
    // server's own certificate and not its issuer.
    s.pinnedCertificateFile = dataFile("test-ca.pem"); // some other certificate
    EXPECT_FALSE(works(s));
}
