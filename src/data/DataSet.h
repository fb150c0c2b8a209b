#pragma once

// TDataSet is the project's in-memory client data set: typed fields over a column store, a
// cursor with the states browse, edit and insert, a change log with save points, indexes,
// filters, ranges, bookmarks, locate and lookup, aggregates, and clone cursors that share the
// records. It loads from a data packet and hands its changes out as a delta; reconciling with
// the server's answer either merges the log (success) or keeps every pending change and records
// each refused record's error. Providers (TClientDataSet) and the system's rules
// (TQueryDataSet) build on it.
//
//   TDataSet ds;
//   ds.AddField("ID", TFieldType::ftFixedChar, 38);
//   ds.AddField("NOME", TFieldType::ftString, 60).SetRequired(true);
//   ds.CreateDataSet();
//   ds.Append(); ds.FieldByName("NOME").SetAsString("Rádio"); ds.Post();
//   TDelta delta = ds.Delta();

#include "DataSetTypes.h"
#include "Field.h"
#include "FilterExpression.h"
#include "RecordData.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDataSet : public QObject
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TDataSet &)>;
    using TReconcileErrorEvent =
        std::function<void(TDataSet &, const EReconcileError &, TUpdateKind, TReconcileAction &)>;

    explicit TDataSet(QObject *parent = nullptr);
    ~TDataSet() override;

    QString Name() const { return objectName(); }

    // Fields. Persistent fields are declared while the data set is closed; without them, opening
    // creates one field per packet column.
    TField &AddField(const QString &name, TFieldType type, int size = 0, TFieldKind kind = TFieldKind::fkData);
    TField &AddField(const TFieldDef &def, TFieldKind kind = TFieldKind::fkData);
    TField *FindField(const QString &name) const;
    TField &FieldByName(const QString &name) const; // raises "Campo 'X' não encontrado."
    int FieldCount() const { return int(m_fields.size()); }
    TField &Fields(int i) const { return *m_fields[i]; }
    std::vector<TField *> FieldList(const QString &names) const; // "A;B"
    void ClearFields();

    // Opening and closing.
    bool Active() const { return m_state != TDataSetState::dsInactive; }
    TDataSetState State() const { return m_state; }
    void Open();
    void Close();
    void SetActive(bool active) { active ? Open() : Close(); }
    // Closes and opens again through `abrir` (a search); when that fails, the data set holds
    // the rows it had, open at the same record, and the failure goes on to the caller.
    void ReabrirOuManter(const std::function<void()> &abrir);
    // Opens an empty table with the persistent fields.
    void CreateDataSet();
    // Replaces the records by a packet's (EPacketError when malformed; the data set is then closed).
    void SetData(const QByteArray &packet);
    // Takes the records of a store (the data set opens with them; reopens when open).
    void LoadFromStore(TColumnStore store);
    // The records as a data packet, in cursor order, with pending changes applied.
    QByteArray Data() const;
    void EmptyDataSet();

    // Navigation.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const; // 1-based; 0 without a record
    void SetRecNo(int recNo);
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark &bookmark);
    bool BookmarkValid(const TBookmark &bookmark) const;
    bool Locate(const QString &keyFields, const std::vector<TVariant> &values, unsigned options = 0);
    bool Locate(const QString &keyField, const TVariant &value, unsigned options = 0)
    {
        return Locate(keyField, std::vector<TVariant>{value}, options);
    }
    // Moves to the first record whose current index fields equal the values, in index order.
    bool FindKey(const std::vector<TVariant> &values);
    // The fields of the current index ("A;B"), empty without one.
    QString CurrentIndexFields() const;
    // The result field's value of the first record matching, Null when none; the cursor stays.
    TVariant Lookup(const QString &keyFields, const std::vector<TVariant> &values, const QString &resultField);

    // Editing.
    void Append();
    void Insert();
    void Edit();
    void Post();
    virtual void Cancel();
    void Delete();
    // Ends an edit: posts a modified record, cancels an unmodified one.
    virtual void CheckBrowseMode();
    bool Modified() const { return m_modified; }
    void DisableControls() { ++m_disableCount; }
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Change log.
    int ChangeCount() const;
    TUpdateStatus UpdateStatus() const;
    int SavePoint() const;
    void SetSavePoint(int savePoint);
    bool UndoLastChange();
    void RevertRecord();
    void CancelUpdates();
    void MergeChangeLog();
    // The key fields the delta names: the fields marked InKey.
    virtual QStringList KeyFieldNames() const;
    TDelta Delta() const;
    // Modified records then carry their blob and memo fields' values even when unchanged.
    void SetIncludeBlobsInDelta(bool include) { m_includeBlobsInDelta = include; }
    // Reconciles with the server's answer: no errors merges the log (after taking the server's
    // stored values); errors keep every pending change and give each refused record its error,
    // calling OnReconcileError with the data set on that record. Returns true when merged.
    bool Reconcile(const QByteArray &reconcilePacket);
    // The error the server gave the current record at the last reconcile, empty when none.
    QString RecordError() const;

    // Indexes, filters and ranges.
    void SetIndexFieldNames(const QString &names);
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void AddIndex(const QString &name, const QString &fields, unsigned options = 0, const QString &descFields = {});
    void SetIndexName(const QString &name);
    QString IndexName() const { return m_indexName; }
    void SetFilter(const QString &text);
    // Stores a filter text without applying it (a text being built in steps).
    void SetFilterText(const QString &text)
    {
        m_filterText = text;
        m_filterParsed = false;
    }
    QString Filter() const { return m_filterText; }
    virtual void SetFiltered(bool filtered);
    bool Filtered() const { return m_filtered; }
    void SetFilterOptions(unsigned options);
    void SetRange(const std::vector<TVariant> &start, const std::vector<TVariant> &end);
    void CancelRange();
    // Re-runs the filter and the order over the records (after a filter callback's inputs changed).
    void Resync();

    void CloneCursor(TDataSet &source, bool reset, bool keepSettings = false);
    // Moves this cursor onto the records `source` shows now (the source was reopened), keeping
    // this cursor's own fields, filter, order and range and staying on the same key where it is
    // still there. Nothing happens unless both are browsing; false when the records do not fit
    // this cursor's fields (it then stays on its old records).
    bool FollowRecords(const TDataSet &source, const QStringList &keyFields = {});
    // The records this cursor shows, to tell later whether it still shows them (a clone and its
    // source share one).
    std::weak_ptr<const TRecordData> Records() const { return m_data; }

    // Aggregates over the records the cursor shows.
    TVariant Aggregate(const TField &field, TSummaryKind kind) const;

    // Reads a field of the record at a 0-based cursor row without moving (the grid adapter).
    TVariant ValueAt(int row, const TField &field) const;
    // For readers that walk many rows (the grid's sort keys): the record store holding a data
    // field's cell at a 0-based cursor row, with its slot and column; nullptr where the value
    // must be read through ValueAt (no such row, a calculated or lookup field, the record being
    // edited).
    const TColumnStore *CellAt(int row, const TField &field, std::uint32_t &slot, int &column) const;
    int CurrentRow() const { return m_pos; }

    // Events.
    TNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TNotifyEvent OnNewRecord, OnCalcFields;
    std::function<bool(TDataSet &)> OnFilterRecord;
    TReconcileErrorEvent OnReconcileError;
    // A post refused on the client (a check, a required field): the handler may raise an error
    // of its own in place of the original, which is raised again when it returns.
    std::function<void(TDataSet &, const EError &)> OnPostError;

