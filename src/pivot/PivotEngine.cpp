/*
 * Builds a cross table from an item model. calculate() turns the values of each source row into
 * small integer codes, drops the rows that fail a filter, walks the codes down one tree per axis
 * and adds the data values to the cell where the two leaves meet. The leaf cells are then rolled
 * up into their ancestors, the siblings sorted and the collapsed state applied again. Node 0 of
 * each axis is its root and stands for the total. Changes of area, visibility, order or filter
 * show after the next calculate(); collapsed nodes are remembered by their key paths, not node
 * numbers, and so outlive it.
 */
#include "pivot/PivotEngine.h"

#include "pivot/PivotFormat.h"

#include "base/Currency.h"
#include "base/Exceptions.h"

#include <QLocale>

#include <algorithm>
#include <optional>

namespace {

// Joins two numbers into one hash key, so different pairs cannot collide: (2, 5) gives 2 * 2^32 +
// 5. The casts to 32 bits come first so that a negative `low` cannot spread its sign into the
// upper half.
std::uint64_t pack(int high, int low)
{
    return (std::uint64_t(std::uint32_t(high)) << 32) | std::uint32_t(low);
}

// Numeric kind of a data value, or 0 when it only counts.
std::uint8_t numericKind(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return TPivotAccumulator::kInt;
    case QMetaType::Double:
    case QMetaType::Float: return TPivotAccumulator::kDouble;
    // TCurrency is a registered type whose id is not a compile-time constant, so it cannot be a
    // case label. Other types, such as text, dates and booleans, return 0.
    default: return value.metaType() == QMetaType::fromType<TCurrency>() ? TPivotAccumulator::kCurrency : 0;
    }
}

} // namespace

// --- TPivotAccumulator ---------------------------------------------------------------------------

void TPivotAccumulator::add(const QVariant &value)
{
    // Nulls are not even counted. A value that is not a number raises count but leaves
    // numericCount and the sums alone.
    if (value.isNull())
        return;
    ++count;
    const std::uint8_t kind = numericKind(value);
    if (kind == 0)
        return;
    // For money `i` holds the raw scaled units, for integers the plain number, and for doubles it
    // stays 0. minI and maxI therefore mean something only while all values are of one kind; minD
    // and maxD hold for any mix.
    std::int64_t i = 0;
    double d = 0.0;
    if (kind == kInt) {
        i = value.toLongLong();
        d = double(i);
        intSum += i;
    } else if (kind == kCurrency) {
        const TCurrency c = value.value<TCurrency>();
        i = c.raw();
        d = c.toDouble();
        currencySum += i;
    } else {
        d = value.toDouble();
    }
    doubleSum += d;
    if (numericCount == 0) {
        minD = maxD = d;
        minI = maxI = i;
    } else {
        minD = std::min(minD, d);
        maxD = std::max(maxD, d);
        minI = std::min(minI, i);
        maxI = std::max(maxI, i);
    }
    ++numericCount;
    kinds |= kind;
}

// Sums and counts are merged, not finished results, so averages of totals come out right: a sum of
// 10 over 1 value and 20 over 4 values give 30 / 5 = 6, not the mean of 10 and 5.
void TPivotAccumulator::merge(const TPivotAccumulator &other)
{
    if (other.count == 0)
        return;
    count += other.count;
    if (other.numericCount == 0)
        return;
    // An accumulator without numbers has no extremes yet, so they are copied and not compared with
    // its initial values.
    if (numericCount == 0) {
        minD = other.minD;
        maxD = other.maxD;
        minI = other.minI;
        maxI = other.maxI;
    } else {
        minD = std::min(minD, other.minD);
        maxD = std::max(maxD, other.maxD);
        minI = std::min(minI, other.minI);
        maxI = std::max(maxI, other.maxI);
    }
    numericCount += other.numericCount;
    intSum += other.intSum;
    currencySum += other.currencySum;
    doubleSum += other.doubleSum;
    kinds |= other.kinds;
}

