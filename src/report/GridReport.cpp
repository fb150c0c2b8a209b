/*
 * Turns a data grid, a pivot matrix or a plain table view into a TTabelaImpressa, and writes a
 * pivot's filters as one line of text. For the data grid, Tabela first collects the columns that
 * are not grouped, then has TMontagemGrade add the rows, by recursion through the group tree or
 * straight through the records when nothing is grouped. The three kinds of table share one rule: a
 * row carries a cell for every printed column, and covered cells hold the places a span takes. The
 * sources are only read.
 */
#include "GridReport.h"

#include "pivot/PivotEngine.h"
#include "pivot/PivotMatrix.h"
#include "ui/grid/GridDataController.h"

#include <QHeaderView>
#include <QLocale>
#include <QTableView>

#include <algorithm>

namespace {

// Decides which grid columns are aligned to the right; a type outside this list keeps the default
// alignment of TTabelaCelula.
bool numerico(const TField &field)
{
    const TFieldType t = field.DataType();
    return isIntegerType(t) || t == TFieldType::ftFloat || t == TFieldType::ftCurrency || t == TFieldType::ftFMTBcd;
}

// A summary as the grid's footer writes it.
QString textoSumario(const TGridColumn &c, const TVariant &v)
{
    // A column without a summary or a field, or a null value, gives an empty cell instead of a
    // label with nothing after it.
    if (!c.summary || !c.field || v.isNullOrUnassigned())
        return {};
    const QLocale locale;
    switch (*c.summary) {
    case TSummaryKind::skCount: return QStringLiteral("Qtd: %1").arg(locale.toString(qlonglong(v.toInt())));
    case TSummaryKind::skMin: return QStringLiteral("Mín: %1").arg(TGridDataController::FormatValue(*c.field, v));
    case TSummaryKind::skMax: return QStringLiteral("Máx: %1").arg(TGridDataController::FormatValue(*c.field, v));
    case TSummaryKind::skAverage: return QStringLiteral("Média: %1").arg(locale.toString(v.toDouble(), 'f', 2));
    // A sum carries no label and its decimals follow the field: under a Brazilian default locale
    // 1234 prints as 1.234 for an integer field and as 1.234,00 for another type.
    case TSummaryKind::skSum:
        return isIntegerType(c.field->DataType()) ? locale.toString(qlonglong(v.toInt()))
                                                  : locale.toString(v.toDouble(), 'f', 2);
    }
    return {};
}

// Working state of one grid printout. colunas and comSumario must be filled before registro or
// grupo runs: both take their cells from colunas, and grupo decides on its footer by comSumario.
// The rows gather in tabela.
struct TMontagemGrade
{
    TMontagemGrade(const TGridDataController &g, const std::function<bool(const TGridGroup &)> &e)
        : grid(g), expandido(e)
    {}

    // Both references point to the caller's arguments, so the object must not outlive the Tabela
    // call that creates it.
    const TGridDataController &grid;
    const std::function<bool(const TGridGroup &)> &expandido;
    std::vector<int> colunas;
    bool comSumario = false;
    TTabelaImpressa tabela;

    // Captions, record values and summaries all pass through here, so the heading and totals of a
    // numeric column line up with its values.
    TTabelaCelula celula(int coluna, const QString &texto) const
    {
        TTabelaCelula c{texto};
        const TGridColumn &col = grid.Column(coluna);
        if (col.field && numerico(*col.field))
            c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        return c;
    }

    void registro(int record)
    {
        TTabelaLinha l;
        l.tipo = tlDados;
        for (int c : colunas)
            l.celulas.append(celula(c, grid.DisplayText(record, c)));
        tabela.linhas.append(l);
    }