signals:
    void dataSetChanged(); // rows, order or membership changed; re-read everything
    void rowChanged(int row); // the values of one row changed
    void recordChanged(TField *field); // a field of the record being edited changed
    void stateChanged();
    void scrolled();

protected:
    // The steps subclasses extend; each fires its event.
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoOnNewRecord();
    virtual void DoAfterScroll();
    // Fetches the records; the base opens what SetData or LoadFromStore gave, else an empty table.
    virtual void OpenCursor();
    // Whether a record passes the filters; the candidate's values are readable through the fields.
    virtual bool AcceptRecord();
    // A field's value changed in the record being edited (after OnChange).
    virtual void FieldChanged(TField &field);

    void notifyDataSetChanged();
    // Makes a store the data set's records while opening (fields are created when none exist).
    void AttachStore(TColumnStore store);
    std::shared_ptr<TRecordData> SharedData() const { return m_data; }
    void ShareData(std::shared_ptr<TRecordData> data);
    // The slot whose values the fields read, when a record is current.
    std::optional<std::uint32_t> ReadSlot() const;
    // Reads a field of a given slot (filters, walks) without moving.
    TVariant ValueOfSlot(std::uint32_t slot, const TField &field) const;
    bool ReadingCandidate() const { return m_candidate.has_value(); }
    // Writes the record being edited without the read-only check and change events (values the
    // data set itself sets: new keys, "" made Null).
    void SetFieldValueRaw(TField &field, const TVariant &value);

