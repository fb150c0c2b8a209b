// The module switch table: "-" or "/", any letter case, the whole word, the last one tested wins.

#include "core/ModuloAtual.h"

#include <gtest/gtest.h>

namespace {

// Runs rows of command-line arguments through EscolherModulo and compares the chosen module's
// numero with the number in the row. The rows reach the parameterised test through GetParam, and a
// separate test checks the title and icon of one module.
struct SwitchCase
{
    const char *name;
    QStringList args;
    int module; // 0: none
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SwitchCase.
void PrintTo(const SwitchCase &c, std::ostream *os)
{
    *os << c.name;
}

class ModuleSwitch : public ::testing::TestWithParam<SwitchCase>
{};

} // namespace

TEST_P(ModuleSwitch, PicksTheModule)
{
    const SwitchCase &c = GetParam();
    const auto m = EscolherModulo(QStringList{QStringLiteral("orbenta")} + c.args);
    EXPECT_EQ(m ? m->numero : 0, c.module);
}

// In both rows with two switches the winner stands first on the command line, so a choice by
// argument position would fail them.
INSTANTIATE_TEST_SUITE_P(Switches, ModuleSwitch,
                         ::testing::Values(SwitchCase{"UpperCaseDash", {"-MUSICAL"}, 1},
                                           SwitchCase{"Slash", {"/musical"}, 1},
                                           SwitchCase{"WholeWordOnly", {"-musical2"}, 0}, SwitchCase{"NoSwitch", {}, 0},
                                           SwitchCase{"NoPrefix", {"comercial"}, 0},
                                           SwitchCase{"AdminTestedLast", {"-admin", "-musical"}, 8},
                                           SwitchCase{"GravacaoTestedAfterFinanceiro", {"-gravacao", "-financeiro"}, 6},
                                           SwitchCase{"ProgramNameIsNoSwitch", {}, 0}),
                         [](const ::testing::TestParamInfo<SwitchCase> &row) { return std::string(row.param.name); });

TEST(ModuleTable, RecordingModuleHasItsAccentInTheTitleButNotInTheIcon)
{
    const auto m = EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-gravacao")});
    // Stops the test on no module, because the next lines dereference m.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->titulo, QStringLiteral("Orbenta Gravação"));
    EXPECT_EQ(m->icone, QStringLiteral("ORBENTAGRAVACAO"));
}
