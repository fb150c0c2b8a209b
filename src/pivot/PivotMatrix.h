#pragma once

// TPivotMatrix lays a calculated pivot out as the rectangle the user sees: a corner, the column
// header rows (one per column field, plus one for the data field captions when there are
// several), one row-header column holding the row values as an indented tree, and the data
// cells. Header cells that group others carry spans. The grid's model and every export read the
// same matrix, so what is exported is what is shown.
//
//   TPivotMatrix m = TPivotMatrix::build(engine);          // as the user expanded it
//   TPivotMatrix all = TPivotMatrix::build(engine, true);   // every group expanded, for exports

#include "pivot/PivotEngine.h"

#include <QString>
#include <QVariant>

#include <vector>

enum TPivotCellKind { ckCovered, ckCorner, ckColumnHeader, ckDataHeader, ckRowHeader, ckData };

struct TPivotMatrixCell
{
    TPivotCellKind kind = ckCovered; // ckCovered: inside another cell's span
    QString text;
    QVariant value; // data cells: the typed summary
    int rowSpan = 1;
    int columnSpan = 1;
    int rowNode = -1; // row headers and data cells
    int columnNode = -1; // column headers and data cells
    int dataPos = -1; // data cells and data captions
    int decimals = -1; // data cells: the field's decimals (-1: by the value's type)
    int level = 0; // row headers: depth in the tree, from 0
    bool expandable = false;
    bool expanded = false;
    bool total = false; // a sub total (or its header)
    bool grandTotal = false;
};

class TPivotMatrix
{
public:
    static QString grandTotalText() { return QStringLiteral("Total Geral"); }
    static QString totalText(const QString &value) { return QStringLiteral("Total %1").arg(value); }

    static TPivotMatrix build(const TPivotEngine &engine, bool expandAll = false);

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    int headerRows() const { return m_headerRows; }
    int headerColumns() const { return 1; }
    const TPivotMatrixCell &cell(int row, int column) const { return m_cells[size_t(row) * m_columns + column]; }

private:
    TPivotMatrixCell &at(int row, int column) { return m_cells[size_t(row) * m_columns + column]; }
    void place(int row, int column, TPivotMatrixCell cell);

    int m_rows = 0;
    int m_columns = 0;
    int m_headerRows = 0;
    std::vector<TPivotMatrixCell> m_cells;
};
