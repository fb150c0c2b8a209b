// Placing a title by hand into one day: which breaks are offered (read-only, free time and
// branches), that every placing carries the format's duration, the title's branches, its format
// and the program of the time, and that a single placing (the double click) passes the same
// balance check as "Incluir" before anything is placed.

#include "comercial/BreakCom.h"
#include "comercial/Insercao.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgManualTitulo.h"
#include "comercial/ProgTitulo.h"

#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Exercises the placing of one title by hand into a single commercial day, with no database behind
// it. A small day of three breaks is built on a fixed clock, partly filled by hand, and loaded
// into the manual placer with Carregar; offers, placings and removals are then read back from the
// breaks themselves. Program lookup, balance check and right check are lambdas, so a test can
// refuse a placing or count the calls. The time base has to be set before a day is built, because
// the hours and durations are computed in frames.
const QDate PmHoje(2026, 12, 17);

std::int64_t pmHora(int h, int m = 0)
{
    // Hours become frames since midnight: at 30 frames per second, 09:30 is 570 minutes, or 570 *
    // 1800 = 1026000.
    return std::int64_t(h * 60 + m) * TTimeFormat::FramesPorMinuto();
}

// A day with breaks 0, 1 and 2 at 08:00, 09:00 and 10:00, of 60 seconds each. The clock stands at
// 08:30 on PmHoje whatever date is passed, so the date alone decides whether the first break has
// already started.
struct TPmDia
{
    TProgComAmbiente ambiente;
    std::unique_ptr<TProgCom> dia;

    explicit TPmDia(const QDate &d)
    {
        ambiente.Agora = [] { return QDateTime(PmHoje, QTime(8, 30)); };
        dia = std::make_unique<TProgCom>(d, ambiente);
        dia->SetCodigoLista(QStringLiteral("L1"));
        for (int h : {8, 9, 10}) {
            TBreakCom &bk = dia->AdicionarBreak(std::make_unique<TBreakCom>(d, pmHora(h), ambiente));
            bk.SetTempoMax(60 * TTimeFormat::FramesPorSegundo());
        }
    }
    TBreakCom &b(int i) { return dia->Break(i); }
    // Fills part of a break with another title, "OUTRO", so that only its branch and its length
    // can stand in the way of the title under test.
    void ocupar(int i, const char *ramo, std::int64_t segundos)
    {
        auto *ins = new TInsercao;
        ins->TituloID = QStringLiteral("OUTRO");
        ins->RamoID = QString::fromLatin1(ramo);
        ins->Tempo = segundos * TTimeFormat::FramesPorSegundo();
        b(i).AdicionarInsercao(ins, -1);
    }
};

// The title has two branches so that a clash through the second one can be told from a clash
// through the first. Its 30 seconds fit twice into an empty break.
TTituloManual pmTitulo()
{
    TTituloManual t;
    t.TituloID = QStringLiteral("T1");
    t.ContratoID = QStringLiteral("C1");
    t.FormatoID = QStringLiteral("F30");
    t.RamoID = QStringLiteral("R1");
    t.Ramo2ID = QStringLiteral("R2");
    t.Tempo = 30 * TTimeFormat::FramesPorSegundo();
    return t;
}

QStringList pmHoras(const std::vector<TBreakCom *> &breaks)
{
    QStringList l;
    for (const TBreakCom *bk : breaks)
        l << TTimeFormat::HoraMinutoComPontos(bk->Horario());
    return l;
}

} // namespace

TEST(ProgManualTitulo, TheOfferLeavesOutPastFullAndClashingBreaksUnlessIgnored)
{
    TTimeFormat::DefinirUnidadesPorSegundo(30);
    TPmDia d(PmHoje); // 08:00 has started at 08:30
    d.ocupar(1, "R2", 10); // 09:00: the second branch is there
    d.ocupar(2, "R9", 40); // 10:00: 20 s left
    TProgManualTitulo manual(pmTitulo(), {});
    manual.Carregar(*d.dia);
    // The first flag lifts the free time rule and the second the branch rule. Break 10:00 has 20
    // seconds left for a title of 30, and 09:00 already holds R2, so with both rules on nothing
    // remains.
    EXPECT_EQ(pmHoras(manual.Disponiveis(false, false)), QStringList());
    EXPECT_EQ(pmHoras(manual.Disponiveis(true, false)), QStringList{QStringLiteral("10:00")});
    EXPECT_EQ(pmHoras(manual.Disponiveis(false, true)), QStringList{QStringLiteral("09:00")});
    EXPECT_EQ(pmHoras(manual.Disponiveis(true, true)), (QStringList{QStringLiteral("09:00"), QStringLiteral("10:00")}));
    // The time in brackets is what is occupied, 40 seconds, not the 20 that are left.
    EXPECT_EQ(TProgManualTitulo::TextoBreak(d.b(2)), QStringLiteral("10:00 (00:40)"));
    TTituloManual retro = pmTitulo();
    retro.ProgramacaoRetroativa = true;
    TProgManualTitulo passado(retro, {});
    passado.Carregar(*d.dia);
    // Neither flag brings back a break that has started; only a title with ProgramacaoRetroativa
    // gets 08:00 offered.
    EXPECT_EQ(pmHoras(passado.Disponiveis(true, true)).first(), QStringLiteral("08:00"));
}

