/*
 * Keeps table cells in one typed array per column, chosen by the storage kind of the field, with a
 * bitmap telling which cells are Null. A new row extends every column at once, so a slot is a
 * valid index in each of them. Writers store the value and then clear the Null bit; readers of raw
 * cells must test that bit first. Text is only ever added at the end of its column's arena:
 * replaced text stays there as counted garbage until setValue finds enough of it to compact.
 */
#include "ColumnStore.h"

#include "base/Exceptions.h"

#include <cstring>

TColumnStore::TColumnStore(TFieldDefs defs) : m_defs(std::move(defs))
{
    m_columns.resize(m_defs.size());
    // The kind picks which array of the column is used; the others stay empty.
    for (int i = 0; i < m_defs.size(); ++i)
        m_columns[i].kind = storageKindOf(m_defs[i].type);
}

int TColumnStore::indexOf(const QString &fieldName) const
{
    for (int i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TColumnStore::reserve(std::uint32_t rows, std::size_t textChars)
{
    for (Column &c : m_columns) {
        // One bit per row, rounded up to whole 64-bit words: 100 rows take (100 + 63) / 64 = 2
        // words.
        c.nulls.reserve((rows + 63) / 64);
        switch (c.kind) {
        case TStorageKind::Int32: c.i32.reserve(rows); break;
        case TStorageKind::Int64: c.i64.reserve(rows); break;
        case TStorageKind::Double: c.f64.reserve(rows); break;
        case TStorageKind::Bool: c.u8.reserve(rows); break;
        case TStorageKind::Text:
            c.text.reserve(rows);
            // The figure applies to each text column by itself, not to all of them together.
            if (textChars)
                c.arena.reserve(textChars);
            break;
        case TStorageKind::Bytes: c.bytes.reserve(rows); break;
        }
    }
}

std::uint32_t TColumnStore::appendRow()
{
    const std::uint32_t slot = m_rows++;
    for (Column &c : m_columns) {
        // A new bitmap word starts at slots 0, 64, 128 and so on; the others share the last word.
        if ((slot & 63) == 0)
            c.nulls.push_back(0);
        // The cell starts as Null, so the placeholder pushed below is not taken for a value. Slot
        // 70 sets bit 6 of the second word.
        c.nulls.back() |= std::uint64_t(1) << (slot & 63);
        switch (c.kind) {
        case TStorageKind::Int32: c.i32.push_back(0); break;
        case TStorageKind::Int64: c.i64.push_back(0); break;
        case TStorageKind::Double: c.f64.push_back(0); break;
        case TStorageKind::Bool: c.u8.push_back(0); break;
        case TStorageKind::Text: c.text.push_back({}); break;
        case TStorageKind::Bytes: c.bytes.emplace_back(); break;
        }
    }
    return slot;
}

void TColumnStore::clear()
{
    for (int i = 0; i < int(m_columns.size()); ++i) {
        // Swapping in a fresh column gives up the old arrays' memory, which clearing them would
        // keep. The kind must be carried over, as it is otherwise set only in the constructor.
        Column fresh;
        fresh.kind = m_columns[i].kind;
        m_columns[i] = std::move(fresh);
    }
    m_rows = 0;
}

std::int64_t TColumnStore::integer(int col, std::uint32_t slot) const
{
    // Gives the stored number as it is: a currency comes back as its raw scaled integer, a boolean
    // as 0 or 1. Kinds without an integer array give 0.
    const Column &c = m_columns[col];
    switch (c.kind) {
    case TStorageKind::Int32: return c.i32[slot];
    case TStorageKind::Int64: return c.i64[slot];
    case TStorageKind::Bool: return c.u8[slot];
    default: return 0;
    }
}

TVariant TColumnStore::value(int col, std::uint32_t slot) const
{
    if (isNull(col, slot))
        return TVariant::null();
    const Column &c = m_columns[col];
    const TFieldType type = m_defs[col].type;
    switch (c.kind) {
    case TStorageKind::Int32: return TVariant(std::int64_t(c.i32[slot]));
    case TStorageKind::Int64:
        if (type == TFieldType::ftLargeint)
            return TVariant(c.i64[slot]);
        // The other field types stored in 64 bits hold a raw currency, the form setValue writes.
        return TVariant(TCurrency::fromRaw(c.i64[slot]));
    case TStorageKind::Double:
        if (type == TFieldType::ftFloat)
            return TVariant(c.f64[slot]);
        // A double that is not ftFloat is a date and time kept as its plain number.
        return TVariant(TDateTime(c.f64[slot]));
    case TStorageKind::Bool: return TVariant(c.u8[slot] != 0);
    case TStorageKind::Text: return TVariant(text(col, slot).toString());
    case TStorageKind::Bytes: return TVariant(c.bytes[slot]);
    }
    return TVariant::null();
}

void TColumnStore::setNull(int col, std::uint32_t slot, bool null)
{
    // Slot 70 is word 1 (70 >> 6), bit 6 (70 & 63). Only the bit changes; the old value stays in
    // its array.
    std::uint64_t &word = m_columns[col].nulls[slot >> 6];
    const std::uint64_t bit = std::uint64_t(1) << (slot & 63);
    word = null ? (word | bit) : (word & ~bit);
}

void TColumnStore::setInt64(int col, std::uint32_t slot, std::int64_t v)
{
    Column &c = m_columns[col];
    // The value is narrowed without a check, so the caller must have tested the range, as the
    // packet reader does.
    if (c.kind == TStorageKind::Int32)
        c.i32[slot] = static_cast<std::int32_t>(v);
    else
        c.i64[slot] = v;
    setNull(col, slot, false);
}

void TColumnStore::setDouble(int col, std::uint32_t slot, double v)
{
    m_columns[col].f64[slot] = v;
    setNull(col, slot, false);
}

void TColumnStore::setBool(int col, std::uint32_t slot, bool v)
{
    m_columns[col].u8[slot] = v ? 1 : 0;
    setNull(col, slot, false);
}

void TColumnStore::setBytes(int col, std::uint32_t slot, const QByteArray &v)
{
    m_columns[col].bytes[slot] = v;
    setNull(col, slot, false);
}

QChar *TColumnStore::beginText(int col, std::uint32_t slot, std::size_t length)
{
    Column &c = m_columns[col];
    // The text this cell held is not reused, even when the new one is shorter; it only counts as
    // garbage.
    c.garbage += c.text[slot].length;
    const std::size_t offset = c.arena.size();
    // A TextRef holds 32-bit offsets, so one column's arena can't grow past what they address.
    if (offset + length > UINT32_MAX)
        throw EError(QStringLiteral("Dados de texto grandes demais para o conjunto de dados."));
    c.arena.resize(offset + length);
    // The length stays 0 until finishText, so the characters not yet written are not readable as
    // text. The returned pointer is good only until the arena changes again.
    c.text[slot] = TextRef{static_cast<std::uint32_t>(offset), 0};
    return c.arena.data() + offset;
}

void TColumnStore::finishText(int col, std::uint32_t slot, std::size_t written)
{
    Column &c = m_columns[col];
    TextRef &r = c.text[slot];
    // Gives back the unused tail: with 5 characters reserved and 3 written, the arena shrinks by
    // 2. This cuts off whatever lies behind the cell, so no other text of the column may begin
    // between beginText and this call.
    c.arena.resize(r.offset + written);
    r.length = static_cast<std::uint32_t>(written);
    setNull(col, slot, false);
}

void TColumnStore::setValue(int col, std::uint32_t slot, const TVariant &v)
{
    Column &c = m_columns[col];
    if (v.isNullOrUnassigned()) {
        if (c.kind == TStorageKind::Text) {
            // The reference is dropped along with the count; otherwise a later write would count
            // the same characters as garbage again.
            c.garbage += c.text[slot].length;
            c.text[slot] = {};
        } else if (c.kind == TStorageKind::Bytes) {
            c.bytes[slot] = QByteArray();
        }
        setNull(col, slot, true);
        return;
    }
    const TFieldType type = m_defs[col].type;
    switch (c.kind) {
    case TStorageKind::Int32:
    case TStorageKind::Int64:
        // Currency types are stored scaled by raw(), the others as the plain integer; value()
        // makes the same split by field type.
        setInt64(col, slot,
                 type == TFieldType::ftCurrency || type == TFieldType::ftFMTBcd ? v.toCurrency().raw() : v.toInt());
        break;
    case TStorageKind::Double:
        setDouble(col, slot, type == TFieldType::ftFloat ? v.toDouble() : v.toDateTime().value());
        break;
    case TStorageKind::Bool: setBool(col, slot, v.toBool()); break;
    case TStorageKind::Text: {
        const QString s = v.toString();
        QChar *out = beginText(col, slot, s.size());
        if (!s.isEmpty()) // an empty text may have no arena slot to copy into
            std::memcpy(static_cast<void *>(out), s.constData(), s.size() * sizeof(QChar));
        finishText(col, slot, s.size());
        // Both limits must be passed: small arenas are left alone, and copying waits until over
        // half is garbage. With 10000 characters, 5001 of garbage start it and 5000 don't.
        if (c.garbage > 4096 && c.garbage > c.arena.size() / 2)
            compactArena(c);
        break;
    }
    case TStorageKind::Bytes: setBytes(col, slot, v.toBytes()); break;
    }
}

void TColumnStore::compactArena(Column &c)
{
    std::vector<QChar> fresh;
    fresh.reserve(c.arena.size() - c.garbage);
    // Goes through the cells in slot order and copies just the referenced characters. Slots stay
    // the same and only offsets move, so bookmarks hold, but views from text() into the old arena
    // don't.
    for (TextRef &r : c.text) {
        const std::uint32_t offset = static_cast<std::uint32_t>(fresh.size());
        fresh.insert(fresh.end(), c.arena.begin() + r.offset, c.arena.begin() + r.offset + r.length);
        r.offset = offset;
    }
    c.arena = std::move(fresh);
    c.garbage = 0;
}

int TColumnStore::compareCells(int col, std::uint32_t a, std::uint32_t b, bool caseInsensitive) const
{
    const bool an = isNull(col, a), bn = isNull(col, b);
    // Two Nulls are equal and a Null comes before a value; past this test both cells can be read
    // raw.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const Column &c = m_columns[col];
    switch (c.kind) {
    case TStorageKind::Int32: return c.i32[a] < c.i32[b] ? -1 : (c.i32[a] > c.i32[b] ? 1 : 0);
    case TStorageKind::Int64: return c.i64[a] < c.i64[b] ? -1 : (c.i64[a] > c.i64[b] ? 1 : 0);
    case TStorageKind::Double: return c.f64[a] < c.f64[b] ? -1 : (c.f64[a] > c.f64[b] ? 1 : 0);
    case TStorageKind::Bool: return int(c.u8[a]) - int(c.u8[b]);
    case TStorageKind::Text:
        // The result may be other than -1 or 1, so callers should look at its sign alone.
        return text(col, a).compare(text(col, b), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    case TStorageKind::Bytes: return c.bytes[a] < c.bytes[b] ? -1 : (c.bytes[a] == c.bytes[b] ? 0 : 1);
    }
    return 0;
}

std::size_t TColumnStore::overheadBytes() const
{
    std::size_t n = 0;
    for (const Column &c : m_columns) {
        // Capacities are counted, not sizes, as the spare room is held too. For byte cells only
        // the QByteArray objects count, not their contents.
        n += c.nulls.capacity() * sizeof(std::uint64_t) + c.i32.capacity() * 4 + c.i64.capacity() * 8
             + c.f64.capacity() * 8 + c.u8.capacity() + c.text.capacity() * sizeof(TextRef)
             + c.bytes.capacity() * sizeof(QByteArray);
        // What is left of the arena after the live text: capacity 1000, size 800 and garbage 100
        // leave 300 characters, or 600 bytes.
        n += (c.arena.capacity() - (c.arena.size() - c.garbage)) * sizeof(QChar);
    }
    return n;
}

std::size_t TColumnStore::textBytes() const
{
    std::size_t n = 0;
    for (const Column &c : m_columns)
        n += (c.arena.size() - c.garbage) * sizeof(QChar);
    return n;
}
