/*
 * Applies inserts, edits and deletes to a column store and logs enough to undo them or send them
 * to the server. A slot is both a row number in the store and an index into the status list; no
 * method here removes a row, it only changes status, so slot numbers stay valid. Edits and deletes
 * save the old state before touching the record, rollback works through those entries, and delta
 * turns what is still pending into changes.
 */
#include "RecordData.h"

#include <algorithm>

TRecordData::TRecordData(TColumnStore store) : m_store(std::move(store))
{
    m_status.assign(m_store.rowCount(), rsUnmodified);
}

const TRecordData::Pending *TRecordData::pending(std::uint32_t slot) const
{
    const auto it = m_pending.find(slot);
    return it == m_pending.end() ? nullptr : &it->second;
}

TRecordData::Pending *TRecordData::pending(std::uint32_t slot)
{
    const auto it = m_pending.find(slot);
    return it == m_pending.end() ? nullptr : &it->second;
}

std::vector<TVariant> TRecordData::rowValues(std::uint32_t slot) const
{
    std::vector<TVariant> out;
    out.reserve(m_store.columnCount());
    for (int c = 0; c < m_store.columnCount(); ++c)
        out.push_back(m_store.value(c, slot));
    return out;
}

void TRecordData::writeRow(std::uint32_t slot, const std::vector<TVariant> &values)
{
    for (int c = 0; c < m_store.columnCount(); ++c)
        m_store.setValue(c, slot, values[c]);
}

void TRecordData::pushUndo(std::uint32_t slot)
{
    // Must run before the caller changes the status, the row or the pending entry, since it copies
    // all three as they stand.
    Undo u{slot, m_status[slot], false, {}, rowValues(slot)};
    if (const Pending *p = pending(slot)) {
        u.hadPending = true;
        u.prevPending = *p;
    }
    m_undo.push_back(std::move(u));
}

std::uint32_t TRecordData::insertRecord(const std::vector<TVariant> &values, const std::vector<bool> &assigned)
{
    const std::uint32_t slot = m_store.appendRow();
    m_status.push_back(rsInserted);
    writeRow(slot, values);
    m_pending[slot] = Pending{{}, assigned, {}};
    // Undoing an insert makes the slot dead. The empty value list tells revertUndo to leave the
    // row's cells alone.
    m_undo.push_back(Undo{slot, rsDead, false, {}, {}});
    ++m_structureGen;
    ++m_valueGen;
    return slot;
}

void TRecordData::modifyRecord(std::uint32_t slot, const std::vector<TVariant> &values,
                               const std::vector<bool> &assigned)
{
    pushUndo(slot);
    Pending *p = pending(slot);
    if (!p) {
        p = &m_pending[slot];
        // With no entry yet, the values pushUndo just saved are the ones to keep as original.
        // Later edits leave them alone: a field loaded as 10, edited to 12 and then 15, still has
        // original 10.
        p->original = m_undo.back().prevValues;
        p->assigned.assign(values.size(), false);
    }
    for (std::size_t i = 0; i < assigned.size(); ++i)
        if (assigned[i])
            p->assigned[i] = true;
    p->error = {};
    writeRow(slot, values);
    // An inserted record keeps its status when edited, so delta still sends it as one insert.
    if (m_status[slot] == rsUnmodified)
        m_status[slot] = rsModified;
    ++m_valueGen;
}

void TRecordData::deleteRecord(std::uint32_t slot)
{
    pushUndo(slot);
    // An inserted record that is deleted leaves nothing to send, but its undo entry can still
    // bring it back.
    if (m_status[slot] == rsInserted) {
        m_status[slot] = rsDead;
        m_pending.erase(slot);
    } else {
        // A field loaded as 10 and edited to 12 goes back to 10 here, while the undo entry keeps
        // the 12 and the modified status for undoLast.
        Pending &p = m_pending[slot];
        if (p.original.empty())
            p.original = m_undo.back().prevValues;
        if (p.assigned.empty())
            p.assigned.assign(p.original.size(), false);
        // A deleted record travels with the values the server knows.
        writeRow(slot, p.original);
        m_status[slot] = rsDeleted;
    }
    ++m_structureGen;
    ++m_valueGen;
}

