#pragma once

// TGridModel shows a TGridDataController in a QTreeView: group rows (when columns are grouped)
// holding their sub-groups or data rows, one model column per grid column (the header moves and
// hides them), and with a detail level one detail row under each data row that has one. Check-box columns give their state in Qt::CheckStateRole ("1" ticked, "0" not, or
// a Boolean), image columns a decoded picture, memo columns their first line with the whole
// text as the cell hint, and the "#" column the row's position plus 1.

#include "GridDataController.h"

#include <QAbstractItemModel>
#include <QCache>
#include <QPixmap>

#include <functional>
#include <memory>
#include <unordered_map>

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
    // A detail level: each data row for which this returns true holds one child row, the
    // detail row, on which the grid view lays the record's detail grid.
    std::function<bool(int record)> TemDetalhe;

    // Whether an index is a detail row, and the data row (record) it belongs to (-1 otherwise).
    bool EhDetalhe(const QModelIndex &index) const { return RegistroMestre(index) >= 0; }
    int RegistroMestre(const QModelIndex &index) const;
    // The detail row of a record (column 0), invalid when the record has none or is filtered out.
    QModelIndex IndexOfDetalhe(int record) const;
    // Tells the views that a detail row changed its height.
    void AtualizarDetalhe(int record);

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
    const TGridGroup *noDetalhe(int record) const;
    bool temDetalhe(const QModelIndex &index) const;

    mutable QCache<int, QPixmap> m_images;
    // The parent node of each record's detail row, made the first time it is asked for, and
    // the record of each such node; both are dropped at every reset.
    mutable std::unordered_map<int, std::unique_ptr<TGridGroup>> m_detalhes;
    mutable std::unordered_map<const TGridGroup *, int> m_mestres;
    bool m_resetting = false;
};
