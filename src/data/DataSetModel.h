#pragma once

// TDataSetModel shows any data set in a grid: one row per record of the cursor, one column per
// field (the visible fields, or the fields of a view), the display label as header. Editing a
// cell moves the cursor to its row, edits, writes the field and posts; a refused value leaves
// the record unchanged and is reported through lastError(), never thrown across the view.
//
//   TDataSetModel model(&ds);
//   tableView->setModel(&model);

#include "DataSet.h"

#include <QAbstractTableModel>

#include <vector>

class TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TDataSetModel(TDataSet *dataSet, QObject *parent = nullptr);

    // The columns shown, in order; the visible fields when never set.
    void setFields(const std::vector<TField *> &fields);
    const std::vector<TField *> &fields() const { return m_fields; }
    TField *fieldAt(int column) const;
    // The message of the last refused edit, empty after a successful one.
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    static QVariant toQVariant(const TVariant &value);
    static TVariant fromQVariant(const QVariant &value);

private:
    void reset();
    void visibleFields();

    TDataSet *m_dataSet;
    std::vector<TField *> m_fields;
    bool m_explicitFields = false;
    QString m_lastError;
};
