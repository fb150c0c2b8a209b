/*
 * Draws prepared pages, laid out in millimetres, and also writes them out as HTML and plain text.
 * paintPage serves the PDF, printer and image output as well as a caller's own painter, and is
 * told how many pixels make a millimetre; toHtml and toText walk the same items on their own, so a
 * new item kind has to be handled there too. HTML and text go to disk through saveText. No state
 * is kept between calls, and failures come back in the result with an optional message.
 */
#include "ReportRenderer.h"

#include "TextMeasurer.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>

#include <algorithm>

namespace {

QRectF toPx(const QRectF &mm, double k)
{
    return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
}

// QPageSize is given upright and the orientation turns it back: a page of 297 by 210 becomes a 210
// by 297 sheet in landscape. A square page counts as portrait. ExactMatch keeps a size close to a
// standard one from being taken for it.
QPageLayout pageLayout(const TPreparedPage &page)
{
    const bool landscape = page.width > page.height;
    const QSizeF portrait(qMin(page.width, page.height), qMax(page.width, page.height));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

void drawFrame(QPainter &p, const TPreparedItem &item, const QRectF &r, double k)
{
    if (item.frame == fsNone)
        return;
    QPen pen(Qt::black);
    pen.setWidthF(qMax(1.0, item.frameWidth * k));
    p.setPen(pen);
    if (item.frame & fsLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (item.frame & fsTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (item.frame & fsRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (item.frame & fsBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

void drawItem(QPainter &p, const TPreparedItem &item, double k)
{
    const QRectF r = toPx(item.rect, k);
    switch (item.kind) {
    // Fill, text, frame, in that order, so the background hides neither and the frame stays on
    // top. The padding insets the text, not the frame.
    case okMemo: {
        if (item.fillColor.isValid())
            p.fillRect(r, item.fillColor);
        QFont f = reportQFont(item.font);
        p.setFont(f);
        p.setPen(item.font.color);
        const double pad = MemoPaddingMm * k;
        int flags = int(item.alignment);
        if (item.wordWrap)
            flags |= Qt::TextWordWrap;
        p.drawText(r.adjusted(pad, pad, -pad, -pad), flags, item.text);
        drawFrame(p, item, r, k);
        break;
    }
    case okPicture: {
        if (item.image.isNull())
            break;
        QRectF target = r;
        if (item.keepAspect) {
            // Fits the image without distortion, at the top left: one of 200 by 100 in a box of
            // 100 by 100 is drawn 100 by 50, with the free space below.
            const QSizeF s = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            target = QRectF(r.topLeft(), s);
        }
        p.drawImage(target, item.image);
        break;
    }
    case okRichText: {
        QTextDocument doc;
        // Gives the document the target's resolution, by which it turns point sizes into pixels;
        // it must be known before the text is laid out.
        doc.documentLayout()->setPaintDevice(p.device());
        doc.setDocumentMargin(0);
        doc.setHtml(item.html);
        doc.setTextWidth(r.width());
        p.save();
        p.translate(r.topLeft());
        // Paper is white whatever the screen's look: text without a colour of its own is black,
        // not the palette's (light under a dark look).
        QAbstractTextDocumentLayout::PaintContext contexto;
        contexto.palette.setColor(QPalette::Text, Qt::black);
        const QRectF clip(0, 0, r.width(), r.height());
        // Cuts off what runs past the box. The clip starts at 0,0 because the painter has already
        // been moved to the box's corner.
        if (clip.isValid()) {
            p.setClipRect(clip);
            contexto.clip = clip;
        }
        doc.documentLayout()->draw(&p, contexto);
        p.restore();
        break;
    }
    // Runs from the top left to the bottom right corner of the rectangle, so a height of zero
    // gives a horizontal line. The font colour serves as the line's colour.
    case okLine: {
        QPen pen(item.font.color);
        pen.setWidthF(qMax(1.0, item.frameWidth * k));
        p.setPen(pen);
        p.drawLine(QPointF(item.rect.left() * k, item.rect.top() * k),
                   QPointF(item.rect.right() * k, item.rect.bottom() * k));
        break;
    }
    }
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// QSaveFile writes to a temporary file and commit puts it in place, so a failed or short write
// leaves an existing file as it was.
bool saveText(const QByteArray &bytes, const QString &path, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        setError(error, QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, f.errorString()));
        return false;
    }
    return true;
}

// Escapes first: the other way round the line-break tags would themselves be escaped.
QString htmlEscape(const QString &s)
{
    return s.toHtmlEscaped()
        .replace(u'\n', QStringLiteral("<br>"))
        .replace(QChar::LineSeparator, QStringLiteral("<br>"));
}

QString css(double mm)
{
    return QString::number(mm, 'f', 2) + QStringLiteral("mm");
}

} // namespace

// Save and restore give the painter back as it came, so pages sharing one do not affect each
// other. The highlight is drawn last, over the items, with a line of 2 pixels at whatever scale; a
// null rectangle draws none.
void TReportRenderer::paintPage(QPainter &painter, const TPreparedPage &page, double pxPerMm, const QRectF &highlightMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const TPreparedItem &item : page.items)
        drawItem(painter, item, pxPerMm);
    if (!highlightMm.isNull()) {
        QPen pen(QColor(255, 128, 0));
        pen.setWidthF(2.0);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(toPx(highlightMm, pxPerMm));
    }
    painter.restore();
}

bool TReportRenderer::exportPdf(const TPreparedReport &report, const QString &path, QString *error)
{
    if (report.pages.isEmpty()) {
        setError(error, QStringLiteral("O relatório não tem páginas para exportar."));
        return false;
    }
    QPdfWriter writer(path);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setCreator(QStringLiteral("Orbenta Sistemas"));
    writer.setTitle(report.name);
    writer.setPageLayout(pageLayout(report.pages.first()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        setError(error, QStringLiteral("Não foi possível criar o PDF \"%1\".").arg(path));
        return false;
    }
    const double k = writer.resolution() / MmPerInch;
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            // A page layout takes effect at the next newPage, so it must be set first; that lets
            // portrait and landscape pages mix. The first page got its layout before begin.
            writer.setPageLayout(pageLayout(report.pages.at(i)));
            writer.newPage();
        }
        paintPage(painter, report.pages.at(i), k);
    }
    const bool ok = painter.end();
    if (!ok || QFileInfo(path).size() == 0) {
        setError(error, QStringLiteral("Não foi possível criar o PDF \"%1\".").arg(path));
        return false;
    }
    return true;
}

// Paper and orientation come from the report's pages and replace those set on the printer before
// the call.
bool TReportRenderer::print(const TPreparedReport &report, QPrinter &printer, QString *error)
{
    if (report.pages.isEmpty()) {
        setError(error, QStringLiteral("O relatório não tem páginas para imprimir."));
        return false;
    }
    printer.setPageLayout(pageLayout(report.pages.first()));
    // Puts the origin at the corner of the paper, from which item positions count, rather than at
    // that of the printable area.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        setError(error, QStringLiteral("Não foi possível iniciar a impressão."));
        return false;
    }
    const double k = printer.resolution() / MmPerInch;
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            printer.setPageLayout(pageLayout(report.pages.at(i)));
            printer.newPage();
        }
        paintPage(painter, report.pages.at(i), k);
    }
    return painter.end();
}

