/*
 * Runs one set of RPC tests twice, over the local and the TCP channel, so both must behave alike.
 * The fixture gives each test a new server, channel and message, and its call helper sends an
 * operation to the test service. Answers, faults, size limits, events, repeated logins and the
 * asynchronous proxy are covered. Events are delivered on the main thread, so a test expecting one
 * must keep that thread's loop turning with waitUntil instead of sleeping.
 */
#include "RpcTestServer.h"

#include "rpc/RpcProxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Spins the main loop until the condition holds or the time is up.
template <class F> bool waitUntil(F condition, int timeoutMs = 5000)
{
    // The condition is looked at before the clock, so one that already holds succeeds even with no
    // time left. Work queued for the main thread runs inside processEvents, which a plain sleep
    // would hold back.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Notes who was refreshed and on which thread. The lists have no lock, as they are filled and read
// on the main thread.
struct TTestEventSink : IRpcEventSink
{
    QStringList providers;
    QList<QThread *> threads;
};

class TTestEventInvoker : public IRpcEventInvoker
{
public:
    // Turns an event packet into an action on the sink. The cast yields null for a handler of
    // another kind, which is reported as an error instead of being called.
    void invoke(const TRpcPacket &event, IRpcEventSink *handler) override
    {
        auto *sink = dynamic_cast<TTestEventSink *>(handler);
        if (!sink)
            throw ERpcError(QStringLiteral("handler is not a test sink"));
        sink->providers.append(event.params.asString(QStringLiteral("ProviderName")));
        sink->threads.append(QThread::currentThread());
    }
};

class RpcChannelTest : public ::testing::TestWithParam<TChannelKind>
{
protected:
    void SetUp() override
    {
        // Both registries are shared by the whole process, while SetUp runs before each test, so
        // registering the same name again has to be harmless.
        TRpcFaultRegistry::instance().registerClass<ETestFault>();
        TRpcEventInvokerRegistry::instance().registerInvoker(QStringLiteral("TestEvents"),
                                                             std::make_shared<TTestEventInvoker>());
        // The server must be listening before the channel is made, since a TCP channel needs its
        // port. listen() returns 0 on failure, and a fatal failure in SetUp keeps the test body
        // from running.
        if (GetParam() == TChannelKind::Tcp) {
            ASSERT_NE(server.listen(), 0);
        }
        channel = makeChannel(GetParam(), server);
    }

    // Without a message of its own a call uses the fixture's, and so the same client id. Threads
    // and second clients pass theirs.
    TRpcParams call(const QString &op, const TRpcParams &in, TRpcMessage *msg = nullptr)
    {
        return channel->call(msg ? *msg : message, TestLibrary, TestInterface, op, in);
    }

    // Members are destroyed in reverse order, so the channel goes before the server it talks to.
    // Keep this order when adding members.
    TTestServer server;
    std::unique_ptr<TRpcChannel> channel;
    TRpcMessage message;
};

TEST_P(RpcChannelTest, AnswerCarriesResultThenOutParamsAndTheMessagesClientId)
{
    // B is added before A on purpose: the names must come back in the order they were added, not
    // sorted.
    TRpcParams in;
    in.add(QStringLiteral("B"), RpcValue::fromString(QStringLiteral("ç")))
        .add(QStringLiteral("A"), RpcValue::fromInteger(1));
    const TRpcParams out = call(QStringLiteral("Echo"), in);
    EXPECT_EQ(out.names(), (QStringList{"Result", "B", "A"}));
    EXPECT_EQ(out.asString(QStringLiteral("Result")), message.clientId());
    TRpcMessage copy = message.copy();
    // A copied message keeps the client id, so the server sees the same client.
    EXPECT_EQ(call(QStringLiteral("Echo"), {}, &copy).asString(QStringLiteral("Result")), message.clientId());
}

TEST_P(RpcChannelTest, ThreadsCallingAtOnceGetTheirOwnAnswers)
{
    constexpr int Threads = 8;
    constexpr int CallsEach = 25;
    std::atomic<int> wrong{0};
    std::vector<std::jthread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&, t] {
            TRpcMessage own = message.copy();
            for (int i = 0; i < CallsEach; ++i) {
                // The tag is unique, for example "3-17" for the 18th call of thread 3, so an
                // answer handed to the wrong caller is counted.
                const QString tag = QStringLiteral("%1-%2").arg(t).arg(i);
                TRpcParams in;
                in.add(QStringLiteral("Tag"), RpcValue::fromString(tag));
                try {
                    if (call(QStringLiteral("Echo"), in, &own).asString(QStringLiteral("Tag")) != tag)
                        ++wrong;
                } catch (...) {
                    // An exception leaving a thread's function would end the whole process, so it
                    // is counted as a wrong answer instead.
                    ++wrong;
                }
            }
        });
    }
    for (auto &w : workers)
        w.join();
    EXPECT_EQ(wrong.load(), 0);
    // 8 threads with 25 calls make 200, so no call was lost or sent twice.
    EXPECT_EQ(server.calls.load(), Threads * CallsEach);
}

