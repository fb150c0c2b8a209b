/*
 * Checks what outlives a pivot on screen: the layout kept in an ini file, the text form of single
 * keys and the exported files. The shared fixture builds a calculated engine over the sales table
 * and a temporary folder for output. Layout tests store one engine's settings, apply them to a
 * second engine that already has its designed fields, and compare the two. Export tests look at
 * the produced text or bytes and at the error raised when a target cannot be written.
 */
#include "PivotFixture.h"

#include "pivot/PivotExport.h"
#include "pivot/PivotLayout.h"

#include "base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The design of a consult: fields where the form puts them.
void design(TPivotEngine &engine)
{
    engine.addField({QStringLiteral("Regiao"), QStringLiteral("REGIAO"), paRow});
    engine.addField({QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), paRow});
    TPivotField mes(QStringLiteral("Mes"), QStringLiteral("DATA"), paColumn);
    mes.groupInterval = giMonth;
    engine.addField(mes);
    engine.addField({QStringLiteral("Tipo"), QStringLiteral("TIPO"), paNone});
    engine.addField({QStringLiteral("Valor"), QStringLiteral("VALOR"), paData});
    engine.addField({QStringLiteral("Qtde"), QStringLiteral("QTDE"), paData});
}

class PivotLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(dir.isValid());
        table.reset(salesTable());
        engine.setSource(table.get());
        design(engine);
        engine.calculate();
    }

    QString file() const { return dir.filePath(QStringLiteral("layout.ini")); }
    int index(const char *name) const { return engine.indexOfField(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    // Stands before the engine so that it is destroyed after it; the engine reads its source
    // through a plain pointer.
    std::unique_ptr<TTestTable> table;
    TPivotEngine engine;
};

TEST_F(PivotLayoutTest, SavedLayoutRestoresAreasOrderSortFiltersAndCollapsedValues)
{
    // The user rearranges: client first, type into the filter area leaving out a value with a
    // comma and spaces, region descending, quantity counted, one region collapsed.
    engine.moveField(index("Cliente"), paRow, 0);
    engine.moveField(index("Tipo"), paFilter);
    // No sale has this type, so the filter removes no row and the figures stay the same. What it
    // tries is the storage of a value with a comma and outer spaces.
    engine.setFieldFilter(index("Tipo"), ftExcluded, {TPivotKey::text(QStringLiteral(" D, x "))});
    engine.moveField(index("Mes"), paRow);
    engine.setFieldSortOrder(index("Cliente"), soDescending);
    engine.setFieldSummary(index("Qtde"), stCount);
    engine.setFieldVisible(index("Valor"), false);
    engine.setFieldWidth(index("Regiao"), 140);
    // The row tree has to be calculated in its new order first: findNode looks for Carla at the
    // top level, where she stands now that Cliente is the first row field.
    engine.calculate();
    engine.setExpanded(axRows, engine.findNode(axRows, {TPivotKey::text(QStringLiteral("Carla"))}), false);
    const QString before = TPivotExport::plainText(TPivotMatrix::build(engine));
    ASSERT_TRUE(TPivotLayout::StoreToIniFile(engine, file()));

    TPivotEngine restored;
    restored.setSource(table.get());
    design(restored);
    ASSERT_TRUE(TPivotLayout::RestoreFromIniFile(restored, file()));
    // The layout is applied before the first calculation, and the folded value must still take
    // effect once the nodes have been built.
    restored.calculate();
    // One comparison of the rendered text covers order, sorting, summary kind, hidden fields and
    // folding together. The filter matches no sale and a width is not text, so those two are
    // checked separately below.
    EXPECT_EQ(TPivotExport::plainText(TPivotMatrix::build(restored)), before);

    const TPivotField &tipo = restored.field(restored.indexOfField(QStringLiteral("Tipo")));
    EXPECT_EQ(tipo.area, paFilter);
    EXPECT_EQ(tipo.filterValues, (QSet<TPivotKey>{TPivotKey::text(QStringLiteral(" D, x "))}));
    EXPECT_EQ(restored.field(restored.indexOfField(QStringLiteral("Regiao"))).width, 140);
    QStringList rows;
    for (int i : restored.areaFields(paRow))
        rows << restored.field(i).name;
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Cliente"), QStringLiteral("Regiao"), QStringLiteral("Mes")}));
    EXPECT_EQ(restored.collapsedPaths(axRows), (QList<QList<TPivotKey>>{{TPivotKey::text(QStringLiteral("Carla"))}}));
}

TEST_F(PivotLayoutTest, UnknownAndNewFieldsAndMissingFilesAreTolerated)
{
    EXPECT_FALSE(TPivotLayout::RestoreFromIniFile(engine, dir.filePath(QStringLiteral("nao-existe.ini"))));

    engine.moveField(index("Regiao"), paColumn);
    ASSERT_TRUE(TPivotLayout::StoreToIniFile(engine, file()));
    // A later version of the form drops "Cliente" and adds "Cidade"; the file also holds
    // a section of someone else and a damaged filter value.
    TIniFile ini(file());
    // Loading first keeps the sections the engine has just stored; the area expected for Regiao
    // further down is read from them.
    ini.load();
    ini.writeString(QStringLiteral("Outro"), QStringLiteral("Chave"), QStringLiteral("valor"));
    ini.writeInteger(QStringLiteral("PivotField Tipo"), QStringLiteral("FilterCount"), 1);
    // This text is no readable key. Restoring must drop it and still succeed, which leaves Tipo
    // without a filter.
    ini.writeString(QStringLiteral("PivotField Tipo"), QStringLiteral("Filter0"), QStringLiteral("zz"));
    ini.save();

    TPivotEngine later;
    later.setSource(table.get());
    later.addField({QStringLiteral("Regiao"), QStringLiteral("REGIAO"), paRow});
    // This column is not in the sales table. The engine is never calculated here, as restoring
    // needs the field definitions and not the data.
    later.addField({QStringLiteral("Cidade"), QStringLiteral("CIDADE"), paRow});
    later.addField({QStringLiteral("Tipo"), QStringLiteral("TIPO"), paNone});
    later.addField({QStringLiteral("Valor"), QStringLiteral("VALOR"), paData});
    ASSERT_TRUE(TPivotLayout::RestoreFromIniFile(later, file()));
    EXPECT_EQ(later.field(0).area, paColumn);
    EXPECT_EQ(later.field(1).area, paRow);
    // Cidade was designed second in the rows. Regiao moves to the columns as the file says, so
    // Cidade, which the file does not know, closes up to position 0.
    EXPECT_EQ(later.field(1).areaIndex, 0);
    EXPECT_FALSE(later.field(2).hasFilter());

    // Saving again keeps the foreign section.
    ASSERT_TRUE(TPivotLayout::StoreToIniFile(later, file()));
    TIniFile again(file());
    again.load();
    EXPECT_EQ(again.readString(QStringLiteral("Outro"), QStringLiteral("Chave")), QStringLiteral("valor"));
    // Storing also clears the section of a field this engine no longer has, while sections that
    // are not its own stay.
    EXPECT_FALSE(again.sectionExists(QStringLiteral("PivotField Cliente")));

    // The parent folders do not exist, and storing reports that through its result.
    EXPECT_FALSE(TPivotLayout::StoreToIniFile(engine, dir.filePath(QStringLiteral("falta/pasta/layout.ini"))));
}

TEST(PivotLayout, FileNameFollowsTheGridLayoutPattern)
{
    // The name is folder, prefix, form, underscore, grid and "_v1.ini". The folder must bring its
    // own closing slash, and the prefix its own separator, as in "E1_".
    EXPECT_EQ(TPivotLayout::NomeArquivoIniPivot(QStringLiteral("/home/u/.config/Orbenta/Grids/"), QStringLiteral("E1_"),
                                                QStringLiteral("FormDemonstrativoResultado"),
                                                QStringLiteral("PivotGrid")),
              QStringLiteral("/home/u/.config/Orbenta/Grids/E1_FormDemonstrativoResultado_PivotGrid_v1.ini"));
    // A prefix setting or an object name cannot lead the file out of the folder.
    EXPECT_EQ(TPivotLayout::NomeArquivoIniPivot(QStringLiteral("/g/"), QStringLiteral("../../etc/"),
                                                QStringLiteral("Form/x"), QStringLiteral("Pivot Grid")),
              QStringLiteral("/g/etcFormx_PivotGrid_v1.ini"));
}

TEST(PivotKey, StorageTextRoundTripsEveryKind)
{
    // Values chosen for what a text form could lose: four decimals, a leap day, the milliseconds,
    // and a text that begins like a stored number and must still come back as text.
    const QList<QVariant> values = {QVariant(),
                                    QVariant(true),
                                    QVariant(qint64(-42)),
                                    QVariant(0.1),
                                    money("-1234.5678"),
                                    QVariant(QDate(2024, 2, 29)),
                                    QVariant(QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59, 999))),
                                    QVariant(QStringLiteral("i:não é número, 100%"))};
    for (const QVariant &v : values) {
        const TPivotKey key = TPivotKey::fromVariant(v);
        const auto back = TPivotKey::fromStorage(key.toStorage());
        ASSERT_TRUE(back.has_value()) << key.toStorage().toStdString();
        EXPECT_EQ(*back, key) << key.toStorage().toStdString();
    }
    // Unknown tags, a word where a number belongs and a thirteenth month give no key at all, so a
    // reader can tell damage from a real value.
    for (const char *bad : {"", "x", "q:1", "i:abc", "t:2024-13-01", "c:1,2,3"})
        EXPECT_FALSE(TPivotKey::fromStorage(QString::fromLatin1(bad)).has_value()) << bad;
}

