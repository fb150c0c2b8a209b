/*
 * Measures text heights by laying the text out with Qt at the resolution in Dpi. Widths are
 * converted from millimetres to pixels on the way in and heights back on the way out.
 */
#include "TextMeasurer.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTextDocument>

namespace {

// Built on the first call and then shared by every measurement.
QImage &measureDevice()
{
    // A 1x1 image at printer resolution: font metrics taken on it match the PDF's.
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        // Qt wants dots per metre: 1200 / 25.4 * 1000 rounds to 47244.
        const int dpm = qRound(TFontTextMeasurer::Dpi / MmPerInch * 1000);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

double toPx(double mm)
{
    return mm / MmPerInch * TFontTextMeasurer::Dpi;
}
double toMm(double px)
{
    return px * MmPerInch / TFontTextMeasurer::Dpi;
}

} // namespace

QFont reportQFont(const TReportFont &font)
{
    QFont f(font.family);
    f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    if (font.condensed)
        f.setStretch(QFont::Condensed);
    return f;
}

double TFontTextMeasurer::textHeight(const QString &text, const TReportFont &font, double widthMm, bool wordWrap)
{
    const QFontMetricsF fm(reportQFont(font), &measureDevice());
    if (text.isEmpty())
        return 0.0;
    const int flags = wordWrap ? Qt::TextWordWrap : 0;
    // The height of the box is practically unlimited, so only the width decides where lines wrap.
    const QRectF r = fm.boundingRect(QRectF(0, 0, toPx(widthMm), 1e9), flags, text);
    return toMm(r.height());
}

double TFontTextMeasurer::htmlHeight(const QString &html, double widthMm)
{
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&measureDevice());
    // The default document margin would narrow the lines and add to the height.
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    // The width must be set before the size is read, as the height follows from the wrapping.
    doc.setTextWidth(toPx(widthMm));
    return toMm(doc.size().height());
}
