#pragma once

// Slows down password guessing. Failed logins are counted in a row per user name and per client
// address; after FreeFailures of them every further attempt of that name or address must wait a
// delay that doubles with each failure (FirstDelayMs up to MaxDelayMs). An attempt inside the
// delay is refused at once, without checking the password, so a guesser holds no worker and
// costs no hash. A success clears the name's and the address's count; counts not touched for
// ForgetAfterMs are forgotten, and the table is bounded. Password checks run at most
// MaxConcurrentChecks at once (each Argon2id check takes 64 MiB).
//
//   if (throttle.waitBefore(user, address) > 0) refuse(...);
//   const bool ok = throttle.check([&] { return hasher.verify(stored, password); });
//   ok ? throttle.succeeded(user, address) : throttle.failed(user, address);

#include <QHash>
#include <QMutex>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>

class TLoginThrottle
{
public:
    static constexpr int FreeFailures = 5;
    static constexpr qint64 FirstDelayMs = 1000;
    static constexpr qint64 MaxDelayMs = 5 * 60 * 1000;
    static constexpr qint64 ForgetAfterMs = 60 * 60 * 1000;
    static constexpr int MaxEntries = 20000;

    // The clock gives milliseconds of a steady clock; tests pass their own.
    explicit TLoginThrottle(std::function<qint64()> clock = {}, int maxConcurrentChecks = 0);

    // Milliseconds before this name or this address may try again; 0: now.
    qint64 waitBefore(const QString &userName, const QString &address);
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
    };

    qint64 waitOf(const QHash<QString, TCount> &table, const QString &key, qint64 now) const;
    void count(QHash<QString, TCount> &table, const QString &key, qint64 now);
    void prune(QHash<QString, TCount> &table, qint64 now);

    std::function<qint64()> m_clock;
    QMutex m_mutex;
    QHash<QString, TCount> m_users;
    QHash<QString, TCount> m_addresses;

    std::mutex m_checkMutex;
    std::condition_variable m_checkFree;
    int m_checksRunning = 0;
    int m_maxChecks;
};
