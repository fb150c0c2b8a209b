/*
 * Checks that a report layout survives the trip to XML and back, and that layouts breaking the
 * rules are turned down with a message naming the trouble. sampleLayout builds one layout in
 * memory for the round trip, which compares both the objects and the bytes. expectRefused hands
 * raw XML to the reader and needs an EReportError holding a given Portuguese fragment, so
 * rewording a message can fail a test here. The last test skips XML and calls validate on layouts
 * built in code.
 */
#include "report/ReportExpression.h"
#include "report/ReportLayoutXml.h"

#include <gtest/gtest.h>

namespace {

// A property the writer forgets is noticed only if its value here differs from the default, so a
// new layout property needs a non-default value in this sample.
TReportLayout sampleLayout()
{
    TReportLayout l;
    l.name = QStringLiteral("Amostra & <teste>");
    TReportPage p;
    p.orientation = roLandscape;
    p.columns = 2;
    p.columnGap = 4;
    p.printIfEmpty = false;
    TReportBand h = TReportBand::make(btPageHeader, QStringLiteral("Cabecalho"), 20);
    // The text mixes an accent, a line break, quotes and angle brackets, which must be escaped in
    // XML. The bracketed part must be a well-formed expression, since the reader refuses a memo
    // with a broken one.
    TReportObject m = TReportObject::memo(QStringLiteral("MemoTitulo"), {1.5, 2, 80, 6},
                                          QStringLiteral("Título: [Titulo]\n\"x\" <y>"));
    m.font.bold = true;
    m.font.color = QColor(200, 10, 10);
    m.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    m.frame = fsTop | fsBottom;
    m.fillColor = QColor(240, 240, 240);
    m.format = QStringLiteral("c2");
    m.hideZeros = true;
    m.stretch = true;
    TReportObject pic = TReportObject::picture(QStringLiteral("PictureLogo"), {0, 0, 20, 20}, {});
    // The length is given because these are raw bytes, not text: 0x1A is not allowed in XML 1.0
    // and a parser would turn CR LF into LF, so they need a textual encoding to come back intact.
    pic.data = QByteArray("\x89PNG\r\n\x1a\n", 8);
    h.objects << m << pic << TReportObject::line(QStringLiteral("Linha"), {0, 19}, {190, 19});
    TReportBand d = TReportBand::make(btMasterData, QStringLiteral("Dados"), 5);
    d.dataSet = QStringLiteral("Clientes");
    d.stretch = true;
    d.objects << TReportObject::richText(QStringLiteral("Rich"), {0, 0, 50, 5}, QStringLiteral("Clientes.TEXTO"));
    TReportBand det = TReportBand::make(btDetailData, QStringLiteral("Contatos"), 5);
    det.dataSet = QStringLiteral("Contatos");
    det.master = QStringLiteral("Dados");
    det.masterFields = {QStringLiteral("CODIGO")};
    det.detailFields = {QStringLiteral("CODCLIENTE")};
    TReportBand g = TReportBand::make(btGroupHeader, QStringLiteral("Grupo"), 5);
    g.dataBand = QStringLiteral("Dados");
    g.condition = QStringLiteral("Clientes.\"CIDADE\"");
    g.reprintOnNewPage = true;
    TReportBand gf = TReportBand::make(btGroupFooter, QStringLiteral("RodapeGrupo"), 5);
    gf.group = QStringLiteral("Grupo");
    gf.beforePrint = QStringLiteral("StartNewColumn");
    // Bands refer to each other by name. The group header precedes the data band it names, so the
    // reader must accept a reference to a later band.
    p.bands << h << g << d << det << gf;
    l.pages << p;
    return l;
}

TEST(ReportLayoutXmlTest, WhatIsWrittenReadsBackTheSame)
{
    const TReportLayout l = sampleLayout();
    const QByteArray xml = TReportLayoutXml::write(l);
    const TReportLayout back = TReportLayoutXml::read(xml);
    EXPECT_EQ(back, l);
    // Writing the copy again also catches differences that operator== might not look at.
    EXPECT_EQ(TReportLayoutXml::write(back), xml);
}

// The message must name what is wrong; `expected` is a part of it.
void expectRefused(const QByteArray &xml, const char *expected)
{
    // An exception of another type is not caught here and fails the calling test.
    try {
        TReportLayoutXml::read(xml);
        ADD_FAILURE() << "accepted: " << xml.constData();
    } catch (const EReportError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(expected))) << e.message().toStdString();
    }
}

