#pragma once

// TPivotEngine computes a pivot over any item model: the row and column trees of the dimension
// values, the summaries of the data fields for every cell, sub totals and grand totals, and the
// source rows behind each cell (drill down). Field names come from the model's horizontal
// header; values are read with one role (EditRole: the typed value a data set adapter gives).
//
//   TPivotEngine pivot;
//   pivot.setSource(&model);
//   pivot.addField({QStringLiteral("Cliente"), QStringLiteral("DESCRICAO"), paRow});
//   pivot.addField({QStringLiteral("Data"), QStringLiteral("DATA"), paColumn});
//   pivot.addField({QStringLiteral("P"), QStringLiteral("TOTAL"), paData});
//   pivot.calculate();
//   QVariant total = pivot.cellValue(0, 0, 0);   // grand total of "P"
//
// Grouping hashes compact keys: every source value becomes a TPivotKey, interned once per field
// into a small integer code; tree nodes are found by (parent, code) and cells by (row node,
// column node), both packed into 64-bit hash keys. Sums of money are exact (TCurrency).

#include "pivot/PivotField.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

#include <cstdint>
#include <vector>

enum TPivotAxisKind { axRows, axColumns };

struct TPivotNode
{
    int parent = -1; // -1 for the root (the grand total)
    int depth = 0; // 0 for the root; n for a value of the n-th field of the axis
    int code = -1; // the value's code in its field's dictionary
    bool expanded = true;
    std::vector<int> children; // sorted by the field's sort order
};

struct TPivotAxis
{
    std::vector<int> fields; // field indexes, outermost first
    std::vector<TPivotNode> nodes; // nodes[0] is the root
};

struct TPivotOptions
{
    bool showRowGrandTotals = true;
    bool showColumnGrandTotals = true;
    bool showColumnTotals = true; // a sub total column after the children of an expanded value
};

// The running summary of one data field in one cell.
struct TPivotAccumulator
{
    enum Kind : std::uint8_t { kInt = 1, kDouble = 2, kCurrency = 4 };

    std::int64_t count = 0; // values that are not null
    std::int64_t numericCount = 0;
    std::int64_t intSum = 0;
    std::int64_t currencySum = 0; // raw ten-thousandths
    double doubleSum = 0.0;
    double minD = 0.0, maxD = 0.0; // every numeric value, as a double
    std::int64_t minI = 0, maxI = 0; // integers or raw money, when only one of them is seen
    std::uint8_t kinds = 0;

    void add(const QVariant &value);
    void merge(const TPivotAccumulator &other);
    QVariant result(TPivotSummary summary) const;
};

class TPivotEngine
{
public:
    TPivotEngine();

    void setSource(const QAbstractItemModel *model, int role = Qt::EditRole);
    const QAbstractItemModel *source() const { return m_source.data(); }

    // Fields. Positions inside an area are kept contiguous from 0 in the order of areaIndex.
    int addField(const TPivotField &field);
    int fieldCount() const { return int(m_fields.size()); }
    const TPivotField &field(int index) const { return m_fields.at(index); }
    int indexOfField(const QString &name) const;
    QList<int> areaFields(TPivotArea area) const; // every field of the area, by position
    // Moves a field to an area at a position (-1: the end); the other fields close up.
    void moveField(int index, TPivotArea area, int position = -1);
    void setFieldVisible(int index, bool visible);
    void setFieldSortOrder(int index, TPivotSortOrder order);
    void setFieldSummary(int index, TPivotSummary summary);
    void setFieldWidth(int index, int width);
    void setFieldFilter(int index, TPivotFilterType type, const QSet<TPivotKey> &values);
    void clearFilters();

    TPivotOptions &options() { return m_options; }
    const TPivotOptions &options() const { return m_options; }

    // Rebuilds the trees and the cells from the source. Fields whose column the source lacks
    // read as null.
    void calculate();

    const TPivotAxis &axis(TPivotAxisKind kind) const { return kind == axRows ? m_rows : m_columns; }
    // The visible data fields, in area order: the `dataPos` of cellValue counts these.
    const std::vector<int> &dataFields() const { return m_dataFields; }
    QVariant cellValue(int rowNode, int columnNode, int dataPos) const;
    // The value a node stands for and its text.
    TPivotKey nodeKey(TPivotAxisKind kind, int node) const;
    QString nodeText(TPivotAxisKind kind, int node) const;
    QList<TPivotKey> nodePath(TPivotAxisKind kind, int node) const;
    // The node for a path of values from the outermost field, or -1.
    int findNode(TPivotAxisKind kind, const QList<TPivotKey> &path) const;

    // The source rows behind a cell, or behind several cells (each row once), ascending.
    QList<int> drillDown(int rowNode, int columnNode) const;
    QList<int> drillDown(const QList<QPair<int, int>> &cells) const;

    // Expand and collapse. The state is kept by value path, so it survives a recalculation.
    void setExpanded(TPivotAxisKind kind, int node, bool expanded);
    void expandAll(TPivotAxisKind kind);
    void collapseAll(TPivotAxisKind kind);
    QList<QList<TPivotKey>> collapsedPaths(TPivotAxisKind kind) const;
    void setCollapsedPaths(TPivotAxisKind kind, const QList<QList<TPivotKey>> &paths);

    // The distinct values of a field over the whole source (filters ignored), sorted; for the
    // filter list of a field.
    QList<TPivotKey> uniqueValues(int index) const;
    // The default text of a dimension value, or the field's own displayText.
    QString valueText(int index, const TPivotKey &key) const;
    int compareValues(const TPivotKey &a, const TPivotKey &b) const;

private:
    struct Dictionary
    {
        QHash<TPivotKey, int> codes;
        std::vector<TPivotKey> keys;
        std::vector<int> rank; // position of each code in the field's sorted order
        int intern(const TPivotKey &key);
    };

    void normalizeArea(TPivotArea area);
    void resetResult();
    int childNode(TPivotAxis &axis, QHash<std::uint64_t, int> &index, int parent, int code);
    int cellIndex(int rowNode, int columnNode, bool create);
    void rankValues(int fieldIndex);
    void sortAxis(TPivotAxis &axis);
    void applyCollapsed(TPivotAxisKind kind);
    void rollUpTotals(int leafCells);
    TPivotAxis &mutableAxis(TPivotAxisKind kind) { return kind == axRows ? m_rows : m_columns; }
    QSet<QList<TPivotKey>> &collapsedSet(TPivotAxisKind kind)
    {
        return kind == axRows ? m_collapsedRows : m_collapsedColumns;
    }
    static bool isWithin(const TPivotAxis &axis, int ancestor, int node);

    QPointer<const QAbstractItemModel> m_source;
    int m_role = Qt::EditRole;
    std::vector<TPivotField> m_fields;
    TPivotOptions m_options;
    QCollator m_collator;

    // Result of the last calculate().
    TPivotAxis m_rows;
    TPivotAxis m_columns;
    std::vector<int> m_dataFields;
    std::vector<Dictionary> m_dictionaries; // per field; empty for fields not used
    QHash<std::uint64_t, int> m_cells;
    std::vector<std::pair<int, int>> m_cellNodes; // (row node, column node) of each cell
    std::vector<TPivotAccumulator> m_accumulators; // cell * dataFields + dataPos
    std::vector<int> m_rowLeaf; // per source row: its row leaf, -1 when filtered out
    std::vector<int> m_columnLeaf;

    QSet<QList<TPivotKey>> m_collapsedRows;
    QSet<QList<TPivotKey>> m_collapsedColumns;
};
