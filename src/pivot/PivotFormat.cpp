/*
 * Turns pivot keys and summary values into locale text, choosing the format by the kind of key or
 * the type held in the variant. Both keyText() and valueText() send currency through moneyText(),
 * which works on the decimal digits as text.
 */
#include "pivot/PivotFormat.h"

#include "base/Currency.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace TPivotFormat {

namespace {

// Rounds to 0 to 4 decimals, then groups only the whole part. In a Brazilian locale "-1234.50"
// splits into sign, "1234" and "50" and comes out as "-1.234,50". The sign is kept apart because
// the whole part of "-0.50" is just 0 and would lose it.
QString moneyText(const TCurrency &value, int decimals, const QLocale &locale)
{
    const QString fixed = value.rounded(std::clamp(decimals, 0, 4)).toString(std::clamp(decimals, 0, 4));
    const bool negative = fixed.startsWith(QLatin1Char('-'));
    const QString digits = negative ? fixed.mid(1) : fixed;
    const int dot = int(digits.indexOf(QLatin1Char('.')));
    const QString units = dot < 0 ? digits : digits.left(dot);
    QString text = locale.toString(units.toULongLong());
    if (dot >= 0)
        text += locale.decimalPoint() + digits.mid(dot + 1);
    return negative ? locale.negativeSign() + text : text;
}

} // namespace

QString keyText(const TPivotKey &key, TPivotGroupInterval interval, const QLocale &locale)
{
    const QVariant v = key.toVariant();
    switch (key.kind()) {
    case TPivotKey::kNull: return {};
    case TPivotKey::kBool: return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case TPivotKey::kInt:
        if (interval == giMonth) {
            const QString month = locale.standaloneMonthName(int(v.toLongLong()));
            // Some locales write month names in lower case: 3 gives "março", shown as "Março".
            return month.left(1).toUpper() + month.mid(1);
        }
        if (interval == giQuarter)
            return QStringLiteral("%1º trimestre").arg(v.toLongLong());
        if (interval == giYear)
            return QString::number(v.toLongLong());
        return locale.toString(v.toLongLong());
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3.
    case TPivotKey::kDouble: return locale.toString(v.toDouble(), 'g', 15);
    case TPivotKey::kCurrency: return moneyText(v.value<TCurrency>(), 2, locale);
    case TPivotKey::kDate: return locale.toString(v.toDate(), QLocale::ShortFormat);
    case TPivotKey::kDateTime: return locale.toString(v.toDateTime(), QLocale::ShortFormat);
    case TPivotKey::kText: return v.toString();
    }
    return {};
}

bool isNumeric(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    // The type id of TCurrency is assigned at run time, so it cannot be a case label. Booleans,
    // dates and texts end here too and give false.
    default: return value.metaType() == QMetaType::fromType<TCurrency>();
    }
}

QString valueText(const QVariant &value, int decimals, const QLocale &locale)
{
    if (value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<TCurrency>())
        return moneyText(value.value<TCurrency>(), decimals < 0 ? 2 : decimals, locale);
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Integers get a fraction only on request: 5 with 2 decimals is "5,00" in a Brazilian
        // locale, while 0 or -1 leaves "5".
        if (decimals > 0)
            return locale.toString(value.toDouble(), 'f', decimals);
        return locale.toString(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return locale.toString(value.toDouble(), 'f', decimals < 0 ? 2 : decimals);
    default: return value.toString();
    }
}

} // namespace TPivotFormat
