// The filter controls and the looks: period frame, check-combo filter, lookup combo, tool bars
// from actions and the skins menu.
#include "data/QueryDataSet.h"
#include "core/TimeFormat.h"
#include "ui/aparencia/ExpressBarsFactory.h"
#include "ui/aparencia/RepositorioDxNevra.h"
#include "ui/aparencia/TemaDX.h"
#include "ui/controles/CheckComboBox.h"
#include "ui/controles/EditData.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/PeriodoFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QStyleOptionButton>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Checks the filter controls and the look of the program one at a time, with in-memory data sets
// and no server. The period cases are a table run through one parameterised test; the other tests
// drive a control through a sequence of states and compare its texts, its ticks or the exception
// it throws. Skins, their setting hooks and the time unit belong to the whole process, so the
// tests that change the skin or the unit set it back at the end. The contrast helpers turn the
// question of whether a skin is readable into a number that can be compared.
struct PeriodoCase
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores.
    const char *name;
    QDate inicio, fim;
    // Counts both end days, so a period that starts and ends on the same date has 1.
    int intervalo;
    bool excede;
};

class PeriodoFrame : public ::testing::TestWithParam<PeriodoCase>
{};

TEST_P(PeriodoFrame, CountsDaysAndWholeYears)
{
    TPeriodoFrame f;
    f.SetDataInicio(GetParam().inicio);
    f.SetDataFim(GetParam().fim);
    EXPECT_EQ(f.Intervalo(), GetParam().intervalo);
    EXPECT_EQ(f.ExcedeUmAno(), GetParam().excede);
}

// The number of days cannot decide whether a year is exceeded. All of 2024 has 366 days and fits,
// while 1 January 2023 to 1 January 2024 also has 366 and does not. Starting on 29 February 2024,
// the year is already used up on 28 February 2025.
INSTANTIATE_TEST_SUITE_P(
    Periodos, PeriodoFrame,
    ::testing::Values(PeriodoCase{"UmDia", QDate(2024, 5, 10), QDate(2024, 5, 10), 1, false},
                      PeriodoCase{"AnoComum", QDate(2023, 1, 1), QDate(2023, 12, 31), 365, false},
                      PeriodoCase{"AnoBissexto", QDate(2024, 1, 1), QDate(2024, 12, 31), 366, false},
                      PeriodoCase{"AteProximoPrimeiro", QDate(2023, 1, 1), QDate(2024, 1, 1), 366, true},
                      PeriodoCase{"DeVinteENoveDeFevereiro", QDate(2024, 2, 29), QDate(2025, 2, 28), 366, true}),
    [](const ::testing::TestParamInfo<PeriodoCase> &i) { return std::string(i.param.name); });

// Needs a suite name of its own: GoogleTest does not let a plain TEST share the name of a suite
// that has a fixture class.
TEST(PeriodoFrameEdicao, StartAfterEndMovesTheEndAndTextsAndMessagesAreTheUsers)
{
    TPeriodoFrame f;
    int avisos = 0;
    QObject::connect(&f, &TPeriodoFrame::dataInicioChanged, [&] { ++avisos; });
    EXPECT_EQ(f.PeriodoPorExtenso(), QString());
    f.SetDataFim(QDate(2024, 3, 10));
    EXPECT_EQ(f.PeriodoPorExtenso(), QStringLiteral(" - Até 10/03/2024"));
    // The start passes the end of 10 March, so the end is pulled along to 20 March instead of
    // leaving a reversed period. The signal for the start is sent once.
    f.SetDataInicio(QDate(2024, 3, 20));
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(f.DataFim(), QDate(2024, 3, 20));
    EXPECT_EQ(f.PeriodoPorExtenso(), QStringLiteral(" - 20/03/2024 a 20/03/2024"));
    f.SetDataFim(QDate(2024, 3, 1)); // before the start: not offered
    EXPECT_EQ(f.DataFim(), QDate(2024, 3, 20));
    // With the end gone and the start kept, the text changes to the open form, "A partir de".
    f.EditFim->Limpar();
    EXPECT_EQ(f.PeriodoPorExtenso(), QStringLiteral(" - A partir de 20/03/2024"));
    try {
        // With false both dates are required. The exception also carries the editor at fault, so a
        // caller can put the focus there. FAIL() returns from the test if nothing was thrown.
        f.Validar(false);
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Data final inválida."));
        EXPECT_EQ(e.control(), f.EditFim);
    }
    // The same half-empty period passes with true, which is how the consult form validates before
    // a search.
    EXPECT_NO_THROW(f.Validar(true));
    // Now both dates are blank, and the start is the one reported: it is checked before the end.
    f.EditInicio->Limpar();
    try {
        f.Validar(false);
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Data inicial inválida."));
    }
}

