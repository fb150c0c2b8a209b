// The clash check of a day's commercial schedule. A synthetic full day: 300 breaks holding
// 3 000 insertions of 500 titles, 200 clients, 40 branches and 20 announcers, with associated
// pairs and fixed times. Prints the full-day check of one day and of a double day
// (clash_day_scaling: 2.0 is linear growth; goal at most 2.3), the re-check after one insertion
// moved between two breaks, of those two breaks only, against the full-day check
// (clash_recheck_vs_day_ratio; goal at most 0.02), and the absolute times. The full-day checks
// start from cold caches (see clashFrio); the re-check and the full day it is set against are
// timed warm, as an editor runs them.

#include "common/BestOf.h"

#include "comercial/ProgCom.h"
#include "comercial/ProgComChoques.h"

#include "core/TimeFormat.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

TProgComAmbiente clashAmbiente()
{
    TProgComAmbiente a;
    a.EspacoLocutor = 2;
    a.ProgramarComDataRetroativa = true;
    return a;
}

// A deterministic day of `breaks` breaks of ten insertions each.
std::unique_ptr<TProgCom> clashDia(int breaks)
{
    auto dia = std::make_unique<TProgCom>(QDate(2026, 12, 18), clashAmbiente());
    std::uint32_t s = 7;
    const auto sorteio = [&s](std::uint32_t n) {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % n;
    };
    const std::int64_t passo = TTimeFormat::FramesPorDia() / breaks;
    for (int b = 0; b < breaks; ++b) {
        TBreakCom &bk = dia->AdicionarBreak(std::make_unique<TBreakCom>(dia->Data(), b * passo, dia->Ambiente()));
        bk.SetTempoMax(300);
        for (int k = 0; k < 10; ++k) {
            auto *i = new TInsercao;
            const int titulo = int(sorteio(500));
            i->TituloID = QStringLiteral("T%1").arg(titulo);
            i->ClienteID = QStringLiteral("C%1").arg(titulo % 200);
            i->RamoID = QStringLiteral("R%1").arg(sorteio(40));
            if (sorteio(4) == 0)
                i->Ramo2ID = QStringLiteral("R%1").arg(sorteio(40));
            i->ChoqueRamo = TRegraChoqueRamo(sorteio(3));
            i->Locutor().SetCodigo(QStringLiteral("L%1").arg(sorteio(20)));
            i->Tempo = 30;
            if (k == 3 && sorteio(3) == 0) {
                i->Posicionamento = onbDepois;
                i->TituloAssociado = QStringLiteral("T%1").arg(titulo + 1);
            }
            if (sorteio(20) == 0) {
                i->Determinado = true;
                i->Horario = bk.Horario();
                i->Previsao = bk.Horario() + sorteio(600);
            }
            bk.AdicionarInsercao(i, -1);
        }
    }
    return dia;
}

void BM_ClashFullDay(benchmark::State &state)
{
    auto dia = clashDia(int(state.range(0)));
    TChoquesDoDia choques(dia->Ambiente());
    for (auto _ : state) {
        choques.VerificarDia(*dia);
        benchmark::DoNotOptimize(choques.Total());
    }
}
BENCHMARK(BM_ClashFullDay)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

// One insertion moved from one break to another and back (two edits), each followed by the
// re-check of the two breaks it touched.
double clashRecheck(TProgCom &dia, TChoquesDoDia &choques, int vezes)
{
    return bestOf(5,
                  [&] {
                      for (int v = 0; v < vezes; ++v) {
                          TBreakCom &a = dia.Break(v % dia.BreakCount());
                          TBreakCom &b = dia.Break((v * 7 + 3) % dia.BreakCount());
                          dia.MoverInsercao(&a, 0, &b, -1);
                          choques.Reverificar(a);
                          choques.Reverificar(b);
                          dia.MoverInsercao(&b, b.Insercoes().Count() - 1, &a, 0);
                          choques.Reverificar(a);
                          choques.Reverificar(b);
                      }
                  })
           / (2.0 * vezes);
}

// Both days are timed from cold caches: on a shared machine one day of insertions stays in the
// cache between runs and a double day does not, which measures the cache, not the check.
volatile std::uint8_t clashLixo = 0;
void clashEsfriarCache()
{
    static std::vector<std::uint8_t> bloco(64u << 20);
    for (std::size_t i = 0; i < bloco.size(); i += 64)
        bloco[i] = std::uint8_t(bloco[i] + 1);
    clashLixo = bloco[12345];
}

template <typename F> double clashFrio(int runs, F &&f)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        clashEsfriarCache();
        best = std::min(best, bestOf(1, f));
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTimeFormat::DefinirUnidadesPorSegundo(25);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto dia = clashDia(300);
    auto duplo = clashDia(600);
    TChoquesDoDia choques(dia->Ambiente());
    TChoquesDoDia choquesDuplo(duplo->Ambiente());
    const double umDia = clashFrio(15, [&] { choques.VerificarDia(*dia); });
    const double doisDias = clashFrio(15, [&] { choquesDuplo.VerificarDia(*duplo); });
    // The re-check is set against the warm full-day check, as both run in an editor.
    const double umDiaQuente = bestOf(31, [&] { choques.VerificarDia(*dia); });
    const double reverificar = clashRecheck(*dia, choques, 200);
    std::printf(
        "clash_full_day_ms %.3f\nclash_full_day_warm_ms %.3f\nclash_double_day_ms %.3f\nclash_recheck_ms %.4f\n",
        umDia * 1000, umDiaQuente * 1000, doisDias * 1000, reverificar * 1000);
    std::printf("clash_day_scaling %.2f\n", doisDias / umDia);
    std::printf("clash_recheck_vs_day_ratio %.4f\n", reverificar / umDiaQuente);
    return 0;
}