// Adds nothing to the layout fixture but a suite name of its own for the export tests.
class PivotExportTest : public PivotLayoutTest
{};

TEST_F(PivotExportTest, HtmlEscapesTextsAndKeepsSpans)
{
    // Declared before the pivot that reads it, so it is destroyed later.
    TTestTable table2({QStringLiteral("N"), QStringLiteral("V")},
                      {{QStringLiteral("<b>A & B</b>"), money("1.5")}, {QStringLiteral("C"), money("2")}});
    TPivotEngine pivot;
    pivot.setSource(&table2);
    pivot.addField({QStringLiteral("N"), QStringLiteral("N"), paColumn});
    pivot.addField({QStringLiteral("V"), QStringLiteral("V"), paData});
    pivot.calculate();
    const QString html = TPivotExport::htmlText(TPivotMatrix::build(pivot), QStringLiteral("Vendas & Custos"));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;A &amp; B&lt;/b&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>A")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Vendas &amp; Custos</title>")));
    // The grand total of 1.50 and 2.00, written with a decimal comma and two places.
    EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"t\">3,50</td>")));

    const QString page = TPivotExport::htmlText(TPivotMatrix::build(engine));
    // Valor and Qtde both sit under each month, so the month caption spans two columns.
    EXPECT_TRUE(page.contains(QStringLiteral("colspan=\"2\">Janeiro</th>")));
}

