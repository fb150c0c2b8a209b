/*
 * Turns column stores into CBOR packets and back. TPacketCodec converts field lists and single
 * cells through QCborValue, while TDataPacket handles whole tables and moves the cells directly
 * between the store and the bytes. A packet is a map whose field list must come before its rows,
 * because the fields decide how many cells a row has and how each one is read. Each broken rule
 * found while reading ends in fail(), which throws EPacketError, so the caller never receives a
 * half-read table.
 */
#include "DataPacket.h"

#include "PacketRapido.h"

#include <QCborArray>
#include <QCborMap>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <cstring>

#include <limits>

namespace TPacketCodec {

// The one exit for malformed input: the detail goes into a common message, so it is worded as a
// fragment without a final full stop.
void fail(const QString &detail)
{
    throw EPacketError(QStringLiteral("Pacote de dados inválido: %1.").arg(detail));
}

void checkHeader(const QCborMap &map, const QString &format)
{
    if (map.value(u"format"_qs).toString() != format)
        fail(QStringLiteral("o formato não é \"%1\"").arg(format));
    // A missing or non-integer version reads as -1, so it is refused the same way as an unknown
    // one.
    if (map.value(u"version"_qs).toInteger(-1) != 1)
        fail(QStringLiteral("versão %1 não suportada").arg(map.value(u"version"_qs).toInteger(-1)));
}

QCborValue fieldDefsToCbor(const TFieldDefs &defs)
{
    QCborArray out;
    // Attributes are written only when they differ from the default that fieldDefsFromCbor
    // assumes, which keeps the list short. A new attribute needs the same default on both sides.
    for (const TFieldDef &d : defs) {
        QCborMap m;
        m.insert(u"name"_qs, d.name);
        m.insert(u"type"_qs, fieldTypeName(d.type));
        if (d.size)
            m.insert(u"size"_qs, d.size);
        if (!d.origin.isEmpty())
            m.insert(u"origin"_qs, d.origin);
        if (d.tag)
            m.insert(u"tag"_qs, d.tag);
        if (d.required)
            m.insert(u"required"_qs, true);
        if (d.readOnly)
            m.insert(u"readOnly"_qs, true);
        // Visible is the one flag whose default is true, so here it is the false that gets
        // written.
        if (!d.visible)
            m.insert(u"visible"_qs, false);
        if (d.inKey)
            m.insert(u"inKey"_qs, true);
        if (!d.displayLabel.isEmpty())
            m.insert(u"label"_qs, d.displayLabel);
        out.append(m);
    }
    return out;
}

TFieldDefs fieldDefsFromCbor(const QCborValue &value)
{
    if (!value.isArray())
        fail(QStringLiteral("a lista de campos não é uma lista"));
    TFieldDefs defs;
    const QCborArray array = value.toArray();
    for (const QCborValue &item : array) {
        // The number of fields accepted so far is also the zero-based position of the current
        // item, which is what the messages show.
        if (!item.isMap())
            fail(QStringLiteral("campo %1 não é um mapa").arg(defs.size()));
        const QCborMap m = item.toMap();
        TFieldDef d;
        d.name = m.value(u"name"_qs).toString();
        if (d.name.isEmpty())
            fail(QStringLiteral("campo %1 sem nome").arg(defs.size()));
        // An unknown type can't be skipped: without its storage kind the cells of that column
        // could not be read.
        d.type = fieldTypeFromName(m.value(u"type"_qs).toString());
        if (d.type == TFieldType::ftUnknown)
            fail(QStringLiteral("tipo desconhecido no campo \"%1\"").arg(d.name));
        const qint64 size = m.value(u"size"_qs).toInteger(0);
        // Tested while still 64 bits wide, because the cast to int below would silently change a
        // larger number.
        if (size < 0 || size > std::numeric_limits<int>::max())
            fail(QStringLiteral("tamanho inválido no campo \"%1\"").arg(d.name));
        d.size = static_cast<int>(size);
        d.origin = m.value(u"origin"_qs).toString();
        d.tag = static_cast<int>(m.value(u"tag"_qs).toInteger(0));
        d.required = m.value(u"required"_qs).toBool(false);
        d.readOnly = m.value(u"readOnly"_qs).toBool(false);
        d.visible = m.value(u"visible"_qs).toBool(true);
        d.inKey = m.value(u"inKey"_qs).toBool(false);
        d.displayLabel = m.value(u"label"_qs).toString();
        // Names are compared without case because the store looks columns up that way and returns
        // the first match; a second "nome" after "NOME" could never be found by name.
        for (const TFieldDef &other : defs)
            if (other.name.compare(d.name, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("campo \"%1\" repetido").arg(d.name));
        defs.append(d);
    }
    return defs;
}

QCborValue cellToCbor(TFieldType type, const TVariant &v)
{
    // Unassigned and Null stay apart on the wire, as undefined and null, and cellFromCbor restores
    // each of them.
    if (v.isUnassigned())
        return QCborValue(QCborSimpleType::Undefined);
    if (v.isNull())
        return QCborValue(nullptr);
    switch (storageKindOf(type)) {
    case TStorageKind::Int32: return QCborValue(qint64(v.toInt()));
    case TStorageKind::Int64:
        if (type == TFieldType::ftLargeint)
            return QCborValue(qint64(v.toInt()));
        // Currencies travel as their raw scaled integer, so no digits are lost through a
        // floating-point number.
        return QCborValue(qint64(v.toCurrency().raw()));
    case TStorageKind::Double: return QCborValue(type == TFieldType::ftFloat ? v.toDouble() : v.toDateTime().value());
    case TStorageKind::Bool: return QCborValue(v.toBool());
    case TStorageKind::Text: return QCborValue(v.toString());
    case TStorageKind::Bytes: return QCborValue(v.toBytes());
    }
    return QCborValue(nullptr);
}

TVariant cellFromCbor(TFieldType type, const QCborValue &cell, const QString &fieldName)
{
    if (cell.isUndefined())
        return TVariant();
    if (cell.isNull())
        return TVariant::null();
    // Every mismatch ends here, with the field's name in the message; the return type lets the
    // cases below write it as a return.
    auto wrong = [&]() -> TVariant { fail(QStringLiteral("valor de tipo inesperado no campo \"%1\"").arg(fieldName)); };
    switch (storageKindOf(type)) {
    case TStorageKind::Int32:
        if (!cell.isInteger())
            return wrong();
        // CBOR integers don't carry the width of the field, so a 32-bit column has to refuse
        // 2147483648 here.
        if (cell.toInteger() < std::numeric_limits<std::int32_t>::min()
            || cell.toInteger() > std::numeric_limits<std::int32_t>::max())
            return wrong();
        return TVariant(std::int64_t(cell.toInteger()));
    case TStorageKind::Int64:
        if (!cell.isInteger())
            return wrong();
        if (type == TFieldType::ftLargeint)
            return TVariant(std::int64_t(cell.toInteger()));
        return TVariant(TCurrency::fromRaw(cell.toInteger()));
    case TStorageKind::Double: {
        // Another writer may encode a whole number such as 10.0 as the integer 10, so both forms
        // are accepted.
        if (!cell.isDouble() && !cell.isInteger())
            return wrong();
        const double d = cell.toDouble();
        return type == TFieldType::ftFloat ? TVariant(d) : TVariant(TDateTime(d));
    }
    case TStorageKind::Bool:
        if (!cell.isBool())
            return wrong();
        return TVariant(cell.toBool());
    case TStorageKind::Text:
        if (!cell.isString())
            return wrong();
        return TVariant(cell.toString());
    case TStorageKind::Bytes:
        if (!cell.isByteArray())
            return wrong();
        return TVariant(cell.toByteArray());
    }
    return wrong();
}

} // namespace TPacketCodec

namespace {

using TPacketCodec::fail;

// Writes the rows' CBOR straight into the packet's bytes: the stream writer goes through a
// QIODevice call per item, which cost more than the cells themselves. The items are the ones
// QCborStreamWriter writes (a double always in 64 bits), so every CBOR reader reads them alike.
class TRowWriter
{
public:
    explicit TRowWriter(QByteArray &out) : m_out(out) {}

