#pragma once

// The report's view of a client data set: the engine walks the data set's own cursor. A source
// limited to the current record reads that one record and never moves the cursor (the text and
// CD sheets print the record the form shows). Values come out as the grid shows them to Qt:
// money stays TCurrency, dates become QDate/QDateTime, nulls an invalid QVariant.
//
//   TDataSetReportSource musicas(&cdsMusicas);
//   report.setDataSource("DatasetMusica", &musicas);

#include "ReportDataSource.h"

class TDataSet;

class TDataSetReportSource : public IReportDataSource
{
public:
    explicit TDataSetReportSource(TDataSet *dataSet, bool somenteRegistroAtual = false);

    TDataSet *dataSet() const { return m_dataSet; }
    bool somenteRegistroAtual() const { return m_somenteAtual; }

    QStringList fieldNames() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString &field) const override;
    void setLink(const QStringList &fields, const QVariantList &values) override;

private:
    bool matches() const;
    void skipUnmatched();

    TDataSet *m_dataSet;
    bool m_somenteAtual;
    bool m_atualLido = false;
    QStringList m_linkFields;
    QVariantList m_linkValues;
};
