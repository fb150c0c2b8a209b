#pragma once

// The data a report reads: a cursor over records with named fields. The report engine knows
// nothing of the client data sets; an adapter over TQueryDataSet implements this interface, and
// TMemoryReportDataSource serves tests and small in-memory reports. A detail band narrows its data
// source to the records whose key fields match its master record (setLink).
//
//   TMemoryReportDataSource musicas({"CODCD", "NOME"});
//   musicas.append({1, "Faixa 1"});
//   musicas.setLink({"CODCD"}, {1});   // only the songs of CD 1

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class IReportDataSource
{
public:
    virtual ~IReportDataSource() = default;

    virtual QStringList fieldNames() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The value of a field of the current record; an invalid QVariant for an unknown field.
    virtual QVariant value(const QString &field) const = 0;
    virtual bool hasField(const QString &field) const;
    // Restricts the records to those whose `fields` equal `values`; empty lists lift the link.
    virtual void setLink(const QStringList &fields, const QVariantList &values) = 0;
};

class TMemoryReportDataSource : public IReportDataSource
{
public:
    explicit TMemoryReportDataSource(QStringList fields = {});

    void append(const QVariantList &row);
    int rowCount() const { return static_cast<int>(m_rows.size()); }

    QStringList fieldNames() const override { return m_fields; }
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString &field) const override;
    void setLink(const QStringList &fields, const QVariantList &values) override;

private:
    int fieldIndex(const QString &field) const;
    bool matches(const QVariantList &row) const;
    void skipUnmatched();

    QStringList m_fields;
    QList<QVariantList> m_rows;
    QList<int> m_linkIndexes;
    QVariantList m_linkValues;
    qsizetype m_pos = 0;
};

// Equality of two field values as a master/detail link and a group condition compare them:
// numbers by value whatever their type, everything else by its text.
bool reportValuesEqual(const QVariant &a, const QVariant &b);
