#pragma once

// The open sessions of this server process, keyed by the client id the remote-call layer
// carries with every request. Login creates a session, every call and Ping refresh it, Logout
// drops it, and a session idle for longer than the idle time (well above the client's 60 s
// ping) expires. The map is in memory only: after a restart every client id is unknown, and
// the client's login-needed hook logs in again.
//
// The manager also holds each session's notification switch: while a session has its table
// change events held back, the changes announced meanwhile are kept (each provider and sender
// once) and handed out when it enables them again.
//
// Thread-safe: calls arrive on the dispatcher's pool.

#include <QList>
#include <QMutex>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

struct TSession
{
    QString clientId;
    QString userId;
    QString userName;
    QString companyId;     // empty until the first company switch
    int module = 0;        // 0 for the base library's login
    QString computer;
    QString clientVersion;
};

struct TTableChange
{
    QString provider;
    QString senderId;
    bool operator==(const TTableChange &) const = default;
};

class TSessionManager
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds DefaultIdleTimeout{600};

    explicit TSessionManager(std::chrono::milliseconds idleTimeout = DefaultIdleTimeout,
                             Clock clock = &std::chrono::steady_clock::now);

    // Opens (or replaces) the session of session.clientId.
    void open(const TSession &session);
    // The live session, refreshed; std::nullopt when unknown or expired.
    std::optional<TSession> touch(const QString &clientId);
    // touch(), throwing the session-unknown fault.
    TSession require(const QString &clientId);
    bool close(const QString &clientId);
    void setCompany(const QString &clientId, const QString &companyId);
    // Drops the sessions idle for too long; returns their client ids.
    QList<QString> expire();
    int count() const;
    QList<TSession> sessions() const;

    // Notifications.
    void setNotificationsEnabled(const QString &clientId, bool enabled, QList<TTableChange> *release);
    // The client ids that get the change now; sessions holding their events keep it.
    QList<QString> announce(const TTableChange &change);

private:
    struct TEntry
    {
        TSession session;
        std::chrono::steady_clock::time_point lastSeen;
        bool notificationsHeld = false;
        QList<TTableChange> held;
    };
    bool expired(const TEntry &entry, std::chrono::steady_clock::time_point now) const;

    mutable QMutex m_mutex;
    std::chrono::milliseconds m_idleTimeout;
    Clock m_clock;
    std::map<QString, TEntry> m_entries;
};
