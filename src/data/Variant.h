#pragma once

// TVariant is the value of one field as data sets, packets and deltas carry it. It keeps the
// three states a client data set needs apart: "unassigned" (nothing was written, so the server
// keeps or defaults the column), Null (written empty) and a typed value. Money is TCurrency and
// dates are TDateTime, never binary doubles standing in for them.
//
//   TVariant v = TVariant::fromCurrency(TCurrency::parse("12.50"));
//   if (!v.isNullOrUnassigned()) total += v.toCurrency();

#include "base/Currency.h"
#include "base/DateTime.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class TVariant
{
public:
    enum class Kind : std::uint8_t { Unassigned, Null, Bool, Int, Float, Currency, DateTime, String, Bytes };

    TVariant() = default; // unassigned
    static TVariant null()
    {
        TVariant v;
        v.m_kind = Kind::Null;
        return v;
    }
    TVariant(bool b) : m_kind(Kind::Bool) { m_u.b = b; }
    TVariant(int i) : m_kind(Kind::Int) { m_u.i = i; }
    TVariant(std::int64_t i) : m_kind(Kind::Int) { m_u.i = i; }
    TVariant(double d) : m_kind(Kind::Float) { m_u.d = d; }
    TVariant(TCurrency c) : m_kind(Kind::Currency) { m_u.i = c.raw(); }
    TVariant(TDateTime t) : m_kind(Kind::DateTime) { m_u.d = t.value(); }
    TVariant(const QString &s) : m_kind(Kind::String), m_s(s) {}
    TVariant(const char *s) : m_kind(Kind::String), m_s(QString::fromUtf8(s)) {}
    TVariant(const QByteArray &b) : m_kind(Kind::Bytes), m_b(b) {}

    Kind kind() const { return m_kind; }
    bool isUnassigned() const { return m_kind == Kind::Unassigned; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isNullOrUnassigned() const { return m_kind == Kind::Null || m_kind == Kind::Unassigned; }
    // Null, unassigned, or an empty or blank text.
    bool isEmpty() const;

    // Conversions follow the field rules: a text converts when it reads as the type in the fixed
    // format (digits with '.', ISO dates); anything else raises EConvertError.
    bool toBool() const;
    std::int64_t toInt() const;
    double toDouble() const;
    TCurrency toCurrency() const;
    TDateTime toDateTime() const;
    // Fixed-format text: integers and "." decimals, ISO dates, "1"/"0" for booleans, "" for Null.
    QString toString() const;
    QByteArray toBytes() const;

    // Same kind and value (Null equals Null; an integer equals the same float).
    bool operator==(const TVariant &o) const;
    bool operator!=(const TVariant &o) const { return !(*this == o); }
    // Total order for sorting and ranges: unassigned and Null first, then by value; values of
    // different kinds compare as numbers when both are numeric, else as texts.
    static int compare(const TVariant &a, const TVariant &b, bool caseInsensitive = false);

private:
    bool isNumeric() const
    {
        return m_kind == Kind::Int || m_kind == Kind::Float || m_kind == Kind::Currency || m_kind == Kind::DateTime
               || m_kind == Kind::Bool;
    }

    Kind m_kind = Kind::Unassigned;
    union
    {
        bool b;
        std::int64_t i;
        double d;
    } m_u{};
    QString m_s;
    QByteArray m_b;
};
