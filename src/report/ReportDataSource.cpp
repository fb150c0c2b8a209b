/*
 * Keeps report rows in memory and walks them with a cursor that stops only on rows accepted by the
 * current link. first(), next() and setLink() place the cursor and skip rows that do not match, so
 * value() reads the current row without checking the link again. append() leaves the cursor where
 * it is, so rewind with first() after filling the source. Field names are compared without regard
 * to case.
 */
#include "ReportDataSource.h"

#include "base/Currency.h"

bool IReportDataSource::hasField(const QString &field) const
{
    for (const QString &f : fieldNames())
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TMemoryReportDataSource::TMemoryReportDataSource(QStringList fields) : m_fields(std::move(fields)) {}

void TMemoryReportDataSource::append(const QVariantList &row)
{
    // A short row is padded with null values, so value() can index any known field without
    // checking the row's length.
    QVariantList r = row;
    while (r.size() < m_fields.size())
        r.append(QVariant());
    m_rows.append(r);
}

void TMemoryReportDataSource::first()
{
    m_pos = 0;
    skipUnmatched();
}

void TMemoryReportDataSource::next()
{
    if (m_pos < m_rows.size()) {
        ++m_pos;
        skipUnmatched();
    }
}

bool TMemoryReportDataSource::eof() const
{
    return m_pos >= m_rows.size();
}

QVariant TMemoryReportDataSource::value(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0 || eof())
        return {};
    return m_rows.at(m_pos).at(i);
}

void TMemoryReportDataSource::setLink(const QStringList &fields, const QVariantList &values)
{
    m_linkIndexes.clear();
    m_linkValues.clear();
    // Fields and values pair up to the end of the shorter list; two empty lists leave no
    // condition, so every row matches.
    for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i) {
        // A key field the data set lacks matches nothing rather than everything.
        m_linkIndexes.append(fieldIndex(fields.at(i)));
        m_linkValues.append(values.at(i));
    }
    first();
}

int TMemoryReportDataSource::fieldIndex(const QString &field) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

bool TMemoryReportDataSource::matches(const QVariantList &row) const
{
    for (qsizetype i = 0; i < m_linkIndexes.size(); ++i) {
        const int idx = m_linkIndexes.at(i);
        if (idx < 0 || !reportValuesEqual(row.at(idx), m_linkValues.at(i)))
            return false;
    }
    return true;
}

void TMemoryReportDataSource::skipUnmatched()
{
    while (m_pos < m_rows.size() && !matches(m_rows.at(m_pos)))
        ++m_pos;
}

bool reportValuesEqual(const QVariant &a, const QVariant &b)
{
    // Null equals only null: it does not match 0 or an empty string.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    const auto isNumber = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double: return true;
        default: return v.metaType() == QMetaType::fromType<TCurrency>();
        }
    };
    // Int 5 and Double 5.0 both become TCurrency and compare equal. If either side is text, the
    // comparison below is textual, so 5 and "5.0" differ.
    if (isNumber(a) && isNumber(b)) {
        const auto exact = [](const QVariant &v) {
            if (v.metaType() == QMetaType::fromType<TCurrency>())
                return v.value<TCurrency>();
            if (v.typeId() == QMetaType::Double)
                return TCurrency::fromDouble(v.toDouble());
            return TCurrency::fromInt(v.toLongLong());
        };
        return exact(a) == exact(b);
    }
    return a.toString() == b.toString();
}
