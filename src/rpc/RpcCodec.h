#pragma once

// The pure codec: packets to bytes and back, and the framing of a byte stream. A frame is a
// 4-byte big-endian payload length followed by the CBOR payload, an array whose first two items
// are the packet kind and the request id:
//   request [0, id, library, interface, operation, clientId, [[name, value] ...]]
//   answer  [1, id, [[name, value] ...]]        fault [2, id, class, message]
//   event   [3, 0, library, sink, operation, [[name, value] ...]]    ping [4, id]  pong [5, id]
// Decoding never trusts the bytes: anything else raises ERpcProtocolError.
//
//   QByteArray frame = TRpcCodec::encodeFrame(packet);
//   reader.append(bytes);
//   while (auto item = reader.next()) ...

#include "RpcPacket.h"

#include <QByteArray>
#include <QIODevice>

#include <limits>
#include <optional>

// A frame ready to be written: its bytes in order, where a large binary value is not copied into
// the frame's buffer but referred to where the value holds it (the frame keeps the value alive).
// A plain socket writes the pieces with one gathering call; joined() is the frame in one buffer,
// for writers that need one.
class TRpcFrame
{
public:
    struct Piece
    {
        const char *data;
        qsizetype size;
    };

    TRpcFrame() = default;
    TRpcFrame(QByteArray bytes) : m_bytes(std::move(bytes)) {} // a frame already in one buffer

    qsizetype size() const;
    QList<Piece> pieces() const;
    QByteArray joined() const;

private:
    friend class TRpcFrameBuilder;

    // Bytes of m_bytes (external == nullptr) or of a value kept in m_values; none: all of m_bytes.
    struct Span
    {
        const char *external;
        qsizetype offset; // into m_bytes when not external
        qsizetype size;
    };

    QByteArray m_bytes;
    QList<Span> m_spans;
    QList<QCborValue> m_values;
    QList<QByteArray> m_keptBytes;
};

namespace TRpcCodec {

inline constexpr int FrameHeaderSize = 4;

QByteArray encode(const TRpcPacket &packet); // the payload
QByteArray encodeFrame(const TRpcPacket &packet); // header and payload
// The same frame with its large binary values left in place (see TRpcFrame).
TRpcFrame buildFrame(const TRpcPacket &packet);
TRpcPacket decode(const QByteArray &payload); // ERpcProtocolError when malformed

// The request id from the first bytes of a payload (the kind and the id come first), so that an
// oversized answer can fail its own call while the rest of it is skipped unread.
std::optional<quint64> peekRequestId(const QByteArray &prefix);

} // namespace TRpcCodec

// The bytes [offset, offset + size) of whole as an array sharing whole's storage (which stays
// alive while it does) instead of a copy; a copy when whole only refers to bytes it does not
// own. The array is not followed by a terminating zero.
QByteArray rpcSharedBytes(const QByteArray &whole, qsizetype offset, qsizetype size);

// Cuts a byte stream into frames. A frame longer than the limit is not buffered: the reader
// keeps its first bytes (enough to read the request id), skips the rest and reports it. The
// buffer is reused from frame to frame: the payload of a small frame points into it and is
// valid until the next call of the reader, so it is decoded at once. A frame of HandOverFrom
// bytes or more takes the buffer with it, and its payload may be kept. The buffer grows as the
// bytes arrive (at most ReserveAhead beyond them, or as much as is in), never to the size a header
// merely announces.
class TRpcFrameReader
{
public:
    static constexpr int OversizedPrefixSize = 32;
    static constexpr qsizetype HandOverFrom = 64 * 1024;
    // While this much or more of a frame is still to come, a socket's reader holds back its
    // wake-ups (the socket's receive low-water mark).
    static constexpr qint64 LowWaterFrom = 64 * 1024;
    // How far the buffer grows ahead of the bytes of a frame already in.
    static constexpr qsizetype ReserveAhead = 2 * 1024 * 1024;
    static constexpr qsizetype Unlimited = std::numeric_limits<qsizetype>::max();
    // What one read of a descriptor takes at most: a sender streaming a large request does not
    // keep its reader from the other connections.
    static constexpr qint64 ReadPerCall = 2 * 1024 * 1024;
    // With setMapLargeBuffers(true) (the server's readers), a buffer that must grow beyond
    // LargeBufferFrom takes one block of at least MappedBufferSize, which malloc maps of its own:
    // it grows without its bytes being copied (the mapping moves), only the pages read into are
    // resident, and it goes back to the system when freed. Grown step by step on the heap, large
    // requests left a trail of freed blocks in every reading thread's arena, and with each step
    // limited by the shared bound the copies of a growing buffer added up. A client keeps the
    // heap: its large answers come one after the other, and fresh pages for each cost faults.
    static constexpr qsizetype LargeBufferFrom = 4 * 1024 * 1024;
    static constexpr qsizetype MappedBufferSize = 32 * 1024 * 1024;

