#include "RpcCodec.h"

#include "RpcErrors.h"

#include <QBuffer>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QtEndian>

namespace TRpcCodec {

namespace {

void writeParams(QCborStreamWriter &writer, const TRpcParams &params)
{
    writer.startArray(quint64(params.count()));
    for (const auto &param : params.items()) {
        writer.startArray(2);
        writer.append(param.name);
        param.value.toCbor(writer);
        writer.endArray();
    }
    writer.endArray();
}

void writePacket(QCborStreamWriter &writer, const TRpcPacket &p)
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
        writeParams(writer, p.params);
        break;
    case TRpcPacketKind::pkAnswer:
        writer.startArray(3);
        writer.append(qint64(p.kind));
        writer.append(p.requestId);
        writeParams(writer, p.params);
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
        writeParams(writer, p.params);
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

} // namespace

QByteArray encode(const TRpcPacket &packet)
{
    QByteArray out;
    QCborStreamWriter writer(&out);
    writePacket(writer, packet);
    return out;
}

QByteArray encodeFrame(const TRpcPacket &packet)
{
    // The payload is written after a placeholder header so that the frame is built in one buffer.
    QByteArray out(FrameHeaderSize, '\0');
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

void TRpcFrameReader::append(const QByteArray &bytes)
{
    if (m_skipRemaining > 0) {
        const quint64 drop = qMin<quint64>(m_skipRemaining, quint64(bytes.size()));
        m_skipRemaining -= drop;
        if (drop < quint64(bytes.size()))
            m_buffer.append(bytes.constData() + drop, bytes.size() - qsizetype(drop));
        return;
    }
    if (m_buffer.isEmpty() && m_pos == 0)
        m_buffer = bytes; // shares the chunk instead of copying it
    else
        m_buffer.append(bytes);
}

std::optional<TRpcFrameReader::Item> TRpcFrameReader::next()
{
    if (m_skipRemaining > 0 || pendingBytes() < TRpcCodec::FrameHeaderSize) {
        compact();
        return std::nullopt;
    }
    const quint64 size = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
    const qsizetype available = pendingBytes() - TRpcCodec::FrameHeaderSize;
    if (size > m_max) {
        // Keep the prefix that names the request, then drop the rest as it streams in.
        const qsizetype prefix = qsizetype(qMin<quint64>(size, OversizedPrefixSize));
        if (available < prefix) {
            compact();
            return std::nullopt;
        }
        Item item;
        item.oversized = true;
        item.declaredSize = size;
        item.payload = m_buffer.mid(m_pos + TRpcCodec::FrameHeaderSize, prefix);
        const quint64 inBuffer = quint64(available);
        const quint64 dropNow = qMin(inBuffer, size);
        m_pos += TRpcCodec::FrameHeaderSize + qsizetype(dropNow);
        m_skipRemaining = size - dropNow;
        compact();
        return item;
    }
    if (quint64(available) < size) {
        compact();
        return std::nullopt;
    }
    Item item;
    item.declaredSize = size;
    const qsizetype start = m_pos + TRpcCodec::FrameHeaderSize;
    if (m_pos == 0 && start + qsizetype(size) == m_buffer.size()) {
        // The buffer holds exactly this frame: hand it over without a copy of the payload.
        item.payload = std::move(m_buffer);
        item.payload.remove(0, TRpcCodec::FrameHeaderSize);
        m_buffer.clear();
        m_pos = 0;
        return item;
    }
    item.payload = m_buffer.mid(start, qsizetype(size));
    m_pos = start + qsizetype(size);
    compact();
    return item;
}

void TRpcFrameReader::compact()
{
    if (m_pos == 0)
        return;
    if (m_pos >= m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > 65536 || m_pos * 2 > m_buffer.size()) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
}

void TRpcFrameReader::clear()
{
    m_buffer.clear();
    m_pos = 0;
    m_skipRemaining = 0;
}
