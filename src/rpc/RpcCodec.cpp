#include "RpcCodec.h"

#include "RpcErrors.h"
#include "RpcSocketIo.h"

#include <QBuffer>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QtEndian>

#include <algorithm>
#include <cstring>

// Builds a TRpcFrame from what a CBOR writer writes. While a binary value is written, a write
// as large as ReferredSize is its payload, handed over from the value's own storage: the frame
// refers to it instead of copying it. Everything else is copied into the frame's buffer. When
// counting, only the bytes that would be copied are counted, so that the buffer is reserved once.
class TRpcFrameBuilder : public QIODevice
{
public:
    static constexpr qint64 ReferredSize = 16 * 1024;

    explicit TRpcFrameBuilder(TRpcFrame *frame) : m_frame(frame) { open(QIODevice::WriteOnly); }
    qint64 copiedCount() const { return m_copied; }

    // A placeholder header first; the payload's length goes there at the end.
    void beginFrame(qsizetype reserve)
    {
        m_frame->m_bytes.reserve(reserve);
        writeData("\0\0\0\0", TRpcCodec::FrameHeaderSize);
    }
    void endFrame()
    {
        qToBigEndian(quint32(m_frame->size() - TRpcCodec::FrameHeaderSize), m_frame->m_bytes.data());
        if (m_frame->m_values.isEmpty())
            m_frame->m_spans.clear(); // all in the one buffer
    }
    void beginBinary(const QCborValue &value) { m_binary = &value; }
    void endBinary() { m_binary = nullptr; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_binary && size >= ReferredSize) {
            if (m_frame) {
                m_frame->m_values.append(*m_binary); // keeps the bytes where they are
                m_frame->m_spans.append({data, 0, qsizetype(size)});
            }
            return size;
        }
        m_copied += size;
        if (m_frame) {
            const qsizetype at = m_frame->m_bytes.size();
            m_frame->m_bytes.append(data, qsizetype(size));
            if (!m_frame->m_spans.isEmpty() && !m_frame->m_spans.constLast().external)
                m_frame->m_spans.last().size += qsizetype(size);
            else
                m_frame->m_spans.append({nullptr, at, qsizetype(size)});
        }
        return size;
    }

private:
    TRpcFrame *m_frame; // null when counting
    const QCborValue *m_binary = nullptr;
    qint64 m_copied = 0;
};

qsizetype TRpcFrame::size() const
{
    if (m_spans.isEmpty())
        return m_bytes.size();
    qsizetype total = 0;
    for (const Span &span : m_spans)
        total += span.size;
    return total;
}

QList<TRpcFrame::Piece> TRpcFrame::pieces() const
{
    if (m_spans.isEmpty())
        return {{m_bytes.constData(), m_bytes.size()}};
    QList<Piece> list;
    list.reserve(m_spans.size());
    for (const Span &span : m_spans)
        list.append({span.external ? span.external : m_bytes.constData() + span.offset, span.size});
    return list;
}

QByteArray TRpcFrame::joined() const
{
    if (m_values.isEmpty())
        return m_bytes; // every span is in the buffer, in order
    QByteArray out;
    out.reserve(size());
    for (const Piece &piece : pieces())
        out.append(piece.data, piece.size);
    return out;
}

