// Placing insertion orders into breaks: a synthetic month of 500 titles with 20 000 slots into
// 30 days of 300 breaks (days kept in memory, so the store's own cost is left out). Prints the
// time of a month, two months against one (placing_month_scaling) and all rules on against the
// eligibility test alone (placing_rules_ratio).

#include "common/BestOf.h"

#include "comercial/ProgCom.h"
#include "comercial/ProgTitulo.h"

#include "core/TimeFormat.h"

#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// Keeps the days of the schedule in a map instead of a database and runs 500 placers over them,
// one after another. Each placer reaches the days through two callbacks: loading moves the stored
// insertions into the placer's own day, and saving moves them back, so later placers meet the
// breaks already filled by earlier ones. Each call of placingMes starts with an empty store and
// repeatable random slots. The units per second must be set before the first call, because break
// times and durations are computed from them.
struct TPlacingLoja
{
    int Breaks = 300;
    std::map<QDate, std::unique_ptr<TProgCom>> Dias;
    TProgComAmbiente Ambiente;

    TProgCom &Dia(const QDate &d)
    {
        // A day is created with its empty breaks the first time it is asked for; later calls
        // return the same object.
        auto &p = Dias[d];
        if (!p) {
            p = std::make_unique<TProgCom>(d, Ambiente);
            p->SetCodigoLista(QStringLiteral("L1"));
            // Spreads the breaks evenly over the day: 300 breaks are 288 seconds apart. Each may
            // hold 240 seconds, which is room for eight of the 30-second insertions used below.
            const std::int64_t passo = TTimeFormat::FramesPorDia() / Breaks;
            for (int b = 0; b < Breaks; ++b) {
                TBreakCom &bk = p->AdicionarBreak(std::make_unique<TBreakCom>(d, b * passo, Ambiente));
                bk.SetTempoMax(240 * TTimeFormat::FramesPorSegundo());
                // One break in ten is marked as Rede, 30 of the 300.
                bk.SetRede(b % 10 == 0);
            }
        }
        return *p;
    }
};

// Moves the stored day's insertions into the placer's fresh day and back when it is saved.
void placingTransferir(TProgCom &de, TProgCom &para)
{
    // Breaks are paired by index, so para needs at least as many breaks as de, in the same order.
    for (int b = 0; b < de.BreakCount(); ++b) {
        TBreakCom &origem = de.Break(b);
        TBreakCom &destino = para.Break(b);
        // The first item is taken until the list is empty, because each removal shifts the rest
        // down. An insertion leaves its old break before it joins the new one, so it is never in
        // two lists.
        while (origem.Insercoes().Count() > 0) {
            TInsercao *i = origem.Insercoes().Items(0);
            origem.RemoverInsercao(i);
            destino.AdicionarInsercao(i, -1);
        }
    }
}

