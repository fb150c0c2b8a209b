/*
 * Converts, prints and compares a value whose kind is known only at run time. Each conversion
 * switches on the kind, reads the member that holds it and ends in a convert error when the kind
 * or text does not fit. Currency shares the integer member with Int but holds a scaled raw amount,
 * and DateTime shares the double with Float as a count of days, so the kind must be checked before
 * either is read. Equality is stricter than compare, which can order any two values.
 */
#include "Variant.h"

#include "base/Exceptions.h"

#include <QLocale>

namespace {

// Does not return, so the conversions can end with this call and no return value. It relies on
// toString, which handles every kind without raising.
[[noreturn]] void cannotConvert(const TVariant &v, const char *to)
{
    throw EConvertError(
        QStringLiteral("Não é possível converter '%1' para %2.").arg(v.toString(), QString::fromLatin1(to)));
}

// Reads an ISO date or date-time ("2024-02-29", "2024-02-29T10:30:00[.zzz]", "2024-02-29 10:30").
bool parseIsoDateTime(const QString &text, TDateTime &out)
{
    const QString t = text.trimmed();
    // Ten characters can only be a bare date and give midnight. In longer texts a space at index
    // 10 becomes "T", the separator the ISO parser expects. The output is written only on success.
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (!d.isValid())
            return false;
        out = TDateTime::fromDate(d);
        return true;
    }
    QString iso = t;
    if (iso.size() > 10 && iso.at(10) == u' ')
        iso[10] = u'T';
    const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!dt.isValid())
        return false;
    out = TDateTime::compose(dt.date(), dt.time());
    return true;
}

} // namespace

bool TVariant::isEmpty() const
{
    switch (m_kind) {
    case Kind::Unassigned:
    case Kind::Null: return true;
    case Kind::String: return m_s.trimmed().isEmpty();
    case Kind::Bytes: return m_b.isEmpty();
    // Zero and false count as values, so they are not empty.
    default: return false;
    }
}