namespace TRpcCodec {

namespace {

void writeParams(QCborStreamWriter &writer, const TRpcParams &params, TRpcFrameBuilder *builder)
{
    writer.startArray(quint64(params.count()));
    for (const auto &param : params.items()) {
        writer.startArray(2);
        writer.append(param.name);
        if (builder && param.value.isByteArray()) {
            // The writer hands the device the value's own bytes: the builder may refer to them.
            builder->beginBinary(param.value);
            param.value.toCbor(writer);
            builder->endBinary();
        } else {
            param.value.toCbor(writer);
        }
        writer.endArray();
    }
    writer.endArray();
}

void writePacket(QCborStreamWriter &writer, const TRpcPacket &p, TRpcFrameBuilder *builder = nullptr)
{
    switch (p.kind) {
    case TRpcPacketKind::pkRequest:
        writer.startArray(7);
        writer.append(qint64(p.kind));
        writer.append(p.requestId);
        writer.append(p.library);
        writer.append(p.interfaceName);
        writer.append(p.operation);
        writer.append(p.clientId);
        writeParams(writer, p.params, builder);
        break;
    case TRpcPacketKind::pkAnswer:
        writer.startArray(3);
        writer.append(qint64(p.kind));
        writer.append(p.requestId);
        writeParams(writer, p.params, builder);
        break;
    case TRpcPacketKind::pkFault:
        writer.startArray(4);
        writer.append(qint64(p.kind));
        writer.append(p.requestId);
        writer.append(p.faultClass);
        writer.append(p.faultMessage);
        break;
    case TRpcPacketKind::pkEvent:
        writer.startArray(6);
        writer.append(qint64(p.kind));
        writer.append(p.requestId);
        writer.append(p.library);
        writer.append(p.interfaceName);
        writer.append(p.operation);
        writeParams(writer, p.params, builder);
        break;
    case TRpcPacketKind::pkPing:
    case TRpcPacketKind::pkPong:
        writer.startArray(2);
        writer.append(qint64(p.kind));
        writer.append(p.requestId);
        break;
    }
    writer.endArray();
}

[[noreturn]] void malformed(const QString &why)
{
    throw ERpcProtocolError(QStringLiteral("Malformed message: %1").arg(why));
}

QString textAt(const QCborArray &a, qsizetype i, const char *what)
{
    const QCborValue v = a.at(i);
    if (!v.isString())
        malformed(QStringLiteral("%1 is not a text").arg(QLatin1String(what)));
    return v.toString();
}

TRpcParams readParams(const QCborValue &v)
{
    if (!v.isArray())
        malformed(QStringLiteral("parameters are not an array"));
    TRpcParams params;
    const QCborArray list = v.toArray();
    for (const QCborValue &entry : list) {
        if (!entry.isArray())
            malformed(QStringLiteral("a parameter is not a [name, value] pair"));
        const QCborArray pair = entry.toArray();
        if (pair.size() != 2 || !pair.at(0).isString())
            malformed(QStringLiteral("a parameter is not a [name, value] pair"));
        params.add(pair.at(0).toString(), pair.at(1));
    }
    return params;
}

// Counts what a writer writes: a binary value is measured without copying its bytes.
class TCountingDevice : public QIODevice
{
public:
    TCountingDevice() { open(QIODevice::WriteOnly); }
    qint64 count() const { return m_count; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        m_count += size;
        return size;
    }

private:
    qint64 m_count = 0;
};

// Room for the whole packet, so that a large binary is written without reallocations: the exact
// size when a value is binary or a container (QCborValue tells a binary's size only by a copy
// of its bytes, so the packet is written once to a counter), else a cheap estimate.
qsizetype estimatedSize(const TRpcPacket &p)
{
    qsizetype size = 64 + p.library.size() + p.interfaceName.size() + p.operation.size() + p.clientId.size()
                     + p.faultMessage.size() * 3;
    for (const auto &param : p.params.items()) {
        size += 16 + param.name.size();
        if (param.value.isByteArray() || param.value.isContainer()) {
            TCountingDevice counter;
            {
                QCborStreamWriter writer(&counter);
                writePacket(writer, p);
            }
            return qsizetype(counter.count());
        }
        if (param.value.isString())
            size += param.value.toString().size() * 3;
    }
    return size;
}

} // namespace

QByteArray encode(const TRpcPacket &packet)
{
    QByteArray out;
    out.reserve(estimatedSize(packet));
    {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        QCborStreamWriter writer(&buffer);
        writePacket(writer, packet);
    }
    return out;
}

TRpcFrame buildFrame(const TRpcPacket &packet)
{
    TRpcFrame frame;
    const auto &items = packet.params.items();
    qsizetype reserve = 0;
    if (std::any_of(items.cbegin(), items.cend(),
                    [](const TRpcParam &param) { return param.value.isByteArray() || param.value.isContainer(); })) {
        // Counted as the builder will copy: the binaries it refers to take no room.
        TRpcFrameBuilder counter(nullptr);
        {
            QCborStreamWriter writer(&counter);
            writePacket(writer, packet, &counter);
        }
        reserve = qsizetype(counter.copiedCount());
    } else {
        reserve = estimatedSize(packet);
    }
    {
        TRpcFrameBuilder builder(&frame);
        builder.beginFrame(FrameHeaderSize + reserve);
        {
            QCborStreamWriter writer(&builder);
            writePacket(writer, packet, &builder);
        }
        builder.endFrame();
    }
    return frame;
}

QByteArray encodeFrame(const TRpcPacket &packet)
{
    // The payload is written after a placeholder header so that the frame is built in one buffer.
    QByteArray out;
    out.reserve(FrameHeaderSize + estimatedSize(packet));
    out.append(FrameHeaderSize, '\0');
    {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        QCborStreamWriter writer(&buffer);
        writePacket(writer, packet);
    }
    qToBigEndian(quint32(out.size() - FrameHeaderSize), out.data());
    return out;
}

TRpcPacket decode(const QByteArray &payload)
{
    QCborParserError error;
    const QCborValue root = QCborValue::fromCbor(payload, &error);
    if (error.error != QCborError::NoError)
        malformed(error.errorString());
    if (!root.isArray())
        malformed(QStringLiteral("not an array"));
    const QCborArray a = root.toArray();
    if (a.size() < 2 || !a.at(0).isInteger() || !a.at(1).isInteger() || a.at(1).toInteger() < 0)
        malformed(QStringLiteral("no kind and request id"));

    TRpcPacket p;
    p.requestId = quint64(a.at(1).toInteger());
    const qint64 kind = a.at(0).toInteger();
    switch (kind) {
    case qint64(TRpcPacketKind::pkRequest):
        if (a.size() != 7)
            malformed(QStringLiteral("a request has 7 items"));
        p.kind = TRpcPacketKind::pkRequest;
        p.library = textAt(a, 2, "the library");
        p.interfaceName = textAt(a, 3, "the interface");
        p.operation = textAt(a, 4, "the operation");
        p.clientId = textAt(a, 5, "the client id");
        p.params = readParams(a.at(6));
        break;
    case qint64(TRpcPacketKind::pkAnswer):
        if (a.size() != 3)
            malformed(QStringLiteral("an answer has 3 items"));
        p.kind = TRpcPacketKind::pkAnswer;
        p.params = readParams(a.at(2));
        break;
    case qint64(TRpcPacketKind::pkFault):
        if (a.size() != 4)
            malformed(QStringLiteral("a fault has 4 items"));
        p.kind = TRpcPacketKind::pkFault;
        p.faultClass = textAt(a, 2, "the fault class");
        p.faultMessage = textAt(a, 3, "the fault message");
        break;
    case qint64(TRpcPacketKind::pkEvent):
        if (a.size() != 6)
            malformed(QStringLiteral("an event has 6 items"));
        p.kind = TRpcPacketKind::pkEvent;
        p.library = textAt(a, 2, "the library");
        p.interfaceName = textAt(a, 3, "the event sink");
        p.operation = textAt(a, 4, "the operation");
        p.params = readParams(a.at(5));
        break;
    case qint64(TRpcPacketKind::pkPing):
    case qint64(TRpcPacketKind::pkPong):
        if (a.size() != 2)
            malformed(QStringLiteral("a ping has 2 items"));
        p.kind = TRpcPacketKind(kind);
        break;
    default:
        malformed(QStringLiteral("unknown kind %1").arg(kind));
    }
    return p;
}

std::optional<quint64> peekRequestId(const QByteArray &prefix)
{
    QCborStreamReader reader(prefix);
    if (!reader.isArray() || !reader.enterContainer())
        return std::nullopt;
    if (!reader.isInteger())
        return std::nullopt;
    reader.next();
    if (!reader.isUnsignedInteger())
        return std::nullopt;
    return quint64(reader.toUnsignedInteger());
}

} // namespace TRpcCodec

