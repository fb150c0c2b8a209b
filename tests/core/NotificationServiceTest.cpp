/*
 * Sends messages through a TNotificationService to small recording subscribers and checks who was
 * called, in which order, and which failure reaches the sender. Subscribers append their names to
 * a shared log before running an optional action, so the log shows a handler was entered even when
 * its action throws, unsubscribes another one or sends again. A bus and its log belong to a single
 * test, so no subscription carries over.
 */
#include "core/Abort.h"
#include "core/NotificationService.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

const QUuid Msg{"{11111111-2222-3333-4444-555555555555}"};
const QUuid Other{"{66666666-7777-8888-9999-AAAAAAAAAAAA}"};

struct Recorder
{
    QStringList *log;
    QString name;
    std::function<void()> action;
    void Handle(QObject *)
    {
        *log << name;
        // Runs after the name is logged, so a handler that throws still leaves its mark.
        if (action)
            action();
    }
    void Handle2(QObject *) { *log << name + u'2'; }
};

// A QObject subscriber, so that its destruction can end the subscription.
class QRecorder : public QObject
{
public:
    QStringList *log = nullptr;
    void Handle(QObject *) { *log << QStringLiteral("q"); }
};

} // namespace

TEST(NotificationService, EveryHandlerRunsAndTheFirstFailureReachesTheSender)
{
    TNotificationService bus;
    QStringList log;
    Recorder a{&log, "a", [] { throw EValidationError(QStringLiteral("Informe o nome.")); }};
    // If this later failure replaced the first one, it would miss the EValidationError catch below
    // and fail the test.
    Recorder b{&log, "b", [] { throw EExpectedError(QStringLiteral("second")); }};
    Recorder c{&log, "c", {}};
    bus.Subscribe(Msg, &a, &Recorder::Handle);
    bus.Subscribe(Msg, &b, &Recorder::Handle);
    bus.Subscribe(Msg, &c, &Recorder::Handle);
    try {
        bus.SendMessage(Msg);
        FAIL() << "no exception";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Informe o nome."));
    }
    EXPECT_EQ(log, (QStringList{"a", "b", "c"}));
}

TEST(NotificationService, AbortingHandlerVetoesAfterTheOthersRan)
{
    TNotificationService bus;
    QStringList log;
    Recorder a{&log, "a", [] { Abort(); }};
    Recorder b{&log, "b", {}};
    bus.Subscribe(Msg, &a, &Recorder::Handle);
    bus.Subscribe(Msg, &b, &Recorder::Handle);
    EXPECT_THROW(bus.SendMessage(Msg), EAbort);
    EXPECT_EQ(log, (QStringList{"a", "b"}));
}

TEST(NotificationService, HandlerRemovedDuringTheSendIsSkipped)
{
    TNotificationService bus;
    QStringList log;
    Recorder b{&log, "b", {}};
    // Subscribed before b, so it removes b while b's turn is still to come.
    Recorder a{&log, "a", [&] { bus.UnSubscribe(&b, &Recorder::Handle); }};
    bus.Subscribe(Msg, &a, &Recorder::Handle);
    bus.Subscribe(Msg, &b, &Recorder::Handle);
    bus.SendMessage(Msg);
    EXPECT_EQ(log, (QStringList{"a"}));

    auto *q = new QRecorder;
    q->log = &log;
    bus.Subscribe(Msg, q, &QRecorder::Handle);
    Recorder killer{&log, "k", [&] { delete q; }};
    bus.Subscribe(Other, &killer, &Recorder::Handle);
    bus.SendMessage(Other);
    log.clear();
    // Handler a runs again here and unsubscribes b a second time, which must do no harm.
    bus.SendMessage(Msg); // the destroyed subscriber is not called
    EXPECT_EQ(log, (QStringList{"a"}));
}

TEST(NotificationService, SubscriptionIsPerMethodAndMovesBetweenMessages)
{
    TNotificationService bus;
    QStringList log;
    Recorder a{&log, "a", {}};
    bus.Subscribe(Msg, &a, &Recorder::Handle);
    bus.Subscribe(Msg, &a, &Recorder::Handle2);
    // The same object and method under another message replaces the old subscription; Handle2
    // stays on Msg.
    bus.Subscribe(Other, &a, &Recorder::Handle); // moves
    bus.SendMessage(Msg);
    EXPECT_EQ(log, (QStringList{"a2"}));
    EXPECT_EQ(bus.SubscriberCount(Other), 1);
    bus.UnSubscribeAll(&a);
    EXPECT_EQ(bus.SubscriberCount(Msg) + bus.SubscriberCount(Other), 0);
}

TEST(NotificationService, NestedSendKeepsItsOwnFailure)
{
    TNotificationService bus;
    QStringList log;
    Recorder inner{&log, "inner", [] { throw EExpectedError(QStringLiteral("inner")); }};
    bool innerRaised = false;
    // Catches the inner failure itself, so nothing may be left over for the outer send to raise.
    Recorder outer{&log, "outer", [&] {
                       try {
                           bus.SendMessage(Other);
                       } catch (const EExpectedError &) {
                           innerRaised = true;
                       }
                   }};
    bus.Subscribe(Other, &inner, &Recorder::Handle);
    bus.Subscribe(Msg, &outer, &Recorder::Handle);
    EXPECT_NO_THROW(bus.SendMessage(Msg));
    EXPECT_TRUE(innerRaised);
}
