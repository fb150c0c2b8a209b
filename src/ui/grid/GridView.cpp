// One file, though long: TGridView with the small widgets only it uses (footer, hand-painted cell
// delegate, scroll bars, grouped tree, Ctrl+A), which share its column layout and selection at
// every step. The layout, the model and the filter panel's rules are in their own units.

#include "GridView.h"

#include "GridLayout.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

// Ctrl+A in a grid that selects several rows selects them all, before any window shortcut on
// the same keys takes them (the music module's "Abrir programação").
class TSelecionarTudo : public QObject
{
public:
    using QObject::QObject;

protected:
    // Qt sends ShortcutOverride before it looks for a shortcut. Accepting it makes the keys arrive
    // as an ordinary key press, which the item view answers by selecting all. Other selection
    // modes let the event through, so a window shortcut still works there. The cast requires that
    // this filter is installed on item views only.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride
            && static_cast<QKeyEvent *>(event)->matches(QKeySequence::SelectAll)) {
            auto *view = static_cast<QAbstractItemView *>(watched);
            const auto modo = view->selectionMode();
            if (modo == QAbstractItemView::ExtendedSelection || modo == QAbstractItemView::MultiSelection) {
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The footer under the grid: each visible column's summary text, aligned with its section.
class TGridFooter : public QWidget
{
public:
    // The height is fixed at one text line plus 8 pixels, so the layout gives the remaining space
    // to the rows.
    TGridFooter(TGridView *grid) : QWidget(grid), m_grid(grid) { setFixedHeight(fontMetrics().height() + 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QHeaderView *header = m_grid->Header();
        // Distance from the footer's left edge to the viewport's, both measured in the grid. A
        // view with a one-pixel frame gives 1, and without it the boxes would stand one pixel off
        // their columns.
        const int offset = m_grid->View().viewport()->mapTo(m_grid, QPoint(0, 0)).x() - mapTo(m_grid, QPoint(0, 0)).x();
        const TGridDataController &c = m_grid->Controller();
        for (int col = 0; col < c.ColumnCount(); ++col) {
            if (header->isSectionHidden(col) || !c.Column(col).summary)
                continue;
            // The section's viewport position already includes horizontal scrolling, so a column
            // scrolled out to the left gets a negative x and is clipped.
            const QRect r(offset + header->sectionViewportPosition(col), 0, header->sectionSize(col), height());
            p.setPen(palette().color(QPalette::Mid));
            // drawRect paints one pixel beyond the rectangle's width. A section 100 wide is
            // reduced to a rectangle 97 wide starting at 1, which covers pixels 1 to 98 and leaves
            // one free on both sides.
            p.drawRect(r.adjusted(1, 1, -2, -2));
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, c.TextoSumario(col));
        }
    }

private:
    TGridView *m_grid;
};

// The cells of the grid, painted by hand because opening a consult paints a few hundred of them:
// - text cells on one line with the painter (selection, colour, alignment, "…" when the text is
//   wider than the cell), measured at most once, without the style's multi-line text layout;
// - check-box cells as the style's indicator, drawn once per look into a pixmap and then copied;
// - in the table, the grid lines as one-pixel fills along each cell's right and bottom edges, in
//   the style's grid colour (where QTableView would stroke them, pixel by pixel, across the
//   viewport).
// Group rows and images go to the styled delegate.
class TGridCellDelegate : public QStyledItemDelegate
{
public:
    TGridCellDelegate(const TGridDataController &controller, bool gridLines, QObject *parent)
        : QStyledItemDelegate(parent), m_controller(controller), m_gridLines(gridLines)
    {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_gridLines) {
            paintCell(p, option, index);
            return;
        }
        // The cell is painted one pixel smaller in both directions, so a cell of 100 by 20 has 99
        // by 19 for its content. The lines then go on the full rectangle, after the content.
        QStyleOptionViewItem cell(option);
        cell.rect.adjust(0, 0, -1, -1);
        paintCell(p, cell, index);
        const QColor grid = gridColor(option);
        const QRect &r = option.rect;
        if (option.direction == Qt::RightToLeft)
            p->fillRect(QRect(r.left(), r.top(), 1, r.height()), grid);
        else
            p->fillRect(QRect(r.right(), r.top(), 1, r.height()), grid);
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), grid);
    }