    // Adds a group depth first: its heading, then its records or its subgroups, then its footer.
    // It needs at least one printed column, which Tabela ensures by returning early without any.
    void grupo(const TGridGroup &g)
    {
        TTabelaLinha cab;
        cab.tipo = tlGrupo;
        TTabelaCelula titulo{grid.GroupText(g)};
        titulo.colunas = int(colunas.size());
        titulo.nivel = g.level;
        cab.celulas.append(titulo);
        TTabelaCelula coberta;
        coberta.coberta = true;
        // The title spans the whole row, so the remaining places are filled with covered cells:
        // with 5 columns, one title of span 5 and 4 covered cells.
        for (size_t i = 1; i < colunas.size(); ++i)
            cab.celulas.append(coberta);
        tabela.linhas.append(cab);
        // A closed group prints its heading alone, without records, subgroups or footer. An empty
        // function counts as every group being open, and must be tested first because calling it
        // would throw.
        if (expandido && !expandido(g))
            return;
        // Only a group without subgroups prints records itself; otherwise they would appear once
        // here and again under the subgroups. Its range indexes Records(), not the data set:
        // firstRecord 10 with recordCount 3 takes positions 10, 11 and 12.
        if (g.groups.empty()) {
            const std::vector<int> &records = grid.Records();
            for (int i = g.firstRecord; i < g.firstRecord + g.recordCount; ++i)
                registro(records[i]);
        } else {
            for (const auto &sub : g.groups)
                grupo(*sub);
        }
        if (comSumario) {
            TTabelaLinha rodape;
            rodape.tipo = tlRodapeGrupo;
            for (int c : colunas)
                rodape.celulas.append(celula(c, textoSumario(grid.Column(c), grid.SumarioGrupo(g, c))));
            tabela.linhas.append(rodape);
        }
    }
};

} // namespace

TTabelaImpressa TGridReport::Tabela(const TGridDataController &grid,
                                    const std::function<bool(const TGridGroup &)> &expandido)
{
    TMontagemGrade m(grid, expandido);
    for (int c : grid.ColumnsInOrder(true))
        if (grid.Column(c).groupIndex < 0) {
            m.colunas.push_back(c);
            // The field is required as well, because textoSumario leaves a column without one
            // blank; a summary on such a column alone must not bring in rows of empty footers.
            m.comSumario = m.comSumario || (grid.Column(c).summary && grid.Column(c).field);
        }
    TTabelaLinha cab;
    cab.tipo = tlCabecalho;
    for (int c : m.colunas) {
        // A column of width 0 still counts as 1, so no printed column ends up with a zero or
        // negative width.
        m.tabela.larguras.append(std::max(1, grid.Column(c).width));
        TTabelaCelula cel = m.celula(c, grid.Column(c).caption);
        cab.celulas.append(cel);
    }
    m.tabela.cabecalho.append(cab);
    // When every visible column is a grouping one, the result is a single heading line without
    // cells and no rows.
    if (m.colunas.empty())
        return m.tabela;
    if (grid.Agrupado()) {
        for (const auto &g : grid.Root().groups)
            m.grupo(*g);
    } else {
        for (int record : grid.Records())
            m.registro(record);
    }
    if (m.comSumario) {
        TTabelaLinha rodape;
        rodape.tipo = tlRodape;
        for (int c : m.colunas)
            rodape.celulas.append(m.celula(c, grid.TextoSumario(c)));
        m.tabela.linhas.append(rodape);
    }
    return m.tabela;
}

TTabelaImpressa TGridReport::Tabela(const TPivotMatrix &matrix)
{
    TTabelaImpressa t;
    const int colunas = matrix.columnCount();
    // Row heading columns get a larger share for the indented tree: 2 of them and 3 data columns
    // give 2.5, 2.5, 1, 1, 1.
    for (int c = 0; c < colunas; ++c)
        t.larguras.append(c < matrix.headerColumns() ? 2.5 : 1.0);
    for (int r = 0; r < matrix.rowCount(); ++r) {
        const bool cabecalho = r < matrix.headerRows();
        TTabelaLinha l;
        l.tipo = cabecalho ? tlCabecalho : tlDados;
        for (int c = 0; c < colunas; ++c) {
            const TPivotMatrixCell &m = matrix.cell(r, c);
            TTabelaCelula cel;
            // Covered cells are kept rather than skipped, so a cell's position in the line stays
            // equal to its matrix column beside the row and column spans.
            cel.coberta = m.kind == ckCovered;
            cel.texto = m.text;
            cel.colunas = m.columnSpan;
            cel.linhas = m.rowSpan;
            cel.negrito = m.total || m.grandTotal;
            // The row heading decides the style of the whole line. The grand total is tested
            // first, so it gets the final footer style even if the cell is also marked as a total
            // or expandable.
            if (m.kind == ckRowHeader) {
                cel.nivel = m.level;
                if (m.grandTotal)
                    l.tipo = tlRodape;
                else if (m.total || m.expandable)
                    l.tipo = tlRodapeGrupo;
            }
            if (m.kind == ckData)
                cel.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
            else if (m.kind == ckColumnHeader || m.kind == ckDataHeader)
                cel.alinhamento = Qt::AlignCenter;
            l.celulas.append(cel);
        }
        (cabecalho ? t.cabecalho : t.linhas).append(l);
    }
    return t;
}