    struct Item
    {
        bool oversized = false;
        QByteArray payload; // the whole payload, or a copy of the first bytes of an oversized one
        quint64 declaredSize = 0; // the payload length the header gave
    };

    explicit TRpcFrameReader(quint64 maxPayloadSize);

    void setMaxPayloadSize(quint64 size) { m_max = size; }
    void setMapLargeBuffers(bool on) { m_mapLarge = on; }
    quint64 maxPayloadSize() const { return m_max; }

    void append(const QByteArray &bytes);
    // Reads what the device has straight into the buffer, keeping residentBytes() within
    // maxResident; the number of bytes read, -1 on error.
    qint64 readFrom(QIODevice &device, qsizetype maxResident = Unlimited);
    // The same from a connected socket's descriptor, without waiting; -1 also when the peer closed.
    // Nothing more is read once maxResident is reached (isFull()); at most ReadPerCall bytes are read.
    qint64 readFrom(qintptr descriptor, qsizetype maxResident = Unlimited);
    // The next complete frame, or an oversized one once its prefix is in; nothing when more bytes
    // are needed.
    std::optional<Item> next();
    // Bytes held for a frame not yet complete.
    qsizetype pendingBytes() const { return m_size - m_pos; }
    // Bytes still to come of the frame at the front (0: its header is not in, or it is whole).
    qint64 missingOfFirstFrame() const;
    // The memory the buffer holds resident: its capacity, or for a mapped buffer (see
    // LargeBufferFrom) the most bytes it held; and what that would grow to for the next read.
    qsizetype residentBytes() const;
    qsizetype wantedResident() const;
    // The bytes held reach the limit of the last read: more room, or nothing more is read.
    bool isFull() const { return m_pos == 0 && m_size >= qMin(m_buffer.capacity(), m_limit); }
    void clear();
    // Frees the buffer when it holds no byte of a request (a server's idle connection keeps none).
    void releaseIfIdle();

private:
    template <typename Source> qint64 readFromSource(const Source &source, qsizetype maxResident, qint64 maxTotal);
    void compact();
    // Room for up to bytes more at the end, within maxResident; the room made (may be 0).
    qsizetype reserveTail(qsizetype bytes, qsizetype maxResident);
    bool isMapped() const { return m_buffer.capacity() >= MappedBufferSize; }
    void takeBuffer(QByteArray buffer);
    qsizetype nextTurn() const;
    void skip(qsizetype bytes);

    quint64 m_max;
    QByteArray m_buffer; // storage: [m_pos, m_size) holds unread bytes
    qsizetype m_pos = 0;
    qsizetype m_size = 0;
    qsizetype m_highWater = 0; // the most bytes this buffer held
    qsizetype m_limit = Unlimited; // maxResident of the last read
    bool m_mapLarge = false;
    // An oversized frame being skipped: bytes still to drop after its prefix was reported.
    quint64 m_skipRemaining = 0;
    // The socket's receive low-water mark as this reader last set it (1: the kernel's default).
    int m_lowWater = 1;
};
