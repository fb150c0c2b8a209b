/*
 * Turns a data set into what a grid shows: a list of columns and a filtered, sorted and grouped
 * list of records. `Refresh` is the centre: it fills m_records, sorts it by the group columns and
 * then the sort columns, and builds the inverse map and the group tree. The methods that sort,
 * group or filter change the column or filter state and end in `Refresh`, which is held back while
 * an update is open. Two numberings run side by side: a record is a row of the data set, a
 * position is an index into m_records. Groups and summaries work on positions, values on records.
 */
#include "GridDataController.h"

#include "core/DataSetAttributes.h"
#include "data/ColumnStore.h"
#include "data/QueryDataSet.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {

// Fields of these types are read through toCurrency, added up as TCurrency and sorted by its raw
// integer, so no rounding through floating point enters the sums or the order.
bool isMoney(TFieldType t)
{
    return t == TFieldType::ftCurrency || t == TFieldType::ftFMTBcd;
}

bool isDateTimeType(TFieldType t)
{
    return t == TFieldType::ftDate || t == TFieldType::ftTime || isDateLikeType(t);
}

// One sort key of a column, read once per record before sorting, as an integer rank: texts by
// the rank of their collation among the distinct values of the column (a column of 10 000 rows
// usually holds far fewer distinct texts, and each of them gets one collation key), the other
// types by their value. Nulls come first.
struct TKeyColumn
{
    bool descending = false;
    bool real = false; // keys in `reals` (floating-point values)
    std::vector<std::int64_t> keys; // by cursor row; null = INT64_MIN
    std::vector<double> reals;
    // `compare` looks here first, so the 0 left in the key of a null row is never taken for a
    // value.
    std::vector<char> nulls;

    // With `a` null and `b` filled, c is 0 - 1 = -1 and the null goes first; two nulls give 0. A
    // descending key flips the sign for nulls too, so there they go last.
    int compare(int a, int b) const
    {
        int c;
        if (nulls[a] || nulls[b])
            c = int(!nulls[a]) - int(!nulls[b]);
        else if (real)
            c = reals[a] < reals[b] ? -1 : (reals[b] < reals[a] ? 1 : 0);
        else
            c = keys[a] < keys[b] ? -1 : (keys[b] < keys[a] ? 1 : 0);
        return descending ? -c : c;
    }
};

} // namespace

// Holds the sort keys with the most significant first. The comparator keeps it through a shared
// pointer because the standard algorithms copy their comparator, and each copy would otherwise
// duplicate the key arrays.
struct TGridKeySet
{
    std::vector<TKeyColumn> keys;
};

TGridDataController::TGridDataController(TDataSet *dataSet, QObject *parent)
    : QObject(parent), m_root(std::make_unique<TGridGroup>()), m_collator(QLocale(QLocale::Portuguese, QLocale::Brazil))
{
    // The collator must be set up before SetDataSet, whose Refresh may already compare texts with
    // it.
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    // The root stands for the whole list, not for a group, so the first grouping level can be 0.
    m_root->level = -1;
    SetDataSet(dataSet);
}

TGridDataController::~TGridDataController() = default;

void TGridDataController::SetDataSet(TDataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet) {
        connect(m_dataSet, &TDataSet::dataSetChanged, this, &TGridDataController::request);
        // The columns point to fields of the data set that is going away, so they are dropped
        // before the Refresh that empties the grid.
        connect(m_dataSet, &QObject::destroyed, this, [this] {
            m_columns.clear();
            Refresh();
        });
    }
    Refresh();
}

void TGridDataController::request()
{
    // A data set whose controls are disabled is in the middle of a walk: the grid waits.
    if (m_dataSet && m_dataSet->ControlsDisabled()) {
        m_pending = true;
        // The next state change calls this method again, and the rows are rebuilt once the
        // controls are enabled. The unique connection keeps repeated requests during one walk from
        // piling up.
        connect(m_dataSet, &TDataSet::stateChanged, this, &TGridDataController::request, Qt::UniqueConnection);
        return;
    }
    Refresh();
}

// Closes one BeginUpdate. With m_updating at 2 the first call only lowers it to 1; the second one
// refreshes, once, however many requests came in between, and not at all if none came.
void TGridDataController::EndUpdate()
{
    if (--m_updating == 0 && m_pending)
        Refresh();
}

// ---- columns ----------------------------------------------------------------------------------

