#pragma once

// TPivotKey is the compact, hashable form of one value of a pivot dimension: the kind of the value
// and either a 64-bit number or a text. The engine turns every source value into a key once per
// row, so grouping hashes integers and short texts instead of QVariants.
//
//   TPivotKey k = TPivotKey::fromVariant(QDate(2024, 3, 5), giMonth);   // Int 3

#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

class QCollator;

// Areas of a pivot: `paNone` holds the fields the user may drag in but that take no part.
enum TPivotArea { paNone, paRow, paColumn, paData, paFilter };
// Summary of a data field.
enum TPivotSummary { stSum, stCount, stAverage, stMin, stMax };
// How a dimension groups its values; date intervals accept QDate, QDateTime and TDateTime.
enum TPivotGroupInterval { giValue, giDate, giYear, giQuarter, giMonth };
enum TPivotSortOrder { soAscending, soDescending };

class TPivotKey
{
public:
    enum Kind : std::uint8_t { kNull, kBool, kInt, kDouble, kCurrency, kDate, kDateTime, kText };

    TPivotKey() = default;
    static TPivotKey fromVariant(const QVariant &value, TPivotGroupInterval interval = giValue);
    static TPivotKey text(const QString &value);
    static TPivotKey integer(std::int64_t value);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == kNull; }
    // The value as the source would hold it: qint64, double, TCurrency, QDate, QDateTime, QString.
    QVariant toVariant() const;

    // Total order: nulls first, then by kind, numbers by value, texts by the collator (plain
    // comparison when none is given).
    static int compare(const TPivotKey &a, const TPivotKey &b, const QCollator *collator = nullptr);

    // A fixed, locale-free text form for layout files ("s:Rádio", "i:42", "t:2024-03-05").
    QString toStorage() const;
    static std::optional<TPivotKey> fromStorage(const QString &text);

    friend bool operator==(const TPivotKey &a, const TPivotKey &b)
    {
        return a.m_kind == b.m_kind && a.m_num == b.m_num && a.m_text == b.m_text;
    }
    friend size_t qHash(const TPivotKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, static_cast<int>(key.m_kind), key.m_num, key.m_text);
    }

private:
    Kind m_kind = kNull;
    std::int64_t m_num = 0; // integer, double bits, currency raw, Julian day, ms since epoch
    QString m_text;
};
