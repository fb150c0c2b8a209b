/*
 * Gives the pivot tests an in-memory source: a read-only Qt model over a header list and rows of
 * variants, plus a ready set of seven sales rows allocated with new, which the caller has to
 * delete or put in a smart pointer. Cells hold typed values, so dates can be grouped by month and
 * amounts added as currency.
 */
#pragma once

// A small typed table for the pivot tests, and the sales fixture most of them use.

#include "base/Currency.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QStringList>
#include <QVariant>

#include <vector>

class TTestTable : public QAbstractTableModel
{
public:
    TTestTable(QStringList header, std::vector<std::vector<QVariant>> rows)
        : m_header(std::move(header)), m_rows(std::move(rows))
    {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_header.size());
    }
    // Both roles return the stored variant itself, a QDate or a currency value and not formatted
    // text. The index must lie inside the table, since its row and column go straight into the
    // vectors.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::EditRole && role != Qt::DisplayRole)
            return {};
        return m_rows[index.row()][index.column()];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_header.value(section);
        return {};
    }

private:
    QStringList m_header;
    std::vector<std::vector<QVariant>> m_rows;
};

inline QVariant money(const char *text)
{
    return QVariant::fromValue(TCurrency::parse(QString::fromLatin1(text)));
}

// Sales by region and client over two months. Row 6 has no amount.
inline TTestTable *salesTable()
{
    const auto d = [](int m, int day) { return QVariant(QDate(2024, m, day)); };
    // The expected figures elsewhere come from these rows: the six amounts add up to 160.75, and
    // without the two of type D (10.00 and 0.30) to 150.45.
    return new TTestTable(
        {QStringLiteral("REGIAO"), QStringLiteral("CLIENTE"), QStringLiteral("DATA"), QStringLiteral("TIPO"),
         QStringLiteral("VALOR"), QStringLiteral("QTDE")},
        {
            {QStringLiteral("Sul"), QStringLiteral("Ávila"), d(1, 10), QStringLiteral("R"), money("100.10"), 1},
            {QStringLiteral("Sul"), QStringLiteral("Ávila"), d(2, 5), QStringLiteral("R"), money("50.05"), 2},
            {QStringLiteral("Sul"), QStringLiteral("Bruno"), d(1, 20), QStringLiteral("D"), money("10.00"), 3},
            {QStringLiteral("Norte"), QStringLiteral("Carla"), d(1, 3), QStringLiteral("R"), money("0.10"), 4},
            {QStringLiteral("Norte"), QStringLiteral("Carla"), d(2, 28), QStringLiteral("R"), money("0.20"), 5},
            {QStringLiteral("Norte"), QStringLiteral("álvaro"), d(2, 1), QStringLiteral("D"), money("0.30"), 6},
            {QStringLiteral("Sul"), QStringLiteral("Bruno"), d(2, 15), QStringLiteral("R"), QVariant(), 7},
        });
}