QImage TReportRenderer::renderPage(const TPreparedPage &page, int dpi)
{
    const double k = dpi / MmPerInch;
    // At 150 dpi an A4 page gives 1240 by 1754 pixels. At least one pixel is kept both ways,
    // because a zero-sized QImage is null and cannot be painted on.
    QImage image(qMax(1, qRound(page.width * k)), qMax(1, qRound(page.height * k)), QImage::Format_ARGB32);
    // The resolution goes in before painting, since rich text scales its points by it; 150 dpi is
    // 5906 dots per metre.
    const int dpm = qRound(dpi / MmPerInch * 1000);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, k);
    return image;
}

// The first page takes the given name and later ones a number from 2: "conta.png", "conta.2.png".
// Stops at the first page that cannot be saved and returns the files written so far, which stay on
// disk; the shorter list tells the caller of the failure.
QStringList TReportRenderer::exportImages(const TPreparedReport &report, const QString &path, int dpi, QString *error)
{
    QStringList written;
    const QFileInfo info(path);
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        const QString file =
            i == 0 ? path
                   : info.dir().filePath(
                       QStringLiteral("%1.%2.%3").arg(info.completeBaseName()).arg(i + 1).arg(info.suffix()));
        if (!renderPage(report.pages.at(i), dpi).save(file, nullptr, 95)) {
            setError(error, QStringLiteral("Não foi possível gravar a imagem \"%1\".").arg(file));
            return written;
        }
        written << file;
    }
    return written;
}

