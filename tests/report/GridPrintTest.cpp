// Printing of grids and pivot grids on the report's page model: the table a grid or a pivot
// prints, its pages, and the consults' "Imprimir".

#include "../pivot/PivotFixture.h"

#include "report/GridReport.h"
#include "report/PrintControlWrapper.h"

#include "data/QueryDataSet.h"
#include "pivot/PivotMatrix.h"
#include "ui/consulta/BaseConsultaGrid.h"
#include "ui/consulta/BaseConsultaPivot.h"
#include "ui/grid/GridDataController.h"

#include <QAction>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The texts of a page's items of one name, in page order.
QStringList textos(const TPreparedPage &page, const QString &nome)
{
    QStringList out;
    // Texts come out in the order the items sit in the page, so the tests can compare whole lists
    // and thereby check row and column order too. An item with blank text still adds an empty
    // string, so an empty list means that no item of that name exists at all.
    for (const TPreparedItem &i : page.items)
        if (i.name == nome)
            out << i.text;
    return out;
}

// Gives the first item of that name, or null when the page has none, so callers assert the pointer
// before using it. It points into the page's own list and is valid only while that page lives
// unchanged.
const TPreparedItem *item(const TPreparedPage &page, const QString &nome)
{
    for (const TPreparedItem &i : page.items)
        if (i.name == nome)
            return &i;
    return nullptr;
}

// NOME, CIDADE, VALOR (money), QTDE, OBS: five clients in two cities.
void preencherClientes(TDataSet &ds)
{
    ds.AddField(QStringLiteral("NOME"), TFieldType::ftString, 40);
    ds.AddField(QStringLiteral("CIDADE"), TFieldType::ftString, 40);
    ds.AddField(QStringLiteral("VALOR"), TFieldType::ftCurrency);
    ds.AddField(QStringLiteral("QTDE"), TFieldType::ftInteger);
    ds.AddField(QStringLiteral("OBS"), TFieldType::ftString, 40);
    ds.CreateDataSet();
    // The tests' expected numbers come from these rows. The three Santos amounts add up to 10.50 +
    // 1.25 + 100.00 = 111.75, and all five to 134.75, so changing a row means changing those sums,
    // the counts and the name lists.
    const struct
    {
        const char16_t *nome, *cidade, *valor;
        int qtde;
    } linhas[] = {
        {u"Ana", u"Santos", u"10.50", 1},   {u"Bia", u"Campinas", u"20.00", 2}, {u"Caio", u"Santos", u"1.25", 3},
        {u"Davi", u"Campinas", u"3.00", 4}, {u"Eva", u"Santos", u"100.00", 5},
    };
    for (const auto &l : linhas) {
        ds.Append();
        ds.FieldByName(QStringLiteral("NOME")).SetAsString(QString::fromUtf16(l.nome));
        ds.FieldByName(QStringLiteral("CIDADE")).SetAsString(QString::fromUtf16(l.cidade));
        // The amounts are parsed from decimal text, so the test data itself never passes through a
        // floating-point literal.
        ds.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(TCurrency::parse(QString::fromUtf16(l.valor)));
        ds.FieldByName(QStringLiteral("QTDE")).SetAsInteger(l.qtde);
        // Every record gets the same OBS text, which would show up among the printed cells if a
        // hidden column were printed after all.
        ds.FieldByName(QStringLiteral("OBS")).SetAsString(QStringLiteral("não sai"));
        ds.Post();
    }
}

// The date and time are fixed so that the printed MemoData text can be compared literally. The
// filter and the orientation keep their defaults; a test that needs others sets them on the result
// or builds its own configuration.
TConfiguracaoPagina pagina(const QString &titulo = QStringLiteral("Clientes"))
{
    TConfiguracaoPagina p;
    p.titulo = titulo;
    p.empresa = QStringLiteral("Rádio Central");
    p.dataHora = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 0));
    return p;
}

} // namespace

