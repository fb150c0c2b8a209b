/*
 * Shows pivot fields as small frames in a row and turns mouse gestures on them into signals. A
 * left press on a chip ends either as a click, when it is released inside the chip without moving
 * far, or as a drag that carries the field name in UTF-8. A zone that takes the drop works out the
 * position among its own chips and emits fieldDropped; it does not move any chip itself. The new
 * arrangement arrives through setChips(), which replaces the whole row.
 */
#include "pivot/PivotAreaZone.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>

// --- TPivotFieldChip -------------------------------------------------------------------------------

TPivotFieldChip::TPivotFieldChip(const QString &name, const QString &caption, QWidget *parent)
    : QFrame(parent), m_name(name), m_caption(caption), m_label(new QLabel(caption, this)),
      m_filterButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("chip_") + name);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setCursor(Qt::OpenHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 1, 1);
    layout->setSpacing(2);
    layout->addWidget(m_label);
    m_filterButton->setArrowType(Qt::DownArrow);
    m_filterButton->setAutoRaise(true);
    m_filterButton->setFixedSize(16, 16);
    m_filterButton->setToolTip(QStringLiteral("Filtrar valores"));
    layout->addWidget(m_filterButton);
    connect(m_filterButton, &QToolButton::clicked, this, [this] { emit filterRequested(m_name); });
}

// The text is rebuilt from m_caption on each call, so arrows do not pile up when the order
// changes. With `shown` false the order is ignored.
void TPivotFieldChip::setSortIndicator(bool shown, TPivotSortOrder order)
{
    QString text = m_caption;
    if (shown)
        text += order == soDescending ? QStringLiteral(" \u25BC") : QStringLiteral(" \u25B2");
    m_label->setText(text);
}

void TPivotFieldChip::setFiltered(bool filtered)
{
    QFont f = m_label->font();
    f.setItalic(filtered);
    m_label->setFont(f);
    m_filterButton->setToolTip(filtered ? QStringLiteral("Filtrar valores (filtro ativo)")
                                        : QStringLiteral("Filtrar valores"));
}

void TPivotFieldChip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_dragged = false;
        m_pressPos = event->position().toPoint();
    }
    QFrame::mousePressEvent(event);
}

void TPivotFieldChip::mouseMoveEvent(QMouseEvent *event)
{
    // A move becomes a drag only past the platform's start distance, so a slightly shaky click
    // still counts as a click. m_dragged also keeps later moves of the same press from starting a
    // second drag.
    if (!m_pressed || m_dragged
        || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Set before exec(), which runs its own event loop until the drop: events handled in there,
    // and a release afterwards, must already see a drag and not a click.
    m_dragged = true;
    auto *mime = new QMimeData;
    mime->setData(mimeType(), m_name.toUtf8());
    // The drop rebuilds the chips and may delete this one while the drag still runs, so the drag
    // belongs to the zone, which stays, and nothing of the chip is used afterwards.
    auto *drag = new QDrag(parentWidget() ? static_cast<QObject *>(parentWidget()) : this);
    drag->setMimeData(mime);
    drag->setPixmap(grab());
    // The press point is in chip coordinates, as is the grabbed picture, so the picture stays
    // under the cursor where the chip was taken.
    drag->setHotSpot(m_pressPos);
    drag->exec(Qt::MoveAction);
    drag->deleteLater();
}

void TPivotFieldChip::mouseReleaseEvent(QMouseEvent *event)
{
    // Worked out before m_pressed is cleared. The signal goes out as the last step, because a slot
    // may rebuild the chips and this one should not be touched after that.
    const bool click =
        m_pressed && !m_dragged && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QFrame::mouseReleaseEvent(event);
    if (click)
        emit clicked(m_name);
}

// --- TPivotAreaZone --------------------------------------------------------------------------------

TPivotAreaZone::TPivotAreaZone(TPivotArea area, const QString &prompt, QWidget *parent)
    : QFrame(parent), m_area(area), m_layout(new QHBoxLayout(this)), m_prompt(new QLabel(prompt, this))
{
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(26);
    m_layout->setContentsMargins(3, 2, 3, 2);
    m_layout->setSpacing(3);
    m_prompt->setEnabled(false);
    m_layout->addWidget(m_prompt);
    m_layout->addStretch(1);
}

// The old chips are hidden at once but deleted later, since this may run inside a signal or a drag
// of one of them. The new list must not hold a chip of the old one, which is already due for
// deletion.
void TPivotAreaZone::setChips(const QList<TPivotFieldChip *> &chips)
{
    for (TPivotFieldChip *old : m_chips) {
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_chips = chips;
    // Inserting at the chip's own index keeps the chips ahead of the prompt and the stretch, which
    // stay at the end of the layout.
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setParent(this);
        m_layout->insertWidget(i, m_chips[i]);
        m_chips[i]->show();
    }
    m_prompt->setVisible(m_chips.isEmpty());
}

TPivotFieldChip *TPivotAreaZone::chip(const QString &name) const
{
    for (TPivotFieldChip *c : m_chips)
        if (c->name() == name)
            return c;
    return nullptr;
}

int TPivotAreaZone::insertPosition(const QPoint &pos) const
{
    // With chip centres at x 20, 60 and 100, a drop at x 70 gives 2, between the second and the
    // third.
    int position = 0;
    for (TPivotFieldChip *c : m_chips)
        if (c->geometry().center().x() < pos.x())
            ++position;
    return position;
}

void TPivotAreaZone::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(TPivotFieldChip::mimeType()))
        event->acceptProposedAction();
}

void TPivotAreaZone::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(TPivotFieldChip::mimeType()))
        event->acceptProposedAction();
}

void TPivotAreaZone::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(TPivotFieldChip::mimeType()))
        return;
    const QString name = QString::fromUtf8(event->mimeData()->data(TPivotFieldChip::mimeType()));
    // With chips A, B, C, dropping A between B and C gives 2; A itself stood before that point, so
    // 1 is sent and the order becomes B, A, C.
    int position = insertPosition(event->position().toPoint());
    // Positions count the fields without the one moved.
    if (const TPivotFieldChip *own = chip(name); own && m_chips.indexOf(own) < position)
        --position;
    event->acceptProposedAction();
    emit fieldDropped(name, m_area, position);
}

#include "moc_PivotAreaZone.cpp"
