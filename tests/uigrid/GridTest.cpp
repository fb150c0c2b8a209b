// The grid pieces without a form: order, groups and summaries of the controller, layout file
// names and round trips, the grid status across a reload, exports, and running on the rows.
#include "GridFixture.h"

#include "core/ParamManager.h"
#include "ui/grid/GridLayout.h"
#include "ui/grid/GridStatus.h"
#include "ui/grid/GridUtils.h"
#include "ui/grid/GridView.h"

#include <QAction>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QTest>
#include <QFile>
#include <QImage>
#include <QFont>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>
#include "base/IniFile.h"
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Reads the names through the controller's own row order, so it shows the sorted and filtered view
// and not the order of the data set.
QStringList nomesNaOrdem(const TGridDataController &c)
{
    QStringList out;
    const int nome = c.IndexOfField(QStringLiteral("NOME"));
    for (int r : c.Records())
        out.append(c.DisplayText(r, nome));
    return out;
}

// A small data set filled in memory, without a provider. Amounts come as text and are parsed as
// currency, so no binary rounding enters before the sums are checked.
struct SmallTable
{
    TDataSet ds;
    SmallTable(std::initializer_list<std::tuple<const char16_t *, const char16_t *, const char *>> rows)
    {
        ds.AddField(QStringLiteral("NOME"), TFieldType::ftString, 40);
        ds.AddField(QStringLiteral("CIDADE"), TFieldType::ftString, 40);
        ds.AddField(QStringLiteral("VALOR"), TFieldType::ftCurrency);
        ds.CreateDataSet();
        for (const auto &[nome, cidade, valor] : rows) {
            ds.Append();
            // A null name leaves the field unassigned, which gives the sorting test a real null
            // and not an empty text.
            if (nome)
                ds.FieldByName(QStringLiteral("NOME")).SetAsString(QString::fromUtf16(nome));
            ds.FieldByName(QStringLiteral("CIDADE")).SetAsString(QString::fromUtf16(cidade));
            ds.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(TCurrency::parse(QString::fromLatin1(valor)));
            ds.Post();
        }
    }
};

} // namespace

// By base letters the order is l, n, r, so "Álvaro", "ana" and "árvore" stand together ahead of
// "Bruno". A comparison by character codes would send "ana" and "árvore" past "Zé".
TEST(GridDataController, SortsTextsByPortugueseCollationNullsFirst)
{
    SmallTable t({{u"Zé", u"A", "1"},
                  {u"ana", u"A", "1"},
                  {u"Álvaro", u"A", "1"},
                  {nullptr, u"A", "1"},
                  {u"Bruno", u"A", "1"},
                  {u"árvore", u"A", "1"}});
    TGridDataController c(&t.ds);
    c.CriarColunasDosCampos(QStringLiteral("GridView"));
    const int nome = c.IndexOfField(QStringLiteral("NOME"));
    c.OrdenarPor(nome, Qt::AscendingOrder);
    // The null row shows as an empty text, so the empty string at the front stands for it.
    EXPECT_EQ(nomesNaOrdem(c), (QStringList{QString(), QStringLiteral("Álvaro"), QStringLiteral("ana"),
                                            QStringLiteral("árvore"), QStringLiteral("Bruno"), QStringLiteral("Zé")}));
    // Turning the order round moves the null away from the front as well.
    c.OrdenarPor(nome, Qt::DescendingOrder);
    EXPECT_EQ(nomesNaOrdem(c).front(), QStringLiteral("Zé"));
    // The data set's own order is untouched: the grid sorts its rows, not the records.
    EXPECT_EQ(t.ds.ValueAt(0, t.ds.FieldByName(QStringLiteral("NOME"))).toString(), QStringLiteral("Zé"));
}