TEST(GridPrint, VisibleColumnsGroupsExpandedRecordsAndFooters)
{
    TDataSet ds;
    preencherClientes(ds);
    TGridDataController c(&ds);
    c.CriarColunasDosCampos(QStringLiteral("GridView"));
    c.Column(c.IndexOfField(QStringLiteral("OBS"))).visible = false;
    c.Column(c.IndexOfField(QStringLiteral("VALOR"))).summary = TSummaryKind::skSum;
    c.Column(c.IndexOfField(QStringLiteral("QTDE"))).summary = TSummaryKind::skCount;
    // The order by name decides the sequence inside each group: Ana, Caio, Eva under Santos.
    // Grouping by CIDADE then puts Campinas before Santos.
    c.OrdenarPor(c.IndexOfField(QStringLiteral("NOME")), Qt::AscendingOrder);
    c.Agrupar(c.IndexOfField(QStringLiteral("CIDADE")));

    // Campinas is collapsed: its group row prints, its records and footer do not.
    const TTabelaImpressa t =
        TGridReport::Tabela(c, [&](const TGridGroup &g) { return c.GroupText(g).contains(QStringLiteral("Santos")); });
    const TPreparedReport r = TTabelaReport::Preparar(t, pagina());
    ASSERT_EQ(r.pages.size(), 1);
    const TPreparedPage &p = r.pages[0];
    // Two of the five fields get no heading: OBS because it is hidden, and CIDADE because the grid
    // is grouped by it and its value moves to the group rows.
    EXPECT_EQ(textos(p, QStringLiteral("Coluna")), (QStringList{"NOME", "VALOR", "QTDE"}));
    const QString loc10 = QLocale().toString(111.75, 'f', 2);
    // Read the list in rows: two group rows of one cell each, three records of three cells, the
    // Santos footer, then the grid's footer. A footer has an empty cell under NOME, which has no
    // summary. The grid's footer still counts all five records and sums 134.75, although the two
    // of Campinas do not print.
    EXPECT_EQ(
        textos(p, QStringLiteral("Celula")),
        (QStringList{
            "CIDADE : Campinas (2)", "CIDADE : Santos (3)", "Ana",
            TGridDataController::FormatValue(ds.FieldByName("VALOR"), TVariant(TCurrency::parse("10.50"))), "1", "Caio",
            TGridDataController::FormatValue(ds.FieldByName("VALOR"), TVariant(TCurrency::parse("1.25"))), "3", "Eva",
            TGridDataController::FormatValue(ds.FieldByName("VALOR"), TVariant(TCurrency::parse("100.00"))), "5", "",
            loc10, "Qtd: 3", "", QLocale().toString(134.75, 'f', 2), "Qtd: 5"}));
    // A group row spans the table; numbers are right-aligned.
    const TPreparedItem *grupo = item(p, QStringLiteral("Celula"));
    const TPreparedItem *cabecalho = item(p, QStringLiteral("Coluna"));
    ASSERT_TRUE(grupo && cabecalho);
    // The first "Celula" of the page is the Campinas group row. It takes the full 180 mm that the
    // two 15 mm margins leave of the 210 mm paper, not just the width of the first column.
    EXPECT_NEAR(grupo->rect.width(), 210.0 - 30.0, 0.01);
    EXPECT_NEAR(grupo->rect.left(), cabecalho->rect.left(), 0.01);
    // Cells of a row follow each other from left to right in the item list, so the one right after
    // "Ana" is her VALOR.
    const QList<TPreparedItem> &items = p.items;
    const auto valor =
        std::find_if(items.begin(), items.end(), [](const TPreparedItem &i) { return i.text == QLatin1String("Ana"); })
        + 1;
    EXPECT_TRUE(valor->alignment & Qt::AlignRight);
}