QVariant TPivotAccumulator::result(TPivotSummary summary) const
{
    if (summary == stCount)
        return QVariant(qint64(count));
    // An invalid value tells "no numbers here" apart from a sum of 0.
    if (numericCount == 0)
        return {};
    // A single double among the values makes the result inexact, and the sum and average then come
    // from doubleSum.
    const bool exactMoney = (kinds & kDouble) == 0 && (kinds & kCurrency) != 0;
    const bool onlyInt = kinds == kInt;
    // Integers mixed with money are summed as money, exactly.
    const TCurrency money = TCurrency::fromRaw(currencySum + intSum * TCurrency::Scale);
    switch (summary) {
    case stSum:
        if (onlyInt)
            return QVariant(qint64(intSum));
        if (exactMoney)
            return QVariant::fromValue(money);
        return QVariant(doubleSum);
    case stAverage:
        if (exactMoney)
            return QVariant::fromValue(money / numericCount);
        // Integers are averaged as doubles too, so 1 and 2 give 1.5.
        return QVariant(doubleSum / double(numericCount));
    case stMin:
    case stMax: {
        const bool isMin = summary == stMin;
        // The test is stricter than for sums: with integers and money mixed, minI would compare
        // plain numbers with scaled units, so the mix is answered from the doubles.
        if (kinds == kInt)
            return QVariant(qint64(isMin ? minI : maxI));
        if (kinds == kCurrency)
            return QVariant::fromValue(TCurrency::fromRaw(isMin ? minI : maxI));
        return QVariant(isMin ? minD : maxD);
    }
    case stCount: break;
    }
    return {};
}

// --- TPivotEngine ---------------------------------------------------------------------------------

int TPivotEngine::Dictionary::intern(const TPivotKey &key)
{
    // Codes are dense and follow first appearance: A, B, A gives 0, 1, 0. keys[code] leads back to
    // the key, and per-code vectors such as `rank` rely on there being no gaps.
    const auto it = codes.constFind(key);
    if (it != codes.cend())
        return it.value();
    const int code = int(keys.size());
    codes.insert(key, code);
    keys.push_back(key);
    return code;
}

TPivotEngine::TPivotEngine() : m_collator(QLocale(QLocale::Portuguese, QLocale::Brazil))
{
    // Texts that differ only in case compare equal here; rankValues() breaks such ties with the
    // plain key comparison.
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    // Creates both root nodes, so the axes can be queried before the first calculate().
    resetResult();
}

void TPivotEngine::setSource(const QAbstractItemModel *model, int role)
{
    m_source = model;
    m_role = role;
}

int TPivotEngine::addField(const TPivotField &field)
{
    // Names must be unique without regard to case, because indexOfField() compares them that way
    // and would find only the first.
    ORBENTA_ASSERT_MSG(!field.name.isEmpty() && indexOfField(field.name) < 0,
                       QStringLiteral("Campo de pivô repetido ou sem nome: %1").arg(field.name));
    TPivotField f = field;
    if (f.caption.isEmpty())
        f.caption = f.name;
    // A negative index means "at the end": the largest int sorts last, and normalizeArea() then
    // turns it into the real position, 3 when the area already holds three fields.
    if (f.areaIndex < 0)
        f.areaIndex = std::numeric_limits<int>::max();
    m_fields.push_back(std::move(f));
    normalizeArea(m_fields.back().area);
    return int(m_fields.size()) - 1;
}