// Three times 0.10 is not exactly 0.30 in binary floating point, so the equality checks hold only
// if the sums are made in currency units.
TEST(GridDataController, GroupsSumMoneyExactlyPerGroupAndInTheFooter)
{
    SmallTable t({{u"a", u"Santos", "0.10"},
                  {u"b", u"são paulo", "0.10"},
                  {u"c", u"Santos", "0.10"},
                  {u"d", u"São Paulo", "0.20"},
                  {u"e", u"Santos", "0.10"}});
    TGridDataController c(&t.ds);
    c.CriarColunasDosCampos(QStringLiteral("GridView"));
    const int cidade = c.IndexOfField(QStringLiteral("CIDADE"));
    const int valor = c.IndexOfField(QStringLiteral("VALOR"));
    c.Column(valor).summary = TSummaryKind::skSum;
    c.Agrupar(cidade);
    ASSERT_EQ(c.Root().groups.size(), 2u); // "são paulo" and "São Paulo" are one group
    const TGridGroup &santos = *c.Root().groups[0];
    EXPECT_EQ(c.GroupText(santos), QStringLiteral("CIDADE : Santos (3)"));
    EXPECT_EQ(c.SumarioGrupo(santos, valor).toCurrency(), TCurrency::parse(QStringLiteral("0.30")));
    EXPECT_EQ(c.Sumario(valor).toCurrency(), TCurrency::parse(QStringLiteral("0.60")));
    // A sum is shown bare, while a maximum carries its kind as a prefix. Both use the decimal
    // comma.
    EXPECT_EQ(c.TextoSumario(valor), QStringLiteral("0,60"));
    c.Column(valor).summary = TSummaryKind::skMax;
    EXPECT_EQ(c.TextoSumario(valor), QStringLiteral("Máx: 0,20"));

    // The filter value is in capitals and the rows are not: filters ignore case just as the groups
    // do. Three of the five rows are from Santos.
    c.AdicionarFiltro(cidade, {TVariant(QStringLiteral("SANTOS"))});
    EXPECT_EQ(c.Records().size(), 3u);
    EXPECT_EQ(c.TextoFiltro(), QStringLiteral("CIDADE = 'SANTOS'"));
    // Switching the filter off is enough to bring back all five rows, without removing its
    // condition first.
    c.SetFiltroAtivo(false);
    EXPECT_EQ(c.Records().size(), 5u);
}

// ---- layout files -----------------------------------------------------------------------------

struct NomeCase
{
    // Used as the suffix of the test's name, so it has to be unique and made only of ASCII
    // letters, digits and underscores.
    const char *name;
    const char *form;
    const char *frame; // empty: the view sits on the form
    const char *view;
    // Goes straight in front of the form's name, with no separator: "pre" gives
    // "preTFormContrato".
    const char *prefix;
    const char *expected; // "<hash>" stands for the version
};

class GridLayoutName : public ::testing::TestWithParam<NomeCase>
{};

// Builds the real nesting of form, optional frame and grid, then compares the whole path. The view
// needs an open data set because the version part of the name follows its fields.
TEST_P(GridLayoutName, BuildsTheNameFromFormFrameViewAndVersion)
{
    const NomeCase &p = GetParam();
    TTestProvider provider(3);
    auto ds = criarClientes(provider);
    ds->Open();
    QWidget form;
    form.setObjectName(QString::fromUtf8(p.form));
    QWidget *host = &form;
    if (*p.frame) {
        host = new QWidget(&form);
        host->setObjectName(QString::fromUtf8(p.frame));
        // A plain widget does not count as a frame by itself; this mark is what makes its name
        // part of the file name.
        GridLayout::MarcarComoFrame(host);
    }
    TGridView grid(host);
    grid.setObjectName(QString::fromUtf8(p.view));
    grid.SetDataSet(ds.get());
    QString expected = QStringLiteral("/pasta/") + QString::fromUtf8(p.expected);
    // The version is taken from the same controller, so this test covers the parts around it. The
    // version's own value is checked in the next test.
    expected.replace(QStringLiteral("<hash>"), GridLayout::VersaoLayoutGrid(grid.Controller()));
    EXPECT_EQ(GridLayout::NomeArquivoIniGrid(&grid, grid.Controller(), QStringLiteral("/pasta/"),
                                             QString::fromUtf8(p.prefix)),
              expected);
    // A parent widget deletes its children, and this grid is a local variable, so it is detached
    // first.
    grid.setParent(nullptr);
}

