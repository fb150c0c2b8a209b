/*
 * Joins the pivot engine, the table model and the header zones into one widget. A change of field,
 * sort order or filter goes to the engine, then refresh() recalculates, rebuilds the chips and
 * redraws the table; expanding or collapsing skips the calculation and runs only refreshView().
 * The view's spans and column widths are derived from the model's matrix, so they are applied
 * again after each rebuild. Clicks on the expand boxes are caught on the viewport, using the same
 * rectangle the delegate paints.
 */
#include "pivot/PivotGrid.h"

#include "pivot/PivotAreaZone.h"
#include "pivot/PivotFilterPopup.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pixel sizes shared by the painting and by expandButtonRect(), so the box, its click area and the
// text beside it move together.
constexpr int IndentStep = 16;
constexpr int ButtonSize = 9;

// Paints the tree of the row values and the expand boxes of the header cells.
class TPivotCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int kind = index.data(TPivotGridModel::CellKindRole).toInt();
        if (kind != ckRowHeader && kind != ckColumnHeader) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int level = kind == ckRowHeader ? index.data(TPivotGridModel::LevelRole).toInt() : 0;
        const bool expandable = index.data(TPivotGridModel::ExpandableRole).toBool();
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With the text removed, the style draws just the background and the selection; the text
        // is drawn below at its own indent.
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        // The text beside the box, indented by the level in the tree of rows.
        const int indent = (kind == ckRowHeader ? level * IndentStep : 0) + (expandable ? ButtonSize + 8 : 4);
        const QRect full = option.rect;
        // An expandable row at level 2 starts its text at 2 * 16 + 9 + 8 = 49 pixels, after a box
        // that spans 36 to 45; a leaf at the same level starts at 36. Column headers ignore the
        // level, and without a box they keep a margin of 2.
        QRect textRect = full.adjusted(kind == ckRowHeader || expandable ? indent : 2, 0, -2, 0);
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(
            opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // The model's colour gives way to the highlight colour on selected cells, where it might
        // not be readable.
        if (const QVariant fg = index.data(Qt::ForegroundRole); fg.isValid() && !(opt.state & QStyle::State_Selected))
            painter->setPen(fg.value<QColor>());
        const Qt::Alignment align = kind == ckRowHeader ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
        painter->drawText(textRect, int(align), opt.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
        painter->restore();
        if (!expandable)
            return;
        const QRect box = TPivotGrid::expandButtonRect(full, level);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        painter->setBrush(option.palette.color(QPalette::Base));
        // A one-pixel outline is drawn one pixel wider and higher than its rectangle, so the
        // rectangle is reduced to keep the box at ButtonSize.
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        const int midY = box.center().y();
        const int midX = box.center().x();
        painter->drawLine(box.left() + 2, midY, box.right() - 2, midY);
        // The vertical stroke makes a plus of the minus, for a collapsed node.
        if (!index.data(TPivotGridModel::ExpandedRole).toBool())
            painter->drawLine(midX, box.top() + 2, midX, box.bottom() - 2);
        painter->restore();
    }
};

} // namespace

