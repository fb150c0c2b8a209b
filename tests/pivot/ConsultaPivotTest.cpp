// The pivot consult over a client data set: the pivot follows the data set, a cell drills down
// to exactly its records, the layout survives the screen, the exports and "Avançado".

#include "ui/consulta/BaseConsultaPivot.h"

#include "core/ParamManager.h"
#include "data/QueryDataSet.h"
#include "pivot/PivotMatrix.h"
#include "ui/grid/GridLayout.h"

#include <QAction>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Test form that places five fields over four columns, VALOR being used twice, and records each
// drill-down as a list of clients.
class TConsultaVendas : public TFormBaseConsultaPivot
{
public:
    // One entry per call of MostrarDetalhes, so its size tells how often the form opened the
    // details, and the entry itself tells for which records.
    QList<QStringList> detalhes;

    TConsultaVendas()
    {
        // The object name becomes part of the layout file name; the layout test expects
        // TFormConsultaVendas_PivotGrid_v1.ini.
        setObjectName(QStringLiteral("TFormConsultaVendas"));
        TPivotEngine &e = PivotGrid->engine();
        e.addField({QStringLiteral("Regiao"), QStringLiteral("REGIAO"), paRow, QStringLiteral("Região")});
        e.addField({QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), paRow});
        e.addField({QStringLiteral("Tipo"), QStringLiteral("TIPO"), paColumn});
        TPivotField valor(QStringLiteral("Valor"), QStringLiteral("VALOR"), paData);
        // The order of the two data fields matters: Valor is data index 0 and Qtde is 1 in the
        // cellValue calls below.
        e.addField(valor);
        // Reads the same column as Valor but counts it, so Sul gives 160.15 in one and 3 in the
        // other.
        TPivotField qtde(QStringLiteral("Qtde"), QStringLiteral("VALOR"), paData, QStringLiteral("Lançamentos"));
        qtde.summary = stCount;
        e.addField(qtde);
    }

protected:
    void MostrarDetalhes() override
    {
        // The drill-down model, in the data set's columns: the client of each record behind it.
        QStringList clientes;
        // Column 1 is CLIENTE because SetUp adds it second; changing the order of the AddField
        // calls would record another column here.
        for (int r = 0; r < DrillDown()->rowCount(); ++r)
            clientes << DrillDown()->index(r, 1).data().toString();
        detalhes << clientes;
    }
};

struct ConsultaPivot : ::testing::Test
{
    QTemporaryDir pasta;
    TQueryDataSet vendas;

    void SetUp() override
    {
        // The root is set before any form exists and points to a folder that belongs to one test,
        // so a layout stored by one test does not reach the next.
        GetParamManager().SetAppDataRoot(pasta.path(), QStringLiteral("pivot"));
        GridLayout::RegisterGridSettings(GetParamManager());
        vendas.AddField(QStringLiteral("REGIAO"), TFieldType::ftString, 20);
        vendas.AddField(QStringLiteral("CLIENTE"), TFieldType::ftString, 20);
        vendas.AddField(QStringLiteral("TIPO"), TFieldType::ftString, 1);
        vendas.AddField(QStringLiteral("VALOR"), TFieldType::ftCurrency);
        vendas.CreateDataSet();
        const struct
        {
            const char *regiao, *cliente, *tipo, *valor;
        } linhas[] = {
            {"Sul", "Ana", "R", "100.10"},   {"Sul", "Ana", "D", "50.05"},    {"Sul", "Bruno", "R", "10.00"},
            {"Norte", "Carla", "R", "0.10"}, {"Norte", "Carla", "R", "0.20"}, {"Norte", "Davi", "D", "0.30"},
        };
        for (const auto &l : linhas) {
            vendas.Append();
            vendas.FieldByName(QStringLiteral("REGIAO")).SetAsString(QString::fromUtf8(l.regiao));
            vendas.FieldByName(QStringLiteral("CLIENTE")).SetAsString(QString::fromUtf8(l.cliente));
            vendas.FieldByName(QStringLiteral("TIPO")).SetAsString(QString::fromUtf8(l.tipo));
            // Amounts are parsed from text straight into TCurrency and never pass through a
            // double, so the sums can be compared exactly.
            vendas.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(TCurrency::parse(QString::fromUtf8(l.valor)));
            vendas.Post();
        }
    }

