// The title's month grid: hidden days, loading as sums and saving as one row, clearing a cell,
// the quick fill within its month, the lazily built months, and the time generator.

#include "comercial/TituloGrade.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

namespace tituloGradeTeste {

// Supplies identifiers "101", "102" and so on. The counter sits in a shared_ptr so that copies of
// the function continue one sequence instead of each starting over.
std::function<QString()> gerador()
{
    auto n = std::make_shared<int>(100);
    return [n] { return QString::number(++*n); };
}

// Times are minutes of the day: 480 to 600 means 08:00 to 10:00.
TSlotTitulo slot(const QString &id, QDate d, int ini, int fim, int q, const QString &prog = QStringLiteral("P1"))
{
    return TSlotTitulo{id, d, prog, ini, fim, q};
}

TEST(TituloGrade, FevereiroEscondeDiasQueNaoTemEOsRotulosSaoDoMes)
{
    TTituloGradeMes mes(2027, 2);
    EXPECT_TRUE(mes.DiaVisivel(28));
    EXPECT_FALSE(mes.DiaVisivel(29));
    EXPECT_FALSE(mes.DiaVisivel(31));
    EXPECT_TRUE(TTituloGradeMes(2028, 2).DiaVisivel(29));
    EXPECT_EQ(mes.LetraDia(1), QStringLiteral("S")); // 2027-02-01 is a Monday ("seg")
    EXPECT_EQ(mes.LetraDia(7), QStringLiteral("D"));

    // A new row covers the whole day, 0 to 1439, so just the programme and quantities must be
    // filled in before saving.
    const int linha = mes.AdicionarLinha();
    EXPECT_EQ(mes.Linha(linha).HoraInicio, 0);
    EXPECT_EQ(mes.Linha(linha).HoraFim, 23 * 60 + 59);
    mes.setData(mes.index(linha, TTituloGradeMes::ColunaPrograma), QStringLiteral("P1"));
    // A cell for a day the month lacks refuses the value, so February 30 cannot reach the saved
    // slots.
    EXPECT_FALSE(mes.setData(mes.index(linha, TTituloGradeMes::ColunaDia(30)), 3));
    EXPECT_TRUE(mes.setData(mes.index(linha, TTituloGradeMes::ColunaDia(28)), 2));
    std::vector<TSlotTitulo> prog;
    mes.SalvarGrade(prog, gerador());
    ASSERT_EQ(prog.size(), 1u);
    EXPECT_EQ(prog[0].Data, QDate(2027, 2, 28));
    EXPECT_EQ(prog[0].Quantidade, 2);
}

TEST(TituloGrade, DuasLinhasDeUmaChaveCarregamComoSomaESalvamComoUma)
{
    const QDate d(2027, 3, 10);
    // The first two share date, programme and window; the third differs in date alone, so all
    // three land in one grid row. The April slot belongs to another month and is not loaded.
    std::vector<TSlotTitulo> prog{slot("1", d, 480, 600, 2), slot("2", d, 480, 600, 3),
                                  slot("3", d.addDays(1), 480, 600, 1), slot("9", QDate(2027, 4, 1), 480, 600, 7)};
    TTituloGradeMes mes(2027, 3);
    mes.CarregarGrade(prog);
    ASSERT_EQ(mes.LinhaCount(), 1);
    // Dias counts from zero, so index 9 is day 10, holding 2 + 3.
    EXPECT_EQ(mes.Linha(0).Dias[9], 5);
    EXPECT_EQ(mes.Linha(0).Total(), 6);
    EXPECT_EQ(mes.TotalInsercoes(), 6);

    // The day after is cleared: its row goes; the month after is untouched.
    mes.setData(mes.index(0, TTituloGradeMes::ColunaDia(11)), QString());
    mes.SalvarGrade(prog, gerador());
    // The sum of 5 is written to slot "1"; slot "2" disappears as its duplicate and slot "3" as
    // the cleared cell.
    ASSERT_EQ(prog.size(), 2u);
    EXPECT_EQ(prog[0].ID, QStringLiteral("1"));
    EXPECT_EQ(prog[0].Quantidade, 5);
    EXPECT_EQ(prog[1].ID, QStringLiteral("9"));
}

TEST(TituloGrade, LinhaComInsercoesSemProgramaOuHorarioERecusada)
{
    TTituloGradeMes mes(2027, 3);
    const int l = mes.AdicionarLinha();
    // A quantity in the row brings the required fields into play; the programme is checked before
    // the end time.
    mes.setData(mes.index(l, TTituloGradeMes::ColunaDia(1)), 1);
    std::vector<TSlotTitulo> prog;
    try {
        mes.SalvarGrade(prog, gerador());
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"Programa\" é obrigatório."));
    }
    mes.setData(mes.index(l, TTituloGradeMes::ColunaPrograma), QStringLiteral("P1"));
    // An empty text clears the end time, which is different from setting it to midnight.
    mes.setData(mes.index(l, TTituloGradeMes::ColunaFim), QString());
    try {
        mes.SalvarGrade(prog, gerador());
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"Fim\" é obrigatório."));
    }
    // Neither refused save may leave a partial slot behind.
    EXPECT_TRUE(prog.empty());
}