int TGridDataController::IndexOfField(const QString &fieldName) const
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (m_columns[i].field && m_columns[i].field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TGridDataController::RemoverColunas()
{
    m_columns.clear();
    Refresh();
}

int TGridDataController::IndexOfName(const QString &columnName) const
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (m_columns[i].name.compare(columnName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Returns the existing column if there is one, so the call can be repeated. Otherwise the other
// columns move one place on: positions 0, 1, 2 become 1, 2, 3 and the new column takes 0. The
// returned number is its index in m_columns, here 3, not its position. It has no field, which is
// what makes Value and DisplayText give the row number.
int TGridDataController::AddRowNumberColumn()
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (m_columns[i].isRowNumber())
            return i;
    for (TGridColumn &c : m_columns)
        ++c.position;
    TGridColumn c;
    c.name = m_viewName + QStringLiteral("RowNumber");
    c.caption = QStringLiteral("#");
    c.visible = false;
    c.width = 40;
    c.position = 0;
    m_columns.push_back(c);
    emit columnsChanged();
    return ColumnCount() - 1;
}

// The position given by the caller is overwritten: the column goes after the existing ones. The
// rows are not rebuilt here, only columnsChanged is sent.
int TGridDataController::AddColumn(TGridColumn column)
{
    column.position = ColumnCount();
    m_columns.push_back(std::move(column));
    emit columnsChanged();
    return ColumnCount() - 1;
}

// A width of 0 means unknown and gives 60 pixels; 10 characters of 7 pixels give 74.
int TGridDataController::LarguraColuna(int displayWidth, int digitWidth)
{
    return displayWidth == 0 ? 60 : displayWidth * digitWidth + 4;
}

namespace {

// A field's column: wide enough for its values (a date or a date and time whole, "17/12/2026",
// a money amount with its cents), and never narrower than its caption, whose letters run wider
// than digits, with room for the sort mark, so a one-character flag still shows "Ativo" whole.
int larguraCampo(const TField &f, int digitWidth)
{
    // A field without an effective width passes 0 on and gets the fixed 60 pixels; long texts are
    // cut at 40 characters, 284 pixels with digits of 7.
    const std::optional<int> caracteres = EffectiveDisplayWidth(f);
    const int valores = TGridDataController::LarguraColuna(caracteres ? std::min(*caracteres, 40) : 0, digitWidth);
    // For "Ativo" and digits of 7 pixels: 5 * 7 * 6 / 5 + 24 = 66, against 11 for a value of one
    // character. The multiplication comes before the integer division so that the fifth is not
    // lost.
    return std::max(valores, int(f.DisplayLabel().size()) * digitWidth * 6 / 5 + 24);
}

} // namespace

// Brings the columns in line with the fields of the data set. A column already tied to a field is
// reused, which keeps its width, editor, sort and grouping; only its caption, position and
// visibility are set anew. An empty viewName keeps the previous prefix. No step here calls Refresh
// itself, so EndUpdate rebuilds the rows only if a request arrived meanwhile.
void TGridDataController::CriarColunasDosCampos(const QString &viewName, int digitWidth)
{
    if (!viewName.isEmpty())
        m_viewName = viewName;
    if (!m_dataSet)
        return;
    BeginUpdate();
    // Columns not bound to a field (the "#" column) keep the first positions.
    int unbound = 0;
    for (const TGridColumn &c : m_columns)
        if (!c.field)
            ++unbound;
    for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
        TField &f = m_dataSet->Fields(i);
        int col = -1;
        for (int j = 0; j < ColumnCount(); ++j)
            if (m_columns[j].field == &f)
                col = j;
        if (col < 0) {
            TGridColumn c;
            c.name = m_viewName + f.FieldName();
            c.field = &f;
            // A Tag of 10 marks a text field that is shown as a check box, like a Boolean.
            if (f.Tag() == 10 && isTextType(f.DataType()))
                c.editor = TGridEditorKind::geCheckBox;
            else if (f.DataType() == TFieldType::ftBoolean)
                c.editor = TGridEditorKind::geCheckBox;
            else if (f.DataType() == TFieldType::ftBlob)
                c.editor = TGridEditorKind::geImagem;
            else if (isMemoType(f.DataType()))
                c.editor = TGridEditorKind::geMemo;
            c.width = larguraCampo(f, digitWidth);
            m_columns.push_back(c);
            col = ColumnCount() - 1;
        }
        // The reference is taken after push_back, which may move the elements of the vector.
        TGridColumn &c = m_columns[col];
        c.caption = f.DisplayLabel();
        // With one unbound column the first field gets position 1 and the third gets 3.
        c.position = unbound + i;
        c.visible = f.Visible();
        c.customizable = f.Visible();
    }
    // Columns of fields the data set no longer has are dropped.
    std::vector<const TField *> current;
    for (int i = 0; i < m_dataSet->FieldCount(); ++i)
        current.push_back(&m_dataSet->Fields(i));
    // Only addresses are compared, so a column whose field no longer exists can be removed without
    // touching that field.
    std::erase_if(m_columns, [&](const TGridColumn &c) {
        return c.field && std::find(current.begin(), current.end(), c.field) == current.end();
    });
    emit columnsChanged();
    AplicarVisualizacao(digitWidth);
    EndUpdate();
}

// Lays the columns out as the current view of a query says; with another kind of data set they
// stay as they are. Unbound columns come first, then the view's fields in the view's order, then
// the remaining fields, hidden.
void TGridDataController::AplicarVisualizacao(int digitWidth)
{
    auto *query = qobject_cast<TQueryDataSet *>(m_dataSet.data());
    if (!query)
        return;
    TQueryDataSetView &view = query->CurrentView();
    std::vector<int> unbound;
    for (int i : ColumnsInOrder(false))
        if (!m_columns[i].field)
            unbound.push_back(i);
    int pos = 0;
    for (int i : unbound)
        m_columns[i].position = pos++;
    for (TGridColumn &c : m_columns)
        if (c.field) {
            c.visible = false;
            // Summaries of the previously applied view must not survive into this one, so they are
            // cleared here and set again below from the current view.
            c.summary.reset();
            c.summaryFormat.clear();
            // The large number parks the column behind the placed ones and marks it as not yet
            // placed. With "#" and fields A, B, C, D and a view of C and A, the positions become #
            // 0, C 1, A 2; B and D, parked at 1000001 and 1000003, then receive 3 and 4.
            c.position = 1000000 + c.field->Index();
        }
    for (TField *f : view.Fields()) {
        const int col = IndexOfField(f->FieldName());
        if (col < 0)
            continue;
        TGridColumn &c = m_columns[col];
        c.visible = f->Visible();
        c.width = larguraCampo(*f, digitWidth);
        c.position = pos++;
    }
    // Columns outside the view follow, hidden, in field order.
    for (int i : ColumnsInOrder(false))
        m_columns[i].position = m_columns[i].position >= 1000000 ? pos++ : m_columns[i].position;
    for (const auto &[field, kind] : view.Summaries()) {
        const int col = IndexOfField(field->FieldName());
        if (col >= 0)
            m_columns[col].summary = kind;
    }
    for (const auto &[field, format] : view.SummaryFormats()) {
        const int col = IndexOfField(field->FieldName());
        if (col >= 0)
            m_columns[col].summaryFormat = format;
    }
    emit columnsChanged();
}

// Gives indexes into m_columns, not positions. Columns that share a position keep the order in
// which they were added.
std::vector<int> TGridDataController::ColumnsInOrder(bool visibleOnly) const
{
    std::vector<int> out;
    for (int i = 0; i < ColumnCount(); ++i)
        if (!visibleOnly || m_columns[i].visible)
            out.push_back(i);
    std::stable_sort(out.begin(), out.end(),
                     [&](int a, int b) { return m_columns[a].position < m_columns[b].position; });
    return out;
}

// The column is taken out before the target is counted: moving 0 to place 2 in 0, 1, 2, 3 leaves
// 1, 2, 3 and gives 1, 2, 0, 3. Hidden columns count as places too. `column` must be an existing
// index, while the target is clamped. The final numbering leaves no gaps.
void TGridDataController::MoveColumn(int column, int toPosition)
{
    std::vector<int> order = ColumnsInOrder(false);
    order.erase(std::find(order.begin(), order.end(), column));
    toPosition = std::clamp(toPosition, 0, int(order.size()));
    order.insert(order.begin() + toPosition, column);
    for (int i = 0; i < int(order.size()); ++i)
        m_columns[order[i]].position = i;
    emit columnsChanged();
}

// ---- key --------------------------------------------------------------------------------------

QString TGridDataController::RecordKey(int record) const
{
    if (!m_dataSet || m_keyFieldNames.isEmpty())
        return {};
    // Two key fields holding 12 and 7 give "12;7". The order is that of the field list, so keys
    // are comparable only while m_keyFieldNames stays the same.
    QStringList parts;
    for (TField *f : m_dataSet->FieldList(m_keyFieldNames))
        parts.append(m_dataSet->ValueAt(record, *f).toString());
    return parts.join(u';');
}

// ---- order, grouping, filter ------------------------------------------------------------------

void TGridDataController::OrdenarPor(int column, Qt::SortOrder order, bool add)
{
    ORBENTA_ASSERT(column >= 0 && column < ColumnCount());
    TGridColumn &target = m_columns[column];
    // Grouped columns keep their sortIndex because Refresh reads their direction through it.
    if (!add) {
        for (TGridColumn &c : m_columns)
            if (&c != &target && c.groupIndex < 0)
                c.sortIndex = -1;
    }
    // A column that is already sorted keeps its place and only changes direction. A new one goes
    // last when added: after sort indexes 0 and 1 it receives 2.
    if (target.sortIndex < 0) {
        int next = 0;
        for (const TGridColumn &c : m_columns)
            if (c.sortIndex >= 0 && c.groupIndex < 0)
                next = std::max(next, c.sortIndex + 1);
        target.sortIndex = add ? next : 0;
    }
    target.sortOrder = order;
    Refresh();
}

void TGridDataController::LimparOrdenacao()
{
    for (TGridColumn &c : m_columns)
        if (c.groupIndex < 0)
            c.sortIndex = -1;
    Refresh();
}

// A grouped column that carries a sortIndex counts here as well, although SortColumns leaves it
// out.
bool TGridDataController::TemOrdenacao() const
{
    return std::any_of(m_columns.begin(), m_columns.end(), [](const TGridColumn &c) { return c.sortIndex >= 0; });
}

// Grouped columns are left out because they already lead the sort keys in Refresh.
std::vector<int> TGridDataController::SortColumns() const
{
    std::vector<int> out;
    for (int i = 0; i < ColumnCount(); ++i)
        if (m_columns[i].sortIndex >= 0 && m_columns[i].groupIndex < 0 && m_columns[i].field)
            out.push_back(i);
    std::stable_sort(out.begin(), out.end(),
                     [&](int a, int b) { return m_columns[a].sortIndex < m_columns[b].sortIndex; });
    return out;
}

std::vector<int> TGridDataController::GroupColumns() const
{
    std::vector<int> out;
    for (int i = 0; i < ColumnCount(); ++i)
        if (m_columns[i].groupIndex >= 0 && m_columns[i].field)
            out.push_back(i);
    std::stable_sort(out.begin(), out.end(),
                     [&](int a, int b) { return m_columns[a].groupIndex < m_columns[b].groupIndex; });
    return out;
}

// The column is first taken out of the groups, so grouping it again moves it. With groups A and B,
// asking for A at 5 leaves B alone, limits the index to 1 and gives B, A. A negative index also
// means the end. Renumbering keeps the group indexes running from 0 without gaps.
void TGridDataController::Agrupar(int column, int groupIndex)
{
    ORBENTA_ASSERT(column >= 0 && column < ColumnCount() && m_columns[column].field);
    std::vector<int> groups = GroupColumns();
    std::erase(groups, column);
    groupIndex = groupIndex < 0 ? int(groups.size()) : std::min(groupIndex, int(groups.size()));
    groups.insert(groups.begin() + groupIndex, column);
    for (int i = 0; i < int(groups.size()); ++i)
        m_columns[groups[i]].groupIndex = i;
    Refresh();
}

void TGridDataController::Desagrupar(int column)
{
    // Cleared first so that GroupColumns leaves it out; the loop then closes the gap, turning the
    // remaining indexes 0 and 2 into 0 and 1.
    m_columns[column].groupIndex = -1;
    std::vector<int> groups = GroupColumns();
    for (int i = 0; i < int(groups.size()); ++i)
        m_columns[groups[i]].groupIndex = i;
    Refresh();
}

void TGridDataController::DesagruparTodos()
{
    for (TGridColumn &c : m_columns)
        c.groupIndex = -1;
    Refresh();
}

void TGridDataController::SetFiltro(std::vector<TGridFilterItem> filtro)
{
    m_filter = std::move(filtro);
    Refresh();
}

// A column has one filter item after this call, so new values replace its old ones instead of
// narrowing them. The filter is also switched on, which SetFiltro does not do.
void TGridDataController::AdicionarFiltro(int column, std::vector<TVariant> values)
{
    std::erase_if(m_filter, [&](const TGridFilterItem &f) { return f.column == column; });
    m_filter.push_back({column, std::move(values)});
    m_filterEnabled = true;
    Refresh();
}

void TGridDataController::LimparFiltro()
{
    m_filter.clear();
    Refresh();
}

void TGridDataController::SetFiltroAtivo(bool enabled)
{
    m_filterEnabled = enabled;
    Refresh();
}

// Writes the filter as a sentence, such as: Cidade = 'Recife' E Ativo em (Sim, (Vazio)). Texts are
// quoted, and a null is not, so it cannot be mistaken for the text itself. The filter is described
// even while it is switched off.
QString TGridDataController::TextoFiltro() const
{
    QStringList parts;
    for (const TGridFilterItem &f : m_filter) {
        if (f.column < 0 || f.column >= ColumnCount() || !m_columns[f.column].field)
            continue;
        const TField &field = *m_columns[f.column].field;
        QStringList values;
        for (const TVariant &v : f.values) {
            const QString text = v.isNullOrUnassigned() ? QStringLiteral("(Vazio)") : FormatValue(field, v);
            values.append(isTextType(field.DataType()) && !v.isNullOrUnassigned() ? u'\'' + text + u'\'' : text);
        }
        const QString caption = m_columns[f.column].caption;
        // Passing both texts to one arg() call replaces them in a single pass, so a percent sign
        // in the caption is not taken for a place marker.
        parts.append(values.size() == 1 ? QStringLiteral("%1 = %2").arg(caption, values.front())
                                        : QStringLiteral("%1 em (%2)").arg(caption, values.join(QStringLiteral(", "))));
    }
    return parts.join(QStringLiteral(" E "));
}

bool TGridDataController::passesFilter(int record) const
{
    if (!m_filterEnabled)
        return true;
    // A record must match each item, but within an item one value is enough. An item with an empty
    // value list therefore rejects every record, and one on a column without a field is ignored.
    for (const TGridFilterItem &f : m_filter) {
        const TField *field = m_columns[f.column].field;
        if (!field)
            continue;
        const TVariant v = m_dataSet->ValueAt(record, *field);
        const bool text = isTextType(field->DataType());
        // A null matches only a null. Texts go through the collator, so "recife" finds "Recife",
        // in step with the sorting and grouping.
        const bool found = std::any_of(f.values.begin(), f.values.end(), [&](const TVariant &w) {
            if (v.isNullOrUnassigned() || w.isNullOrUnassigned())
                return v.isNullOrUnassigned() && w.isNullOrUnassigned();
            return text ? m_collator.compare(v.toString(), w.toString()) == 0 : TVariant::compare(v, w) == 0;
        });
        if (!found)
            return false;
    }
    return true;
}

// ---- rows -------------------------------------------------------------------------------------

void TGridDataController::Refresh()
{
    // The request is only remembered; the EndUpdate that closes the outermost update carries it
    // out.
    if (m_updating > 0) {
        m_pending = true;
        return;
    }
    m_pending = false;
    // Sent while the old rows and groups still exist, so a listener can save what depends on them.
    // The matching `reset` comes only after the group tree is complete.
    emit aboutToReset();
    m_records.clear();
    // A missing or closed data set gives 0 records, and the steps below then leave an empty grid.
    const int n = m_dataSet && m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
    m_records.reserve(n);
    const bool filtering = m_filterEnabled && !m_filter.empty();
    for (int r = 0; r < n; ++r)
        if (!filtering || passesFilter(r))
            m_records.push_back(r);

    // Pairs of column and descending flag. The group columns must come first: buildLevel finds a
    // group as a run of neighbouring rows, and any other leading key would split it.
    std::vector<std::pair<int, bool>> keys;
    for (int c : GroupColumns())
        keys.emplace_back(c, m_columns[c].sortIndex >= 0 && m_columns[c].sortOrder == Qt::DescendingOrder);
    for (int c : SortColumns())
        keys.emplace_back(c, m_columns[c].sortOrder == Qt::DescendingOrder);
    if (!keys.empty() && !m_records.empty()) {
        // The sort is stable, so rows with equal keys stay in the order of the data set.
        auto less = makeComparator(keys);
        // Rows that come from the server already in the grid's order are left as they are.
        if (!std::is_sorted(m_records.begin(), m_records.end(), less))
            std::stable_sort(m_records.begin(), m_records.end(), less);
    }
    // The inverse of m_records, with -1 for records the filter left out. For 5 records and
    // m_records 4, 0, 2 it holds 1, -1, 2, -1, 0.
    m_positionOfRecord.assign(n, -1);
    for (int i = 0; i < int(m_records.size()); ++i)
        m_positionOfRecord[m_records[i]] = i;
    buildGroups();
    emit reset();
}

// Reads the sort values once into arrays, so that a comparison touches neither the data set nor
// the collator. The arrays are indexed by record number but filled only for the records in
// m_records, so the result is valid only for those, and only until the data changes.
std::function<bool(int, int)> TGridDataController::makeComparator(const std::vector<std::pair<int, bool>> &keys)
{
    auto set = std::make_shared<TGridKeySet>();
    const int n = m_dataSet->RecordCount();
    for (const auto &[col, desc] : keys) {
        TKeyColumn k;
        const TField &f = *m_columns[col].field;
        const TFieldType type = f.DataType();
        k.descending = desc;
        k.nulls.assign(n, 0);
        if (isTextType(type)) {
            // Distinct texts ranked once by the collation.
            k.keys.assign(n, 0);
            QHash<QString, int> distinct;
            std::vector<QString> texts;
            for (int r : m_records) {
                const TVariant v = m_dataSet->ValueAt(r, f);
                if (v.isNullOrUnassigned()) {
                    k.nulls[r] = 1;
                    continue;
                }
                const QString text = v.toString();
                auto it = distinct.constFind(text);
                if (it == distinct.constEnd()) {
                    it = distinct.insert(text, int(texts.size()));
                    texts.push_back(text);
                }
                // For now this is the index of the text in `texts`; the last loop of this branch
                // replaces it with the rank.
                k.keys[r] = *it;
            }
            std::vector<QCollatorSortKey> sortKeys;
            sortKeys.reserve(texts.size());
            for (const QString &t : texts)
                sortKeys.push_back(m_collator.sortKey(t));
            std::vector<int> order(texts.size());
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(), [&](int a, int b) { return sortKeys[a].compare(sortKeys[b]) < 0; });
            // Equal collation (case-insensitive) gives equal ranks.
            std::vector<std::int64_t> rank(texts.size());
            std::int64_t next = 0;
            // For "Bia", "ana", "Ana" in the order met, sorting puts the two equal names first and
            // `rank` becomes 1, 0, 0. Without equal ranks the next sort key would not decide
            // between "ana" and "Ana".
            for (std::size_t i = 0; i < order.size(); ++i) {
                if (i > 0 && sortKeys[order[i - 1]].compare(sortKeys[order[i]]) != 0)
                    ++next;
                rank[order[i]] = next;
            }
            // Null rows must be skipped: their key is 0 and not an index, and in a column of nulls
            // alone `rank` is empty.
            for (int r : m_records)
                if (!k.nulls[r])
                    k.keys[r] = rank[k.keys[r]];
        } else if (type == TFieldType::ftFloat || isDateTimeType(type)) {
            k.real = true;
            k.reals.assign(n, 0);
            for (int r : m_records) {
                // Cells of the field's own type are read from the store without a TVariant.
                std::uint32_t slot = 0;
                int column = -1;
                // The store is read directly only when it has the cell and its type is that of the
                // field; otherwise the value goes through ValueAt below.
                if (const TColumnStore *store = m_dataSet->CellAt(r, f, slot, column);
                    store && store->fieldDefs()[column].type == type) {
                    if (store->isNull(column, slot))
                        k.nulls[r] = 1;
                    else
                        k.reals[r] = store->real(column, slot);
                    continue;
                }
                const TVariant v = m_dataSet->ValueAt(r, f);
                if (v.isNullOrUnassigned())
                    k.nulls[r] = 1;
                else
                    k.reals[r] = isDateTimeType(type) ? v.toDateTime().value() : v.toDouble();
            }
        } else {
            k.keys.assign(n, 0);
            // Only types whose key is an integer can be read directly. Rows of one column may come
            // by either path, so both must yield numbers of the same scale.
            const bool direct = isMoney(type) || type == TFieldType::ftBoolean || isIntegerType(type);
            for (int r : m_records) {
                std::uint32_t slot = 0;
                int column = -1;
                if (const TColumnStore *store = direct ? m_dataSet->CellAt(r, f, slot, column) : nullptr;
                    store && store->fieldDefs()[column].type == type) {
                    if (store->isNull(column, slot))
                        k.nulls[r] = 1;
                    else
                        k.keys[r] = store->integer(column, slot);
                    continue;
                }
                const TVariant v = m_dataSet->ValueAt(r, f);
                if (v.isNullOrUnassigned())
                    k.nulls[r] = 1;
                else if (isMoney(type))
                    k.keys[r] = v.toCurrency().raw();
                else if (type == TFieldType::ftBoolean)
                    k.keys[r] = v.toBool() ? 1 : 0;
                else if (isIntegerType(type))
                    k.keys[r] = v.toInt();
                else
                    k.keys[r] = 0; // blobs and the like keep their order
            }
        }
        set->keys.push_back(std::move(k));
    }
    // The first key that differs decides. Equal rows give false in both directions, as the
    // standard sort algorithms require of a comparator.
    return [set](int a, int b) {
        for (const TKeyColumn &k : set->keys) {
            const int c = k.compare(a, b);
            if (c != 0)
                return c < 0;
        }
        return false;
    };
}

