/*
 * Reads, rounds, divides and prints amounts held as whole ten-thousandths. Text is read digit by
 * digit into an integer, and doubles go through their decimal text, so neither path adds binary
 * error. divRoundHalfAway does the rounding for division and for rounded, which toString applies
 * before it prints.
 */
#include "Currency.h"

#include "Exceptions.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>

std::int64_t divRoundHalfAway(std::int64_t numerator, std::int64_t denominator)
{
    ORBENTA_ASSERT(denominator != 0);
    const bool negative = (numerator < 0) != (denominator < 0);
    const std::uint64_t n =
        numerator < 0 ? 0 - static_cast<std::uint64_t>(numerator) : static_cast<std::uint64_t>(numerator);
    const std::uint64_t d =
        denominator < 0 ? 0 - static_cast<std::uint64_t>(denominator) : static_cast<std::uint64_t>(denominator);
    std::uint64_t q = n / d;
    // The remainder is below d, which is at most 2^63, so doubling it fits in 64 unsigned bits. 7
    // / 2 gives 3 with remainder 1, and 2 >= 2 rounds to 4; -7 / 2 works on the same magnitudes
    // and gives -4.
    if ((n % d) * 2 >= d)
        ++q;
    return negative ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
}

std::optional<TCurrency> TCurrency::tryParse(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        // The sign is kept apart because a whole part of 0 cannot carry it: "-0.5" must end as
        // -5000.
        negative = text[0] == u'-';
        ++i;
    }
    std::int64_t whole = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i].isDigit(); ++i, ++wholeDigits) {
        if (whole > (INT64_MAX / Scale) / 10)
            return std::nullopt; // beyond the largest amount
        whole = whole * 10 + (text[i].unicode() - u'0');
    }
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    // Either mark is a decimal separator, so "1.234" is 1.2340 and not a thousand; in "1.000,50"
    // the comma stops the digits and the text is refused.
    if (i < text.size() && (text[i] == u'.' || text[i] == u',')) {
        ++i;
        for (; i < text.size() && text[i].isDigit(); ++i, ++fractionDigits) {
            const int digit = text[i].unicode() - u'0';
            if (fractionDigits < 4)
                fraction = fraction * 10 + digit;
            else if (fractionDigits == 4)
                roundUp = digit >= 5; // half away from zero: only the fifth decimal decides
        }
    }
    if (i != text.size() || (wholeDigits == 0 && fractionDigits == 0))
        return std::nullopt;
    for (int k = fractionDigits; k < 4; ++k)
        fraction *= 10;
    // Rounding comes before the sign, so it goes away from zero, and a carry needs no special
    // case: 0.99995 gives 9999 + 1 = 10000, which is 1.0000.
    std::int64_t raw = whole * Scale + fraction + (roundUp ? 1 : 0);
    return fromRaw(negative ? -raw : raw);
}

TCurrency TCurrency::parse(const QString &text)
{
    if (auto value = tryParse(text))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid amount").arg(text));
}

TCurrency TCurrency::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw EConvertError(QStringLiteral("Invalid floating point value for an amount"));
    // 'f' with the shortest precision gives the exact decimal text the double stands for.
    const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (auto parsed = tryParse(text))
        return *parsed;
    throw EConvertError(QStringLiteral("Amount out of range: %1").arg(text));
}

QString TCurrency::toString(int decimals) const
{
    ORBENTA_ASSERT(decimals >= 0 && decimals <= 4);
    const TCurrency r = rounded(decimals);
    const std::uint64_t absRaw =
        r.m_raw < 0 ? 0 - static_cast<std::uint64_t>(r.m_raw) : static_cast<std::uint64_t>(r.m_raw);
    // The sign is that of the rounded value, so -0.001 prints as "0.00" without a minus.
    QString out = r.m_raw < 0 ? QStringLiteral("-") : QString();
    out += QString::number(absRaw / Scale);
    if (decimals > 0) {
        QString frac = QStringLiteral("%1").arg(absRaw % Scale, 4, 10, QLatin1Char('0'));
        out += u'.' + frac.left(decimals);
    }
    return out;
}

TCurrency TCurrency::rounded(int decimals) const
{
    ORBENTA_ASSERT(decimals >= 0 && decimals <= 4);
    std::int64_t step = 1;
    for (int k = decimals; k < 4; ++k)
        step *= 10;
    return fromRaw(divRoundHalfAway(m_raw, step) * step);
}

TCurrency TCurrency::operator/(std::int64_t n) const
{
    // 100.00 / 3 is 1000000 / 3 = 333333, or 33.3333; three such parts add up to 99.9999, not to
    // the total.
    return fromRaw(divRoundHalfAway(m_raw, n));
}

TCurrency TCurrency::multipliedBy(double factor) const
{
    // Unlike in fromDouble, the factor enters with its binary value; raw 100000 times 0.035 rounds
    // to 3500, so 10.00 gives 0.35.
    const long double product = static_cast<long double>(m_raw) * static_cast<long double>(factor);
    return fromRaw(static_cast<std::int64_t>(std::llroundl(product)));
}