TEST_P(RpcChannelTest, ASlowCallHoldsUpNeitherThisChannelNorAnotherClient)
{
    auto other = makeChannel(GetParam(), server);
    TRpcMessage otherMessage;
    std::jthread slow([&] {
        TRpcParams in;
        in.add(QStringLiteral("Ms"), RpcValue::fromInteger(800))
            .add(QStringLiteral("Tag"), RpcValue::fromString(QStringLiteral("slow")));
        EXPECT_EQ(call(QStringLiteral("Sleep"), in).asString(QStringLiteral("Result")), QStringLiteral("slow"));
    });
    // Gives the slow call a head start, so that it is already under way when the fast ones are
    // sent.
    QThread::msleep(50);
    QElapsedTimer timer;
    timer.start();
    TRpcParams in;
    in.add(QStringLiteral("Ms"), RpcValue::fromInteger(0))
        .add(QStringLiteral("Tag"), RpcValue::fromString(QStringLiteral("fast")));
    EXPECT_EQ(call(QStringLiteral("Sleep"), in).asString(QStringLiteral("Result")), QStringLiteral("fast"));
    EXPECT_EQ(other->call(otherMessage, TestLibrary, TestInterface, QStringLiteral("Sleep"), in)
                  .asString(QStringLiteral("Result")),
              QStringLiteral("fast"));
    // The slow call takes 800 ms and began about 50 ms earlier. A fast call queued behind it would
    // need some 750 ms, well over this bound.
    EXPECT_LT(timer.elapsed(), 500);
    slow.join();
}

TEST_P(RpcChannelTest, AFaultArrivesAsItsClassWithItsMessage)
{
    TRpcParams in;
    // The text itself looks like a class name and a colon. It must arrive whole, not be split into
    // class and message.
    in.add(QStringLiteral("Text"), RpcValue::fromString(QStringLiteral("ValidationError: Informe o nome.")));
    // Catching the fault by its own type works because SetUp registered ETestFault; the class name
    // from the wire is turned back into that type.
    try {
        call(QStringLiteral("Fail"), in);
        FAIL() << "no fault";
    } catch (const ETestFault &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ValidationError: Informe o nome."));
    }
    try {
        call(QStringLiteral("NoSuchOperation"), {});
        FAIL() << "no fault";
    } catch (const EROUnknownOperation &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NoSuchOperation")));
    }
    // The channel serves the next call as before.
    EXPECT_NO_THROW(call(QStringLiteral("Echo"), {}));
}

TEST_P(RpcChannelTest, LargeBinariesAmongOtherValuesComeBackByteExact)
{
    // Larger than the socket's buffers, so that a frame goes out in several writes.
    auto pattern = [](qsizetype size, int seed) {
        QByteArray bytes(size, Qt::Uninitialized);
        // With seed 1 the bytes begin 0, 16, 32, so a shifted or swapped block shows up in the
        // comparison.
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + seed) >> 3);
        return bytes;
    };
    // Large and small values alternate, and the first has an odd length of 3145735 bytes. Pieces
    // sent out of order or cut at a wrong border would damage a neighbour.
    TRpcParams in;
    in.add(QStringLiteral("Head"), RpcValue::fromString(QStringLiteral("início")))
        .add(QStringLiteral("A"), RpcValue::fromBinary(pattern(3 * 1024 * 1024 + 7, 1)))
        .add(QStringLiteral("Small"), RpcValue::fromBinary(pattern(100, 2)))
        .add(QStringLiteral("B"), RpcValue::fromBinary(pattern(300 * 1024, 3)))
        .addBinary(QStringLiteral("C"), pattern(200 * 1024, 4)) // sent from the array itself
        .add(QStringLiteral("Tail"), RpcValue::fromInteger(-5));
    const TRpcParams out = call(QStringLiteral("Echo"), in);
    EXPECT_EQ(out.names(), (QStringList{"Result", "Head", "A", "Small", "B", "C", "Tail"}));
    for (const auto &p : in.items())
        EXPECT_TRUE(out.value(p.name) == p.value()) << qPrintable(p.name);
}