    // Writes the start of an item: the major type in the top three bits, then the value or length
    // in the shortest form. An array (major 4) of 3 items is the single byte 0x83; one of 200 is
    // 0x98 0xC8; one of 500 is 0x99 0x01 0xF4. The number is big-endian, as CBOR demands.
    void head(quint8 major, quint64 value)
    {
        char buf[9];
        int n = 0;
        const char m = char(major << 5);
        if (value < 24) {
            buf[n++] = char(m | char(value));
        } else if (value <= 0xff) {
            buf[n++] = char(m | 24);
            buf[n++] = char(value);
        } else if (value <= 0xffff) {
            buf[n++] = char(m | 25);
            qToBigEndian(quint16(value), buf + n);
            n += 2;
        } else if (value <= 0xffffffffu) {
            buf[n++] = char(m | 26);
            qToBigEndian(quint32(value), buf + n);
            n += 4;
        } else {
            buf[n++] = char(m | 27);
            qToBigEndian(value, buf + n);
            n += 8;
        }
        m_out.append(buf, n);
    }
    // A negative v is stored as -1 - v under major type 1, so -500 is written as 499. This form
    // also holds for the lowest 64-bit number, where a plain negation would overflow.
    void integer(qint64 v) { v >= 0 ? head(0, quint64(v)) : head(1, quint64(-1 - v)); }
    void real(double v)
    {
        // 0xfb announces a 64-bit float. The bits are copied through memcpy, since reading a
        // double through an integer pointer is undefined.
        char buf[9];
        buf[0] = char(0xfb);
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        qToBigEndian(bits, buf + 1);
        m_out.append(buf, 9);
    }
    void boolean(bool v) { m_out.append(char(v ? 0xf5 : 0xf4)); }
    void null() { m_out.append(char(0xf6)); }
    void text(QStringView v)
    {
        // Room for the worst case: one UTF-16 unit gives at most 3 bytes of UTF-8, and a surrogate
        // pair gives 4 for its two units.
        m_utf8.resize(v.size() * 3);
        char *end = m_encoder.appendToBuffer(m_utf8.data(), v);
        // The text is encoded into a side buffer first because its head comes before it and needs
        // the length in bytes, not in characters: "ção" has 3 characters but 5 bytes.
        const qsizetype n = end - m_utf8.constData();
        head(3, quint64(n));
        m_out.append(m_utf8.constData(), n);
    }
    void bytes(const QByteArray &v)
    {
        head(2, quint64(v.size()));
        m_out.append(v);
    }

