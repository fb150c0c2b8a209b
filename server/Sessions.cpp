#include "Sessions.h"

#include "ServerFaults.h"

TSessionManager::TSessionManager(std::chrono::milliseconds idleTimeout, Clock clock)
    : m_idleTimeout(idleTimeout)
    , m_clock(std::move(clock))
{
}

bool TSessionManager::expired(const TEntry &entry, std::chrono::steady_clock::time_point now) const
{
    return now - entry.lastSeen > m_idleTimeout;
}

void TSessionManager::open(const TSession &session)
{
    QMutexLocker lock(&m_mutex);
    TEntry entry;
    entry.session = session;
    entry.lastSeen = m_clock();
    m_entries[session.clientId] = entry;
}

std::optional<TSession> TSessionManager::touch(const QString &clientId)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.find(clientId);
    if (it == m_entries.end())
        return std::nullopt;
    const auto now = m_clock();
    if (expired(it->second, now)) {
        m_entries.erase(it);
        return std::nullopt;
    }
    it->second.lastSeen = now;
    return it->second.session;
}

TSession TSessionManager::require(const QString &clientId)
{
    if (auto session = touch(clientId))
        return *session;
    throw ServerFaults::ESessionNotFound(
        QStringLiteral("Session %1 could not be found").arg(clientId));
}

bool TSessionManager::close(const QString &clientId)
{
    QMutexLocker lock(&m_mutex);
    return m_entries.erase(clientId) > 0;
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

void TSessionManager::setNotificationsEnabled(const QString &clientId, bool enabled,
                                              QList<TTableChange> *release)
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

QList<QString> TSessionManager::announce(const TTableChange &change)
{
    QMutexLocker lock(&m_mutex);
    const auto now = m_clock();
    QList<QString> recipients;
    for (auto &[id, entry] : m_entries) {
        if (expired(entry, now))
            continue;
        if (!entry.notificationsHeld)
            recipients << id;
        else if (!entry.held.contains(change))
            entry.held << change;
    }
    return recipients;
}
