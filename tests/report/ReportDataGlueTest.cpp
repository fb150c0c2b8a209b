/*
 * Tests how reports read live data sets: a CD sheet, a text sheet, the layout editor and the
 * record source that sits between data set and engine. The fixture fills two data sets; a test
 * sets a measurer, binds the sets with Vincular, then prepares, exports or previews the report.
 * The checks look at the dumped text and also at what a run leaves behind, such as the current
 * record and the enabled state of the controls. The text sheet also needs a company provider,
 * which its test puts in a shared registry and takes out again.
 */
#include "FixedMeasurer.h"

#include "report/CDReport.h"
#include "report/DadosEmpresaReport.h"
#include "report/DataSetReportSource.h"
#include "report/ReportLayoutEditor.h"
#include "report/ReportPreview.h"
#include "report/TextoReport.h"

#include "core/AppRegistry.h"
#include "data/DataSet.h"

#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Adds and posts one record. The two lists run in parallel and the loop counts campos, so valores
// needs at least as many entries. A field that is not named is not assigned, which is how a logo
// or a date stays without a value.
void adicionar(TDataSet &ds, const QStringList &campos, const QVariantList &valores)
{
    ds.Append();
    for (int i = 0; i < campos.size(); ++i) {
        const QVariant &v = valores.at(i);
        // A literal such as 1 arrives as an Int variant and is stored as an integer; a string
        // literal arrives as a QString and takes the other branch.
        if (v.typeId() == QMetaType::Int)
            ds.FieldByName(campos.at(i)).SetAsInteger(v.toInt());
        else
            ds.FieldByName(campos.at(i)).SetAsString(v.toString());
    }
    ds.Post();
}

// Both songs belong to the artist of the second CD. GoogleTest builds a new fixture for each test,
// so a test may move or close these data sets without affecting the next one.
struct TCdFixture : ::testing::Test
{
    TDataSet cds, musicas;
    TFixedMeasurer measurer;

    void SetUp() override
    {
        cds.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 10);
        cds.AddField(QStringLiteral("INTERPRETE"), TFieldType::ftString, 50);
        cds.AddField(QStringLiteral("TITULO"), TFieldType::ftString, 50);
        cds.CreateDataSet();
        adicionar(cds, {"CODIGO", "INTERPRETE", "TITULO"}, {"CD1", "Banda A", "Primeiro"});
        adicionar(cds, {"CODIGO", "INTERPRETE", "TITULO"}, {"CD2", "Banda B", "Segundo"});
        musicas.AddField(QStringLiteral("INTERPRETE"), TFieldType::ftString, 50);
        musicas.AddField(QStringLiteral("NOME"), TFieldType::ftString, 50);
        musicas.AddField(QStringLiteral("FAIXACD"), TFieldType::ftInteger);
        musicas.CreateDataSet();
        adicionar(musicas, {"INTERPRETE", "NOME", "FAIXACD"}, {"Banda B", "Abertura", 1});
        adicionar(musicas, {"INTERPRETE", "NOME", "FAIXACD"}, {"Banda B", "Final", 2});
    }
};

// A report that records what the data sets looked like while it ran.
class TRelatorioEspiao : public TDmCDReport
{
public:
    using TDmCDReport::TDmCDReport;
    // Starts false, so finding it true later shows both that the hook ran and that the controls
    // were disabled at that moment.
    bool controlesDesativados = false;
    void AntesDeImprimir() override { controlesDesativados = DataSet(QStringLiteral("DatasetCD"))->ControlsDisabled(); }
};

} // namespace

TEST_F(TCdFixture, CdSheetPrintsTheCurrentCdAndEverySongWithoutMovingTheCd)
{
    // Makes CD2 current, so a sheet that simply printed the first record would fail.
    cds.Last();
    TDmCDReport report;
    report.setMeasurer(&measurer);
    report.Vincular(&cds, &musicas);
    const QString dump = report.Preparar().dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("CD2")));
    EXPECT_FALSE(dump.contains(QStringLiteral("CD1")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Abertura")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Final")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Músicas")));
    // Preparing the sheet walks through the songs but must leave the CD cursor on record 2.
    EXPECT_EQ(cds.RecNo(), 2);
    EXPECT_EQ(report.Nome(), QStringLiteral("Impressão de CD"));
}

