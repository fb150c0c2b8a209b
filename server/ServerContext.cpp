/*
 * Keeps three views of a session in step: the entry in the session manager, its database row, and
 * the temporary file and last-touch time held here. Opening, closing and expiring go through this
 * class so that these change together. Table changes go to the session manager, which names the
 * recipients, and then out through the pusher, with a relay for changes published here. The mutex
 * guards the two hashes and the relay, and is not held during database or relay calls.
 */
#include "ServerContext.h"

#include "ScheduleEvents.h"

#include "Database.h"
#include "ServerStores.h"

#include "base/Exceptions.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcServerContext, "orbenta.server.sessions")

namespace {
// The row of a session records its last call at most this often, to spare the database a
// write per call; the list of logged-in users needs no finer grain.
constexpr qint64 kTouchStoreSeconds = 30;
} // namespace

// m_options must stay declared before m_sessions and m_hasher, which are built from its values.
TServerContext::TServerContext(TDatabase &db, TServerOptions options, TSessionManager::Clock clock)
    : m_db(db), m_options(std::move(options)), m_sessions(m_options.sessionIdleTimeout, std::move(clock)),
      m_hasher(m_options.passwordCost)
{}

TServerContext::~TServerContext()
{
    QMutexLocker lock(&m_mutex);
    for (const QString &path : std::as_const(m_sessionFiles))
        QFile::remove(path);
}

TSession TServerContext::requireSession(const QString &clientId)
{
    // Throws before the hash is touched, so an unknown id leaves no entry in m_lastStoredTouch.
    TSession session = m_sessions.require(clientId);
    const QDateTime now = QDateTime::currentDateTime();
    bool store = false;
    {
        QMutexLocker lock(&m_mutex);
        // operator[] inserts an invalid time for an id not seen yet, which counts as due. With a
        // write at second 0, calls at 10 and 29 write nothing and the call at 30 writes again.
        QDateTime &last = m_lastStoredTouch[clientId];
        if (!last.isValid() || last.secsTo(now) >= kTouchStoreSeconds) {
            last = now;
            store = true;
        }
    }
    if (store)
        TSessionStore(m_db).touch(clientId, now);
    return session;
}

std::optional<QString> TServerContext::openSession(const TSession &session, quint64 peerId,
                                                   std::optional<TSession> *ended)
{
    std::optional<TSession> previous;
    const std::optional<QString> secret = m_sessions.open(session, peerId, &previous);
    if (!secret)
        return std::nullopt;
    // Must come before the insert: releaseSession deletes the row by client id, and afterwards it
    // would delete the new session's row.
    if (previous)
        releaseSession(session.clientId);
    if (ended)
        *ended = previous;
    try {
        TSessionStore(m_db).insert(session);
        // A login whose connection ended while it ran binds nothing: nobody works in it.
        if (peerId != 0 && m_sessions.peersOf(session.clientId).isEmpty())
            TSessionStore(m_db).setConnected(session.clientId, false);
    } catch (...) {
        // Without its row the session must not stay open in memory, so the entry is taken back and
        // the caller gets the database error.
        m_sessions.close(session.clientId);
        throw;
    }
    QMutexLocker lock(&m_mutex);
    // The insert counts as the first stored touch, so requireSession writes none for the next 30
    // seconds.
    m_lastStoredTouch.insert(session.clientId, QDateTime::currentDateTime());
    return secret;
}

void TServerContext::closeSession(const QString &clientId)
{
    m_sessions.close(clientId);
    releaseSession(clientId);
}

void TServerContext::connectionEnded(quint64 peerId)
{
    for (const QString &clientId : m_sessions.unbindPeer(peerId)) {
        // Caught per session, so that one failed update does not keep the remaining ones from
        // being marked.
        try {
            TSessionStore(m_db).setConnected(clientId, false);
        } catch (const EError &e) {
            qCWarning(lcServerContext).noquote() << "cannot mark a session without its connection:" << e.message();
        }
    }
}

