#pragma once

// Keeps the user's place in a grid across a reload: the focused record, the selected records,
// the expanded group rows and the top row are stored by key (the grid's key field names) and
// found again afterwards through a key-to-row map of the reloaded data set, so records that
// moved are found at their new rows and records that disappeared are skipped.
//
//   TcxGridDBTableStatus status(grid);
//   status.Store();
//   dm->cdsClientes->Refresh();
//   status.Restore();

#include "data/Variant.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class TGridView;

struct TRecordInfo
{
    QString KeyValues; // the record identifier (key values as text, ";" between them)
    int ALevel = 0; // grid level of the row: the number of grouping columns for data rows
    std::vector<TVariant> GroupPath; // group rows: the values from the top group down
};

class TcxCustomGridStatus : public QObject
{
    Q_OBJECT

public:
    explicit TcxCustomGridStatus(QObject *parent = nullptr) : QObject(parent) {}

    bool LoadExpanded = true;
    bool LoadSelection = true;
    bool LoadFocusedRecord = true;
    bool LoadTopRecord = true;

    const std::vector<TRecordInfo> &GroupRecords() const { return m_groupRecords; }
    const std::vector<TRecordInfo> &SelectedRecords() const { return m_selectedRecords; }
    const std::optional<TRecordInfo> &FocusedRow() const { return m_focusedRow; }
    const std::optional<TRecordInfo> &TopRow() const { return m_topRow; }
    int SelStartItem = -1;
    int SelEndItem = -1;

    virtual void ClearStored();
    virtual void CollapseRows() = 0;
    virtual void StoreSelection() = 0;
    virtual void RestoreSelection() = 0;
    virtual void StoreFocused() = 0;
    virtual void RestoreFocused() = 0;
    virtual void StoreTopRow() = 0;
    virtual void RestoreTopRow() = 0;
    virtual void StoreExpanded() = 0;
    virtual void RestoreExpanded() = 0;
    virtual void Store();
    virtual void Restore();

protected:
    std::vector<TRecordInfo> m_groupRecords;
    std::vector<TRecordInfo> m_selectedRecords;
    std::optional<TRecordInfo> m_focusedRow;
    std::optional<TRecordInfo> m_topRow;
};

class TcxGridDBTableStatus : public TcxCustomGridStatus
{
    Q_OBJECT

public:
    // Raises "KeyFieldNames não configurado!" when the grid has no key field names.
    explicit TcxGridDBTableStatus(TGridView *view, QObject *parent = nullptr);

    TGridView *GridView() const { return m_view; }
    // The cursor row of a stored record in the reloaded data set, -1 when it is gone.
    int FindRecord(const TRecordInfo &info);

    void CollapseRows() override;
    void StoreSelection() override;
    void RestoreSelection() override;
    void StoreFocused() override;
    void RestoreFocused() override;
    void StoreTopRow() override;
    void RestoreTopRow() override;
    void StoreExpanded() override;
    void RestoreExpanded() override;
    void Restore() override;

private:
    TRecordInfo infoOf(int record) const;
    void buildKeyMap();

    QPointer<TGridView> m_view;
    QHash<QString, int> m_keyToRecord;
    bool m_keyMapBuilt = false;
};
