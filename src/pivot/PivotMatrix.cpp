/*
 * Builds the cell grid of a calculated pivot from the engine's two axis trees. The trees are first
 * flattened into a list of column entries and a list of row nodes, whose lengths fix the size of
 * the grid. Corner, column headers, data captions and rows are then placed into a grid that starts
 * out all covered, so whatever no step writes stays marked as lying under a span. Node 0 is the
 * root of each axis and stands for the grand total, and it must exist before build is called.
 */
#include "pivot/PivotMatrix.h"

#include "pivot/PivotFormat.h"

#include <QStringList>

#include <algorithm>

namespace {

struct Entry
{
    int node;
    bool total; // the sub total of an expanded value, or the grand total (node 0)
};

// Children come before their parent's sub total, which puts the total to the right of its group.
// With 2023 expanded into Q1 and Q2 and 2024 collapsed, the entries are Q1, Q2, total of 2023,
// 2024. A collapsed value gives a single entry that is not marked as a total.
void visitColumns(const TPivotAxis &axis, int node, bool expandAll, bool totals, std::vector<Entry> &out)
{
    const TPivotNode &n = axis.nodes[node];
    if (!n.children.empty() && (expandAll || n.expanded)) {
        for (int child : n.children)
            visitColumns(axis, child, expandAll, totals, out);
        if (totals)
            out.push_back({node, true});
    } else {
        out.push_back({node, false});
    }
}

// Unlike the columns, a parent comes before its children and is always listed, because its own row
// carries the sub totals.
void visitRows(const TPivotAxis &axis, int node, bool expandAll, std::vector<int> &out)
{
    out.push_back(node);
    const TPivotNode &n = axis.nodes[node];
    if (expandAll || n.expanded)
        for (int child : n.children)
            visitRows(axis, child, expandAll, out);
}

// The node on the path from the root to `node` at `depth`.
int ancestorAt(const TPivotAxis &axis, int node, int depth)
{
    while (axis.nodes[node].depth > depth)
        node = axis.nodes[node].parent;
    return node;
}

} // namespace

void TPivotMatrix::place(int row, int column, TPivotMatrixCell cell)
{
    at(row, column) = std::move(cell);
}

