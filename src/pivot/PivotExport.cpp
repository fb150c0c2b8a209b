/*
 * Turns a pivot matrix into a file in one of four formats. The HTML, text and XML writers build
 * the whole document as a string, which is then encoded as UTF-8 and saved in one step; the
 * workbook writer instead fills a libxlsxwriter workbook cell by cell, and that library writes the
 * file when it is closed. Each writer walks the matrix row by row and picks its output by cell
 * kind, level, spans and total flags. The number helpers are shared by the XML and workbook
 * writers, so both settle a cell's decimals in the same way. Failures to save are raised as
 * EValidationError with a common message prefix.
 */
#include "pivot/PivotExport.h"

#include "pivot/PivotFormat.h"

#include "base/Currency.h"
#include "base/Exceptions.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

namespace TPivotExport {

namespace {

// QSaveFile writes to a temporary file and puts it in place of the target only on commit(), so a
// failed export leaves an earlier file at this path as it was. Throwing before the commit discards
// the temporary file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EValidationError(SalvarArquivoErro(file.errorString()));
    // A short write counts as a failure too. The commit must come last, since errors in flushing
    // or renaming show up only there.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EValidationError(SalvarArquivoErro(file.errorString()));
}

// The result starts with a space, so it can follow the tag name directly. A span of 1 is the HTML
// default and is left out, which makes an ordinary cell yield an empty string.
QString spans(const TPivotMatrixCell &cell)
{
    QString out;
    if (cell.rowSpan > 1)
        out += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan);
    if (cell.columnSpan > 1)
        out += QStringLiteral(" colspan=\"%1\"").arg(cell.columnSpan);
    return out;
}

// Formats of the workbook, made once per kind.
class TXlsxFormats
{
public:
    // The workbook owns the formats and workbook_close() frees them, so this class deletes nothing
    // and its pointers must not be used after the close.
    explicit TXlsxFormats(lxw_workbook *workbook) : m_workbook(workbook) {}

    lxw_format *header()
    {
        if (!m_header) {
            m_header = workbook_add_format(m_workbook);
            format_set_bold(m_header);
            format_set_bg_color(m_header, 0xE8E8E8);
            format_set_border(m_header, LXW_BORDER_THIN);
            format_set_align(m_header, LXW_ALIGN_CENTER);
            format_set_align(m_header, LXW_ALIGN_VERTICAL_CENTER);
        }
        return m_header;
    }

    lxw_format *rowHeader(int level, bool bold)
    {
        // Level and weight share one integer key: level 3 gives 6 when plain and 7 when bold, so
        // no two pairs collide.
        const int key = level * 2 + (bold ? 1 : 0);
        // value() gives a null pointer for a missing key, which here means the format has not been
        // made yet.
        if (lxw_format *f = m_rowHeaders.value(key))
            return f;
        lxw_format *f = workbook_add_format(m_workbook);
        // The indent is capped at 15, the deepest Excel allows. Deeper levels still get their own
        // format but look the same.
        format_set_indent(f, uint8_t(std::min(level, 15)));
        format_set_bg_color(f, 0xF4F4F4);
        format_set_border(f, LXW_BORDER_THIN);
        if (bold)
            format_set_bold(f);
        m_rowHeaders.insert(key, f);
        return f;
    }

    lxw_format *number(int decimals, bool bold)
    {
        const int key = decimals * 2 + (bold ? 1 : 0);
        if (lxw_format *f = m_numbers.value(key))
            return f;
        lxw_format *f = workbook_add_format(m_workbook);
        // Builds the Excel pattern from the decimals: 2 gives "#,##0.00", while 0 gives "#,##0"
        // without a trailing point.
        const QByteArray pattern = decimals > 0 ? "#,##0." + QByteArray(decimals, '0') : QByteArray("#,##0");
        format_set_num_format(f, pattern.constData());
        format_set_border(f, LXW_BORDER_THIN);
        if (bold)
            format_set_bold(f);
        m_numbers.insert(key, f);
        return f;
    }

private:
    lxw_workbook *m_workbook;
    lxw_format *m_header = nullptr;
    QHash<int, lxw_format *> m_rowHeaders;
    QHash<int, lxw_format *> m_numbers;
};

// The field's own setting wins when it is 0 or more. With -1 the value's type decides: integers
// get 0 decimals, everything else, money included, gets 2.
int decimalsOf(const QVariant &value, int fieldDecimals)
{
    if (fieldDecimals >= 0)
        return fieldDecimals;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return 0;
    default: return 2;
    }
}

// Money is converted by TCurrency's own method, so the result does not depend on a converter being
// registered with QVariant.
double numberOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<TCurrency>())
        return value.value<TCurrency>().toDouble();
    return value.toDouble();
}

} // namespace

QString SalvarArquivoErro(const QString &reason)
{
    return QStringLiteral("Não foi possível salvar o arquivo!\n") + reason;
}

