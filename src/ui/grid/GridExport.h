#pragma once

// Exports of a grid to files, from what its controller shows: the visible columns in their
// order, every record that passes the grid's filter in grid order, and, when the grid is
// grouped, every group row expanded before its records. XLSX is written by libxlsxwriter in
// constant-memory mode (rows stream to the file, so 100 000 rows cost no more memory than ten;
// numbers and money stay numbers, dates are dates), HTML and XML by our own escaped writers,
// text as tab-separated lines with CR LF. A file that cannot be written raises EValidationError
// "Não foi possível salvar o arquivo!", a line break and the reason.
//
//   TGridExport::Exportar(grid->Controller(), tgeXlsx, QStringLiteral("/tmp/clientes.xlsx"));

#include "GridDataController.h"

enum TGridExportKind { tgeXlsx = 0, tgeHtml = 1, tgeXml = 2, tgeTexto = 3 };

namespace TGridExport {

// One line of an export: a group row (its text and level) or a data row (its record).
struct TLinha
{
    bool grupo = false;
    int nivel = 0;
    QString texto;
    int record = -1;
};

QString SalvarArquivoErro(const QString &reason);
std::vector<int> Colunas(const TGridDataController &controller);
std::vector<TLinha> Linhas(const TGridDataController &controller);

void ExportarXlsx(const TGridDataController &controller, const QString &path, const QString &titulo = {});
void ExportarHtml(const TGridDataController &controller, const QString &path, const QString &titulo = {});
void ExportarXml(const TGridDataController &controller, const QString &path);
void ExportarTexto(const TGridDataController &controller, const QString &path);
void Exportar(const TGridDataController &controller, TGridExportKind kind, const QString &path,
              const QString &titulo = {});

// The extension and the filter of the save dialog for a kind: ".xlsx", "Planilhas (*.xlsx)".
QString Extensao(TGridExportKind kind);
QString FiltroDialogo(TGridExportKind kind);

} // namespace TGridExport
