#pragma once

// The header areas of the pivot grid: each area (filter, data, columns, rows, and the fields
// not placed) is a drop zone holding one chip per field. A chip is dragged to another zone, or
// to another position in its own; a click on it turns its sort order, and its arrow opens the
// filter of its values.

#include "pivot/PivotKey.h"

#include <QFrame>
#include <QList>
#include <QString>

class QHBoxLayout;
class QLabel;
class QToolButton;

class TPivotFieldChip : public QFrame
{
    Q_OBJECT

public:
    static QString mimeType() { return QStringLiteral("application/x-orbenta-pivot-field"); }

    TPivotFieldChip(const QString &name, const QString &caption, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    // Shows the sort arrow (dimensions) and marks a filtered field.
    void setSortIndicator(bool shown, TPivotSortOrder order);
    void setFiltered(bool filtered);
    QToolButton *filterButton() const { return m_filterButton; }

signals:
    void clicked(const QString &name);
    void filterRequested(const QString &name);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_name;
    QString m_caption;
    QLabel *m_label;
    QToolButton *m_filterButton;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_dragged = false;
};

class TPivotAreaZone : public QFrame
{
    Q_OBJECT

public:
    TPivotAreaZone(TPivotArea area, const QString &prompt, QWidget *parent = nullptr);

    TPivotArea area() const { return m_area; }
    void setChips(const QList<TPivotFieldChip *> &chips); // takes ownership; the old ones go
    const QList<TPivotFieldChip *> &chips() const { return m_chips; }
    TPivotFieldChip *chip(const QString &name) const;
    // Where a field dropped at `pos` lands: the number of chips left of it.
    int insertPosition(const QPoint &pos) const;

signals:
    void fieldDropped(const QString &name, TPivotArea area, int position);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    TPivotArea m_area;
    QHBoxLayout *m_layout;
    QLabel *m_prompt;
    QList<TPivotFieldChip *> m_chips;
};
