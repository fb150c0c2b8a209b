/*
 * Builds the plain objects of a report layout, finds them again by name and converts page measures
 * and band types to and from other forms. The factories fill in the fields that matter for one
 * kind and leave the rest at the defaults of the struct. The searches walk from pages to bands to
 * objects and return pointers into the layout's own lists, so a pointer must not be kept once
 * those lists change.
 */
#include "ReportLayout.h"

#include <array>
#include <utility>

namespace {

// The one source for both directions of the name conversion. The array's size is fixed, so a new
// band type needs a larger count along with its row.
constexpr std::array<std::pair<TBandType, const char *>, 11> BandNames{{
    {btReportTitle, "reportTitle"},
    {btReportSummary, "reportSummary"},
    {btPageHeader, "pageHeader"},
    {btPageFooter, "pageFooter"},
    {btColumnHeader, "columnHeader"},
    {btHeader, "header"},
    {btFooter, "footer"},
    {btMasterData, "masterData"},
    {btDetailData, "detailData"},
    {btGroupHeader, "groupHeader"},
    {btGroupFooter, "groupFooter"},
}};

} // namespace

TReportObject TReportObject::memo(const QString &name, const QRectF &rect, const QString &text)
{
    TReportObject o;
    o.kind = okMemo;
    o.name = name;
    o.rect = rect;
    o.text = text;
    return o;
}

TReportObject TReportObject::picture(const QString &name, const QRectF &rect, const QString &field)
{
    TReportObject o;
    o.kind = okPicture;
    o.name = name;
    o.rect = rect;
    o.field = field;
    return o;
}

TReportObject TReportObject::richText(const QString &name, const QRectF &rect, const QString &field)
{
    TReportObject o;
    o.kind = okRichText;
    o.name = name;
    o.rect = rect;
    o.field = field;
    return o;
}

// The rectangle is not normalised, so it keeps the line's direction: from (50, 10) to (0, 10) has
// a width of -50.
TReportObject TReportObject::line(const QString &name, const QPointF &from, const QPointF &to)
{
    TReportObject o;
    o.kind = okLine;
    o.name = name;
    o.rect = QRectF(from, to);
    return o;
}

TReportBand TReportBand::make(TBandType type, const QString &name, double height)
{
    TReportBand b;
    b.type = type;
    b.name = name;
    b.height = height;
    return b;
}

// The gaps lie between columns, one fewer than there are columns. A4 portrait with 10 mm margins,
// two columns and a gap of 5 gives (190 - 5) / 2 = 92.5 mm. A count below 1 is taken as one
// column.
double TReportPage::columnWidth() const
{
    const double printable = paperWidth() - leftMargin - rightMargin;
    const int n = columns < 1 ? 1 : columns;
    return (printable - columnGap * (n - 1)) / n;
}

QPageLayout TReportPage::pageLayout() const
{
    // Passes the unturned width and height, not paperWidth(), because Qt applies the orientation
    // itself and would otherwise turn the paper twice. ExactMatch keeps a size close to a standard
    // one from being replaced by it.
    return QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       orientation == roLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(leftMargin, topMargin, rightMargin, bottomMargin), QPageLayout::Millimeter);
}

void TReportPage::setPageLayout(const QPageLayout &layout)
{
    // The paper as defined (a check form may be wider than tall); the orientation turns it.
    const QSizeF s = layout.pageSize().size(QPageSize::Millimeter);
    width = s.width();
    height = s.height();
    orientation = layout.orientation() == QPageLayout::Landscape ? roLandscape : roPortrait;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    leftMargin = m.left();
    topMargin = m.top();
    rightMargin = m.right();
    bottomMargin = m.bottom();
}

// Ignores case and returns the first match, or null if the page has no such band.
TReportBand *TReportPage::band(const QString &bandName)
{
    for (TReportBand &b : bands)
        if (b.name.compare(bandName, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

const TReportBand *TReportPage::band(const QString &bandName) const
{
    return const_cast<TReportPage *>(this)->band(bandName);
}

// Searches in page, band and object order, so the first match wins if a name occurs twice; null if
// there is none.
TReportObject *TReportLayout::object(const QString &objectName)
{
    for (TReportPage &p : pages)
        for (TReportBand &b : p.bands)
            for (TReportObject &o : b.objects)
                if (o.name.compare(objectName, Qt::CaseInsensitive) == 0)
                    return &o;
    return nullptr;
}

TReportBand *TReportLayout::band(const QString &bandName)
{
    for (TReportPage &p : pages)
        if (TReportBand *b = p.band(bandName))
            return b;
    return nullptr;
}

// Returns an empty text for a value with no row in the table.
QString bandTypeName(TBandType type)
{
    for (const auto &[t, n] : BandNames)
        if (t == type)
            return QString::fromLatin1(n);
    return {};
}

// Unlike the band and object searches, this comparison is case-sensitive. On failure `type` keeps
// the value it had.
bool bandTypeFromName(const QString &name, TBandType &type)
{
    for (const auto &[t, n] : BandNames)
        if (name == QLatin1String(n)) {
            type = t;
            return true;
        }
    return false;
}