TEST(GridPrint, UngroupedGridPrintsItsRowsInGridOrder)
{
    TDataSet ds;
    preencherClientes(ds);
    TGridDataController c(&ds);
    c.CriarColunasDosCampos(QStringLiteral("GridView"));
    // With only NOME left visible each row prints a single cell, so the list of cells is the list
    // of rows.
    for (const char *f : {"CIDADE", "VALOR", "QTDE", "OBS"})
        c.Column(c.IndexOfField(QString::fromLatin1(f))).visible = false;
    // The records were appended in ascending name order, so a descending sort tells the grid's
    // order apart from the data set's.
    c.OrdenarPor(c.IndexOfField(QStringLiteral("NOME")), Qt::DescendingOrder);
    const TPreparedReport r = TTabelaReport::Preparar(TGridReport::Tabela(c), pagina());
    EXPECT_EQ(textos(r.pages[0], QStringLiteral("Celula")), (QStringList{"Eva", "Davi", "Caio", "Bia", "Ana"}));
}

TEST(TabelaReport, PagesRepeatTheHeaderAndCountThemselves)
{
    TTabelaImpressa t;
    t.larguras = {3, 1};
    t.cabecalho.append(TTabelaLinha::textos(tlCabecalho, {QStringLiteral("Nome"), QStringLiteral("Valor")}));
    for (int i = 0; i < 100; ++i)
        t.linhas.append(TTabelaLinha::textos(tlDados, {QStringLiteral("L%1").arg(i), QString::number(i)}));
    TConfiguracaoPagina config = pagina();
    config.filtro = QStringLiteral("Cidade = 'Santos'");
    const TPreparedReport r = TTabelaReport::Preparar(t, config);

    // A4 portrait, 15 mm margins: 297 - 30 - 13 (header) - 5 (filter) - 6 (footer) - 5 (column
    // header) leaves room for 47 rows of 5 mm.
    ASSERT_EQ(r.pages.size(), 3);
    // Counts cells, not rows: 100 rows of two columns make the 200 expected below.
    int linhas = 0;
    for (int n = 0; n < 3; ++n) {
        const TPreparedPage &p = r.pages[n];
        EXPECT_EQ(p.width, 210.0);
        // Even the first page names the total of 3, so the text depends on how many pages follow
        // it.
        EXPECT_EQ(textos(p, QStringLiteral("MemoPagina")), QStringList{QStringLiteral("Página %1 de 3").arg(n + 1)});
        EXPECT_EQ(textos(p, QStringLiteral("MemoEmpresa")), QStringList{"Rádio Central"});
        EXPECT_EQ(textos(p, QStringLiteral("MemoTitulo")), QStringList{"Clientes"});
        EXPECT_EQ(textos(p, QStringLiteral("MemoFiltro")), QStringList{"Cidade = 'Santos'"});
        EXPECT_EQ(textos(p, QStringLiteral("MemoData")), QStringList{"09/03/2026 14:05:00"});
        EXPECT_EQ(textos(p, QStringLiteral("Coluna")), (QStringList{"Nome", "Valor"}));
        for (const TPreparedItem &i : p.items)
            if (i.name == QLatin1String("Celula")) {
                // Rows must end above the page footer: 297 - 15 - 6 = 276 mm. The tiny tolerance
                // absorbs floating-point rounding in the row positions.
                EXPECT_LE(i.rect.bottom(), 297.0 - 15.0 - TTabelaReport::AlturaRodape + 1e-6);
                ++linhas;
            }
    }
    EXPECT_EQ(linhas, 200);
    EXPECT_EQ(textos(r.pages[0], QStringLiteral("Celula")).mid(0, 2), (QStringList{"L0", "0"}));
    // The first page holds L0 to L46, so the second opens with L47; the 100 rows split into 47, 47
    // and 6.
    EXPECT_EQ(textos(r.pages[1], QStringLiteral("Celula")).mid(0, 2), (QStringList{"L47", "47"}));
    // Widths in proportion: 3/4 and 1/4 of the 180 mm between the margins.
    const TPreparedItem *nome = item(r.pages[0], QStringLiteral("Coluna"));
    EXPECT_NEAR(nome->rect.width(), 135.0, 0.01);

    // Landscape, no company, no filter and no rows: one page, the title alone.
    TConfiguracaoPagina deitada;
    // This configuration is not taken from pagina(), which would fill in the company name that has
    // to be missing here.
    deitada.titulo = QStringLiteral("Vazio");
    deitada.orientacao = roLandscape;
    // Only the data rows go; the widths and the column header stay in the table.
    t.linhas.clear();
    const TPreparedReport v = TTabelaReport::Preparar(t, deitada);
    ASSERT_EQ(v.pages.size(), 1);
    EXPECT_EQ(v.pages[0].width, 297.0);
    EXPECT_TRUE(textos(v.pages[0], QStringLiteral("MemoEmpresa")).isEmpty());
    EXPECT_TRUE(textos(v.pages[0], QStringLiteral("MemoFiltro")).isEmpty());
    EXPECT_EQ(textos(v.pages[0], QStringLiteral("MemoPagina")), QStringList{"Página 1 de 1"});
}