QString TReportRenderer::toHtml(const TPreparedReport &report)
{
    // Items are placed absolutely within their page, which is why the page is relative. border-box
    // counts padding and borders inside the width, so a box keeps its prepared size.
    QString out = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                                 "<style>.page{position:relative;background:#fff;margin:8mm auto;"
                                 "box-shadow:0 0 2mm #888;overflow:hidden}.page>*{position:absolute;"
                                 "margin:0;overflow:hidden;box-sizing:border-box}</style></head>\n"
                                 "<body style=\"background:#ddd\">\n")
                      .arg(report.name.toHtmlEscaped());
    for (const TPreparedPage &page : report.pages) {
        out += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                   .arg(css(page.width), css(page.height));
        for (const TPreparedItem &i : page.items) {
            const QString box = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                    .arg(css(i.rect.x()), css(i.rect.y()), css(i.rect.width()), css(i.rect.height()));
            switch (i.kind) {
            case okMemo: {
                const char *align = (i.alignment & Qt::AlignHCenter)   ? "center"
                                    : (i.alignment & Qt::AlignRight)   ? "right"
                                    : (i.alignment & Qt::AlignJustify) ? "justify"
                                                                       : "left";
                QString style = box
                                + QStringLiteral("padding:%1;font-family:'%2';font-size:%3pt;color:%4;text-align:%5;")
                                      .arg(css(MemoPaddingMm), i.font.family.toHtmlEscaped())
                                      .arg(i.font.size)
                                      .arg(i.font.color.name(), QLatin1String(align));
                if (i.font.bold)
                    style += QStringLiteral("font-weight:bold;");
                if (i.font.italic)
                    style += QStringLiteral("font-style:italic;");
                if (i.font.underline)
                    style += QStringLiteral("text-decoration:underline;");
                if (!i.wordWrap)
                    style += QStringLiteral("white-space:nowrap;");
                if (i.fillColor.isValid())
                    style += QStringLiteral("background:%1;").arg(i.fillColor.name());
                if (i.frame != fsNone) {
                    const QString b = QStringLiteral("%1 solid #000;").arg(css(i.frameWidth));
                    if (i.frame & fsLeft)
                        style += QStringLiteral("border-left:") + b;
                    if (i.frame & fsTop)
                        style += QStringLiteral("border-top:") + b;
                    if (i.frame & fsRight)
                        style += QStringLiteral("border-right:") + b;
                    if (i.frame & fsBottom)
                        style += QStringLiteral("border-bottom:") + b;
                }
                out += QStringLiteral("<div style=\"%1\">%2</div>\n").arg(style, htmlEscape(i.text));
                break;
            }
            case okPicture: {
                if (i.image.isNull())
                    break;
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                i.image.save(&buffer, "PNG");
                out +=
                    QStringLiteral(
                        "<img style=\"%1object-fit:%2;object-position:left top\" src=\"data:image/png;base64,%3\">\n")
                        .arg(box, i.keepAspect ? QStringLiteral("contain") : QStringLiteral("fill"),
                             QString::fromLatin1(png.toBase64()));
                break;
            }
            case okRichText: {
                QTextDocument doc;
                doc.setHtml(i.html);
                // Only the body of the document's own HTML goes in.
                QString body = doc.toHtml();
                const qsizetype start = body.indexOf(QLatin1String("<body"));
                // The body tag may carry attributes, so its end is looked for separately. If a tag
                // is not found, the markup goes in whole.
                const qsizetype open = start < 0 ? -1 : body.indexOf(u'>', start);
                const qsizetype end = body.lastIndexOf(QLatin1String("</body>"));
                if (open >= 0 && end > open)
                    body = body.mid(open + 1, end - open - 1);
                out += QStringLiteral("<div style=\"%1\">%2</div>\n").arg(box, body);
                break;
            }
            case okLine:
                // The drawing surface covers the page, so the line's ends are plain page
                // coordinates and the item's box is not used.
                out += QStringLiteral(
                           "<svg style=\"left:0;top:0;width:100%;height:100%;overflow:visible\">"
                           "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/></svg>\n")
                           .arg(css(i.rect.left()), css(i.rect.top()), css(i.rect.right()), css(i.rect.bottom()),
                                i.font.color.name(), css(i.frameWidth));
                break;
            }
        }
        out += QStringLiteral("</div>\n");
    }
    out += QStringLiteral("</body></html>\n");
    return out;
}

