/*
 * Classifies column types by how their cells are stored and converts types to and from their
 * names. storageKindOf alone picks the storage; isTextType derives from it and isBlobType builds
 * on isMemoType. Both name lookups walk one table, so a name written by fieldTypeName reads back
 * as the same type.
 */
#include "FieldDef.h"

#include <array>
#include <utility>

namespace {

// Holds one row for each enumerator; a new type needs a row here and a larger extent, or its name
// comes out as "unknown".
constexpr std::array<std::pair<TFieldType, const char16_t *>, 19> typeNames{{
    {TFieldType::ftString, u"string"},
    {TFieldType::ftFixedChar, u"fixedchar"},
    {TFieldType::ftWideString, u"widestring"},
    {TFieldType::ftSmallint, u"smallint"},
    {TFieldType::ftInteger, u"integer"},
    {TFieldType::ftLargeint, u"largeint"},
    {TFieldType::ftFloat, u"float"},
    {TFieldType::ftCurrency, u"currency"},
    {TFieldType::ftFMTBcd, u"fmtbcd"},
    {TFieldType::ftBoolean, u"boolean"},
    {TFieldType::ftDate, u"date"},
    {TFieldType::ftTime, u"time"},
    {TFieldType::ftDateTime, u"datetime"},
    {TFieldType::ftTimeStamp, u"timestamp"},
    {TFieldType::ftMemo, u"memo"},
    {TFieldType::ftFmtMemo, u"fmtmemo"},
    {TFieldType::ftBlob, u"blob"},
    {TFieldType::ftGuid, u"guid"},
    {TFieldType::ftUnknown, u"unknown"},
}};

} // namespace

TStorageKind storageKindOf(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: return TStorageKind::Int32;
    case TFieldType::ftLargeint:
    case TFieldType::ftCurrency:
    case TFieldType::ftFMTBcd: return TStorageKind::Int64;
    case TFieldType::ftFloat:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: return TStorageKind::Double;
    case TFieldType::ftBoolean: return TStorageKind::Bool;
    case TFieldType::ftBlob: return TStorageKind::Bytes;
    // Strings, memos, GUIDs and ftUnknown end here, as would an enumerator added without a case of
    // its own.
    default: return TStorageKind::Text;
    }
}

bool isTextType(TFieldType type)
{
    return storageKindOf(type) == TStorageKind::Text;
}

bool isMemoType(TFieldType type)
{
    return type == TFieldType::ftMemo || type == TFieldType::ftFmtMemo;
}

bool isBlobType(TFieldType type)
{
    // Memos count as both text and blob types, since their storage kind is Text; ftBlob alone is
    // kept as Bytes.
    return isMemoType(type) || type == TFieldType::ftBlob;
}

bool isIntegerType(TFieldType type)
{
    return type == TFieldType::ftSmallint || type == TFieldType::ftInteger || type == TFieldType::ftLargeint;
}

bool isDateLikeType(TFieldType type)
{
    return type == TFieldType::ftDateTime || type == TFieldType::ftTimeStamp;
}

QString fieldTypeName(TFieldType type)
{
    for (const auto &[t, name] : typeNames)
        if (t == type)
            return QString::fromUtf16(name);
    return QStringLiteral("unknown");
}

TFieldType fieldTypeFromName(const QString &name)
{
    // The match is exact, case included: "String" gives ftUnknown, not ftString.
    for (const auto &[t, n] : typeNames)
        if (name == QStringView(n))
            return t;
    return TFieldType::ftUnknown;
}