TEST(TabelaReport, HeaderTallerThanThePageStillMovesOn)
{
    TTabelaImpressa t;
    t.larguras = {1};
    for (int i = 0; i < 80; ++i)
        t.cabecalho.append(TTabelaLinha::textos(tlCabecalho, {QStringLiteral("H")}));
    for (int i = 0; i < 3; ++i)
        t.linhas.append(TTabelaLinha::textos(tlDados, {QStringLiteral("L")}));
    // At 5 mm a line, 80 header lines need 400 mm, more than the 297 mm page, so no room is ever
    // left for data. Each page must still take one row, giving three pages for three rows; without
    // that rule the paging could not advance.
    EXPECT_EQ(TTabelaReport::Preparar(t, pagina()).pages.size(), 3);
}

TEST(PivotPrint, MatrixPrintsItsSpansTreeAndTotals)
{
    // The engine is handed a raw pointer while this variable keeps ownership. Being declared
    // before the engine, the table is destroyed after it.
    std::unique_ptr<TTestTable> vendas(salesTable());
    TPivotEngine e;
    e.setSource(vendas.get());
    // Regiao is added before Cliente, which makes it the outer level of the row tree and the
    // clients its children.
    e.addField({QStringLiteral("Regiao"), QStringLiteral("REGIAO"), paRow});
    e.addField({QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), paRow});
    e.addField({QStringLiteral("Tipo"), QStringLiteral("TIPO"), paColumn});
    e.addField({QStringLiteral("Valor"), QStringLiteral("VALOR"), paData});
    e.calculate();
    // The node is looked up after calculate() and collapsed before the matrix is built, so that
    // the matrix reflects the closed branch.
    e.setExpanded(axRows, e.findNode(axRows, {TPivotKey::fromVariant(QStringLiteral("Sul"))}), false);
    const TPivotMatrix m = TPivotMatrix::build(e);
    const TPreparedReport r = TTabelaReport::Preparar(TGridReport::Tabela(m), pagina());
    ASSERT_EQ(r.pages.size(), 1);
    const TPreparedPage &p = r.pages[0];
    const QStringList colunas = textos(p, QStringLiteral("Coluna"));
    EXPECT_TRUE(colunas.contains(QStringLiteral("D")));
    EXPECT_TRUE(colunas.contains(QStringLiteral("R")));
    EXPECT_TRUE(colunas.contains(TPivotMatrix::grandTotalText()));
    // Every visible matrix cell prints once; what a span covers does not.
    int visiveis = 0;
    // Each comparison adds 1 or 0. The sum is compared with headings and body cells together,
    // because the matrix prints under both item names.
    for (int row = 0; row < m.rowCount(); ++row)
        for (int col = 0; col < m.columnCount(); ++col)
            visiveis += m.cell(row, col).kind != ckCovered;
    EXPECT_EQ(colunas.size() + textos(p, QStringLiteral("Celula")).size(), visiveis);
    // The tree: Norte open with its clients indented, Sul collapsed to its total, the grand total.
    const QStringList celulas = textos(p, QStringLiteral("Celula"));
    // The list's contains() compares whole texts, so the two leading spaces of "  Carla" check the
    // indentation as well, and "Sul" does not match a longer caption.
    EXPECT_TRUE(celulas.contains(QStringLiteral("Norte")));
    EXPECT_TRUE(celulas.contains(QStringLiteral("  Carla")));
    EXPECT_TRUE(celulas.contains(QStringLiteral("Sul")));
    EXPECT_FALSE(celulas.contains(QStringLiteral("  Bruno")));
    EXPECT_TRUE(celulas.contains(TPivotMatrix::grandTotalText()));
    // The grand total of "Valor" over everything: 160.75.
    EXPECT_TRUE(celulas.contains(m.cell(m.rowCount() - 1, m.columnCount() - 1).text));

    // The filter line names what the filters keep or leave out, values in their sort order.
    EXPECT_EQ(TGridReport::TextoFiltro(e), QString());
    e.setFieldFilter(e.indexOfField(QStringLiteral("Tipo")), ftIncluded, {TPivotKey::text(QStringLiteral("R"))});
    e.setFieldFilter(e.indexOfField(QStringLiteral("Regiao")), ftExcluded,
                     {TPivotKey::text(QStringLiteral("Sul")), TPivotKey::text(QStringLiteral("Norte")), TPivotKey()});
    // Regiao comes first although the filter on Tipo was set earlier, so the order of the
    // setFieldFilter calls does not matter. The values were passed as Sul, Norte, empty and come
    // out sorted, with the empty key first as "(Vazio)". A single included value is written with
    // "=" instead of a list.
    EXPECT_EQ(TGridReport::TextoFiltro(e), QStringLiteral("Regiao não está em ((Vazio), 'Norte', 'Sul') E Tipo = 'R'"));
}

