/*
 * Lays a table out on pages of fixed size, with all positions in millimetres. The paginator first
 * turns the relative column widths into absolute edges and works out where the table may start and
 * must end. Preparar then fills page after page with the page header and footer, the table's
 * header rows and as many rows as fit. The page numbers are filled in by a last pass, since the
 * total is known only then.
 */
#include "TabelaReport.h"

#include "NevraReport.h"

#include <QLocale>

#include <algorithm>

// Makes one cell per string, in column order; spans, alignment and the other cell settings keep
// their defaults.
TTabelaLinha TTabelaLinha::textos(TTabelaLinhaTipo tipo, const QStringList &textos)
{
    TTabelaLinha linha;
    linha.tipo = tipo;
    for (const QString &t : textos)
        linha.celulas.append(TTabelaCelula{t});
    return linha;
}

namespace {

constexpr double TamanhoFonteTabela = 8.0;

// Word wrap is off because the callers give each text a box of fixed height that does not grow
// with it.
TPreparedItem memo(const QString &nome, const QRectF &rect, const QString &texto, double tamanho, bool negrito,
                   Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    TPreparedItem item;
    item.kind = okMemo;
    item.name = nome;
    item.rect = rect;
    item.text = texto;
    item.font.size = tamanho;
    item.font.bold = negrito;
    item.alignment = alinhamento;
    item.wordWrap = false;
    return item;
}

// Holds references to the table and the configuration, so it must not outlive either; Preparar
// keeps it only for the length of the call.
struct TPaginador
{
    const TTabelaImpressa &tabela;
    const TConfiguracaoPagina &config;
    double largura = 0, altura = 0;
    std::vector<double> x; // left edge of each column, and the right edge of the last

    TPaginador(const TTabelaImpressa &t, const TConfiguracaoPagina &c) : tabela(t), config(c)
    {
        // This page is never printed; it only translates the orientation into a paper size.
        TReportPage folha;
        folha.orientation = c.orientacao;
        largura = folha.paperWidth();
        altura = folha.paperHeight();
        const double util = largura - 2 * c.margem;
        const int n = int(t.larguras.size());
        // Negative widths count as zero here and below, so the shares still add up to the whole
        // usable width.
        double soma = 0;
        for (double l : t.larguras)
            soma += std::max(0.0, l);
        x.push_back(c.margem);
        for (int i = 0; i < n; ++i) {
            // With widths 2 and 1, a 15 mm margin and 180 mm of usable width the edges are 15, 135
            // and 195. When all widths are zero the columns share the width equally; with no
            // columns the loop does not run, so nothing is divided by zero.
            const double l = soma > 0 ? std::max(0.0, t.larguras[i]) / soma : 1.0 / n;
            x.push_back(x.back() + l * util);
        }
    }

    // With a 15 mm margin the table starts at 28 mm, or at 33 mm when a filter line is printed.
    double topoTabela() const
    {
        return config.margem + TTabelaReport::AlturaCabecalho
               + (config.filtro.isEmpty() ? 0.0 : TTabelaReport::AlturaLinha);
    }
    double fimTabela() const { return altura - config.margem - TTabelaReport::AlturaRodape; }

    void cabecalhoPagina(TPreparedPage &page) const
    {
        const double esquerda = config.margem, direita = largura - config.margem, topo = config.margem;
        const double w = direita - esquerda;
        double y = topo;
        // Without a company the title moves up into its place. Both lines together take 12 mm,
        // which stays within AlturaCabecalho.
        if (!config.empresa.isEmpty()) {
            page.items.append(
                memo(QStringLiteral("MemoEmpresa"), {esquerda, y, w * 0.75, 5.5}, config.empresa, 10, true));
            y += 5.5;
        }
        page.items.append(memo(QStringLiteral("MemoTitulo"), {esquerda, y, w * 0.75, 6.5}, config.titulo, 12, true));
        // The page count is written once every page is known.
        page.items.append(memo(QStringLiteral("MemoPagina"), {esquerda + w * 0.75, topo, w * 0.25, 5.5}, QString(), 9,
                               false, Qt::AlignRight | Qt::AlignVCenter));
        if (!config.filtro.isEmpty())
            page.items.append(memo(QStringLiteral("MemoFiltro"),
                                   {esquerda, topo + TTabelaReport::AlturaCabecalho, w, TTabelaReport::AlturaLinha},
                                   config.filtro, TamanhoFonteTabela, false));
        // The same height as fimTabela(), so the rule and the texts of the footer begin just below
        // the last place a fitting row can reach.
        const double rodape = altura - config.margem - TTabelaReport::AlturaRodape;
        TPreparedItem linha;
        linha.kind = okLine;
        linha.name = QStringLiteral("LinhaRodape");
        linha.rect = QRectF(QPointF(esquerda, rodape + 0.5), QPointF(direita, rodape + 0.5));
        linha.frameWidth = 0.2;
        page.items.append(linha);
        page.items.append(memo(QStringLiteral("MemoRodape"), {esquerda, rodape + 1, w * 0.7, 5},
                               TDmNevraReport::LinhaRodape, 7, false));
        const QDateTime quando = config.dataHora.isValid() ? config.dataHora : QDateTime::currentDateTime();
        page.items.append(memo(QStringLiteral("MemoData"), {esquerda + w * 0.7, rodape + 1, w * 0.3, 5},
                               QLocale().toString(quando, QStringLiteral("dd/MM/yyyy HH:mm:ss")), 7, false,
                               Qt::AlignRight | Qt::AlignVCenter));
    }

