#include "RpcCodec.h"

#include "RpcErrors.h"
#include "RpcSocketIo.h"

#include <QAbstractSocket>
#include <QBuffer>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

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
        if (m_frame->m_values.isEmpty() && m_frame->m_keptBytes.isEmpty())
            m_frame->m_spans.clear(); // all in the one buffer
    }
    void beginBinary(const TRpcParam &param) { m_binary = &param; }
    void endBinary() { m_binary = nullptr; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_binary && size >= ReferredSize) {
            if (m_frame) {
                // Keeps the bytes where they are.
                if (m_binary->heldAsBytes || m_binary->encoded)
                    m_frame->m_keptBytes.append(m_binary->bytes);
                else
                    m_frame->m_values.append(m_binary->cbor);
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
    const TRpcParam *m_binary = nullptr;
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
    if (m_values.isEmpty() && m_keptBytes.isEmpty())
        return m_bytes; // every span is in the buffer, in order
    QByteArray out;
    out.reserve(size());
    for (const Piece &piece : pieces())
        out.append(piece.data, piece.size);
    return out;
}

QByteArray rpcSharedBytes(const QByteArray &whole, qsizetype offset, qsizetype size)
{
    Q_ASSERT(offset >= 0 && size >= 0 && offset + size <= whole.size());
    QByteArray holder = whole;
    QByteArray::DataPointer shared = holder.data_ptr(); // another reference to the same storage
    if (!shared.d_ptr())
        return QByteArray(whole.constData() + offset, size); // bytes it does not own: copied
    shared.ptr += offset;
    shared.size = size;
    return QByteArray(std::move(shared));
}

namespace TRpcCodec {

namespace {

void writeParams(QCborStreamWriter &writer, const TRpcParams &params, TRpcFrameBuilder *builder)
{
    const auto &items = params.items();
    // A value its sender encoded goes on the wire as it stands, past the writer, which cannot
    // count it among the items of a container: the list of parameters then has no declared
    // length (valid CBOR of the same shape, ended by a break).
    const bool anyEncoded = std::any_of(items.cbegin(), items.cend(), [](const TRpcParam &p) { return p.encoded; });
    if (anyEncoded)
        writer.startArray();
    else
        writer.startArray(quint64(params.count()));
    for (const auto &param : items) {
        if (param.encoded) {
            QByteArray head;
            RpcValue::appendCborHead(head, 4, 2);
            const QByteArray name = param.name.toUtf8();
            RpcValue::appendCborHead(head, 3, quint64(name.size()));
            head.append(name);
            writer.device()->write(head);
            if (builder)
                builder->beginBinary(param); // a large value is referred to, not copied
            writer.device()->write(param.bytes);
            if (builder)
                builder->endBinary();
            continue;
        }
        writer.startArray(2);
        writer.append(param.name);
        if (builder && param.isBinary())
            builder->beginBinary(param); // the writer hands on the value's own bytes: they may be referred to
        if (param.heldAsBytes)
            writer.appendByteString(param.bytes.constData(), param.bytes.size());
        else
            param.cbor.toCbor(writer);
        if (builder)
            builder->endBinary();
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
        if (param.isBinary() || param.encoded || param.cbor.isContainer()) {
            TCountingDevice counter;
            {
                QCborStreamWriter writer(&counter);
                writePacket(writer, p);
            }
            return qsizetype(counter.count());
        }
        if (param.cbor.isString())
            size += param.cbor.toString().size() * 3;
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
    if (std::any_of(items.cbegin(), items.cend(), [](const TRpcParam &param) {
            return param.isBinary() || param.encoded || param.cbor.isContainer();
        })) {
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

namespace {

// A byte string at least this long is kept as bytes shared with the payload it came in.
constexpr qsizetype SharedBinaryFrom = 16 * 1024;
// A request's array of at least this many items (a batch of records) is kept as its encoded
// bytes, shared with the payload: its handler may read it item by item instead of as a value tree.
constexpr quint64 EncodedArrayFrom = 256;

// Reads a packet item by item, so that a large binary parameter is neither copied into a
// QCborValue nor out of the payload: it stays in the payload's buffer, shared.
class TPacketReader
{
public:
    explicit TPacketReader(const QByteArray &payload) : m_payload(payload), m_reader(payload) {}

    // The root array; its declared length, or -1 for an array of unknown length.
    qint64 enterRoot()
    {
        if (!m_reader.isArray())
            failOr(QStringLiteral("not an array"));
        const qint64 length = m_reader.isLengthKnown() ? qint64(m_reader.length()) : -1;
        if (!m_reader.enterContainer())
            failOr(QStringLiteral("not an array"));
        return length;
    }

    bool hasNext() { return m_reader.lastError() == QCborError::NoError && m_reader.hasNext(); }
    QCborStreamReader &stream() { return m_reader; }

    QString text(const QString &what)
    {
        if (!hasNext() || !m_reader.isString())
            failOr(QStringLiteral("%1 is not a text").arg(what));
        QString out;
        auto chunk = m_reader.readString();
        while (chunk.status == QCborStreamReader::Ok) {
            out += chunk.data;
            chunk = m_reader.readString();
        }
        if (chunk.status == QCborStreamReader::Error)
            failOr(QStringLiteral("%1 is not a text").arg(what));
        return out;
    }

    TRpcParams params()
    {
        if (!hasNext() || !m_reader.isArray() || !m_reader.enterContainer())
            failOr(QStringLiteral("parameters are not an array"));
        TRpcParams out;
        while (hasNext()) {
            const QString notPair = QStringLiteral("a parameter is not a [name, value] pair");
            if (!m_reader.isArray() || (m_reader.isLengthKnown() && m_reader.length() != 2)
                || !m_reader.enterContainer())
                failOr(notPair);
            const QString name = text(notPair);
            if (!hasNext())
                failOr(notPair);
            out.add(value(name));
            if (hasNext())
                failOr(notPair);
            leave();
        }
        leave();
        return out;
    }

    void leave()
    {
        if (m_reader.lastError() != QCborError::NoError || !m_reader.leaveContainer())
            failOr(QStringLiteral("truncated"));
    }

    // The reader's own error first: it says more than what was expected.
    [[noreturn]] void failOr(const QString &why)
    {
        const QCborError error = m_reader.lastError();
        malformed(error == QCborError::NoError ? why : error.toString());
    }

private:
    TRpcParam value(const QString &name)
    {
        if (m_reader.isByteArray() && m_reader.isLengthKnown() && m_reader.length() >= quint64(SharedBinaryFrom)) {
            const qsizetype length = qsizetype(m_reader.length());
            m_reader.next(); // skips the bytes; the next item starts right after them
            const qint64 end = m_reader.currentOffset();
            if (m_reader.lastError() != QCborError::NoError || end > m_payload.size() || end < length)
                failOr(QStringLiteral("truncated"));
            return TRpcParam{name, {}, rpcSharedBytes(m_payload, qsizetype(end) - length, length), true};
        }
        QCborValue v = QCborValue::fromCbor(m_reader);
        if (m_reader.lastError() != QCborError::NoError)
            failOr(QStringLiteral("truncated"));
        return TRpcParam{name, std::move(v), {}, false};
    }

    const QByteArray &m_payload;
    QCborStreamReader m_reader;
};

} // namespace

namespace {

// A plain walk over CBOR bytes, far cheaper than a stream reader's: where the well-formed item
// that starts at `at` ends, or -1. Texts are not checked for UTF-8 here (their reader does).
qsizetype cborFimItem(const uchar *b, qsizetype n, qsizetype at, int depth = 0)
{
    if (at >= n || depth > 512)
        return -1;
    const int major = b[at] >> 5;
    const int info = b[at] & 0x1f;
    ++at;
    quint64 arg = 0;
    if (info < 24) {
        arg = quint64(info);
    } else if (info <= 27) {
        const int bytes = 1 << (info - 24);
        if (n - at < bytes)
            return -1;
        for (int k = 0; k < bytes; ++k)
            arg = (arg << 8) | b[at++];
    } else if (info == 31) {
        if (major < 2 || major > 5)
            return -1; // a break or an indefinite number or tag: not an item
        for (;;) {
            if (at >= n)
                return -1;
            if (b[at] == 0xff)
                return at + 1;
            if ((major == 2 || major == 3) && (b[at] >> 5 != major || (b[at] & 0x1f) == 31))
                return -1; // a chunk of another kind
            at = cborFimItem(b, n, at, depth + 1);
            if (at < 0)
                return -1;
            if (major == 5 && (at = cborFimItem(b, n, at, depth + 1)) < 0)
                return -1;
        }
    } else {
        return -1;
    }
    switch (major) {
    case 2:
    case 3: return arg <= quint64(n - at) ? at + qsizetype(arg) : -1;
    case 4:
    case 5: {
        const quint64 itens = major == 5 ? arg * 2 : arg;
        if (arg > quint64(n - at) || itens > quint64(n - at))
            return -1; // each item takes a byte at least
        for (quint64 k = 0; k < itens && at >= 0; ++k)
            at = cborFimItem(b, n, at, depth + 1);
        return at;
    }
    case 6: return cborFimItem(b, n, at, depth + 1);
    case 7: return info == 24 && arg < 32 ? -1 : at;
    default: return at;
    }
}

struct TArrayGrande
{
    qsizetype param; // its place in the parameter list
    qsizetype inicio, fim;
};

// The request's parameters that are arrays of at least EncodedArrayFrom items, found by a walk
// of the bytes; none when the payload is anything else (the decoder then says what is wrong).
std::vector<TArrayGrande> arraysGrandes(const QByteArray &payload)
{
    const auto *b = reinterpret_cast<const uchar *>(payload.constData());
    const qsizetype n = payload.size();
    std::vector<TArrayGrande> out;
    qsizetype at = 0;
    // The head of an array: its length, or -1 for an indefinite one; false for anything else.
    const auto cabecaArray = [&](qint64 &itens) {
        if (at >= n || b[at] >> 5 != 4)
            return false;
        const int info = b[at] & 0x1f;
        if (info == 31) {
            itens = -1;
            ++at;
            return true;
        }
        if (info > 27)
            return false;
        const qsizetype bytes = info < 24 ? 0 : qsizetype(1) << (info - 24);
        if (n - at - 1 < bytes)
            return false;
        quint64 arg = info < 24 ? quint64(info) : 0;
        for (qsizetype k = 1; k <= bytes; ++k)
            arg = (arg << 8) | b[at + k];
        if (arg > quint64(std::numeric_limits<qint64>::max()))
            return false;
        itens = qint64(arg);
        at += 1 + bytes;
        return true;
    };
    const auto pular = [&] { return (at = cborFimItem(b, n, at)) >= 0; };
    qint64 raiz = 0;
    if (!cabecaArray(raiz) || at >= n || b[at] != quint8(TRpcPacketKind::pkRequest))
        return {};
    for (int k = 0; k < 6; ++k) // kind, id, library, interface, operation, client id
        if (!pular())
            return {};
    qint64 pares = 0;
    if (!cabecaArray(pares))
        return {};
    for (qsizetype p = 0; pares < 0 || p < pares; ++p) {
        if (pares < 0 && at < n && b[at] == 0xff)
            break;
        qint64 itens = 0;
        if (!cabecaArray(itens) || !pular()) // the pair, its name
            return {};
        if (at < n && b[at] >> 5 == 4 && b[at] != 0x9f) {
            const qsizetype inicio = at;
            qint64 tamanho = 0;
            if (!cabecaArray(tamanho))
                return {};
            at = inicio;
            if (!pular())
                return {};
            if (quint64(tamanho) >= EncodedArrayFrom)
                out.push_back({p, inicio, at});
        } else if (!pular()) {
            return {};
        }
        if (itens < 0 && (at >= n || b[at++] != 0xff))
            return {};
    }
    return out;
}

TRpcPacket decodeItems(const QByteArray &payload);

} // namespace

TRpcPacket decode(const QByteArray &payload)
{
    // A request's large arrays (batches of records) are kept as their encoded bytes, shared with
    // the payload, so that a handler may read them item by item; the rest of the packet, with a
    // null in their place, is decoded as any other.
    const std::vector<TArrayGrande> grandes = arraysGrandes(payload);
    if (grandes.empty())
        return decodeItems(payload);
    QByteArray resto;
    qsizetype fora = 0;
    for (const TArrayGrande &g : grandes)
        fora += g.fim - g.inicio - 1;
    resto.reserve(payload.size() - fora);
    qsizetype de = 0;
    for (const TArrayGrande &g : grandes) {
        resto.append(payload.constData() + de, g.inicio - de);
        resto.append(char(0xf6));
        de = g.fim;
    }
    resto.append(payload.constData() + de, payload.size() - de);
    TRpcPacket p = decodeItems(resto);
    TRpcParams params;
    std::size_t proximo = 0;
    for (qsizetype i = 0; i < p.params.count(); ++i) {
        const TRpcParam &item = p.params.items().at(i);
        if (proximo < grandes.size() && grandes[proximo].param == i) {
            const TArrayGrande &g = grandes[proximo++];
            params.add(TRpcParam{item.name, {}, rpcSharedBytes(payload, g.inicio, g.fim - g.inicio), false, true});
        } else {
            params.add(item);
        }
    }
    if (proximo != grandes.size())
        malformed(QStringLiteral("parameters are not [name, value] pairs"));
    p.params = std::move(params);
    return p;
}

namespace {

TRpcPacket decodeItems(const QByteArray &payload)
{
    TPacketReader in(payload);
    const qint64 length = in.enterRoot();
    QCborStreamReader &r = in.stream();
    const QString noHead = QStringLiteral("no kind and request id");
    if (!in.hasNext() || !r.isInteger())
        in.failOr(noHead);
    const qint64 kind = r.toInteger();
    r.next();
    if (!in.hasNext() || !r.isUnsignedInteger() || r.toUnsignedInteger() > quint64(std::numeric_limits<qint64>::max()))
        in.failOr(noHead);
    TRpcPacket p;
    p.requestId = r.toUnsignedInteger();
    r.next();

    // The number of items each kind has; a root of known length is checked before its items.
    auto expect = [&](qint64 items, const char *message) {
        if (length >= 0 && length != items)
            in.failOr(QString::fromLatin1(message));
    };
    switch (kind) {
    case qint64(TRpcPacketKind::pkRequest):
        expect(7, "a request has 7 items");
        p.kind = TRpcPacketKind::pkRequest;
        p.library = in.text(QStringLiteral("the library"));
        p.interfaceName = in.text(QStringLiteral("the interface"));
        p.operation = in.text(QStringLiteral("the operation"));
        p.clientId = in.text(QStringLiteral("the client id"));
        p.params = in.params();
        break;
    case qint64(TRpcPacketKind::pkAnswer):
        expect(3, "an answer has 3 items");
        p.kind = TRpcPacketKind::pkAnswer;
        p.params = in.params();
        break;
    case qint64(TRpcPacketKind::pkFault):
        expect(4, "a fault has 4 items");
        p.kind = TRpcPacketKind::pkFault;
        p.faultClass = in.text(QStringLiteral("the fault class"));
        p.faultMessage = in.text(QStringLiteral("the fault message"));
        break;
    case qint64(TRpcPacketKind::pkEvent):
        expect(6, "an event has 6 items");
        p.kind = TRpcPacketKind::pkEvent;
        p.library = in.text(QStringLiteral("the library"));
        p.interfaceName = in.text(QStringLiteral("the event sink"));
        p.operation = in.text(QStringLiteral("the operation"));
        p.params = in.params();
        break;
    case qint64(TRpcPacketKind::pkPing):
    case qint64(TRpcPacketKind::pkPong):
        expect(2, "a ping has 2 items");
        p.kind = TRpcPacketKind(kind);
        break;
    default: malformed(QStringLiteral("unknown kind %1").arg(kind));
    }
    if (in.hasNext())
        malformed(QStringLiteral("more items than a packet of kind %1 has").arg(kind));
    in.leave();
    return p;
}

} // namespace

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

TRpcFrameReader::TRpcFrameReader(quint64 maxPayloadSize) : m_max(maxPayloadSize) {}

void TRpcFrameReader::skip(qsizetype bytes)
{
    const quint64 drop = qMin<quint64>(m_skipRemaining, quint64(bytes));
    m_skipRemaining -= drop;
}

void TRpcFrameReader::takeBuffer(QByteArray buffer)
{
    m_buffer = std::move(buffer);
    m_highWater = m_size;
}

qsizetype TRpcFrameReader::reserveTail(qsizetype bytes, qsizetype maxResident)
{
    compact();
    const qsizetype needed = m_size + bytes;
    const qsizetype have = m_buffer.capacity();
    if (isMapped()) {
        // Its pages become resident as they are read into: the limit is on the bytes held.
        const qsizetype wanted = qMin(needed, qMax(m_size, maxResident));
        if (wanted > have)
            m_buffer.reserve(qMax(wanted, qMin<qsizetype>(have * 2, wanted + ReserveAhead))); // moves no bytes
    } else if (needed > have && have < maxResident) {
        const qsizetype grown = qMax(needed, qMin<qsizetype>(have * 2, needed + (1 << 20)));
        if (m_mapLarge && grown > LargeBufferFrom && maxResident > LargeBufferFrom) {
            QByteArray large;
            large.reserve(qMax(grown, MappedBufferSize));
            large.resize(m_size);
            std::memcpy(large.data(), m_buffer.constData(), size_t(m_size));
            takeBuffer(std::move(large));
        } else {
            m_buffer.reserve(qMin(grown, maxResident));
        }
    }
    if (m_buffer.size() < m_buffer.capacity())
        m_buffer.resize(m_buffer.capacity());
    const qsizetype limit = isMapped() ? qMax(m_size, maxResident) : m_buffer.size();
    return qMin(bytes, qMin(limit, m_buffer.size()) - m_size);
}

qsizetype TRpcFrameReader::residentBytes() const
{
    return isMapped() ? m_highWater : m_buffer.capacity();
}

// A turn of 64 KiB, or the rest of a frame whose header is in, but not more than the bytes of it
// already in (and ReserveAhead): an announced size alone never makes the buffer large.
qsizetype TRpcFrameReader::nextTurn() const
{
    constexpr qsizetype Turn = 65536;
    const qsizetype ahead = qMax(ReserveAhead, pendingBytes());
    return qMax<qsizetype>(Turn, qMin<qsizetype>(qsizetype(missingOfFirstFrame()), ahead));
}

qsizetype TRpcFrameReader::wantedResident() const
{
    if (m_skipRemaining > 0)
        return residentBytes();
    const qsizetype needed = pendingBytes() + nextTurn();
    if (isMapped() || needed > LargeBufferFrom)
        return qMax(residentBytes(), needed);
    return qMax(m_buffer.capacity(), needed);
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
    reserveTail(rest, Unlimited);
    std::memcpy(m_buffer.data() + m_size, bytes.constData() + offset, size_t(rest));
    m_size += rest;
    m_highWater = qMax(m_highWater, m_size);
}

namespace {

// Where readFrom takes its bytes: a device, or a socket descriptor read without waiting.
struct TDeviceSource
{
    QIODevice &device;
    qint64 read(char *data, qint64 size) const { return device.read(data, size); }
    // Never raises the mark (a TLS socket's bytes are not the frame's), but lowers one that a
    // read of the same plain socket's descriptor left raised: a socket object reading on past
    // that frame would not be told of the next one.
    void setLowWater(int &current, qint64) const
    {
        if (current == 1)
            return;
        if (const auto *socket = qobject_cast<const QAbstractSocket *>(&device))
            rpcSetReceiveLowWater(socket->socketDescriptor(), 1);
        current = 1;
    }
};

// A large frame comes in many pieces, and each would wake whoever waits on the socket. The
// socket's receive low-water mark holds the wake-up back until half of what the frame still
// lacks is in (or the kernel's buffer is filling): one half is copied out while the other
// arrives, with a handful of wake-ups for a frame of any size. Back at 1 as soon as less than
// LowWaterFrom is missing, so that a small frame after it is never held back.

struct TDescriptorSource
{
    qintptr descriptor;
    qint64 read(char *data, qint64 size) const { return rpcReadSome(descriptor, data, qsizetype(size)); }
    void setLowWater(int &current, qint64 missing) const
    {
        const qint64 from = TRpcFrameReader::LowWaterFrom;
        const int wanted = missing >= from ? int(qBound<qint64>(from, missing / 2, 1 << 30)) : 1;
        if (wanted != current && rpcSetReceiveLowWater(descriptor, wanted))
            current = wanted;
    }
};

} // namespace

qint64 TRpcFrameReader::readFrom(QIODevice &device, qsizetype maxResident)
{
    return readFromSource(TDeviceSource{device}, maxResident, std::numeric_limits<qint64>::max());
}

qint64 TRpcFrameReader::readFrom(qintptr descriptor, qsizetype maxResident)
{
    return readFromSource(TDescriptorSource{descriptor}, maxResident, ReadPerCall);
}

template <typename Source>
qint64 TRpcFrameReader::readFromSource(const Source &source, qsizetype maxResident, qint64 maxTotal)
{
    m_limit = maxResident;
    // Reads in turns of 64 KiB, or of the rest of a frame whose header is in (a large payload is
    // read in place; see nextTurn), until a frame is complete or a turn comes back short: asking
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
            if (n < want || total >= maxTotal) {
                source.setLowWater(m_lowWater, 0);
                return total;
            }
            continue;
        }
        const qsizetype want = qsizetype(qMin<qint64>(reserveTail(nextTurn(), maxResident), maxTotal - total));
        if (want <= 0) {
            source.setLowWater(m_lowWater, 0); // full: the socket must report what comes
            return total;
        }
        const qint64 n = source.read(m_buffer.data() + m_size, want);
        if (n < 0)
            return -1;
        m_size += qsizetype(n);
        m_highWater = qMax(m_highWater, m_size);
        total += n;
        // Stop at a short turn, a complete frame or an oversized header: next() deals with
        // the frame first.
        const qint64 missing = missingOfFirstFrame();
        if (n < want || (pendingBytes() >= TRpcCodec::FrameHeaderSize && missing == 0) || total >= maxTotal) {
            source.setLowWater(m_lowWater, missing);
            return total;
        }
    }
}

qint64 TRpcFrameReader::missingOfFirstFrame() const
{
    if (pendingBytes() < TRpcCodec::FrameHeaderSize)
        return 0;
    const quint64 size = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
    if (size > m_max)
        return 0;
    return qMax<qint64>(0, qint64(TRpcCodec::FrameHeaderSize + size) - qint64(pendingBytes()));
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
    const qsizetype end = start + qsizetype(size);
    if (qsizetype(size) >= HandOverFrom) {
        // The buffer goes with the payload, so that the binaries in it can be kept without a
        // copy; the bytes after the frame start a new one.
        QByteArray rest(m_buffer.constData() + end, m_size - end);
        item.payload = rpcSharedBytes(m_buffer, start, qsizetype(size));
        m_pos = 0;
        m_size = rest.size();
        takeBuffer(std::move(rest));
        return item;
    }
    item.payload = QByteArray::fromRawData(m_buffer.constData() + start, qsizetype(size));
    m_pos = end;
    return item;
}

void TRpcFrameReader::compact()
{
    if (m_pos == 0)
        return;
    if (m_pos >= m_size) {
        m_pos = m_size = 0;
        // A buffer grown for one very large frame is not kept for the connection's life.
        if (m_buffer.size() > LargeBufferFrom)
            takeBuffer(QByteArray());
        return;
    }
    std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, size_t(m_size - m_pos));
    m_size -= m_pos;
    m_pos = 0;
}

void TRpcFrameReader::releaseIfIdle()
{
    if (m_pos < m_size || m_skipRemaining > 0 || m_buffer.capacity() == 0)
        return;
    m_pos = m_size = 0;
    takeBuffer(QByteArray());
}

void TRpcFrameReader::clear()
{
    m_pos = m_size = 0;
    takeBuffer(QByteArray());
    m_skipRemaining = 0;
    m_lowWater = 1; // a new socket starts at the kernel's default
}