    void cell(const TColumnStore &store, int col, std::uint32_t slot)
    {
        // Null must be tested before the raw reads below, which would return the placeholder or an
        // old value.
        if (store.isNull(col, slot)) {
            null();
            return;
        }
        switch (storageKindOf(store.fieldDefs()[col].type)) {
        case TStorageKind::Int32:
        // Currencies need no case of their own: the store already holds the raw integer that goes
        // into the packet.
        case TStorageKind::Int64: integer(store.integer(col, slot)); break;
        case TStorageKind::Double: real(store.real(col, slot)); break;
        case TStorageKind::Bool: boolean(store.integer(col, slot) != 0); break;
        case TStorageKind::Text: text(store.text(col, slot)); break;
        case TStorageKind::Bytes: bytes(store.value(col, slot).toBytes()); break;
        }
    }

private:
    QByteArray &m_out;
    QByteArray m_utf8;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
};

// Streams the rows straight into the column store: no QCborValue or QString per cell.
class TRowReader
{
public:
    TRowReader(QCborStreamReader &r, TColumnStore &store) : m_r(r), m_store(store) {}

    // `maxRows` bounds what the announced count may reserve: every row takes at least one byte.
    void readRows(qint64 expected, qint64 maxRows)
    {
        if (!m_r.isArray())
            fail(QStringLiteral("as linhas não são uma lista"));
        // The announced count is only a hint for memory and is -1 when not yet read. A 500-byte
        // packet that announces a billion rows reserves at most 500.
        if (expected > 0)
            m_store.reserve(static_cast<std::uint32_t>(std::min(expected, maxRows)));
        m_r.enterContainer();
        const int cols = m_store.columnCount();
        // A stream error also ends the loop, so checkStream must run after it to tell a broken
        // packet from the end of the list.
        while (m_r.lastError() == QCborError::NoError && m_r.hasNext()) {
            const std::uint32_t row = m_store.rowCount();
            // A row with a declared length is refused before it is added. One of open length
            // passes here and is counted cell by cell through hasNext below.
            if (!m_r.isArray() || (m_r.isLengthKnown() && m_r.length() != quint64(cols)))
                fail(QStringLiteral("a linha %1 não tem %2 valores").arg(row + 1).arg(cols));
            const std::uint32_t slot = m_store.appendRow();
            m_r.enterContainer();
            for (int c = 0; c < cols; ++c) {
                if (!m_r.hasNext())
                    fail(QStringLiteral("a linha %1 não tem %2 valores").arg(row + 1).arg(cols));
                readCell(c, slot);
            }
            // Catches rows of open length with too many cells; too few were caught inside the
            // loop.
            if (m_r.hasNext())
                fail(QStringLiteral("a linha %1 não tem %2 valores").arg(row + 1).arg(cols));
            m_r.leaveContainer();
        }
        checkStream();
        m_r.leaveContainer();
    }