private:
    static QPalette::ColorGroup colorGroup(const QStyleOptionViewItem &option)
    {
        // Disabled takes precedence over the window's activation: a disabled grid in the active
        // window still gets the disabled colours.
        return !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
               : (option.state & QStyle::State_Active) ? QPalette::Active
                                                       : QPalette::Inactive;
    }

    static QStyle *styleOf(const QStyleOptionViewItem &option)
    {
        // An option may come without a widget; the application's style then stands in.
        return option.widget ? option.widget->style() : QApplication::style();
    }

    // The style's grid colour, asked again only when the palette or the style changes.
    QColor gridColor(const QStyleOptionViewItem &option) const
    {
        const QStyle *style = styleOf(option);
        // The style is compared by address and the palette by its cache key, so an ordinary cell
        // costs two comparisons instead of a style query.
        if (style != m_gridStyle || option.palette.cacheKey() != m_gridPalette) {
            m_gridStyle = style;
            m_gridPalette = option.palette.cacheKey();
            m_grid = QColor::fromRgba(QRgb(style->styleHint(QStyle::SH_Table_GridLineColor, &option, option.widget)));
        }
        return m_grid;
    }

    void paintCell(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        // Paints from back to front: selection or cell background, then the check box or the text.
        // Group rows and images leave early for the base class, which paints their background as
        // well.
        const int column = index.column();
        // Only a grouped grid has group rows.
        const bool grouped = !m_controller.Root().groups.empty();
        // The range test comes first because Column(column) is read below. In an ungrouped grid
        // the model is not asked whether the cell is a group row, which saves one data call per
        // cell.
        if (column < 0 || column >= m_controller.ColumnCount()
            || (grouped && index.data(TGridModel::IsGroupRole).toBool())) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const TGridEditorKind kind = m_controller.Column(column).editor;
        if (kind == TGridEditorKind::geImagem) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = colorGroup(option);
        // A cell style's background (a consult's colours), with the text in the contrasting colour.
        QColor fundo;
        // A selected cell ignores its own background, so the selection stays recognisable across
        // the row.
        if (!selected)
            if (const QVariant bg = index.data(Qt::BackgroundRole); bg.canConvert<QBrush>())
                fundo = qvariant_cast<QBrush>(bg).color();
        if (selected)
            p->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        else if (fundo.isValid())
            p->fillRect(option.rect, fundo);
        // The check box is drawn after the background, since its cached pixmap is transparent
        // around the indicator.
        if (kind == TGridEditorKind::geCheckBox) {
            paintCheck(p, option, index);
            return;
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            return;
        // The text colour is decided in steps, later ones winning: the palette's, black or white
        // against a cell background, then the model's foreground when the row is not selected. The
        // result is finally adjusted for contrast with the background actually painted.
        QColor color = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        // Lightness runs from 0 to 255: a background of 200 gets black text, one of 128 or less
        // gets white.
        if (fundo.isValid())
            color = fundo.lightness() > 128 ? QColor(Qt::black) : QColor(Qt::white);
        if (!selected)
            if (const QVariant fg = index.data(Qt::ForegroundRole); fg.canConvert<QBrush>())
                color = qvariant_cast<QBrush>(fg).color();
        // A screen's colour chosen for a light grid (navy for recorded songs) stays readable on
        // a dark skin's, in its own hue.
        color = TGridView::CorLegivel(
            color,
            fundo.isValid() ? fundo : option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base));
        // Four pixels are kept free at both sides, so a cell 100 wide has 92 for its text.
        const QRect r = option.rect.adjusted(4, 0, -4, 0);
        // A screen's own font of the cell (bold rows), on the view's font otherwise.
        std::optional<QFont> fonteCelula;
        std::optional<QFontMetrics> metricaCelula;
        if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>()) {
            // Attributes that the cell's font does not set, such as the size, are taken from the
            // view's font. The metrics must come from the combined font, because bold text is
            // wider than the view's normal text.
            fonteCelula = qvariant_cast<QFont>(f).resolve(option.font);
            metricaCelula.emplace(*fonteCelula);
        }
        const QFont &cellFont = fonteCelula ? *fonteCelula : option.font;
        const QFontMetrics &fm = metricaCelula ? *metricaCelula : option.fontMetrics;
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        QString shown = text;
        // Stays 0 for a text that is not measured. That is harmless because only left-aligned text
        // skips the measuring, and its x does not use the width. With a widest glyph of 20 and 92
        // pixels available, 4 characters (80) are drawn directly and 5 (100) are measured.
        int width = 0;
        // A text that surely fits is not measured (the widest glyph times its length).
        const bool fits =
            !(align & (Qt::AlignRight | Qt::AlignHCenter)) && qsizetype(fm.maxWidth()) * text.size() <= r.width();
        if (!fits) {
            width = fm.horizontalAdvance(text);
            if (width > r.width()) {
                // The shortened text is measured again, since right and centre alignment need the
                // width of what is really drawn.
                shown = fm.elidedText(text, Qt::ElideRight, r.width());
                width = fm.horizontalAdvance(shown);
            }
        }
        int x = r.left();
        // QRect::right() is left + width - 1, hence the + 1. With left 4 and width 92, right() is
        // 95; a text 30 wide starts at 66 and fills up to pixel 95.
        if (align & Qt::AlignRight)
            x = r.right() + 1 - width;
        else if (align & Qt::AlignHCenter)
            x = r.left() + (r.width() - width) / 2;
        // drawText with a point takes the baseline, not the top. In a cell 20 high, a font of
        // height 14 and ascent 11 gives 3 + 11, a baseline 14 below the top.
        const int y = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
        // Pen and font put back by hand: a full save/restore of the painter per cell costs more.
        const QPen pen = p->pen();
        std::optional<QFont> font;
        // The font is changed only when it differs, and only then is the old one kept for putting
        // back.
        if (p->font() != cellFont) {
            font = p->font();
            p->setFont(cellFont);
        }
        p->setPen(color);
        p->drawText(QPoint(x, y), shown);
        p->setPen(pen);
        if (font)
            p->setFont(*font);
    }

    // The indicator where the style's item view puts it, drawn once per look (state, size,
    // palette, style, pixel ratio) and copied afterwards.
    void paintCheck(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        const QVariant value = index.data(Qt::CheckStateRole);
        // Without a check state only the background painted by the caller remains.
        if (!value.isValid())
            return;
        const auto checkState = static_cast<Qt::CheckState>(value.toInt());
        // The on, off and undecided bits come from the model's value alone. Focus is removed so
        // that the focused cell shares the pixmap of its neighbours; the other state bits remain
        // and give looks of their own.
        QStyle::State state =
            option.state & ~(QStyle::State_HasFocus | QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        state |= checkState == Qt::Checked            ? QStyle::State_On
                 : checkState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                      : QStyle::State_Off;
        QStyle *style = styleOf(option);
        const qreal dpr = p->device() ? p->device()->devicePixelRatio() : 1.0;
        // The key holds the cell's size, not its position, so cells of one column and look share
        // an entry wherever they are.
        const TCheckKey key{uint(state), option.rect.size(), option.direction, dpr, option.palette.cacheKey(), style};
        std::vector<TCheck> &checks = checkCache();
        auto it = std::find_if(checks.begin(), checks.end(), [&](const TCheck &c) { return c.key == key; });
        QPixmap pixmap;
        // An entry can outlive its pixmap, because QPixmapCache drops pixmaps when it is full. The
        // lookup then fails, the code below draws the indicator again and replaces this same
        // entry. An empty entry needs no pixmap and counts as a hit.
        if (it != checks.end() && (it->empty || QPixmapCache::find(it->pixmap, &pixmap))) {
            if (!it->empty)
                p->drawPixmap(option.rect.topLeft() + it->offset, pixmap);
            return;
        }
        // The check box column shows no text nor decoration, so where the indicator goes within
        // the cell depends on the cell's size and direction only.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, option.widget);
        // The position is stored relative to the cell: an indicator at (203, 43) in a cell at
        // (200, 40) gives (3, 3), which holds for cells elsewhere too.
        TCheck c{key, check.topLeft() - option.rect.topLeft(), {}, !check.isValid()};
        if (check.isValid()) {
            // The pixmap is sized in device pixels: 16 by 16 at a ratio of 1.5 becomes 24 by 24.
            // Setting the ratio lets the style go on drawing in logical units.
            pixmap = QPixmap(check.size() * dpr);
            pixmap.setDevicePixelRatio(dpr);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            // The painter works inside the pixmap, so the indicator is moved to its origin; the
            // offset brings it back into the cell when copied.
            opt.rect = QRect(QPoint(0, 0), check.size());
            opt.state = state;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &opt, &painter, option.widget);
            // Painting has to end before the pixmap is handed to the cache and drawn from.
            painter.end();
            c.pixmap = QPixmapCache::insert(pixmap);
            p->drawPixmap(option.rect.topLeft() + c.offset, pixmap);
        }
        if (it != checks.end())
            *it = std::move(c);
        else {
            // At most 16 looks are kept, the oldest entry leaving first, which keeps the linear
            // search short.
            if (checks.size() >= 16)
                checks.erase(checks.begin());
            checks.push_back(std::move(c));
        }
    }

    // Whatever changes the indicator's look or place must be part of this key; otherwise a cell
    // would be given another look's pixmap. The default comparison covers all the fields, the
    // style by address.
    struct TCheckKey
    {
        uint state;
        QSize size;
        Qt::LayoutDirection direction;
        qreal dpr;
        qint64 palette;
        const QStyle *style;
        bool operator==(const TCheckKey &) const = default;
    };
    struct TCheck
    {
        TCheckKey key;
        QPoint offset;
        QPixmapCache::Key pixmap; // in the program's pixmap cache
        bool empty = false; // the style gives no indicator
    };

    // Shared by the grids of the program (painting happens in the GUI thread only), the
    // pixmaps held by QPixmapCache: a consult opened again finds its indicators drawn.
    static std::vector<TCheck> &checkCache()
    {
        static std::vector<TCheck> checks;
        return checks;
    }

    // Refers to the grid's own member. The delegate belongs to a view that is destroyed after that
    // member, so no cell may be painted in between; the grid's destructor takes the model away
    // from the views for that reason.
    const TGridDataController &m_controller;
    bool m_gridLines;
    // These three cache the grid colour and its origin; they are mutable because painting is
    // const.
    mutable const QStyle *m_gridStyle = nullptr;
    mutable qint64 m_gridPalette = 0;
    mutable QColor m_grid;
};