TPivotGrid::TPivotGrid(QWidget *parent)
    : QWidget(parent), m_model(new TPivotGridModel(&m_engine, this)), m_view(new QTableView(this)),
      m_areas(new QWidget(this)), m_expandAll(new QAction(QStringLiteral("Expandir Todos"), this)),
      m_collapseAll(new QAction(QStringLiteral("Recolher Todos"), this))
{
    // m_zones is indexed by the area's enum value. All five entries must be filled before the loop
    // below, which dereferences each one.
    m_zones[paFilter] = new TPivotAreaZone(paFilter, QStringLiteral("Solte campos de filtro aqui"), m_areas);
    m_zones[paNone] = new TPivotAreaZone(paNone, QStringLiteral("Campos disponíveis"), m_areas);
    m_zones[paData] = new TPivotAreaZone(paData, QStringLiteral("Solte campos de dados aqui"), m_areas);
    m_zones[paColumn] = new TPivotAreaZone(paColumn, QStringLiteral("Solte campos de coluna aqui"), m_areas);
    m_zones[paRow] = new TPivotAreaZone(paRow, QStringLiteral("Solte campos de linha aqui"), m_areas);
    auto *areas = new QGridLayout(m_areas);
    areas->setContentsMargins(0, 0, 0, 0);
    areas->setSpacing(2);
    areas->addWidget(m_zones[paFilter], 0, 0, 1, 2);
    areas->addWidget(m_zones[paNone], 0, 2);
    areas->addWidget(m_zones[paData], 1, 0);
    areas->addWidget(m_zones[paColumn], 1, 1, 1, 2);
    areas->addWidget(m_zones[paRow], 2, 0, 1, 3);
    areas->setColumnStretch(1, 1);
    for (TPivotAreaZone *zone : m_zones) {
        zone->setObjectName(QStringLiteral("zone%1").arg(int(zone->area())));
        // moveField() does not emit fieldsChanged(), so a move made from code stays silent and a
        // drop by the user is announced here, after the refresh.
        connect(zone, &TPivotAreaZone::fieldDropped, this, [this](const QString &name, TPivotArea area, int position) {
            moveField(name, area, position);
            emit fieldsChanged();
        });
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_areas);
    layout->addWidget(m_view, 1);

    // The model must be set before selectionModel() is connected below, because setModel() gives
    // the view a new selection model.
    m_view->setModel(m_model);
    m_view->setItemDelegate(new TPivotCellDelegate(m_view));
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    // Mouse events of a scroll area arrive at its viewport, so a filter on the view itself would
    // not see the clicks on the boxes.
    m_view->viewport()->installEventFilter(this);
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_view->addAction(m_expandAll);
    m_view->addAction(m_collapseAll);
    connect(m_expandAll, &QAction::triggered, this, &TPivotGrid::expandAll);
    connect(m_collapseAll, &QAction::triggered, this, &TPivotGrid::collapseAll);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TPivotGrid::selectionChanged);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, &TPivotGrid::sectionResized);
    // Double clicks on headers are ignored. On a data cell the nodes are emitted first, then the
    // source rows behind them.
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.data(TPivotGridModel::CellKindRole).toInt() != ckData)
            return;
        emit cellDoubleClicked(index.data(TPivotGridModel::RowNodeRole).toInt(),
                               index.data(TPivotGridModel::ColumnNodeRole).toInt(),
                               index.data(TPivotGridModel::DataPosRole).toInt());
        emit drillDownRequested(sourceRowsAt(index));
    });
    refreshChips();
}

// The box is 4 pixels from the left edge plus 16 per level, centred vertically: in a cell starting
// at x = 0, level 1 puts it at x = 20. Both paint() and eventFilter() use this, so a change here
// moves the drawing and the click area alike.
QRect TPivotGrid::expandButtonRect(const QRect &cell, int level)
{
    return QRect(cell.left() + 4 + level * IndentStep, cell.center().y() - ButtonSize / 2, ButtonSize, ButtonSize);
}

// Only hands the source to the engine; call refresh() afterwards to calculate and show it.
void TPivotGrid::setSource(const QAbstractItemModel *model, int role)
{
    m_engine.setSource(model, role);
}

// The calculation comes first, since the chips and the matrix are both read from the engine.
void TPivotGrid::refresh()
{
    m_engine.calculate();
    refreshChips();
    refreshView();
}

// Enough when just the expansion state changed. The model goes first because the spans and widths
// are read from its new matrix.
void TPivotGrid::refreshView()
{
    m_model->refresh();
    applySpans();
    applyWidths();
}

void TPivotGrid::applySpans()
{
    // The view keeps its spans when the model is reset, so those of the previous matrix have to go
    // first.
    m_view->clearSpans();
    const TPivotMatrix &m = m_model->matrix();
    for (int r = 0; r < m.rowCount(); ++r)
        for (int c = 0; c < m.columnCount(); ++c) {
            const TPivotMatrixCell &cell = m.cell(r, c);
            if (cell.kind != ckCovered && (cell.rowSpan > 1 || cell.columnSpan > 1))
                m_view->setSpan(r, c, cell.rowSpan, cell.columnSpan);
        }
}

