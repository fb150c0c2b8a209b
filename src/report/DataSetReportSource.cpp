/*
 * Walks a data set's own cursor for a report, either over the records that match the link given to
 * setLink or over the current record alone. The expected order is setLink, first, then value and
 * next until eof. A missing or closed data set reads as empty.
 */
#include "DataSetReportSource.h"

#include "data/DataSet.h"
#include "data/DataSetModel.h"

TDataSetReportSource::TDataSetReportSource(TDataSet *dataSet, bool somenteRegistroAtual)
    : m_dataSet(dataSet), m_somenteAtual(somenteRegistroAtual)
{}

QStringList TDataSetReportSource::fieldNames() const
{
    QStringList names;
    if (!m_dataSet)
        return names;
    for (int i = 0; i < m_dataSet->FieldCount(); ++i)
        names << m_dataSet->Fields(i).FieldName();
    return names;
}

bool TDataSetReportSource::matches() const
{
    for (qsizetype i = 0; i < m_linkFields.size(); ++i) {
        const TField *f = m_dataSet->FindField(m_linkFields.at(i));
        // A link field the data set lacks counts as a mismatch, so the walk yields no record; with
        // no link fields each record matches.
        if (!f || !reportValuesEqual(TDataSetModel::toQVariant(f->Value()), m_linkValues.value(i)))
            return false;
    }
    return true;
}

void TDataSetReportSource::skipUnmatched()
{
    while (!m_dataSet->Eof() && !matches())
        m_dataSet->Next();
}

void TDataSetReportSource::first()
{
    // In current-record mode rewinding just clears this flag: the cursor stays put, and next sets
    // the flag so that eof ends after one record.
    m_atualLido = false;
    if (!m_dataSet || !m_dataSet->Active() || m_somenteAtual)
        return;
    m_dataSet->First();
    skipUnmatched();
}

void TDataSetReportSource::next()
{
    if (!m_dataSet || !m_dataSet->Active())
        return;
    if (m_somenteAtual) {
        m_atualLido = true;
        return;
    }
    m_dataSet->Next();
    skipUnmatched();
}

bool TDataSetReportSource::eof() const
{
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty())
        return true;
    if (m_somenteAtual)
        return m_atualLido || !matches();
    return m_dataSet->Eof();
}

QVariant TDataSetReportSource::value(const QString &field) const
{
    if (!m_dataSet || !m_dataSet->Active())
        return {};
    const TField *f = m_dataSet->FindField(field);
    return f ? TDataSetModel::toQVariant(f->Value()) : QVariant();
}

void TDataSetReportSource::setLink(const QStringList &fields, const QVariantList &values)
{
    m_linkFields = fields;
    m_linkValues = values;
}
