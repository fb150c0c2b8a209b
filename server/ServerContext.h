#pragma once

// What every service of the server shares: the database, the open sessions, the password
// hasher, the operator's options and the way out for table-change events. One per server.
//
//   TServerContext context(db, options);
//   TSession session = context.requireSession(clientId);   // the session-unknown fault if none

#include "PasswordHasher.h"
#include "SecretBox.h"
#include "Sessions.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class TDatabase;

struct TServerOptions
{
    // Clients older than this version are sent to the update (or refused without a package);
    // empty: no check.
    QString requiredClientVersion;
    // The client installer DownloadService.Update hands out; empty: none.
    QString clientPackagePath;
    std::chrono::milliseconds sessionIdleTimeout = TSessionManager::DefaultIdleTimeout;
    TPasswordHasher::Cost passwordCost = TPasswordHasher::Cost::Interactive;
    // Largest chunk of a download.
    qint64 downloadChunkSize = 4 * 1024 * 1024;
    // The key that enciphers secret settings; empty: beside a SQLite database ("<file>.key"),
    // else in the server's data folder. Every server of one database needs the same file.
    QString secretKeyFile;
    // A connection that logs in (or joins a session) within this time after it was accepted
    // stays; others are closed. At most maxAwaitingLoginPerAddress connections of one address
    // wait for their login at once: a further one closes the oldest of them.
    int loginDeadlineMs = 60'000;
    int maxAwaitingLoginPerAddress = 64;
};

// Where table-change events leave the server: the remote-call layer pushes them to the
// connections bound to the session clientId (never to a connection that merely named it).
// senderId is already what that session may see (its own id, or empty).
class IEventPusher
{
public:
    virtual ~IEventPusher() = default;
    virtual void refreshDataTable(const QString &clientId, const QString &providerName, const QString &senderId) = 0;
};

class TServerContext
{
public:
    TServerContext(TDatabase &db, TServerOptions options,
                   TSessionManager::Clock clock = &std::chrono::steady_clock::now);
    ~TServerContext();

    TDatabase &db() { return m_db; }
    const TServerOptions &options() const { return m_options; }
    TSessionManager &sessions() { return m_sessions; }
    const TPasswordHasher &hasher() const { return m_hasher; }
    // The key of the secret settings (set once by the server at start).
    const TSecretBox &secrets() const { return m_secrets.value(); }
    void setSecrets(const TSecretBox &box) { m_secrets = box; }
    void setEventPusher(IEventPusher *pusher) { m_pusher = pusher; }

    // The caller's session, refreshed; throws the session-unknown fault.
    TSession requireSession(const QString &clientId);
    // Opens the session bound to the connection peerId (0: none); returns its reconnection secret,
    // or std::nullopt when the client id names a live session this login may not replace
    // (TSessionManager::open). A session the login ends instead is released as at its logout,
    // and `ended` gets it.
    std::optional<QString> openSession(const TSession &session, quint64 peerId = 0,
                                       std::optional<TSession> *ended = nullptr);
    void closeSession(const QString &clientId);
    // A connection ended: the sessions it was the last connection of are kept (for their
    // client's reconnection) but no longer listed as logged in.
    void connectionEnded(quint64 peerId);
    // A session's client joined it again on a new connection.
    void sessionResumed(const QString &clientId);
    void setSessionCompany(const QString &clientId, const QString &companyId);
    // Drops idle sessions and their rows; called by a timer of the server.
    void expireSessions();

    // Announces that data behind the provider changed, to every session that listens now;
    // the sessions holding their events keep it for later.
    void announceChange(const QString &providerName, const QString &senderId);
    void setNotificationsEnabled(const QString &clientId, bool enabled);
    // A change committed by this server: announced here and handed to the relay, which tells
    // the other servers of the same database.
    void publishChange(const QString &providerName, const QString &senderId);
    void setChangeRelay(std::function<void(const QString &, const QString &)> relay);

    // A per-session temporary file (the backup being downloaded), removed with the session.
    QString sessionFile(const QString &clientId) const;
    void setSessionFile(const QString &clientId, const QString &path);
    void dropSessionFile(const QString &clientId);

private:
    // What a session holds beside its entry: its temporary file and its row in SESSOES.
    void releaseSession(const QString &clientId);

    TDatabase &m_db;
    TServerOptions m_options;
    TSessionManager m_sessions;
    TPasswordHasher m_hasher;
    std::optional<TSecretBox> m_secrets;
    IEventPusher *m_pusher = nullptr;
    std::function<void(const QString &, const QString &)> m_relay;
    mutable QMutex m_mutex;
    QHash<QString, QDateTime> m_lastStoredTouch;
    QHash<QString, QString> m_sessionFiles;
};
