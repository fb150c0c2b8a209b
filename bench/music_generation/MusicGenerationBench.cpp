// The music schedule generator on a synthetic station: 20 000 songs of 6 000 performers (half
// of them in groups of two, one song in ten by two performers), 40 styles, 10 profiles, a work
// list of 30 songs, a model of 24 hours with 12 song slots an hour, every conflict rule on
// (same song, same performer and groups, female vocals, allowed hours, own intervals, same
// hour of the day before). Prints the month (30 days) against one day
// (music_month_vs_day_ratio; goal at most 33), all rules against none on the same month
// (music_rules_ratio; goal at most 4), the month's time (music_month_ms), and the songs of the
// month that break a rule, found by a brute-force check written here apart from the engine
// (music_violations; goal 0).

#include "common/BestOf.h"

#include "musical/ProgMusGerador.h"

#include <QCoreApplication>
#include <QMap>

#include <cstdio>
#include <map>
#include <set>

namespace {

// Drives the schedule generator with made-up data and measures how its time grows with days and
// rules. The data is drawn once from a fixed seed and then only read; each run copies the
// catalogue, hands it to a generator and lets it work on a source that keeps the days in a map.
// The month made with rules stays in its source after the timing, and the checker reads it from
// there, using the same rule settings but its own comparisons.
const QDate benchMusInicio(2027, 3, 1);
constexpr int benchMusDias = 30;
constexpr int benchMusSlots = 12;

// The groups must be pairs: the checker reads exactly the first two names of each.
struct TBenchMusDados
{
    std::vector<TProgMusMusica> catalogo;
    QHash<QString, TProgMusPerfil> perfis;
    std::vector<TProgMusItemLista> lista;
    std::vector<QStringList> grupos;
};

// Advances the caller's state and returns a number from 0 to n - 1; n must not be 0. The low eight
// bits are dropped because they repeat with short periods in such a generator. Each call moves the
// state, so adding or reordering draws changes all the data that follows.
std::uint32_t benchMusSorteio(std::uint32_t &s, std::uint32_t n)
{
    s = s * 1664525u + 1013904223u;
    return (s >> 8) % n;
}

TBenchMusDados benchMusDados()
{
    TBenchMusDados d;
    std::uint32_t s = 11;
    // Pairs performers 0 and 1, 2 and 3, up to 2998 and 2999; those from 3000 on have no group.
    for (int g = 0; g < 1500; ++g)
        d.grupos.push_back({QStringLiteral("Intérprete %1").arg(2 * g), QStringLiteral("Intérprete %1").arg(2 * g + 1)});
    // One character per hour, 24 in all: X at positions 6 to 22 allows those hours, while 0 to 5
    // and 23 are closed.
    const QString restrito = QString(6, u'-') + QString(17, u'X') + QStringLiteral("-");
    for (int i = 0; i < 20'000; ++i) {
        TProgMusMusica m;
        m.codigo = QStringLiteral("S%1").arg(i);
        m.interprete = QStringLiteral("Intérprete %1").arg(benchMusSorteio(s, 6000));
        // The comma matters: the checker splits the text on it to find the single performers.
        if (benchMusSorteio(s, 10) == 0)
            m.interprete += QStringLiteral(", Intérprete %1").arg(benchMusSorteio(s, 6000));
        m.nome = QStringLiteral("Música %1").arg(i);
        m.sexo = benchMusSorteio(s, 10) < 3 ? QStringLiteral("F") : QStringLiteral("M");
        m.estilo = QStringLiteral("E%1").arg(i % 40);
        m.tempo = 5400;
        // Seven entries, one per weekday; the checker picks one by dayOfWeek() % 7, so Sunday is
        // entry 0. An empty list means no limit.
        if (benchMusSorteio(s, 10) == 0)
            m.horasExec = QStringList(7, restrito);
        // One song in five gets its own interval of 6 to 20 hours.
        if (benchMusSorteio(s, 5) == 0)
            m.intervalo = 6 + int(benchMusSorteio(s, 15));
        d.catalogo.push_back(m);
    }
    // Profile Pn asks for style En, so only the first 10 of the 40 styles are wanted, 500 songs
    // each. The list below follows this: i = 13 gives S523, and 523 % 40 = 3 is the style of P3.
    for (int p = 0; p < 10; ++p) {
        TProgMusPerfil perfil;
        perfil.codigo = QStringLiteral("P%1").arg(p);
        perfil.descricao = QStringLiteral("Perfil %1").arg(p);
        perfil.estilo = QStringLiteral("E%1").arg(p);
        d.perfis.insert(perfil.codigo, perfil);
    }
    // List songs of the profiles' styles, so that their slots may take them.
    for (int i = 0; i < 30; ++i)
        d.lista.push_back({QStringLiteral("S%1").arg(i * 40 + i % 10), {}, {}, 2 + i % 3, {}, {}, false});
    return d;
}

// Each hour is an 'H' line followed by its 'U' slots, 312 lines a day.
TProgMusDia benchMusModelo()
{
    TProgMusDia dia;
    for (int h = 0; h < 24; ++h) {
        TProgMusLinha cab;
        cab.hora = h;
        cab.codigo = 'H';
        dia.push_back(cab);
        for (int p = 1; p <= benchMusSlots; ++p) {
            TProgMusLinha u;
            u.id = QStringLiteral("%1-%2").arg(h).arg(p);
            u.hora = h;
            u.posicao = p;
            u.codigo = 'U';
            // The profiles rotate on across hours: hour 0 ends with P2 in slot 12, and hour 1
            // starts at (12 + 1) % 10 = P3.
            u.perfil = QStringLiteral("P%1").arg((h * benchMusSlots + p) % 10);
            dia.push_back(u);
        }
    }
    return dia;
}

// The days in memory, created from the model; the nearest executions come from the stored days.
class TBenchMusFonte : public IProgMusFonte
{
public:
    bool Existe(const QDate &dia) override { return dias.contains(dia); }
    QString ModeloDoDia(const QDate &) override { return QStringLiteral("{MODELO}"); }
    void Criar(const QDate &dia, const QString &) override { dias[dia] = modelo; }
    // Hands out a copy, empty for an unknown day; changes last only once Gravar stores them.
    TProgMusDia Abrir(const QDate &dia) override { return dias.value(dia); }
    // Looks two days to each side, leaving out the day itself, and skips days not yet stored. For
    // each song it keeps the latest time before and the earliest after, to the hour.
    QHash<QString, TProgMusExecucoes> Execucoes(const QDate &dia) override
    {
        QHash<QString, TProgMusExecucoes> out;
        for (int k = -2; k <= 2; ++k) {
            if (k == 0)
                continue;
            const QDate d = dia.addDays(k);
            const auto it = dias.constFind(d);
            if (it == dias.constEnd())
                continue;
            for (const TProgMusLinha &l : *it) {
                if (l.codigo != 'M')
                    continue;
                const TDateTime t = TDateTime::compose(d, QTime(l.hora, 0));
                TProgMusExecucoes &e = out[l.musicaId];
                if (k < 0 && (!e.anterior || *e.anterior < t))
                    e.anterior = t;
                if (k > 0 && (!e.posterior || t < *e.posterior))
                    e.posterior = t;
            }
        }
        return out;
    }
    void Gravar(const QDate &dia, const TProgMusDia &linhas) override { dias[dia] = linhas; }