TEST_P(RpcChannelTest, AnAnswerAboveTheLimitFailsOnlyItsCall)
{
    // The limit is 1048576 bytes. An answer of 2097152 must fail, while the later one of 1000000
    // fits and leaves 48576 bytes for the rest of the packet. The second call also shows that the
    // channel got past the refused answer.
    channel->setMaxPackageSize(1024 * 1024);
    TRpcParams in;
    in.add(QStringLiteral("Size"), RpcValue::fromInteger(2 * 1024 * 1024));
    try {
        call(QStringLiteral("Big"), in);
        FAIL() << "no error";
    } catch (const ERpcMessageTooLarge &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Message from server too large"))) << e.what();
    }
    in.set(QStringLiteral("Size"), RpcValue::fromInteger(1000 * 1000));
    EXPECT_EQ(call(QStringLiteral("Big"), in).asBinary(QStringLiteral("Result")).size(), 1000 * 1000);
}

TEST_P(RpcChannelTest, TheDefaultLimitIs20MiB)
{
    EXPECT_EQ(channel->maxPackageSize(), 20u * 1024 * 1024);
    TRpcParams in;
    // 20971521 bytes: the result alone is one byte over the limit.
    in.add(QStringLiteral("Size"), RpcValue::fromInteger(20 * 1024 * 1024 + 1));
    EXPECT_THROW(call(QStringLiteral("Big"), in), ERpcMessageTooLarge);
}

TEST_P(RpcChannelTest, EventsReachTheirSinkOnTheMainThread)
{
    TTestEventSink sink;
    channel->events().registerHandler(QStringLiteral("TestEvents"), &sink);
    auto other = makeChannel(GetParam(), server);
    TTestEventSink otherSink;
    other->events().registerHandler(QStringLiteral("TestEvents"), &otherSink);
    TRpcMessage otherMessage;
    other->call(otherMessage, TestLibrary, TestInterface, QStringLiteral("Echo"), {}); // makes it known

    // Called from a worker thread: the event still runs on the main thread.
    std::jthread worker([&] {
        TRpcParams in;
        in.add(QStringLiteral("ProviderName"), RpcValue::fromString(QStringLiteral("dspParam")))
            .add(QStringLiteral("All"), RpcValue::fromBoolean(false));
        call(QStringLiteral("Push"), in);
    });
    // The main thread is blocked here, so the call must complete without its event loop. The event
    // is then seen in waitUntil.
    worker.join();
    ASSERT_TRUE(waitUntil([&] { return !sink.providers.isEmpty(); }));
    EXPECT_EQ(sink.providers, QStringList{QStringLiteral("dspParam")});
    EXPECT_EQ(sink.threads.first(), QCoreApplication::instance()->thread());

    TRpcParams all;
    all.add(QStringLiteral("ProviderName"), RpcValue::fromString(QStringLiteral("dspCliente")))
        .add(QStringLiteral("All"), RpcValue::fromBoolean(true));
    call(QStringLiteral("Push"), all);
    // The first push asked for the caller alone and the second for all clients. Two entries here
    // against one in the other sink show that the first did not reach the other client.
    ASSERT_TRUE(waitUntil([&] { return sink.providers.size() == 2 && otherSink.providers.size() == 1; }));
    EXPECT_EQ(otherSink.providers, QStringList{QStringLiteral("dspCliente")});
    // The channels hold plain pointers to sinks that live on this function's stack, so they are
    // removed before it returns.
    channel->events().unregisterHandler(QStringLiteral("TestEvents"), &sink);
    other->events().unregisterHandler(QStringLiteral("TestEvents"), &otherSink);
}

