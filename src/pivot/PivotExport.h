#pragma once

// Exports of a pivot to files: an HTML page (our own writer), an XLSX workbook (libxlsxwriter,
// numbers stay numbers), an XML document (QXmlStreamWriter) and a tab-separated text. An export shows every group expanded, as the
// grids export theirs. A file that cannot be written raises EValidationError with
// "Não foi possível salvar o arquivo!", a line break and the reason.
//
//   TPivotExport::ExportarPivot(engine, ekXlsx, QStringLiteral("/tmp/resultado.xlsx"));

#include "pivot/PivotMatrix.h"

#include <QString>

enum TPivotExportKind { ekXlsx, ekHtml, ekTexto, ekXml };

namespace TPivotExport {

QString SalvarArquivoErro(const QString &reason);

QString htmlText(const TPivotMatrix &matrix, const QString &title = {});
QString plainText(const TPivotMatrix &matrix);
// <pivot><row><cell kind=".." [rowspan colspan level total value]>text</cell>...</row></pivot>;
// data cells carry their number in "value", unformatted.
QString xmlText(const TPivotMatrix &matrix, const QString &title = {});

void ExportarHtml(const TPivotMatrix &matrix, const QString &path, const QString &title = {});
void ExportarTexto(const TPivotMatrix &matrix, const QString &path);
void ExportarXml(const TPivotMatrix &matrix, const QString &path, const QString &title = {});
void ExportarXlsx(const TPivotMatrix &matrix, const QString &path, const QString &title = {});
void ExportarPivot(const TPivotEngine &engine, TPivotExportKind kind, const QString &path, const QString &title = {});

} // namespace TPivotExport