QString TGridReport::TextoFiltro(const TPivotEngine &engine)
{
    QStringList partes;
    for (int i = 0; i < engine.fieldCount(); ++i) {
        const TPivotField &f = engine.field(i);
        if (!f.visible || !f.hasFilter())
            continue;
        QList<TPivotKey> chaves(f.filterValues.cbegin(), f.filterValues.cend());
        // Sorted by the engine's own comparison, so the text follows the order of the values and
        // not the order in which the filter holds them.
        std::sort(chaves.begin(), chaves.end(),
                  [&engine](const TPivotKey &a, const TPivotKey &b) { return engine.compareValues(a, b) < 0; });
        QStringList valores;
        for (const TPivotKey &k : chaves) {
            const QString texto = engine.valueText(i, k);
            // Null is tested before the kind, so an empty value prints as (Vazio) without quotes;
            // only text values are quoted.
            valores << (k.isNull()                     ? QStringLiteral("(Vazio)")
                        : k.kind() == TPivotKey::kText ? u'\'' + texto + u'\''
                                                       : texto);
        }
        const QString campo = f.displayCaption();
        // One value reads as a comparison, several as a list: keeping only 'D' gives "Tipo = 'D'",
        // leaving out 'D' and 'E' gives "Tipo não está em ('D', 'E')".
        if (f.filterType == ftIncluded)
            partes << (valores.size() == 1
                           ? QStringLiteral("%1 = %2").arg(campo, valores.front())
                           : QStringLiteral("%1 em (%2)").arg(campo, valores.join(QStringLiteral(", "))));
        else
            partes << (valores.size() == 1
                           ? QStringLiteral("%1 <> %2").arg(campo, valores.front())
                           : QStringLiteral("%1 não está em (%2)").arg(campo, valores.join(QStringLiteral(", "))));
    }
    return partes.join(QStringLiteral(" E "));
}

TTabelaImpressa TGridReport::Tabela(const QTableView &view)
{
    TTabelaImpressa t;
    const QAbstractItemModel *model = view.model();
    const QHeaderView *header = view.horizontalHeader();
    if (!model)
        return t;
    std::vector<int> colunas;
    for (int v = 0; v < header->count(); ++v) {
        // Walks the header by visual position and stores logical indexes, so columns the user has
        // dragged print where they are seen while the model is still asked for the right ones.
        const int c = header->logicalIndex(v);
        if (!view.isColumnHidden(c))
            colunas.push_back(c);
    }
    const auto alinhamento = [](const QVariant &a, Qt::Alignment padrao) {
        return a.isValid() ? Qt::Alignment(a.toInt()) : padrao;
    };
    TTabelaLinha cab;
    cab.tipo = tlCabecalho;
    for (int c : colunas) {
        t.larguras.append(std::max(1, view.columnWidth(c)));
        cab.celulas.append(TTabelaCelula{model->headerData(c, Qt::Horizontal).toString()});
    }
    t.cabecalho.append(cab);
    if (colunas.empty())
        return t;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (view.isRowHidden(r))
            continue;
        TTabelaLinha l;
        l.tipo = tlDados;
        for (int c : colunas) {
            const QModelIndex i = model->index(r, c);
            const QVariant texto = i.data(Qt::DisplayRole);
            const QVariant marca = i.data(Qt::CheckStateRole);
            TTabelaCelula cel;
            // Only a cell without display text prints its check box as a word; where there is
            // both, the text wins. A partially checked box prints as "Não".
            if (!texto.isValid() && marca.isValid()) {
                cel.texto = marca.toInt() == Qt::Checked ? QStringLiteral("Sim") : QStringLiteral("Não");
                cel.alinhamento = Qt::AlignCenter;
            } else {
                cel.texto = texto.toString();
                cel.alinhamento = alinhamento(i.data(Qt::TextAlignmentRole), cel.alinhamento);
            }
            l.celulas.append(cel);
        }
        t.linhas.append(l);
    }
    return t;
}
