// The floating note window: one window for the process that keeps its text, and a font size
// that stays between its bounds however often the buttons are pressed.

#include "ui/main/AnotaFlutua.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>

namespace {

// The increases are pressed first and the decreases after them, so a row can go to the upper bound
// and come back.
struct FontCase
{
    const char *name;
    int aumentar;
    int diminuir;
    int esperado;
};

class AnotaFonte : public ::testing::TestWithParam<FontCase>
{};

} // namespace

// One press changes the size by 2, within 2 and 72. From 8, three decreases give 6, 4, 2 and
// further ones change nothing; 60 increases stop at 72, from where one decrease gives 70.
TEST_P(AnotaFonte, StaysWithinBounds)
{
    // Built directly instead of through Mostrar(), so each case starts from size 8.
    TFormAnotaFlutua form;
    ASSERT_EQ(form.TamanhoFonte(), 8);
    for (int i = 0; i < GetParam().aumentar; ++i)
        form.ActionAumentarFonte->trigger();
    for (int i = 0; i < GetParam().diminuir; ++i)
        form.ActionDiminuirFonte->trigger();
    EXPECT_EQ(form.TamanhoFonte(), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnotaFonte,
                         ::testing::Values(FontCase{"ThreeDownFromEight", 0, 3, 2},
                                           FontCase{"FarBelowTheFloor", 0, 10, 2}, FontCase{"UpOnce", 1, 0, 10},
                                           FontCase{"FarAboveTheCeiling", 60, 0, 72},
                                           FontCase{"BackFromTheCeiling", 60, 1, 70}),
                         [](const ::testing::TestParamInfo<FontCase> &row) { return std::string(row.param.name); });

TEST(AnotaFlutua, ReopeningShowsTheSameWindowAndItsText)
{
    TFormAnotaFlutua *a = TFormAnotaFlutua::Mostrar();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Anotações"));
    a->MemoAnotacoes->setPlainText(QStringLiteral("Ligar para o cliente às 15h"));
    // Closing has to hide the window without destroying it, or the text would be lost and the
    // pointer left dangling.
    a->close();
    TFormAnotaFlutua *b = TFormAnotaFlutua::Mostrar();
    EXPECT_EQ(a, b);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->MemoAnotacoes->toPlainText(), QStringLiteral("Ligar para o cliente às 15h"));
    // The window outlives close(), so the test deletes it; a and b are the same object and must be
    // deleted once.
    delete b;
}
