/*
 * Runs small worker threads and checks how their failures travel, then how a remote thread takes
 * over its link. A worker's exception is displayed through calls queued to the main thread, so
 * those tests first wait for the thread and then process events. The link tests start no thread:
 * building the caller is enough, and the fakes count the message copies made.
 */
#include "core/Abort.h"
#include "core/ROClientThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

class TWork : public TBaseThread
{
public:
    std::function<void()> work;
    // Written by the worker and read by the test thread, hence atomic.
    std::atomic<bool> sawExecutando{false};

protected:
    void DoExecute() override
    {
        sawExecutando = Executando();
        if (work)
            work();
    }
};

// Runs the main thread's queued calls until `done` or a bounded wait.
void pump(const std::function<bool()> &done)
{
    // A test has no running event loop, so queued calls arrive only while events are processed
    // here. The two-second limit turns a missing call into a failed check instead of a hang.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct DisplayCapture
{
    QStringList shown;
    DisplayCapture()
    {
        // The handler is shared by all threads of the class and captures this, so the destructor
        // must remove it before the object goes away.
        TBaseThread::SetExceptionDisplay([this](const EError &e) { shown << e.className() + u':' + e.message(); });
    }
    ~DisplayCapture() { TBaseThread::SetExceptionDisplay({}); }
};

} // namespace

TEST(BaseThread, FailureReachesTheMainThreadAndAbortStaysSilent)
{
    DisplayCapture capture;
    TWork failing;
    failing.work = [] { throw EValidationError(QStringLiteral("Falhou")); };
    failing.start();
    ASSERT_TRUE(failing.wait(5000));
    EXPECT_TRUE(failing.sawExecutando);
    EXPECT_FALSE(failing.Executando());
    pump([&] { return !capture.shown.isEmpty(); });
    EXPECT_EQ(capture.shown, (QStringList{"EValidationError:Falhou"}));

    capture.shown.clear();
    TWork aborting;
    aborting.work = [] { Abort(); };
    QString failedClass;
    // A direct connection runs the lambda in the emitting thread, so failedClass is already set
    // when wait returns; no event loop is needed.
    QObject::connect(
        &aborting, &TBaseThread::failed, &aborting, [&](const QString &cls, const QString &) { failedClass = cls; },
        Qt::DirectConnection);
    aborting.start();
    ASSERT_TRUE(aborting.wait(5000));
    // Gives a wrongly queued display call its chance to arrive; otherwise the empty list would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(capture.shown.isEmpty());
    EXPECT_EQ(failedClass, QStringLiteral("EAbort"));
}

TEST(BaseThread, InterruptedBeforeStartRunsNoWork)
{
    TWork t;
    bool ran = false;
    t.work = [&] { ran = true; };
    // The request comes before start and must still hold once the thread runs.
    t.Terminate();
    t.start();
    ASSERT_TRUE(t.wait(5000));
    EXPECT_FALSE(ran);
}

namespace {

struct FakeMessage : IRemoteMessage
{
    FakeMessage(QString clientId, int *counter) : id(std::move(clientId)), copies(counter) {}
    QString id;
    int *copies;
    QString ClientID() const override { return id; }
    void SetClientID(const QString &clientId) override { id = clientId; }
    std::unique_ptr<IRemoteMessage> Clone() const override
    {
        // The copy starts with an empty id, so a matching ClientID later proves that the thread
        // carried it over itself.
        ++*copies;
        return std::make_unique<FakeMessage>(QString(), copies);
    }
};

struct FakeChannel : IRemoteChannel
{
    bool local = false;
    bool IsLocal() const override { return local; }
    std::unique_ptr<IRemoteChannel> Clone() const override { return std::make_unique<FakeChannel>(*this); }
};

struct FakeLink : IRemoteLink
{
    int copies = 0;
    // The message keeps a pointer to copies, so a copied FakeLink would go on counting in the
    // first one.
    FakeMessage message{QStringLiteral("{C1}"), &copies};
    FakeChannel channel;
    IRemoteMessage *Message() override { return &message; }
    IRemoteChannel *Channel() override { return &channel; }
};

class TCaller : public TROClientThread
{
public:
    using TROClientThread::TROClientThread;

protected:
    void DoExecute() override {}
};

} // namespace

TEST(ROClientThread, OwnMessageCopyWithTheSameClientId)
{
    FakeLink link;
    TCaller shared(link);
    EXPECT_EQ(link.copies, 1);
    EXPECT_NE(shared.Message(), &link.message);
    EXPECT_EQ(shared.Message()->ClientID(), QStringLiteral("{C1}"));
    EXPECT_EQ(shared.Channel(), &link.channel);
    EXPECT_FALSE(shared.OwnsChannel());

    // A local channel is cloned and owned by the thread, while the remote one above is shared by
    // address and not owned.
    link.channel.local = true;
    TCaller local(link);
    EXPECT_NE(local.Channel(), &link.channel);
    EXPECT_TRUE(local.OwnsChannel());
}