    // The caller owns the form, which gets only the address of the fixture's data set; the fixture
    // outlives the test body and so the form too.
    std::unique_ptr<TConsultaVendas> abrir()
    {
        auto form = std::make_unique<TConsultaVendas>();
        form->SetDataSet(&vendas);
        form->show();
        return form;
    }

    // An empty client ends the path at the region, which gives its subtotal node. The path follows
    // the order of the row fields, Regiao then Cliente, so it no longer fits once they are moved.
    static int linha(const TPivotEngine &e, const QString &regiao, const QString &cliente = {})
    {
        QList<TPivotKey> caminho{TPivotKey::fromVariant(regiao)};
        if (!cliente.isEmpty())
            caminho << TPivotKey::fromVariant(cliente);
        return e.findNode(axRows, caminho);
    }
    static int coluna(const TPivotEngine &e, const QString &tipo)
    {
        return e.findNode(axColumns, {TPivotKey::fromVariant(tipo)});
    }
};

} // namespace

TEST_F(ConsultaPivot, SumsCountsAndTotalsFollowTheDataSet)
{
    auto form = abrir();
    const TPivotEngine &e = form->PivotGrid->engine();
    // Node 0 on an axis is its total, so this is Sul over both types: 100.10 + 50.05 + 10.00 =
    // 160.15.
    EXPECT_EQ(e.cellValue(linha(e, "Sul"), 0, 0).value<TCurrency>(), TCurrency::parse("160.15"));
    EXPECT_EQ(e.cellValue(linha(e, "Sul", "Ana"), coluna(e, "R"), 0).value<TCurrency>(), TCurrency::parse("100.10"));
    // Data index 1 is the count: Carla's 0.10 and 0.20 are the two R records of Norte.
    EXPECT_EQ(e.cellValue(linha(e, "Norte"), coluna(e, "R"), 1).toLongLong(), 2);
    EXPECT_EQ(e.cellValue(0, 0, 0).value<TCurrency>(), TCurrency::parse("160.75"));
    EXPECT_EQ(e.cellValue(0, 0, 1).toLongLong(), 6);

    // A new result (the search's last step) is pivoted again.
    vendas.First();
    vendas.Edit();
    vendas.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(TCurrency::parse("200.10"));
    vendas.Post();
    // Called by hand here to pivot the changed records. The engine reference is still good because
    // the form keeps its engine: 160.75 - 100.10 + 200.10 = 260.75.
    form->AposAbrir();
    EXPECT_EQ(e.cellValue(0, 0, 0).value<TCurrency>(), TCurrency::parse("260.75"));
}

TEST_F(ConsultaPivot, DrillDownShowsExactlyTheRecordsBehindACell)
{
    auto form = abrir();
    const TPivotEngine &e = form->PivotGrid->engine();
    const struct
    {
        const char *regiao, *cliente, *tipo;
        // One client per record in data set order, repeated when a client has several records, as
        // Carla does.
        QStringList clientes;
    } casos[] = {
        {"Sul", "Ana", "R", {"Ana"}},
        {"Sul", "", "R", {"Ana", "Bruno"}},
        {"Norte", "", "", {"Carla", "Carla", "Davi"}},
        {"", "", "D", {"Ana", "Davi"}},
    };
    for (const auto &c : casos) {
        // An empty text selects node 0, the total of that axis, so the last case means type D over
        // both regions.
        const int row = *c.regiao ? linha(e, c.regiao, c.cliente) : 0;
        const int col = *c.tipo ? coluna(e, c.tipo) : 0;
        // Emptied for each case, so that a size of 1 proves this one call opened the details once.
        form->detalhes.clear();
        form->Detalhar(e.drillDown(row, col));
        ASSERT_EQ(form->detalhes.size(), 1);
        EXPECT_EQ(form->detalhes[0], c.clientes) << c.regiao << "/" << c.cliente << "/" << c.tipo;
    }
    // A double click on a view cell goes the same way.
    form->detalhes.clear();
    const TPivotGridModel *m = form->PivotGrid->model();
    const QModelIndex total = m->index(m->rowCount() - 1, m->columnCount() - 1);
    // Emitting the signal directly tests the form's connection to it. The bottom right cell is the
    // grand total, hence six records.
    emit form->PivotGrid->drillDownRequested(form->PivotGrid->sourceRowsAt(total));
    ASSERT_EQ(form->detalhes.size(), 1);
    EXPECT_EQ(form->detalhes[0].size(), 6);
}

