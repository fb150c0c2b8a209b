#pragma once

// The value filter of one pivot field: every distinct value of the source with a check box;
// the values left unticked are filtered out. OK stays disabled while nothing is ticked, so a
// filter never empties the pivot by mistake.

#include "pivot/PivotEngine.h"

#include <QDialog>

class QDialogButtonBox;
class QListWidget;
class QListWidgetItem;

class TPivotFilterPopup : public QDialog
{
    Q_OBJECT

public:
    TPivotFilterPopup(const TPivotEngine &engine, int fieldIndex, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    QDialogButtonBox *buttons() const { return m_buttons; }
    QSet<TPivotKey> excludedValues() const;

private:
    void itemChanged(QListWidgetItem *item);
    void updateOk();

    QList<TPivotKey> m_values;
    QListWidget *m_list;
    QListWidgetItem *m_all;
    QDialogButtonBox *m_buttons;
    bool m_updating = false;
};
