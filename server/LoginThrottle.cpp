/*
 * Slows down repeated failed logins and limits how many password checks run at once. Failures are
 * counted in memory in two tables, by name with address and by address alone. The login asks for
 * the wait first, then runs the check, then reports failure or success, which raises or clears
 * both counts. The tables and the check slots have separate mutexes, so a slow password hash never
 * holds up the counting.
 */
#include "LoginThrottle.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

// The default clock is monotonic, so changing the system time neither shortens nor lengthens a
// wait. The default number of checks is a quarter of the threads held between 1 and 2: 4 threads
// give 1, 8 or more give 2.
TLoginThrottle::TLoginThrottle(std::function<qint64()> clock, int maxConcurrentChecks)
    : m_clock(clock ? std::move(clock) : std::function<qint64()>([] { return QDeadlineTimer::current().deadline(); })),
      m_maxChecks(maxConcurrentChecks > 0 ? maxConcurrentChecks : std::clamp(QThread::idealThreadCount() / 4, 1, 2))
{}

QString TLoginThrottle::hostOf(const QString &peerAddress)
{
    // The last colon is used because an IPv6 host has its own: "[::1]:5000" gives "[::1]". The
    // port must go, as it changes with each connection and would start a new count every time.
    const qsizetype colon = peerAddress.lastIndexOf(u':');
    if (colon <= 0)
        return peerAddress;
    const QString port = peerAddress.mid(colon + 1);
    bool numeric = false;
    port.toUShort(&numeric);
    return numeric ? peerAddress.left(colon) : peerAddress;
}

qint64 TLoginThrottle::waitOf(const QHash<QString, TCount> &table, const QString &key, qint64 now) const
{
    const auto it = table.constFind(key);
    if (it == table.cend() || it->failures < FreeFailures)
        return 0;
    // The delay doubles with each failure past the free ones: FirstDelayMs, then twice, then four
    // times that, up to MaxDelayMs. The cap of 20 bounds the shift however many failures pile up.
    const int doublings = std::min(it->failures - FreeFailures, 20);
    const qint64 delay = std::min(MaxDelayMs, FirstDelayMs << doublings);
    return std::max<qint64>(0, it->last + delay - now);
}

QString TLoginThrottle::pairKey(const QString &userName, const QString &address)
{
    // Case and outer blanks are ignored, so "Maria" and " maria" share one count. The line break
    // keeps the name and the address from running together.
    return userName.trimmed().toLower() + u'\n' + address;
}

qint64 TLoginThrottle::waitBefore(const QString &userName, const QString &address)
{
    const qint64 now = m_clock();
    QMutexLocker lock(&m_mutex);
    qint64 wait = waitOf(m_pairs, pairKey(userName, address), now);
    const auto it = m_addresses.constFind(address);
    // The address has its own, fixed delay, which catches one machine trying many names. The
    // longer of the two waits applies.
    if (it != m_addresses.cend() && it->failures >= AddressFreeFailures && now - it->last <= ForgetAfterMs)
        wait = std::max(wait, std::max<qint64>(0, it->last + AddressDelayMs - now));
    return wait;
}

bool TLoginThrottle::shouldLog(const QString &userName, const QString &address)
{
    const qint64 now = m_clock();
    QMutexLocker lock(&m_mutex);
    const auto it = m_pairs.find(pairKey(userName, address));
    if (it == m_pairs.end())
        return true;
    // The minimum value marks an entry not logged yet; it is tested first because subtracting it
    // from now would overflow. A true answer also stamps the time, so ask once per refusal.
    if (it->logged != std::numeric_limits<qint64>::min() && now - it->logged < LogEveryMs)
        return false;
    it->logged = now;
    return true;
}

void TLoginThrottle::count(QHash<QString, TCount> &table, const QString &key, qint64 now)
{
    // Only a new key makes the table grow, so a known one never triggers pruning.
    if (table.size() >= MaxEntries && !table.contains(key))
        prune(table, now);
    TCount &c = table[key];
    // After a long enough pause the count starts over, and this failure becomes the first.
    if (c.failures > 0 && now - c.last > ForgetAfterMs)
        c.failures = 0;
    ++c.failures;
    c.last = now;
}

// Drops the counts forgotten by now; when that frees nothing, the older half.
void TLoginThrottle::prune(QHash<QString, TCount> &table, qint64 now)
{
    table.removeIf([now](const auto &it) { return now - it.value().last > ForgetAfterMs; });
    if (table.size() < MaxEntries)
        return;
    QList<qint64> times;
    times.reserve(table.size());
    for (const TCount &c : std::as_const(table))
        times.append(c.last);
    // Partial sorting is enough to find the median. For times 10, 20, 30 and 40 it is 30, and only
    // the entry at 40 stays; entries that share the median's time all go.
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    const qint64 median = times[times.size() / 2];
    table.removeIf([median](const auto &it) { return it.value().last <= median; });
}

void TLoginThrottle::failed(const QString &userName, const QString &address)
{
    const qint64 now = m_clock();
    QMutexLocker lock(&m_mutex);
    count(m_pairs, pairKey(userName, address), now);
    count(m_addresses, address, now);
}

void TLoginThrottle::succeeded(const QString &userName, const QString &address)
{
    QMutexLocker lock(&m_mutex);
    // Counts of other names from this address stay; only this pair and the address total are
    // cleared.
    m_pairs.remove(pairKey(userName, address));
    m_addresses.remove(address);
}

bool TLoginThrottle::check(const std::function<bool()> &verify)
{
    {
        std::unique_lock lock(m_checkMutex);
        // The caller's thread blocks here until a slot is free. The lock ends with this block, so
        // the checks themselves run in parallel.
        m_checkFree.wait(lock, [this] { return m_checksRunning < m_maxChecks; });
        ++m_checksRunning;
    }
    // Gives the slot back on every way out, including an exception from verify; a lost slot would
    // in time block all logins.
    struct TRelease
    {
        TLoginThrottle *self;
        ~TRelease()
        {
            {
                std::lock_guard lock(self->m_checkMutex);
                --self->m_checksRunning;
            }
            self->m_checkFree.notify_one();
        }
    } release{this};
    return verify();
}