    void checkStream()
    {
        if (m_r.lastError() != QCborError::NoError)
            fail(m_r.lastError().toString());
    }

private:
    [[noreturn]] void wrongType(int col)
    {
        // Broken or cut-off data also fails the type tests, so the stream's own error is reported
        // first when there is one.
        checkStream();
        fail(QStringLiteral("valor de tipo inesperado no campo \"%1\", linha %2")
                 .arg(m_store.fieldDefs()[col].name)
                 .arg(m_store.rowCount()));
    }

    void readCell(int col, std::uint32_t slot)
    {
        // appendRow made the cell Null already, so the item is just stepped over.
        if (m_r.isNull()) {
            m_r.next();
            return;
        }
        const TFieldType type = m_store.fieldDefs()[col].type;
        switch (storageKindOf(type)) {
        case TStorageKind::Int32:
        case TStorageKind::Int64: {
            if (!m_r.isInteger())
                wrongType(col);
            // CBOR unsigned integers reach 2^64 - 1; a value above INT64_MAX would turn negative
            // in toInteger.
            if (m_r.isUnsignedInteger() && quint64(m_r.toUnsignedInteger()) > quint64(INT64_MAX))
                wrongType(col);
            const qint64 v = m_r.toInteger();
            // setInt64 narrows without a check, so 32-bit columns depend on this test.
            if (storageKindOf(type) == TStorageKind::Int32 && (v < INT32_MIN || v > INT32_MAX))
                wrongType(col);
            m_store.setInt64(col, slot, v);
            // Reading a number or a boolean doesn't advance the reader, so next() must follow. The
            // string and byte loops do advance it, by reading to the end of the string.
            m_r.next();
            break;
        }
        case TStorageKind::Double:
            // Single-precision floats and integers are taken as well, since other writers may
            // choose a shorter form of the same number.
            if (m_r.isDouble())
                m_store.setDouble(col, slot, m_r.toDouble());
            else if (m_r.isFloat())
                m_store.setDouble(col, slot, m_r.toFloat());
            else if (m_r.isInteger())
                m_store.setDouble(col, slot, double(m_r.toInteger()));
            else
                wrongType(col);
            m_r.next();
            break;
        case TStorageKind::Bool:
            if (!m_r.isBool())
                wrongType(col);
            m_store.setBool(col, slot, m_r.toBool());
            m_r.next();
            break;
        case TStorageKind::Text:
            if (!m_r.isString())
                wrongType(col);
            readText(col, slot);
            break;
        case TStorageKind::Bytes: {
            if (!m_r.isByteArray())
                wrongType(col);
            QByteArray out;
            // A byte string may come in several chunks, which are joined until the status is no
            // longer Ok; that is either the end or an error.
            auto chunk = m_r.readByteArray();
            while (chunk.status == QCborStreamReader::Ok) {
                out += chunk.data;
                chunk = m_r.readByteArray();
            }
            if (chunk.status == QCborStreamReader::Error)
                checkStream();
            m_store.setBytes(col, slot, out);
            break;
        }
        }
    }

