/*
 * Runs small layouts through the report engine and compares the prepared pages with expected dumps
 * or with selected items, positions in millimetres. Helpers build pages and bands, and run() binds
 * named sources to a new engine, prepares the layout and returns the pages. The engine tests share
 * a page 100 mm wide with 5 mm margins and a measurer with fixed character and line sizes, so the
 * expected coordinates can be worked out by hand. The last test drives a company report class
 * through its setters and prepares it twice.
 */
#include "FixedMeasurer.h"

#include "report/NevraReport.h"
#include "report/ReportEngine.h"
#include "report/ReportExpression.h"

#include <gtest/gtest.h>

namespace {

// The printable area is 90 mm wide. At the default height it runs from y = 5 to y = 55, so 50 mm
// are shared by header, footer and rows; tests that want a single page pass a height of 200.
TReportPage smallPage(double height = 60)
{
    TReportPage p;
    p.width = 100;
    p.height = height;
    p.leftMargin = p.topMargin = p.rightMargin = p.bottomMargin = 5;
    return p;
}

// Puts one memo in the top left corner of the band. The memo is 5 mm high whatever the band
// height, so rows of a 10 mm band lie 10 mm apart in the dumps although their items are only 5 mm
// high. The default width fills the printable area.
TReportBand band(TBandType type, const char *name, double height, const char *memoName, const char *text,
                 double memoWidth = 90)
{
    TReportBand b = TReportBand::make(type, QString::fromUtf8(name), height);
    b.objects << TReportObject::memo(QString::fromUtf8(memoName), {0, 0, memoWidth, 5}, QString::fromUtf8(text));
    return b;
}

// dataSet has to equal a key of the sources passed to run(), because the engine finds its records
// by that name.
TReportBand dataBand(TBandType type, const char *name, const char *dataSet, double height, const char *memoName,
                     const char *text, double memoWidth = 90)
{
    TReportBand b = band(type, name, height, memoName, text, memoWidth);
    b.dataSet = QString::fromUtf8(dataSet);
    return b;
}

// Each call uses a new engine, so page numbers, line numbers and totals start over. The sources
// are plain pointers and must live until prepare() returns. The result comes back by value and is
// read after engine and measurer are gone.
TPreparedReport run(const TReportLayout &layout, const QHash<QString, IReportDataSource *> &sources)
{
    TFixedMeasurer measurer;
    TReportEngine engine(layout);
    engine.setMeasurer(&measurer);
    for (auto it = sources.cbegin(); it != sources.cend(); ++it)
        engine.setDataSource(it.key(), it.value());
    return engine.prepare();
}

// Joins without a newline at the end, as dump() does, so a test can append more lines that begin
// with a newline.
QString golden(std::initializer_list<const char *> lines)
{
    QStringList l;
    for (const char *s : lines)
        l << QString::fromUtf8(s);
    return l.join(u'\n');
}

// With n = 0 the source still has its NOME column but no records, which is what the empty page
// test needs.
TMemoryReportDataSource itens(int n)
{
    TMemoryReportDataSource s({QStringLiteral("NOME")});
    for (int i = 1; i <= n; ++i)
        s.append({QStringLiteral("Item %1").arg(i)});
    return s;
}

TEST(ReportEngineTest, BandsMoveToTheNextPageAndTheFooterCountsAllPages)
{
    TReportLayout layout;
    TReportPage p = smallPage();
    // The header takes y 5 to 15 and the footer 50 to 55, which leaves 35 mm for rows of 10 mm.
    // Rows start at 15, 25 and 35; a fourth would end at 55, inside the footer. Seven records
    // therefore give pages of 3, 3 and 1.
    p.bands << band(btPageHeader, "Cab", 10, "MemoCab", "Lista")
            << band(btPageFooter, "Rod", 5, "MemoPagina", "Página [Page] de [TotalPages]")
            << dataBand(btMasterData, "Dados", "Itens", 10, "MemoNome", "[Itens.\"NOME\"]");
    layout.pages << p;
    TMemoryReportDataSource data = itens(7);
    // Page 1 must already say "de 3", a number that is not known until the last row has been
    // placed.
    EXPECT_EQ(run(layout, {{QStringLiteral("Itens"), &data}}).dump(),
              golden({
                  "page 1 100.0x60.0",
                  "  memo MemoCab 5.0,5.0 90.0x5.0 'Lista'",
                  "  memo MemoNome 5.0,15.0 90.0x5.0 'Item 1'",
                  "  memo MemoNome 5.0,25.0 90.0x5.0 'Item 2'",
                  "  memo MemoNome 5.0,35.0 90.0x5.0 'Item 3'",
                  "  memo MemoPagina 5.0,50.0 90.0x5.0 'Página 1 de 3'",
                  "page 2 100.0x60.0",
                  "  memo MemoCab 5.0,5.0 90.0x5.0 'Lista'",
                  "  memo MemoNome 5.0,15.0 90.0x5.0 'Item 4'",
                  "  memo MemoNome 5.0,25.0 90.0x5.0 'Item 5'",
                  "  memo MemoNome 5.0,35.0 90.0x5.0 'Item 6'",
                  "  memo MemoPagina 5.0,50.0 90.0x5.0 'Página 2 de 3'",
                  "page 3 100.0x60.0",
                  "  memo MemoCab 5.0,5.0 90.0x5.0 'Lista'",
                  "  memo MemoNome 5.0,15.0 90.0x5.0 'Item 7'",
                  "  memo MemoPagina 5.0,50.0 90.0x5.0 'Página 3 de 3'",
              }));
}

TEST(ReportEngineTest, GroupFootersSumTheirGroupAndSeeItsLastRecord)
{
    TReportLayout layout;
    TReportPage p = smallPage(200);
    TReportBand g = band(btGroupHeader, "GrupoCidade", 6, "MemoCidade", "[Vendas.\"CIDADE\"]", 50);
    // Ties the header to its data band by name. The condition is a bare expression, without the
    // brackets used in memo text, and a change in its value ends the group. The records below
    // already come ordered by city.
    g.dataBand = QStringLiteral("Dados");
    g.condition = QStringLiteral("Vendas.\"CIDADE\"");
    TReportBand d = dataBand(btMasterData, "Dados", "Vendas", 5, "MemoValor", "[Vendas.\"VALOR\"]", 30);
    // Shifts the memo 10 mm inside the band; with the 5 mm margin it shows up at x = 15.
    d.objects[0].rect.moveLeft(10);
    // The end of group A shows only when the record of B turns up, yet this footer must still
    // print "A". Its SUM and COUNT cover the group alone: 10.00 + 5.50 gives 15,50 in 2 records.
    TReportBand f = band(btGroupFooter, "RodapeCidade", 6, "MemoTotal",
                         "Total [Vendas.\"CIDADE\"]: [SUM(<Vendas.\"VALOR\">)] em [COUNT()]", 50);
    f.group = QStringLiteral("GrupoCidade");
    // The same SUM expression in the summary band covers every record: 15.50 + 1.25 = 16,75.
    p.bands << g << d << f << band(btReportSummary, "Resumo", 6, "MemoGeral", "Geral: [SUM(<Vendas.\"VALOR\">)]", 50);
    layout.pages << p;
    TMemoryReportDataSource vendas({QStringLiteral("CIDADE"), QStringLiteral("VALOR")});
    for (const auto &[cidade, valor] : {std::pair{"A", "10.00"}, {"A", "5.50"}, {"B", "1.25"}})
        vendas.append({QString::fromLatin1(cidade), ReportValue::money(TCurrency::parse(QString::fromLatin1(valor)))});
    EXPECT_EQ(run(layout, {{QStringLiteral("Vendas"), &vendas}}).dump(),
              golden({
                  "page 1 100.0x200.0",
                  "  memo MemoCidade 5.0,5.0 50.0x5.0 'A'",
                  "  memo MemoValor 15.0,11.0 30.0x5.0 '10,00'",
                  "  memo MemoValor 15.0,16.0 30.0x5.0 '5,50'",
                  "  memo MemoTotal 5.0,21.0 50.0x5.0 'Total A: 15,50 em 2'",
                  "  memo MemoCidade 5.0,27.0 50.0x5.0 'B'",
                  "  memo MemoValor 15.0,33.0 30.0x5.0 '1,25'",
                  "  memo MemoTotal 5.0,38.0 50.0x5.0 'Total B: 1,25 em 1'",
                  "  memo MemoGeral 5.0,44.0 50.0x5.0 'Geral: 16,75'",
              }));
}

TEST(ReportEngineTest, DetailBandsFollowTheirMasterByKeyFields)
{
    TReportLayout layout;
    TReportPage p = smallPage(200);
    // This header and the footer below belong to the detail band, so they print only around detail
    // rows. "Vazio" has no tracks and gets its title alone, and the next title follows just 6 mm
    // lower, at 37 after 31.
    TReportBand cab = band(btHeader, "CabMusicas", 5, "MemoCabMusicas", "Músicas");
    cab.dataBand = QStringLiteral("Musicas");
    TReportBand det =
        dataBand(btDetailData, "Musicas", "Faixas", 5, "MemoFaixa", "[Faixas.\"FAIXA\"]. [Faixas.\"NOME\"]");
    det.master = QStringLiteral("CD");
    // The two lists pair up by position: CODIGO of the current CD is compared with CODCD of each
    // track.
    det.masterFields = {QStringLiteral("CODIGO")};
    det.detailFields = {QStringLiteral("CODCD")};
    TReportBand rod = band(btFooter, "RodMusicas", 5, "MemoRodMusicas", "[COUNT()] faixas");
    rod.dataBand = QStringLiteral("Musicas");
    p.bands << dataBand(btMasterData, "CD", "Cds", 6, "MemoCD", "[Cds.\"TITULO\"]") << cab << det << rod;
    layout.pages << p;
    TMemoryReportDataSource cds({QStringLiteral("CODIGO"), QStringLiteral("TITULO")});
    cds.append({1, QStringLiteral("Primeiro")});
    cds.append({2, QStringLiteral("Vazio")});
    cds.append({3, QStringLiteral("Terceiro")});
    TMemoryReportDataSource faixas({QStringLiteral("CODCD"), QStringLiteral("FAIXA"), QStringLiteral("NOME")});
    // The tracks of CD 1 are split by one of CD 3, so the rows must be picked by key and not by
    // being next to each other.
    faixas.append({1, 1, QStringLiteral("Abertura")});
    faixas.append({3.0, 1, QStringLiteral("Final")}); // a key of another numeric type still links
    faixas.append({1, 2, QStringLiteral("Meio")});
    EXPECT_EQ(run(layout, {{QStringLiteral("Cds"), &cds}, {QStringLiteral("Faixas"), &faixas}}).dump(),
              golden({
                  "page 1 100.0x200.0",
                  "  memo MemoCD 5.0,5.0 90.0x5.0 'Primeiro'",
                  "  memo MemoCabMusicas 5.0,11.0 90.0x5.0 'Músicas'",
                  "  memo MemoFaixa 5.0,16.0 90.0x5.0 '1. Abertura'",
                  "  memo MemoFaixa 5.0,21.0 90.0x5.0 '2. Meio'",
                  "  memo MemoRodMusicas 5.0,26.0 90.0x5.0 '2 faixas'",
                  "  memo MemoCD 5.0,31.0 90.0x5.0 'Vazio'",
                  "  memo MemoCD 5.0,37.0 90.0x5.0 'Terceiro'",
                  "  memo MemoCabMusicas 5.0,43.0 90.0x5.0 'Músicas'",
                  "  memo MemoFaixa 5.0,48.0 90.0x5.0 '1. Final'",
                  "  memo MemoRodMusicas 5.0,53.0 90.0x5.0 '1 faixas'",
              }));
}

TEST(ReportEngineTest, StretchedMemosGrowTheirBandAndPushItToTheNextPage)
{
    TReportLayout layout;
    TReportPage p = smallPage();
    TReportBand d = dataBand(btMasterData, "Dados", "Textos", 5, "MemoTexto", "[Textos.\"T\"]", 40);
    // Band and memo each carry their own stretch flag. MemoFixo, added below, has none and stays 5
    // mm high inside a band that grows to 13 mm.
    d.stretch = true;
    d.objects[0].stretch = true;
    d.objects << TReportObject::memo(QStringLiteral("MemoFixo"), {45, 0, 20, 5}, QStringLiteral("[Line]"));
    p.bands << d;
    layout.pages << p;
    TMemoryReportDataSource textos({QStringLiteral("T")});
    textos.append({QStringLiteral("abc")});
    // 50 characters in 39 mm at 2 mm each: three lines of 4 mm plus the padding.
    for (int i = 0; i < 4; ++i)
        textos.append({QString(50, u'x')});
    const QString x50(50, u'x');
    const QString dump = run(layout, {{QStringLiteral("Textos"), &textos}}).dump();
    // The rows on page 1 end at 10, 23, 36 and 49. One more would end at 62, beyond the limit of
    // 55, so it moves to page 2 as a whole, where [Line] goes on counting to 5. A single arg()
    // call fills every %1 in the literal.
    EXPECT_EQ(dump, golden({
                        "page 1 100.0x60.0",
                        "  memo MemoTexto 5.0,5.0 40.0x5.0 'abc'",
                        "  memo MemoFixo 50.0,5.0 20.0x5.0 '1'",
                    })
                        + QStringLiteral("\n  memo MemoTexto 5.0,10.0 40.0x13.0 '%1'"
                                         "\n  memo MemoFixo 50.0,10.0 20.0x5.0 '2'"
                                         "\n  memo MemoTexto 5.0,23.0 40.0x13.0 '%1'"
                                         "\n  memo MemoFixo 50.0,23.0 20.0x5.0 '3'"
                                         "\n  memo MemoTexto 5.0,36.0 40.0x13.0 '%1'"
                                         "\n  memo MemoFixo 50.0,36.0 20.0x5.0 '4'"
                                         "\npage 2 100.0x60.0"
                                         "\n  memo MemoTexto 5.0,5.0 40.0x13.0 '%1'"
                                         "\n  memo MemoFixo 50.0,5.0 20.0x5.0 '5'")
                              .arg(x50));
}

TEST(ReportEngineTest, ColumnsFillDownThenAcrossAndGroupsCanStartANewColumn)
{
    TReportLayout layout;
    TReportPage p = smallPage();
    // The gap comes off the printable width first: (90 - 10) / 2 = 40. The second column starts at
    // 5 + 40 + 10 = 55, while the page header keeps the full 90 mm.
    p.columns = 2;
    p.columnGap = 10; // columns of 40 mm
    p.bands << band(btPageHeader, "Cab", 10, "MemoCab", "Lista")
            << band(btPageFooter, "Rod", 5, "MemoRod", "[Page]", 10)
            << dataBand(btMasterData, "Dados", "Itens", 10, "MemoNome", "[Itens.\"NOME\"]", 40);
    layout.pages << p;
    // Each column holds three rows, at 15, 25 and 35, so a page takes six and items 7 and 8 open
    // page 2.
    TMemoryReportDataSource data = itens(8);
    EXPECT_EQ(run(layout, {{QStringLiteral("Itens"), &data}}).dump(), golden({
                                                                          "page 1 100.0x60.0",
                                                                          "  memo MemoCab 5.0,5.0 90.0x5.0 'Lista'",
                                                                          "  memo MemoNome 5.0,15.0 40.0x5.0 'Item 1'",
                                                                          "  memo MemoNome 5.0,25.0 40.0x5.0 'Item 2'",
                                                                          "  memo MemoNome 5.0,35.0 40.0x5.0 'Item 3'",
                                                                          "  memo MemoNome 55.0,15.0 40.0x5.0 'Item 4'",
                                                                          "  memo MemoNome 55.0,25.0 40.0x5.0 'Item 5'",
                                                                          "  memo MemoNome 55.0,35.0 40.0x5.0 'Item 6'",
                                                                          "  memo MemoRod 5.0,50.0 10.0x5.0 '1'",
                                                                          "page 2 100.0x60.0",
                                                                          "  memo MemoCab 5.0,5.0 90.0x5.0 'Lista'",
                                                                          "  memo MemoNome 5.0,15.0 40.0x5.0 'Item 7'",
                                                                          "  memo MemoNome 5.0,25.0 40.0x5.0 'Item 8'",
                                                                          "  memo MemoRod 5.0,50.0 10.0x5.0 '2'",
                                                                      }));

    // A group header that calls StartNewColumn opens each group but the first in a new column.
    TReportBand g = band(btGroupHeader, "Grupo", 5, "MemoGrupo", "Grupo [Copy(Itens.NOME, 6, 1)]", 40);
    g.dataBand = QStringLiteral("Dados");
    // Every name is different, so each record forms its own group. Copy counts from 1: one
    // character from position 6 of "Item 1" is "1".
    g.condition = QStringLiteral("Itens.NOME");
    g.beforePrint = QStringLiteral("StartNewColumn");
    // The header is appended after the data band yet prints above its row, because dataBand
    // decides its place. Without StartNewColumn group 2 would begin at y = 30 in the first column;
    // with it, it begins at 15 in the second.
    layout.pages[0].bands << g;
    TMemoryReportDataSource two = itens(2);
    EXPECT_EQ(run(layout, {{QStringLiteral("Itens"), &two}}).dump(),
              golden({
                  "page 1 100.0x60.0",
                  "  memo MemoCab 5.0,5.0 90.0x5.0 'Lista'",
                  "  memo MemoGrupo 5.0,15.0 40.0x5.0 'Grupo 1'",
                  "  memo MemoNome 5.0,20.0 40.0x5.0 'Item 1'",
                  "  memo MemoGrupo 55.0,15.0 40.0x5.0 'Grupo 2'",
                  "  memo MemoNome 55.0,20.0 40.0x5.0 'Item 2'",
                  "  memo MemoRod 5.0,50.0 10.0x5.0 '1'",
              }));
}

TEST(ReportEngineTest, AnEmptyPageIsLeftOutOnlyWhenItAsksToBe)
{
    TReportLayout layout;
    TReportPage p = smallPage();
    p.bands << band(btPageHeader, "Cab", 10, "MemoCab", "Lista")
            << dataBand(btMasterData, "Dados", "Itens", 10, "MemoNome", "[Itens.\"NOME\"]");
    layout.pages << p;
    TMemoryReportDataSource none = itens(0);
    // By default a layout page is produced even without records. With printIfEmpty off it is
    // dropped although it has a page header, so the header alone does not count as content.
    EXPECT_EQ(run(layout, {{QStringLiteral("Itens"), &none}}).pages.size(), 1);
    layout.pages[0].printIfEmpty = false;
    EXPECT_EQ(run(layout, {{QStringLiteral("Itens"), &none}}).pages.size(), 0);
}

TEST(ReportEngineTest, ABandTallerThanThePagePrintsOnceInsteadOfLooping)
{
    TReportLayout layout;
    TReportPage p = smallPage();
    TReportBand d = dataBand(btMasterData, "Dados", "Textos", 5, "MemoTexto", "[Textos.\"T\"]", 40);
    d.stretch = true;
    d.objects[0].stretch = true;
    p.bands << d;
    layout.pages << p;
    TMemoryReportDataSource textos({QStringLiteral("T")});
    // At 2 mm a character, 19 fit in the 39 mm line, so 2000 of them need 106 lines or 425 mm,
    // against 50 mm on the page. The text is one paragraph with no break to split at; it must
    // print once, and "fim" goes to page 2.
    textos.append({QString(2000, u'x')});
    textos.append({QStringLiteral("fim")});
    const TPreparedReport r = run(layout, {{QStringLiteral("Textos"), &textos}});
    ASSERT_EQ(r.pages.size(), 2);
    EXPECT_EQ(r.pages[0].items.size(), 1);
    EXPECT_EQ(r.pages[1].items[0].text, QStringLiteral("fim"));
}

TEST(ReportEngineTest, ATextTallerThanThePageGoesOnOverTheNextPagesBetweenParagraphs)
{
    TReportLayout layout;
    TReportPage p = smallPage();
    // The line number marks where a record begins. Pages that merely continue a text do not repeat
    // it, and there the text starts at the top of the body, y = 15, without its 5 mm offset.
    TReportBand d = dataBand(btMasterData, "Dados", "Textos", 10, "MemoLinha", "[Line]", 20);
    d.stretch = true;
    TReportObject texto =
        TReportObject::memo(QStringLiteral("MemoTexto"), {0, 5, 90, 5}, QStringLiteral("[Textos.\"T\"]"));
    texto.stretch = true;
    d.objects << texto;
    p.bands << band(btPageHeader, "Cab", 10, "MemoCab", "Lista")
            << band(btPageFooter, "Rod", 5, "MemoRod", "[Page]", 10) << d;
    layout.pages << p;
    QStringList paragrafos;
    for (int i = 1; i <= 13; ++i)
        paragrafos << QStringLiteral("P%1").arg(i);
    TMemoryReportDataSource textos({QStringLiteral("T")});
    textos.append({QStringLiteral("antes")});
    // Thirteen lines need 13 * 4 + 1 = 53 mm, more than the 35 mm body of any page, so moving the
    // whole row would not help and it is split where it stands. From y = 30 to the footer there
    // are 20 mm: four lines take 17, a fifth would need 21.
    textos.append({paragrafos.join(u'\n')});
    textos.append({QStringLiteral("depois")});
    // Lines of 4 mm plus 1 mm of padding, under the header (15 mm) and above the footer (50 mm):
    // four paragraphs fit under the line number on page 1, eight on page 2, the last on page 3,
    // where the next record follows it.
    EXPECT_EQ(run(layout, {{QStringLiteral("Textos"), &textos}}).dump(),
              golden({
                  "page 1 100.0x60.0",
                  "  memo MemoCab 5.0,5.0 90.0x5.0 'Lista'",
                  "  memo MemoLinha 5.0,15.0 20.0x5.0 '1'",
                  "  memo MemoTexto 5.0,20.0 90.0x5.0 'antes'",
                  "  memo MemoLinha 5.0,25.0 20.0x5.0 '2'",
                  "  memo MemoTexto 5.0,30.0 90.0x17.0 'P1\\nP2\\nP3\\nP4'",
                  "  memo MemoRod 5.0,50.0 10.0x5.0 '1'",
                  "page 2 100.0x60.0",
                  "  memo MemoCab 5.0,5.0 90.0x5.0 'Lista'",
                  "  memo MemoTexto 5.0,15.0 90.0x33.0 'P5\\nP6\\nP7\\nP8\\nP9\\nP10\\nP11\\nP12'",
                  "  memo MemoRod 5.0,50.0 10.0x5.0 '2'",
                  "page 3 100.0x60.0",
                  "  memo MemoCab 5.0,5.0 90.0x5.0 'Lista'",
                  "  memo MemoTexto 5.0,15.0 90.0x5.0 'P13'",
                  "  memo MemoLinha 5.0,20.0 20.0x5.0 '3'",
                  "  memo MemoTexto 5.0,25.0 90.0x5.0 'depois'",
                  "  memo MemoRod 5.0,50.0 10.0x5.0 '3'",
              }));

    // A rich text one per page: each starts a page and no paragraph is lost or crosses the footer.
    QString rtf = QStringLiteral("{\\rtf1 ");
    // \'e1 is the RTF escape for "á" and \par ends a paragraph. The text therefore ends with a
    // break, and the empty piece this may leave is dropped by SkipEmptyParts when the lines are
    // collected.
    for (int i = 1; i <= 30; ++i)
        rtf += QStringLiteral("Par\\'e1grafo %1\\par ").arg(i);
    rtf += u'}';
    // A reference into the layout, so the assignment replaces the memo in place. Band 2 is the
    // data band, after page header and footer; object 1 is the text, after the line number.
    TReportObject &rich = layout.pages[0].bands[2].objects[1];
    rich = TReportObject::richText(QStringLiteral("RichTexto"), {0, 5, 90, 5}, QString());
    rich.text = rtf;
    rich.stretch = true;
    // The flag applies to the first record as well, but must not leave a blank page before it: the
    // total below is exactly four pages for each record.
    layout.pages[0].bands[2].startNewPage = true;
    // The rich text is a literal and does not read T. These two blank records only make the band
    // print twice.
    TMemoryReportDataSource dois({QStringLiteral("T")});
    dois.append({QString()});
    dois.append({QString()});
    const TPreparedReport r = run(layout, {{QStringLiteral("Textos"), &dois}});
    QStringList lidos;
    int inicios = 0;
    for (const TPreparedPage &page : r.pages)
        for (const TPreparedItem &item : page.items) {
            if (item.name == QLatin1String("RichTexto")) {
                // The footer begins at y = 50; the tiny allowance absorbs floating point rounding.
                EXPECT_LE(item.rect.bottom(), 50.0 + 1e-6);
                lidos << item.text.split(u'\n', Qt::SkipEmptyParts);
            }
            if (item.name == QLatin1String("MemoLinha")) {
                // Each record has to start directly under the page header, which ends at 15.
                EXPECT_DOUBLE_EQ(item.rect.top(), 15.0);
                ++inicios;
            }
        }
    QStringList esperados;
    for (int i = 1; i <= 30; ++i)
        esperados << QStringLiteral("Parágrafo %1").arg(i);
    // Comparing the whole sequence, once per record, catches a paragraph that is lost, repeated or
    // out of order at a page break.
    EXPECT_EQ(lidos, esperados + esperados);
    EXPECT_EQ(inicios, 2);
    EXPECT_EQ(r.pages.size(), 2 * 4); // 30 lines of 4 mm, 35 mm a page: 8 + 8 + 8 + 6
}

TEST(ReportEngineTest, UnknownDataSetsAndFieldsAreReported)
{
    TReportLayout layout;
    TReportPage p = smallPage();
    p.bands << dataBand(btMasterData, "Dados", "Itens", 10, "MemoNome", "[Itens.\"OUTRO\"]");
    layout.pages << p;
    TMemoryReportDataSource data = itens(1);
    // No source is bound here, so the data set name itself is unknown. The second run binds it and
    // fails on the field instead.
    EXPECT_THROW(run(layout, {}), EReportError);
    try {
        run(layout, {{QStringLiteral("Itens"), &data}});
        // Reached only if run() returns normally, which would mean the unknown field went
        // unnoticed.
        ADD_FAILURE();
    } catch (const EReportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Campo desconhecido: Itens.\"OUTRO\"."));
    }
}