// ---- the consults' "Imprimir" ------------------------------------------------------------------

namespace {

// Answers the title question from a member, so the print runs without waiting for a user. An empty
// optional plays the cancelled question.
class TConsultaGridImpressao : public TFormBaseConsultaGrid
{
public:
    std::optional<QString> titulo = QStringLiteral("Clientes de Santos");
    bool PerguntarTituloRelatorio(QString &t) override
    {
        if (titulo)
            t = *titulo;
        // Tests whether a title is present, not what it holds: an empty string would still count
        // as an answer.
        return bool(titulo);
    }
};

class TConsultaPivotImpressao : public TFormBaseConsultaPivot
{
public:
    bool PerguntarTituloRelatorio(QString &t) override
    {
        t = QStringLiteral("Vendas");
        return true;
    }
};

} // namespace

TEST(ConsultaImpressao, GridConsultPreviewsItsGridInLandscapeUnderTheAskedTitle)
{
    // Registered before the form is asked for its print control, since the cast below expects an
    // object of this class.
    TPrintControlWrapper::Registrar();
    TPrintControlWrapper::SetNomeEmpresaAtual(QStringLiteral("Rádio Central"));
    TQueryDataSet ds;
    preencherClientes(ds);
    TConsultaGridImpressao form;
    form.StoreGrid = false;
    form.SetDataSet(&ds);
    EXPECT_TRUE(form.ActionImprimir->isVisible());
    auto *print = dynamic_cast<TPrintControlWrapper *>(form.GetPrintControl());
    ASSERT_TRUE(print);
    EXPECT_EQ(form.GetPrintControl(), print); // made once
    std::vector<TPreparedReport> vistos;
    // The callback receives the finished report in place of a preview and stores a copy, which the
    // checks can read after the print is over. It holds a reference to vistos, so it must not run
    // once that vector is gone.
    print->Visualizar = [&](const TPreparedReport &r) { vistos.push_back(r); };

    form.ActionImprimir->trigger();
    ASSERT_EQ(vistos.size(), 1u);
    // This reference leads into vistos, whose elements may move when the next print appends to it.
    // It is therefore read only before the second trigger; later checks index the vector again.
    const TPreparedPage &p = vistos[0].pages[0];
    EXPECT_EQ(p.width, 297.0);
    EXPECT_EQ(textos(p, QStringLiteral("MemoTitulo")), QStringList{"Clientes de Santos"});
    EXPECT_EQ(textos(p, QStringLiteral("MemoEmpresa")), QStringList{"Rádio Central"});
    EXPECT_TRUE(textos(p, QStringLiteral("Celula")).contains(QStringLiteral("Davi")));
    EXPECT_FALSE(textos(p, QStringLiteral("MemoPagina")).isEmpty());

    // A filtered grid prints its filter line; a cancelled title prints nothing.
    TGridDataController &c = form.Grid->Controller();
    c.AdicionarFiltro(c.IndexOfField(QStringLiteral("CIDADE")), {TVariant(QStringLiteral("Santos"))});
    form.ActionImprimir->trigger();
    ASSERT_EQ(vistos.size(), 2u);
    // The expected text comes from the controller itself, so this checks that its filter line
    // reaches the page, not how it is worded.
    EXPECT_EQ(textos(vistos[1].pages[0], QStringLiteral("MemoFiltro")), QStringList{c.TextoFiltro()});
    // Davi lives in Campinas; he was on the first print and has to drop out once only Santos is
    // kept.
    EXPECT_FALSE(textos(vistos[1].pages[0], QStringLiteral("Celula")).contains(QStringLiteral("Davi")));
    // Without a title the question returns false, so the count of captured reports stays at 2.
    form.titulo.reset();
    form.ActionImprimir->trigger();
    EXPECT_EQ(vistos.size(), 2u);
    // The report keeps its title as it stands (the preview's caption "01/12/2026", not
    // "01_12_2026"); only an export's file name is made safe from it.
    EXPECT_EQ(print->Preparar(QStringLiteral("a/b:c")).name, QStringLiteral("a/b:c"));
}