    void readText(int col, std::uint32_t slot)
    {
        m_utf8.clear();
        for (;;) {
            // Collects the raw UTF-8 chunk by chunk. The size is negative when the stream is
            // broken, and then the buffer must not be resized by it.
            const qsizetype size = m_r.currentStringChunkSize();
            if (size < 0) {
                checkStream();
                fail(QStringLiteral("texto truncado"));
            }
            const qsizetype at = m_utf8.size();
            m_utf8.resize(at + size);
            const auto res = m_r.readStringChunk(m_utf8.data() + at, size);
            if (res.status == QCborStreamReader::Error)
                checkStream();
            if (res.status == QCborStreamReader::EndOfString) {
                // The end of the string brings no data, so the room made for this last call is
                // taken back.
                m_utf8.resize(at);
                break;
            }
            m_utf8.resize(at + res.data);
        }
        // UTF-8 never decodes to more UTF-16 units than it has bytes, so the byte count is enough
        // room. For "ção" 5 are reserved and 3 written, and finishText returns the other 2.
        QChar *out = m_store.beginText(col, slot, m_utf8.size());
        QChar *end = m_decoder.appendToBuffer(out, m_utf8);
        if (m_decoder.hasError()) {
            // The decoder serves all text cells, so its error state must not outlive this one.
            m_decoder.resetState();
            fail(QStringLiteral("texto UTF-8 inválido no campo \"%1\"").arg(m_store.fieldDefs()[col].name));
        }
        m_store.finishText(col, slot, end - out);
    }

