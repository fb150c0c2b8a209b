#pragma once

// Values on the wire. A parameter is a QCborValue: strings are UTF-8 text, integers and
// booleans are CBOR's own, binary is a byte string, records are maps of their fields and arrays
// are arrays. Two values carry a tag so that a variant keeps its kind: a TDateTime is a tagged
// double (days since 30 December 1899) and money a tagged integer of ten-thousandths.
// TRpcParams keeps the parameters of one call by name, in the order they were written.
//
//   TRpcParams in;
//   in.add("UserName", RpcValue::fromString(user));
//   in.add("When", RpcValue::fromDateTime(TDateTime::now()));
//   TDateTime when = in.asDateTime("When");

#include "base/Currency.h"
#include "base/DateTime.h"

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QList>
#include <QString>

// The declared types of remote parameters, results and record fields.
enum class TRpcType {
    rtNone, // no result
    rtAnsiString, // declared 8-bit; travels as UTF-8 text like every string
    rtWideString,
    rtInteger, // 32-bit signed
    rtInt64,
    rtBoolean,
    rtDouble,
    rtCurrency,
    rtDateTime,
    rtBinary,
    rtVariant,
    rtRecord,
    rtArray,
};

QString rpcTypeName(TRpcType type);

namespace RpcValue {

// Tags from the first-come range of the CBOR tag registry that nothing else here uses.
inline constexpr QCborTag DateTimeTag = QCborTag(27'001);
inline constexpr QCborTag CurrencyTag = QCborTag(27'002);

QCborValue fromString(const QString &text);
QCborValue fromInteger(qint32 value);
QCborValue fromInt64(qint64 value);
QCborValue fromBoolean(bool value);
QCborValue fromDouble(double value);
QCborValue fromCurrency(TCurrency value);
QCborValue fromDateTime(TDateTime value);
QCborValue fromBinary(const QByteArray &bytes);
// Appends the head of a CBOR item (major type 0-7, its length or value) as a CBOR writer writes
// it, for values written straight to bytes.
void appendCborHead(QByteArray &out, quint8 major, quint64 value);
// One encoded CBOR item as a value; ERpcProtocolError naming `what` when it is not well formed.
QCborValue decodeEncoded(const QByteArray &cbor, const QString &what);

// Each conversion raises ERpcProtocolError naming `what` when the value is of another kind.
// Null and undefined read as the empty value of the type (an absent string is "").
QString toString(const QCborValue &value, const QString &what);
qint32 toInteger(const QCborValue &value, const QString &what);
qint64 toInt64(const QCborValue &value, const QString &what);
bool toBoolean(const QCborValue &value, const QString &what);
double toDouble(const QCborValue &value, const QString &what);
TCurrency toCurrency(const QCborValue &value, const QString &what);
TDateTime toDateTime(const QCborValue &value, const QString &what);
QByteArray toBinary(const QCborValue &value, const QString &what);
QCborMap toRecord(const QCborValue &value, const QString &what);
QCborArray toArray(const QCborValue &value, const QString &what);

// Whether a value may stand for the declared type.
bool conforms(const QCborValue &value, TRpcType type);

} // namespace RpcValue

// One parameter. A large binary value is usually held as its bytes, shared with the buffer it
// was read from or the array it was given as, so that it is neither copied into a QCborValue
// on arrival nor out of one on its way to the caller; value() still gives it as a byte string.
struct TRpcParam
{
    QString name;
    QCborValue cbor; // the value, unless heldAsBytes
    QByteArray bytes; // a binary value, when heldAsBytes; one encoded CBOR item, when encoded
    bool heldAsBytes = false;
    // The value already written as CBOR by its sender (a large array built straight to bytes):
    // it goes on the wire as it stands; value() decodes it for a reader that wants the value.
    bool encoded = false;

    QCborValue value() const
    {
        return encoded ? RpcValue::decodeEncoded(bytes, name) : heldAsBytes ? QCborValue(bytes) : cbor;
    }
    bool isBinary() const { return heldAsBytes || (!encoded && cbor.isByteArray()); }
    // Another kind of value raises ERpcProtocolError naming the parameter.
    QByteArray binary() const { return heldAsBytes ? bytes : RpcValue::toBinary(cbor, name); }
    bool conforms(TRpcType type) const;
};

// The parameters of one request, answer or event, by name in the order written.
class TRpcParams
{
public:
    TRpcParams() = default;

    TRpcParams &add(const QString &name, QCborValue value);
    // A binary value kept as these bytes: what the array holds is written as it is, not copied.
    TRpcParams &addBinary(const QString &name, QByteArray bytes);
    TRpcParams &add(TRpcParam param);
    // A value already encoded as one CBOR item (see TRpcParam::encoded).
    TRpcParams &addEncoded(const QString &name, QByteArray cbor);
    // Replaces the value of that name, or adds it at the end.
    void set(const QString &name, QCborValue value);
    void setBinary(const QString &name, QByteArray bytes);
    void set(TRpcParam param);

    const QList<TRpcParam> &items() const { return m_items; }
    qsizetype count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    bool contains(const QString &name) const { return find(name) != nullptr; }
    const TRpcParam *find(const QString &name) const;
    // The value of that name; ERpcProtocolError when it is missing.
    QCborValue value(const QString &name) const { return param(name).value(); }
    const TRpcParam &param(const QString &name) const;
    QStringList names() const;

    QString asString(const QString &name) const { return RpcValue::toString(value(name), name); }
    qint32 asInteger(const QString &name) const { return RpcValue::toInteger(value(name), name); }
    qint64 asInt64(const QString &name) const { return RpcValue::toInt64(value(name), name); }
    bool asBoolean(const QString &name) const { return RpcValue::toBoolean(value(name), name); }
    double asDouble(const QString &name) const { return RpcValue::toDouble(value(name), name); }
    TCurrency asCurrency(const QString &name) const { return RpcValue::toCurrency(value(name), name); }
    TDateTime asDateTime(const QString &name) const { return RpcValue::toDateTime(value(name), name); }
    QByteArray asBinary(const QString &name) const { return param(name).binary(); }
    QCborMap asRecord(const QString &name) const { return RpcValue::toRecord(value(name), name); }
    QCborArray asArray(const QString &name) const { return RpcValue::toArray(value(name), name); }

    bool operator==(const TRpcParams &other) const;

private:
    QList<TRpcParam> m_items;
};
