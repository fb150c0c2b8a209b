/*
 * Turns source values into pivot keys, orders them, and converts them to and from layout text.
 * Every payload but a text sits in one 64-bit number whose meaning depends on the kind, so the
 * switches over the kind must agree on how that number is packed. A text key leaves the number at
 * 0 and the other kinds leave the text empty, because equality and hashing read both fields
 * whatever the kind. toStorage and fromStorage form a pair: a tag written by one has to be known
 * to the other.
 */
#include "pivot/PivotKey.h"

#include "base/Currency.h"
#include "base/DateTime.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>

#include <bit>
#include <cmath>
#include <limits>

namespace {

// Gives equal doubles equal bits, since keys are compared for equality and hashed by the stored
// number. NaN has many bit patterns and is never equal to itself, so all of them are folded into
// one pattern and form a single group.
std::int64_t doubleBits(double d)
{
    if (d == 0.0)
        d = 0.0; // -0 and +0 are one group
    if (std::isnan(d))
        d = std::numeric_limits<double>::quiet_NaN();
    return std::bit_cast<std::int64_t>(d);
}

double bitsDouble(std::int64_t bits)
{
    return std::bit_cast<double>(bits);
}

template <typename T> int cmp(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

TPivotKey TPivotKey::text(const QString &value)
{
    TPivotKey k;
    k.m_kind = kText;
    k.m_text = value;
    return k;
}

TPivotKey TPivotKey::integer(std::int64_t value)
{
    TPivotKey k;
    k.m_kind = kInt;
    k.m_num = value;
    return k;
}

// The interval matters only for dates: numbers, booleans and texts return from the type switch
// before it is read. A null value or an invalid date gives the null key.
TPivotKey TPivotKey::fromVariant(const QVariant &value, TPivotGroupInterval interval)
{
    TPivotKey k;
    if (value.isNull())
        return k;
    const QMetaType type = value.metaType();
    QDate date;
    QDateTime dateTime;
    switch (type.id()) {
    case QMetaType::Bool:
        k.m_kind = kBool;
        k.m_num = value.toBool() ? 1 : 0;
        return k;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
        k.m_kind = kInt;
        k.m_num = value.toLongLong();
        return k;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        k.m_kind = kInt;
        k.m_num = static_cast<std::int64_t>(value.toULongLong());
        return k;
    case QMetaType::Double:
    case QMetaType::Float:
        k.m_kind = kDouble;
        k.m_num = doubleBits(value.toDouble());
        return k;
    case QMetaType::QString:
        k.m_kind = kText;
        k.m_text = value.toString();
        return k;
    case QMetaType::QDate: date = value.toDate(); break;
    case QMetaType::QDateTime:
        dateTime = value.toDateTime();
        date = dateTime.date();
        break;
    default:
        if (type == QMetaType::fromType<TCurrency>()) {
            k.m_kind = kCurrency;
            k.m_num = value.value<TCurrency>().raw();
            return k;
        }
        if (type == QMetaType::fromType<TDateTime>()) {
            dateTime = value.value<TDateTime>().toDateTime();
            date = dateTime.date();
            break;
        }
        k.m_kind = kText;
        k.m_text = value.toString();
        return k;
    }
    if (!date.isValid())
        return k;
    switch (interval) {
    case giYear: return integer(date.year());
    // Integer division maps months to quarters: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1 = 2. As
    // with giMonth the year is dropped, so the same quarter of two years is one key.
    case giQuarter: return integer((date.month() - 1) / 3 + 1);
    case giMonth: return integer(date.month());
    case giDate:
        k.m_kind = kDate;
        k.m_num = date.toJulianDay();
        return k;
    case giValue: break;
    }
    // dateTime is filled only by the two date-and-time cases, so a plain QDate falls through to
    // its Julian day while a value with a time keeps its milliseconds.
    if (dateTime.isValid()) {
        k.m_kind = kDateTime;
        k.m_num = dateTime.toMSecsSinceEpoch();
    } else {
        k.m_kind = kDate;
        k.m_num = date.toJulianDay();
    }
    return k;
}

QVariant TPivotKey::toVariant() const
{
    switch (m_kind) {
    case kNull: return {};
    case kBool: return QVariant(m_num != 0);
    case kInt: return QVariant(static_cast<qint64>(m_num));
    case kDouble: return QVariant(bitsDouble(m_num));
    case kCurrency: return QVariant::fromValue(TCurrency::fromRaw(m_num));
    case kDate: return QVariant(QDate::fromJulianDay(m_num));
    case kDateTime: return QVariant(QDateTime::fromMSecsSinceEpoch(m_num));
    case kText: return QVariant(m_text);
    }
    return {};
}

// Different kinds are ordered by their place in the Kind enum, not by value: the integer 5 sorts
// before the double 2.5. Reordering that enum changes how mixed columns sort.
int TPivotKey::compare(const TPivotKey &a, const TPivotKey &b, const QCollator *collator)
{
    if (a.m_kind != b.m_kind)
        return cmp(a.m_kind, b.m_kind);
    switch (a.m_kind) {
    case kNull: return 0;
    // The bits are turned back into doubles first, because as signed integers the bits of -1.0 lie
    // below those of -2.0.
    case kDouble: return cmp(bitsDouble(a.m_num), bitsDouble(b.m_num));
    case kText:
        if (collator) {
            const int c = collator->compare(a.m_text, b.m_text);
            // A collator may call two different texts equal; the plain comparison then decides, so
            // 0 means the texts are identical.
            return c != 0 ? (c < 0 ? -1 : 1) : cmp(a.m_text, b.m_text);
        }
        return cmp(a.m_text, b.m_text);
    default: return cmp(a.m_num, b.m_num);
    }
}

QString TPivotKey::toStorage() const
{
    switch (m_kind) {
    case kNull: return QStringLiteral("n:");
    case kBool: return QStringLiteral("b:") + QString::number(m_num);
    case kInt: return QStringLiteral("i:") + QString::number(m_num);
    // 17 significant digits are enough for any finite double to read back as the same value; 0.1
    // is written as 0.10000000000000001.
    case kDouble: return QStringLiteral("f:") + QString::number(bitsDouble(m_num), 'g', 17);
    case kCurrency: return QStringLiteral("c:") + TCurrency::fromRaw(m_num).toString(4);
    case kDate: return QStringLiteral("t:") + QDate::fromJulianDay(m_num).toString(Qt::ISODate);
    case kDateTime: return QStringLiteral("d:") + QString::number(m_num);
    case kText: return QStringLiteral("s:") + m_text;
    }
    return {};
}

// Gives no key for a missing colon, an unknown tag or a body that does not parse. Only the second
// character is tested for the colon, so "s:a:b" reads as the text "a:b" and "s:" as the empty
// text.
std::optional<TPivotKey> TPivotKey::fromStorage(const QString &text)
{
    if (text.size() < 2 || text.at(1) != QLatin1Char(':'))
        return std::nullopt;
    const QString body = text.mid(2);
    TPivotKey k;
    bool ok = true;
    switch (text.at(0).unicode()) {
    case 'n': return k;
    case 'b':
        k.m_kind = kBool;
        k.m_num = body.toLongLong(&ok) != 0;
        break;
    case 'i':
        k.m_kind = kInt;
        k.m_num = body.toLongLong(&ok);
        break;
    case 'f':
        k.m_kind = kDouble;
        k.m_num = doubleBits(body.toDouble(&ok));
        break;
    case 'c': {
        const auto c = TCurrency::tryParse(body);
        if (!c)
            return std::nullopt;
        k.m_kind = kCurrency;
        k.m_num = c->raw();
        break;
    }
    case 't': {
        const QDate d = QDate::fromString(body, Qt::ISODate);
        // An invalid date is not rejected on the spot; the check of ok after the switch discards
        // the half-filled key.
        ok = d.isValid();
        k.m_kind = kDate;
        k.m_num = d.toJulianDay();
        break;
    }
    case 'd':
        k.m_kind = kDateTime;
        k.m_num = body.toLongLong(&ok);
        break;
    case 's':
        k.m_kind = kText;
        k.m_text = body;
        break;
    default: return std::nullopt;
    }
    if (!ok)
        return std::nullopt;
    return k;
}