// Characters other than ASCII letters and digits turn into one underscore each. "../../etc/x"
// becomes "______etc_x", so a prefix cannot lead out of the folder, and "Ação" becomes "A__o": one
// underscore for each letter, not for each UTF-8 byte.
INSTANTIATE_TEST_SUITE_P(Nomes, GridLayoutName,
                         ::testing::Values(NomeCase{"NoFormulario", "TFormClienteCon", "", "GridView", "",
                                                    "TFormClienteCon_GridView_<hash>.ini"},
                                           NomeCase{"NoFrame", "TFormContrato", "FrameItens", "GridView", "pre",
                                                    "preTFormContrato_FrameItens_GridView_<hash>.ini"},
                                           NomeCase{"PrefixoInseguro", "Form", "", "GridView", "../../etc/x",
                                                    "______etc_xForm_GridView_<hash>.ini"},
                                           NomeCase{"NomesComAcento", "FormÁudio", "", "Grade Ação", "",
                                                    "Form_udio_Grade_A__o_<hash>.ini"}),
                         [](const ::testing::TestParamInfo<NomeCase> &i) { return std::string(i.param.name); });

// The version is part of the layout file's name, so a view whose fields change looks for another
// file and does not load a layout made for the old fields.
TEST(GridLayout, VersionFollowsTheFieldsAndIsV1WithoutDataSet)
{
    TDataSet a;
    a.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    TDataSet b;
    b.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    b.AddField(QStringLiteral("NOME"), TFieldType::ftString, 10);
    TGridDataController ca(&a), cb(&b), none;
    // A fixed literal, so a change in how the version is computed shows up here. Such a change
    // would leave users' saved layouts under names that are no longer looked for.
    EXPECT_EQ(GridLayout::VersaoLayoutGrid(ca), QStringLiteral("b718adec73e04ce3ec720dd11a06a308")); // md5("ID")
    EXPECT_NE(GridLayout::VersaoLayoutGrid(ca), GridLayout::VersaoLayoutGrid(cb));
    EXPECT_EQ(GridLayout::VersaoLayoutGrid(none), QStringLiteral("v1"));
}

// Changes position, width, visibility, summary, order and group, then expects each of them back in
// a second controller.
TEST(GridLayout, RoundTripKeepsColumnsAndIgnoresUnknownOnes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    SmallTable t({{u"a", u"Santos", "1"}, {u"b", u"Campinas", "2"}});
    {
        // The first controller is gone before the second one is made, so the file is the only way
        // the settings can get across.
        TGridDataController c(&t.ds);
        c.AddRowNumberColumn();
        c.CriarColunasDosCampos(QStringLiteral("GridView"));
        const int valor = c.IndexOfField(QStringLiteral("VALOR"));
        // Position 0 belongs to the row number column, so 1 is the first place for a data column.
        c.MoveColumn(valor, 1);
        c.Column(c.IndexOfField(QStringLiteral("NOME"))).width = 222;
        c.Column(c.IndexOfField(QStringLiteral("NOME"))).visible = false;
        c.Column(valor).summary = TSummaryKind::skSum;
        c.OrdenarPor(valor, Qt::DescendingOrder);
        c.Agrupar(c.IndexOfField(QStringLiteral("CIDADE")));
        GridLayout::StoreToIniFile(c, file);
    }
    // A column the file knows but this view lacks, written by hand.
    TIniFile extra(file);
    extra.load();
    // Position 0 makes this unknown column compete for the front. Were it counted, VALOR would not
    // come back at position 1.
    extra.writeInteger(QStringLiteral("Coluna.GridViewSUMIU"), QStringLiteral("Posicao"), 0);
    extra.save();

    TGridDataController c(&t.ds);
    c.AddRowNumberColumn();
    c.CriarColunasDosCampos(QStringLiteral("GridView"));
    ASSERT_TRUE(GridLayout::RestoreFromIniFile(c, file));
    // The row number column and the three fields; the unknown section must not create a fifth.
    EXPECT_EQ(c.ColumnCount(), 4);
    const int valor = c.IndexOfField(QStringLiteral("VALOR"));
    const int nome = c.IndexOfField(QStringLiteral("NOME"));
    EXPECT_EQ(c.ColumnsInOrder(false)[1], valor);
    EXPECT_FALSE(c.Column(nome).visible);
    EXPECT_EQ(c.Column(nome).width, 222);
    EXPECT_EQ(c.Column(valor).summary, TSummaryKind::skSum);
    EXPECT_EQ(c.Column(valor).sortOrder, Qt::DescendingOrder);
    EXPECT_EQ(c.GroupColumns(), std::vector<int>{c.IndexOfField(QStringLiteral("CIDADE"))});
    // Two groups show that the restored grouping was also applied to the rows, not just noted as a
    // setting.
    EXPECT_EQ(c.Root().groups.size(), 2u);
    // Missing and unreadable files are ignored.
    EXPECT_FALSE(GridLayout::RestoreFromIniFile(c, dir.filePath(QStringLiteral("nada.ini"))));
    // Nothing is checked afterwards: the test passes if the call returns without throwing.
    GridLayout::StoreToIniFile(c, dir.path()); // a folder: the write fails quietly
}