    // One table row at `y`; header cells may cover the rows below them.
    void linha(TPreparedPage &page, const TTabelaLinha &l, double y) const
    {
        const int n = int(x.size()) - 1;
        const bool cabecalho = l.tipo == tlCabecalho;
        // A row with too few cells leaves its last columns blank, and cells beyond the last column
        // are ignored.
        for (int c = 0; c < n && c < l.celulas.size(); ++c) {
            const TTabelaCelula &cel = l.celulas[c];
            // A covered cell draws nothing but still takes its place in the list, which keeps cell
            // indexes equal to column indexes.
            if (cel.coberta)
                continue;
            // The span is cut at the last column: with 3 columns, a cell at index 2 that asks for
            // 4 ends at edge 3. A span below 1 counts as 1.
            const int ate = std::min(n, c + std::max(1, cel.colunas));
            // Only header cells grow downwards: one covering 2 rows is 10 mm tall. In other rows
            // `linhas` has no effect.
            const double h = TTabelaReport::AlturaLinha * (cabecalho ? std::max(1, cel.linhas) : 1);
            const QRectF rect(x[c], y, x[ate] - x[c], h);
            // Rows of any type but tlDados are bold, whatever the cell says.
            TPreparedItem item = memo(cabecalho ? QStringLiteral("Coluna") : QStringLiteral("Celula"), rect, cel.texto,
                                      TamanhoFonteTabela, cel.negrito || l.tipo != tlDados, cel.alinhamento);
            // The indent stays inside the cell's frame (and shows in the text export as well).
            if (cel.nivel > 0)
                item.text = QString(2 * cel.nivel, u' ') + item.text;
            item.frame = fsAll;
            item.frameWidth = 0.1;
            if (cabecalho)
                item.fillColor = QColor(220, 220, 220);
            else if (l.tipo == tlGrupo)
                item.fillColor = QColor(238, 238, 238);
            else if (l.tipo == tlRodape || l.tipo == tlRodapeGrupo)
                item.fillColor = QColor(245, 245, 245);
            page.items.append(item);
        }
    }
};

} // namespace

TPreparedReport TTabelaReport::Preparar(const TTabelaImpressa &tabela, const TConfiguracaoPagina &config)
{
    TPaginador p(tabela, config);
    TPreparedReport report;
    report.name = config.titulo;
    // The header rows take one row height each, even where a cell spans several of them.
    const double inicio = p.topoTabela() + AlturaLinha * tabela.cabecalho.size();
    const double fim = p.fimTabela();
    qsizetype proxima = 0;
    // The body runs at least once, so a table without rows still gives one page with its headers.
    do {
        // The reference holds only until the list grows again, which happens at the start of the
        // next round.
        TPreparedPage &page = report.pages.emplace_back();
        page.width = p.largura;
        page.height = p.altura;
        p.cabecalhoPagina(page);
        double y = p.topoTabela();
        for (const TTabelaLinha &l : tabela.cabecalho) {
            p.linha(page, l, y);
            y += AlturaLinha;
        }
        y = inicio;
        // At least one row per page, so a header taller than the page cannot stall the printout.
        bool primeira = true;
        // The small tolerance keeps rounding from pushing out a row that ends exactly on the
        // limit. On a page 297 mm tall with 15 mm margins, no filter and one header row, rows
        // start at 33 and the limit is 276, so 48 fit and the last ends at 273.
        while (proxima < tabela.linhas.size() && (primeira || y + AlturaLinha <= fim + 1e-6)) {
            p.linha(page, tabela.linhas[proxima++], y);
            y += AlturaLinha;
            primeira = false;
        }
    } while (proxima < tabela.linhas.size());
    const int total = int(report.pages.size());
    // The item is found by the name cabecalhoPagina() gave it; renaming it in one place only would
    // leave the page number empty.
    for (int i = 0; i < total; ++i)
        for (TPreparedItem &item : report.pages[i].items)
            if (item.name == QLatin1String("MemoPagina"))
                item.text = QStringLiteral("Página %1 de %2").arg(i + 1).arg(total);
    return report;
}