namespace {
// The smallest helper that can drive the combo: three codes, a description made from the code, and
// the text for an empty choice. One code contains an apostrophe so that the quoting for SQL has
// something to escape.
class TFormatosTeste : public TCheckComboHelper
{
public:
    explicit TFormatosTeste(TCheckComboBox *combo) : TCheckComboHelper(combo) {}

protected:
    void CarregarCodigos() override { m_codigos = {QStringLiteral("A"), QStringLiteral("B'C"), QStringLiteral("D")}; }
    void DescricaoDoCodigo(const QString &codigo, QString &descricao) override
    {
        descricao = QStringLiteral("Formato ") + codigo;
    }
    void MensagemValidacao(QString &texto) const override { texto = QStringLiteral("Selecionar um ou mais Formatos."); }
};
} // namespace

TEST(CheckComboHelper, AllExcludesTheOthersAndTheInListQuotesCodes)
{
    TCheckComboBox combo;
    auto *h = TCheckComboHelper::Criar<TFormatosTeste>(&combo);
    // One digit per item, 1 for ticked. The first item is "[ Todas ]", followed by A, B'C and D,
    // so a new combo starts with just the "all" item ticked.
    EXPECT_EQ(combo.Estados(), QStringLiteral("1000"));
    EXPECT_EQ(combo.itemText(0), QStringLiteral("[ Todas ]"));
    h->Selecionar(QStringLiteral("A"));
    h->Selecionar(QStringLiteral("B'C"));
    // Choosing a code unticks "all": the state goes from 1000 to 0110.
    EXPECT_EQ(combo.Estados(), QStringLiteral("0110"));
    // Each code is put in apostrophes and an apostrophe inside it is doubled, so B'C becomes
    // 'B''C' and the list can stand in an IN condition.
    EXPECT_EQ(h->SelecionadasToInConditional(), QStringLiteral("'A', 'B''C'"));
    // The other way round, ticking "all" unticks the single codes. Selecionadas() nevertheless
    // returns the three codes, so callers need no special case for "all".
    combo.SetMarcado(0, true);
    EXPECT_EQ(combo.Estados(), QStringLiteral("1000"));
    EXPECT_EQ(h->Selecionadas(), (QStringList{QStringLiteral("A"), QStringLiteral("B'C"), QStringLiteral("D")}));
    // Clearing unticks "all" as well. Having nothing ticked differs from having "all" ticked, and
    // Validar refuses it with the subclass's text.
    h->Limpar();
    try {
        h->Validar();
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Selecionar um ou mais Formatos."));
    }
    try {
        h->Selecionar(QStringLiteral("Z"));
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Registro não encontrado."));
    }
    // Brings back the starting state, "all" ticked, from an empty selection.
    h->PreencherFiltroPadrao();
    EXPECT_EQ(combo.Estados(), QStringLiteral("1000"));
}

namespace {
// Builds four cities in memory for the lookup test. Three belong to SP and are active; Curitiba is
// both inactive and in another state, so it must not show up once the list is filtered.
std::unique_ptr<TQueryDataSet> listaCidades()
{
    auto ds = std::make_unique<TQueryDataSet>();
    ds->AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    ds->AddField(QStringLiteral("NOME"), TFieldType::ftString, 40);
    ds->AddField(QStringLiteral("UF"), TFieldType::ftString, 2);
    ds->AddField(QStringLiteral("ATIVO"), TFieldType::ftFixedChar, 1);
    ds->SetPKField(QStringLiteral("ID"));
    ds->CreateDataSet();
    const struct
    {
        int id;
        // UTF-16 literals keep the accented "Águas" independent of the encoding of narrow strings.
        const char16_t *nome;
        const char *uf;
        const char *ativo;
    } rows[] = {
        {1, u"Santos", "SP", "1"}, {2, u"Curitiba", "PR", "0"}, {3, u"Águas", "SP", "1"}, {4, u"Campinas", "SP", "1"}};
    for (const auto &r : rows) {
        ds->Append();
        ds->FieldByName(QStringLiteral("ID")).SetAsInteger(r.id);
        ds->FieldByName(QStringLiteral("NOME")).SetAsString(QString::fromUtf16(r.nome));
        ds->FieldByName(QStringLiteral("UF")).SetAsString(QString::fromLatin1(r.uf));
        ds->FieldByName(QStringLiteral("ATIVO")).SetAsString(QString::fromLatin1(r.ativo));
        ds->Post();
    }
    return ds;
}
} // namespace

