#pragma once

// The open sessions of this server process, keyed by the client id the remote-call layer
// carries with every request. Login creates a session, every call and Ping refresh it, Logout
// drops it, and a session idle for longer than the idle time (well above the client's 60 s
// ping) expires. The map is in memory only: after a restart every client id is unknown, and
// the client's login-needed hook logs in again.
//
// A client id alone proves nothing (other sessions may learn it): a session is bound to the
// connections it logged in on, and only those may act for it. Login hands the client a
// reconnection secret that only it holds; a new connection (after a drop, or a worker's own
// in-process channel) joins the session by presenting it (resume()). When the last connection
// of a session ends, the session waits for a resume until it expires, or until a login under its
// id ends it. A login that names the id of a live session from elsewhere while that session's
// connection stands does not take it over (open()).
//
// The manager also holds each session's notification switch: while a session has its table
// change events held back, the changes announced meanwhile are kept (each provider and sender
// once) and handed out when it enables them again.
//
// Thread-safe: calls arrive on the dispatcher's pool.

#include <QByteArray>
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
    QString companyId; // empty until the first company switch
    int module = 0; // 0 for the base library's login
    QString computer;
    QString clientVersion;
};

struct TTableChange
{
    QString provider;
    QString senderId;
    bool operator==(const TTableChange &) const = default;
};

// One table-change event for one session: the sender is the real client id only when the
// session made the change itself, empty otherwise.
struct TChangeDelivery
{
    QString clientId;
    TTableChange change;
};

class TSessionManager
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds DefaultIdleTimeout{600};

    explicit TSessionManager(std::chrono::milliseconds idleTimeout = DefaultIdleTimeout,
                             Clock clock = &std::chrono::steady_clock::now);

    // Tells whether a connection still stands; the remote services set it to the listener's
    // own (TRpcServer::isPeerAttached). A login whose connection ended while it ran (its client
    // gave up waiting) binds nothing, and a session bound only to ended connections blocks no
    // login of its user. Unset: every connection stands. Called under the manager's lock, so
    // an end reported after the check (unbindPeer) still unbinds.
    void setPeerCheck(std::function<bool(quint64 peerId)> stands);

    // Opens the session of session.clientId, bound to the connection peerId (0: none, a session
    // used only in-process); returns its new reconnection secret. A live session under that id is
    // replaced only by a login on one of its own connections (the client's re-login), or, when no
    // connection is bound to it any longer (its client dropped, or its logout was lost), by any
    // login. A login from another connection while one of the session's own stands leaves it as
    // it is (connections, events, user) and gets std::nullopt. When the replaced session was
    // another user's or had no connection left, it has ended: `ended` gets it, so that what it
    // held is released as at its logout.
    std::optional<QString> open(const TSession &session, quint64 peerId = 0, std::optional<TSession> *ended = nullptr);
    // The live session, refreshed; std::nullopt when unknown or expired.
    std::optional<TSession> touch(const QString &clientId);
    // touch(), throwing the session-unknown fault.
    TSession require(const QString &clientId);
    // require(), and the session-unknown fault too when peerId is not one of its connections.
    TSession requireBound(const QString &clientId, quint64 peerId);
    // Binds the connection peerId to the live session of clientId when secret is its
    // reconnection secret; false otherwise (unknown, expired or wrong secret).
    bool resume(const QString &clientId, const QString &secret, quint64 peerId);
    // A connection ended: no session is bound to it any longer. Returns the sessions it was
    // the last connection of.
    QList<QString> unbindPeer(quint64 peerId);
    // The connections bound to the session now.
    QList<quint64> peersOf(const QString &clientId) const;
    bool close(const QString &clientId);
    // Logout from a connection: ends the session only when peerId is bound to it.
    bool closeBound(const QString &clientId, quint64 peerId);
    void setCompany(const QString &clientId, const QString &companyId);
    // Drops the sessions idle for too long; returns their client ids.
    QList<QString> expire();
    int count() const;
    QList<TSession> sessions() const;

    // Notifications.
    void setNotificationsEnabled(const QString &clientId, bool enabled, QList<TTableChange> *release);
    // The sessions that get the change now, each with the sender it may see; sessions holding
    // their events keep it (in the same form).
    QList<TChangeDelivery> announce(const TTableChange &change);
    // The sender a session may see of a change: its own client id, or nothing.
    static QString senderFor(const QString &recipient, const QString &senderId);

private:
    struct TEntry
    {
        TSession session;
        std::chrono::steady_clock::time_point lastSeen;
        bool notificationsHeld = false;
        QList<TTableChange> held;
        QByteArray secretHash;
        QList<quint64> peers;
    };
    // The live entry of clientId (expired ones are dropped); nullptr when none. Lock held.
    TEntry *liveEntry(const QString &clientId);
    bool expired(const TEntry &entry, std::chrono::steady_clock::time_point now) const;

    bool standsLocked(quint64 peerId) const { return !m_peerStands || m_peerStands(peerId); }

    mutable QMutex m_mutex;
    std::function<bool(quint64)> m_peerStands;
    std::chrono::milliseconds m_idleTimeout;
    Clock m_clock;
    std::map<QString, TEntry> m_entries;
};