// ---- status, rows and exports over the provider -------------------------------------------------

class GridComProvedor : public ::testing::Test
{
protected:
    // With 200 rows each of the five cities has 40 clients. The declaration order matters: members
    // are destroyed in reverse, so the grid goes before its data set, and the data set before the
    // provider it points to.
    TTestProvider provider{200};
    std::unique_ptr<TQueryDataSet> ds = criarClientes(provider);
    TGridView grid;

    // The data set is opened before the grid takes it, and the columns exist before AplicarColunas
    // passes them to the view. The key field is what the status class needs to find records again.
    void SetUp() override
    {
        grid.setObjectName(QStringLiteral("GridView"));
        ds->Open();
        grid.SetDataSet(ds.get());
        grid.Controller().SetKeyFieldNames(QStringLiteral("ID"));
        grid.Controller().CriarColunasDosCampos(QStringLiteral("GridView"));
        grid.AplicarColunas();
        grid.resize(600, 400);
    }
    int col(const char *f) { return grid.Controller().IndexOfField(QString::fromLatin1(f)); }
    // Tests speak in codes and the grid in record numbers. The two differ by one at first and
    // drift further apart once a row is removed, so the number is searched for each time.
    int recordOfCodigo(int codigo)
    {
        for (int r = 0; r < ds->RecordCount(); ++r)
            if (ds->ValueAt(r, ds->FieldByName(QStringLiteral("CODIGO"))).toInt() == codigo)
                return r;
        return -1;
    }
    int codigoOf(int record) { return int(ds->ValueAt(record, ds->FieldByName(QStringLiteral("CODIGO"))).toInt()); }
};

// Codes 3, 8 and 13 are all from Campinas, so selection, focus and the expanded group concern the
// same group. By name they start as "Bruno 3", "Carla 8" and "Zé 13".
TEST_F(GridComProvedor, StatusFindsRecordsAgainAfterAReloadThatMovedThem)
{
    grid.Controller().Agrupar(col("CIDADE"));
    grid.Controller().OrdenarPor(col("NOME"), Qt::AscendingOrder);
    const TGridGroup &campinas = *grid.Controller().Root().groups[0];
    ASSERT_EQ(campinas.value.toString(), QStringLiteral("Campinas"));
    grid.ExpandirGrupo(campinas);
    grid.SelecionarRegistros({recordOfCodigo(3), recordOfCodigo(8), recordOfCodigo(13)});
    grid.SetFocusedRecord(recordOfCodigo(8));

    TcxGridDBTableStatus status(&grid);
    // The state has to be stored before the reload, because record numbers taken earlier no longer
    // point to the same clients after it.
    status.Store();
    // Another user renames 8 (it moves within its group) and removes 13.
    provider.RenomearPorCodigo(8, QStringLiteral("Aaa primeiro"));
    provider.RemoverPorCodigo(13);
    // The provider was changed behind the data set's back; only this reload brings in the new name
    // and the removal.
    ds->Refresh();
    status.Restore();

    // The focus follows the key: the renamed client has moved up within its group and still holds
    // it.
    EXPECT_EQ(codigoOf(grid.FocusedRecord()), 8);
    std::vector<int> selected;
    for (int r : grid.SelectedRecords())
        selected.push_back(codigoOf(r));
    EXPECT_EQ(selected, (std::vector<int>{8, 3})); // grid order: "Aaa primeiro" first; 13 is gone
    EXPECT_TRUE(grid.GrupoExpandido(*grid.Controller().Root().groups[0]));
    EXPECT_FALSE(grid.GrupoExpandido(*grid.Controller().Root().groups[1]));
}

namespace {

// The contrast ratio of WCAG: 1 for equal colours, 21 for black on white. The lighter colour goes
// on top, so the order of the arguments does not matter.
double contrasteGrade(const QColor &a, const QColor &b)
{
    const auto lum = [](const QColor &c) {
        // Undoes the sRGB curve of one channel, since luminance has to be summed from linear
        // light.
        const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
    };
    return (std::max(lum(a), lum(b)) + 0.05) / (std::min(lum(a), lum(b)) + 0.05);
}

} // namespace

