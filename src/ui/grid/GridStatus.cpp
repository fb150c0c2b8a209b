/*
 * Saves a grid's place as keys and group values instead of row numbers, and finds it again among
 * the reloaded rows. Store empties the previous snapshot before filling it, and Restore leaves it
 * in place, each part being switched by its Load flag. Data records are looked up through a key
 * map built on first use, which Restore marks stale beforehand; groups are found by walking the
 * new group tree value by value. Store must run before the reload and Restore after it.
 */
#include "GridStatus.h"

#include "GridView.h"

#include <QAbstractItemView>

void TcxCustomGridStatus::ClearStored()
{
    m_groupRecords.clear();
    m_selectedRecords.clear();
    m_focusedRow.reset();
    m_topRow.reset();
    SelStartItem = -1;
    SelEndItem = -1;
}

void TcxCustomGridStatus::Store()
{
    ClearStored();
    StoreSelection();
    StoreExpanded();
    StoreFocused();
    StoreTopRow();
}

// The groups go first because restoring them collapses the whole tree. The top row goes last
// because focusing a record scrolls the view and would move it away again.
void TcxCustomGridStatus::Restore()
{
    if (LoadExpanded)
        RestoreExpanded();
    if (LoadSelection)
        RestoreSelection();
    if (LoadFocusedRecord)
        RestoreFocused();
    if (LoadTopRecord)
        RestoreTopRow();
}

TcxGridDBTableStatus::TcxGridDBTableStatus(TGridView *view, QObject *parent) : TcxCustomGridStatus(parent), m_view(view)
{
    ORBENTA_ASSERT(view);
    if (view->Controller().KeyFieldNames().isEmpty())
        throw EError(QStringLiteral("KeyFieldNames não configurado!"));
}

TRecordInfo TcxGridDBTableStatus::infoOf(int record) const
{
    TRecordInfo info;
    info.KeyValues = m_view->Controller().RecordKey(record);
    info.ALevel = int(m_view->Controller().GroupColumns().size());
    return info;
}

// When two rows share a key the later one wins, since insert replaces. A closed or missing data
// set gives an empty map that still counts as built.
void TcxGridDBTableStatus::buildKeyMap()
{
    m_keyToRecord.clear();
    const TGridDataController &c = m_view->Controller();
    const int n = c.DataSet() && c.DataSet()->Active() ? c.DataSet()->RecordCount() : 0;
    m_keyToRecord.reserve(n);
    for (int r = 0; r < n; ++r)
        m_keyToRecord.insert(c.RecordKey(r), r);
    m_keyMapBuilt = true;
}

int TcxGridDBTableStatus::FindRecord(const TRecordInfo &info)
{
    if (!m_keyMapBuilt)
        buildKeyMap();
    const auto it = m_keyToRecord.constFind(info.KeyValues);
    if (it == m_keyToRecord.constEnd())
        return -1;
    // A record that is in the data set but not among the grid's rows also gives -1.
    return m_view->Controller().RecordIndexOf(*it) >= 0 ? *it : -1;
}

void TcxGridDBTableStatus::CollapseRows()
{
    m_view->RecolherTodos();
}

void TcxGridDBTableStatus::StoreSelection()
{
    for (int r : m_view->SelectedRecords())
        m_selectedRecords.push_back(infoOf(r));
}

void TcxGridDBTableStatus::RestoreSelection()
{
    std::vector<int> records;
    for (const TRecordInfo &info : m_selectedRecords) {
        const int r = FindRecord(info);
        if (r >= 0)
            records.push_back(r);
    }
    // With clear set, an empty list also removes whatever selection the reload left.
    m_view->SelecionarRegistros(records, true);
}

void TcxGridDBTableStatus::StoreFocused()
{
    const int r = m_view->FocusedRecord();
    if (r >= 0)
        m_focusedRow = infoOf(r);
}

void TcxGridDBTableStatus::RestoreFocused()
{
    if (!m_focusedRow)
        return;
    const int r = FindRecord(*m_focusedRow);
    if (r >= 0)
        m_view->SetFocusedRecord(r);
}

void TcxGridDBTableStatus::StoreTopRow()
{
    const int r = m_view->TopRecord();
    if (r >= 0)
        m_topRow = infoOf(r);
}

void TcxGridDBTableStatus::RestoreTopRow()
{
    if (!m_topRow)
        return;
    const int r = FindRecord(*m_topRow);
    if (r >= 0)
        m_view->SetTopRecord(r);
}

void TcxGridDBTableStatus::StoreExpanded()
{
    // Collects the expanded groups parent first, each with its whole path: "Sul" open with
    // "Curitiba" open inside gives (Sul) and (Sul, Curitiba). A collapsed group is not entered, so
    // open groups beneath it are not stored.
    std::function<void(const TGridGroup &, std::vector<TVariant>)> walk = [&](const TGridGroup &node,
                                                                              std::vector<TVariant> path) {
        for (const auto &g : node.groups) {
            if (!m_view->GrupoExpandido(*g))
                continue;
            std::vector<TVariant> p = path;
            p.push_back(g->value);
            TRecordInfo info;
            info.ALevel = g->level;
            info.GroupPath = p;
            m_groupRecords.push_back(info);
            walk(*g, p);
        }
    };
    walk(m_view->Controller().Root(), {});
}

void TcxGridDBTableStatus::RestoreExpanded()
{
    CollapseRows();
    for (const TRecordInfo &info : m_groupRecords) {
        const TGridGroup *node = &m_view->Controller().Root();
        // Descends one level per path value. Text values also match without regard to case; a
        // value with no group left sets node to null and the whole path is skipped.
        for (const TVariant &v : info.GroupPath) {
            const TGridGroup *next = nullptr;
            for (const auto &g : node->groups)
                if (g->value == v
                    || (isTextType(m_view->Controller().Column(g->column).field->DataType())
                        && g->value.toString().compare(v.toString(), Qt::CaseInsensitive) == 0)) {
                    next = g.get();
                    break;
                }
            node = next;
            if (!node)
                break;
        }
        if (node && node != &m_view->Controller().Root())
            m_view->ExpandirGrupo(*node, true);
    }
}

void TcxGridDBTableStatus::Restore()
{
    // Row numbers from before the reload are worthless, so the map is rebuilt at the next lookup.
    m_keyMapBuilt = false;
    QWidget &tree = m_view->View();
    tree.setUpdatesEnabled(false);
    try {
        TcxCustomGridStatus::Restore();
    } catch (...) {
        tree.setUpdatesEnabled(true);
        throw;
    }
    tree.setUpdatesEnabled(true);
    tree.update();
}

#include "moc_GridStatus.cpp"