void TPivotGrid::applyWidths()
{
    // setColumnWidth() triggers sectionResized(); the flag stops these widths from being stored as
    // if the user had dragged them.
    m_applyingWidths = true;
    const TPivotMatrix &m = m_model->matrix();
    m_view->resizeColumnToContents(0);
    // The tree column fits its contents plus one indent step, between 120 and 420 pixels: contents
    // of 90 give 106, raised to 120.
    m_view->setColumnWidth(0, std::clamp(m_view->columnWidth(0) + IndentStep, 120, 420));
    const std::vector<int> &dataFields = m_engine.dataFields();
    for (int c = 1; c < m.columnCount(); ++c) {
        // From column 1 on, the data fields repeat in order: with two of them, columns 1, 2, 3 and
        // 4 take fields 0, 1, 0 and 1. With no data fields the divisor is 1 instead of 0, and the
        // width falls back to 100.
        const int pos = (c - 1) % std::max<int>(int(dataFields.size()), 1);
        const int width = pos < int(dataFields.size()) ? m_engine.field(dataFields[pos]).width : 0;
        m_view->setColumnWidth(c, width > 0 ? width : 100);
    }
    m_applyingWidths = false;
}

// Stores a dragged width in the data field the column belongs to, by the same cycle as
// applyWidths(). With two data fields, dragging column 5 sets field (5 - 1) % 2 = 0, and the other
// columns of that field follow at the next applyWidths(). The tree column has no field, so its
// width is not kept.
void TPivotGrid::sectionResized(int column, int, int newSize)
{
    if (m_applyingWidths || column < 1)
        return;
    const std::vector<int> &dataFields = m_engine.dataFields();
    if (dataFields.empty())
        return;
    m_engine.setFieldWidth(dataFields[(column - 1) % dataFields.size()], newSize);
}

// Builds new chips from the engine's current fields, leaving out the invisible ones. Called after
// each calculation and when user sorting is switched, as the chips carry the sort order and the
// filter mark.
void TPivotGrid::refreshChips()
{
    std::array<QList<TPivotFieldChip *>, 5> chips;
    for (int area = paNone; area <= paFilter; ++area) {
        for (int i : m_engine.areaFields(TPivotArea(area))) {
            const TPivotField &f = m_engine.field(i);
            if (!f.visible)
                continue;
            auto *chip = new TPivotFieldChip(f.name, f.displayCaption());
            const bool dimension = area == paRow || area == paColumn;
            // Sorting by click works on row and column fields alone, the same condition
            // chipClicked() checks.
            chip->setSortIndicator(dimension && m_userSorting, f.sortOrder);
            chip->setFiltered(f.hasFilter());
            if (!f.hint.isEmpty())
                chip->setToolTip(f.hint);
            chip->filterButton()->setVisible(area != paData);
            connect(chip, &TPivotFieldChip::clicked, this, &TPivotGrid::chipClicked);
            connect(chip, &TPivotFieldChip::filterRequested, this, &TPivotGrid::filterRequested);
            chips[area].append(chip);
        }
    }
    // Runs over every area, so one that lost its last field receives an empty list.
    for (int area = paNone; area <= paFilter; ++area)
        m_zones[area]->setChips(chips[area]);
}

void TPivotGrid::setAreasVisible(bool visible)
{
    m_areasVisible = visible;
    m_areas->setVisible(visible);
}

void TPivotGrid::setCellStyle(std::function<void(const TPivotMatrixCell &, TPivotCellStyle &)> style)
{
    m_model->setCellStyle(std::move(style));
}

// An unknown name is ignored. Recalculates at once, but leaves it to the caller to emit
// fieldsChanged().
void TPivotGrid::moveField(const QString &name, TPivotArea area, int position)
{
    const int index = m_engine.indexOfField(name);
    if (index < 0)
        return;
    m_engine.moveField(index, area, position);
    refresh();
}

// Reverses the sort order of a row or column field; chips in other areas, or any chip while user
// sorting is off, do nothing.
void TPivotGrid::chipClicked(const QString &name)
{
    const int index = m_engine.indexOfField(name);
    if (index < 0 || !m_userSorting)
        return;
    const TPivotField &f = m_engine.field(index);
    if (f.area != paRow && f.area != paColumn)
        return;
    m_engine.setFieldSortOrder(index, f.sortOrder == soAscending ? soDescending : soAscending);
    refresh();
    emit fieldsChanged();
}

