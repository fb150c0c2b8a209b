#pragma once

// Slows down password guessing without locking anybody out for everyone. Failed logins are
// counted in a row per user name and client address together: after FreeFailures of them every
// further attempt of that name from that address must wait a delay that doubles with each
// failure (FirstDelayMs up to MaxDelayMs). The same name from another address is not held up
// (a guesser cannot keep the administrator out), and an address's failures over all names hold
// its other users back by AddressDelayMs at most, once AddressFreeFailures were counted. An
// attempt inside the delay is refused at once, without checking the password, so a guesser
// holds no worker and costs no hash; shouldLog() tells the first refusal of a key in a minute
// from the rest, which are not logged. A success clears the pair's and the address's counts;
// counts not touched for ForgetAfterMs are forgotten, and the tables are bounded. Password
// checks run at most MaxConcurrentChecks at once (each Argon2id check takes 64 MiB).
//
//   if (throttle.waitBefore(user, address) > 0) refuse(...);
//   const bool ok = throttle.check([&] { return hasher.verify(stored, password); });
//   ok ? throttle.succeeded(user, address) : throttle.failed(user, address);

#include <QHash>
#include <QMutex>
#include <QString>

#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>

class TLoginThrottle
{
public:
    static constexpr int FreeFailures = 5;
    static constexpr qint64 FirstDelayMs = 1000;
    static constexpr qint64 MaxDelayMs = 5 * 60 * 1000;
    static constexpr qint64 ForgetAfterMs = 60 * 60 * 1000;
    static constexpr int AddressFreeFailures = 20;
    static constexpr qint64 AddressDelayMs = 1000;
    static constexpr qint64 LogEveryMs = 60 * 1000;
    static constexpr int MaxEntries = 20000;

    // The clock gives milliseconds of a steady clock; tests pass their own.
    explicit TLoginThrottle(std::function<qint64()> clock = {}, int maxConcurrentChecks = 0);

    // Milliseconds before this name may try again from this address; 0: now.
    qint64 waitBefore(const QString &userName, const QString &address);
    // True for the first refused attempt of this name and address in LogEveryMs.
    bool shouldLog(const QString &userName, const QString &address);
    void failed(const QString &userName, const QString &address);
    void succeeded(const QString &userName, const QString &address);

    // Runs the password check once fewer than the bound of checks run.
    bool check(const std::function<bool()> &verify);

    // The client address of a connection's "host:port" text, port dropped.
    static QString hostOf(const QString &peerAddress);

private:
    struct TCount
    {
        int failures = 0;
        qint64 last = 0; // the clock at the last failure
        qint64 logged = std::numeric_limits<qint64>::min(); // the clock at the last logged refusal
    };

    static QString pairKey(const QString &userName, const QString &address);

    qint64 waitOf(const QHash<QString, TCount> &table, const QString &key, qint64 now) const;
    void count(QHash<QString, TCount> &table, const QString &key, qint64 now);
    void prune(QHash<QString, TCount> &table, qint64 now);

    std::function<qint64()> m_clock;
    QMutex m_mutex;
    QHash<QString, TCount> m_pairs;
    QHash<QString, TCount> m_addresses;

    std::mutex m_checkMutex;
    std::condition_variable m_checkFree;
    int m_checksRunning = 0;
    int m_maxChecks;
};