TRpcFrameReader::TRpcFrameReader(quint64 maxPayloadSize)
    : m_max(maxPayloadSize)
{
}

void TRpcFrameReader::skip(qsizetype bytes)
{
    const quint64 drop = qMin<quint64>(m_skipRemaining, quint64(bytes));
    m_skipRemaining -= drop;
}

char *TRpcFrameReader::reserveTail(qsizetype bytes)
{
    compact();
    if (m_size + bytes > m_buffer.size())
        m_buffer.resize(qMax(m_size + bytes, qMin<qsizetype>(m_buffer.size() * 2, m_size + bytes + (1 << 20))));
    return m_buffer.data() + m_size;
}

void TRpcFrameReader::append(const QByteArray &bytes)
{
    qsizetype offset = 0;
    if (m_skipRemaining > 0) {
        offset = qsizetype(qMin<quint64>(m_skipRemaining, quint64(bytes.size())));
        skip(offset);
    }
    const qsizetype rest = bytes.size() - offset;
    if (rest <= 0)
        return;
    std::memcpy(reserveTail(rest), bytes.constData() + offset, size_t(rest));
    m_size += rest;
}

namespace {

// Where readFrom takes its bytes: a device, or a socket descriptor read without waiting.
struct TDeviceSource
{
    QIODevice &device;
    qint64 read(char *data, qint64 size) const { return device.read(data, size); }
};

struct TDescriptorSource
{
    qintptr descriptor;
    qint64 read(char *data, qint64 size) const { return rpcReadSome(descriptor, data, qsizetype(size)); }
};

} // namespace