TEST(LookupComboBox, OpenListOffersOnlyActiveRecordsOfTheFilterAndTheEmptyRowOnce)
{
    auto ds = listaCidades();
    // Names the list columns through a property of the data set. Two columns are also what makes
    // the list show a header.
    ds->setProperty("camposLookup", QStringList{QStringLiteral("NOME"), QStringLiteral("UF")});
    ds->SetFilter(QStringLiteral("UF = 'SP'"));
    // The filter text does nothing until it is switched on, so both calls are needed.
    ds->SetFiltered(true);
    TLookupComboBox combo;
    TConfiguradorLookupComboBox::Executar(combo, *ds, {ocComboListaFixa});
    EXPECT_EQ(combo.ListFieldNames(), (QStringList{QStringLiteral("NOME"), QStringLiteral("UF")}));
    EXPECT_TRUE(combo.CabecalhoVisivel());
    EXPECT_EQ(combo.DisplayEmpty(), QStringLiteral("[ Todos ]"));
    combo.SetValor(TVariant(std::int64_t(4)));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Campinas"));

    ds->Edit();
    ds->FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("0")); // the current record turns inactive
    ds->Post();
    // Read back from the data set, so the check does not depend on which record happens to be
    // current.
    const QString inativo = ds->FieldByName(QStringLiteral("NOME")).AsString();
    combo.showPopup();
    const QStringList aberta = combo.TextosDaLista();
    EXPECT_EQ(aberta.front(), QStringLiteral("[ Todos ]"));
    EXPECT_FALSE(aberta.contains(inativo));
    EXPECT_FALSE(aberta.contains(QStringLiteral("Curitiba")));
    combo.hidePopup();
    // The second opening checks that the empty row is not added again each time the list drops
    // down.
    combo.showPopup();
    EXPECT_EQ(combo.TextosDaLista().count(QStringLiteral("[ Todos ]")), 1);
    combo.hidePopup();
    // Leaving out inactive records lasts as long as the list is open. Afterwards the caller's own
    // filter is back and the three SP cities count again, including the one just made inactive.
    EXPECT_EQ(ds->Filter(), QStringLiteral("UF = 'SP'"));
    EXPECT_EQ(ds->RecordCount(), 3);
    // The chosen text survives opening and closing the list.
    EXPECT_EQ(combo.currentText(), QStringLiteral("Campinas"));

    TDataSet semCampos;
    semCampos.AddField(QStringLiteral("X"), TFieldType::ftInteger);
    EXPECT_EQ(TConfiguradorLookupComboBox::CamposLista(*ds),
              (QStringList{QStringLiteral("NOME"), QStringLiteral("UF")}));
    // Without the property and without a field it could list by, the data set gives no columns,
    // and that is treated as a programming error.
    EXPECT_THROW(TConfiguradorLookupComboBox::CamposLista(semCampos), EAssertionFailed);
}

TEST(ExpressBarsFactory, SeparatesGroupsAndTakesHintsFromCaptions)
{
    QWidget owner;
    QList<QAction *> actions;
    for (int g : {0, 1, 1, 2}) {
        auto *a = new QAction(QStringLiteral("&Ação %1").arg(actions.size()), &owner);
        // The factory compares this number between neighbours and puts a separator where it
        // changes: 0, 1, 1, 2 gives b|bb|b.
        a->setProperty("groupIndex", g);
        actions.append(a);
    }
    QToolBar *bar = GetExpressBarsFactory().CreateToolBar(&owner, actions);
    QStringList shape;
    for (QAction *a : bar->actions())
        shape.append(a->isSeparator() ? QStringLiteral("|") : QStringLiteral("b"));
    EXPECT_EQ(shape.join(QString()), QStringLiteral("b|bb|b"));
    // The hint is the caption without the "&" that marks the shortcut letter.
    EXPECT_EQ(actions[0]->toolTip(), QStringLiteral("Ação 0"));

    for (QAction *a : actions)
        a->setProperty("groupIndex", 0);
    // With one common group there is no separator, so the bar holds just the four actions.
    EXPECT_EQ(GetExpressBarsFactory().CreateToolBar(&owner, actions)->actions().size(), 4);
}

