// Session expiry and the held-back table-change events.

#include "ServerTestSupport.h"

#include "server/ServerFaults.h"
#include "server/Sessions.h"

#include <QMutex>

#include <vector>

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
    const QString secret =
        sessions.open({QStringLiteral("{A}"), QStringLiteral("u"), QStringLiteral("ana"), {}, 8, {}, {}}, 7).value();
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
    // A new login under the same id on its connection hands out a new secret; the old one no
    // longer joins.
    const QString again =
        sessions.open({QStringLiteral("{A}"), QStringLiteral("u"), QStringLiteral("ana"), {}, 8, {}, {}}, 8).value();
    EXPECT_NE(again, secret);
    EXPECT_FALSE(sessions.resume(QStringLiteral("{A}"), secret, 11));

    QList<QStringList> seen;
    for (const TChangeDelivery &d : sessions.announce({QStringLiteral("dspModelo"), QStringLiteral("{A}")}))
        seen << QStringList{d.clientId, d.change.senderId};
    EXPECT_EQ(seen,
              (QList<QStringList>{{QStringLiteral("{A}"), QStringLiteral("{A}")}, {QStringLiteral("{B}"), QString()}}));
    EXPECT_TRUE(sessions.closeBound(QStringLiteral("{A}"), 8));
}

// Who may open a session under the id of a live one: a login on one of its connections, or its
// own user's once none is bound to it (its client dropped, or its logout was lost). Anyone else
// leaves it as it was. A replaced session of another user, or one without a connection, has
// ended: what it held is to be released.
TEST(SessionManager, ALoginUnderTheIdOfALiveSessionReplacesItOnlyFromItsOwnSide)
{
    struct TCase
    {
        const char *name;
        bool unbound; // the session's connection 7 ended
        quint64 peer; // where the second login comes from
        const char *user;
        bool replaces;
        bool ends;
    };
    const TCase cases[] = {
        {"its own connection, its user", false, 7, "u", true, false},
        {"its own connection, another user", false, 7, "v", true, true},
        {"another connection, its user", false, 9, "u", false, false},
        {"another connection, another user", false, 9, "v", false, false},
        {"no connection bound, its user", true, 9, "u", true, true},
        {"no connection bound, another user", true, 9, "v", false, false},
        {"in-process", false, 0, "v", true, true},
    };
    for (const TCase &c : cases) {
        TSessionManager sessions;
        const QString secret = sessions
                                   .open({QStringLiteral("{A}"),
                                          QStringLiteral("u"),
                                          QStringLiteral("ana"),
                                          QStringLiteral("E1"),
                                          8,
                                          {},
                                          {}},
                                         7)
                                   .value();
        if (c.unbound)
            sessions.unbindPeer(7);
        std::optional<TSession> ended;
        const std::optional<QString> second = sessions.open(
            {QStringLiteral("{A}"), QString::fromLatin1(c.user), QStringLiteral("x"), {}, 2, {}, {}}, c.peer, &ended);
        EXPECT_EQ(second.has_value(), c.replaces) << c.name;
        EXPECT_EQ(ended.has_value(), c.ends) << c.name;
        if (ended) {
            EXPECT_EQ(ended->userName, QStringLiteral("ana")) << c.name;
        }
        const TSession now = sessions.require(QStringLiteral("{A}"));
        if (c.replaces) {
            EXPECT_EQ(now.userId, QString::fromLatin1(c.user)) << c.name;
            EXPECT_FALSE(sessions.resume(QStringLiteral("{A}"), secret, 11)) << c.name;
            continue;
        }
        // Whole: its user, company, connections and secret.
        EXPECT_EQ(now.userId, QStringLiteral("u")) << c.name;
        EXPECT_EQ(now.companyId, QStringLiteral("E1")) << c.name;
        // As a vector: Qt's QList comparison hands memcmp null data when both lists are empty.
        const QList<quint64> peers = sessions.peersOf(QStringLiteral("{A}"));
        EXPECT_EQ(std::vector<quint64>(peers.begin(), peers.end()),
                  c.unbound ? std::vector<quint64>() : std::vector<quint64>{7})
            << c.name;
        EXPECT_THROW(sessions.requireBound(QStringLiteral("{A}"), c.peer), ServerFaults::ESessionNotFound) << c.name;
        EXPECT_TRUE(sessions.resume(QStringLiteral("{A}"), secret, 11)) << c.name;
    }
}

namespace {} // namespace

class NotificationTest : public ServerTest
{};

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
    EXPECT_EQ(pusher.events, (QList<QStringList>{{other, QStringLiteral("dspTitulos"), QString()},
                                                 {other, QStringLiteral("dspTitulos"), QString()},
                                                 {other, QStringLiteral("dspInsercoes"), other}}));

    pusher.events.clear();
    server->dataSnap().enableNotifications(adminClient);
    EXPECT_EQ(pusher.events, (QList<QStringList>{{adminClient, QStringLiteral("dspTitulos"), adminClient},
                                                 {adminClient, QStringLiteral("dspInsercoes"), QString()}}));
    pusher.events.clear();
    server->dataSnap().enableNotifications(adminClient);
    EXPECT_TRUE(pusher.events.isEmpty());
    server->context().setEventPusher(nullptr);
}