// Replaces the whole tree, so a TGridGroup pointer kept from before is dangling after each
// Refresh. Without group columns or records only the root remains, covering the full list.
void TGridDataController::buildGroups()
{
    m_root = std::make_unique<TGridGroup>();
    m_root->level = -1;
    m_root->recordCount = int(m_records.size());
    const std::vector<int> groupCols = GroupColumns();
    if (groupCols.empty() || m_records.empty())
        return;
    // Equality of group values follows the sort: texts by collation (case-insensitive).
    auto cmp = [this](int col, int a, int b) {
        const TField &f = *m_columns[col].field;
        const TVariant va = m_dataSet->ValueAt(a, f);
        const TVariant vb = m_dataSet->ValueAt(b, f);
        // Two nulls are equal and form one group. For a null against a value the answer is just 1,
        // since buildLevel asks only whether the result is 0.
        if (va.isNullOrUnassigned() || vb.isNullOrUnassigned())
            return int(va.isNullOrUnassigned()) - int(vb.isNullOrUnassigned()) == 0 ? 0 : 1;
        if (isTextType(f.DataType()))
            return m_collator.compare(va.toString(), vb.toString());
        return TVariant::compare(va, vb);
    };
    buildLevel(*m_root, 0, groupCols, cmp);
}

// Cuts the node's range into runs of equal values and calls itself for the next level inside each
// run. Rows with A, A, B from position 0 give a group at 0 with 2 records and one at 2 with 1. It
// relies on m_records being sorted by the group columns; otherwise a value could appear in several
// groups.
void TGridDataController::buildLevel(TGridGroup &node, int level, const std::vector<int> &groupCols,
                                     const std::function<int(int, int, int)> &cmp)
{
    if (level >= int(groupCols.size()))
        return;
    const int col = groupCols[level];
    const int end = node.firstRecord + node.recordCount;
    int start = node.firstRecord;
    while (start < end) {
        int stop = start + 1;
        while (stop < end && cmp(col, m_records[start], m_records[stop]) == 0)
            ++stop;
        auto g = std::make_unique<TGridGroup>();
        g->level = level;
        g->column = col;
        g->value = m_dataSet->ValueAt(m_records[start], *m_columns[col].field);
        g->parent = &node;
        g->indexInParent = int(node.groups.size());
        g->firstRecord = start;
        g->recordCount = stop - start;
        buildLevel(*g, level + 1, groupCols, cmp);
        // Moving the unique_ptr does not move the group itself, so the `parent` pointers its
        // subgroups have just stored stay valid.
        node.groups.push_back(std::move(g));
        start = stop;
    }
}