// 4.5 is the ratio WCAG asks for normal text. Colours that reach it stay exactly as the screen
// chose them; the others are changed in lightness.
TEST(GridView, AScreensTextColourStaysReadableOnADarkGrid)
{
    const QColor marinho(0, 0, 160), verde(0, 120, 0), escuro(37, 37, 38), branco(Qt::white);
    EXPECT_EQ(TGridView::CorLegivel(marinho, branco), marinho); // readable already: kept
    EXPECT_EQ(TGridView::CorLegivel(verde, branco), verde);
    for (const QColor &cor : {marinho, verde}) {
        const QColor legivel = TGridView::CorLegivel(cor, escuro);
        // Checks the starting point first: unchanged, both colours are too dark for this
        // background, so the next check cannot pass by accident.
        EXPECT_LT(contrasteGrade(cor, escuro), 4.5);
        EXPECT_GE(contrasteGrade(legivel, escuro), 4.5) << cor.name().toStdString();
        // Two degrees of tolerance leave room for rounding when the colour is stored as whole
        // channel values.
        EXPECT_NEAR(legivel.hslHue(), cor.hslHue(), 2) << "in its own hue";
    }
    // Light text a screen chose for a dark background, drawn on a light one, darkens.
    EXPECT_GE(contrasteGrade(TGridView::CorLegivel(QColor(200, 200, 255), branco), branco), 4.5);
}

// A window shortcut normally takes its keys before the focused widget sees them, so the grid has
// to claim Ctrl+A ahead of it.
TEST_F(GridComProvedor, CtrlASelectsEveryRowBeforeAWindowShortcutOnTheSameKeys)
{
    QWidget janela;
    grid.setParent(&janela);
    // Declared after the window, so it runs before the window is destroyed and deletes its
    // children. It also covers the early return of a failed ASSERT.
    const auto soltar = qScopeGuard([this] { grid.setParent(nullptr); }); // the grid is the fixture's
    int aberta = 0;
    auto *abrir = new QAction(&janela); // the music module's "Abrir programação"
    abrir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // A shortcut works only once its action is attached to a widget; being the action's parent is
    // not enough.
    janela.addAction(abrir);
    QObject::connect(abrir, &QAction::triggered, [&aberta] { ++aberta; });
    janela.show();
    janela.activateWindow();
    // Focus and shortcuts both depend on the window being active, which the platform reports some
    // time after show.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    grid.View().setFocus();
    QTest::keyClick(&grid.View(), Qt::Key_A, Qt::ControlModifier);
    // Both halves matter: all 200 rows are selected and the window's action has not fired.
    EXPECT_EQ(grid.SelectedRecords().size(), std::size_t(ds->RecordCount()));
    EXPECT_EQ(aberta, 0);
}

// A group row reads "caption : value (count)" on screen when the data set's first column is a
// hidden key, as in every register (Qt's spanned row would paint that hidden column: nothing).
TEST_F(GridComProvedor, GroupRowsShowCaptionAndValueWhenTheFirstColumnIsAHiddenKey)
{
    // The hidden key stays at index 0, which is the case under test; the columns are then made
    // again and applied to the view.
    ds->FieldByName(QStringLiteral("ID")).SetVisible(false);
    grid.Controller().CriarColunasDosCampos(QStringLiteral("GridView"));
    grid.AplicarColunas();
    grid.Controller().Agrupar(col("CIDADE"));
    grid.show();
    auto *arvore = grid.findChild<QTreeView *>();
    ASSERT_NE(arvore, nullptr);
    QCoreApplication::processEvents();
    const TGridGroup &primeiro = *grid.Controller().Root().groups[0];
    // Asks for the text through the NOME column, since the first column is hidden and paints
    // nothing.
    const QModelIndex linha = grid.Model().IndexOfGroup(&primeiro, col("NOME"));
    EXPECT_TRUE(linha.data().toString().startsWith(QStringLiteral("Cidade : Campinas (")))
        << linha.data().toString().toStdString();
    // Text pixels where the group's line is drawn, from the left.
    const QRect r = arvore->visualRect(linha);
    ASSERT_TRUE(r.isValid());
    const QImage imagem = arvore->viewport()->grab().toImage();
    // The background is sampled in the same row near the right edge, away from the text, so a
    // theme or a selection colour does not upset the count.
    const QRgb fundo = imagem.pixel(imagem.width() - 2, r.center().y());
    int tinta = 0;
    // Starts after the indentation to leave out the expand arrow, which would count as ink even in
    // an empty row, and stops at half the width.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = arvore->indentation(); x < imagem.width() / 2; ++x)
            tinta += imagem.pixel(x, y) != fundo;
    EXPECT_GT(tinta, 30) << "an empty group row";
}