// The table's scroll bars. At rest (no pointer over it, nothing pressed) a scroll bar looks the
// same for the same size, range, position, state, palette and style: that look is drawn once
// into the program's pixmap cache and copied afterwards. Fusion fills the whole length of the
// bar with gradients, which the raster engine splits over its thread pool, so a grid opened
// again at the same size no longer waits for those threads. Hovered, pressed or transient
// scroll bars are drawn by the style as usual.
class TGridScrollBar : public QScrollBar
{
public:
    TGridScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QStyle *s = style();
        // A button held down anywhere counts as activity, not only one pressed on this bar.
        if (underMouse() || isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton
            || s->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
            QScrollBar::paintEvent(event);
            return;
        }
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        // All parts are drawn and none is marked active, which is the resting look the cache
        // stands for.
        opt.subControls = QStyle::SC_All;
        opt.activeSubControls = QStyle::SC_None;
        const qreal dpr = devicePixelRatio();
        // The key must name whatever the drawing depends on, or a bar would show a stale slider.
        // The range values are joined with commas so that 1,23 and 12,3 stay different. The two
        // direction flags share one number: 2 for upside down plus 1 for right to left, so both
        // give 3.
        const QString key = QStringLiteral("orbenta-grid-scrollbar-%1-%2x%3-%4-%5-%6-%7-%8-%9")
                                .arg(quintptr(s), 0, 16)
                                .arg(width())
                                .arg(height())
                                .arg(uint(opt.state))
                                .arg(opt.palette.cacheKey())
                                .arg(QStringLiteral("%1,%2,%3,%4,%5,%6")
                                         .arg(opt.minimum)
                                         .arg(opt.maximum)
                                         .arg(opt.sliderPosition)
                                         .arg(opt.sliderValue)
                                         .arg(opt.pageStep)
                                         .arg(opt.singleStep))
                                .arg(int(opt.upsideDown) * 2 + int(opt.direction == Qt::RightToLeft))
                                .arg(dpr)
                                .arg(int(opt.orientation));
        QPixmap pixmap;
        if (!QPixmapCache::find(key, &pixmap)) {
            // Drawn at device resolution on a transparent ground. The local pixmap is the one
            // painted below, so the bar appears even when the cache does not accept it.
            pixmap = QPixmap(size() * dpr);
            pixmap.setDevicePixelRatio(dpr);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            s->drawComplexControl(QStyle::CC_ScrollBar, &opt, &painter, this);
            painter.end();
            QPixmapCache::insert(key, pixmap);
        }
        QPainter p(this);
        p.drawPixmap(0, 0, pixmap);
    }
};

// Builds the grid with the table alone; the tree and the filter panel are added when first needed.
// The order matters: the scroll bars are replaced before the footer connects to them, the footer
// exists before conectarRodape uses it, and the selection is connected after the model is set.
TGridView::TGridView(QWidget *parent) : QWidget(parent)
{
    m_model = new TGridModel(&m_controller, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("Table"));
    m_table->setVerticalScrollBar(new TGridScrollBar(Qt::Vertical, m_table));
    m_table->setHorizontalScrollBar(new TGridScrollBar(Qt::Horizontal, m_table));
    QHeaderView *rows = m_table->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are one text line plus 6 pixels high: a font height of 15 gives 21.
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->setWordWrap(false);
    m_table->setCornerButtonEnabled(false);
    // The delegate draws the grid lines (see TGridCellDelegate).
    m_table->setShowGrid(false);
    m_table->setItemDelegate(new TGridCellDelegate(m_controller, true, m_table));
    configurarVista(m_table, m_table->horizontalHeader());
    // Set before the model, so that header signals raised by setModel find Header() answering with
    // the table and not with a tree that does not exist yet.
    m_view = m_table;
    m_table->setModel(m_model);
    conectarSelecao();

    m_footer = new TGridFooter(this);
    m_footer->hide();
    conectarRodape(m_table, m_table->horizontalHeader());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_footer);

    // The focused record is read before the rows change and used once they are new. A reset also
    // decides between table and tree, because the grouping may have changed.
    connect(&m_controller, &TGridDataController::aboutToReset, this, &TGridView::beforeReset);
    connect(&m_controller, &TGridDataController::reset, this, &TGridView::afterReset);
    connect(&m_controller, &TGridDataController::columnsChanged, this, &TGridView::AplicarColunas);
}