TPivotMatrix TPivotMatrix::build(const TPivotEngine &engine, bool expandAll)
{
    const TPivotAxis &rows = engine.axis(axRows);
    const TPivotAxis &columns = engine.axis(axColumns);
    const TPivotOptions &options = engine.options();
    const std::vector<int> &dataFields = engine.dataFields();
    const int dataCount = int(dataFields.size());
    // Without data fields each entry still takes one column, so the headers have a place and the
    // cells below them stay blank.
    const int perEntry = std::max(dataCount, 1);
    const int levels = int(columns.fields.size());

    std::vector<Entry> columnEntries;
    for (int child : columns.nodes[0].children)
        visitColumns(columns, child, expandAll, options.showColumnTotals, columnEntries);
    // The grand total is also added when there is no other entry, whatever the option says, so the
    // matrix has at least one column besides the tree. The rows below follow the same rule.
    if (options.showColumnGrandTotals || columnEntries.empty())
        columnEntries.push_back({0, true});

    std::vector<int> rowEntries;
    for (int child : rows.nodes[0].children)
        visitRows(rows, child, expandAll, rowEntries);
    if (options.showRowGrandTotals || rowEntries.empty())
        rowEntries.push_back(0);

    TPivotMatrix m;
    const bool captionRow = dataCount > 1;
    // Two column fields and two data fields make 2 + 1 = 3 header rows, and five column entries
    // make 1 + 5 * 2 = 11 columns.
    m.m_headerRows = std::max(levels + (captionRow ? 1 : 0), 1);
    m.m_rows = m.m_headerRows + int(rowEntries.size());
    m.m_columns = 1 + int(columnEntries.size()) * perEntry;
    m.m_cells.assign(size_t(m.m_rows) * m.m_columns, {});

    // Corner: what the tree column holds.
    {
        TPivotMatrixCell corner;
        corner.kind = ckCorner;
        QStringList captions;
        for (int f : rows.fields)
            captions << engine.field(f).displayCaption();
        if (captions.isEmpty() && dataCount == 1)
            captions << engine.field(dataFields[0]).displayCaption();
        corner.text = captions.join(QStringLiteral(" / "));
        corner.rowSpan = m.m_headerRows;
        m.place(0, 0, corner);
    }

    // Column headers. A value's cell spans the entries of its subtree; the cell of a leaf, a
    // collapsed value or a total spans down to the last column level.
    const int spanRows = std::max(levels, 1);
    // Without column fields and with several data fields, the captions take the only header row,
    // so no level cells are placed there.
    const bool levelCells = levels > 0 || !captionRow;
    // For each header level, the node whose group cell is still open and the column where that
    // cell starts; -1 means none is open.
    std::vector<int> groupOwner(std::max(levels, 1), -1);
    std::vector<int> groupStart(std::max(levels, 1), -1);
    for (int e = 0; levelCells && e < int(columnEntries.size()); ++e) {
        const Entry &entry = columnEntries[e];
        const TPivotNode &node = columns.nodes[entry.node];
        const int column = 1 + e * perEntry;
        const int depth = node.depth;
        // Walks the levels above the entry's own. With one data field, Q1 opens the cell of 2023
        // at column 1 and Q2 widens it to a span of 2. Entries of one group are adjacent, so
        // comparing with the open owner is enough.
        for (int level = 0; level < depth - 1; ++level) {
            const int owner = ancestorAt(columns, entry.node, level + 1);
            if (groupOwner[level] == owner) {
                m.at(level, groupStart[level]).columnSpan += perEntry;
                continue;
            }
            groupOwner[level] = owner;
            groupStart[level] = column;
            TPivotMatrixCell group;
            group.kind = ckColumnHeader;
            group.text = engine.nodeText(axColumns, owner);
            group.columnNode = owner;
            group.columnSpan = perEntry;
            group.expandable = true;
            group.expanded = true;
            m.place(level, column, group);
        }
        const int level = std::max(depth - 1, 0);
        // The entry's own cell ends the groups at its level and below, so a later entry cannot
        // widen a cell across it.
        for (int k = level; k < int(groupOwner.size()); ++k)
            groupOwner[k] = -1;
        TPivotMatrixCell own;
        own.kind = ckColumnHeader;
        own.columnNode = entry.node;
        own.columnSpan = perEntry;
        // With two levels a total of a first-level value sits at level 0 and spans 2 rows, while a
        // second-level value spans 1.
        own.rowSpan = spanRows - level;
        if (entry.node == 0) {
            own.grandTotal = true;
            own.total = true;
            // A single data field without column fields has no caption row, so its caption takes
            // the place of the grand total text.
            own.text = levels == 0 && dataCount == 1 ? engine.field(dataFields[0]).displayCaption() : grandTotalText();
        } else if (entry.total) {
            own.total = true;
            own.text = totalText(engine.nodeText(axColumns, entry.node));
        } else {
            own.text = engine.nodeText(axColumns, entry.node);
            own.expandable = !node.children.empty();
            own.expanded = false;
        }
        m.place(level, column, own);
    }
    if (captionRow) {
        for (int e = 0; e < int(columnEntries.size()); ++e)
            for (int p = 0; p < dataCount; ++p) {
                TPivotMatrixCell caption;
                caption.kind = ckDataHeader;
                caption.text = engine.field(dataFields[p]).displayCaption();
                caption.columnNode = columnEntries[e].node;
                caption.dataPos = p;
                caption.total = columnEntries[e].total;
                caption.grandTotal = columnEntries[e].node == 0;
                m.place(m.m_headerRows - 1, 1 + e * perEntry + p, caption);
            }
    }

    // Rows: the tree column, then the cells. A value with children shows its sub totals on its
    // own row, as a tree.
    for (int i = 0; i < int(rowEntries.size()); ++i) {
        const int row = m.m_headerRows + i;
        const int rowNode = rowEntries[i];
        const TPivotNode &node = rows.nodes[rowNode];
        TPivotMatrixCell header;
        header.kind = ckRowHeader;
        header.rowNode = rowNode;
        header.level = std::max(node.depth - 1, 0);
        header.grandTotal = rowNode == 0;
        // A row value with children counts as a total even when collapsed, since its cells sum up
        // the values below it.
        header.total = rowNode != 0 && !node.children.empty();
        header.expandable = header.total;
        header.expanded = header.expandable && (expandAll || node.expanded);
        header.text = rowNode == 0 ? grandTotalText() : engine.nodeText(axRows, rowNode);
        m.place(row, 0, header);
        for (int e = 0; e < int(columnEntries.size()); ++e) {
            for (int p = 0; p < perEntry; ++p) {
                TPivotMatrixCell cell;
                cell.kind = ckData;
                cell.rowNode = rowNode;
                cell.columnNode = columnEntries[e].node;
                cell.total = header.total || columnEntries[e].total;
                cell.grandTotal = header.grandTotal || columnEntries[e].node == 0;
                // False only when there are no data fields; the cell then keeps its place without
                // a value.
                if (p < dataCount) {
                    cell.dataPos = p;
                    cell.value = engine.cellValue(rowNode, cell.columnNode, p);
                    cell.decimals = engine.field(dataFields[p]).decimals;
                    cell.text = TPivotFormat::valueText(cell.value, cell.decimals);
                }
                m.place(row, 1 + e * perEntry + p, cell);
            }
        }
    }
    return m;
}