int TGridDataController::RecordIndexOf(int record) const
{
    // Gives -1 for a record that the filter left out as well as for a number outside the data set.
    return record >= 0 && record < int(m_positionOfRecord.size()) ? m_positionOfRecord[record] : -1;
}

// Walks from the outermost group to the innermost one that holds the position. It expects a
// position in m_records, not a record number. The path is empty without grouping or when the
// position is out of range.
std::vector<const TGridGroup *> TGridDataController::GroupPath(int recordPosition) const
{
    std::vector<const TGridGroup *> path;
    const TGridGroup *node = m_root.get();
    while (!node->groups.empty()) {
        const TGridGroup *next = nullptr;
        for (const auto &g : node->groups)
            if (recordPosition >= g->firstRecord && recordPosition < g->firstRecord + g->recordCount) {
                next = g.get();
                break;
            }
        if (!next)
            break;
        path.push_back(next);
        node = next;
    }
    return path;
}

// ---- values -----------------------------------------------------------------------------------

TVariant TGridDataController::Value(int record, int column) const
{
    const TGridColumn &c = m_columns[column];
    // A column without a field shows the row number, counted from 1 in the grid's current order. A
    // record that is filtered out gives -1 + 1 = 0.
    if (!c.field || !m_dataSet)
        return TVariant(std::int64_t(RecordIndexOf(record) + 1));
    return m_dataSet->ValueAt(record, *c.field);
}