// Returns nullptr for an unknown field. The popup deletes itself once closed, so the caller must
// not keep the pointer beyond that. Cancelling leaves the current filter as it was.
TPivotFilterPopup *TPivotGrid::createFilterPopup(const QString &name)
{
    const int index = m_engine.indexOfField(name);
    if (index < 0)
        return nullptr;
    auto *popup = new TPivotFilterPopup(m_engine, index, this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    connect(popup, &QDialog::accepted, this, [this, popup, name] {
        applyFilter(name, popup->excludedValues());
        emit fieldsChanged();
    });
    return popup;
}

void TPivotGrid::filterRequested(const QString &name)
{
    // open() returns at once; the result arrives through the accepted connection made in
    // createFilterPopup().
    if (TPivotFilterPopup *popup = createFilterPopup(name))
        popup->open();
}

void TPivotGrid::applyFilter(const QString &name, const QSet<TPivotKey> &excluded)
{
    const int index = m_engine.indexOfField(name);
    if (index < 0)
        return;
    // Replaces the field's filter with the set of values to leave out, not those to keep.
    m_engine.setFieldFilter(index, ftExcluded, excluded);
    refresh();
}

// Cells without an expand box are ignored. The kind of header decides which axis the node belongs
// to, and the roles are read before refreshView() resets the model and invalidates the index.
void TPivotGrid::toggleExpanded(const QModelIndex &index)
{
    if (!index.data(TPivotGridModel::ExpandableRole).toBool())
        return;
    const int kind = index.data(TPivotGridModel::CellKindRole).toInt();
    const bool expanded = index.data(TPivotGridModel::ExpandedRole).toBool();
    if (kind == ckRowHeader)
        m_engine.setExpanded(axRows, index.data(TPivotGridModel::RowNodeRole).toInt(), !expanded);
    else if (kind == ckColumnHeader)
        m_engine.setExpanded(axColumns, index.data(TPivotGridModel::ColumnNodeRole).toInt(), !expanded);
    refreshView();
}

// Both axes are changed before the single redraw.
void TPivotGrid::expandAll()
{
    m_engine.expandAll(axRows);
    m_engine.expandAll(axColumns);
    refreshView();
}

void TPivotGrid::collapseAll()
{
    m_engine.collapseAll(axRows);
    m_engine.collapseAll(axColumns);
    refreshView();
}

// Catches a left press on an expand box and consumes it, so the click does not also select the
// cell. Any other event goes on to the view.
bool TPivotGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = m_view->indexAt(pos);
        if (mouse->button() == Qt::LeftButton && index.data(TPivotGridModel::ExpandableRole).toBool()) {
            const int kind = index.data(TPivotGridModel::CellKindRole).toInt();
            // As in paint(), column headers place their box at level 0 whatever their own level.
            const int level = kind == ckRowHeader ? index.data(TPivotGridModel::LevelRole).toInt() : 0;
            // Two extra pixels on each side turn the 9 pixel box into a 13 pixel target.
            if (expandButtonRect(m_view->visualRect(index), level).adjusted(-2, -2, 2, 2).contains(pos)) {
                toggleExpanded(index);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Maps a cell to the pair of row and column nodes used for drilling down. A header pairs its own
// node with 0 on the other axis: a row header of node 7 gives {7, 0}, and the corner gives {0, 0}.
// Other kinds give {-1, -1}.
QPair<int, int> TPivotGrid::cellNodes(const QModelIndex &index) const
{
    const int row = index.data(TPivotGridModel::RowNodeRole).toInt();
    const int column = index.data(TPivotGridModel::ColumnNodeRole).toInt();
    switch (index.data(TPivotGridModel::CellKindRole).toInt()) {
    case ckData: return {row, column};
    case ckRowHeader: return {row, 0};
    case ckColumnHeader:
    case ckDataHeader: return {0, column};
    case ckCorner: return {0, 0};
    default: return {-1, -1};
    }
}

QList<int> TPivotGrid::sourceRowsAt(const QModelIndex &index) const
{
    const auto [row, column] = cellNodes(index);
    return m_engine.drillDown(row, column);
}

// Selected headers count as well as data cells. All pairs go to the engine in one call instead of
// one call per cell.
QList<int> TPivotGrid::selectedSourceRows() const
{
    QList<QPair<int, int>> cells;
    for (const QModelIndex &index : m_view->selectionModel()->selectedIndexes())
        cells.append(cellNodes(index));
    return m_engine.drillDown(cells);
}

#include "moc_PivotGrid.cpp"