// Title and cell texts are escaped before they go into the page. An empty title leaves out the
// heading, but the title element is still written.
QString htmlText(const TPivotMatrix &matrix, const QString &title)
{
    QString out;
    out += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") + title.toHtmlEscaped()
           + QStringLiteral("</title>\n<style>\n"
                            "table { border-collapse: collapse; font-family: sans-serif; font-size: 10pt; }\n"
                            "th, td { border: 1px solid #a0a0a0; padding: 2px 6px; }\n"
                            "th { background: #e8e8e8; }\n"
                            "th.r { background: #f4f4f4; text-align: left; font-weight: normal; }\n"
                            "td { text-align: right; }\n"
                            ".t { font-weight: bold; }\n"
                            "</style>\n</head>\n<body>\n");
    if (!title.isEmpty())
        out += QStringLiteral("<h3>") + title.toHtmlEscaped() + QStringLiteral("</h3>\n");
    out += QStringLiteral("<table>\n");
    for (int r = 0; r < matrix.rowCount(); ++r) {
        out += QStringLiteral("<tr>");
        for (int c = 0; c < matrix.columnCount(); ++c) {
            const TPivotMatrixCell &cell = matrix.cell(r, c);
            const QString text = cell.text.toHtmlEscaped();
            switch (cell.kind) {
            // A covered position lies under the span of another cell. Writing a cell here would
            // push the rest of the row to the right.
            case ckCovered: break;
            case ckCorner:
            case ckColumnHeader:
            // The two-argument arg() replaces both markers in one pass, so a "%1" inside the cell
            // text is not taken for a marker.
            case ckDataHeader: out += QStringLiteral("<th%1>%2</th>").arg(spans(cell), text); break;
            case ckRowHeader:
                // The left padding shows the depth: level 0 gives 0.4em and level 2 gives 2.8em.
                // The text is substituted last, so percent signs in it are not replaced by a later
                // arg().
                out += QStringLiteral("<th class=\"r%1\" style=\"padding-left: %2em\">%3</th>")
                           .arg(cell.total || cell.grandTotal ? QStringLiteral(" t") : QString())
                           .arg(0.4 + 1.2 * cell.level)
                           .arg(text);
                break;
            case ckData:
                out += QStringLiteral("<td%1>%2</td>")
                           .arg(cell.total || cell.grandTotal ? QStringLiteral(" class=\"t\"") : QString(), text);
                break;
            }
        }
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out;
}

// Covered cells are not skipped here: every row has one field per matrix column, which keeps the
// columns aligned when the text is pasted or imported.
QString plainText(const TPivotMatrix &matrix)
{
    QString out;
    for (int r = 0; r < matrix.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < matrix.columnCount(); ++c) {
            const TPivotMatrixCell &cell = matrix.cell(r, c);
            QString text = cell.text;
            // Tabs and line feeds separate fields and lines in this format, so those inside a text
            // become spaces.
            text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (cell.kind == ckRowHeader)
                text.prepend(QString(cell.level * 2, QLatin1Char(' ')));
            cells << text;
        }
        out += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return out;
}

QString xmlText(const TPivotMatrix &matrix, const QString &title)
{
    // Indexed by the cell kind, so the order must follow the numeric values of the kind enum. A
    // kind added or moved there needs the same change here.
    static const char *const kinds[] = {"covered", "corner", "column", "data-caption", "row", "data"};
    QString out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("pivot"));
    if (!title.isEmpty())
        xml.writeAttribute(QStringLiteral("title"), title);
    for (int r = 0; r < matrix.rowCount(); ++r) {
        xml.writeStartElement(QStringLiteral("row"));
        for (int c = 0; c < matrix.columnCount(); ++c) {
            const TPivotMatrixCell &cell = matrix.cell(r, c);
            // Covered cells are left out, so a cell's place in its row element is not its column
            // number; a reader has to work that out from the spans.
            if (cell.kind == ckCovered)
                continue;
            xml.writeStartElement(QStringLiteral("cell"));
            xml.writeAttribute(QStringLiteral("kind"), QLatin1String(kinds[cell.kind]));
            if (cell.rowSpan > 1)
                xml.writeAttribute(QStringLiteral("rowspan"), QString::number(cell.rowSpan));
            if (cell.columnSpan > 1)
                xml.writeAttribute(QStringLiteral("colspan"), QString::number(cell.columnSpan));
            if (cell.kind == ckRowHeader)
                xml.writeAttribute(QStringLiteral("level"), QString::number(cell.level));
            if (cell.total || cell.grandTotal)
                xml.writeAttribute(QStringLiteral("total"),
                                   cell.grandTotal ? QStringLiteral("grand") : QStringLiteral("sub"));
            // A null result gets no value attribute, which keeps it distinct from a real zero.
            if (cell.kind == ckData && cell.value.isValid() && !cell.value.isNull()) {
                const int decimals = decimalsOf(cell.value, cell.decimals);
                // Fixed notation with a point and no grouping, whatever the locale: 1234.5 with 2
                // decimals becomes "1234.50".
                xml.writeAttribute(QStringLiteral("value"), QString::number(numberOf(cell.value), 'f', decimals));
            }
            xml.writeCharacters(cell.text);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

void ExportarXml(const TPivotMatrix &matrix, const QString &path, const QString &title)
{
    writeFile(path, xmlText(matrix, title).toUtf8());
}

void ExportarHtml(const TPivotMatrix &matrix, const QString &path, const QString &title)
{
    writeFile(path, htmlText(matrix, title).toUtf8());
}

void ExportarTexto(const TPivotMatrix &matrix, const QString &path)
{
    writeFile(path, plainText(matrix).toUtf8());
}

void ExportarXlsx(const TPivotMatrix &matrix, const QString &path, const QString &title)
{
    // libxlsxwriter writes the file only on close; check first that it can be created, so the
    // user gets the system's reason.
    {
        QFile probe(path);
        // Opening with ReadWrite creates a missing file but does not truncate an existing one.
        // Whether it existed is recorded first, so that only a file made by the probe is removed
        // again.
        const bool existed = probe.exists();
        if (!probe.open(QIODevice::ReadWrite))
            throw EValidationError(SalvarArquivoErro(probe.errorString()));
        probe.close();
        if (!existed)
            probe.remove();
    }
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new(fileName.constData());
    if (!workbook)
        throw EValidationError(SalvarArquivoErro(QStringLiteral("Falha ao criar a planilha.")));
    TXlsxFormats formats(workbook);
    // Excel limits sheet names to 31 characters and forbids the ones removed below. Removing only
    // shortens the name, so the limit still holds afterwards.
    QString sheetName = title.left(31);
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        sheetName.remove(bad);
    lxw_worksheet *sheet =
        workbook_add_worksheet(workbook, sheetName.isEmpty() ? nullptr : sheetName.toUtf8().constData());
    // The library returns null for a name it rejects; the sheet then gets the library's default
    // name.
    if (!sheet)
        sheet = workbook_add_worksheet(workbook, nullptr);
    worksheet_set_column(sheet, 0, 0, 32, nullptr);
    // With a single column the range would start after its end, so the call is made only when
    // there is a second column.
    if (matrix.columnCount() > 1)
        worksheet_set_column(sheet, 1, lxw_col_t(matrix.columnCount() - 1), 14, nullptr);

    for (int r = 0; r < matrix.rowCount(); ++r) {
        for (int c = 0; c < matrix.columnCount(); ++c) {
            const TPivotMatrixCell &cell = matrix.cell(r, c);
            const QByteArray text = cell.text.toUtf8();
            const auto row = lxw_row_t(r);
            const auto col = lxw_col_t(c);
            switch (cell.kind) {
            case ckCovered: break;
            case ckCorner:
            case ckColumnHeader:
            case ckDataHeader:
                // The library refuses to merge a single cell, so unspanned headers are written
                // plainly. The range ends are inclusive: column 1 with a span of 3 merges columns
                // 1 to 3.
                if (cell.rowSpan > 1 || cell.columnSpan > 1)
                    worksheet_merge_range(sheet, row, col, lxw_row_t(r + cell.rowSpan - 1),
                                          lxw_col_t(c + cell.columnSpan - 1), text.constData(), formats.header());
                else
                    worksheet_write_string(sheet, row, col, text.constData(), formats.header());
                break;
            case ckRowHeader:
                worksheet_write_string(sheet, row, col, text.constData(),
                                       formats.rowHeader(cell.level, cell.total || cell.grandTotal));
                break;
            case ckData: {
                const bool bold = cell.total || cell.grandTotal;
                // Numbers are stored as numbers and only displayed with the field's decimals, so
                // the sheet can calculate with the full value.
                if (TPivotFormat::isNumeric(cell.value)) {
                    worksheet_write_number(sheet, row, col, numberOf(cell.value),
                                           formats.number(decimalsOf(cell.value, cell.decimals), bold));
                } else if (!cell.text.isEmpty()) {
                    worksheet_write_string(sheet, row, col, text.constData(), formats.number(0, bold));
                } else {
                    // An empty data cell is still written, because its format carries the border
                    // and the grid would otherwise show gaps.
                    worksheet_write_blank(sheet, row, col, formats.number(0, bold));
                }
                break;
            }
            }
        }
    }
    // Keeps the header rows and the first column in view while the sheet scrolls.
    worksheet_freeze_panes(sheet, lxw_row_t(matrix.headerRows()), 1);
    // Writes the file and frees the workbook even on failure, so neither the sheet nor the formats
    // may be used after this call.
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw EValidationError(SalvarArquivoErro(QString::fromUtf8(lxw_strerror(error))));
}

// The matrix is built once, and the chosen writer works only from it, not from the engine. The
// title is not used for the text format.
void ExportarPivot(const TPivotEngine &engine, TPivotExportKind kind, const QString &path, const QString &title)
{
    const TPivotMatrix matrix = TPivotMatrix::build(engine, true);
    switch (kind) {
    case ekXlsx: ExportarXlsx(matrix, path, title); break;
    case ekHtml: ExportarHtml(matrix, path, title); break;
    case ekTexto: ExportarTexto(matrix, path); break;
    case ekXml: ExportarXml(matrix, path, title); break;
    }
}

} // namespace TPivotExport
