#pragma once

// The definition of one column as packets carry it and data sets build their fields from:
// name, type, size and the attributes the screens and the server rely on (origin, tag,
// required, read-only, display label, visibility, key membership).

#include <QList>
#include <QString>

#include <cstdint>

enum class TFieldType : std::uint8_t {
    ftUnknown = 0,
    ftString, // variable text up to Size characters
    ftFixedChar, // fixed text of Size characters (keys, flags)
    ftWideString,
    ftSmallint,
    ftInteger,
    ftLargeint, // 64-bit integer
    ftFloat,
    ftCurrency, // exact money, four decimals (TCurrency)
    ftFMTBcd, // exact decimal, held as money
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp, // the database's time-stamp, a date-time
    ftMemo,
    ftFmtMemo,
    ftBlob,
    ftGuid, // braced GUID text of 38 characters
};

// How a column keeps its cells in memory.
enum class TStorageKind : std::uint8_t { Int32, Int64, Double, Bool, Text, Bytes };

TStorageKind storageKindOf(TFieldType type);
bool isTextType(TFieldType type); // string, fixed, wide, memo, GUID
bool isMemoType(TFieldType type); // memo, formatted memo
bool isBlobType(TFieldType type); // memo, formatted memo, blob
bool isIntegerType(TFieldType type); // small integer, integer, large integer
bool isDateLikeType(TFieldType type); // date-time and time-stamp
QString fieldTypeName(TFieldType type);
// The type for a name written by fieldTypeName; ftUnknown for anything else.
TFieldType fieldTypeFromName(const QString &name);

struct TFieldDef
{
    QString name;
    TFieldType type = TFieldType::ftString;
    int size = 0;
    QString origin;
    int tag = 0;
    bool required = false;
    bool readOnly = false;
    bool visible = true;
    bool inKey = false;
    QString displayLabel;

    bool operator==(const TFieldDef &) const = default;
};

using TFieldDefs = QList<TFieldDef>;
