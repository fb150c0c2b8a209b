#pragma once

// The printout of a table (a grid or a pivot grid) on the report's page model: a page header
// with the company's name and the title at the left and "Página n de N" at the right, the
// filter line when there is one, the table's header rows repeated on every page, its rows one
// line each, and a page footer with the system's line and the date and time of the printout.
// Columns take the page's width in proportion to their widths (automatic width); a row never
// breaks across pages.
//
//   TTabelaImpressa t;
//   t.larguras = {120, 60};
//   t.cabecalho.append(TTabelaLinha::textos(tlCabecalho, {"Cliente", "Total"}));
//   TPreparedReport r = TTabelaReport::Preparar(t, {.titulo = "Vendas", .empresa = "Rádio Sul"});

#include "PreparedReport.h"

#include <QDateTime>
#include <QList>
#include <QString>

enum TTabelaLinhaTipo { tlCabecalho, tlDados, tlGrupo, tlRodapeGrupo, tlRodape };

struct TTabelaCelula
{
    QString texto;
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    int colunas = 1; // columns it covers, from its own
    int linhas = 1; // header rows it covers (header cells only)
    int nivel = 0; // tree level: the text is indented by two blanks a level
    bool negrito = false;
    bool coberta = false; // inside the span of another cell: nothing is drawn
};

struct TTabelaLinha
{
    TTabelaLinhaTipo tipo = tlDados;
    QList<TTabelaCelula> celulas; // one per column; spans cover the following ones

    static TTabelaLinha textos(TTabelaLinhaTipo tipo, const QStringList &textos);
};

struct TTabelaImpressa
{
    QList<double> larguras; // relative widths of the columns
    QList<TTabelaLinha> cabecalho; // repeated at the top of every page
    QList<TTabelaLinha> linhas;
};

struct TConfiguracaoPagina
{
    QString titulo;
    QString empresa; // the current company; none: only the title
    QString filtro; // printed under the page header when not empty
    TReportOrientation orientacao = roPortrait;
    double margem = 15.0; // mm, each of the four
    QDateTime dataHora; // at the right of the page footer; invalid: now
};

namespace TTabelaReport {

inline constexpr double AlturaLinha = 5.0; // mm of a table row
inline constexpr double AlturaCabecalho = 13.0; // mm of the page header
inline constexpr double AlturaRodape = 6.0; // mm of the page footer

TPreparedReport Preparar(const TTabelaImpressa &tabela, const TConfiguracaoPagina &pagina);

} // namespace TTabelaReport
