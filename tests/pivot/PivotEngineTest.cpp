/*
 * Checks the pivot engine and the matrix built from it against a small sales table of seven rows.
 * A test places fields in areas, calls calculate(), and then looks up nodes by their key path and
 * reads cells by row node, column node and data index. Node 0 is the total of an axis, so cell (0,
 * 0) is the grand total. Changes to placement, filters, sort order or summaries are followed by a
 * new calculate() before cells are read, whereas expanding and collapsing only needs a new matrix.
 * The matrix tests then check the header layout, spans and formatted texts.
 */
#include "PivotFixture.h"

#include "pivot/PivotEngine.h"
#include "pivot/PivotMatrix.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Turns plain values into the keys findNode() expects, outermost level first. An empty list stays
// an empty path, which stands for the total of the axis.
QList<TPivotKey> path(const QVariantList &values)
{
    QList<TPivotKey> out;
    for (const QVariant &v : values)
        out << TPivotKey::fromVariant(v);
    return out;
}

// The sales fixture with its fields, all unplaced; each test places what it needs.
class PivotEngineFixture
{
public:
    PivotEngineFixture() : table(salesTable())
    {
        // The engine gets a plain pointer, so the table must stay alive as long as the engine is
        // used.
        engine.setSource(table.get());
        engine.addField({QStringLiteral("Regiao"), QStringLiteral("REGIAO"), paNone, QStringLiteral("Região")});
        engine.addField({QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), paNone});
        // Ano and Mes read the same DATA column and differ only in their grouping. Their keys are
        // numbers, so January 2024 is the path {2024, 1}.
        TPivotField ano(QStringLiteral("Ano"), QStringLiteral("DATA"), paNone);
        ano.groupInterval = giYear;
        engine.addField(ano);
        TPivotField mes(QStringLiteral("Mes"), QStringLiteral("DATA"), paNone, QStringLiteral("Mês"));
        mes.groupInterval = giMonth;
        engine.addField(mes);
        engine.addField({QStringLiteral("Tipo"), QStringLiteral("TIPO"), paNone});
        // Valor and Qtde go straight to the data area, and their order gives the data indexes 0
        // and 1 that valor() and qtde() read.
        engine.addField({QStringLiteral("Valor"), QStringLiteral("VALOR"), paData});
        engine.addField({QStringLiteral("Qtde"), QStringLiteral("QTDE"), paData});
    }

    // The order of the names is the order of nesting, since a field moved without a position goes
    // to the end of its area. Nothing is calculated here; the caller does that before looking up
    // nodes.
    void place(const QStringList &rows, const QStringList &columns)
    {
        for (const QString &name : rows)
            engine.moveField(engine.indexOfField(name), paRow);
        for (const QString &name : columns)
            engine.moveField(engine.indexOfField(name), paColumn);
    }

    // The path must match the row fields as placed, and the nodes exist only after calculate().
    int rowNode(const QVariantList &values) const { return engine.findNode(axRows, path(values)); }
    int columnNode(const QVariantList &values) const { return engine.findNode(axColumns, path(values)); }

    // The money sum as text ("" for an empty cell), checking that it stayed exact money.
    QString valor(const QVariantList &row, const QVariantList &column) const
    {
        const QVariant v = engine.cellValue(rowNode(row), columnNode(column), 0);
        if (v.isNull())
            return {};
        EXPECT_EQ(v.metaType(), QMetaType::fromType<TCurrency>());
        return v.value<TCurrency>().toString(2);
    }
    // Gives -1 for a cell without a value, which no sum of these quantities can be, so an empty
    // cell is told apart from a real number.
    qint64 qtde(const QVariantList &row, const QVariantList &column) const
    {
        const QVariant v = engine.cellValue(rowNode(row), columnNode(column), 1);
        return v.isNull() ? -1 : v.toLongLong();
    }

    // Declared before the engine on purpose: members are destroyed in reverse order, so the table
    // outlives the engine that points to it.
    std::unique_ptr<TTestTable> table;
    TPivotEngine engine;
};

