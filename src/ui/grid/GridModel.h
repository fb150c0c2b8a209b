#pragma once

// TGridModel shows a TGridDataController in a QTreeView: group rows (when columns are grouped)
// holding their sub-groups or data rows, one model column per grid column (the header moves and
// hides them). Check-box columns give their state in Qt::CheckStateRole ("1" ticked, "0" not, or
// a Boolean), image columns a decoded picture, memo columns their first line with the whole
// text as the cell hint, and the "#" column the row's position plus 1.

#include "GridDataController.h"

#include <QAbstractItemModel>
#include <QCache>
#include <QPixmap>

#include <functional>

class TGridModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles { RecordRole = Qt::UserRole + 1, GroupRole, IsGroupRole };

    explicit TGridModel(TGridDataController *controller, QObject *parent = nullptr);

    TGridDataController *Controller() const { return m_controller; }
    // Records for which this returns true are painted with the cancelled style (mid grey).
    std::function<bool(int record)> RegistroCancelado;
    // A screen's own look of a data cell (Qt::ForegroundRole, Qt::FontRole): a colour or a
    // font, or an invalid QVariant for the normal look.
    std::function<QVariant(int record, int column, int role)> EstiloCelula;
    // Records for which this returns true are drawn in bold (the font of EstiloCelula, when it
    // gives one, comes first).
    std::function<bool(int record)> RegistroNegrito;

    // The data set's cursor row of a data row, -1 for a group row.
    int RecordOf(const QModelIndex &index) const;
    const TGridGroup *GroupOf(const QModelIndex &index) const;
    // The index of a record's data row (column 0), invalid when it is filtered out.
    QModelIndex IndexOfRecord(int record, int column = 0) const;
    QModelIndex IndexOfGroup(const TGridGroup *group, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const TGridGroup *nodeOf(const QModelIndex &index) const; // the group whose children index lists
    QVariant recordData(int record, int column, int role) const;
    QVariant groupData(const TGridGroup &group, int column, int role) const;

    TGridDataController *m_controller;
    mutable QCache<int, QPixmap> m_images;
    bool m_resetting = false;
};