TEST(TemaDX, WithoutSettingNorDefaultTheNativeStyleIsUsed)
{
    // A value no skin has, so the later comparison shows that the name was really written.
    QString gravado = QStringLiteral("?");
    // The hooks stand in for the stored settings: reading finds nothing, and writing goes to the
    // local string.
    TTemaDX::LerTema() = [] { return QString(); };
    TTemaDX::GravarTema() = [&](const QString &n) { gravado = n; };
    // Taken before any skin is applied, as this is the style that "Nenhum" has to bring back.
    const QString nativo = QApplication::style()->name();
    TTemaDX::SetSkinPadrao({});
    QMenu menu;
    TTemaDX::CriarMenuTemas(&menu);
    QMenu *temas = menu.actions().last()->menu();
    ASSERT_TRUE(temas);
    EXPECT_EQ(temas->title(), QStringLiteral("&Temas"));
    EXPECT_EQ(temas->actions().front()->text(), QStringLiteral("Nenhum"));
    EXPECT_TRUE(temas->actions().front()->isChecked());
    // Falling back to "Nenhum" is stored too, though nobody picked it from the menu.
    EXPECT_EQ(gravado, QStringLiteral("Nenhum"));
    EXPECT_EQ(QApplication::style()->name(), nativo);

    temas->actions().last()->trigger(); // "Black"
    EXPECT_EQ(gravado, QStringLiteral("Black"));
    // Lightness runs from 0 to 255, so below 80 means the window really turned dark.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
    EXPECT_THROW(TTemaDX::Aplicar(QStringLiteral("UserSkin")), EError);
    TTemaDX::Aplicar(QStringLiteral("Nenhum"));
    EXPECT_EQ(QApplication::style()->name(), nativo);
}