// A screen's bold rows (RegistroNegrito) are painted bold: more ink in the same cell, the
// other rows untouched.
TEST_F(GridComProvedor, RowsTheScreenMarksAreDrawnBold)
{
    grid.show();
    QCoreApplication::processEvents();
    auto *tabela = grid.findChild<QTableView *>();
    ASSERT_NE(tabela, nullptr);
    // Counts the pixels of a record's NOME cell that differ from its background. One pixel is left
    // off at the edges so that grid lines do not count.
    const auto tinta = [&](int record) {
        const QRect r = tabela->visualRect(grid.Model().IndexOfRecord(record, col("NOME")));
        const QImage imagem = tabela->viewport()->grab().toImage();
        const QRgb fundo = imagem.pixel(r.right() - 2, r.center().y());
        int n = 0;
        for (int y = r.top() + 1; y < r.bottom(); ++y)
            for (int x = r.left() + 1; x < r.right() - 1; ++x)
                n += imagem.pixel(x, y) != fundo;
        return n;
    };
    // Both rows are measured before the mark is set; different names have different ink, so each
    // row is compared only with itself.
    const int antes0 = tinta(0), antes1 = tinta(1);
    ASSERT_GT(antes0, 0);
    // Only record 0 is marked. The function gets a record number, not a client's code.
    grid.Model().RegistroNegrito = [](int record) { return record == 0; };
    tabela->viewport()->update();
    QCoreApplication::processEvents();
    EXPECT_GT(tinta(0), antes0);
    EXPECT_EQ(tinta(1), antes1);
    EXPECT_TRUE(grid.Model().IndexOfRecord(0, col("NOME")).data(Qt::FontRole).value<QFont>().bold());
    // An unmarked row gives no font at all, so the view's own font applies.
    EXPECT_FALSE(grid.Model().IndexOfRecord(1, col("NOME")).data(Qt::FontRole).isValid());
}

