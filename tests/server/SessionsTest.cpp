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

namespace {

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
    // The other session hears everything at once.
    EXPECT_EQ(pusher.events.size(), 3);
    for (const QStringList &e : std::as_const(pusher.events))
        EXPECT_EQ(e[0], other);

    pusher.events.clear();
    server->dataSnap().enableNotifications(adminClient);
    EXPECT_EQ(pusher.events,
              (QList<QStringList>{{adminClient, QStringLiteral("dspTitulos"), adminClient},
                                  {adminClient, QStringLiteral("dspInsercoes"), other}}));
    pusher.events.clear();
    server->dataSnap().enableNotifications(adminClient);
    EXPECT_TRUE(pusher.events.isEmpty());
    server->context().setEventPusher(nullptr);
}