TEST(ReportLayoutXmlTest, MalformedAndHostileFilesAreRefused)
{
    expectRefused("", "incompleto");
    expectRefused("<outro/>", "raiz");
    expectRefused("<orbentaReport version=\"2\"/>", "versão");
    expectRefused("<orbentaReport><page>", "incompleto");
    expectRefused("<orbentaReport><pagina/></orbentaReport>", "elemento desconhecido <pagina>");
    expectRefused("<!DOCTYPE r [<!ENTITY a \"aaaa\">]><orbentaReport name=\"&a;\"/>", "DTD");
    expectRefused("<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><orbentaReport/>", "DTD");
    expectRefused("<orbentaReport><page width=\"-3\"/></orbentaReport>", "width");
    // NaN compares false with everything, so a plain "less than zero" test would let it through.
    expectRefused("<orbentaReport><page width=\"nan\"/></orbentaReport>", "width");
    expectRefused("<orbentaReport><page><band type=\"magic\" name=\"b\"/></page></orbentaReport>", "tipo de banda");
    expectRefused("<orbentaReport><page><band type=\"masterData\" name=\"b\"/></page></orbentaReport>",
                  "conjunto de dados");
    expectRefused("<orbentaReport><page><band type=\"pageHeader\" name=\"b\"><memo name=\"m\">[1 "
                  "+]</memo></band></page></orbentaReport>",
                  "objeto \"m\"");
    expectRefused("<orbentaReport><page><band type=\"pageHeader\" name=\"b\"><memo name=\"m\" "
                  "color=\"red\"/></band></page></orbentaReport>",
                  "cor");
    // Names clash without regard to case: "b" and "B" count as the same band name.
    expectRefused("<orbentaReport><page><band type=\"pageHeader\" name=\"b\"/><band type=\"pageFooter\" "
                  "name=\"B\"/></page></orbentaReport>",
                  "nome duplicado");
    expectRefused("<orbentaReport><page><band type=\"groupFooter\" name=\"f\" group=\"nada\"/></page></orbentaReport>",
                  "cabeçalho de grupo");
    expectRefused("<orbentaReport><page left=\"150\" right=\"70\"/></orbentaReport>", "margens");
    // One byte over the limit. Blanks hold no root element either, so this message shows that the
    // length is checked before the content.
    expectRefused(QByteArray(TReportLayoutXml::MaxBytes + 1, ' '), "tamanho máximo");
}

TEST(ReportLayoutXmlTest, DetailBandsMustLeadToAMaster)
{
    TReportLayout l;
    TReportPage p;
    TReportBand a = TReportBand::make(btDetailData, QStringLiteral("A"), 5);
    a.dataSet = QStringLiteral("X");
    a.master = QStringLiteral("B");
    // Copying A keeps its data set, so the loop A to B to A is what is wrong with the layout.
    TReportBand b = a;
    b.name = QStringLiteral("B");
    b.master = QStringLiteral("A");
    p.bands << a << b;
    l.pages << p;
    EXPECT_THROW(TReportLayoutXml::validate(l), EReportError);
    // The page was copied into the layout, so the change goes through l.pages. B is now its own
    // master, the shortest loop.
    l.pages[0].bands[1].master = QStringLiteral("B");
    EXPECT_THROW(TReportLayoutXml::validate(l), EReportError);
}

} // namespace