// One expected cell. An empty path means the total of that axis, an empty valor a cell without
// money, and a qtde of -1 a cell without quantity.
struct CellCheck
{
    QVariantList row;
    QVariantList column;
    QString valor;
    qint64 qtde;
};

struct AreaCase
{
    // Becomes part of the test's name, so it must be unique in the list and made of letters and
    // digits.
    const char *name;
    QStringList rows;
    QStringList columns;
    QStringList excludedTipos; // the "Tipo" field sits in the filter area with these left out
    std::vector<CellCheck> checks;
};

class PivotAreaCombination : public ::testing::TestWithParam<AreaCase>
{};

TEST_P(PivotAreaCombination, TotalsAndSubTotals)
{
    const AreaCase &c = GetParam();
    PivotEngineFixture f;
    f.place(c.rows, c.columns);
    // Without exclusions Tipo stays unplaced and unfiltered. Otherwise the filter must be in place
    // before calculate(), which applies it.
    if (!c.excludedTipos.isEmpty()) {
        const int tipo = f.engine.indexOfField(QStringLiteral("Tipo"));
        f.engine.moveField(tipo, paFilter);
        QSet<TPivotKey> excluded;
        for (const QString &t : c.excludedTipos)
            excluded.insert(TPivotKey::text(t));
        f.engine.setFieldFilter(tipo, ftExcluded, excluded);
    }
    f.engine.calculate();
    for (const CellCheck &check : c.checks) {
        SCOPED_TRACE(
            QStringLiteral("row %1, column %2")
                .arg(QVariant(check.row).toStringList().join(u'/'), QVariant(check.column).toStringList().join(u'/'))
                .toStdString());
        // Stops at a path that was not found, so that valor() and qtde() are not asked for an
        // invalid node.
        ASSERT_GE(f.rowNode(check.row), 0);
        ASSERT_GE(f.columnNode(check.column), 0);
        EXPECT_EQ(f.valor(check.row, check.column), check.valor);
        EXPECT_EQ(f.qtde(check.row, check.column), check.qtde);
    }
}

const QString Sul = QStringLiteral("Sul");
const QString Norte = QStringLiteral("Norte");

