#pragma once

// TPivotGridModel shows the matrix of a calculated pivot in a table view: headers, the row tree
// and the cells, with the spans the view applies. Roles beyond display carry what the grid needs
// to expand, collapse and drill down. A style callback lets a consult colour its cells (a
// verification that paints in red the days whose aired count differs from the scheduled one).
//
//   model.setCellStyle([](const TPivotMatrixCell &cell, TPivotCellStyle &style) {
//       if (cell.kind == ckData && !cell.total) style.foreground = Qt::red; });

#include "pivot/PivotMatrix.h"

#include <QAbstractTableModel>
#include <QColor>

#include <functional>

struct TPivotCellStyle
{
    QColor background; // invalid: the grid's own
    QColor foreground;
    bool bold = false;
};

class TPivotGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        CellKindRole = Qt::UserRole + 1,
        RowNodeRole,
        ColumnNodeRole,
        DataPosRole,
        LevelRole,
        ExpandableRole,
        ExpandedRole,
        TotalRole,
    };

    explicit TPivotGridModel(const TPivotEngine *engine, QObject *parent = nullptr);

    // Rebuilds the matrix from the engine's last calculation and its expansion state.
    void refresh();
    const TPivotMatrix &matrix() const { return m_matrix; }
    void setCellStyle(std::function<void(const TPivotMatrixCell &, TPivotCellStyle &)> style);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    TPivotCellStyle styleOf(const TPivotMatrixCell &cell) const;

    const TPivotEngine *m_engine;
    TPivotMatrix m_matrix;
    std::function<void(const TPivotMatrixCell &, TPivotCellStyle &)> m_style;
};
