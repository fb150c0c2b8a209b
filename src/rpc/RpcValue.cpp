/*
 * Builds, reads and checks the CBOR values that remote calls carry, and keeps the named parameters
 * of one call. The from functions wrap native values. The to functions undo that: null or
 * undefined gives an empty value, and another kind goes to wrongKind, which raises
 * ERpcProtocolError. TRpcParams holds its parameters in a list, not a map, so lookups scan it in
 * order. A parameter may be a value, raw bytes or an item already encoded, and its flags decide
 * how it is checked, compared and decoded.
 */
#include "RpcValue.h"

#include "RpcErrors.h"

#include <limits>

QString rpcTypeName(TRpcType type)
{
    switch (type) {
    case TRpcType::rtNone: return QStringLiteral("none");
    case TRpcType::rtAnsiString: return QStringLiteral("AnsiString");
    case TRpcType::rtWideString: return QStringLiteral("UnicodeString");
    case TRpcType::rtInteger: return QStringLiteral("Integer");
    case TRpcType::rtInt64: return QStringLiteral("Int64");
    case TRpcType::rtBoolean: return QStringLiteral("Boolean");
    case TRpcType::rtDouble: return QStringLiteral("Double");
    case TRpcType::rtCurrency: return QStringLiteral("Currency");
    case TRpcType::rtDateTime: return QStringLiteral("DateTime");
    case TRpcType::rtBinary: return QStringLiteral("Binary");
    case TRpcType::rtVariant: return QStringLiteral("Variant");
    case TRpcType::rtRecord: return QStringLiteral("record");
    case TRpcType::rtArray: return QStringLiteral("array");
    }
    return QString();
}

