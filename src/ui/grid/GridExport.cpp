/*
 * Writes the grid's current contents to a spreadsheet, HTML, XML or tab-separated text file. Every
 * format starts from the same two lists: the columns to print and the flat sequence of group and
 * record lines, so column choice and row order cannot differ between them. Text, HTML and XML are
 * built whole in memory and then replace the target in one step, while the spreadsheet goes
 * through libxlsxwriter, which produces its file on closing. A failure to save surfaces as
 * EValidationError carrying a message for the user. The controller is only read, so its filter,
 * order and groups must be up to date beforehand.
 */
#include "GridExport.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

namespace TGridExport {

QString SalvarArquivoErro(const QString &reason)
{
    return QStringLiteral("Não foi possível salvar o arquivo!\n") + reason;
}

// Grouping columns are left out because their values already appear in the group lines. The result
// is empty when every visible column is grouped, so callers must cope with zero columns.
std::vector<int> Colunas(const TGridDataController &controller)
{
    std::vector<int> out;
    for (int c : controller.ColumnsInOrder(true))
        if (controller.Column(c).groupIndex < 0)
            out.push_back(c);
    return out;
}

// Flattens the group tree depth first: each group line comes directly before its sub-groups or
// records. A record line carries the data set's cursor row, not its position in Records(); group
// lines carry -1 there.
std::vector<TLinha> Linhas(const TGridDataController &controller)
{
    std::vector<TLinha> out;
    out.reserve(controller.Records().size());
    std::function<void(const TGridGroup &)> walk = [&](const TGridGroup &node) {
        // A node without sub-groups holds records directly. An ungrouped grid takes this branch at
        // the root itself and yields record lines only.
        if (node.groups.empty()) {
            for (int i = node.firstRecord; i < node.firstRecord + node.recordCount; ++i)
                out.push_back({false, node.level + 1, {}, controller.Records()[i]});
            return;
        }
        for (const auto &g : node.groups) {
            out.push_back({true, g->level, controller.GroupText(*g), -1});
            walk(*g);
        }
    };
    walk(controller.Root());
    return out;
}

namespace {

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed export leaves
// an existing file as it was.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EValidationError(SalvarArquivoErro(file.errorString()));
    // The result needs no check here: QSaveFile remembers a write error and commit() then returns
    // false.
    file.write(bytes);
    if (!file.commit())
        throw EValidationError(SalvarArquivoErro(file.errorString()));
}

// Escaping has to come before the line breaks are replaced, or the inserted tags would be escaped
// too: "a<b", newline, "c" becomes "a&lt;b<br>c".
QString escapeHtml(const QString &text)
{
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

bool isNumeric(const TField &f)
{
    return isIntegerType(f.DataType()) || f.DataType() == TFieldType::ftFloat || f.DataType() == TFieldType::ftCurrency
           || f.DataType() == TFieldType::ftFMTBcd;
}

// Text cells of a tab-separated line: tabs and line breaks would move the columns.
QString plainCell(QString text)
{
    return text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
}

} // namespace

void ExportarTexto(const TGridDataController &controller, const QString &path)
{
    const std::vector<int> cols = Colunas(controller);
    QString out;
    QStringList header;
    for (int c : cols)
        header.append(plainCell(controller.Column(c).caption));
    out += header.join(u'\t') + QStringLiteral("\r\n");
    for (const TLinha &l : Linhas(controller)) {
        if (l.grupo) {
            // Group lines are indented two spaces per level, so level 0 starts at the margin and
            // level 2 after four spaces. They hold a single text without tabs.
            out += QString(l.nivel * 2, u' ') + plainCell(l.texto) + QStringLiteral("\r\n");
            continue;
        }
        QStringList cells;
        for (int c : cols)
            cells.append(plainCell(controller.DisplayText(l.record, c)));
        out += cells.join(u'\t') + QStringLiteral("\r\n");
    }
    writeFile(path, out.toUtf8());
}

void ExportarHtml(const TGridDataController &controller, const QString &path, const QString &titulo)
{
    const std::vector<int> cols = Colunas(controller);
    QString out =
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>\n")
            .arg(escapeHtml(titulo));
    out += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (int c : cols)
        out += QStringLiteral("<th>%1</th>").arg(escapeHtml(controller.Column(c).caption));
    out += QStringLiteral("</tr>\n");
    for (const TLinha &l : Linhas(controller)) {
        if (l.grupo) {
            // The group text is substituted last, because a "%2" inside it would otherwise be
            // taken for a placeholder by a later arg(). The colspan stays at least 1 even when no
            // column is left to print.
            out += QStringLiteral("<tr><td colspan=\"%1\" style=\"padding-left:%2px\"><b>%3</b></td></tr>\n")
                       .arg(std::max<std::size_t>(1, cols.size()))
                       .arg(l.nivel * 16)
                       .arg(escapeHtml(l.texto));
            continue;
        }
        out += QStringLiteral("<tr>");
        for (int c : cols) {
            const TGridColumn &col = controller.Column(c);
            // The row-number column has no field; testing that first keeps the null pointer from
            // being dereferenced and aligns its numbers to the right.
            const bool right = !col.field || isNumeric(*col.field);
            out += right ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
            out += escapeHtml(controller.DisplayText(l.record, c)) + QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body></html>\n");
    writeFile(path, out.toUtf8());
}

void ExportarXml(const TGridDataController &controller, const QString &path)
{
    const std::vector<int> cols = Colunas(controller);
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Grade"));
    xml.writeStartElement(QStringLiteral("Colunas"));
    for (int c : cols) {
        xml.writeStartElement(QStringLiteral("Coluna"));
        const TGridColumn &col = controller.Column(c);
        // The row-number column is named "#", both here and in the cells below, so each Valor can
        // be matched to its Coluna by name.
        xml.writeAttribute(QStringLiteral("nome"), col.field ? col.field->FieldName() : QStringLiteral("#"));
        xml.writeCharacters(col.caption);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("Linhas"));
    for (const TLinha &l : Linhas(controller)) {
        if (l.grupo) {
            // Groups are siblings of the record lines, not their parents: a reader rebuilds the
            // tree from the order of the elements and nivel.
            xml.writeStartElement(QStringLiteral("Grupo"));
            xml.writeAttribute(QStringLiteral("nivel"), QString::number(l.nivel));
            xml.writeCharacters(l.texto);
            xml.writeEndElement();
            continue;
        }
        xml.writeStartElement(QStringLiteral("Linha"));
        for (int c : cols) {
            const TGridColumn &col = controller.Column(c);
            xml.writeStartElement(QStringLiteral("Valor"));
            xml.writeAttribute(QStringLiteral("coluna"), col.field ? col.field->FieldName() : QStringLiteral("#"));
            xml.writeCharacters(controller.DisplayText(l.record, c));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    writeFile(path, bytes);
}

void ExportarXlsx(const TGridDataController &controller, const QString &path, const QString &titulo)
{
    // libxlsxwriter writes the file only on close; first make sure it can be created, so the
    // user gets the system's reason.
    {
        QFile probe(path);
        // Must be asked before opening, since ReadWrite creates a missing file. That mode does not
        // truncate, so an existing file keeps its contents, and only a file created by this probe
        // is removed.
        const bool existed = probe.exists();
        if (!probe.open(QIODevice::ReadWrite))
            throw EValidationError(SalvarArquivoErro(probe.errorString()));
        probe.close();
        if (!existed)
            probe.remove();
    }
    // Holds the library's temporary files and is deleted when the function returns, so it must
    // outlive workbook_close().
    QTemporaryDir tmp;
    const QByteArray tmpdir = QFile::encodeName(tmp.path());
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one is started, so cells must be written in
    // ascending row order, as the loops below do.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmp.isValid() ? const_cast<char *>(tmpdir.constData()) : nullptr;
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new_opt(fileName.constData(), &options);
    if (!workbook)
        throw EValidationError(SalvarArquivoErro(QStringLiteral("Falha ao criar a planilha.")));
    // Excel limits sheet names to 31 characters and refuses the ones replaced here: "Notas
    // 01/2024" becomes "Notas 01_2024". The replacement is one for one, so the length still fits.
    QString sheetName = titulo.left(31);
    for (QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        sheetName.replace(bad, u'_');
    lxw_worksheet *sheet =
        workbook_add_worksheet(workbook, sheetName.isEmpty() ? nullptr : sheetName.toUtf8().constData());
    // A name the library still rejects falls back to its default sheet name instead of failing the
    // export.
    if (!sheet)
        sheet = workbook_add_worksheet(workbook, nullptr);

    lxw_format *header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_bg_color(header, 0xE8E8E8);
    lxw_format *group = workbook_add_format(workbook);
    format_set_bold(group);
    lxw_format *money = workbook_add_format(workbook);
    format_set_num_format(money, "#,##0.00");
    lxw_format *real = workbook_add_format(workbook);
    format_set_num_format(real, "#,##0.00");
    lxw_format *date = workbook_add_format(workbook);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format *dateTime = workbook_add_format(workbook);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");

    const std::vector<int> cols = Colunas(controller);
    for (int i = 0; i < int(cols.size()); ++i) {
        const TGridColumn &c = controller.Column(cols[i]);
        // Converts the grid width to character units at 7 per character, limited to 6 to 60: 140
        // gives 20, while 20 gives 6 and 700 gives 60.
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), std::clamp(c.width / 7.0, 6.0, 60.0), nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(i), c.caption.toUtf8().constData(), header);
    }
    lxw_row_t row = 1;
    for (const TLinha &l : Linhas(controller)) {
        if (l.grupo) {
            worksheet_write_string(sheet, row++, 0, (QString(l.nivel * 2, u' ') + l.texto).toUtf8().constData(), group);
            continue;
        }
        for (int i = 0; i < int(cols.size()); ++i) {
            const TGridColumn &c = controller.Column(cols[i]);
            const lxw_col_t col = lxw_col_t(i);
            if (!c.field) {
                // Turns the cursor row back into its place in the grid, counted from 1. With
                // Records() holding 5, 2, 9, record 2 gets number 2. Group lines are not counted.
                worksheet_write_number(sheet, row, col, controller.RecordIndexOf(l.record) + 1, nullptr);
                continue;
            }
            const TVariant v = controller.Value(l.record, cols[i]);
            // Null values leave the cell empty, so they are not mistaken for zero or unticked.
            if (v.isNullOrUnassigned())
                continue;
            const TFieldType t = c.field->DataType();
            // Tested before the field types, so an integer field edited as a check box exports as
            // a boolean. A value that is not Bool counts as ticked only when its text is "1".
            if (c.editor == TGridEditorKind::geCheckBox) {
                const bool ticked = v.kind() == TVariant::Kind::Bool ? v.toBool() : v.toString() == QStringLiteral("1");
                worksheet_write_boolean(sheet, row, col, ticked, nullptr);
            } else if (isIntegerType(t)) {
                worksheet_write_number(sheet, row, col, double(v.toInt()), nullptr);
            } else if (t == TFieldType::ftCurrency || t == TFieldType::ftFMTBcd) {
                worksheet_write_number(sheet, row, col, v.toCurrency().toDouble(), money);
            } else if (t == TFieldType::ftFloat) {
                worksheet_write_number(sheet, row, col, v.toDouble(), real);
            } else if (t == TFieldType::ftDate || isDateLikeType(t)) {
                // A TDateTime is the spreadsheet's own serial day number (days since 1899-12-30).
                const TDateTime dt = v.toDateTime();
                // The number keeps its time part whichever format is chosen: 45292 shows as
                // 01/01/2024 and 45292.5 as 01/01/2024 12:00:00. Fields with Tag 15 show the date
                // alone even when a time is present.
                worksheet_write_number(sheet, row, col, dt.value(),
                                       dt.msOfDay() == 0 || c.field->Tag() == 15 ? date : dateTime);
            } else if (c.editor == TGridEditorKind::geImagem) {
                continue;
            } else {
                worksheet_write_string(sheet, row, col, controller.DisplayText(l.record, cols[i]).toUtf8().constData(),
                                       nullptr);
            }
        }
        ++row;
    }
    worksheet_freeze_panes(sheet, 1, 0);
    // The file is assembled here, so disk errors appear only now. The call also frees the workbook
    // with its sheet and formats, none of which may be used afterwards.
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw EValidationError(SalvarArquivoErro(QString::fromUtf8(lxw_strerror(error))));
}

// The title reaches only the spreadsheet, as sheet name, and the HTML page; the XML and text
// exports have no place for it.
void Exportar(const TGridDataController &controller, TGridExportKind kind, const QString &path, const QString &titulo)
{
    switch (kind) {
    case tgeXlsx: ExportarXlsx(controller, path, titulo); break;
    case tgeHtml: ExportarHtml(controller, path, titulo); break;
    case tgeXml: ExportarXml(controller, path); break;
    case tgeTexto: ExportarTexto(controller, path); break;
    }
}

QString Extensao(TGridExportKind kind)
{
    switch (kind) {
    case tgeXlsx: return QStringLiteral(".xlsx");
    case tgeHtml: return QStringLiteral(".html");
    case tgeXml: return QStringLiteral(".xml");
    case tgeTexto: return QStringLiteral(".txt");
    }
    return {};
}

// Uses Qt's file dialog syntax, a label with its patterns in parentheses. The HTML entry also
// accepts .htm, although Extensao() gives .html.
QString FiltroDialogo(TGridExportKind kind)
{
    switch (kind) {
    case tgeXlsx: return QStringLiteral("Planilhas (*.xlsx)");
    case tgeHtml: return QStringLiteral("Páginas de Internet (*.html *.htm)");
    case tgeXml: return QStringLiteral("Arquivos XML (*.xml)");
    case tgeTexto: return QStringLiteral("Arquivos texto (*.txt)");
    }
    return {};
}

} // namespace TGridExport
