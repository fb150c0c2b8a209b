// Throttling of failed logins: the delays per name and address, per address, their end, the bound on
// password checks running at once, and the refusal a throttled login gets.

#include "ServerTestSupport.h"

#include "server/LoginThrottle.h"
#include "server/ServerFaults.h"

#include "base/Guid.h"

#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Time that moves only when a test adds to `now`, so delays can be checked to the millisecond
// without sleeping. fn() captures `this`, so the clock must outlive the throttle; the tests
// declare it first for that.
struct TFakeClock
{
    qint64 now = 1'000'000;
    std::function<qint64()> fn()
    {
        return [this] { return now; };
    }
};

} // namespace

TEST(LoginThrottle, DelaysDoubleAfterTheFreeFailuresAndASuccessClearsThem)
{
    TFakeClock clock;
    TLoginThrottle throttle(clock.fn());
    const QString host = QStringLiteral("10.0.0.5");
    // The wait is asked before each failure is recorded, so it must still be 0 with FreeFailures -
    // 1 failures counted. The last one recorded here starts the first delay.
    for (int i = 0; i < TLoginThrottle::FreeFailures; ++i) {
        EXPECT_EQ(throttle.waitBefore(QStringLiteral("admin"), host), 0) << i;
        throttle.failed(QStringLiteral("admin"), host);
    }
    // Capital letters and a trailing blank lead to the same key as "admin".
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("ADMIN "), host), TLoginThrottle::FirstDelayMs)
        << "the name from that address is throttled, whatever its letter case";
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("admin"), QStringLiteral("10.9.9.9")), 0)
        << "the same name from another address is not held up";
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("maria"), host), 0) << "nor another name from that address";
    // Advancing by exactly the delay is enough; the login is free at that moment, not a
    // millisecond later.
    clock.now += TLoginThrottle::FirstDelayMs;
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("admin"), host), 0);
    // The delay running out does not clear the count, so the next failure doubles the delay.
    throttle.failed(QStringLiteral("admin"), host);
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("admin"), host), 2 * TLoginThrottle::FirstDelayMs);
    // Unlimited doubling would give 2^31 times the first delay after these failures, beyond a
    // 32-bit int. The result has to stay at MaxDelayMs.
    for (int i = 0; i < 30; ++i)
        throttle.failed(QStringLiteral("admin"), host);
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("admin"), host), TLoginThrottle::MaxDelayMs);

    throttle.succeeded(QStringLiteral("admin"), host);
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("admin"), host), 0);
    // Counts not touched for long are forgotten.
    for (int i = 0; i <= TLoginThrottle::FreeFailures; ++i)
        throttle.failed(QStringLiteral("joao"), QStringLiteral("10.0.0.6"));
    // joao was past the free failures. One more failure gives no delay, so the count must have
    // started again from one.
    clock.now += TLoginThrottle::ForgetAfterMs + 1;
    throttle.failed(QStringLiteral("joao"), QStringLiteral("10.0.0.6"));
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("joao"), QStringLiteral("10.0.0.6")), 0);
}