namespace RpcValue {

namespace {

// Marked noreturn, so a converter may end with this call and needs no return value after it.
[[noreturn]] void wrongKind(const QString &what, const char *expected)
{
    throw ERpcProtocolError(QStringLiteral("Parameter \"%1\" is not %2").arg(what, QLatin1String(expected)));
}

bool isEmptyValue(const QCborValue &value)
{
    // QCborMap gives undefined for a key it does not hold, so a record field that was left out
    // reads like one sent as null.
    return value.isNull() || value.isUndefined();
}

} // namespace

QCborValue fromString(const QString &text)
{
    return QCborValue(text);
}
QCborValue fromInteger(qint32 value)
{
    return QCborValue(qint64(value));
}
QCborValue fromInt64(qint64 value)
{
    return QCborValue(value);
}
QCborValue fromBoolean(bool value)
{
    return QCborValue(value);
}
QCborValue fromDouble(double value)
{
    return QCborValue(value);
}
QCborValue fromCurrency(TCurrency value)
{
    // The raw integer travels, not a double, so no rounding creeps in: 12.34 goes out as 123400
    // inside the tag.
    return QCborValue(CurrencyTag, QCborValue(qint64(value.raw())));
}
QCborValue fromDateTime(TDateTime value)
{
    return QCborValue(DateTimeTag, QCborValue(value.value()));
}
QCborValue fromBinary(const QByteArray &bytes)
{
    return QCborValue(bytes);
}

// The major type fills the top three bits of the first byte and the low five hold the value or
// tell how many bytes follow. An array (major 4) of 10 items is the single byte 0x8A; one of 300
// items is 0x99 0x01 0x2C.
void appendCborHead(QByteArray &out, quint8 major, quint64 value)
{
    const char type = char(major << 5);
    if (value < 24) {
        out.append(char(type | char(value)));
        return;
    }
    // The shortest width that holds the value is picked, and the codes 24 to 27 announce 1, 2, 4
    // or 8 bytes.
    const int bytes = value <= 0xff ? 1 : value <= 0xffff ? 2 : value <= 0xffffffffu ? 4 : 8;
    out.append(char(type | char(bytes == 1 ? 24 : bytes == 2 ? 25 : bytes == 4 ? 26 : 27)));
    // CBOR numbers are big-endian, so the highest byte goes first.
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

QString toString(const QCborValue &value, const QString &what)
{
    if (value.isString())
        return value.toString();
    if (isEmptyValue(value))
        return QString();
    wrongKind(what, "a string");
}

// Only a CBOR integer is taken: a double is refused even when it is whole, so 5.0 raises an error.
qint64 toInt64(const QCborValue &value, const QString &what)
{
    if (value.isInteger())
        return value.toInteger();
    if (isEmptyValue(value))
        return 0;
    wrongKind(what, "an integer");
}

qint32 toInteger(const QCborValue &value, const QString &what)
{
    // The range is checked on the 64-bit value, before the cast could cut it: 3000000000 passes
    // toInt64 but raises here, being above 2147483647.
    const qint64 v = toInt64(value, what);
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        wrongKind(what, "a 32-bit integer");
    return static_cast<qint32>(v);
}

bool toBoolean(const QCborValue &value, const QString &what)
{
    if (value.isBool())
        return value.toBool();
    if (isEmptyValue(value))
        return false;
    wrongKind(what, "a boolean");
}

double toDouble(const QCborValue &value, const QString &what)
{
    if (value.isDouble())
        return value.toDouble();
    // A whole number may arrive as a CBOR integer, so 5 reads as 5.0.
    if (value.isInteger())
        return double(value.toInteger());
    if (isEmptyValue(value))
        return 0.0;
    wrongKind(what, "a number");
}

TCurrency toCurrency(const QCborValue &value, const QString &what)
{
    // A plain integer without the tag is refused, since nothing would tell whether it counts units
    // or ten-thousandths.
    if (value.isTag() && value.tag() == CurrencyTag && value.taggedValue().isInteger())
        return TCurrency::fromRaw(value.taggedValue().toInteger());
    if (isEmptyValue(value))
        return TCurrency();
    wrongKind(what, "an amount");
}

TDateTime toDateTime(const QCborValue &value, const QString &what)
{
    if (value.isTag() && value.tag() == DateTimeTag) {
        const QCborValue inner = value.taggedValue();
        if (inner.isDouble())
            return TDateTime(inner.toDouble());
        // A date at midnight is a whole number of days and may come as an integer: 2 reads as 2.0,
        // which is 1 January 1900.
        if (inner.isInteger())
            return TDateTime(double(inner.toInteger()));
    }
    if (isEmptyValue(value))
        return TDateTime();
    wrongKind(what, "a date-time");
}

QByteArray toBinary(const QCborValue &value, const QString &what)
{
    if (value.isByteArray())
        return value.toByteArray();
    if (isEmptyValue(value))
        return QByteArray();
    wrongKind(what, "binary");
}

QCborMap toRecord(const QCborValue &value, const QString &what)
{
    if (value.isMap())
        return value.toMap();
    if (isEmptyValue(value))
        return QCborMap();
    wrongKind(what, "a record");
}

QCborArray toArray(const QCborValue &value, const QString &what)
{
    if (value.isArray())
        return value.toArray();
    if (isEmptyValue(value))
        return QCborArray();
    wrongKind(what, "an array");
}

// Tests without raising. Null and undefined fit every declared type but rtNone, in line with the
// converters, which read them as empty values.
bool conforms(const QCborValue &value, TRpcType type)
{
    if (isEmptyValue(value))
        return type != TRpcType::rtNone;
    switch (type) {
    case TRpcType::rtNone: return false;
    case TRpcType::rtAnsiString:
    case TRpcType::rtWideString: return value.isString();
    case TRpcType::rtInteger:
        return value.isInteger() && value.toInteger() >= std::numeric_limits<qint32>::min()
               && value.toInteger() <= std::numeric_limits<qint32>::max();
    case TRpcType::rtInt64: return value.isInteger();
    case TRpcType::rtBoolean: return value.isBool();
    case TRpcType::rtDouble: return value.isDouble() || value.isInteger();
    // Only the tag is looked at here and for rtDateTime; the number inside is checked when
    // toCurrency or toDateTime reads it.
    case TRpcType::rtCurrency: return value.isTag() && value.tag() == CurrencyTag;
    case TRpcType::rtDateTime: return value.isTag() && value.tag() == DateTimeTag;
    case TRpcType::rtBinary: return value.isByteArray();
    case TRpcType::rtVariant: return true;
    case TRpcType::rtRecord: return value.isMap();
    case TRpcType::rtArray: return value.isArray();
    }
    // Each listed type returns inside the switch, so only a number outside the enum gets here.
    return false;
}

} // namespace RpcValue

QCborValue RpcValue::decodeEncoded(const QByteArray &cbor, const QString &what)
{
    QCborParserError error;
    QCborValue v = QCborValue::fromCbor(cbor, &error);
    // Without this check, bytes that fail to decode could pass for an empty or partial value.
    if (error.error != QCborError::NoError)
        throw ERpcProtocolError(
            QStringLiteral("Parameter \"%1\" is not well formed: %2").arg(what, error.errorString()));
    return v;
}

bool TRpcParam::conforms(TRpcType type) const
{
    // An encoded array or map is told by its first byte, without decoding it.
    if (encoded && !bytes.isEmpty()) {
        // The cast to quint8 matters where char is signed: 0x99 would otherwise be negative and
        // the shift would not give 4. Majors other than 4 and 5 fall through to the full decode
        // below.
        const int major = quint8(bytes.at(0)) >> 5;
        if (major == 4)
            return type == TRpcType::rtArray || type == TRpcType::rtVariant;
        if (major == 5)
            return type == TRpcType::rtRecord || type == TRpcType::rtVariant;
    }
    // Bytes held apart are a byte string, whatever their length: an empty one stands for them.
    return RpcValue::conforms(encoded ? value() : heldAsBytes ? QCborValue(QByteArray()) : cbor, type);
}

TRpcParams &TRpcParams::add(const QString &name, QCborValue value)
{
    // A name already present is not looked for, so a second entry may follow the first; find and
    // set then meet the earlier one.
    m_items.append(TRpcParam{name, std::move(value), {}, false});
    return *this;
}

TRpcParams &TRpcParams::addBinary(const QString &name, QByteArray bytes)
{
    m_items.append(TRpcParam{name, {}, std::move(bytes), true});
    return *this;
}

TRpcParams &TRpcParams::addEncoded(const QString &name, QByteArray cbor)
{
    // The initializers follow the field order of TRpcParam, so the last two are heldAsBytes and
    // encoded. Reordering those fields would change what the bytes mean.
    m_items.append(TRpcParam{name, {}, std::move(cbor), false, true});
    return *this;
}

TRpcParams &TRpcParams::add(TRpcParam param)
{
    m_items.append(std::move(param));
    return *this;
}

// A replaced parameter keeps its place in the list, which matters because operator== compares by
// position.
void TRpcParams::set(TRpcParam param)
{
    for (auto &item : m_items) {
        if (item.name == param.name) {
            item = std::move(param);
            return;
        }
    }
    add(std::move(param));
}

void TRpcParams::set(const QString &name, QCborValue value)
{
    set(TRpcParam{name, std::move(value), {}, false});
}

void TRpcParams::setBinary(const QString &name, QByteArray bytes)
{
    set(TRpcParam{name, {}, std::move(bytes), true});
}

// The pointer leads into the list itself, so it must not be kept across a later add or set.
const TRpcParam *TRpcParams::find(const QString &name) const
{
    for (const auto &item : m_items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

const TRpcParam &TRpcParams::param(const QString &name) const
{
    if (const TRpcParam *p = find(name))
        return *p;
    throw ERpcProtocolError(QStringLiteral("Parameter \"%1\" missing").arg(name));
}

QStringList TRpcParams::names() const
{
    QStringList result;
    for (const auto &item : m_items)
        result.append(item.name);
    return result;
}

bool TRpcParams::operator==(const TRpcParams &other) const
{
    if (m_items.size() != other.m_items.size())
        return false;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const TRpcParam &a = m_items[i];
        const TRpcParam &b = other.m_items[i];
        if (a.name != b.name)
            return false;
        // Two raw byte strings are compared directly. Other pairs go through value(), so an
        // encoded item equals a plain one with the same content, and malformed encoded bytes raise
        // ERpcProtocolError from the comparison.
        if (a.heldAsBytes && b.heldAsBytes ? a.bytes != b.bytes : a.value() != b.value())
            return false;
    }
    return true;
}