TEST_F(PivotExportTest, ExportsExpandEverythingAndWriteFiles)
{
    // Folds the rows first, so that finding a client in the files proves the export unfolds them.
    engine.collapseAll(axRows);
    const QString html = dir.filePath(QStringLiteral("p.html"));
    const QString xlsx = dir.filePath(QStringLiteral("p.xlsx"));
    const QString txt = dir.filePath(QStringLiteral("p.txt"));
    TPivotExport::ExportarPivot(engine, ekHtml, html, QStringLiteral("Vendas"));
    // Excel does not allow a colon, slash or square brackets in a sheet name, so this title must
    // not stop the export.
    TPivotExport::ExportarPivot(engine, ekXlsx, xlsx, QStringLiteral("Vendas: [jan/fev]"));
    TPivotExport::ExportarPivot(engine, ekTexto, txt);

    QFile h(html);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(h.readAll()).contains(QStringLiteral("álvaro"))); // collapsed on screen
    QFile x(xlsx);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    const QByteArray zip = x.readAll();
    EXPECT_TRUE(zip.startsWith("PK"));
    // A ZIP archive keeps entry names uncompressed, so the raw bytes can be searched without
    // unpacking.
    EXPECT_TRUE(zip.contains("xl/worksheets/sheet1.xml"));
    QFile t(txt);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(t.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2 + 7); // two header rows (month, data caption), seven rows
    // After two header lines and Norte comes its first client, indented by two spaces. Plain code
    // point order would put "á" after "C"; here álvaro sorts before Carla.
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("  álvaro\t")));
}

TEST_F(PivotExportTest, UnwritableFileIsRefusedWithTheUserMessage)
{
    const QString target = dir.filePath(QStringLiteral("falta/p"));
    for (TPivotExportKind kind : {ekHtml, ekXlsx, ekTexto}) {
        try {
            TPivotExport::ExportarPivot(engine, kind, target + QString::number(kind));
            ADD_FAILURE() << "no error for kind " << kind;
        } catch (const EValidationError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível salvar o arquivo!\n")))
                << e.message().toStdString();
            // The fixed first line has 35 characters with its line break, so a longer message must
            // also carry a reason.
            EXPECT_GT(e.message().size(), 36);
        }
    }
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("falta"))).exists());
}

} // namespace