void TServerContext::sessionResumed(const QString &clientId)
{
    TSessionStore(m_db).setConnected(clientId, true);
}

void TServerContext::releaseSession(const QString &clientId)
{
    dropSessionFile(clientId);
    {
        // The lock has its own scope because dropSessionFile takes the same mutex before it, and
        // the database call after it should not hold up other threads.
        QMutexLocker lock(&m_mutex);
        m_lastStoredTouch.remove(clientId);
    }
    TSessionStore(m_db).remove(clientId);
}

void TServerContext::setSessionCompany(const QString &clientId, const QString &companyId)
{
    m_sessions.setCompany(clientId, companyId);
    TSessionStore(m_db).setCompany(clientId, companyId);
}

void TServerContext::expireSessions()
{
    const QList<QString> gone = m_sessions.expire();
    // The manager has already given up these ids; closeSession is used for the release of file,
    // touch time and row.
    for (const QString &clientId : gone)
        closeSession(clientId);
    const qint64 idleSeconds = std::chrono::duration_cast<std::chrono::seconds>(m_options.sessionIdleTimeout).count();
    // Also clears rows that have no entry in this process, such as those left by an earlier run. A
    // timeout of 10 minutes removes rows last touched over 600 seconds ago.
    TSessionStore(m_db).removeIdleSince(QDateTime::currentDateTime().addSecs(-idleSeconds));
}

void TServerContext::announceChange(const QString &providerName, const QString &senderId)
{
    // Runs even without a pusher, so that sessions holding their events still have the change kept
    // for them.
    const QList<TChangeDelivery> recipients = m_sessions.announce({providerName, senderId});
    if (!m_pusher)
        return;
    for (const TChangeDelivery &d : recipients)
        m_pusher->refreshDataTable(d.clientId, d.change.provider, d.change.senderId);
}

void TServerContext::publishChange(const QString &providerName, const QString &senderId)
{
    // Comes first: if it throws, the change is neither announced nor relayed.
    GravarAlteracaoProgramacao(m_db, providerName);
    announceChange(providerName, senderId);
    std::function<void(const QString &, const QString &)> relay;
    {
        QMutexLocker lock(&m_mutex);
        // Copied so that the relay runs outside the mutex; setChangeRelay may replace or clear the
        // member meanwhile.
        relay = m_relay;
    }
    if (relay)
        relay(providerName, senderId);
}

void TServerContext::setChangeRelay(std::function<void(const QString &, const QString &)> relay)
{
    QMutexLocker lock(&m_mutex);
    m_relay = std::move(relay);
}

void TServerContext::setNotificationsEnabled(const QString &clientId, bool enabled)
{
    QList<TTableChange> held;
    // Fills held with the changes kept for this session, which are then pushed in the order they
    // are listed.
    m_sessions.setNotificationsEnabled(clientId, enabled, &held);
    if (!m_pusher)
        return;
    for (const TTableChange &change : std::as_const(held))
        m_pusher->refreshDataTable(clientId, change.provider, change.senderId);
}

QString TServerContext::sessionFile(const QString &clientId) const
{
    QMutexLocker lock(&m_mutex);
    return m_sessionFiles.value(clientId);
}

void TServerContext::setSessionFile(const QString &clientId, const QString &path)
{
    // Must precede the lock, since dropSessionFile takes the same non-recursive mutex. It deletes
    // the earlier file, so a session owns at most one.
    dropSessionFile(clientId);
    QMutexLocker lock(&m_mutex);
    m_sessionFiles.insert(clientId, path);
}

void TServerContext::dropSessionFile(const QString &clientId)
{
    QMutexLocker lock(&m_mutex);
    // take() removes the entry as it reads it, so a second call finds an empty path and deletes
    // nothing.
    const QString path = m_sessionFiles.take(clientId);
    if (!path.isEmpty())
        QFile::remove(path);
}