// Adds a row band to the stock portrait layout and installs the result as the default one. Doing
// this in the constructor means the layout is in place before a test sets sources or titles.
class TNevraFixture : public TDmNevraReport
{
public:
    TNevraFixture()
    {
        TReportLayout layout = LayoutNevra(roPortrait);
        layout.pages[0].bands << dataBand(btMasterData, "Dados", "Itens", 10, "MemoNome", "[Itens.\"NOME\"]");
        DefinirLayoutPadrao(layout);
    }
};

TEST(NevraReportTest, CompanyHeaderTitleAndAMultiLineSubtitle)
{
    // Measurer and sources are declared before the report, so they outlive it; the report uses
    // them again in the second Preparar().
    TFixedMeasurer measurer;
    TMemoryReportDataSource empresa({QStringLiteral("NOME"), QStringLiteral("LOGO")});
    empresa.append({QStringLiteral("Rádio Exemplo FM"), QByteArray()});
    TMemoryReportDataSource data = itens(1);
    TNevraFixture report;
    report.setMeasurer(&measurer);
    // A fixed clock makes the printed date and time predictable.
    report.setClock([] { return QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)); });
    report.setDataSource(QStringLiteral("Empresa"), &empresa);
    report.setDataSource(QStringLiteral("Itens"), &data);
    report.setTitulo(QStringLiteral("Contratos: janeiro/2024"));
    report.setSubTitulo(QStringLiteral("Linha 1\nLinha 2"));
    // The colon and the slash each become an underscore in Nome(), while the printed title keeps
    // them.
    EXPECT_EQ(report.Nome(), QStringLiteral("Contratos_ janeiro_2024"));

    const TPreparedReport r = report.Preparar();
    ASSERT_EQ(r.pages.size(), 1);
    // Indexed by item name, which works because there is one page and one row; a repeated name
    // would overwrite the earlier item. value() returns a default item for a missing name, so a
    // lost memo shows up as a failed comparison.
    QHash<QString, TPreparedItem> items;
    for (const TPreparedItem &i : r.pages[0].items)
        items.insert(i.name, i);
    EXPECT_EQ(items.value(QStringLiteral("MemoEmpresa")).text, QStringLiteral("Rádio Exemplo FM"));
    EXPECT_EQ(items.value(QStringLiteral("MemoTitulo")).text, QStringLiteral("Contratos: janeiro/2024"));
    EXPECT_EQ(items.value(QStringLiteral("MemoData")).text, QStringLiteral("29/02/2024 23:59:58"));
    EXPECT_EQ(items.value(QStringLiteral("MemoPagina")).text, QStringLiteral("Página 1 de 1"));
    // The two-line subtitle makes the header one subtitle height (5 mm) taller: 24 + 5.
    EXPECT_DOUBLE_EQ(items.value(QStringLiteral("MemoSubTitulo")).rect.height(), 10.0);
    // The row starts below the taller header, at 39.
    EXPECT_DOUBLE_EQ(items.value(QStringLiteral("MemoNome")).rect.top(), 10.0 + 29.0);
    EXPECT_TRUE(items.contains(QStringLiteral("PictureLogo")));

    // The same report object is prepared again, so the new settings must take effect without
    // anything left over from the first run.
    report.setSubTitulo({});
    report.setImprimirLogo(false);
    // The margin setters take hundredths of a millimetre: 1500 is 15 mm and 250 is 2.5 mm.
    report.setMargemSuperior(1500); // 15 mm
    report.setMargemEsquerda(250); // 2.5 mm
    const TPreparedReport semLogo = report.Preparar();
    // Needed because otherwise the PictureLogo entry of the first run would still be there and the
    // check for its absence would fail.
    items.clear();
    for (const TPreparedItem &i : semLogo.pages[0].items)
        items.insert(i.name, i);
    EXPECT_FALSE(items.contains(QStringLiteral("PictureLogo")));
    EXPECT_DOUBLE_EQ(items.value(QStringLiteral("MemoEmpresa")).rect.left(), 10.0 + 2.5);
    // With no subtitle and the 15 mm setting, the row moves up from 39 to 25.
    EXPECT_DOUBLE_EQ(items.value(QStringLiteral("MemoNome")).rect.top(), 10.0 + 15.0);
}

} // namespace
