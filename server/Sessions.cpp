#include "Sessions.h"

#include "ServerFaults.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

QByteArray sessionSecretHash(const QString &secret)
{
    return QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256);
}

// Compares two hashes in a time that does not depend on where they differ.
bool sameSecretHash(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString newSessionSecret()
{
    // 256 bits from the system's random source.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

QString unknownSessionText(const QString &clientId)
{
    return QStringLiteral("Session %1 could not be found").arg(clientId);
}

} // namespace

TSessionManager::TSessionManager(std::chrono::milliseconds idleTimeout, Clock clock)
    : m_idleTimeout(idleTimeout), m_clock(std::move(clock))
{}

bool TSessionManager::expired(const TEntry &entry, std::chrono::steady_clock::time_point now) const
{
    return now - entry.lastSeen > m_idleTimeout;
}

void TSessionManager::setPeerCheck(std::function<bool(quint64)> stands)
{
    QMutexLocker lock(&m_mutex);
    m_peerStands = std::move(stands);
}

std::optional<QString> TSessionManager::open(const TSession &session, quint64 peerId, std::optional<TSession> *ended)
{
    const QString secret = newSessionSecret();
    QMutexLocker lock(&m_mutex);
    if (ended)
        ended->reset();
    if (TEntry *live = liveEntry(session.clientId)) {
        // Connections whose end was reported before they were bound (a login that outlived
        // its connection) are not the session's any longer.
        live->peers.removeIf([this](quint64 peer) { return !standsLocked(peer); });
        const bool ownConnection = peerId == 0 || live->peers.contains(peerId);
        // Another connection may not take over a session whose own connection still stands,
        // nor, once its connection is gone, end it under another user's name (whoever learnt
        // the id would end a session whose client is about to join it again). Its own user
        // may: his client lost the login's answer, or its logout.
        if (!ownConnection && (!live->peers.isEmpty() || live->session.userId != session.userId))
            return std::nullopt;
        // The client's re-login on its own connection goes on with what the session holds.
        if (ended && (!ownConnection || live->session.userId != session.userId))
            *ended = live->session;
    }
    TEntry entry;
    entry.session = session;
    entry.lastSeen = m_clock();
    entry.secretHash = sessionSecretHash(secret);
    if (peerId != 0 && standsLocked(peerId))
        entry.peers << peerId;
    m_entries[session.clientId] = entry;
    return secret;
}

TSessionManager::TEntry *TSessionManager::liveEntry(const QString &clientId)
{
    const auto it = m_entries.find(clientId);
    if (it == m_entries.end())
        return nullptr;
    if (expired(it->second, m_clock())) {
        m_entries.erase(it);
        return nullptr;
    }
    return &it->second;
}

std::optional<TSession> TSessionManager::touch(const QString &clientId)
{
    QMutexLocker lock(&m_mutex);
    TEntry *entry = liveEntry(clientId);
    if (!entry)
        return std::nullopt;
    entry->lastSeen = m_clock();
    return entry->session;
}

TSession TSessionManager::require(const QString &clientId)
{
    if (auto session = touch(clientId))
        return *session;
    throw ServerFaults::ESessionNotFound(unknownSessionText(clientId));
}

TSession TSessionManager::requireBound(const QString &clientId, quint64 peerId)
{
    QMutexLocker lock(&m_mutex);
    TEntry *entry = liveEntry(clientId);
    // A connection the session is not bound to learns nothing about it: the same fault as for
    // an unknown id, which sends an honest client to its resume or re-login.
    if (!entry || peerId == 0 || !entry->peers.contains(peerId))
        throw ServerFaults::ESessionNotFound(unknownSessionText(clientId));
    entry->lastSeen = m_clock();
    return entry->session;
}

bool TSessionManager::resume(const QString &clientId, const QString &secret, quint64 peerId)
{
    QMutexLocker lock(&m_mutex);
    TEntry *entry = liveEntry(clientId);
    if (!entry || peerId == 0 || !sameSecretHash(entry->secretHash, sessionSecretHash(secret)))
        return false;
    if (!entry->peers.contains(peerId) && standsLocked(peerId))
        entry->peers << peerId;
    entry->lastSeen = m_clock();
    return true;
}

QList<QString> TSessionManager::unbindPeer(quint64 peerId)
{
    QList<QString> left;
    QMutexLocker lock(&m_mutex);
    for (auto &[id, entry] : m_entries)
        if (entry.peers.removeAll(peerId) > 0 && entry.peers.isEmpty())
            left << id;
    return left;
}

QList<quint64> TSessionManager::peersOf(const QString &clientId) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.find(clientId);
    return it == m_entries.end() ? QList<quint64>() : it->second.peers;
}

bool TSessionManager::close(const QString &clientId)
{
    QMutexLocker lock(&m_mutex);
    return m_entries.erase(clientId) > 0;
}

bool TSessionManager::closeBound(const QString &clientId, quint64 peerId)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.find(clientId);
    if (it == m_entries.end() || peerId == 0 || !it->second.peers.contains(peerId))
        return false;
    m_entries.erase(it);
    return true;
}

void TSessionManager::setCompany(const QString &clientId, const QString &companyId)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.find(clientId);
    if (it != m_entries.end())
        it->second.session.companyId = companyId;
}

QList<QString> TSessionManager::expire()
{
    QMutexLocker lock(&m_mutex);
    const auto now = m_clock();
    QList<QString> gone;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (expired(it->second, now)) {
            gone << it->first;
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    return gone;
}

int TSessionManager::count() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_entries.size());
}

QList<TSession> TSessionManager::sessions() const
{
    QMutexLocker lock(&m_mutex);
    QList<TSession> list;
    for (const auto &[id, entry] : m_entries)
        list << entry.session;
    return list;
}

void TSessionManager::setNotificationsEnabled(const QString &clientId, bool enabled, QList<TTableChange> *release)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.find(clientId);
    if (it == m_entries.end())
        return;
    TEntry &entry = it->second;
    if (enabled) {
        if (release)
            *release = entry.held;
        entry.held.clear();
        entry.notificationsHeld = false;
    } else {
        entry.notificationsHeld = true;
    }
}

QString TSessionManager::senderFor(const QString &recipient, const QString &senderId)
{
    return recipient == senderId ? senderId : QString();
}

QList<TChangeDelivery> TSessionManager::announce(const TTableChange &change)
{
    QMutexLocker lock(&m_mutex);
    const auto now = m_clock();
    QList<TChangeDelivery> recipients;
    for (auto &[id, entry] : m_entries) {
        if (expired(entry, now))
            continue;
        const TTableChange seen{change.provider, senderFor(id, change.senderId)};
        if (!entry.notificationsHeld)
            recipients << TChangeDelivery{id, seen};
        else if (!entry.held.contains(seen))
            entry.held << seen;
    }
    return recipients;
}