// A detail level: the rows that have one expand to the widget made for their record (once),
// the detail row reads as no record, and the widgets go with a reset that reorders the rows;
// grouped, a row inside a group expands the same way.
TEST_F(GridComProvedor, RowsExpandToTheirDetailWidgetMadeOnceAndDroppedOnAReset)
{
    // Notes every call of the factory, which is how the test tells a reused widget from a new one.
    std::vector<int> feitos;
    // Only clients with an even code have a detail. The callback gets a record number, so the code
    // has to be looked up.
    grid.SetDetalhe([this](int record) { return codigoOf(record) % 2 == 0; },
                    [&](int record, QWidget *parent) {
                        feitos.push_back(record);
                        auto *w = new QWidget(parent);
                        w->setFixedHeight(90);
                        return w;
                    });
    grid.show();
    QCoreApplication::processEvents();
    // Without any group the grid would show its table; having a detail level is enough to switch
    // it to the tree.
    ASSERT_TRUE(grid.MostraArvore());
    const int par = recordOfCodigo(2), impar = recordOfCodigo(3);
    TGridModel &m = grid.Model();
    // The detail is a child row of its record: one child for a record that has a detail, none for
    // one that has not.
    EXPECT_EQ(m.rowCount(m.IndexOfRecord(par)), 1);
    EXPECT_EQ(m.rowCount(m.IndexOfRecord(impar)), 0);
    EXPECT_FALSE(m.IndexOfDetalhe(impar).isValid());
    const QModelIndex detalhe = m.IndexOfDetalhe(par);
    ASSERT_TRUE(detalhe.isValid());
    // Code that walks the rows must not take a detail row for a record, so RecordOf gives -1 and
    // RegistroMestre gives the record above it. On the record's own row RegistroMestre is -1.
    EXPECT_EQ(m.RecordOf(detalhe), -1);
    EXPECT_EQ(m.RegistroMestre(detalhe), par);
    EXPECT_EQ(detalhe.parent(), m.IndexOfRecord(par));
    EXPECT_EQ(m.RegistroMestre(m.IndexOfRecord(par)), -1);

    // The widget is made at the first expansion, not when the rows are loaded.
    EXPECT_EQ(grid.Detalhe(par), nullptr);
    grid.ExpandirDetalhe(par);
    QWidget *w = grid.Detalhe(par);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(grid.DetalheExpandido(par));
    QCoreApplication::processEvents();
    auto *arvore = qobject_cast<QTreeView *>(&grid.View());
    ASSERT_NE(arvore, nullptr);
    // Brings the detail row into the visible area, without which its widget could not be counted
    // on to be shown and sized.
    arvore->scrollTo(m.IndexOfDetalhe(par));
    QCoreApplication::processEvents();
    // Over the whole row, though the first column is a hidden key.
    EXPECT_EQ(w->height(), 90);
    EXPECT_TRUE(w->isVisible());
    // The width may fall short of all columns together by two levels of indentation, one for the
    // record and one for its detail.
    EXPECT_GE(w->width(), arvore->header()->length() - 2 * arvore->indentation());
    // Collapsing only hides the widget: expanding again gives the same pointer, and the factory
    // has still run once.
    grid.ExpandirDetalhe(par, false);
    grid.ExpandirDetalhe(par);
    EXPECT_EQ(grid.Detalhe(par), w);
    EXPECT_EQ(feitos, std::vector<int>{par});
    // Expanding a record without a detail does nothing and does not call the factory.
    grid.ExpandirDetalhe(impar);
    EXPECT_EQ(grid.Detalhe(impar), nullptr);

    // Sorting resets the model, and the widgets and the expanded state go with it. The pointer in
    // w is not used from here on.
    grid.Controller().OrdenarPor(col("NOME"), Qt::DescendingOrder);
    EXPECT_EQ(grid.Detalhe(par), nullptr);
    EXPECT_FALSE(grid.DetalheExpandido(par));
    // The detail row itself is still offered after the reset; only its widget has to be made
    // again.
    EXPECT_EQ(grid.Model().RegistroMestre(grid.Model().IndexOfDetalhe(par)), par);

    grid.Controller().Agrupar(col("CIDADE"));
    // Expands every group above the record, since a row inside a collapsed group is not shown.
    for (QModelIndex p = m.IndexOfRecord(par).parent(); p.isValid(); p = p.parent())
        arvore->expand(p);
    grid.ExpandirDetalhe(par);
    ASSERT_NE(grid.Detalhe(par), nullptr);
    // One level deeper than before: the detail lies under the record, and the record under its
    // group.
    EXPECT_EQ(m.IndexOfDetalhe(par).parent().parent(), m.IndexOfRecord(par).parent());
    // The second call comes from the reset that dropped the first widget; the odd client added
    // none.
    EXPECT_EQ(feitos.size(), 2u);
}

// Without a key no record could be recognised after a reload, so the constructor already throws
// and a screen finds out before it stores anything.
TEST_F(GridComProvedor, StatusRefusesAGridWithoutKey)
{
    grid.Controller().SetKeyFieldNames({});
    try {
        TcxGridDBTableStatus status(&grid);
        FAIL();
    } catch (const EError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("KeyFieldNames não configurado!"));
    }
}

// The rows are chosen as 5, 50, 7 and the grid is sorted by falling code, so the expected 50, 7, 5
// can come only from the grid's order.
TEST_F(GridComProvedor, OperationSeesTheSelectedRowsInGridOrderAndFailuresReachTheCaller)
{
    grid.Controller().OrdenarPor(col("CODIGO"), Qt::DescendingOrder);
    grid.SelecionarRegistros({recordOfCodigo(5), recordOfCodigo(50), recordOfCodigo(7)});
    ds->Locate(QStringLiteral("ID"), TVariant(fixedGuid(100)));
    std::vector<int> seen;
    // While the operation runs, a plain First, Next, Eof loop over the data set meets just the
    // selected rows.
    GridUtils::ExecutarNasLinhasSelecionadas(grid, true, [&] {
        for (ds->First(); !ds->Eof(); ds->Next())
            seen.push_back(int(ds->FieldByName(QStringLiteral("CODIGO")).AsInteger()));
    });
    EXPECT_EQ(seen, (std::vector<int>{50, 7, 5}));
    // Afterwards all rows are back and the data set stands on client 100, where it was before the
    // call.
    EXPECT_EQ(ds->RecordCount(), 200);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CODIGO")).AsInteger(), 100);

    EXPECT_THROW(GridUtils::ExecutarNasLinhasSelecionadas(grid, true,
                                                          [&] {
                                                              // Leaves an edit open and throws, to show that the
                                                              // clean-up cancels the edit, drops the filter and
                                                              // returns to the record, and that the exception
                                                              // still reaches the caller.
                                                              ds->Edit();
                                                              throw EValidationError(QStringLiteral("falhou"));
                                                          }),
                 EValidationError);
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(ds->RecordCount(), 200);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CODIGO")).AsInteger(), 100);

    grid.LimparSelecao();
    // Starts at -1 so that the 0 expected below proves two things: the operation ran, and it saw
    // no rows.
    int count = -1;
    GridUtils::ExecutarNasLinhasSelecionadas(grid, true, [&] { count = ds->RecordCount(); });
    EXPECT_EQ(count, 0);
}