bool TReportRenderer::exportHtml(const TPreparedReport &report, const QString &path, QString *error)
{
    return saveText(toHtml(report).toUtf8(), path, error);
}

// Rebuilds rows from positions: items are sorted downwards, grouped by the nearness of their tops
// and joined with a space. Pictures, lines and blank texts are left out.
QString TReportRenderer::toText(const TPreparedReport &report)
{
    QStringList pages;
    for (const TPreparedPage &page : report.pages) {
        QList<const TPreparedItem *> items;
        for (const TPreparedItem &i : page.items)
            if ((i.kind == okMemo || i.kind == okRichText) && !i.text.trimmed().isEmpty())
                items.append(&i);
        // Tops are compared as rounded half millimetres, so 10.0 and 10.2 both give 20 and the
        // left one comes first. A plain "nearly equal" test would not give the consistent order a
        // sort needs. Ties keep the page's order.
        std::stable_sort(items.begin(), items.end(), [](const TPreparedItem *a, const TPreparedItem *b) {
            const long ya = qRound(a->rect.y() * 2), yb = qRound(b->rect.y() * 2); // half-millimetre rows
            return ya != yb ? ya < yb : a->rect.x() < b->rect.x();
        });
        QStringList lines;
        for (qsizetype i = 0; i < items.size();) {
            // Texts whose tops lie within a millimetre share a printed row.
            const double rowTop = items.at(i)->rect.y();
            QList<QStringList> columns;
            // Measured from the row's first item, not the previous one: tops at 10.0, 10.8 and
            // 11.4 make a row of two, and 11.4 starts the next. The first item matches itself, so
            // the outer loop moves on.
            qsizetype j = i;
            for (; j < items.size() && items.at(j)->rect.y() - rowTop < 1.0; ++j)
                columns.append(QString(items.at(j)->text).replace(QChar::LineSeparator, u'\n').split(u'\n'));
            // The row is as deep as its longest text: one with lines A and B next to C gives "A
            // C", then "B". A blank piece adds no extra space.
            qsizetype depth = 0;
            for (const QStringList &c : columns)
                depth = qMax(depth, c.size());
            for (qsizetype l = 0; l < depth; ++l) {
                QStringList parts;
                for (const QStringList &c : columns)
                    if (l < c.size() && !c.at(l).trimmed().isEmpty())
                        parts << c.at(l).trimmed();
                lines << parts.join(u' ');
            }
            i = j;
        }
        pages << lines.join(u'\n');
    }
    // The form feed stands between pages; none follows the last one.
    return pages.join(QStringLiteral("\n\f"));
}

bool TReportRenderer::exportText(const TPreparedReport &report, const QString &path, QString *error)
{
    return saveText(toText(report).toUtf8() + '\n', path, error);
}