int TPivotEngine::indexOfField(const QString &name) const
{
    for (int i = 0; i < int(m_fields.size()); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QList<int> TPivotEngine::areaFields(TPivotArea area) const
{
    QList<int> out;
    for (int i = 0; i < int(m_fields.size()); ++i)
        if (m_fields[i].area == area)
            out.append(i);
    // Stable, so fields with the same areaIndex keep the order in which they were added.
    std::stable_sort(out.begin(), out.end(),
                     [this](int a, int b) { return m_fields[a].areaIndex < m_fields[b].areaIndex; });
    return out;
}

void TPivotEngine::normalizeArea(TPivotArea area)
{
    const QList<int> fields = areaFields(area);
    for (int i = 0; i < fields.size(); ++i)
        m_fields[fields[i]].areaIndex = i;
}

// `position` counts the fields of the target area without the moved one, hidden fields included.
// From A, B, C, moving A to position 1 leaves B, C, inserts A between them and gives B, A, C. A
// position out of range means the end.
void TPivotEngine::moveField(int index, TPivotArea area, int position)
{
    ORBENTA_ASSERT(index >= 0 && index < fieldCount());
    TPivotField &f = m_fields[index];
    const TPivotArea from = f.area;
    QList<int> target = areaFields(area);
    target.removeAll(index);
    if (position < 0 || position > target.size())
        position = int(target.size());
    target.insert(position, index);
    f.area = area;
    for (int i = 0; i < target.size(); ++i)
        m_fields[target[i]].areaIndex = i;
    // Closes the gap left in the old area. Within one area the loop above has already renumbered
    // everything.
    if (from != area)
        normalizeArea(from);
}

void TPivotEngine::setFieldVisible(int index, bool visible)
{
    m_fields.at(index).visible = visible;
}
void TPivotEngine::setFieldSortOrder(int index, TPivotSortOrder order)
{
    m_fields.at(index).sortOrder = order;
}
// Takes effect at the next cellValue() without a new calculate(), since the accumulators hold what
// every summary type needs.
void TPivotEngine::setFieldSummary(int index, TPivotSummary summary)
{
    m_fields.at(index).summary = summary;
}
void TPivotEngine::setFieldWidth(int index, int width)
{
    m_fields.at(index).width = width;
}

void TPivotEngine::setFieldFilter(int index, TPivotFilterType type, const QSet<TPivotKey> &values)
{
    TPivotField &f = m_fields.at(index);
    f.filterType = type;
    f.filterValues = values;
}

void TPivotEngine::clearFilters()
{
    for (TPivotField &f : m_fields) {
        f.filterType = ftExcluded;
        f.filterValues.clear();
    }
}

void TPivotEngine::resetResult()
{
    // Clears the results only; the field definitions and the collapsed paths stay. Each axis gets
    // its root back at once, as childNode() and cellIndex() count on node 0.
    m_rows = {};
    m_columns = {};
    m_rows.nodes.emplace_back();
    m_columns.nodes.emplace_back();
    m_dataFields.clear();
    m_dictionaries.assign(m_fields.size(), {});
    m_cells.clear();
    m_cellNodes.clear();
    m_accumulators.clear();
    m_rowLeaf.clear();
    m_columnLeaf.clear();
}

// The key holds the parent as well as the code, so the same value under two parents makes two
// nodes. `index` must belong to the same axis, as node numbers start at 0 on both.
int TPivotEngine::childNode(TPivotAxis &axis, QHash<std::uint64_t, int> &index, int parent, int code)
{
    const std::uint64_t key = pack(parent, code);
    const auto it = index.constFind(key);
    if (it != index.cend())
        return it.value();
    const int node = int(axis.nodes.size());
    TPivotNode n;
    n.parent = parent;
    n.depth = axis.nodes[parent].depth + 1;
    n.code = code;
    axis.nodes.push_back(std::move(n));
    // The parent is reached by number again because the push_back before it may have moved the
    // nodes.
    axis.nodes[parent].children.push_back(node);
    index.insert(key, node);
    return node;
}

int TPivotEngine::cellIndex(int rowNode, int columnNode, bool create)
{
    const std::uint64_t key = pack(rowNode, columnNode);
    const auto it = m_cells.constFind(key);
    if (it != m_cells.cend())
        return it.value();
    if (!create)
        return -1;
    const int cell = int(m_cellNodes.size());
    m_cells.insert(key, cell);
    m_cellNodes.emplace_back(rowNode, columnNode);
    // Each cell owns one accumulator per data field, side by side: with 3 data fields, cell 2 owns
    // numbers 6 to 8. m_dataFields must therefore not change once a cell exists.
    m_accumulators.resize(m_accumulators.size() + m_dataFields.size());
    return cell;
}

void TPivotEngine::calculate()
{
    resetResult();
    const QAbstractItemModel *model = m_source.data();

    auto visibleIn = [this](TPivotArea area) {
        std::vector<int> out;
        for (int i : areaFields(area))
            if (m_fields[i].visible)
                out.push_back(i);
        return out;
    };
    // The fields are set even without a model, so the axes still know their levels; there are then
    // no cells, and cellValue() stays empty even for the grand total.
    m_rows.fields = visibleIn(paRow);
    m_columns.fields = visibleIn(paColumn);
    m_dataFields = visibleIn(paData);
    if (!model)
        return;

    // Source column of every field, by header name.
    QHash<QString, int> columnByName;
    // Runs from last to first so that, of two columns with the same header, the first one wins, as
    // in uniqueValues().
    for (int c = model->columnCount() - 1; c >= 0; --c)
        columnByName.insert(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toUpper(), c);
    // A field with no matching column keeps -1: as a dimension it reads as null on every row, as a
    // data field it adds nothing.
    std::vector<int> column(m_fields.size(), -1);
    for (int i = 0; i < fieldCount(); ++i)
        column[i] = columnByName.value(m_fields[i].fieldName.toUpper(), -1);

    // Fields read as keys: the dimensions, then every other field that filters.
    std::vector<int> keyed = m_rows.fields;
    keyed.insert(keyed.end(), m_columns.fields.begin(), m_columns.fields.end());
    std::vector<int> filtering;
    for (int i = 0; i < fieldCount(); ++i)
        if (m_fields[i].hasFilter() && m_fields[i].visible) {
            // A visible field filters from whichever area it is in; a hidden one neither groups
            // nor filters.
            filtering.push_back(i);
            if (std::find(keyed.begin(), keyed.end(), i) == keyed.end())
                keyed.push_back(i);
        }
    // Filter verdict per field and code, filled as codes appear.
    std::vector<std::vector<char>> passes(m_fields.size());

    QHash<std::uint64_t, int> rowIndex, columnIndex;
    std::vector<int> codes(m_fields.size(), -1);
    const int rowCount = model->rowCount();
    const size_t dataCount = m_dataFields.size();
    m_rowLeaf.assign(rowCount, -1);
    m_columnLeaf.assign(rowCount, -1);

    for (int r = 0; r < rowCount; ++r) {
        for (int f : keyed) {
            const QVariant v = column[f] < 0 ? QVariant() : model->data(model->index(r, column[f]), m_role);
            // The grouping comes before the code, so filters and tree nodes work on the grouped
            // value. Values of rows that are later filtered out also get a code, which is why a
            // code alone does not prove that a node exists.
            codes[f] = m_dictionaries[f].intern(TPivotKey::fromVariant(v, m_fields[f].groupInterval));
        }
        bool kept = true;
        for (int f : filtering) {
            std::vector<char> &p = passes[f];
            const int code = codes[f];
            // Codes are dense, so the verdicts can grow in step with the dictionary, and a value
            // that occurs in thousands of rows is tested once.
            while (int(p.size()) <= code)
                p.push_back(m_fields[f].passes(m_dictionaries[f].keys[p.size()]) ? 1 : 0);
            if (!p[code]) {
                kept = false;
                break;
            }
        }
        // The row's leaves stay at -1, which is how drillDown() knows to skip it.
        if (!kept)
            continue;
        // Starts at the root and goes down one level per field. Without row fields the row stays
        // at node 0, and its values go straight into the total.
        int rowNode = 0;
        for (int f : m_rows.fields)
            rowNode = childNode(m_rows, rowIndex, rowNode, codes[f]);
        int columnNode = 0;
        for (int f : m_columns.fields)
            columnNode = childNode(m_columns, columnIndex, columnNode, codes[f]);
        m_rowLeaf[r] = rowNode;
        m_columnLeaf[r] = columnNode;
        const size_t base = size_t(cellIndex(rowNode, columnNode, true)) * dataCount;
        for (size_t d = 0; d < dataCount; ++d) {
            const int c = column[m_dataFields[d]];
            if (c >= 0)
                m_accumulators[base + d].add(model->data(model->index(r, c), m_role));
        }
    }

    // The count is taken before the roll-up, which appends the cells of the totals behind the leaf
    // cells.
    rollUpTotals(int(m_cellNodes.size()));
    for (int f : m_rows.fields)
        rankValues(f);
    for (int f : m_columns.fields)
        rankValues(f);
    sortAxis(m_rows);
    sortAxis(m_columns);
    applyCollapsed(axRows);
    applyCollapsed(axColumns);
}

// Every leaf cell adds to the cells of its ancestors on both axes: the row sub totals, the
// column sub totals and the grand totals.
void TPivotEngine::rollUpTotals(int leafCells)
{
    const size_t dataCount = m_dataFields.size();
    for (int leaf = 0; leaf < leafCells; ++leaf) {
        // A copy, not a reference, because cellIndex() below may append to m_cellNodes and move
        // its elements.
        const auto [leafRow, leafColumn] = m_cellNodes[leaf];
        // Pairs every ancestor row with every ancestor column. A leaf two levels down the rows and
        // one down the columns has 3 * 2 = 6 pairs, and so adds to 5 other cells.
        for (int r = leafRow; r >= 0; r = m_rows.nodes[r].parent) {
            for (int c = leafColumn; c >= 0; c = m_columns.nodes[c].parent) {
                // The leaf cell already holds its own values; merging it into itself would double
                // them.
                if (r == leafRow && c == leafColumn)
                    continue;
                const size_t target = size_t(cellIndex(r, c, true)) * dataCount;
                const size_t source = size_t(leaf) * dataCount;
                for (size_t d = 0; d < dataCount; ++d)
                    m_accumulators[target + d].merge(m_accumulators[source + d]);
            }
        }
    }
    // The grand total exists even over no rows, so counts show 0 and sums stay empty.
    cellIndex(0, 0, true);
}

int TPivotEngine::compareValues(const TPivotKey &a, const TPivotKey &b) const
{
    return TPivotKey::compare(a, b, &m_collator);
}

// Ranks all the distinct values of a field once, so that sorting siblings only compares integers.
// For the keys c, a, b with codes 0, 1, 2 the order is 1, 2, 0, which makes the ranks 2, 0, 1.
void TPivotEngine::rankValues(int fieldIndex)
{
    Dictionary &dict = m_dictionaries[fieldIndex];
    const int n = int(dict.keys.size());
    // Sort keys make the collation of many texts cheap.
    std::vector<std::optional<QCollatorSortKey>> sortKeys(n);
    for (int i = 0; i < n; ++i)
        if (dict.keys[i].kind() == TPivotKey::kText)
            sortKeys[i] = m_collator.sortKey(dict.keys[i].toVariant().toString());
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const TPivotKey &ka = dict.keys[a];
        const TPivotKey &kb = dict.keys[b];
        // Equal collation, or a key that is not text, falls through to the plain comparison, so
        // texts that differ only in case still get a fixed order.
        if (sortKeys[a] && sortKeys[b]) {
            const int c = sortKeys[a]->compare(*sortKeys[b]);
            if (c != 0)
                return c < 0;
        }
        return TPivotKey::compare(ka, kb) < 0;
    });
    dict.rank.assign(n, 0);
    for (int i = 0; i < n; ++i)
        dict.rank[order[i]] = i;
}