    QMap<QDate, TProgMusDia> dias;
    TProgMusDia modelo = benchMusModelo();
};

// Switched on, the settings not set here keep their defaults, which the checker reads through this
// same function.
TProgMusConfigChoques benchMusRegras(bool ligadas)
{
    TProgMusConfigChoques c;
    if (ligadas) {
        c.choqueVocalFeminino = true;
        c.mesmaHoraDiaAnterior = 1;
        return c;
    }
    c.intervaloMusica = c.intervaloMusicaLista = c.intervaloInterprete = c.intervaloInterpreteLista = 0;
    c.mesmaHoraDiaAnterior = 0;
    return c;
}

TProgMusResultadoGeracao benchMusGerar(TBenchMusFonte &fonte, const TBenchMusDados &dados, bool regras, int dias)
{
    // A copy for each run, since the generator takes the catalogue over and the run without rules
    // strips the songs' own hours and intervals.
    std::vector<TProgMusMusica> catalogo = dados.catalogo;
    if (!regras)
        for (TProgMusMusica &m : catalogo) {
            m.horasExec.clear();
            m.intervalo = 0;
        }
    // The date-time is fixed, like the seed below, so no input depends on when the benchmark runs.
    TProgMusGerador g(fonte, std::move(catalogo), dados.perfis, dados.lista, benchMusRegras(regras), regras ? dados.grupos : std::vector<QStringList>{},
                      [] { return QDateTime(benchMusInicio, QTime(8, 0)); });
    TProgMusGeracaoParametros p;
    p.inicio = benchMusInicio;
    // The end day is included: 1 day ends on the start date, 30 days on 30 March.
    p.fim = benchMusInicio.addDays(dias - 1);
    p.usarLista = true;
    p.semente = 2027;
    return g.Executar(p);
}

// The brute-force check: every generated song against every other song of the month.
struct TBenchMusTocada
{
    int dia, hora, posicao;
    // Points into the catalogue of the benchmark data, which must outlive the list.
    const TProgMusMusica *musica;
    bool gerada;
    QSet<QString> interpretes;
};

// Counts songs, not breaches: the set holds each index once, however many rules it breaks. Songs
// that were not generated serve only as neighbours.
int benchMusViolacoes(const TBenchMusFonte &fonte, const TBenchMusDados &dados)
{
    const TProgMusConfigChoques c = benchMusRegras(true);
    QHash<QString, const TProgMusMusica *> porCodigo;
    for (const TProgMusMusica &m : dados.catalogo)
        porCodigo.insert(m.codigo, &m);
    QHash<QString, QStringList> grupoDe;
    for (const QStringList &g : dados.grupos)
        for (const QString &m : g)
            grupoDe[m.toUpper()] = QStringList{g[0].toUpper(), g[1].toUpper()};
    // Turns the performer text into upper-case names plus their group partners: "Intérprete 0,
    // Intérprete 4000" gives performers 0, 1 and 4000. Two songs then clash when their sets share
    // a name.
    const auto expandir = [&](const QString &texto) {
        QSet<QString> out;
        for (const QString &parte : texto.split(u',')) {
            const QString n = parte.trimmed().toUpper();
            out.insert(n);
            for (const QString &m : grupoDe.value(n))
                out.insert(m);
        }
        return out;
    };
    std::vector<TBenchMusTocada> tocadas;
    // The list keeps the order of days and of lines within a day; the female vocal pass relies on
    // it.
    for (int d = 0; d < benchMusDias; ++d) {
        const TProgMusDia linhas = fonte.dias.value(benchMusInicio.addDays(d));
        for (const TProgMusLinha &l : linhas)
            if (l.codigo == 'M')
                tocadas.push_back({d, l.hora, l.posicao, porCodigo.value(l.musicaId), l.automatico, expandir(l.interprete)});
    }
    std::set<std::size_t> violam;
    for (std::size_t i = 0; i < tocadas.size(); ++i) {
        const TBenchMusTocada &x = tocadas[i];
        if (!x.gerada)
            continue;
        // Hours since the start of the month, so distances run across midnight: day 2 at 5 h is
        // 53.
        const int hx = x.dia * 24 + x.hora;
        // Allowed hours.
        if (!x.musica->horasExec.isEmpty()
            && x.musica->horasExec.value(benchMusInicio.addDays(x.dia).dayOfWeek() % 7).mid(x.hora, 1) != u"X")
            violam.insert(i);
        for (std::size_t j = 0; j < tocadas.size(); ++j) {
            if (j == i)
                continue;
            const TBenchMusTocada &y = tocadas[j];
            const int distancia = std::abs(y.dia * 24 + y.hora - hx);
            // The bound must not be below the longest interval checked; the songs' own end at 20
            // hours, and exactly 24 is the same hour of a neighbouring day.
            if (distancia > 24)
                continue;
            const bool mesma = y.musica == x.musica || y.musica->nome.compare(x.musica->nome, Qt::CaseInsensitive) == 0;
            // An interval includes its last hour: with 6, a repeat 6 hours away is a breach and
            // one 7 hours away is not.
            if (mesma && (distancia <= c.intervaloMusica || (distancia == 24 && c.mesmaHoraDiaAnterior == 1)
                          || distancia <= x.musica->intervalo))
                violam.insert(i);
            if (!mesma && distancia <= c.intervaloInterprete && x.interpretes.intersects(y.interpretes))
                violam.insert(i);
        }
    }
    // Female vocals side by side in a day.
    for (std::size_t i = 1; i < tocadas.size(); ++i) {
        // Neighbours are played songs, so an unfilled slot between them does not part them. A pair
        // is charged to the earlier song if it was generated, otherwise to the later one.
        const TBenchMusTocada &a = tocadas[i - 1], &b = tocadas[i];
        if (a.dia == b.dia && a.musica->sexo == u"F" && b.musica->sexo == u"F" && (a.gerada || b.gerada))
            violam.insert(a.gerada ? i - 1 : i);
    }
    return int(violam.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const TBenchMusDados dados = benchMusDados();
    // A new source for each run, so the day is created from the model every time.
    const double dia = bestOf(3, [&] {
        TBenchMusFonte fonte;
        benchMusGerar(fonte, dados, true, 1);
    });
    // Declared outside the timed call because the checker needs the finished month.
    TBenchMusFonte mes;
    TProgMusResultadoGeracao resultado;
    const double comRegras = bestOf(1, [&] {
        mes.dias.clear();
        resultado = benchMusGerar(mes, dados, true, benchMusDias);
    });
    const double semRegras = bestOf(1, [&] {
        TBenchMusFonte fonte;
        benchMusGerar(fonte, dados, false, benchMusDias);
    });
    std::printf("music_day_ms %.1f\nmusic_month_ms %.1f\nmusic_month_no_rules_ms %.1f\n", dia * 1000, comRegras * 1000, semRegras * 1000);
    // Time growing evenly with the days would give 30 for the first ratio.
    std::printf("music_month_vs_day_ratio %.2f\nmusic_rules_ratio %.2f\n", comRegras / dia, comRegras / semRegras);
    std::printf("music_songs_placed %d\nmusic_songs_not_placed %d\n", resultado.programadas, resultado.naoProgramadas);
    // The check compares pairs over the whole month and runs outside the timings. Its count is
    // only printed; the exit code stays 0.
    std::printf("music_violations %d\n", benchMusViolacoes(mes, dados));
    return 0;
}