bool TVariant::toBool() const
{
    switch (m_kind) {
    case Kind::Unassigned:
    case Kind::Null: return false;
    case Kind::Bool: return m_u.b;
    case Kind::Int:
    case Kind::Currency: return m_u.i != 0;
    case Kind::Float:
    case Kind::DateTime: return m_u.d != 0.0;
    case Kind::String: {
        const QString t = m_s.trimmed();
        if (t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (t == u"0" || t.compare(u"false", Qt::CaseInsensitive) == 0 || t.isEmpty())
            return false;
        cannotConvert(*this, "Boolean");
    }
    case Kind::Bytes: break;
    }
    cannotConvert(*this, "Boolean");
}

std::int64_t TVariant::toInt() const
{
    switch (m_kind) {
    case Kind::Unassigned:
    case Kind::Null: return 0;
    case Kind::Bool: return m_u.b ? 1 : 0;
    case Kind::Int: return m_u.i;
    // Halves round away from zero, as llround does below for floats: 2.5 gives 3 and -2.5 gives
    // -3.
    case Kind::Currency: return divRoundHalfAway(m_u.i, TCurrency::Scale);
    case Kind::Float:
    case Kind::DateTime: return static_cast<std::int64_t>(std::llround(m_u.d));
    case Kind::String: {
        bool ok = false;
        // Whole numbers only: the text "2.5" raises instead of being rounded.
        const qlonglong n = m_s.trimmed().toLongLong(&ok);
        if (ok)
            return n;
        break;
    }
    case Kind::Bytes: break;
    }
    cannotConvert(*this, "Integer");
}

double TVariant::toDouble() const
{
    switch (m_kind) {
    case Kind::Unassigned:
    case Kind::Null: return 0.0;
    case Kind::Bool: return m_u.b ? 1.0 : 0.0;
    case Kind::Int: return static_cast<double>(m_u.i);
    case Kind::Currency: return TCurrency::fromRaw(m_u.i).toDouble();
    case Kind::Float:
    case Kind::DateTime: return m_u.d;
    case Kind::String: {
        bool ok = false;
        const double d = m_s.trimmed().toDouble(&ok);
        if (ok)
            return d;
        break;
    }
    case Kind::Bytes: break;
    }
    cannotConvert(*this, "Float");
}

TCurrency TVariant::toCurrency() const
{
    switch (m_kind) {
    case Kind::Currency: return TCurrency::fromRaw(m_u.i);
    case Kind::Int: return TCurrency::fromInt(m_u.i);
    case Kind::Float:
    case Kind::DateTime: return TCurrency::fromDouble(m_u.d);
    case Kind::String:
        if (auto c = TCurrency::tryParse(m_s.trimmed()))
            return *c;
        cannotConvert(*this, "Currency");
    // Null and unassigned give zero and true gives one whole unit. Bytes raise inside toInt, so
    // that error names Integer as the target.
    default: return TCurrency::fromRaw(toInt() * TCurrency::Scale);
    }
}

TDateTime TVariant::toDateTime() const
{
    switch (m_kind) {
    case Kind::DateTime:
    case Kind::Float: return TDateTime(m_u.d);
    case Kind::Int: return TDateTime(static_cast<double>(m_u.i));
    case Kind::Unassigned:
    case Kind::Null: return TDateTime();
    case Kind::String: {
        TDateTime out;
        if (parseIsoDateTime(m_s, out))
            return out;
        break;
    }
    // Booleans, currency and bytes have no date meaning and raise.
    default: break;
    }
    cannotConvert(*this, "DateTime");
}

QString TVariant::toString() const
{
    switch (m_kind) {
    case Kind::Unassigned:
    case Kind::Null: return {};
    case Kind::Bool: return m_u.b ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Int: return QString::number(m_u.i);
    // The shortest text that reads back as the same double, so 0.1 prints as "0.1".
    case Kind::Float: return QString::number(m_u.d, 'g', QLocale::FloatingPointShortest);
    case Kind::Currency: {
        // General format: no trailing zeros, "." separator.
        QString t = TCurrency::fromRaw(m_u.i).toString(4);
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
        return t;
    }
    case Kind::DateTime: {
        const TDateTime dt(m_u.d);
        // Midnight prints as a bare date; parseIsoDateTime reads that back as midnight, so nothing
        // is lost.
        if (dt.msOfDay() == 0)
            return dt.date().toString(Qt::ISODate);
        return dt.toIsoString();
    }
    case Kind::String: return m_s;
    case Kind::Bytes: return QString::fromLatin1(m_b.toHex());
    }
    return {};
}

QByteArray TVariant::toBytes() const
{
    // Returned as they are, since toString would turn them into hex digits.
    if (m_kind == Kind::Bytes)
        return m_b;
    if (m_kind == Kind::String)
        return m_s.toUtf8();
    return isNullOrUnassigned() ? QByteArray() : toString().toUtf8();
}

bool TVariant::operator==(const TVariant &o) const
{
    if (m_kind == o.m_kind) {
        switch (m_kind) {
        case Kind::Unassigned:
        case Kind::Null: return true;
        case Kind::Bool: return m_u.b == o.m_u.b;
        case Kind::Int:
        case Kind::Currency: return m_u.i == o.m_u.i;
        case Kind::Float:
        case Kind::DateTime: return m_u.d == o.m_u.d;
        case Kind::String: return m_s == o.m_s;
        case Kind::Bytes: return m_b == o.m_b;
        }
    }
    // Different kinds are equal only as numbers: 1 equals 1.0, but not the text "1". Null and
    // unassigned also differ here, although compare ranks them the same.
    if (isNumeric() && o.isNumeric())
        return compare(*this, o) == 0;
    return false;
}

int TVariant::compare(const TVariant &a, const TVariant &b, bool caseInsensitive)
{
    const bool an = a.isNullOrUnassigned();
    const bool bn = b.isNullOrUnassigned();
    // Null and unassigned tie with each other and come before any other value, even an empty text.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (a.m_kind == b.m_kind) {
        switch (a.m_kind) {
        case Kind::Int:
        case Kind::Currency: return a.m_u.i < b.m_u.i ? -1 : (a.m_u.i > b.m_u.i ? 1 : 0);
        case Kind::Float:
        case Kind::DateTime: return a.m_u.d < b.m_u.d ? -1 : (a.m_u.d > b.m_u.d ? 1 : 0);
        case Kind::Bool: return int(a.m_u.b) - int(b.m_u.b);
        case Kind::String:
            // The result may be any negative or positive number, so callers should test only its
            // sign.
            return QString::compare(a.m_s, b.m_s, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        case Kind::Bytes: return a.m_b < b.m_b ? -1 : (a.m_b == b.m_b ? 0 : 1);
        default: return 0;
        }
    }
    if (a.isNumeric() && b.isNumeric()) {
        // With currency on either side both are compared as currency, so binary fractions such as
        // the float 0.1 do not upset the result.
        if (a.m_kind == Kind::Currency || b.m_kind == Kind::Currency) {
            const TCurrency x = a.toCurrency(), y = b.toCurrency();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (a.m_kind == Kind::Int && b.m_kind == Kind::Bool)
            return a.m_u.i < b.toInt() ? -1 : (a.m_u.i > b.toInt() ? 1 : 0);
        // The remaining numeric pairs compare as doubles, with a date counting as its number of
        // days.
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A number against a text compares character by character, so 10 sorts before "9".
    return QString::compare(a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}