// Only the lists of children are reordered. Node numbers stay, so the cells and the leaves noted
// per source row remain valid. The ranks of the axis fields must be ready.
void TPivotEngine::sortAxis(TPivotAxis &axis)
{
    for (TPivotNode &node : axis.nodes) {
        if (node.children.size() < 2)
            continue;
        // A node's depth is also the index of its children's field: the root, at depth 0, has
        // children of the first field. For the node's own field it is depth - 1, as in nodeKey().
        const int f = axis.fields[node.depth];
        const std::vector<int> &rank = m_dictionaries[f].rank;
        const bool descending = m_fields[f].sortOrder == soDescending;
        std::sort(node.children.begin(), node.children.end(), [&](int a, int b) {
            const int ra = rank[axis.nodes[a].code];
            const int rb = rank[axis.nodes[b].code];
            return descending ? ra > rb : ra < rb;
        });
    }
}

void TPivotEngine::applyCollapsed(TPivotAxisKind kind)
{
    TPivotAxis &a = mutableAxis(kind);
    const QSet<QList<TPivotKey>> &collapsed = collapsedSet(kind);
    // Skips the root, which has no path. Nodes without children count as expanded. A remembered
    // path that matches no node stays in the set and applies again once its value returns.
    for (int n = 1; n < int(a.nodes.size()); ++n)
        a.nodes[n].expanded =
            collapsed.isEmpty() || a.nodes[n].children.empty() || !collapsed.contains(nodePath(kind, n));
}