private:
    friend class TField;

    struct IndexDef
    {
        QString name;
        QString fields;
        unsigned options = 0;
        QString descFields;
    };
    struct SortKey
    {
        int column;
        bool descending;
        bool caseInsensitive;
    };

    TVariant fieldValue(const TField &f) const;
    void setFieldValue(TField &f, const TVariant &value);
    TVariant calcValue(const TField &f) const;
    TVariant lookupValue(const TField &f) const;
    void bindFields();
    void checkActive() const;
    void checkSynced() const;
    void rebuildView(std::optional<std::uint32_t> keepSlot);
    void parseFilter();
    bool passes(std::uint32_t slot);
    std::vector<SortKey> sortKeys() const;
    int compareSlots(std::uint32_t a, std::uint32_t b, const std::vector<SortKey> &keys) const;
    std::size_t sortedPosition(std::uint32_t slot) const;
    void placeSlot(std::uint32_t slot, bool isNew);
    void setPosition(int pos, bool fireScroll);
    void beginInsert(bool append);
    void setState(TDataSetState state);
    void markSynced();
    bool hasOrderOrFilter() const;
    int rowOfSlot(std::uint32_t slot) const;
    bool slotMatchesKey(std::uint32_t slot, const std::vector<TField *> &fields, const std::vector<TVariant> &values,
                        unsigned options) const;

    std::vector<std::unique_ptr<TField>> m_fields;
    std::vector<TField *> m_calcFields;
    std::shared_ptr<TRecordData> m_data;
    std::optional<TColumnStore> m_pendingStore;

    TDataSetState m_state = TDataSetState::dsInactive;
    std::vector<std::uint32_t> m_view;
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    std::uint64_t m_seenStructure = 0;
    std::uint64_t m_seenValues = 0;

    std::vector<TVariant> m_buffer;
    std::vector<bool> m_bufferAssigned;
    std::optional<std::uint32_t> m_editSlot;
    int m_insertPos = 0;
    bool m_modified = false;
    int m_disableCount = 0;
    bool m_controlsChanged = false;
    mutable std::vector<TVariant> m_calcBuffer;
    mutable bool m_inCalc = false;
    std::optional<std::uint32_t> m_candidate;

    QString m_indexFieldNames;
    QString m_indexName;
    std::vector<IndexDef> m_indexes;
    QString m_filterText;
    TFilterExpression m_filterExpr;
    bool m_filtered = false;
    bool m_filterParsed = true;
    bool m_includeBlobsInDelta = false;
    unsigned m_filterOptions = 0;
    std::vector<SortKey> m_activeKeys;
    std::optional<std::vector<TVariant>> m_rangeStart;
    std::optional<std::vector<TVariant>> m_rangeEnd;
};