namespace {

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Each channel is made
// linear first, then weighted by how bright the eye sees it; the weights add up to 1.
double luminancia(const QColor &c)
{
    const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
}

// Contrast ratio, the same whichever colour comes first: 1 for equal colours and 1.05 / 0.05 = 21
// for black on white.
double contraste(const QColor &a, const QColor &b)
{
    const double la = luminancia(a), lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Returns the text colour unchanged when it has enough contrast or when either colour is invalid.
// Otherwise it keeps hue and saturation and moves only the lightness away from the background,
// until the ratio reaches 4.5 or the steps run out.
QColor TGridView::CorLegivel(const QColor &texto, const QColor &fundo)
{
    constexpr double minimo = 4.5;
    if (!texto.isValid() || !fundo.isValid() || contraste(texto, fundo) >= minimo)
        return texto;
    // Around a luminance of 0.18 black and white text contrast equally with the background: (0.18
    // + 0.05) / 0.05 is 4.6 and 1.05 / (0.18 + 0.05) is about 4.6 too. Below that, lightening has
    // more room.
    const bool clarear = luminancia(fundo) < 0.18;
    QColor cor = texto.toHsl();
    // Each step changes the lightness by 12, so the loop covers up to 240 of the 255 levels. Navy,
    // with lightness 64, tries 76, 88 and so on. A grey has hue -1, which setHsl accepts as
    // colourless.
    for (int passo = 0; passo < 20 && contraste(cor, fundo) < minimo; ++passo) {
        const int l = cor.lightness();
        cor.setHsl(cor.hslHue(), cor.hslSaturation(), clarear ? std::min(255, l + 12) : std::max(0, l - 12));
    }
    return cor.toRgb();
}

// Settings and signals shared by the table and the tree. It must run once per view, since a second
// run would connect the handlers twice. Both views stay connected for good, which is why the
// header handlers compare with the current header.
void TGridView::configurarVista(QAbstractItemView *v, QHeaderView *header)
{
    // Cell texts skip the typographic shaping (kerning, ligatures) that scripts such as Latin
    // do not need; scripts that need it are still shaped.
    QFont font = v->font();
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    v->setFont(font);
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The filter is owned by the view it watches.
    v->installEventFilter(new TSelecionarTudo(v));
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setAlternatingRowColors(false);
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view reports the position in its viewport's coordinates, so it is mapped from the
    // viewport and not from the view.
    connect(v, &QWidget::customContextMenuRequested, this,
            [this, v](const QPoint &pos) { emit rowsContextMenu(v->viewport()->mapToGlobal(pos)); });
    connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        // A double click on a group row gives -1 and sends no signal.
        const int record = m_model->RecordOf(i);
        if (record >= 0)
            emit recordDoubleClicked(record);
    });
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // Only the header of the view in use speaks for the grid.
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int section) {
        if (header == Header())
            headerClicked(section);
    });
    connect(header, &QHeaderView::customContextMenuRequested, this, [this, header](const QPoint &pos) {
        if (header == Header())
            headerMenu(pos);
    });
    connect(header, &QHeaderView::sectionMoved, this, [this, header](int logical, int from, int to) {
        if (header == Header())
            sectionMoved(logical, from, to);
    });
    connect(header, &QHeaderView::sectionResized, this, [this, header](int logical, int from, int to) {
        if (header == Header())
            sectionResized(logical, from, to);
    });
}

