/*
 * Once malloc holds enough free bytes, trims the heap if memory grew past the marks the previous
 * trim left or enough time has passed.
 */
#include "MemoryTrim.h"

#include <QDeadlineTimer>
#include <QFile>

#include <malloc.h>
#include <unistd.h>

qint64 TMemoryTrim::residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm counts resident pages: 2560 pages of 4096 bytes give 10 MiB.
    return fields.size() > 1 ? fields[1].toLongLong() * qint64(::sysconf(_SC_PAGESIZE)) : 0;
}

qint64 TMemoryTrim::freeHeapBytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.fordblks);
}

bool TMemoryTrim::check()
{
    return check(QDeadlineTimer::current().deadline());
}

bool TMemoryTrim::check(qint64 nowMs)
{
    const qint64 free = freeHeapBytes();
    if (free <= KeptFreeLimit)
        return false;
    const qint64 resident = residentBytes();
    // An unreadable statm gives 0 resident bytes, which skips the growth and time tests, so the
    // trim goes ahead.
    if (resident > 0 && resident - m_residentAfterTrim <= KeptFreeLimit && free - m_freeAfterTrim <= KeptFreeLimit
        && nowMs - m_lastTrimMs < TrimEveryMs)
        return false;
    ::malloc_trim(0);
    m_residentAfterTrim = residentBytes();
    m_freeAfterTrim = freeHeapBytes();
    m_lastTrimMs = nowMs;
    return true;
}