TPivotKey TPivotEngine::nodeKey(TPivotAxisKind kind, int node) const
{
    const TPivotAxis &a = axis(kind);
    if (node <= 0 || node >= int(a.nodes.size()))
        return {};
    const int f = a.fields[a.nodes[node].depth - 1];
    return m_dictionaries[f].keys[a.nodes[node].code];
}

QString TPivotEngine::nodeText(TPivotAxisKind kind, int node) const
{
    const TPivotAxis &a = axis(kind);
    if (node <= 0 || node >= int(a.nodes.size()))
        return {};
    return valueText(a.fields[a.nodes[node].depth - 1], nodeKey(kind, node));
}

// Keys from the first level down to the node; the root gives an empty path. findNode() is the way
// back.
QList<TPivotKey> TPivotEngine::nodePath(TPivotAxisKind kind, int node) const
{
    const TPivotAxis &a = axis(kind);
    QList<TPivotKey> path;
    for (int n = node; n > 0; n = a.nodes[n].parent)
        path.prepend(nodeKey(kind, n));
    return path;
}

int TPivotEngine::findNode(TPivotAxisKind kind, const QList<TPivotKey> &path) const
{
    const TPivotAxis &a = axis(kind);
    // Also keeps the field lookup below in range, as the loop goes down one level per key.
    if (path.size() > int(a.fields.size()))
        return -1;
    int node = 0;
    for (const TPivotKey &key : path) {
        const int f = a.fields[a.nodes[node].depth];
        const int code = m_dictionaries[f].codes.value(key, -1);
        const auto &children = a.nodes[node].children;
        const auto it = std::find_if(children.begin(), children.end(), [&](int c) { return a.nodes[c].code == code; });
        // A key can have a code and still no node here, when its rows were filtered out or it
        // occurs only under another parent.
        if (code < 0 || it == children.end())
            return -1;
        node = *it;
    }
    return node;
}