// The footer reads section positions only while painting, so it must repaint whenever these move.
// The footer has to exist by now.
void TGridView::conectarRodape(QAbstractItemView *v, QHeaderView *header)
{
    connect(header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(v->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
}

// The tree of a grouped grid. A group row is one line across the whole width: its branch, then
// the group's caption, value and count. Qt's own spanned row would paint the model's column 0,
// which is nothing when that column is hidden (a key) and starts mid-row when it was moved.
class TGridArvoreAgrupada : public QTreeView
{
public:
    using QTreeView::QTreeView;

protected:
    void drawRow(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Cells of the row may be asked through any column, but group rows are identified, and
        // their parents followed, from column 0.
        const QModelIndex grupo = index.siblingAtColumn(0);
        if (!grupo.data(TGridModel::IsGroupRole).toBool()) {
            QTreeView::drawRow(p, option, index);
            return;
        }
        // Counts the ancestors: 0 for a top group, 1 for a group inside it.
        int nivel = 0;
        for (QModelIndex pai = grupo.parent(); pai.isValid(); pai = pai.parent())
            ++nivel;
        const bool selecionada = selectionModel() && selectionModel()->isRowSelected(grupo.row(), grupo.parent());
        const QPalette::ColorGroup cores =
            isEnabled() ? (hasFocus() ? QPalette::Active : QPalette::Inactive) : QPalette::Disabled;
        // Starts at the viewport's left edge and spans its width, so the background fills the row
        // however far the view is scrolled.
        const QRect linha(0, option.rect.top(), viewport()->width(), option.rect.height());
        p->fillRect(linha, option.palette.brush(cores, selecionada ? QPalette::Highlight : QPalette::AlternateBase));
        // The branch mark takes the step of the group's own level and the text starts after it.
        // With an indentation of 20, a level 1 group has its mark from 20 to 40 and its text from
        // 44, both shifted by the horizontal scroll.
        const int recuo = indentation() * (nivel + 1);
        drawBranches(p, QRect(indentation() * nivel - horizontalOffset(), linha.top(), indentation(), linha.height()),
                     grupo);
        QFont fonte = option.font;
        fonte.setBold(true);
        p->save();
        p->setFont(fonte);
        p->setPen(option.palette.color(cores, selecionada ? QPalette::HighlightedText : QPalette::Text));
        const QRect texto = linha.adjusted(recuo - horizontalOffset() + 4, 0, -4, 0);
        // The text is shortened with the metrics of the bold font, the one it is drawn in.
        p->drawText(
            texto, int(Qt::AlignLeft | Qt::AlignVCenter),
            QFontMetrics(fonte).elidedText(grupo.data(Qt::DisplayRole).toString(), Qt::ElideRight, texto.width()));
        p->restore();
    }
};

void TGridView::criarArvore()
{
    // The tree only serves grouped grids and grids with a detail level: it is made the first
    // time columns are grouped or the detail level is set.
    if (m_tree)
        return;
    m_tree = new TGridArvoreAgrupada(this);
    m_tree->setObjectName(QStringLiteral("Tree"));
    // Stays hidden and without a model until escolherVista puts it in the table's place.
    m_tree->hide();
    m_tree->setUniformRowHeights(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setItemsExpandable(true);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setItemDelegate(new TGridCellDelegate(m_controller, false, m_tree));
    configurarVista(m_tree, m_tree->header());
    conectarRodape(m_tree, m_tree->header());
    // Takes up a visibility chosen before the tree existed.
    m_tree->header()->setVisible(m_headerVisible);
    // Position 1 lies between the table and the footer, with the same stretch as the table, so
    // whichever view is shown fills the space.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, m_tree, 1);
    // Detail widgets are made in answer to this signal, when their row is first expanded.
    connect(m_tree, &QTreeView::expanded, this, &TGridView::linhaExpandida);
}

bool TGridView::MostraArvore() const
{
    // The tree may exist and be idle after an ungrouping; only the current view decides.
    return m_tree && m_view == static_cast<QAbstractItemView *>(m_tree);
}

QHeaderView *TGridView::Header() const
{
    // When the current view is not the table, the tree must exist.
    return m_view == static_cast<QAbstractItemView *>(m_table) ? m_table->horizontalHeader() : m_tree->header();
}

void TGridView::conectarSelecao()
{
    // Setting a model gives the view a new selection model, so this has to be repeated after each
    // setModel. The unique connection prevents a double call for the same one.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &TGridView::currentChanged,
            Qt::UniqueConnection);
}

// Switches between table and tree when the grouping or the detail level asks for it. The new view
// starts with a fresh selection model, so the selection is not carried over; afterReset brings the
// focused record back.
void TGridView::escolherVista()
{
    const bool arvore = m_controller.Agrupado() || m_criarDetalhe;
    if (arvore)
        criarArvore();
    QAbstractItemView *want =
        arvore ? static_cast<QAbstractItemView *>(m_tree) : static_cast<QAbstractItemView *>(m_table);
    if (want == m_view)
        return;
    QAbstractItemView *old = m_view;
    // Focus and header visibility are read before m_view changes, because Header() follows it and
    // hiding the old view takes its focus away. isHidden tells an explicit hide from a window that
    // is merely not shown yet.
    const bool focused = old->hasFocus();
    const bool headerVisible = !Header()->isHidden();
    m_view = want;
    // The idle view is left without a model, so it does no work on later changes of the rows.
    want->setModel(m_model);
    old->setModel(nullptr);
    conectarSelecao();
    Header()->setVisible(headerVisible);
    old->hide();
    want->show();
    if (focused)
        want->setFocus();
}

TGridView::~TGridView()
{
    // Layouts are written while the grid is still whole; failures of the file are ignored.
    if (!m_layoutFile.isEmpty())
        GridLayout::StoreToIniFile(m_controller, m_layoutFile);
    // The views outlive the controller (QWidget's destructor hides them, and a tree with detail
    // widgets lays them out again): they let go of the model first.
    if (m_tree)
        m_tree->setModel(nullptr);
    m_table->setModel(nullptr);
}

void TGridView::SetDataSet(TDataSet *dataSet)
{
    if (m_controller.DataSet() == dataSet)
        return;
    m_controller.SetDataSet(dataSet);
    if (dataSet) {
        connect(dataSet, &TDataSet::scrolled, this, &TGridView::dataSetScrolled);
        // Repaints the whole row, from column 0 to the last. A row that the grid filters out has
        // no index and is skipped, but the footer is still repainted.
        connect(dataSet, &TDataSet::rowChanged, this, [this](int row) {
            const QModelIndex i = m_model->IndexOfRecord(row);
            if (i.isValid())
                emit m_model->dataChanged(i, i.siblingAtColumn(m_model->columnCount() - 1));
            m_footer->update();
        });
    }
}

// Carries the controller's column state to the current header. Meanwhile m_applying stops the
// header's move and resize signals from writing half-applied positions and widths back, and also
// stops a nested call.
void TGridView::AplicarColunas()
{
    if (m_applying)
        return;
    m_applying = true;
    QHeaderView *header = Header();
    const std::vector<int> order = m_controller.ColumnsInOrder(false);
    // Places the sections from left to right. Each move brings a section from further right, so
    // those already placed stay put. For the order 2, 0, 1 against a header in order 0, 1, 2,
    // moving section 2 to the front is enough.
    for (int visual = 0; visual < int(order.size()); ++visual) {
        const int logical = order[visual];
        // The header may have fewer sections than the controller has columns.
        if (logical >= header->count())
            continue;
        const int from = header->visualIndex(logical);
        if (from != visual)
            header->moveSection(from, visual);
        const TGridColumn &c = m_controller.Column(logical);
        // Visibility comes before width because a hidden section reports size 0. Resizing a hidden
        // section makes Qt keep the size for when it is shown.
        header->setSectionHidden(logical, !c.visible);
        if (header->sectionSize(logical) != c.width && c.width > 0)
            header->resizeSection(logical, c.width);
    }
    const std::vector<int> sorted = m_controller.SortColumns();
    header->setSortIndicatorShown(!sorted.empty());
    // The header has a single indicator, so with several sort columns only the first is marked.
    if (!sorted.empty())
        header->setSortIndicator(sorted.front(), m_controller.Column(sorted.front()).sortOrder);
    bool anySummary = false;
    for (const TGridColumn &c : m_controller.Columns())
        anySummary = anySummary || (c.summary.has_value() && c.visible);
    m_footer->setVisible(anySummary);
    m_footer->update();
    // With a detail level the expand marks stand in the first column shown.
    if (m_criarDetalhe && MostraArvore())
        m_tree->setTreePosition(primeiraColunaVisivel());
    // Released before the signal, so that a listener may apply the columns again.
    m_applying = false;
    emit layoutChanged();
}

void TGridView::headerClicked(int section)
{
    // Columns without a field, such as the row number, cannot be sorted.
    if (!m_sortingAllowed || section < 0 || section >= m_controller.ColumnCount()
        || !m_controller.Column(section).field)
        return;
    const TGridColumn &c = m_controller.Column(section);
    // Shift adds the column to the present order instead of replacing it. The direction flips only
    // from ascending: unsorted becomes ascending, ascending descending, and descending ascending
    // again.
    const bool add = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    const Qt::SortOrder order =
        c.sortIndex >= 0 && c.sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_controller.OrdenarPor(section, order, add);
    AplicarColunas();
}

void TGridView::headerMenu(const QPoint &pos)
{
    // A click to the right of the last section gives -1, and the menu then offers only the list of
    // columns.
    const int section = Header()->logicalIndexAt(pos);
    QMenu menu(this);
    if (section >= 0 && section < m_controller.ColumnCount() && m_controller.Column(section).field) {
        const TGridColumn &c = m_controller.Column(section);
        menu.addAction(QStringLiteral("Ordenar crescente"), this, [this, section] {
            m_controller.OrdenarPor(section, Qt::AscendingOrder);
            AplicarColunas();
        });
        menu.addAction(QStringLiteral("Ordenar decrescente"), this, [this, section] {
            m_controller.OrdenarPor(section, Qt::DescendingOrder);
            AplicarColunas();
        });
        menu.addAction(QStringLiteral("Limpar ordenação"), this, [this] {
            m_controller.LimparOrdenacao();
            AplicarColunas();
        });
        menu.addSeparator();
        if (c.groupIndex < 0)
            menu.addAction(QStringLiteral("Agrupar por esta coluna"), this,
                           [this, section] { m_controller.Agrupar(section); });
        else
            menu.addAction(QStringLiteral("Desagrupar"), this, [this, section] { m_controller.Desagrupar(section); });
        if (!m_controller.GroupColumns().empty())
            menu.addAction(QStringLiteral("Desagrupar todos"), this, [this] { m_controller.DesagruparTodos(); });
        // Filter by the distinct values of the column (the first 100 in grid order).
        QMenu *filter = menu.addMenu(QStringLiteral("Filtrar"));
        std::vector<TVariant> values;
        // Values are told apart by their displayed text, so those that look the same make one
        // entry, which filters by the first value found.
        std::set<QString> seen;
        for (int r : m_controller.Records()) {
            const TVariant v = m_controller.Value(r, section);
            if (seen.insert(m_controller.FormatValue(*c.field, v)).second)
                values.push_back(v);
            // Ends the scan as well as the list, so a column with many different values is not
            // read to the end.
            if (values.size() >= 100)
                break;
        }
        for (const TVariant &v : values) {
            const QString text =
                v.isNullOrUnassigned() ? QStringLiteral("(Vazio)") : m_controller.FormatValue(*c.field, v);
            // The value is copied into the action, as is the column number; neither depends on the
            // local list.
            filter->addAction(text, this, [this, section, v] { m_controller.AdicionarFiltro(section, {v}); });
        }
        QMenu *summary = menu.addMenu(QStringLiteral("Sumário"));
        const std::pair<QString, std::optional<TSummaryKind>> kinds[] = {
            {QStringLiteral("Nenhum"), std::nullopt},
            {QStringLiteral("Soma"), TSummaryKind::skSum},
            {QStringLiteral("Mínimo"), TSummaryKind::skMin},
            {QStringLiteral("Máximo"), TSummaryKind::skMax},
            {QStringLiteral("Contagem"), TSummaryKind::skCount},
            {QStringLiteral("Média"), TSummaryKind::skAverage},
        };
        for (const auto &[caption, kind] : kinds)
            summary->addAction(caption, this, [this, section, summaryKind = kind] {
                m_controller.Column(section).summary = summaryKind;
                AplicarColunas();
            });
        menu.addSeparator();
    }
    QMenu *columns = menu.addMenu(QStringLiteral("Colunas"));
    for (int i : m_controller.ColumnsInOrder(false)) {
        const TGridColumn &c = m_controller.Column(i);
        // The row number column is offered even when it is not marked as customizable.
        if (!c.customizable && !c.isRowNumber())
            continue;
        QAction *a = columns->addAction(c.caption);
        a->setCheckable(true);
        // Checked before the signal is connected, so that building the menu does not count as a
        // change.
        a->setChecked(c.visible);
        connect(a, &QAction::toggled, this, [this, i](bool on) {
            m_controller.Column(i).visible = on;
            AplicarColunas();
        });
    }
    // Blocks until the menu closes; the chosen action runs before the local menu is destroyed.
    menu.exec(Header()->mapToGlobal(pos));
}

void TGridView::sectionMoved(int, int, int)
{
    if (m_applying)
        return;
    // One move shifts the sections in between as well, so all positions are read again. Dragging
    // the first of three columns to the end turns positions 0, 1, 2 into 2, 0, 1.
    QHeaderView *header = Header();
    for (int logical = 0; logical < m_controller.ColumnCount() && logical < header->count(); ++logical)
        m_controller.Column(logical).position = header->visualIndex(logical);
    emit layoutChanged();
}

void TGridView::sectionResized(int logical, int, int newSize)
{
    // Hiding a section reports size 0; ignoring it preserves the width for showing the column
    // again.
    if (m_applying || logical < 0 || logical >= m_controller.ColumnCount() || newSize <= 0)
        return;
    m_controller.Column(logical).width = newSize;
}

// Takes the data set's cursor along with the focused row. m_syncing keeps the resulting scroll
// signal from coming back as a focus change. The grid's own signal goes out in any case, with -1
// on a group row.
void TGridView::currentChanged(const QModelIndex &current)
{
    const int record = m_model->RecordOf(current);
    if (record >= 0 && !m_syncing) {
        TDataSet *ds = m_controller.DataSet();
        // Records count from 0 and RecNo from 1, so record 4 is RecNo 5. The cursor is moved only
        // in browse state, so that choosing a row does not leave a record being edited.
        if (ds && ds->Active() && ds->State() == TDataSetState::dsBrowse && ds->RecNo() != record + 1) {
            m_syncing = true;
            try {
                ds->SetRecNo(record + 1);
            } catch (const EError &) {
                // A record that cannot be left (an edit refused) keeps the cursor where it was.
            }
            m_syncing = false;
        }
    }
    emit focusedRecordChanged(record);
}

// The opposite direction: the data set moved and the grid follows. Nothing happens while the grid
// itself is moving it or while controls are disabled.
void TGridView::dataSetScrolled()
{
    TDataSet *ds = m_controller.DataSet();
    if (m_syncing || !ds || !ds->Active() || ds->ControlsDisabled())
        return;
    // A RecNo of 0 becomes -1 here and is ignored.
    const int record = ds->RecNo() - 1;
    if (record >= 0 && record != FocusedRecord()) {
        m_syncing = true;
        SetFocusedRecord(record);
        m_syncing = false;
    }
}

void TGridView::beforeReset()
{
    // The reset invalidates the current index, so the record is noted while it can still be read.
    m_focusBeforeReset = FocusedRecord();
}

void TGridView::afterReset()
{
    // The view is chosen first, because the spans, columns and focus below all apply to the
    // current one.
    escolherVista();
    updateSpans();
    updateFilterPanel();
    AplicarColunas();
    // A record that the new filter leaves out gets no focus. m_syncing is set because restoring
    // the focus must not move the data set's cursor.
    if (m_focusBeforeReset >= 0 && m_controller.RecordIndexOf(m_focusBeforeReset) >= 0) {
        m_syncing = true;
        SetFocusedRecord(m_focusBeforeReset);
        m_syncing = false;
    }
}

void TGridView::updateSpans()
{
    if (!m_controller.Agrupado() || !MostraArvore())
        return;
    std::function<void(const TGridGroup &)> walk = [&](const TGridGroup &node) {
        for (const auto &g : node.groups) {
            // The tree forgets its spans on a reset, so the group rows are marked again, level by
            // level.
            const QModelIndex i = m_model->IndexOfGroup(g.get());
            m_tree->setFirstColumnSpanned(i.row(), i.parent(), true);
            walk(*g);
        }
    };
    walk(m_controller.Root());
}

void TGridView::criarPainelFiltro()
{
    // Made the first time a filter is shown: most grids never show one.
    m_filterPanel = new QWidget(this);
    m_filterPanel->setObjectName(QStringLiteral("FilterPanel"));
    m_filterPanel->hide();
    auto *fl = new QHBoxLayout(m_filterPanel);
    fl->setContentsMargins(4, 2, 4, 2);
    m_filterClear = new QToolButton(m_filterPanel);
    m_filterClear->setText(QStringLiteral("X"));
    m_filterClear->setToolTip(QStringLiteral("Limpar filtro"));
    m_filterSwitch = new QCheckBox(m_filterPanel);
    m_filterText = new QLabel(m_filterPanel);
    fl->addWidget(m_filterClear);
    fl->addWidget(m_filterSwitch);
    fl->addWidget(m_filterText, 1);
    connect(m_filterClear, &QToolButton::clicked, this, [this] { m_controller.LimparFiltro(); });
    connect(m_filterSwitch, &QCheckBox::toggled, this, [this](bool on) {
        // Compared first, so that a switch already in step with the controller does not set the
        // filter again.
        if (on != m_controller.FiltroAtivo())
            m_controller.SetFiltroAtivo(on);
    });
    layout()->addWidget(m_filterPanel);
}

void TGridView::updateFilterPanel()
{
    const QString text = m_controller.TextoFiltro();
    if (!m_filterPanel) {
        // With nothing to show the panel is not made; once made it is only hidden and shown.
        if (!m_filterAlways && text.isEmpty())
            return;
        criarPainelFiltro();
    }
    m_filterText->setText(text);
    // Setting the switch from the controller must not look like a user's click.
    const QSignalBlocker block(m_filterSwitch);
    m_filterSwitch->setChecked(m_controller.FiltroAtivo());
    m_filterSwitch->setEnabled(!text.isEmpty());
    m_filterClear->setEnabled(!text.isEmpty());
    m_filterPanel->setVisible(m_filterAlways || !text.isEmpty());
}

void TGridView::SetFilterBoxAlwaysVisible(bool always)
{
    m_filterAlways = always;
    updateFilterPanel();
}

bool TGridView::FiltroVisivel() const
{
    // isHidden asks about the panel itself, so the answer is right even while the grid's window is
    // not shown.
    return m_filterPanel && !m_filterPanel->isHidden();
}

void TGridView::SetHeaderVisible(bool visible)
{
    // Remembered for a tree made later.
    m_headerVisible = visible;
    m_table->horizontalHeader()->setVisible(visible);
    if (m_tree)
        m_tree->header()->setVisible(visible);
}

// ---- rows -------------------------------------------------------------------------------------

int TGridView::FocusedRecord() const
{
    return m_model->RecordOf(m_view->currentIndex());
}

// Moves the current row without touching the selection. In the tree the enclosing rows are
// expanded first, so that the row is visible. Unless m_syncing is set, the change of current row
// also moves the data set's cursor.
void TGridView::SetFocusedRecord(int record)
{
    const QModelIndex i = m_model->IndexOfRecord(record);
    if (!i.isValid())
        return;
    if (MostraArvore())
        for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
            m_tree->expand(p);
    m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    m_view->scrollTo(i);
}

// Selects the row as well as focusing it. In a grouped grid the first row is a group, so no record
// is focused.
void TGridView::FocarPrimeiraLinha()
{
    const QModelIndex first = m_model->index(0, 0);
    if (first.isValid())
        m_view->selectionModel()->setCurrentIndex(first,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The selection model returns rows in no useful order, so records are turned into grid positions,
// sorted and turned back. With the grid showing records 7, 3, 5 and a selection of 5 and 7,
// positions 2 and 0 become 0 and 2, giving 7, 5. Group rows are left out.
std::vector<int> TGridView::SelectedRecords() const
{
    std::vector<int> positions;
    for (const QModelIndex &i : m_view->selectionModel()->selectedRows()) {
        const int record = m_model->RecordOf(i);
        if (record >= 0)
            positions.push_back(m_controller.RecordIndexOf(record));
    }
    std::sort(positions.begin(), positions.end());
    std::vector<int> out;
    for (int p : positions)
        out.push_back(m_controller.Records()[p]);
    return out;
}

void TGridView::SelecionarRegistros(const std::vector<int> &records, bool clear)
{
    // The rows are gathered first and applied in one call, so listeners hear of one change instead
    // of one per record. With clear set, an empty result empties the selection.
    QItemSelection selection;
    for (int r : records) {
        const QModelIndex i = m_model->IndexOfRecord(r);
        if (i.isValid())
            selection.select(i, i.siblingAtColumn(m_model->columnCount() - 1));
    }
    m_view->selectionModel()->select(selection,
                                     (clear ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select)
                                         | QItemSelectionModel::Rows);
}

void TGridView::LimparSelecao()
{
    m_view->selectionModel()->clearSelection();
}

int TGridView::RowCount() const
{
    return int(m_controller.Records().size());
}

void TGridView::ExpandirTodos()
{
    if (MostraArvore())
        m_tree->expandAll();
}

void TGridView::RecolherTodos()
{
    if (MostraArvore())
        m_tree->collapseAll();
}

bool TGridView::GrupoExpandido(const TGridGroup &group) const
{
    // The table has no groups to open, so the answer there is false.
    return MostraArvore() && m_tree->isExpanded(m_model->IndexOfGroup(&group));
}

void TGridView::ExpandirGrupo(const TGridGroup &group, bool expand)
{
    if (MostraArvore())
        m_tree->setExpanded(m_model->IndexOfGroup(&group), expand);
}

int TGridView::TopRecord() const
{
    // One pixel inside the corner lies in the first row shown.
    return m_model->RecordOf(m_view->indexAt(QPoint(1, 1)));
}

int TGridView::primeiraColunaVisivel() const
{
    // Walks the columns as they stand on screen, not by model number; 0 is the fallback when all
    // are hidden.
    const QHeaderView *header = Header();
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            return header->logicalIndex(v);
    return 0;
}

// Switches the detail level on, or off when no creating function is given; the test function is
// then dropped too, so the model stops giving detail rows. m_criarDetalhe must be set before the
// view is chosen, as it is what calls for the tree.
void TGridView::SetDetalhe(std::function<bool(int record)> temDetalhe, TCriarDetalhe criar)
{
    m_criarDetalhe = std::move(criar);
    m_model->TemDetalhe = m_criarDetalhe ? std::move(temDetalhe) : std::function<bool(int)>();
    escolherVista();
    if (m_tree)
        // Detail rows are as tall as their widgets.
        m_tree->setUniformRowHeights(!m_criarDetalhe);
    AplicarColunas();
}

void TGridView::EsquecerDetalhe()
{
    // Only forgets the two functions. The view shown and its columns stay as they are until
    // something chooses them again.
    m_criarDetalhe = {};
    m_model->TemDetalhe = {};
}

// Makes the detail widget when a record's row is expanded. The signal comes for group rows too,
// which have no record and are left alone.
void TGridView::linhaExpandida(const QModelIndex &index)
{
    const int record = m_model->RecordOf(index);
    if (!m_criarDetalhe || record < 0)
        return;
    // The widget sits on the first column shown (the first may be a hidden key) across the row.
    const QModelIndex detalhe = m_model->IndexOfDetalhe(record).siblingAtColumn(primeiraColunaVisivel());
    if (!detalhe.isValid())
        return;
    // The detail row is row 0 below its record; spanning it lets the widget use the full width.
    m_tree->setFirstColumnSpanned(0, index.siblingAtColumn(0), true);
    if (!Detalhe(record)) {
        // An existing widget is kept when the row is expanded again. If the function returns null
        // nothing is stored, and it is asked again at the next expansion.
        if (QWidget *w = m_criarDetalhe(record, m_tree->viewport())) {
            // The tree takes ownership of the widget. The model then announces the row's change of
            // height, since it was laid out before the widget existed.
            m_tree->setIndexWidget(detalhe, w);
            m_model->AtualizarDetalhe(record);
        }
    }
}

void TGridView::ExpandirDetalhe(int record, bool expand)
{
    const QModelIndex i = m_model->IndexOfRecord(record);
    if (MostraArvore() && i.isValid())
        m_tree->setExpanded(i, expand);
}

bool TGridView::DetalheExpandido(int record) const
{
    const QModelIndex i = m_model->IndexOfRecord(record);
    return MostraArvore() && i.isValid() && m_tree->isExpanded(i);
}

QWidget *TGridView::Detalhe(int record) const
{
    const QModelIndex detalhe = m_model->IndexOfDetalhe(record);
    if (!MostraArvore() || !detalhe.isValid())
        return nullptr;
    // All columns are searched, because the first visible column may have changed since the widget
    // was placed.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (QWidget *w = m_tree->indexWidget(detalhe.siblingAtColumn(c)))
            return w;
    return nullptr;
}

void TGridView::SetTopRecord(int record)
{
    const QModelIndex i = m_model->IndexOfRecord(record);
    // A record without a row in the grid leaves the scroll position alone. Near the end of the
    // rows the view may stop before the record reaches the top.
    if (i.isValid())
        m_view->scrollTo(i, QAbstractItemView::PositionAtTop);
}

#include "moc_GridView.cpp"