// Santos has the codes 1, 6, 11 up to 196, which makes 40 rows. The column order of the sheet is
// that of the visible fields, so the hidden ID does not appear.
TEST_F(GridComProvedor, ExportsWriteEveryFilteredRowWithGroupsExpanded)
{
    QTemporaryDir dir;
    grid.Controller().Column(col("VALOR")).summary = TSummaryKind::skSum;
    grid.Controller().AdicionarFiltro(col("CIDADE"), {TVariant(QStringLiteral("Santos"))});
    grid.Controller().OrdenarPor(col("CODIGO"), Qt::AscendingOrder);
    const QString xlsx = dir.filePath(QStringLiteral("g.xlsx"));
    // The title holds characters that Excel does not accept in a sheet name. The reader finds the
    // sheet by its place in the archive, whatever it is called.
    TGridExport::Exportar(grid.Controller(), tgeXlsx, xlsx, QStringLiteral("Clientes: [todos]"));
    const auto rows = lerXlsx(xlsx);
    // The header and the 40 filtered rows; the count leaves no place for a row with the sum set on
    // VALOR.
    ASSERT_EQ(rows.size(), 1u + 40u);
    EXPECT_EQ(rows[0].value(0), QStringLiteral("Código"));
    EXPECT_EQ(rows[1].value(0), QStringLiteral("1"));
    EXPECT_EQ(rows[1].value(1), QStringLiteral("Álvaro 1"));
    EXPECT_EQ(rows[2].value(0), QStringLiteral("6"));
    // Column 4 is VALOR, after Código, Nome, Cidade and Data. The decimal point shows the raw
    // number in the file, where a formatted text would have a comma.
    EXPECT_EQ(rows[1].value(4), QStringLiteral("0.1")); // money stays a number

    // No group is expanded on screen, yet the export has to write the rows inside both groups.
    grid.Controller().Agrupar(col("ATIVO"));
    const QString txt = dir.filePath(QStringLiteral("g.txt"));
    TGridExport::Exportar(grid.Controller(), tgeTexto, txt);
    QFile t(txt);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    // The empty part after the last line break is dropped, so the count covers written lines only.
    const QStringList lines = QString::fromUtf8(t.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 1 + 2 + 40); // header, two groups, forty rows
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Ativo : 0 (")));

    // Client 1 is from Santos, so its row is still inside the filter and reaches the page.
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), TVariant(fixedGuid(1))));
    ds->Edit();
    ds->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("<b>A & B</b>"));
    ds->Post();
    const QString html = dir.filePath(QStringLiteral("g.html"));
    TGridExport::Exportar(grid.Controller(), tgeHtml, html);
    QFile h(html);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(h.readAll());
    // Markup in a name has to come out as text: the angle brackets and the ampersand are all
    // escaped.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;A &amp; B&lt;/b&gt;")));

    // The folder "falta" does not exist, so each format fails to open its file, and all have to
    // report it with the same exception and first line.
    for (TGridExportKind kind : {tgeXlsx, tgeHtml, tgeXml, tgeTexto}) {
        try {
            TGridExport::Exportar(grid.Controller(), kind, dir.filePath(QStringLiteral("falta/g")));
            // Records the failure without leaving the test, so the remaining formats are still
            // tried.
            ADD_FAILURE() << "kind " << kind;
        } catch (const EValidationError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível salvar o arquivo!\n")))
                << qPrintable(e.message());
        }
    }
}