void TRecordData::revertUndo(Undo &u)
{
    if (!u.prevValues.empty())
        writeRow(u.slot, u.prevValues);
    m_status[u.slot] = u.prevStatus;
    if (u.hadPending)
        m_pending[u.slot] = std::move(u.prevPending);
    else
        m_pending.erase(u.slot);
}

void TRecordData::rollbackTo(int savePoint)
{
    if (savePoint < 0)
        savePoint = 0;
    bool changed = false;
    // Newest first, because each entry holds the state just before its own change. A save point at
    // or above the current size does nothing.
    while (int(m_undo.size()) > savePoint) {
        revertUndo(m_undo.back());
        m_undo.pop_back();
        changed = true;
    }
    if (changed) {
        ++m_structureGen;
        ++m_valueGen;
    }
}

bool TRecordData::undoLast()
{
    if (m_undo.empty())
        return false;
    rollbackTo(int(m_undo.size()) - 1);
    return true;
}

void TRecordData::revertRecord(std::uint32_t slot)
{
    const Pending *p = pending(slot);
    if (!p)
        return;
    if (m_status[slot] == rsInserted)
        m_status[slot] = rsDead;
    else {
        writeRow(slot, p->original);
        m_status[slot] = rsUnmodified;
    }
    m_pending.erase(slot);
    // Entries left for this slot would let a later rollback bring the dropped change back.
    m_undo.erase(std::remove_if(m_undo.begin(), m_undo.end(), [slot](const Undo &u) { return u.slot == slot; }),
                 m_undo.end());
    ++m_structureGen;
    ++m_valueGen;
}

void TRecordData::applyServerValues(std::uint32_t slot, const std::vector<TVariant> &values)
{
    // An unassigned value leaves the column as it is, while Null overwrites it.
    for (int c = 0; c < m_store.columnCount() && c < int(values.size()); ++c)
        if (!values[c].isUnassigned())
            m_store.setValue(c, slot, values[c]);
    ++m_valueGen;
}

void TRecordData::mergeChangeLog()
{
    for (const auto &[slot, p] : m_pending) {
        (void)p;
        m_status[slot] = m_status[slot] == rsDeleted ? rsDead : rsUnmodified;
    }
    m_pending.clear();
    // The old entries must go too, or a rollback could return to a state from before the merge.
    m_undo.clear();
    ++m_structureGen;
}

TDelta TRecordData::delta(const QStringList &keyFields) const
{
    TDelta d;
    d.fields = m_store.fieldDefs();
    d.keyFields = keyFields;
    std::vector<int> keyCols;
    for (const QString &k : keyFields)
        keyCols.push_back(m_store.indexOf(k));
    std::vector<std::uint32_t> order;
    order.reserve(m_pending.size());
    for (const auto &[slot, p] : m_pending) {
        (void)p;
        order.push_back(slot);
    }
    // The map has no defined order; sorting by slot lists the changes in the order the rows were
    // appended.
    std::sort(order.begin(), order.end());
    const int cols = m_store.columnCount();
    for (std::uint32_t slot : order) {
        const Pending &p = m_pending.at(slot);
        TDeltaChange c;
        c.id = slot;
        const Status s = status(slot);
        c.kind =
            s == rsInserted ? TUpdateKind::ukInsert : (s == rsDeleted ? TUpdateKind::ukDelete : TUpdateKind::ukModify);
        if (c.kind != TUpdateKind::ukInsert)
            c.oldValues = p.original;
        if (c.kind != TUpdateKind::ukDelete) {
            // Fields that were not written stay unassigned, which sets them apart from fields
            // written as Null.
            c.newValues.resize(cols);
            for (int i = 0; i < cols; ++i)
                if (i < int(p.assigned.size()) && p.assigned[i])
                    c.newValues[i] = m_store.value(i, slot);
        }
        // An edited record is identified by its old key: if the key went from 5 to 7, the key
        // carries 5 and newValues carries 7. An insert has no original, so its key comes from the
        // row.
        for (int col : keyCols) {
            if (col < 0)
                c.key.push_back(TVariant::null());
            else
                c.key.push_back(c.kind == TUpdateKind::ukInsert ? m_store.value(col, slot) : p.original[col]);
        }
        d.changes.push_back(std::move(c));
    }
    return d;
}