// Follows the same path as the grid consult, from the action through the print control to the
// captured report, but the rows now come from the form's pivot.
TEST(ConsultaImpressao, PivotConsultPrintsThePivotInLandscape)
{
    TPrintControlWrapper::Registrar();
    TQueryDataSet ds;
    preencherClientes(ds);
    TConsultaPivotImpressao form;
    form.StoreGrid = false;
    form.PivotGrid->engine().addField({QStringLiteral("Cidade"), QStringLiteral("CIDADE"), paRow});
    form.PivotGrid->engine().addField({QStringLiteral("Valor"), QStringLiteral("VALOR"), paData});
    form.SetDataSet(&ds);
    auto *print = dynamic_cast<TPrintControlWrapper *>(form.GetPrintControl());
    ASSERT_TRUE(print);
    std::vector<TPreparedReport> vistos;
    print->Visualizar = [&](const TPreparedReport &r) { vistos.push_back(r); };
    form.ActionImprimir->trigger();
    ASSERT_EQ(vistos.size(), 1u);
    const TPreparedPage &p = vistos[0].pages[0];
    EXPECT_EQ(p.width, 297.0);
    const QStringList celulas = textos(p, QStringLiteral("Celula"));
    EXPECT_TRUE(celulas.contains(QStringLiteral("Campinas")));
    EXPECT_TRUE(celulas.contains(QStringLiteral("Santos")));
    EXPECT_TRUE(celulas.contains(TPivotMatrix::grandTotalText()));
    // No filter is set yet, so the page must not carry even a blank filter item.
    EXPECT_TRUE(textos(p, QStringLiteral("MemoFiltro")).isEmpty());

    // The field areas do not print, so a value the filters leave out is named on the page.
    TPivotEngine &e = form.PivotGrid->engine();
    e.setFieldFilter(e.indexOfField(QStringLiteral("Cidade")), ftExcluded, {TPivotKey::text(QStringLiteral("Santos"))});
    // The filter was set directly on the engine, so the control is refreshed before printing
    // again.
    form.PivotGrid->refresh();
    form.ActionImprimir->trigger();
    ASSERT_EQ(vistos.size(), 2u);
    // One excluded value reads "<>", where several would be listed after "não está em".
    EXPECT_EQ(textos(vistos[1].pages[0], QStringLiteral("MemoFiltro")), QStringList{"Cidade <> 'Santos'"});
    // Santos still appears on the page in the filter line, but that is a separate item; only the
    // body cells must be without it.
    EXPECT_FALSE(textos(vistos[1].pages[0], QStringLiteral("Celula")).contains(QStringLiteral("Santos")));
}