TEST(TituloGrade, PreenchimentoRapidoSoNosDiasDoMesEDaSemana)
{
    // March 2027 .. April: weekdays only, fixed times 08:00 and 12:00, quantity 0.
    TTituloGradeMes marco(2027, 3);
    // The mask starts on Sunday, so "0111110" is Monday to Friday. Each fixed time becomes a row
    // starting and ending at that minute, replacing the window 0 to 1439, and quantity 0 counts as
    // one insertion per time.
    marco.Preencher(QDate(2027, 3, 29), QDate(2027, 4, 2), QStringLiteral("P1"), 0, 1439, QStringLiteral("0111110"), 0,
                    {480, 720});
    ASSERT_EQ(marco.LinhaCount(), 2);
    EXPECT_EQ(marco.Linha(0).HoraInicio, 480);
    EXPECT_EQ(marco.Linha(0).HoraFim, 480);
    EXPECT_EQ(marco.Linha(1).HoraInicio, 720);
    EXPECT_EQ(marco.TotalInsercoes(), 6); // 29, 30, 31 March x 2 times

    TTituloGradeMes abril(2027, 4);
    // Of the range, 1 and 2 April are weekdays of this month. Without fixed times one row keeps
    // the window and the given quantity, so the total is 2 x 3.
    abril.Preencher(QDate(2027, 3, 29), QDate(2027, 4, 4), QStringLiteral("P1"), 360, 600, QStringLiteral("0111110"), 3,
                    {});
    ASSERT_EQ(abril.LinhaCount(), 1);
    EXPECT_EQ(abril.Linha(0).Dias[0], 3);
    EXPECT_EQ(abril.Linha(0).Dias[1], 3);
    EXPECT_EQ(abril.Linha(0).Dias[2], 0); // Saturday
    EXPECT_EQ(abril.TotalInsercoes(), 6);
}

// The quick fill writes into the row of its programme and time window when the grid has one;
// a row of another window of the same programme is left alone and the fill gets its own row.
TEST(TituloGrade, PreenchimentoRapidoPreencheALinhaDoMesmoProgramaEJanela)
{
    TTituloGradeMes abril(2027, 4);
    abril.CarregarGrade({slot("1", QDate(2027, 4, 1), 360, 600, 1), slot("2", QDate(2027, 4, 1), 0, 1439, 1)});
    ASSERT_EQ(abril.LinhaCount(), 2);
    abril.Preencher(QDate(2027, 4, 1), QDate(2027, 4, 2), QStringLiteral("P1"), 360, 600, QStringLiteral("1111111"), 2,
                    {});
    ASSERT_EQ(abril.LinhaCount(), 2);
    // The fill overwrites the cell: the earlier 1 becomes 2, not 3.
    EXPECT_EQ(abril.Linha(0).Dias[0], 2);
    EXPECT_EQ(abril.Linha(0).Dias[1], 2);
    EXPECT_EQ(abril.Linha(1).Dias[0], 1);
    // Start 420 matches neither 360 nor 0. Programme, start and end must all agree for a row to be
    // reused.
    abril.Preencher(QDate(2027, 4, 1), QDate(2027, 4, 1), QStringLiteral("P1"), 420, 600, QStringLiteral("1111111"), 1,
                    {});
    EXPECT_EQ(abril.LinhaCount(), 3);
}