// The expected numbers check each other. By region, 160.15 + 0.60 = 160.75 and 13 + 15 = 28; by
// month, 110.20 + 50.55 and 8 + 20 give the same totals. Leaving out type D removes two rows of
// 10.00 and 0.30 with a quantity of 9 together, so 150.45 and 19 remain. In TwoRowLevels, Bruno's
// February has a quantity of 7 but no amount, while álvaro has no January row at all, hence -1.
INSTANTIATE_TEST_SUITE_P(
    Areas, PivotAreaCombination,
    ::testing::Values(AreaCase{"DataOnly", {}, {}, {}, {{{}, {}, QStringLiteral("160.75"), 28}}},
                      AreaCase{"RowsOnly",
                               {QStringLiteral("Regiao")},
                               {},
                               {},
                               {{{Sul}, {}, QStringLiteral("160.15"), 13},
                                {{Norte}, {}, QStringLiteral("0.60"), 15},
                                {{}, {}, QStringLiteral("160.75"), 28}}},
                      AreaCase{"ColumnsOnly",
                               {},
                               {QStringLiteral("Mes")},
                               {},
                               {{{}, {1}, QStringLiteral("110.20"), 8}, {{}, {2}, QStringLiteral("50.55"), 20}}},
                      AreaCase{"RowsAndColumns",
                               {QStringLiteral("Regiao")},
                               {QStringLiteral("Mes")},
                               {},
                               {{{Sul}, {1}, QStringLiteral("110.10"), 4},
                                {{Norte}, {2}, QStringLiteral("0.50"), 11},
                                {{Sul}, {}, QStringLiteral("160.15"), 13},
                                {{}, {2}, QStringLiteral("50.55"), 20},
                                {{}, {}, QStringLiteral("160.75"), 28}}},
                      AreaCase{
                          "TwoRowLevels",
                          {QStringLiteral("Regiao"), QStringLiteral("Cliente")},
                          {QStringLiteral("Mes")},
                          {},
                          {{{Sul, QStringLiteral("Bruno")}, {2}, QString(), 7}, // a count over a row without amount
                           {{Sul, QStringLiteral("Bruno")}, {}, QStringLiteral("10.00"), 10},
                           {{Norte, QStringLiteral("álvaro")}, {1}, QString(), -1},
                           {{Norte, QStringLiteral("Carla")}, {}, QStringLiteral("0.30"), 9},
                           {{Sul}, {1}, QStringLiteral("110.10"), 4},
                           {{}, {}, QStringLiteral("160.75"), 28}}},
                      AreaCase{"TwoColumnLevels",
                               {QStringLiteral("Regiao")},
                               {QStringLiteral("Ano"), QStringLiteral("Mes")},
                               {},
                               {{{Sul}, {2024}, QStringLiteral("160.15"), 13},
                                {{Sul}, {2024, 1}, QStringLiteral("110.10"), 4},
                                {{}, {2024}, QStringLiteral("160.75"), 28},
                                {{Norte}, {}, QStringLiteral("0.60"), 15}}},
                      AreaCase{"FilterArea",
                               {QStringLiteral("Regiao")},
                               {},
                               {QStringLiteral("D")},
                               {{{Sul}, {}, QStringLiteral("150.15"), 10},
                                {{Norte}, {}, QStringLiteral("0.30"), 9},
                                {{}, {}, QStringLiteral("150.45"), 19}}},
                      AreaCase{"AllFourAreas",
                               {QStringLiteral("Regiao"), QStringLiteral("Cliente")},
                               {QStringLiteral("Ano"), QStringLiteral("Mes")},
                               {QStringLiteral("D")},
                               {{{Sul, QStringLiteral("Ávila")}, {2024, 1}, QStringLiteral("100.10"), 1},
                                {{Sul, QStringLiteral("Bruno")}, {2024, 2}, QString(), 7},
                                {{Sul}, {2024}, QStringLiteral("150.15"), 10},
                                {{Norte}, {2024, 2}, QStringLiteral("0.20"), 5},
                                {{}, {2024, 1}, QStringLiteral("100.20"), 5},
                                {{}, {}, QStringLiteral("150.45"), 19}}}),
    [](const ::testing::TestParamInfo<AreaCase> &p) { return std::string(p.param.name); });

TEST(PivotEngine, SummariesOfMoneyStayExact)
{
    // A thousand amounts of 0.10: a double sum would miss 100.00.
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < 1000; ++i)
        rows.push_back({QStringLiteral("A"), money("0.10")});
    rows.push_back({QStringLiteral("A"), money("0.01")});
    TTestTable table({QStringLiteral("K"), QStringLiteral("V")}, rows);
    TPivotEngine engine;
    engine.setSource(&table);
    // Only data fields are placed, so both axes consist of node 0 and each summary is read from
    // cell (0, 0) by the order of the fields: sum, average, minimum, count.
    engine.addField({QStringLiteral("Soma"), QStringLiteral("V"), paData});
    TPivotField media(QStringLiteral("Media"), QStringLiteral("V"), paData);
    media.summary = stAverage;
    engine.addField(media);
    TPivotField minimo(QStringLiteral("Min"), QStringLiteral("V"), paData);
    minimo.summary = stMin;
    engine.addField(minimo);
    TPivotField contagem(QStringLiteral("Conta"), QStringLiteral("V"), paData);
    contagem.summary = stCount;
    engine.addField(contagem);
    engine.calculate();
    // raw() counts ten-thousandths: 1000 x 0.10 + 0.01 = 100.01, which is 1'000'100.
    EXPECT_EQ(engine.cellValue(0, 0, 0).value<TCurrency>().raw(), 1'000'100);
    // 100.01 / 1001 = 0.099910..., rounded to four decimals.
    EXPECT_EQ(engine.cellValue(0, 0, 1).value<TCurrency>().raw(), 999);
    // The smallest amount is the single 0.01, or 100 ten-thousandths.
    EXPECT_EQ(engine.cellValue(0, 0, 2).value<TCurrency>().raw(), 100);
    EXPECT_EQ(engine.cellValue(0, 0, 3).toLongLong(), 1001);
}