QVariant TPivotEngine::cellValue(int rowNode, int columnNode, int dataPos) const
{
    if (dataPos < 0 || dataPos >= int(m_dataFields.size()))
        return {};
    // A pair of nodes that no kept row shares has no cell and reads as empty, not as 0, even for a
    // count.
    const int cell = m_cells.value(pack(rowNode, columnNode), -1);
    if (cell < 0)
        return {};
    return m_accumulators[size_t(cell) * m_dataFields.size() + dataPos].result(m_fields[m_dataFields[dataPos]].summary);
}

bool TPivotEngine::isWithin(const TPivotAxis &axis, int ancestor, int node)
{
    if (node < 0)
        return false;
    // Climbs from `node` to the ancestor's depth and compares there. The root is at depth 0, so
    // every node of the axis is within it.
    const int depth = axis.nodes[ancestor].depth;
    while (axis.nodes[node].depth > depth)
        node = axis.nodes[node].parent;
    return node == ancestor;
}

QList<int> TPivotEngine::drillDown(int rowNode, int columnNode) const
{
    return drillDown(QList<QPair<int, int>>{{rowNode, columnNode}});
}

QList<int> TPivotEngine::drillDown(const QList<QPair<int, int>> &cells) const
{
    QList<QPair<int, int>> valid;
    for (const auto &cell : cells)
        if (cell.first >= 0 && cell.first < int(m_rows.nodes.size()) && cell.second >= 0
            && cell.second < int(m_columns.nodes.size()))
            valid.append(cell);
    QList<int> rows;
    if (valid.isEmpty())
        return rows;
    // Rows come out in source order, and the break lists each one once even when the cells asked
    // for overlap, such as a total and one of its parts. The numbers are those of the model at the
    // last calculate().
    for (int r = 0; r < int(m_rowLeaf.size()); ++r) {
        if (m_rowLeaf[r] < 0)
            continue;
        for (const auto &cell : valid) {
            if (isWithin(m_rows, cell.first, m_rowLeaf[r]) && isWithin(m_columns, cell.second, m_columnLeaf[r])) {
                rows.append(r);
                break;
            }
        }
    }
    return rows;
}