qint64 TRpcFrameReader::readFrom(QIODevice &device)
{
    return readFromSource(TDeviceSource{device});
}

qint64 TRpcFrameReader::readFrom(qintptr descriptor)
{
    return readFromSource(TDescriptorSource{descriptor});
}

template <typename Source> qint64 TRpcFrameReader::readFromSource(const Source &source)
{
    // Reads in turns of 64 KiB, or of the whole rest of a frame whose header is in (a large
    // payload is read in place), until a frame is complete or a turn comes back short: asking
    // the kernel first how much is waiting would cost a call of its own. A read is always tried:
    // an unbuffered socket learns that the peer closed only from one.
    constexpr qsizetype Turn = 65536;
    qint64 total = 0;
    for (;;) {
        if (m_skipRemaining > 0) {
            char scratch[Turn];
            const qint64 want = qint64(qMin<quint64>(quint64(Turn), m_skipRemaining));
            const qint64 n = source.read(scratch, want);
            if (n < 0)
                return -1;
            skip(qsizetype(n));
            total += n;
            if (n < want)
                return total;
            continue;
        }
        qsizetype want = Turn;
        if (pendingBytes() >= TRpcCodec::FrameHeaderSize) {
            const quint64 size = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
            if (size <= m_max)
                want = qMax<qsizetype>(want, qsizetype(TRpcCodec::FrameHeaderSize + size) - pendingBytes());
        }
        char *tail = reserveTail(want);
        const qint64 n = source.read(tail, want);
        if (n < 0)
            return -1;
        m_size += qsizetype(n);
        total += n;
        if (n < want)
            return total;
        // Stop at a complete frame or an oversized header: next() deals with it first.
        if (pendingBytes() >= TRpcCodec::FrameHeaderSize) {
            const quint64 size = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
            if (size > m_max || quint64(pendingBytes()) >= TRpcCodec::FrameHeaderSize + size)
                return total;
        }
    }
}

std::optional<TRpcFrameReader::Item> TRpcFrameReader::next()
{
    compact();
    if (m_skipRemaining > 0 || pendingBytes() < TRpcCodec::FrameHeaderSize)
        return std::nullopt;
    const quint64 size = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
    const qsizetype available = pendingBytes() - TRpcCodec::FrameHeaderSize;
    const qsizetype start = m_pos + TRpcCodec::FrameHeaderSize;
    if (size > m_max) {
        // Keep the prefix that names the request, then drop the rest as it streams in.
        const qsizetype prefix = qsizetype(qMin<quint64>(size, OversizedPrefixSize));
        if (available < prefix)
            return std::nullopt;
        Item item;
        item.oversized = true;
        item.declaredSize = size;
        item.payload = QByteArray(m_buffer.constData() + start, prefix);
        const quint64 dropNow = qMin(quint64(available), size);
        m_pos = start + qsizetype(dropNow);
        m_skipRemaining = size - dropNow;
        return item;
    }
    if (quint64(available) < size)
        return std::nullopt;
    Item item;
    item.declaredSize = size;
    item.payload = QByteArray::fromRawData(m_buffer.constData() + start, qsizetype(size));
    m_pos = start + qsizetype(size);
    return item;
}

void TRpcFrameReader::compact()
{
    if (m_pos == 0)
        return;
    if (m_pos >= m_size) {
        m_pos = m_size = 0;
        // A buffer grown for one very large frame is not kept for the connection's life.
        if (m_buffer.size() > 4 * 1024 * 1024)
            m_buffer = QByteArray();
        return;
    }
    std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, size_t(m_size - m_pos));
    m_size -= m_pos;
    m_pos = 0;
}

void TRpcFrameReader::clear()
{
    m_buffer = QByteArray();
    m_pos = m_size = 0;
    m_skipRemaining = 0;
}