// Many names guessed from one address hold its other users back by a short delay only; the
// refusals of a throttled pair are logged once a minute.
TEST(LoginThrottle, AnAddressesFailuresCostItsOtherUsersAShortDelayAndRefusalsAreLoggedOnceAMinute)
{
    TFakeClock clock;
    TLoginThrottle throttle(clock.fn());
    const QString host = QStringLiteral("10.0.0.7");
    // Each name fails once, so no name reaches a delay of its own and only the address's count
    // grows.
    for (int i = 0; i < TLoginThrottle::AddressFreeFailures; ++i)
        throttle.failed(QStringLiteral("nome%1").arg(i), host);
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("maria"), host), TLoginThrottle::AddressDelayMs);
    for (int i = 0; i < 200; ++i)
        throttle.failed(QStringLiteral("outro%1").arg(i), host);
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("maria"), host), TLoginThrottle::AddressDelayMs) << "it never grows";
    clock.now += TLoginThrottle::AddressDelayMs;
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("maria"), host), 0);
    EXPECT_EQ(throttle.waitBefore(QStringLiteral("maria"), QStringLiteral("10.0.0.8")), 0);

    for (int i = 0; i < 10; ++i)
        throttle.failed(QStringLiteral("admin"), QStringLiteral("10.0.0.9"));
    // Asking also marks the refusal as logged: the second question for the same pair, in another
    // letter case, gets false until LogEveryMs has passed.
    EXPECT_TRUE(throttle.shouldLog(QStringLiteral("admin"), QStringLiteral("10.0.0.9")));
    EXPECT_FALSE(throttle.shouldLog(QStringLiteral("Admin"), QStringLiteral("10.0.0.9")));
    EXPECT_TRUE(throttle.shouldLog(QStringLiteral("admin"), QStringLiteral("10.0.0.10"))) << "a key of its own";
    clock.now += TLoginThrottle::LogEveryMs;
    EXPECT_TRUE(throttle.shouldLog(QStringLiteral("admin"), QStringLiteral("10.0.0.9")));
}

// Eight threads compete for two places. `running` counts the checks inside at the moment, and
// `most` keeps the highest count seen.
TEST(LoginThrottle, BoundsThePasswordChecksRunningAtOnce)
{
    TLoginThrottle throttle({}, 2);
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            throttle.check([&] {
                const int now = ++running;
                // Raises `most` to `now` unless it is already as high. When another thread gets in
                // between, the failed exchange reloads `seen` and the comparison is made again.
                for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
                }
                // Holds the place long enough for checks to overlap; if they ended at once, `most`
                // might never reach 2.
                QThread::msleep(20);
                --running;
                return true;
            });
        });
    }
    for (auto &t : threads)
        t.join();
    // Equality shows both that the limit holds and that two checks do run together.
    EXPECT_EQ(most.load(), 2);
}

// The port is cut at the last colon, which leaves the colons of "::1" intact. Text without a colon
// is returned whole.
TEST(LoginThrottle, TheHostOfAConnectionsAddress)
{
    EXPECT_EQ(TLoginThrottle::hostOf(QStringLiteral("127.0.0.1:50123")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(TLoginThrottle::hostOf(QStringLiteral("::1:50123")), QStringLiteral("::1"));
    EXPECT_EQ(TLoginThrottle::hostOf(QStringLiteral("local")), QStringLiteral("local"));
}

class LoginThrottleTest : public ServerTest
{};

// After the free failures even the right password is refused, with the login's one message.
TEST_F(LoginThrottleTest, AThrottledLoginIsRefusedWithTheLoginsMessage)
{
    // Every attempt comes from a new client id, so the failures are tied together by name and
    // address alone.
    auto attempt = [&](const QString &password, const QString &address) {
        TLoginRequest r;
        r.clientId = Guid::create();
        r.userName = QStringLiteral("admin");
        r.password = password;
        r.clientVersion = QStringLiteral("0.1.0");
        r.peerAddress = address;
        r.module = 8;
        server->login().login(r);
    };
    TLogCapture log;
    for (int i = 0; i < TLoginThrottle::FreeFailures; ++i)
        EXPECT_THROW(attempt(QStringLiteral("errada"), QStringLiteral("10.1.1.1:4000")), ServerFaults::ELoginError);
    // Another port but the same host, so the count carries over although the password is now
    // right.
    for (int i = 0; i < 3; ++i) {
        try {
            attempt(AdminPassword, QStringLiteral("10.1.1.1:4001"));
            ADD_FAILURE() << "accepted";
        } catch (const ServerFaults::ELoginError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Usuário ou senha inválidos!"));
        }
    }
    // Three refusals but one line, because a throttled pair is logged once per interval.
    EXPECT_EQ(log.lines().filter(QStringLiteral("too many failed logins")).size(), 1)
        << log.lines().join(u'\n').toStdString();
    // The administrator at his own workstation is not kept out by the guesser's failures.
    EXPECT_NO_THROW(attempt(AdminPassword, QStringLiteral("10.2.2.2:4000")));
}
