#pragma once

// Draws a prepared report: on any QPainter (preview, images), into a PDF through QPdfWriter
// (PDF/A-1b, the archival form Qt writes), on a QPrinter, and as HTML and plain text. Exports
// report failure through their result and an error text; they never throw.
//
//   QString error;
//   if (!TReportRenderer::exportPdf(report, path, &error))
//       MostrarErro(error);

#include "PreparedReport.h"

#include <QImage>
#include <QString>
#include <QStringList>

class QPainter;
class QPrinter;

class TReportRenderer
{
public:
    // Draws the page with its top-left corner at the painter's origin, `pxPerMm` device pixels
    // to the millimetre. `highlight` frames an item (find in the preview).
    static void paintPage(QPainter &painter, const TPreparedPage &page, double pxPerMm, const QRectF &highlightMm = {});

    static bool exportPdf(const TPreparedReport &report, const QString &path, QString *error = nullptr);
    static bool print(const TPreparedReport &report, QPrinter &printer, QString *error = nullptr);

    // One page as an image at `dpi`, white behind.
    static QImage renderPage(const TPreparedPage &page, int dpi);
    // Page 1 goes to `path`, the others beside it as "name.2.jpg", "name.3.jpg" ...; the format
    // follows the extension. Returns the files written.
    static QStringList exportImages(const TPreparedReport &report, const QString &path, int dpi,
                                    QString *error = nullptr);

    // A fixed-width page per report page; pictures inline as PNG.
    static QString toHtml(const TPreparedReport &report);
    static bool exportHtml(const TPreparedReport &report, const QString &path, QString *error = nullptr);

    // The texts of each page in reading order, one printed line per text line, the blanks
    // between columns dropped; pages are parted by a form feed.
    static QString toText(const TPreparedReport &report);
    static bool exportText(const TPreparedReport &report, const QString &path, QString *error = nullptr);
};