TEST(TituloGrade, MesesDeUmContratoLongoSoSeConstroemQuandoPedidos)
{
    std::vector<TSlotTitulo> prog{slot("1", QDate(2030, 6, 5), 0, 1439, 4)};
    // The grid saves into prog itself, so the vector must outlive it. January 2027 to December
    // 2031 gives 60 months, counted from the first day's month.
    TTituloGrade grade(prog, QDate(2027, 1, 15), QDate(2031, 12, 31), gerador());
    ASSERT_EQ(grade.MesesCount(), 60);
    EXPECT_EQ(grade.PrimeiroDia(59), QDate(2031, 12, 1));
    EXPECT_EQ(grade.TotalInsercoes(), 4);
    // Asking for the total must not build a month: it counts the slots of unbuilt months directly.
    for (int i = 0; i < grade.MesesCount(); ++i)
        EXPECT_FALSE(grade.MesConstruido(i));
    TTituloGradeMes &jan = grade.Mes(0);
    jan.Preencher(QDate(2027, 1, 15), QDate(2027, 1, 15), QStringLiteral("P1"), 0, 1439, QStringLiteral("1111111"), 2,
                  {});
    // The built January contributes 2 from its cells and the unbuilt June 2030 contributes 4 from
    // its slot.
    EXPECT_EQ(grade.TotalInsercoes(), 6);
    grade.SalvarGrade();
    ASSERT_EQ(prog.size(), 2u); // the unbuilt June 2030 kept its row
    EXPECT_EQ(prog[0].ID, QStringLiteral("1"));
    EXPECT_EQ(prog[1].Data, QDate(2027, 1, 15));
}

// Times run through every hour for one minute before moving to the next, in the order the minutes
// were added. The second minute 0 adds nothing.
TEST(GeradorHorarios, HorasDe8a10NosMinutos0e30SemRepetir)
{
    TGeradorHorarios g;
    g.HoraInicio = 8;
    g.HoraFim = 10;
    g.AdicionarMinuto(0);
    g.AdicionarMinuto(30);
    g.AdicionarMinuto(0);
    QStringList textos;
    for (int t : g.Horarios())
        textos << TextoHorarioMinutos(t);
    EXPECT_EQ(textos.join(','), QStringLiteral("08:00,09:00,10:00,08:30,09:30,10:30"));

    g.HoraInicio = 11;
    g.HoraFim = 10;
    g.AdicionarMinuto(15);
    // An hour range that ends before it starts generates nothing, even for the new minute 15,
    // while the six times generated earlier remain in the list.
    EXPECT_EQ(g.Horarios().size(), 6u);
}

TEST(GeradorHorarios, MinutoLivreForaDe0a59ERecusado)
{
    EXPECT_EQ(TGeradorHorarios::MinutoLivre(QStringLiteral("59")), 59);
    for (const char *texto : {"60", "-1", "abc", ""}) {
        try {
            TGeradorHorarios::MinutoLivre(QString::fromLatin1(texto));
            // A non-fatal failure, so the remaining texts are still tried.
            ADD_FAILURE() << texto;
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Valor inválido. Deve ser entre 0 e 59."));
        }
    }
    TGeradorHorarios g;
    // The range is checked here as well, for minutes that do not come through the text.
    EXPECT_THROW(g.AdicionarMinuto(60), EValidationError);
}

} // namespace tituloGradeTeste
