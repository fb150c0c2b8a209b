#pragma once

// Gives the system back the memory malloc keeps of freed blocks once that is a lot of it.
// TServerInstance::keepFreedMemory() has malloc keep freed large blocks for the next large answer
// (fresh pages cost a fault each), which is what a day of workstations needs; but each worker
// thread's arena keeps its own, and a burst of large requests (or an attack of them) would leave
// hundreds of MiB resident for good. The server's instance calls check() twice a second.
//
//   TMemoryTrim trim;
//   timer.callOnTimeout([&] { trim.check(); });

#include <QtGlobal>

class TMemoryTrim
{
public:
    // Freed heap kept without a trim.
    static constexpr qint64 KeptFreeLimit = 64 * 1024 * 1024;
    // Beyond that, a trim at least this often: freed blocks used again and freed once more are
    // resident again, which neither growth below shows.
    static constexpr qint64 TrimEveryMs = 10'000;
    // The heaps malloc keeps for all threads together (TServerInstance::keepFreedMemory): a trim
    // cannot give back the free top of a thread's heap, so what stays after a burst is at most
    // that many heap tops.
    static constexpr int MaxArenas = 4;

    // Trims (malloc_trim) when malloc holds more than KeptFreeLimit of freed heap and, since the
    // last trim, the resident memory or the freed heap grew by as much (what was trimmed then
    // stays free in malloc's books, no longer resident); true when it trimmed. The freed heap's
    // growth is what an attack leaves when it ends: a trim at its peak, while its memory was in
    // use, had set the resident mark so high that what it freed afterwards stayed for good.
    // And at least every TrimEveryMs while more than KeptFreeLimit is free. The clock gives
    // milliseconds of a steady clock.
    bool check(qint64 nowMs);
    bool check();

    // The process's resident memory, in bytes.
    static qint64 residentBytes();
    // The heap malloc holds free (resident or not), in bytes.
    static qint64 freeHeapBytes();

private:
    qint64 m_residentAfterTrim = 0;
    qint64 m_freeAfterTrim = 0;
    qint64 m_lastTrimMs = 0;
};
