#pragma once

// The rows of a prepared SQLite statement read straight into a column store, texts decoded from
// UTF-8 into the store's arena: the direct baseline the data benchmarks hold the client data set
// against. The statement's columns are the store's, in order.
//
//   TColumnStore store(defs);
//   readSqliteRows(sel, store);

#include "data/ColumnStore.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <sqlite3.h>

#include <cstdint>

inline void readSqliteRows(sqlite3_stmt *sel, TColumnStore &store)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const int cols = store.columnCount();
    while (sqlite3_step(sel) == SQLITE_ROW) {
        const std::uint32_t s = store.appendRow();
        for (int c = 0; c < cols; ++c) {
            if (sqlite3_column_type(sel, c) == SQLITE_NULL)
                continue;
            switch (storageKindOf(store.fieldDefs()[c].type)) {
            case TStorageKind::Text: {
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(sel, c));
                const int n = sqlite3_column_bytes(sel, c);
                QChar *out = store.beginText(c, s, std::size_t(n));
                QChar *end = decoder.appendToBuffer(out, QByteArrayView(text, n));
                store.finishText(c, s, std::size_t(end - out));
                break;
            }
            case TStorageKind::Double: store.setDouble(c, s, sqlite3_column_double(sel, c)); break;
            case TStorageKind::Bool: store.setBool(c, s, sqlite3_column_int(sel, c) != 0); break;
            default: store.setInt64(c, s, sqlite3_column_int64(sel, c));
            }
        }
    }
}
