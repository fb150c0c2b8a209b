#pragma once

// What the connections of one TRpcTcpListener share, plain and TLS alike: the limits, and the
// bytes their readers hold for requests not yet complete, kept under one bound
// (maxBufferedRequestBytes). Internal to the listener; the bounds of one connection are here too,
// so that both kinds of connection cost the server the same.

#include "RpcCodec.h"
#include "RpcTcpListener.h"

#include <QHash>
#include <QList>
#include <QMutex>

#include <atomic>
#include <memory>

namespace TRpcConnectionBounds {
// Requests of one connection that run at once; then it is not read until one ends.
inline constexpr int MaxCallsInFlight = 8;
// Requests of a connection whose calls run hold this many bytes at most (one always runs): a call
// costs a few times its request's size while it is decoded and served.
inline constexpr qint64 MaxBytesInFlight = 8 * 1024 * 1024;
// The first bytes of a reader's buffer (a small request) may take the whole shared bound; what
// grows beyond them for a large request leaves LargeRequestReserve of it to the small ones, so
// that clients streaming large requests never keep the others' calls out.
inline constexpr qsizetype SmallRoom = 256 * 1024;
inline constexpr qint64 LargeRequestReserve = 16 * 1024 * 1024;
} // namespace TRpcConnectionBounds

// How far a connection of an address that has not logged in yet has got. When the address is at
// its bound (maxAwaitingLoginPerAddress) the oldest of the lowest standing is closed: connections
// opened and left silent go first, so a flood of them from one address (a station's NAT, say)
// never closes the login of a real client behind it, which speaks at once.
namespace TRpcLoginStanding {
inline constexpr int Silent = 0; // nothing received
inline constexpr int Spoken = 1; // a request's bytes came, none of its calls runs
inline constexpr int CallRunning = 2; // a call of it (its login) runs now
} // namespace TRpcLoginStanding

class TRpcPlainConnection;

struct TRpcListenerShared
{
    // The plain connections, which may end on any thread (TLS ones live on the listener's).
    QMutex mutex;
    QHash<TRpcPlainConnection *, std::shared_ptr<TRpcPlainConnection>> open;
    TRpcListenerLimits limits;
    std::atomic<qint64> bufferedBytes{0}; // every byte the readers hold

    QList<std::shared_ptr<TRpcPlainConnection>> list()
    {
        QMutexLocker lock(&mutex);
        return open.values();
    }
    // Up to wanted bytes of the bound, as many as are left beyond `keep`.
    qint64 claim(qint64 wanted, qint64 keep = 0)
    {
        qint64 held = bufferedBytes.load();
        for (;;) {
            const qint64 granted = qBound<qint64>(0, limits.maxBufferedRequestBytes - keep - held, wanted);
            if (granted == 0 || bufferedBytes.compare_exchange_weak(held, held + granted))
                return granted;
        }
    }
};

// The room one connection's reader may fill: what it claimed of the shared bound, every byte of
// its buffer charged (an idle connection holds none: its buffer goes once its requests are
// taken). Before, each reader kept 256 KiB uncharged, so thousands of connections each sending
// a byte held gigabytes beside the bound. Used by one thread at a time (the connection's reader).
class TRpcReaderRoom
{
public:
    qsizetype allowed() const { return m_allowed; }
    // Claims what the reader wants for its next read beyond the room it has, as far as the bound
    // grants.
    void grow(const TRpcFrameReader &reader, TRpcListenerShared &shared)
    {
        using namespace TRpcConnectionBounds;
        const qsizetype wanted = reader.wantedResident();
        if (wanted <= m_allowed)
            return;
        if (m_allowed < SmallRoom)
            m_allowed += qsizetype(shared.claim(qMin(wanted, SmallRoom) - m_allowed));
        if (wanted > m_allowed && m_allowed >= SmallRoom) {
            const qint64 keep = qMin(LargeRequestReserve, shared.limits.maxBufferedRequestBytes / 8);
            m_allowed += qsizetype(shared.claim(wanted - m_allowed, keep));
        }
    }
    // Gives back to the bound what the reader no longer holds.
    void settle(TRpcFrameReader &reader, TRpcListenerShared &shared)
    {
        reader.releaseIfIdle();
        const qsizetype held = reader.residentBytes();
        if (held < m_allowed) {
            shared.bufferedBytes -= qint64(m_allowed - held);
            m_allowed = held;
        }
    }

private:
    qsizetype m_allowed = 0;
};
