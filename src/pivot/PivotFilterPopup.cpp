#include "pivot/PivotFilterPopup.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TPivotFilterPopup::TPivotFilterPopup(const TPivotEngine &engine, int fieldIndex, QWidget *parent)
    : QDialog(parent), m_values(engine.uniqueValues(fieldIndex)), m_list(new QListWidget(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    const TPivotField &field = engine.field(fieldIndex);
    setWindowTitle(field.displayCaption());
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_buttons);

    m_all = new QListWidgetItem(QStringLiteral("(Mostrar Todos)"), m_list);
    m_all->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    for (int i = 0; i < m_values.size(); ++i) {
        auto *item = new QListWidgetItem(engine.valueText(fieldIndex, m_values[i]), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The position in m_values, which excludedValues() uses to get from the item back to its
        // key.
        item->setData(Qt::UserRole, i);
        item->setCheckState(field.passes(m_values[i]) ? Qt::Checked : Qt::Unchecked);
    }
    // Connected only after the list is filled, so the initial ticks do not call itemChanged();
    // updateOk() below then sets the first state once.
    connect(m_list, &QListWidget::itemChanged, this, &TPivotFilterPopup::itemChanged);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateOk();
}

QSet<TPivotKey> TPivotFilterPopup::excludedValues() const
{
    QSet<TPivotKey> out;
    for (int row = 1; row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        if (item->checkState() != Qt::Checked)
            out.insert(m_values[item->data(Qt::UserRole).toInt()]);
    }
    return out;
}

void TPivotFilterPopup::itemChanged(QListWidgetItem *item)
{
    if (m_updating)
        return;
    m_updating = true;
    if (item == m_all) {
        // A click on row 0 is copied to every value row.
        const Qt::CheckState state = m_all->checkState() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
        for (int row = 1; row < m_list->count(); ++row)
            m_list->item(row)->setCheckState(state);
    }
    m_updating = false;
    updateOk();
}

void TPivotFilterPopup::updateOk()
{
    int checked = 0;
    for (int row = 1; row < m_list->count(); ++row)
        if (m_list->item(row)->checkState() == Qt::Checked)
            ++checked;
    m_updating = true;
    // With 4 values, 0 ticked gives Unchecked, 2 PartiallyChecked and 4 Checked. An empty list
    // takes the first branch, so OK is disabled.
    m_all->setCheckState(checked == 0 ? Qt::Unchecked
                                      : (checked == m_list->count() - 1 ? Qt::Checked : Qt::PartiallyChecked));
    m_updating = false;
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(checked > 0);
}

#include "moc_PivotFilterPopup.cpp"