TEST(ProgManualTitulo, APlacingCarriesTheFormatsTimeBranchesFormatAndProgramAfterTheBalanceCheck)
{
    TTimeFormat::DefinirUnidadesPorSegundo(30);
    // On the following day all three breaks are still ahead of the clock, so none is left out as
    // past.
    TPmDia d(PmHoje.addDays(1));
    std::vector<std::pair<QString, int>> conferidos; // program, quantity per slot
    bool recusar = false;
    int direitos = 0;
    TProgManualAmbiente a;
    a.ObterPrograma = [](const QDate &, std::int64_t h) {
        return h < pmHora(9, 30) ? QStringLiteral("MANHA") : QStringLiteral("TARDE");
    };
    // The lambdas hold the locals by reference, so changing recusar later alters the answer of the
    // placer built from them. The slots are noted before the throw, which lets a refused attempt
    // be inspected too.
    a.VerificarSaldo = [&](const TProgTitulo &prog) {
        EXPECT_EQ(prog.FormatoID, QStringLiteral("F30"));
        for (int i = 0; i < prog.TitulosCount(); ++i)
            conferidos.emplace_back(prog.Titulo(i).ProgramaID, prog.Titulo(i).Quantidade);
        if (recusar)
            throw EValidationError(QStringLiteral("Não há saldo suficiente para programar novas inserções: | "));
    };
    a.ExigirDireito = [&] { ++direitos; };
    TProgManualTitulo manual(pmTitulo(), a);
    manual.Carregar(*d.dia);

    // A single placing, as the double click does: refused by the balance, nothing placed.
    recusar = true;
    EXPECT_THROW(manual.Incluir({&d.b(0)}), EValidationError);
    EXPECT_EQ(d.b(0).Insercoes().Count(), 0);
    EXPECT_FALSE(manual.Alterado());
    // One slot reached the check although nothing was placed, which shows that the balance is
    // asked before the break is touched.
    ASSERT_EQ(conferidos.size(), 1u);
    recusar = false;
    conferidos.clear();
    manual.Incluir(manual.Disponiveis(false, false));
    // The program follows the hour of the break: 08:00 and 09:00 come before the 09:30 limit,
    // 10:00 after it. The three breaks go through the check as three slots of quantity 1.
    EXPECT_EQ(conferidos,
              (std::vector<std::pair<QString, int>>{
                  {QStringLiteral("MANHA"), 1}, {QStringLiteral("MANHA"), 1}, {QStringLiteral("TARDE"), 1}}));
    const TInsercao *ins = d.b(2).ObterInsercaoTitulo(QStringLiteral("T1"));
    ASSERT_NE(ins, nullptr);
    EXPECT_EQ(ins->Tempo, 30 * TTimeFormat::FramesPorSegundo());
    EXPECT_EQ(ins->RamoID, QStringLiteral("R1"));
    EXPECT_EQ(ins->Ramo2ID, QStringLiteral("R2"));
    EXPECT_EQ(ins->FormatoID, QStringLiteral("F30"));
    EXPECT_EQ(ins->ContratoID, QStringLiteral("C1"));
    EXPECT_EQ(ins->ProgramaID, QStringLiteral("TARDE"));
    EXPECT_EQ(d.b(2).TempoOcupado().Total, 30 * TTimeFormat::FramesPorSegundo());
    EXPECT_EQ(pmHoras(manual.Selecionados()).size(), 3);
    EXPECT_TRUE(manual.Alterado());

    manual.Excluir({&d.b(1)});
    EXPECT_FALSE(d.b(1).TituloNoBreak(QStringLiteral("T1")));
    // Three calls were made, the refused Incluir, the Incluir of three breaks and Excluir, so the
    // right is asked per call and not per break.
    EXPECT_EQ(direitos, 3);
}

TEST(ProgManualTitulo, ARemovalFromAStartedBreakIsRefusedAndTheOthersGo)
{
    TTimeFormat::DefinirUnidadesPorSegundo(30);
    TPmDia d(PmHoje);
    // The title is put straight into the breaks before Carregar, one in the started 08:00 and one
    // in 10:00, so that Selecionados returns both.
    for (int i : {0, 2}) {
        auto *ins = new TInsercao;
        ins->TituloID = QStringLiteral("T1");
        ins->Tempo = 30;
        d.b(i).AdicionarInsercao(ins, -1);
    }
    TProgManualTitulo manual(pmTitulo(), {});
    manual.Carregar(*d.dia);
    try {
        manual.Excluir(manual.Selecionados());
        // Reached only if Excluir does not throw; the checks after the catch run either way.
        ADD_FAILURE();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Inserção no passado. Não pode ser removida!"));
    }
    EXPECT_TRUE(d.b(0).TituloNoBreak(QStringLiteral("T1")));
    // The error for 08:00 does not undo or prevent the removal at 10:00, so a caller that catches
    // it still has a changed day.
    EXPECT_FALSE(d.b(2).TituloNoBreak(QStringLiteral("T1")));
}
