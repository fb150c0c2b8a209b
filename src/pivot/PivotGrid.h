#pragma once

// TPivotGrid is the pivot grid of the consult screens: the header areas with their field chips
// on top (filter, data, columns, rows and the fields not placed), and below a table view of the
// pivot, its row values as a tree. Dragging a chip moves its field; the boxes on the row and
// column values expand and collapse them; a double click on a cell asks for the rows behind it.
//
//   TPivotGrid *grid = new TPivotGrid(this);
//   grid->setSource(dataSetModel);
//   grid->engine().addField({QStringLiteral("Cliente"), QStringLiteral("DESCRICAO"), paRow});
//   grid->refresh();
//   connect(grid, &TPivotGrid::drillDownRequested, this, &TForm::mostrarRegistros);

#include "pivot/PivotEngine.h"
#include "pivot/PivotGridModel.h"

#include <QWidget>

#include <array>

class QAction;
class QTableView;
class TPivotAreaZone;
class TPivotFilterPopup;

class TPivotGrid : public QWidget
{
    Q_OBJECT

public:
    explicit TPivotGrid(QWidget *parent = nullptr);

    TPivotEngine &engine() { return m_engine; }
    const TPivotEngine &engine() const { return m_engine; }
    TPivotGridModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    TPivotAreaZone *zone(TPivotArea area) const { return m_zones[area]; }
    QAction *actionExpandirTodos() const { return m_expandAll; }
    QAction *actionRecolherTodos() const { return m_collapseAll; }

    void setSource(const QAbstractItemModel *model, int role = Qt::EditRole);
    // Recalculates from the source and shows the result.
    void refresh();

    // The header areas (the consult's "Avançado" switch).
    void setAreasVisible(bool visible);
    bool areasVisible() const { return m_areasVisible; }
    void setUserSortingEnabled(bool enabled)
    {
        m_userSorting = enabled;
        refreshChips();
    }
    void setCellStyle(std::function<void(const TPivotMatrixCell &, TPivotCellStyle &)> style);

    void moveField(const QString &name, TPivotArea area, int position = -1);
    void toggleExpanded(const QModelIndex &index);
    void expandAll();
    void collapseAll();
    // The filter of a field's values; the popup is returned before it runs, for the caller (or
    // a test) to look at, and applied when accepted.
    TPivotFilterPopup *createFilterPopup(const QString &name);
    void applyFilter(const QString &name, const QSet<TPivotKey> &excluded);

    // The source rows behind one cell of the view, or behind all selected cells.
    QList<int> sourceRowsAt(const QModelIndex &index) const;
    QList<int> selectedSourceRows() const;

    // Where the expand box of a header cell is drawn, inside the cell's rectangle.
    static QRect expandButtonRect(const QRect &cell, int level);

signals:
    void drillDownRequested(const QList<int> &sourceRows);
    void cellDoubleClicked(int rowNode, int columnNode, int dataPos);
    void selectionChanged();
    void fieldsChanged(); // a field was moved, sorted or filtered by the user

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshView();
    void refreshChips();
    void applySpans();
    void applyWidths();
    void sectionResized(int column, int oldSize, int newSize);
    void chipClicked(const QString &name);
    void filterRequested(const QString &name);
    QPair<int, int> cellNodes(const QModelIndex &index) const;

    TPivotEngine m_engine;
    TPivotGridModel *m_model;
    QTableView *m_view;
    std::array<TPivotAreaZone *, 5> m_zones{};
    QWidget *m_areas;
    QAction *m_expandAll;
    QAction *m_collapseAll;
    bool m_areasVisible = true;
    bool m_userSorting = true;
    bool m_applyingWidths = false;
};
