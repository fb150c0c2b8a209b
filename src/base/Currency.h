#pragma once

// TCurrency is the exact money type: a 64-bit integer of ten-thousandths (four decimals), never
// a binary double. Rounding to cents is half away from zero on the exact value.
//
//   TCurrency total = TCurrency::parse("100.00");
//   TCurrency third = (total / 3).roundedToCents();   // 33.33

#include <QMetaType>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

class TCurrency
{
public:
    static constexpr std::int64_t Scale = 10'000;

    constexpr TCurrency() = default;
    static constexpr TCurrency fromRaw(std::int64_t raw)
    {
        TCurrency c;
        c.m_raw = raw;
        return c;
    }
    static constexpr TCurrency fromInt(std::int64_t units) { return fromRaw(units * Scale); }
    // The double's shortest decimal text, read exactly and rounded half away from zero to four
    // decimals: 1.005 is taken as the decimal 1.005, not as the binary value just below it.
    static TCurrency fromDouble(double value);
    // Reads "-1234.5678" (a '.' or ',' decimal separator, no thousands separators); more than
    // four decimals are rounded half away from zero. Returns nothing for anything else.
    static std::optional<TCurrency> tryParse(const QString &text);
    // As tryParse, raising EConvertError for a text that is not an amount.
    static TCurrency parse(const QString &text);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }
    // Fixed format with '.' and the given number of decimals (rounded half away from zero).
    QString toString(int decimals = 2) const;

    // Rounded to `decimals` places (0..4), half away from zero.
    TCurrency rounded(int decimals) const;
    TCurrency roundedToCents() const { return rounded(2); }

    constexpr TCurrency operator-() const { return fromRaw(-m_raw); }
    constexpr TCurrency operator+(TCurrency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr TCurrency operator-(TCurrency o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr TCurrency operator*(std::int64_t n) const { return fromRaw(m_raw * n); }
    // Division by a count, rounded half away from zero to four decimals.
    TCurrency operator/(std::int64_t n) const;
    // Multiplication by a rate (a percentage, an interest factor), rounded to four decimals.
    TCurrency multipliedBy(double factor) const;
    TCurrency &operator+=(TCurrency o)
    {
        m_raw += o.m_raw;
        return *this;
    }
    TCurrency &operator-=(TCurrency o)
    {
        m_raw -= o.m_raw;
        return *this;
    }

    constexpr bool isZero() const { return m_raw == 0; }
    constexpr auto operator<=>(const TCurrency &) const = default;

private:
    std::int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(TCurrency)

// Integer division rounded half away from zero; the divisor must not be zero.
std::int64_t divRoundHalfAway(std::int64_t numerator, std::int64_t denominator);
