// Session expiry and the held-back table-change events.

#include "ServerTestSupport.h"

#include "server/ServerFaults.h"
#include "server/Sessions.h"

#include <QMutex>

using namespace std::chrono_literals;

TEST(SessionManager, IdleSessionExpiresAndEveryCallRefreshes)
{
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    TSessionManager sessions(10min, [&now] { return now; });
    sessions.open({QStringLiteral("{A}"), QStringLiteral("u"), QStringLiteral("ana"), {}, 8, {}, {}});
    sessions.open({QStringLiteral("{B}"), QStringLiteral("u"), QStringLiteral("ana"), {}, 8, {}, {}});
    now += 9min;
    EXPECT_TRUE(sessions.touch(QStringLiteral("{A}")).has_value());
    now += 9min; // A was refreshed 9 minutes ago, B has been idle for 18
    EXPECT_EQ(sessions.expire(), QList<QString>{QStringLiteral("{B}")});
    EXPECT_NO_THROW(sessions.require(QStringLiteral("{A}")));
    EXPECT_THROW(sessions.require(QStringLiteral("{B}")), ServerFaults::ESessionNotFound);
    now += 11min;
    EXPECT_FALSE(sessions.touch(QStringLiteral("{A}")).has_value());
}

// A session acts only from the connections it is bound to: the one it logged in on, and those
// that presented its secret. Its sender id reaches only itself.
TEST(SessionManager, ASessionIsBoundToItsConnectionsAndItsSecret)
{
    TSessionManager sessions;
    const QString secret = sessions.open({QStringLiteral("{A}"), QStringLiteral("u"), QStringLiteral("ana"), {}, 8, {}, {}}, 7);
    sessions.open({QStringLiteral("{B}"), QStringLiteral("v"), QStringLiteral("rui"), {}, 2, {}, {}}, 9);
    EXPECT_EQ(secret.size(), 64);
    EXPECT_NO_THROW(sessions.requireBound(QStringLiteral("{A}"), 7));
    for (quint64 peer : {quint64(0), quint64(8), quint64(9)})
        EXPECT_THROW(sessions.requireBound(QStringLiteral("{A}"), peer), ServerFaults::ESessionNotFound) << peer;
    EXPECT_FALSE(sessions.resume(QStringLiteral("{A}"), QString(), 8));
    EXPECT_FALSE(sessions.resume(QStringLiteral("{A}"), secret.left(63) + u'x', 8));
    EXPECT_FALSE(sessions.resume(QStringLiteral("{B}"), secret, 8)); // another session's secret
    EXPECT_FALSE(sessions.resume(QStringLiteral("{C}"), secret, 8));
    EXPECT_TRUE(sessions.resume(QStringLiteral("{A}"), secret, 8));
    EXPECT_NO_THROW(sessions.requireBound(QStringLiteral("{A}"), 8));
    EXPECT_EQ(sessions.peersOf(QStringLiteral("{A}")), (QList<quint64>{7, 8}));
    sessions.unbindPeer(7);
    EXPECT_THROW(sessions.requireBound(QStringLiteral("{A}"), 7), ServerFaults::ESessionNotFound);
    EXPECT_FALSE(sessions.closeBound(QStringLiteral("{A}"), 9));
    // A new login under the same id hands out a new secret; the old one no longer joins.
    const QString again = sessions.open({QStringLiteral("{A}"), QStringLiteral("u"), QStringLiteral("ana"), {}, 8, {}, {}}, 10);
    EXPECT_NE(again, secret);
    EXPECT_FALSE(sessions.resume(QStringLiteral("{A}"), secret, 11));

    QList<QStringList> seen;
    for (const TChangeDelivery &d : sessions.announce({QStringLiteral("dspModelo"), QStringLiteral("{A}")}))
        seen << QStringList{d.clientId, d.change.senderId};
    EXPECT_EQ(seen, (QList<QStringList>{{QStringLiteral("{A}"), QStringLiteral("{A}")}, {QStringLiteral("{B}"), QString()}}));
    EXPECT_TRUE(sessions.closeBound(QStringLiteral("{A}"), 10));
}

namespace {

struct TRecordingPusher : IEventPusher
{
    void refreshDataTable(const QString &clientId, const QString &provider, const QString &sender) override
    {
        QMutexLocker lock(&mutex);
        events << QStringList{clientId, provider, sender};
    }
    QMutex mutex;
    QList<QStringList> events;
};

} // namespace

class NotificationTest : public ServerTest
{
};

TEST_F(NotificationTest, HeldChangesAreAnnouncedOnceWhenEnabledAgain)
{
    TRecordingPusher pusher;
    server->context().setEventPusher(&pusher);
    const QString other = loginAs(QStringLiteral("admin"), AdminPassword);

    server->dataSnap().disableNotifications(adminClient);
    server->context().announceChange(QStringLiteral("dspTitulos"), adminClient);
    server->context().announceChange(QStringLiteral("dspTitulos"), adminClient);
    server->context().announceChange(QStringLiteral("dspInsercoes"), other);
    // The other session hears everything at once, the administrator's id in none of them.
    EXPECT_EQ(pusher.events,
              (QList<QStringList>{{other, QStringLiteral("dspTitulos"), QString()},
                                  {other, QStringLiteral("dspTitulos"), QString()},
                                  {other, QStringLiteral("dspInsercoes"), other}}));

    pusher.events.clear();
    server->dataSnap().enableNotifications(adminClient);
    EXPECT_EQ(pusher.events,
              (QList<QStringList>{{adminClient, QStringLiteral("dspTitulos"), adminClient},
                                  {adminClient, QStringLiteral("dspInsercoes"), QString()}}));
    pusher.events.clear();
    server->dataSnap().enableNotifications(adminClient);
    EXPECT_TRUE(pusher.events.isEmpty());
    server->context().setEventPusher(nullptr);
}