TEST(PivotEngine, CountSkipsNullsAndAverageOfIntegersIsFractional)
{
    PivotEngineFixture f;
    f.engine.setFieldSummary(f.engine.indexOfField(QStringLiteral("Valor")), stCount);
    f.engine.setFieldSummary(f.engine.indexOfField(QStringLiteral("Qtde")), stAverage);
    f.engine.calculate();
    // Seven rows, but Bruno's February row has no amount, so the count of Valor is 6.
    EXPECT_EQ(f.engine.cellValue(0, 0, 0).toLongLong(), 6);
    // The quantities add up to 28 over seven rows, and 28 / 7 = 4.0.
    EXPECT_DOUBLE_EQ(f.engine.cellValue(0, 0, 1).toDouble(), 4.0);
    f.engine.setFieldSummary(f.engine.indexOfField(QStringLiteral("Qtde")), stMax);
    // A changed summary shows in the cells after a new calculation; the largest quantity is 7.
    f.engine.calculate();
    EXPECT_EQ(f.engine.cellValue(0, 0, 1).toLongLong(), 7);
}

TEST(PivotEngine, DrillDownReturnsExactlyTheRowsBehindACell)
{
    PivotEngineFixture f;
    f.place({QStringLiteral("Regiao"), QStringLiteral("Cliente")}, {QStringLiteral("Mes")});
    f.engine.calculate();
    const int jan = f.columnNode({1});
    // The numbers are row positions in the source table, in ascending order. Sul has rows 0, 1, 2
    // and 6, of which 0 and 2 fall in January.
    EXPECT_EQ(f.engine.drillDown(f.rowNode({Sul}), jan), (QList<int>{0, 2}));
    EXPECT_EQ(f.engine.drillDown(f.rowNode({Sul}), 0), (QList<int>{0, 1, 2, 6}));
    // Row 6 has no amount, yet it belongs to the cell and is returned.
    EXPECT_EQ(f.engine.drillDown(f.rowNode({Sul, QStringLiteral("Bruno")}), f.columnNode({2})), (QList<int>{6}));
    EXPECT_EQ(f.engine.drillDown(0, 0), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    // A cell with no rows, and overlapping cells counted once.
    EXPECT_TRUE(f.engine.drillDown(f.rowNode({Norte, QStringLiteral("álvaro")}), jan).isEmpty());
    // The January rows of Norte are also in its total, so the union must list rows 3, 4 and 5 once
    // each.
    EXPECT_EQ(f.engine.drillDown(QList<QPair<int, int>>{{f.rowNode({Norte}), jan}, {f.rowNode({Norte}), 0}}),
              (QList<int>{3, 4, 5}));
    // A node number outside the axis gives an empty list.
    EXPECT_TRUE(f.engine.drillDown(999, 0).isEmpty());
}

TEST(PivotEngine, DrillDownLeavesOutFilteredRows)
{
    PivotEngineFixture f;
    f.place({QStringLiteral("Regiao")}, {});
    const int tipo = f.engine.indexOfField(QStringLiteral("Tipo"));
    // Tipo is not placed in an area here, and its filter still decides which rows count.
    f.engine.setFieldFilter(tipo, ftIncluded, {TPivotKey::text(QStringLiteral("D"))});
    f.engine.calculate();
    EXPECT_EQ(f.engine.drillDown(0, 0), (QList<int>{2, 5}));
    // Rows 2 and 5 are the ones of type D: 10.00 + 0.30 = 10.30.
    EXPECT_EQ(f.valor({}, {}), QStringLiteral("10.30"));
    f.engine.clearFilters();
    // Clearing the filters brings the seven rows back once the engine has calculated again.
    f.engine.calculate();
    EXPECT_EQ(f.engine.drillDown(0, 0).size(), 7);
}

// Lists the texts of a node's direct children in the order the engine keeps them; with node 0
// these are the top-level values of the axis.
QStringList childTexts(const TPivotEngine &engine, TPivotAxisKind kind, int node)
{
    QStringList out;
    for (int child : engine.axis(kind).nodes[node].children)
        out << engine.nodeText(kind, child);
    return out;
}

TEST(PivotEngine, ValuesSortInPortugueseOrderAndNumbersByValue)
{
    PivotEngineFixture f;
    f.place({QStringLiteral("Cliente")}, {QStringLiteral("Qtde")});
    f.engine.moveField(f.engine.indexOfField(QStringLiteral("Qtde")), paColumn);
    f.engine.calculate();
    // By character code both accented names would come after Carla. The expected order treats them
    // as a kind of A, ahead of Bruno.
    EXPECT_EQ(childTexts(f.engine, axRows, 0), (QStringList{QStringLiteral("álvaro"), QStringLiteral("Ávila"),
                                                            QStringLiteral("Bruno"), QStringLiteral("Carla")}));
    f.engine.setFieldSortOrder(f.engine.indexOfField(QStringLiteral("Cliente")), soDescending);
    f.engine.calculate();
    EXPECT_EQ(childTexts(f.engine, axRows, 0).first(), QStringLiteral("Carla"));

    // Sorted as text, 10 would come before 2. The empty value comes first and has an empty text.
    TTestTable numbers({QStringLiteral("N")}, {{10}, {2}, {1}, {QVariant()}});
    TPivotEngine engine;
    engine.setSource(&numbers);
    engine.addField({QStringLiteral("N"), QStringLiteral("N"), paRow});
    engine.calculate();
    EXPECT_EQ(childTexts(engine, axRows, 0),
              (QStringList{QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("10")}));
}

TEST(PivotEngine, DateGroupsAndDisplayTexts)
{
    PivotEngineFixture f;
    f.place({QStringLiteral("Tipo")}, {QStringLiteral("Mes")});
    const int tipo = f.engine.indexOfField(QStringLiteral("Tipo"));
    TPivotField tipoField = f.engine.field(tipo);
    // No caption was given for Tipo, so its name is used.
    EXPECT_EQ(tipoField.displayCaption(), QStringLiteral("Tipo"));
    f.engine.calculate();
    // Months are ordered by their number; by name, Fevereiro would come before Janeiro.
    EXPECT_EQ(childTexts(f.engine, axColumns, 0),
              (QStringList{QStringLiteral("Janeiro"), QStringLiteral("Fevereiro")}));

    TTestTable table({QStringLiteral("TIPO"), QStringLiteral("V")},
                     {{QStringLiteral("D"), 1}, {QStringLiteral("R"), 2}});
    TPivotEngine engine;
    engine.setSource(&table);
    TPivotField t(QStringLiteral("Tipo"), QStringLiteral("TIPO"), paRow);
    // Changes only the shown text: the key is still D or R, and a key other than D reads as
    // Receitas.
    t.displayText = [](const TPivotKey &k) {
        return k.toVariant().toString() == QLatin1String("D") ? QStringLiteral("Despesas") : QStringLiteral("Receitas");
    };
    engine.addField(t);
    engine.calculate();
    EXPECT_EQ(childTexts(engine, axRows, 0), (QStringList{QStringLiteral("Despesas"), QStringLiteral("Receitas")}));
}

TEST(PivotEngine, MissingSourceColumnReadsAsNull)
{
    PivotEngineFixture f;
    // Since the column does not exist, each row gets a null key, and they all fall under one
    // single node.
    f.engine.addField({QStringLiteral("Sumiu"), QStringLiteral("NAO_EXISTE"), paRow});
    f.engine.addField({QStringLiteral("Nada"), QStringLiteral("TAMBEM_NAO"), paData});
    f.engine.calculate();
    ASSERT_EQ(f.engine.axis(axRows).nodes[0].children.size(), 1u);
    EXPECT_EQ(f.engine.nodeKey(axRows, f.engine.axis(axRows).nodes[0].children[0]).kind(), TPivotKey::kNull);
    // A null value in the path finds that node, which holds the whole 160.75, so no row is lost.
    EXPECT_EQ(f.valor({QVariant()}, {}), QStringLiteral("160.75"));
    // Nada is the third data field, index 2. A sum over nothing but nulls is null, not zero.
    EXPECT_TRUE(f.engine.cellValue(0, 0, 2).isNull());
}

TEST(PivotEngine, MovingFieldsKeepsPositionsContiguous)
{
    PivotEngineFixture f;
    f.place({QStringLiteral("Regiao"), QStringLiteral("Cliente"), QStringLiteral("Tipo")}, {});
    // Inserting at 0 pushes the others back: Tipo, Regiao, Cliente. Taking Cliente out then leaves
    // Tipo at 0 and Regiao at 1 without a gap.
    f.engine.moveField(f.engine.indexOfField(QStringLiteral("Tipo")), paRow, 0);
    f.engine.moveField(f.engine.indexOfField(QStringLiteral("Cliente")), paColumn);
    QStringList names;
    // No calculate() is needed, because the positions belong to the fields and not to the result.
    for (int i : f.engine.areaFields(paRow))
        names << QStringLiteral("%1:%2").arg(f.engine.field(i).name).arg(f.engine.field(i).areaIndex);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Tipo:0"), QStringLiteral("Regiao:1")}));
    EXPECT_EQ(f.engine.field(f.engine.indexOfField(QStringLiteral("Cliente"))).areaIndex, 0);
}

// Counts the rows below the headers, grand total included, so the numbers do not depend on how
// many header rows the column fields need.
int bodyRows(const TPivotMatrix &m)
{
    return m.rowCount() - m.headerRows();
}

TEST(PivotEngine, CollapsedValuesShowTheirTotalsAndSurviveRecalculation)
{
    PivotEngineFixture f;
    f.place({QStringLiteral("Regiao"), QStringLiteral("Cliente")}, {QStringLiteral("Ano"), QStringLiteral("Mes")});
    f.engine.calculate();
    // Norte, álvaro, Carla, Sul, Ávila, Bruno, grand total.
    EXPECT_EQ(bodyRows(TPivotMatrix::build(f.engine)), 7);

    // Hides Ávila and Bruno, so 7 rows become 5. The collapse must survive the calculation that
    // follows.
    f.engine.setExpanded(axRows, f.rowNode({Sul}), false);
    f.engine.calculate();
    TPivotMatrix m = TPivotMatrix::build(f.engine);
    ASSERT_EQ(bodyRows(m), 5);
    // Body row 3 comes after Norte, álvaro and Carla. Both row levels share column 0.
    const TPivotMatrixCell &sul = m.cell(m.headerRows() + 3, 0);
    EXPECT_EQ(sul.text, Sul);
    EXPECT_TRUE(sul.expandable);
    EXPECT_FALSE(sul.expanded);
    EXPECT_EQ(bodyRows(TPivotMatrix::build(f.engine, true)), 7); // exports expand everything

    f.engine.setExpanded(axColumns, f.columnNode({2024}), false);
    // Built again without calculate(): collapsing changes what is shown, not the sums.
    m = TPivotMatrix::build(f.engine);
    // The collapsed year and the grand total, two data fields each.
    EXPECT_EQ(m.columnCount(), 1 + 2 * 2);
    EXPECT_EQ(m.cell(0, 1).text, QStringLiteral("2024"));
    // Column 1 is Valor of the collapsed year, so Sul shows its total for 2024 there.
    EXPECT_EQ(m.cell(m.headerRows() + 3, 1).value.value<TCurrency>().toString(2), QStringLiteral("160.15"));

    f.engine.collapseAll(axRows);
    // Only Norte, Sul and the grand total are left.
    EXPECT_EQ(bodyRows(TPivotMatrix::build(f.engine)), 3);
    f.engine.expandAll(axRows);
    EXPECT_EQ(bodyRows(TPivotMatrix::build(f.engine)), 7);
}

TEST(PivotMatrix, HeadersSpanTheirGroupsAndTotalsFollow)
{
    PivotEngineFixture f;
    f.place({QStringLiteral("Regiao")}, {QStringLiteral("Ano"), QStringLiteral("Mes")});
    f.engine.calculate();
    const TPivotMatrix m = TPivotMatrix::build(f.engine);
    // One header row each for year, month and data field.
    ASSERT_EQ(m.headerRows(), 3);
    // Janeiro, Fevereiro, Total 2024, Total Geral; two data fields each.
    ASSERT_EQ(m.columnCount(), 1 + 4 * 2);
    // Column 0 holds the row headers. After it come Janeiro in 1 and 2, Fevereiro in 3 and 4, the
    // year's total in 5 and 6, and the grand total in 7 and 8.
    EXPECT_EQ(m.cell(0, 0).kind, ckCorner);
    EXPECT_EQ(m.cell(0, 0).text, QStringLiteral("Região"));
    EXPECT_EQ(m.cell(0, 0).rowSpan, 3);
    EXPECT_EQ(m.cell(0, 1).text, QStringLiteral("2024"));
    // Two months with two data fields each make four columns; the cells under the span are marked
    // as covered.
    EXPECT_EQ(m.cell(0, 1).columnSpan, 4);
    EXPECT_EQ(m.cell(0, 2).kind, ckCovered);
    // The year's sub total stands beside it and spans down to the month row.
    EXPECT_EQ(m.cell(0, 5).text, QStringLiteral("Total 2024"));
    EXPECT_EQ(m.cell(0, 5).rowSpan, 2);
    EXPECT_EQ(m.cell(1, 5).kind, ckCovered);
    EXPECT_EQ(m.cell(0, 7).text, TPivotMatrix::grandTotalText());
    // Spans the year and month rows and stops above the data field captions, which every column
    // pair has.
    EXPECT_EQ(m.cell(0, 7).rowSpan, 2);
    EXPECT_EQ(m.cell(0, 7).columnSpan, 2);
    EXPECT_EQ(m.cell(1, 1).text, QStringLiteral("Janeiro"));
    EXPECT_EQ(m.cell(1, 3).text, QStringLiteral("Fevereiro"));
    EXPECT_EQ(m.cell(2, 1).text, QStringLiteral("Valor"));
    EXPECT_EQ(m.cell(2, 2).text, QStringLiteral("Qtde"));
    // Rows: Norte, Sul, Total Geral; money in the user's format.
    EXPECT_EQ(m.cell(4, 0).text, Sul);
    // Three header rows and Norte come first, so Sul is row 4. Its January amount is 100.10 +
    // 10.00.
    EXPECT_EQ(m.cell(4, 1).text, QStringLiteral("110,10"));
    EXPECT_EQ(m.cell(5, 0).text, TPivotMatrix::grandTotalText());
    EXPECT_EQ(m.cell(5, 7).text, QStringLiteral("160,75"));
    EXPECT_TRUE(m.cell(5, 7).grandTotal);
}

TEST(PivotMatrix, EmptySourceStillShowsTheGrandTotal)
{
    // The table has columns but no rows, so neither axis gets a value below its total.
    TTestTable empty({QStringLiteral("A"), QStringLiteral("V")}, {});
    TPivotEngine engine;
    engine.setSource(&empty);
    engine.addField({QStringLiteral("A"), QStringLiteral("A"), paRow});
    engine.addField({QStringLiteral("A2"), QStringLiteral("A"), paColumn});
    TPivotField conta(QStringLiteral("V"), QStringLiteral("V"), paData);
    conta.summary = stCount;
    engine.addField(conta);
    engine.calculate();
    const TPivotMatrix m = TPivotMatrix::build(engine);
    // One header row and the grand total row; with a single data field no extra row of captions
    // appears.
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_EQ(m.columnCount(), 2);
    EXPECT_EQ(m.cell(1, 0).text, TPivotMatrix::grandTotalText());
    // Counting no rows gives 0, so the cell shows a number and does not stay empty.
    EXPECT_EQ(m.cell(1, 1).text, QStringLiteral("0"));
}

} // namespace