TEST_F(TCdFixture, TheDesignerOverAClosedDataSetOffersNoPreview)
{
    TDmCDReport report;
    report.setMeasurer(&measurer);
    report.Vincular(&cds, &musicas);
    {
        // The inner scope destroys this editor before musicas is closed, so the second one starts
        // afresh on the closed data set.
        TReportLayoutEditor editor(report);
        EXPECT_TRUE(editor.ErroPreview().isEmpty()) << qPrintable(editor.ErroPreview());
        EXPECT_EQ(editor.Preview()->pageCount(), 1);
    }
    musicas.Close();
    TReportLayoutEditor editor(report);
    EXPECT_EQ(editor.ErroPreview(), QStringLiteral("Os dados do relatório não estão abertos: não há visualização."));
    EXPECT_EQ(editor.Preview()->pageCount(), 0);
    // The layout is still designed and its fields listed.
    EXPECT_FALSE(
        editor.ListaDados()->findItems(QStringLiteral("FAIXACD"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
}

TEST_F(TCdFixture, ControlsAreDisabledWhileExportingAndEnabledAfterwardsAlsoOnFailure)
{
    TRelatorioEspiao report;
    report.setMeasurer(&measurer);
    report.Vincular(&cds, &musicas);
    // The folder disappears with this object. Its subfolder "nada" is not created, which is what
    // makes the second export fail.
    QTemporaryDir dir;
    QString erro;
    EXPECT_TRUE(report.ExportarPDF(dir.filePath(QStringLiteral("cd.pdf")), &erro)) << erro.toStdString();
    EXPECT_TRUE(report.controlesDesativados);
    EXPECT_FALSE(cds.ControlsDisabled());
    // A folder that does not exist: the export fails and the controls come back all the same.
    EXPECT_FALSE(report.ExportarPDF(dir.filePath(QStringLiteral("nada/cd.pdf")), &erro));
    EXPECT_FALSE(cds.ControlsDisabled());
    EXPECT_FALSE(musicas.ControlsDisabled());
}

TEST_F(TCdFixture, SourceLinkedToAMasterSkipsOtherRecords)
{
    TDataSetReportSource source(&musicas);
    // Restricts the source to records whose FAIXACD is 2. first() has to pass over "Abertura" (1)
    // and stop at "Final" (2); next() then finds no other match and reaches the end.
    source.setLink({QStringLiteral("FAIXACD")}, {2});
    source.first();
    ASSERT_FALSE(source.eof());
    EXPECT_EQ(source.value(QStringLiteral("NOME")).toString(), QStringLiteral("Final"));
    EXPECT_EQ(source.value(QStringLiteral("FAIXACD")).toLongLong(), 2);
    source.next();
    EXPECT_TRUE(source.eof());
    EXPECT_FALSE(source.value(QStringLiteral("NADA")).isValid());

    // Has a field but no CreateDataSet call, so it is not open. first() must cope with that and
    // leave the source at its end.
    TDataSet fechado;
    fechado.AddField(QStringLiteral("X"), TFieldType::ftString, 5);
    TDataSetReportSource vazio(&fechado);
    vazio.first();
    EXPECT_TRUE(vazio.eof());
}

namespace {

class TEmpresaFake : public IDadosEmpresaReport
{
public:
    TDataSet ds;
    TEmpresaFake()
    {
        ds.AddField(QStringLiteral("NOME"), TFieldType::ftString, 60);
        ds.AddField(QStringLiteral("LOGO"), TFieldType::ftBlob);
        ds.CreateDataSet();
        adicionar(ds, {"NOME"}, {"Rádio Central"});
    }
    TDataSet *DataSetEmpresa() override { return &ds; }
};

} // namespace

TEST(ReportDataGlueTest, TextSheetHeaderShowsTheRegisteredCompanyAndTheCurrentText)
{
    auto empresa = std::make_shared<TEmpresaFake>();
    TAppRegistry::Instance().AddInterface<IDadosEmpresaReport>(empresa, true);
    // Unregisters in a destructor so the entry also goes away if the test leaves early. Being
    // declared after empresa and before the report, it runs once the report is gone and while
    // empresa still exists.
    struct Remover
    {
        ~Remover() { TAppRegistry::Instance().Remove(IDadosEmpresaReport_iid); }
    } remover;

    TDataSet textos;
    textos.AddField(QStringLiteral("CLIENTE"), TFieldType::ftString, 60);
    textos.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 60);
    textos.AddField(QStringLiteral("DATA_INICIO"), TFieldType::ftDateTime);
    textos.AddField(QStringLiteral("TEXTO"), TFieldType::ftMemo);
    textos.CreateDataSet();
    // The memo holds RTF, and the check below looks for the words inside it. DATA_INICIO is left
    // unassigned, so the sheet must also print without a date.
    adicionar(textos, {"CLIENTE", "DESCRICAO", "TEXTO"}, {"Padaria Sol", "Chamada de verão", "{\\rtf1 Oferta do dia}"});
    adicionar(textos, {"CLIENTE", "DESCRICAO"}, {"Outro cliente", "Outra"});
    // Makes the first text current; the second record is there to show that it stays off the
    // sheet.
    textos.First();

    TFixedMeasurer measurer;
    TDmTextoReport report;
    report.setMeasurer(&measurer);
    report.Vincular(&textos);
    const QString dump = report.Preparar().dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("Rádio Central")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Padaria Sol")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Oferta do dia")));
    EXPECT_FALSE(dump.contains(QStringLiteral("Outro cliente")));
    EXPECT_EQ(report.Layout().pages.first().orientation, roPortrait);
}
