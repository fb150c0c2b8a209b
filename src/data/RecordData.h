#pragma once

// TRecordData is what the cursors of one data set share: the record store, the update status of
// every record and the change log. The change log keeps, per pending record, its values as the
// server sent them and which fields were written since, and an undo list of every post and
// delete so that save points can roll back. Merging clears the log; cancelling replays it.
// Cursors (TDataSet and its clones) keep their own order and filter and watch the two
// generation counters to know when another cursor changed the records under them.

#include "ColumnStore.h"
#include "Delta.h"

#include <QStringList>

#include <cstdint>
#include <unordered_map>
#include <vector>

class TRecordData
{
public:
    enum Status : std::uint8_t { rsUnmodified, rsModified, rsInserted, rsDeleted, rsDead };

    struct Pending
    {
        std::vector<TVariant> original; // as loaded; empty for an inserted record
        std::vector<bool> assigned; // fields written since
        TReconcileError error; // the last error the server gave, message empty if none
    };

    explicit TRecordData(TColumnStore store);

    TColumnStore &store() { return m_store; }
    const TColumnStore &store() const { return m_store; }
    std::uint32_t slotCount() const { return m_store.rowCount(); }
    Status status(std::uint32_t slot) const { return Status(m_status[slot]); }
    bool isLive(std::uint32_t slot) const { return m_status[slot] < rsDeleted; }
    const Pending *pending(std::uint32_t slot) const;
    Pending *pending(std::uint32_t slot);

    std::vector<TVariant> rowValues(std::uint32_t slot) const;
    std::uint32_t insertRecord(const std::vector<TVariant> &values, const std::vector<bool> &assigned);
    void modifyRecord(std::uint32_t slot, const std::vector<TVariant> &values, const std::vector<bool> &assigned);
    void deleteRecord(std::uint32_t slot);
    // Puts back the record's values as loaded and drops its pending change.
    void revertRecord(std::uint32_t slot);
    // Overwrites the record with the server's stored values, keeping the change log entry.
    void applyServerValues(std::uint32_t slot, const std::vector<TVariant> &values);

    int changeCount() const { return int(m_pending.size()); }
    int savePoint() const { return int(m_undo.size()); }
    void rollbackTo(int savePoint);
    bool undoLast();
    void cancelUpdates() { rollbackTo(0); }
    void mergeChangeLog();

    TDelta delta(const QStringList &keyFields) const;

    // Membership changed (insert, delete, revert, load) or any value changed.
    std::uint64_t structureGeneration() const { return m_structureGen; }
    std::uint64_t valueGeneration() const { return m_valueGen; }

private:
    struct Undo
    {
        std::uint32_t slot;
        std::uint8_t prevStatus;
        bool hadPending;
        Pending prevPending;
        std::vector<TVariant> prevValues; // empty for an insert
    };

    void pushUndo(std::uint32_t slot);
    void writeRow(std::uint32_t slot, const std::vector<TVariant> &values);
    void revertUndo(Undo &u);

    TColumnStore m_store;
    std::vector<std::uint8_t> m_status;
    std::unordered_map<std::uint32_t, Pending> m_pending;
    std::vector<Undo> m_undo;
    std::uint64_t m_structureGen = 1;
    std::uint64_t m_valueGen = 1;
};