TEST_P(RpcChannelTest, AnUnknownSessionLogsInAgainAndRepeatsTheCall)
{
    QMutex mutex;
    QSet<QString> sessions;
    // The login operation and the filter run on the server's side, possibly on other threads, so
    // both take the lock around the shared set.
    server.service->addOperation(QStringLiteral("Login"), [&](TRpcCall &call) {
        QMutexLocker lock(&mutex);
        sessions.insert(call.clientId());
    });
    server.server.setCallFilter([&](const TRpcCall &call) {
        QMutexLocker lock(&mutex);
        // Login has to pass without a session; otherwise the client could not gain one and the
        // login itself would be refused.
        if (call.operation() != QLatin1String("Login") && !sessions.contains(call.clientId()))
            throw EROSessionNotFound(QStringLiteral("Session not found"));
    });
    int logins = 0;
    channel->setLoginNeededHandler([&](const EError &, bool &retry) {
        ++logins;
        // Uses the fixture's message, so the session is opened for the very client id whose call
        // was refused. Setting retry then makes the channel send that call again.
        call(QStringLiteral("Login"), {});
        retry = true;
    });
    EXPECT_NO_THROW(call(QStringLiteral("Echo"), {}));
    EXPECT_EQ(logins, 1);
    EXPECT_NO_THROW(call(QStringLiteral("Echo"), {}));
    // The session is still known, so the second call goes through without the handler.
    EXPECT_EQ(logins, 1);

    // A handler that does not log in lets the fault through.
    channel->setLoginNeededHandler([](const EError &, bool &retry) { retry = false; });
    // A new message brings its own client id, for which no session exists.
    TRpcMessage stranger;
    EXPECT_THROW(call(QStringLiteral("Echo"), {}, &stranger), EROSessionNotFound);
}

namespace {
// Splits an operation into a begin and an end form. Both name the operation, and the end form must
// name the one that was begun.
class TTestAsyncProxy : public TRpcAsyncProxy
{
public:
    using TRpcAsyncProxy::TRpcAsyncProxy;
    QString interfaceName() const override { return TestInterface; }
    void Invoke_Sleep(int ms, const QString &tag)
    {
        TRpcParams in;
        in.add(QStringLiteral("Ms"), RpcValue::fromInteger(ms)).add(QStringLiteral("Tag"), RpcValue::fromString(tag));
        beginCall(QStringLiteral("Sleep"), in);
    }
    QString Retrieve_Sleep() { return endCall(QStringLiteral("Sleep")).asString(QStringLiteral("Result")); }
    // Has no begin form here; it serves to ask for the answer of the wrong operation.
    QString Retrieve_Echo() { return endCall(QStringLiteral("Echo")).asString(QStringLiteral("Result")); }
};
} // namespace

TEST_P(RpcChannelTest, AsyncProxyBeginsPollsAndTakesTheAnswer)
{
    TTestAsyncProxy proxy(message, *channel, TestLibrary);
    EXPECT_THROW(proxy.Retrieve_Sleep(), ERpcError); // nothing begun
    proxy.Invoke_Sleep(200, QStringLiteral("r"));
    EXPECT_THROW(proxy.Invoke_Sleep(0, QStringLiteral("again")), ERpcError); // one pending at a time
    // A retrieve that comes too early throws but leaves the call pending, since its answer is
    // still taken below.
    EXPECT_THROW(proxy.Retrieve_Sleep(), ERpcError); // not arrived yet
    int polls = 0;
    // Bounded to 500 waits of 10 ms, about 5 seconds, so a lost answer fails the test instead of
    // hanging it.
    while (!proxy.answerReceived() && polls < 500) {
        QThread::msleep(10);
        ++polls;
    }
    ASSERT_TRUE(proxy.answerReceived());
    // The answer takes at least 200 ms, so finding it at the first look would mean that the begin
    // form had waited for it.
    EXPECT_GT(polls, 0);
    // Asking with the wrong name must not use up the answer; the right name still gets it
    // afterwards.
    EXPECT_THROW(proxy.Retrieve_Echo(), ERpcError); // another operation's end form
    EXPECT_EQ(proxy.Retrieve_Sleep(), QStringLiteral("r"));
}

INSTANTIATE_TEST_SUITE_P(Channels, RpcChannelTest, ::testing::Values(TChannelKind::Local, TChannelKind::Tcp),
                         channelKindName);

} // namespace
