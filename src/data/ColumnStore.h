#pragma once

// TColumnStore holds the rows of a data set column by column: each column keeps its cells in
// one typed array (32- or 64-bit integers, doubles, bytes) with a null bitmap, and texts in one
// UTF-16 arena addressed by offset and length. A loaded table of 200 000 rows thus costs a few
// bytes per cell beyond its text, with no allocation per cell. Rows are addressed by slot; a
// slot never moves, so cursors, indexes and the change log keep slots as bookmarks.
//
//   TColumnStore store(defs);
//   const std::uint32_t slot = store.appendRow();
//   store.setValue(0, slot, TVariant(QStringLiteral("Rádio")));

#include "FieldDef.h"
#include "Variant.h"

#include <QStringView>

#include <cstdint>
#include <vector>

class TColumnStore
{
public:
    TColumnStore() = default;
    explicit TColumnStore(TFieldDefs defs);

    const TFieldDefs &fieldDefs() const { return m_defs; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    std::uint32_t rowCount() const { return m_rows; }
    int indexOf(const QString &fieldName) const; // case-insensitive; -1 when absent

    void reserve(std::uint32_t rows, std::size_t textChars = 0);
    // Appends a row whose cells are all Null and returns its slot.
    std::uint32_t appendRow();
    void clear();

    TVariant value(int col, std::uint32_t slot) const;
    void setValue(int col, std::uint32_t slot, const TVariant &value);
    bool isNull(int col, std::uint32_t slot) const { return (m_columns[col].nulls[slot >> 6] >> (slot & 63)) & 1u; }
    // Direct reads for the hot paths (sorting, filtering, encoding); the cell must not be Null.
    QStringView text(int col, std::uint32_t slot) const
    {
        const Column &c = m_columns[col];
        const TextRef r = c.text[slot];
        return QStringView(c.arena.data() + r.offset, r.length);
    }
    std::int64_t integer(int col, std::uint32_t slot) const;
    double real(int col, std::uint32_t slot) const { return m_columns[col].f64[slot]; }

    // Fast appends used by the packet decoder: the slot must be the last appended row.
    void setNull(int col, std::uint32_t slot, bool null);
    void setInt64(int col, std::uint32_t slot, std::int64_t v);
    void setDouble(int col, std::uint32_t slot, double v);
    void setBool(int col, std::uint32_t slot, bool v);
    void setBytes(int col, std::uint32_t slot, const QByteArray &v);
    // Reserves `length` characters of arena for a text cell and returns where to write them;
    // finishText records how many were written.
    QChar *beginText(int col, std::uint32_t slot, std::size_t length);
    void finishText(int col, std::uint32_t slot, std::size_t written);

    // Three-way comparison of two cells of one column (Null first).
    int compareCells(int col, std::uint32_t a, std::uint32_t b, bool caseInsensitive) const;

    // Heap bytes held by the cells (arrays, bitmaps and arena), excluding the texts themselves.
    std::size_t overheadBytes() const;
    std::size_t textBytes() const;

private:
    struct TextRef
    {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    struct Column
    {
        TStorageKind kind = TStorageKind::Text;
        std::vector<std::uint64_t> nulls;
        std::vector<std::int32_t> i32;
        std::vector<std::int64_t> i64;
        std::vector<double> f64;
        std::vector<std::uint8_t> u8;
        std::vector<TextRef> text;
        std::vector<QChar> arena;
        std::size_t garbage = 0; // arena characters no longer referenced
        std::vector<QByteArray> bytes;
    };

    void compactArena(Column &c);

    TFieldDefs m_defs;
    std::vector<Column> m_columns;
    std::uint32_t m_rows = 0;
};