TEST_F(ConsultaPivot, LayoutIsStoredWhenTheScreenGoesAndRestoredOnTheNext)
{
    auto form = abrir();
    // The path is kept now because the form is gone when the file is checked.
    const QString arquivo = form->ArquivoLayout();
    EXPECT_TRUE(arquivo.endsWith(QStringLiteral("/Grids/TFormConsultaVendas_PivotGrid_v1.ini"))) << qPrintable(arquivo);
    // Afterwards Tipo leads the rows with Cliente below it and Regiao heads the columns, so a path
    // of the single key R finds a row node.
    form->PivotGrid->moveField(QStringLiteral("Tipo"), paRow, 0);
    form->PivotGrid->moveField(QStringLiteral("Regiao"), paColumn);
    TPivotEngine &e = form->PivotGrid->engine();
    e.setExpanded(axRows, e.findNode(axRows, {TPivotKey::fromVariant(QStringLiteral("R"))}), false);
    // Destroying the form is what writes the layout; the file is checked right after.
    form.reset();
    ASSERT_TRUE(QFile::exists(arquivo));

    form = abrir();
    const TPivotEngine &volta = form->PivotGrid->engine();
    EXPECT_EQ(volta.field(volta.indexOfField(QStringLiteral("Tipo"))).area, paRow);
    EXPECT_EQ(volta.field(volta.indexOfField(QStringLiteral("Tipo"))).areaIndex, 0);
    EXPECT_EQ(volta.field(volta.indexOfField(QStringLiteral("Regiao"))).area, paColumn);
    EXPECT_EQ(volta.collapsedPaths(axRows), (QList<QList<TPivotKey>>{{TPivotKey::fromVariant(QStringLiteral("R"))}}));

    // Without StoreGrid the screen neither reads nor writes its layout.
    form.reset();
    // Removed only after the form is gone, since a closing form stores its layout and would create
    // the file again.
    QFile::remove(arquivo);
    auto semLayout = std::make_unique<TConsultaVendas>();
    // Must be set before the data set and show(), which is why abrir() is not used here.
    semLayout->StoreGrid = false;
    semLayout->SetDataSet(&vendas);
    semLayout->show();
    semLayout.reset();
    EXPECT_FALSE(QFile::exists(arquivo));
}

TEST_F(ConsultaPivot, ExportsWriteThePivotAndAvancadoHidesTheAreas)
{
    auto form = abrir();
    QTemporaryDir dir;
    const struct
    {
        int kind;
        // The text each export must contain; a xlsx file is a zip package, and those begin with
        // PK.
        const char *arquivo, *contem;
    } casos[] = {
        {0, "p.xlsx", "PK"},
        {1, "p.html", "<table"},
        {2, "p.xml", "<pivot"},
        {3, "p.txt", "Total Geral"},
    };
    for (const auto &c : casos) {
        const QString path = dir.filePath(QString::fromLatin1(c.arquivo));
        form->ExportarPara(c.kind, path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.arquivo;
        EXPECT_TRUE(f.readAll().contains(c.contem)) << c.arquivo;
    }
    QFile xml(dir.filePath(QStringLiteral("p.xml")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray texto = xml.readAll();
    EXPECT_TRUE(texto.contains("total=\"grand\""));
    // The XML carries the amount with a decimal point, unlike the comma of the user's format on
    // the grid.
    EXPECT_TRUE(texto.contains("value=\"160.75\""));

    ASSERT_TRUE(form->ActionAvancado->isChecked());
    EXPECT_TRUE(form->PivotGrid->areasVisible());
    // Triggered twice to check both directions, starting from checked with the areas visible.
    form->ActionAvancado->trigger();
    EXPECT_FALSE(form->PivotGrid->areasVisible());
    form->ActionAvancado->trigger();
    EXPECT_TRUE(form->PivotGrid->areasVisible());
}