QString TGridDataController::FormatValue(const TField &field, const TVariant &v)
{
    if (v.isNullOrUnassigned())
        return {};
    const QLocale locale;
    switch (field.DataType()) {
    case TFieldType::ftDate: return locale.toString(v.toDateTime().date(), QLocale::ShortFormat);
    case TFieldType::ftTime: return locale.toString(v.toDateTime().time(), QStringLiteral("HH:mm:ss"));
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: {
        // On day zero 08:30:00 shows as "08:30" and 08:30:15 in full. On other days midnight is
        // taken as no time, and only the date appears. A Tag of 15 forces the date alone in either
        // case.
        const TDateTime dt = v.toDateTime();
        // A time kept in a date-time field sits on day zero (30/12/1899): the list shows the time.
        if (dt.date() == QDate(1899, 12, 30) && field.Tag() != 15)
            return locale.toString(dt.time(),
                                   dt.time().second() == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
        if (dt.msOfDay() == 0 || field.Tag() == 15)
            return locale.toString(dt.date(), QLocale::ShortFormat);
        return locale.toString(dt.date(), QLocale::ShortFormat) + u' '
               + locale.toString(dt.time(), QStringLiteral("HH:mm:ss"));
    }
    case TFieldType::ftFloat: return locale.toString(v.toDouble(), 'f', 2);
    case TFieldType::ftCurrency:
    case TFieldType::ftFMTBcd: return locale.toString(v.toCurrency().toDouble(), 'f', 2);
    case TFieldType::ftBoolean: return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: return QString::number(v.toInt());
    case TFieldType::ftBlob: return QStringLiteral("(Blob)");
    default: return v.toString();
    }
}

QString TGridDataController::DisplayText(int record, int column) const
{
    const TGridColumn &c = m_columns[column];
    if (!c.field)
        return QString::number(RecordIndexOf(record) + 1);
    // The screen's hook goes first and may decline a cell by returning no value; then the field's
    // own text function applies, and FormatValue is the last resort.
    if (TextoCelulaTela)
        if (std::optional<QString> texto = TextoCelulaTela(record, column))
            return *texto;
    if (c.field->OnGetValueText)
        return c.field->OnGetValueText(Value(record, column));
    return FormatValue(*c.field, Value(record, column));
}

// Gives a text such as "Cidade : Recife (12)". The value goes straight to FormatValue, so the
// hooks used by DisplayText do not affect group captions.
QString TGridDataController::GroupText(const TGridGroup &group) const
{
    const TGridColumn &c = m_columns[group.column];
    const QString value =
        group.value.isNullOrUnassigned() ? QStringLiteral("(Vazio)") : FormatValue(*c.field, group.value);
    return QStringLiteral("%1 : %2 (%3)").arg(c.caption, value).arg(group.recordCount);
}

// Works on a range of positions in m_records, so filtered records stay out. Nulls are skipped and
// not counted: 10, null and 20 give count 2, sum 30 and average 15. With nulls alone the count is
// 0, a numeric sum is 0, and minimum, maximum and average are null.
TVariant TGridDataController::summarize(int column, int first, int count) const
{
    const TGridColumn &c = m_columns[column];
    if (!c.summary || !c.field || !m_dataSet)
        return TVariant::null();
    const TField &f = *c.field;
    const TSummaryKind kind = *c.summary;
    std::int64_t n = 0;
    // One total per kind of number, so that money and integers are not added up as floating point.
    TCurrency money;
    std::int64_t integer = 0;
    double real = 0;
    TVariant best = TVariant::null();
    const bool numeric = isMoney(f.DataType()) || isIntegerType(f.DataType()) || f.DataType() == TFieldType::ftFloat;
    for (int i = first; i < first + count; ++i) {
        const TVariant v = m_dataSet->ValueAt(m_records[i], f);
        if (v.isNullOrUnassigned())
            continue;
        ++n;
        if (kind == TSummaryKind::skMin || kind == TSummaryKind::skMax) {
            // The first filled value has nothing to be compared with and becomes `best` as it is.
            const int cmp = best.isNullOrUnassigned() ? 0 : TVariant::compare(v, best, true);
            if (best.isNullOrUnassigned() || (kind == TSummaryKind::skMin ? cmp < 0 : cmp > 0))
                best = v;
        } else if (numeric && (kind == TSummaryKind::skSum || kind == TSummaryKind::skAverage)) {
            if (isMoney(f.DataType()))
                money += v.toCurrency();
            else if (isIntegerType(f.DataType()))
                integer += v.toInt();
            else
                real += v.toDouble();
        }
    }
    switch (kind) {
    case TSummaryKind::skCount: return TVariant(n);
    case TSummaryKind::skMin:
    case TSummaryKind::skMax: return best;
    case TSummaryKind::skSum:
        if (!numeric)
            return TVariant::null();
        if (isMoney(f.DataType()))
            return TVariant(money);
        return isIntegerType(f.DataType()) ? TVariant(integer) : TVariant(real);
    case TSummaryKind::skAverage:
        if (!numeric || n == 0)
            return TVariant::null();
        // The average of money stays money, while integers are divided as floating point: 1 and 2
        // give 1.5.
        if (isMoney(f.DataType()))
            return TVariant(money / n);
        return TVariant((isIntegerType(f.DataType()) ? double(integer) : real) / double(n));
    }
    return TVariant::null();
}

TVariant TGridDataController::Sumario(int column) const
{
    return summarize(column, 0, int(m_records.size()));
}

TVariant TGridDataController::SumarioGrupo(const TGridGroup &group, int column) const
{
    return summarize(column, group.firstRecord, group.recordCount);
}

QString TGridDataController::TextoSumario(int column) const
{
    const TGridColumn &c = m_columns[column];
    if (!c.summary || !c.field)
        return {};
    const TVariant v = Sumario(column);
    // The hook is asked before any formatting and also receives a null result, so a screen can
    // supply a text for an empty list.
    if (TextoSumarioTela)
        if (std::optional<QString> texto = TextoSumarioTela(column, v))
            return *texto;
    const QLocale locale;
    // The view's format serves only counts: "%1 registros" with 12 gives "12 registros". Other
    // kinds of summary ignore it.
    if (!c.summaryFormat.isEmpty() && *c.summary == TSummaryKind::skCount)
        return c.summaryFormat.arg(locale.toString(qlonglong(v.toInt())));
    switch (*c.summary) {
    case TSummaryKind::skCount: return QStringLiteral("Qtd: %1").arg(locale.toString(qlonglong(v.toInt())));
    case TSummaryKind::skMin: return QStringLiteral("Mín: %1").arg(FormatValue(*c.field, v));
    case TSummaryKind::skMax: return QStringLiteral("Máx: %1").arg(FormatValue(*c.field, v));
    case TSummaryKind::skAverage:
        return v.isNullOrUnassigned() ? QString()
                                      : QStringLiteral("Média: %1").arg(locale.toString(v.toDouble(), 'f', 2));
    case TSummaryKind::skSum:
        if (v.isNullOrUnassigned())
            return {};
        // Integer sums are shown without decimals, other sums with two.
        return isIntegerType(c.field->DataType()) ? locale.toString(qlonglong(v.toInt()))
                                                  : locale.toString(v.toDouble(), 'f', 2);
    }
    return {};
}

#include "moc_GridDataController.cpp"