// Returns the seconds spent in the placers alone; slots and placers are prepared before the clock
// starts.
double placingMes(int meses, bool todasRegras)
{
    TPlacingLoja loja;
    // A fixed clock set before the first slot in March 2026 keeps the result independent of the
    // day the benchmark runs.
    loja.Ambiente.Agora = [agora = QDateTime(QDate(2026, 1, 1), QTime(0, 0))] { return agora; };
    TProgTituloAmbiente a;
    a.ProgCom = loja.Ambiente;
    // Rebuilds the breaks first and moves the insertions last, since the transfer needs matching
    // breaks. Until SalvarDia runs, the stored day is left without insertions.
    a.CarregarDia = [&loja](TProgCom &d) {
        TProgCom &guardado = loja.Dia(d.Data());
        d.SetCodigoLista(guardado.CodigoLista());
        for (int b = 0; b < guardado.BreakCount(); ++b) {
            TBreakCom &g = guardado.Break(b);
            TBreakCom &bk = d.AdicionarBreak(std::make_unique<TBreakCom>(d.Data(), g.Horario(), d.Ambiente()));
            bk.SetTempoMax(g.TempoMax());
            bk.SetRede(g.Rede());
        }
        placingTransferir(guardado, d);
    };
    a.SalvarDia = [&loja](TProgCom &d) { placingTransferir(d, loja.Dia(d.Data())); };

    std::uint32_t s = 11;
    const auto sorteio = [&s](std::uint32_t n) {
        // Wraps modulo 2^32 and drops the low 8 bits before reducing to 0 .. n - 1; n must not be
        // 0.
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % n;
    };
    std::vector<std::unique_ptr<TProgTitulo>> placers;
    const QDate inicio(2026, 3, 1);
    const int dias = 30 * meses;
    for (int t = 0; t < 500; ++t) {
        auto p = std::make_unique<TProgTitulo>(a);
        p->TituloID = QStringLiteral("T%1").arg(t);
        // Neighbouring titles share keys so that the rules find conflicts: two titles per
        // contract, three per client, and 40 values of RamoID going round. Title 6 gets C3, CL2
        // and R6.
        p->ContratoID = QStringLiteral("C%1").arg(t / 2);
        p->ClienteID = QStringLiteral("CL%1").arg(t / 3);
        p->RamoID = QStringLiteral("R%1").arg(t % 40);
        // One title in four gets a second value seven further on, modulo 40, so it differs from
        // the first: t = 36 has R36 and R3.
        if (t % 4 == 0)
            p->Ramo2ID = QStringLiteral("R%1").arg((t + 7) % 40);
        p->Tempo = 30 * TTimeFormat::FramesPorSegundo();
        // 40 slots a title a month: 20 000 slots a month.
        for (int k = 0; k < 40 * meses; ++k) {
            auto sl = std::make_unique<TTitulo>();
            // Two months spread twice the slots over twice the days, so the load per day stays the
            // same on average and the scaling figure shows the effect of size.
            sl->Data = inicio.addDays(int(sorteio(std::uint32_t(dias))));
            sl->ProgramaID = QStringLiteral("P1");
            // h stays within 0 .. 21, so the two-hour window below ends by 23:00. Times are
            // minutes of the day: h = 21 gives 1260 to 1380. About one slot in eight has equal
            // start and end.
            const int h = int(sorteio(22));
            sl->HoraInicio = h * 60;
            sl->HoraFim = sorteio(8) == 0 ? h * 60 : (h + 2) * 60;
            sl->Quantidade = 1 + int(sorteio(2));
            sl->BreakLocal = true;
            sl->BreakRede = todasRegras ? sorteio(2) == 0 : true;
            if (todasRegras) {
                sl->ChoqueRamo = TRegraChoqueRamo(sorteio(3));
                sl->Posicionamento = TOrdemNoBreak(sorteio(3));
                // Gives -1 to 2.
                sl->Posicao = int(sorteio(4)) - 1;
                sl->AoVivo = sorteio(10) == 0;
                // Bars the full hour in the middle of a two-hour window: for h = 5 the window is
                // 05:00 to 07:00 and the text is 06:00.
                sl->HorariosNaoPermitidos << QStringLiteral("%1:00").arg(h + 1, 2, 10, QLatin1Char('0'));
                sl->IgnorarBreaksOutrosProgramas = false;
            } else {
                // Relaxes the conflict, repetition, break-time and live limits, which leaves the
                // eligibility test as the main work.
                sl->ChoqueRamo = rcrPermitirJuntos;
                sl->PermitirMaisDeUmaInsercaoMesmoBreak = true;
                sl->PermitirTituloMesmoBreak = true;
                sl->IgnorarTempoBreak = true;
                sl->PermitirMaisUmAoVivoPorBreak = true;
            }
            p->AdicionarTitulo(std::move(sl));
        }
        placers.push_back(std::move(p));
    }
    // Measured once, because the placers leave their insertions in the store and a second pass
    // would start from filled days.
    return bestOf(1, [&] {
        for (auto &p : placers)
            p->Executar();
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Has to come before placingMes, which turns seconds into frames while it builds slots and
    // breaks.
    TTimeFormat::DefinirUnidadesPorSegundo(25);
    double um = 1e9, dois = 1e9, elegibilidade = 1e9;
    for (int i = 0; i < 1; ++i) {
        um = std::min(um, placingMes(1, true));
        dois = std::min(dois, placingMes(2, true));
        elegibilidade = std::min(elegibilidade, placingMes(1, false));
    }
    std::printf("placing_month_ms %.1f\nplacing_two_months_ms %.1f\nplacing_eligibility_only_ms %.1f\n", um * 1000,
                dois * 1000, elegibilidade * 1000);
    // A value of 2.00 means that twice the work took twice the time; a clearly higher one means
    // the cost grows faster than the month.
    std::printf("placing_month_scaling %.2f\n", dois / um);
    std::printf("placing_rules_ratio %.2f\n", um / elegibilidade);
    return 0;
}