    QCborStreamReader &m_r;
    TColumnStore &m_store;
    QByteArray m_utf8;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
};

QString readKey(QCborStreamReader &r)
{
    // Reads a whole text item and leaves the reader on the next one, so no next() is needed after
    // it. It also serves for the value of "format".
    if (!r.isString())
        fail(QStringLiteral("chave do pacote não é um texto"));
    QString key;
    auto chunk = r.readString();
    while (chunk.status == QCborStreamReader::Ok) {
        key += chunk.data;
        chunk = r.readString();
    }
    if (chunk.status == QCborStreamReader::Error)
        fail(r.lastError().toString());
    return key;
}

} // namespace

namespace TDataPacket {

QByteArray encode(const TColumnStore &store, const std::vector<std::uint32_t> *order)
{
    QByteArray bytes;
    // With an order, just the listed slots are written and in that sequence; without one, all rows
    // go out by slot.
    const std::uint32_t rows = order ? std::uint32_t(order->size()) : store.rowCount();
    const int cols = store.columnCount();
    // Room for the usual rows at once: UTF-8 of the texts and a few bytes per other cell.
    bytes.reserve(qsizetype(store.textBytes() * 3 / 4 + std::size_t(rows) * std::size_t(cols) * 5 + 4096));
    {
        // This writer must be finished before the rows are appended to the same array by other
        // means, hence the inner scope.
        QCborStreamWriter w(&bytes);
        w.startMap(5);
        w.append(QLatin1StringView("format"));
        w.append(QLatin1StringView("orbenta.packet"));
        w.append(QLatin1StringView("version"));
        w.append(1);
        w.append(QLatin1StringView("fields"));
        TPacketCodec::fieldDefsToCbor(store.fieldDefs()).toCbor(w);
        w.append(QLatin1StringView("rowCount"));
        // The count goes ahead of the rows so that the reader can reserve memory before the first
        // one.
        w.append(quint64(rows));
        w.append(QLatin1StringView("rows"));
        // The map has its five entries once the rows follow: a definite map needs no end mark.
    }
    TRowWriter out(bytes);
    // This array is the value of the "rows" key written last above, so nothing may be appended in
    // between.
    out.head(4, rows);
    for (std::uint32_t i = 0; i < rows; ++i) {
        const std::uint32_t slot = order ? (*order)[i] : i;
        // Each row is an array with exactly one item per column, Nulls included; the reader
        // refuses other lengths.
        out.head(4, quint64(cols));
        for (int c = 0; c < cols; ++c)
            out.cell(store, c, slot);
    }
    return bytes;
}

TColumnStore decode(const QByteArray &bytes)
{
    {
        // The quick reader gets a store of its own: if it declines, whatever it put there is
        // dropped and the general reader below starts again from the first byte.
        TColumnStore rapido;
        if (TPacketRapido::Ler(bytes, rapido))
            return rapido;
    }
    QCborStreamReader r(bytes);
    if (!r.isMap())
        fail(QStringLiteral("o conteúdo não é um mapa CBOR"));
    r.enterContainer();
    bool haveFormat = false, haveFields = false, haveRows = false;
    qint64 rowCount = -1;
    TColumnStore store;
    // Keys may come in another order than encode writes them, except that the fields must precede
    // the rows. Each branch has to leave the reader on the next key.
    while (r.lastError() == QCborError::NoError && r.hasNext()) {
        const QString key = readKey(r);
        if (key == u"format") {
            if (!r.isString() || readKey(r) != u"orbenta.packet")
                fail(QStringLiteral("o formato não é \"orbenta.packet\""));
            haveFormat = true;
        } else if (key == u"version") {
            if (!r.isInteger() || r.toInteger() != 1)
                fail(QStringLiteral("versão não suportada"));
            r.next();
        } else if (key == u"fields") {
            // A second list would replace the store and with it any rows already read.
            if (haveFields)
                fail(QStringLiteral("lista de campos repetida"));
            // A value read from a broken stream is incomplete: never look into it.
            const QCborValue fields = QCborValue::fromCbor(r);
            if (r.lastError() != QCborError::NoError)
                fail(r.lastError().toString());
            store = TColumnStore(TPacketCodec::fieldDefsFromCbor(fields));
            haveFields = true;
        } else if (key == u"rowCount") {
            if (!r.isUnsignedInteger())
                fail(QStringLiteral("contagem de linhas inválida"));
            // Counts are capped at 2^32, which fits a qint64 and can't be mistaken for the -1 of a
            // missing count. The store counts rows in 32 bits, so a capped count never matches and
            // is refused at the end.
            rowCount = qint64(std::min<quint64>(r.toUnsignedInteger(), quint64(1) << 32));
            r.next();
        } else if (key == u"rows") {
            if (!haveFields)
                fail(QStringLiteral("linhas antes da lista de campos"));
            // The packet's size in bytes serves as the upper bound for the number of rows worth
            // reserving.
            TRowReader(r, store).readRows(rowCount, bytes.size());
            haveRows = true;
        } else {
            // Unknown entries are skipped with all they contain, so a packet may carry extra keys.
            r.next();
        }
    }
    // The loop also ends on an error, so this comes before the tests for missing parts, which
    // would otherwise blame the wrong thing.
    if (r.lastError() != QCborError::NoError)
        fail(r.lastError().toString());
    if (!haveFormat)
        fail(QStringLiteral("o formato não é \"orbenta.packet\""));
    if (!haveFields || !haveRows)
        fail(QStringLiteral("faltam os campos ou as linhas"));
    // The count is optional, but when present it must match, wherever in the map it stood.
    if (rowCount >= 0 && rowCount != qint64(store.rowCount()))
        fail(QStringLiteral("%1 linhas anunciadas, %2 recebidas").arg(rowCount).arg(store.rowCount()));
    // Leaving the map reads on past its end and can itself fail, so the error is tested once more.
    r.leaveContainer();
    if (r.lastError() != QCborError::NoError)
        fail(r.lastError().toString());
    return store;
}

} // namespace TDataPacket
