// The generator of a station without breaks on a synthetic day: 300 rotating titles, 50 fixed
// and 40 associated insertions, with titles that may serve as fillers. Prints the time of that
// day (generator_day_ms), of a day with every title's insertions doubled (generator_double_ms),
// their ratio (generator_day_scaling, goal at most 2.5) and what each day placed. Fillers grow
// both days to 36 hours before the trim, so both end in a full day; the same two days without
// fillers show how the search itself grows (generator_no_fillers_scaling).

#include "common/BestOf.h"

#include "comercial/GeradorSemBreak.h"
#include "comercial/ProgCom.h"

#include "core/TimeFormat.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const QDate kDia(2027, 3, 1);

TEntradaGeracao geradorDia(int fator, bool calhaus = true)
{
    TEntradaGeracao e;
    e.Programas = {{QStringLiteral("ROT"), QStringLiteral("Rotativo"), true, QTime(0, 0)},
                   {QStringLiteral("JORNAL"), QStringLiteral("Jornal"), false, QTime(12, 0)}};
    e.Horarios = {{QStringLiteral("ROT"), QStringLiteral("1111111"), QTime(0, 0), QTime(23, 59, 59)},
                  {QStringLiteral("JORNAL"), QStringLiteral("1111111"), QTime(12, 0), QTime(13, 0)}};
    std::uint32_t s = 7;
    const auto sorteio = [&s](std::uint32_t n) {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % n;
    };
    const auto linha = [&](const QString &codigo, const QString &programa, int qtd) {
        TLinhaTituloProgramar l;
        l.Codigo = codigo;
        l.Descricao = codigo;
        l.ClienteID = QStringLiteral("C%1").arg(sorteio(150));
        l.ClienteNome = l.ClienteID;
        l.RamoID = QStringLiteral("R%1").arg(sorteio(40));
        l.ProgramaID = programa;
        l.Quantidade = qtd;
        l.Tempo = (15 + 15 * std::int64_t(sorteio(3))) * TTimeFormat::FramesPorSegundo();
        l.HoraInicio = QTime(0, 0);
        l.HoraFim = QTime(23, 59);
        return l;
    };
    for (int t = 0; t < 300; ++t) {
        TLinhaTituloProgramar l = linha(QStringLiteral("T%1").arg(t), QStringLiteral("ROT"), 2 * fator);
        l.Calhau = calhaus && t % 30 == 0;
        e.Titulos.push_back(l);
    }
    for (int f = 0; f < 50 * fator; ++f) {
        TLinhaTituloProgramar l = linha(QStringLiteral("F%1").arg(f % 50), QStringLiteral("ROT"), 1);
        l.HoraInicio = l.HoraFim = QTime(int(sorteio(23)), int(sorteio(60)));
        e.Titulos.push_back(l);
    }
    // Associated titles next to rotating partners.
    for (int a = 0; a < 40 * fator; ++a) {
        TLinhaTituloProgramar l = linha(QStringLiteral("A%1").arg(a % 40), QStringLiteral("ROT"), 1);
        l.TituloAssociado = QStringLiteral("T%1").arg(a % 40);
        l.Posicionamento = a % 2 ? QStringLiteral("N") : QStringLiteral("D");
        l.Posicao = 1;
        e.Titulos.push_back(l);
    }
    return e;
}

struct TResultadoBench
{
    int colocadas = 0;
    bool completa = false;
    std::int64_t passos = 0;
};

TResultadoBench geradorRodar(const TEntradaGeracao &e)
{
    TProgComAmbiente a;
    a.ProgramacaoSemBreaks = true;
    a.Agora = [] { return QDateTime(QDate(2027, 1, 1), QTime(0, 0)); };
    TProgCom dia(kDia, a);
    TGeradorSemBreak g(a, [](const QString &) {});
    const TResultadoGeracao r = g.Gerar(dia, e);
    return {dia.Break(0).Insercoes().Count(), r.Completa(), g.PassosUsados()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTimeFormat::DefinirUnidadesPorSegundo(30);
    const TEntradaGeracao um = geradorDia(1);
    const TEntradaGeracao dois = geradorDia(2);
    TResultadoBench r1, r2;
    const double t1 = bestOf(3, [&] { r1 = geradorRodar(um); });
    const double t2 = bestOf(3, [&] { r2 = geradorRodar(dois); });
    std::printf("generator_day_ms %.1f (placed %d, complete %d, steps %lld)\n", t1 * 1000, r1.colocadas,
                int(r1.completa), static_cast<long long>(r1.passos));
    std::printf("generator_double_ms %.1f (placed %d, complete %d, steps %lld)\n", t2 * 1000, r2.colocadas,
                int(r2.completa), static_cast<long long>(r2.passos));
    std::printf("generator_day_scaling %.2f\n", t2 / t1);
    // Without fillers the second day really holds twice the insertions.
    const TEntradaGeracao umSem = geradorDia(1, false);
    const TEntradaGeracao doisSem = geradorDia(2, false);
    const double s1 = bestOf(3, [&] { r1 = geradorRodar(umSem); });
    const double s2 = bestOf(3, [&] { r2 = geradorRodar(doisSem); });
    std::printf("generator_no_fillers_ms %.1f / %.1f (placed %d / %d)\n", s1 * 1000, s2 * 1000, r1.colocadas,
                r2.colocadas);
    std::printf("generator_no_fillers_scaling %.2f\n", s2 / s1);
    return 0;
}