// Keeps the node's flag and the remembered path in step: the flag serves the current result, the
// path restores it after the next calculate(). The root and nodes without children are ignored.
void TPivotEngine::setExpanded(TPivotAxisKind kind, int node, bool expanded)
{
    TPivotAxis &a = mutableAxis(kind);
    if (node <= 0 || node >= int(a.nodes.size()) || a.nodes[node].children.empty())
        return;
    a.nodes[node].expanded = expanded;
    const QList<TPivotKey> path = nodePath(kind, node);
    if (expanded)
        collapsedSet(kind).remove(path);
    else
        collapsedSet(kind).insert(path);
}

void TPivotEngine::expandAll(TPivotAxisKind kind)
{
    // Forgets all the paths, also those of values not in the current result. collapseAll() adds
    // only the nodes that exist now.
    collapsedSet(kind).clear();
    for (TPivotNode &n : mutableAxis(kind).nodes)
        n.expanded = true;
}

void TPivotEngine::collapseAll(TPivotAxisKind kind)
{
    const TPivotAxis &a = axis(kind);
    for (int n = 1; n < int(a.nodes.size()); ++n)
        if (!a.nodes[n].children.empty())
            setExpanded(kind, n, false);
}

QList<QList<TPivotKey>> TPivotEngine::collapsedPaths(TPivotAxisKind kind) const
{
    QList<QList<TPivotKey>> out = (kind == axRows ? m_collapsedRows : m_collapsedColumns).values();
    // A stable order keeps layout files from changing when nothing changed.
    std::sort(out.begin(), out.end(), [](const QList<TPivotKey> &a, const QList<TPivotKey> &b) {
        // Compares level by level; when one path begins with the other, the shorter comes first,
        // so a parent precedes its children.
        for (int i = 0; i < std::min(a.size(), b.size()); ++i)
            if (const int c = TPivotKey::compare(a[i], b[i]); c != 0)
                return c < 0;
        return a.size() < b.size();
    });
    return out;
}

// Replaces the whole set. It may be called before calculate(): the paths then match nothing yet
// and are applied when the nodes are built.
void TPivotEngine::setCollapsedPaths(TPivotAxisKind kind, const QList<QList<TPivotKey>> &paths)
{
    QSet<QList<TPivotKey>> &set = collapsedSet(kind);
    set.clear();
    for (const auto &p : paths)
        if (!p.isEmpty())
            set.insert(p);
    applyCollapsed(kind);
}

// Reads the model directly and not the last result, so values hidden by a filter are listed too,
// and no calculate() is needed. Keys are grouped as in calculate() and can therefore be used as
// filter values.
QList<TPivotKey> TPivotEngine::uniqueValues(int index) const
{
    QList<TPivotKey> out;
    const QAbstractItemModel *model = m_source.data();
    if (!model || index < 0 || index >= fieldCount())
        return out;
    const TPivotField &f = m_fields[index];
    int column = -1;
    for (int c = 0; c < model->columnCount() && column < 0; ++c)
        if (model->headerData(c, Qt::Horizontal).toString().compare(f.fieldName, Qt::CaseInsensitive) == 0)
            column = c;
    QSet<TPivotKey> seen;
    for (int r = 0; r < model->rowCount(); ++r) {
        // Without a matching column each row reads as null, which gives a single null key, or none
        // when the model has no rows.
        const QVariant v = column < 0 ? QVariant() : model->data(model->index(r, column), m_role);
        const TPivotKey key = TPivotKey::fromVariant(v, f.groupInterval);
        if (!seen.contains(key)) {
            seen.insert(key);
            out.append(key);
        }
    }
    std::sort(out.begin(), out.end(),
              [this](const TPivotKey &a, const TPivotKey &b) { return compareValues(a, b) < 0; });
    return out;
}

QString TPivotEngine::valueText(int index, const TPivotKey &key) const
{
    const TPivotField &f = m_fields.at(index);
    // The field's own text function, when set, takes the place of the standard format.
    if (f.displayText)
        return f.displayText(key);
    return TPivotFormat::keyText(key, f.groupInterval);
}
