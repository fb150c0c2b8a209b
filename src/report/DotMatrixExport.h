#pragma once

// The dot-matrix export: the pages of a prepared report as the text an ESC/P printer takes,
// characters placed on a grid of fixed pitch (10 characters an inch, 6 or 8 lines an inch),
// bold, italic, underline and condensed as printer codes, CR LF line ends, a form feed after
// each page unless the form is continuous, the text in Windows-1252. Memos are placed by their
// top-left corner; a word-wrapped memo wraps at its width in characters, the others print their
// lines whole. Control characters in the texts never reach the printer.
//
//   TDotMatrixOptions opcoes;
//   opcoes.saltoPagina = false;                      // continuous check forms
//   const QByteArray bytes = TDotMatrixExport::render(report, opcoes);
//   TDotMatrixPrinter::EnviarParaFila("Epson_LX300", bytes, &erro);

#include "PreparedReport.h"

#include <QByteArray>
#include <QString>

struct TDotMatrixOptions
{
    int linhasPorPolegada = 6; // 6 (ESC 2) or 8 (ESC 0)
    bool saltoPagina = true; // a form feed after every page
    bool inicializar = true; // ESC @ first, and the page length in lines (ESC C)
    bool removerAcentos = false; // for printers set to a table without accented letters
};

class TDotMatrixExport
{
public:
    static constexpr int ColunasPorPolegada = 10;
    static constexpr double ColunasCondensadasPorPolegada = 17.14;

    static QByteArray render(const TPreparedReport &report, const TDotMatrixOptions &opcoes = {});
    // Writes the bytes to a file (".prn"); false with the reason in `erro`.
    static bool exportFile(const TPreparedReport &report, const QString &path, const TDotMatrixOptions &opcoes = {},
                           QString *erro = nullptr);
};

// Sends printer-control bytes raw: to a CUPS queue through "lp -o raw", or straight to a device
// (a printer port such as /dev/usb/lp0) or a file. Only character devices and regular files are
// written; anything else is refused.
class TDotMatrixPrinter
{
public:
    // A queue name as CUPS allows it: letters, digits, "_", "-", "." and "@", not starting with "-".
    static bool NomeFilaValido(const QString &fila);
    static bool EnviarParaFila(const QString &fila, const QByteArray &bytes, QString *erro = nullptr);
    static bool EnviarParaDispositivo(const QString &caminho, const QByteArray &bytes, QString *erro = nullptr);
    // The program run for a queue; tests put a stand-in here.
    static void setProgramaLp(const QString &programa);
};