namespace {

// Relative luminance, 0 for black and 1 for white. Each channel is made linear first, then
// weighted by how bright the eye sees it, with green counting most.
double luminancia(const QColor &c)
{
    const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
}

// The lighter colour always goes on top, so the order of the arguments does not matter. Equal
// colours give 1, and black on white gives 1.05 / 0.05 = 21.
double contraste(const QColor &a, const QColor &b)
{
    const double la = luminancia(a), lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TEST(TemaDX, TheBlackSkinReads)
{
    TTemaDX::LerTema() = [] { return QString(); };
    TTemaDX::GravarTema() = [](const QString &) {};
    TTemaDX::Aplicar(QStringLiteral("Black"));
    const QPalette p = QApplication::palette();
    struct Par
    {
        QPalette::ColorGroup grupo;
        QPalette::ColorRole texto, fundo;
        // The lowest ratio accepted for the pair: 4.5 where the foreground is text, 3.0 for lines
        // and outlines.
        double minimo;
    };
    // The highlight is checked for the inactive group as well, because a palette keeps separate
    // colours for a window that has lost the focus.
    for (const Par &par : {Par{QPalette::Active, QPalette::Text, QPalette::Base, 4.5},
                           Par{QPalette::Active, QPalette::WindowText, QPalette::Window, 4.5},
                           Par{QPalette::Active, QPalette::ButtonText, QPalette::Button, 4.5},
                           Par{QPalette::Active, QPalette::HighlightedText, QPalette::Highlight, 4.5},
                           Par{QPalette::Inactive, QPalette::HighlightedText, QPalette::Highlight, 4.5},
                           Par{QPalette::Active, QPalette::ToolTipText, QPalette::ToolTipBase, 4.5},
                           Par{QPalette::Active, QPalette::Link, QPalette::Base, 4.5},
                           // what frames, grid lines and check boxes are outlined with
                           Par{QPalette::Active, QPalette::Mid, QPalette::Window, 3.0}})
        EXPECT_GE(contraste(p.color(par.grupo, par.texto), p.color(par.grupo, par.fundo)), par.minimo)
            << int(par.grupo) << " " << int(par.texto) << "/" << int(par.fundo);

    // An unticked check box shows its box: some pixel of it stands out from the window.
    QCheckBox caixa(QStringLiteral("Ativo"));
    // The box is never shown, so no layout sizes it; it needs its own size before it can be drawn
    // into an image.
    caixa.resize(caixa.sizeHint());
    const QImage imagem = caixa.grab().toImage();
    QStyleOptionButton opcao;
    opcao.initFrom(&caixa);
    const QRect indicador = caixa.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opcao, &caixa);
    // 1 is the lowest contrast there is, so any pixel that differs from the window raises it.
    double maior = 1;
    // Both bounds are inclusive, because bottom() and right() of a QRect name its last row and
    // column. The test against the image keeps the scan off pixels that do not exist.
    for (int y = indicador.top(); y <= indicador.bottom(); ++y)
        for (int x = indicador.left(); x <= indicador.right(); ++x)
            if (imagem.rect().contains(x, y))
                maior = std::max(maior, contraste(imagem.pixelColor(x, y), p.color(QPalette::Window)));
    EXPECT_GE(maior, 3.0) << "the unticked box is lost on the window";
    // The skin applies to the whole application, so it is taken off before other tests run.
    TTemaDX::Aplicar(QStringLiteral("Nenhum"));
}

TEST(RepositorioDxNevra, PresetsFillCombosAndTheFramesMaskIsCanonical)
{
    TDmRepositorioDxNevra repositorio;
    QComboBox uf;
    repositorio.Aplicar(QStringLiteral("cxEditRepositoryComboBoxItemUF"), uf);
    // Stops here on a wrong count, so the checks on items 0 and 26 have something to look at.
    ASSERT_EQ(uf.count(), 27);
    EXPECT_EQ(uf.itemText(0), QStringLiteral("AC"));
    EXPECT_EQ(uf.itemText(26), QStringLiteral("TO"));
    EXPECT_EQ(uf.maxVisibleItems(), 16);

    // "[ Todos ]" has no value; the values keep their kinds ("Cancelado" is the text "3").
    QComboBox situacao;
    repositorio.Aplicar(QStringLiteral("cxEditRepositoryImageComboBoxItemSituacaoPremiado"), situacao);
    EXPECT_EQ(situacao.itemText(0), QStringLiteral("[ Todos ]"));
    // An invalid value is how the "all" entry says that no condition is wanted, as opposed to a
    // value such as 0.
    EXPECT_FALSE(situacao.itemData(0).isValid());
    EXPECT_EQ(situacao.itemData(3), QVariant(2));
    EXPECT_EQ(situacao.itemData(4), QVariant(QStringLiteral("3")));
    EXPECT_THROW(repositorio.Item(QStringLiteral("cxNaoExiste")), EError);

    // Companies are added, never cleared.
    TDataSet empresas;
    empresas.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38);
    empresas.AddField(QStringLiteral("NOME"), TFieldType::ftString, 50);
    empresas.CreateDataSet();
    for (const char *nome : {"Rádio Central", "TV Norte"}) {
        empresas.Append();
        empresas.FieldByName(QStringLiteral("CODIGO")).SetAsString(QString::fromLatin1(nome).left(3));
        empresas.FieldByName(QStringLiteral("NOME")).SetAsString(QString::fromUtf8(nome));
        empresas.Post();
    }
    repositorio.CarregarEmpresasDoUsuario(empresas);
    // The second load is the point of the test: two companies loaded twice make four entries, and
    // entry 1 is still "TV Norte" from the first load.
    repositorio.CarregarEmpresasDoUsuario(empresas);
    const auto &itens = repositorio.Item(QStringLiteral("cxEditRepositoryImageComboBoxEmpresas")).entradas;
    ASSERT_EQ(itens.size(), 4);
    EXPECT_EQ(itens[1].descricao, QStringLiteral("TV Norte"));

    // At 25 units per second the last part of a time code counts frames. Each part is padded to
    // two digits, so 1:2:3.4 becomes 01:02:03.04.
    TTimeFormat::DefinirUnidadesPorSegundo(25);
    EXPECT_EQ(TDmRepositorioDxNevra::NormalizarFrames(QStringLiteral("1:2:3.4")), QStringLiteral("01:02:03.04"));
    try {
        TDmRepositorioDxNevra::NormalizarFrames(QStringLiteral("1:x:3"));
        // ADD_FAILURE records the failure without leaving the test, so the unit below is still set
        // back.
        ADD_FAILURE() << "a malformed time code was accepted";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Formato inválido"));
    }
    // The unit is shared by the whole process; 25 would change how later tests read times.
    TTimeFormat::DefinirUnidadesPorSegundo(1);
}
