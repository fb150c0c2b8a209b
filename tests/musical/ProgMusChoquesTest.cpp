// The conflict rules, one table per rule: the hours windows (M = 4 at 10:00 and at 01:00), the
// same title in another case, performers and their groups, a profile that ignores conflicts,
// female vocals, songs mode, allowed hours, the own interval, stopping at the first conflict,
// and the conflicts as text.

#include "musical/ProgMusChoques.h"

#include <gmock/gmock.h>

namespace {

const QDate progMusChoqueDia(2026, 12, 16); // a Wednesday

// Rows are written as positional lists, so the order of these fields matters: {9, "M", "SONG",
// "Beto", "Sol"} is hour, code, song, performer and title, while {10, "U"} is a bare slot. The
// default "M" in sexo keeps a row out of the female vocals rule.
struct TProgMusRowSpec
{
    int hora;
    const char *codigo;
    const char *musica = "";
    const char *interprete = "";
    const char *nome = "";
    const char *sexo = "M";
    const char *perfil = "";
};

// Hours 0..23, each with its header, then the rows given (in their hours, in order).
TProgMusDia progMusChoqueDiaDe(const std::vector<TProgMusRowSpec> &linhas)
{
    TProgMusDia dia;
    for (int h = 0; h < 24; ++h) {
        TProgMusLinha cab;
        cab.hora = h;
        cab.codigo = 'H';
        dia.push_back(cab);
        // Position 0 belongs to the header, so the rows given count from 1 again in each hour.
        int p = 1;
        // The whole list is scanned once per hour, so the rows may be given in any order of hours;
        // inside one hour the list order becomes the positions. A row with an hour outside 0..23
        // would be dropped.
        for (const TProgMusRowSpec &s : linhas)
            if (s.hora == h) {
                TProgMusLinha l;
                l.hora = h;
                l.posicao = p++;
                l.codigo = s.codigo[0];
                l.musicaId = QString::fromUtf8(s.musica);
                l.interprete = QString::fromUtf8(s.interprete);
                l.nome = QString::fromUtf8(s.nome);
                l.sexo = QString::fromUtf8(s.sexo);
                l.perfil = QString::fromUtf8(s.perfil);
                dia.push_back(l);
            }
    }
    return dia;
}

// Index in the day's vector, not a position in the hour: with {10, "U"} alone, the headers of
// hours 0 to 10 take indexes 0 to 10 and the slot is at 11. The tests hand the result straight to
// Chocando, so the day must have a U in that hour.
int progMusSlot(const TProgMusDia &dia, int hora)
{
    for (int i = 0; i < int(dia.size()); ++i)
        if (dia[std::size_t(i)].hora == hora && dia[std::size_t(i)].codigo == 'U')
            return i;
    return -1;
}

// The candidate shares its code SONG and title Sol with the rows meant to be the same song; tests
// vary the performer to choose whether the performer rule can also match.
TProgMusCandidata progMusCandidata(const char *interprete = "Ana", const char *sexo = "M")
{
    TProgMusCandidata c;
    c.codigo = QStringLiteral("SONG");
    c.interprete = QString::fromUtf8(interprete);
    c.nome = QStringLiteral("Sol");
    c.sexo = QString::fromUtf8(sexo);
    return c;
}

// An interval of 0 keeps that rule silent, which lets a test isolate another one. The numbers are
// hours unless the test switches tipoIntervalo to songs.
TProgMusConfigChoques progMusConfig(int m, int p, int mesmaHora = 0)
{
    TProgMusConfigChoques c;
    c.intervaloMusica = m;
    c.intervaloInterprete = p;
    c.mesmaHoraDiaAnterior = mesmaHora;
    return c;
}

// Types stay in the order the conflicts were found and comparisons are exact, so a rule that
// reports earlier or twice changes the result.
std::vector<TTipoChoque> progMusTipos(const TDmProgMusChoques &e)
{
    std::vector<TTipoChoque> out;
    for (const TChoque &c : e.Choques())
        out.push_back(c.Tipo);
    return out;
}

struct TProgMusJanelaCaso
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char *nome;
    int slot; // hour of the slot today
    int dia; // -1 yesterday, 0 today, 1 tomorrow: where the same song is
    int hora;
    bool choca;
};

class ProgMusJanelaTest : public ::testing::TestWithParam<TProgMusJanelaCaso>
{};

// The row is by Beto, the candidate by Ana, and the performer interval is 0, so the song rule
// alone can answer. A conflict must carry the date and hour of the row that caused it, even when
// that row is in a neighbouring day.
TEST_P(ProgMusJanelaTest, TheSameSongInsideTheHoursWindowConflicts)
{
    const TProgMusJanelaCaso &c = GetParam();
    const TProgMusRowSpec mesma{c.hora, "M", "SONG", "Beto", "Sol"};
    const TProgMusRowSpec espaco{c.slot, "U"};
    // The same song is placed in one of the three days; the other two hold nothing but headers,
    // apart from the slot in today.
    TProgMusDia hoje = progMusChoqueDiaDe(c.dia == 0 ? std::vector{mesma, espaco} : std::vector{espaco});
    TProgMusDia ontem = progMusChoqueDiaDe(c.dia == -1 ? std::vector{mesma} : std::vector<TProgMusRowSpec>{});
    TProgMusDia amanha = progMusChoqueDiaDe(c.dia == 1 ? std::vector{mesma} : std::vector<TProgMusRowSpec>{});
    TDmProgMusChoques e(progMusConfig(4, 0), {});
    const bool choca =
        e.Chocando({&hoje, progMusChoqueDia}, progMusSlot(hoje, c.slot), {&ontem, progMusChoqueDia.addDays(-1)},
                   {&amanha, progMusChoqueDia.addDays(1)}, progMusCandidata("Ana"), false);
    EXPECT_EQ(choca, c.choca);
    if (c.choca) {
        // Must stop the test on failure, because the lines below index the first conflict.
        ASSERT_EQ(e.Choques().size(), 1u);
        EXPECT_EQ(e.Choques()[0].Tipo, tcMusica);
        EXPECT_EQ(e.Choques()[0].Hora, c.hora);
        EXPECT_EQ(e.Choques()[0].Data.date(), progMusChoqueDia.addDays(c.dia));
    }
}

// Both ends of the window count. For a slot at 10 it is 6..14, so 5 and 15 are free; at 1 it
// reaches back to 1 - 4 = -3, which is 21 yesterday; at 23 it reaches 27, which is 3 tomorrow.
INSTANTIATE_TEST_SUITE_P(Casos, ProgMusJanelaTest,
                         ::testing::Values(TProgMusJanelaCaso{"Hoje06", 10, 0, 6, true},
                                           TProgMusJanelaCaso{"Hoje14", 10, 0, 14, true},
                                           TProgMusJanelaCaso{"Hoje05", 10, 0, 5, false},
                                           TProgMusJanelaCaso{"Hoje15", 10, 0, 15, false},
                                           TProgMusJanelaCaso{"OntemForaDaJanela", 10, -1, 23, false},
                                           TProgMusJanelaCaso{"UmaHoraOntem21", 1, -1, 21, true},
                                           TProgMusJanelaCaso{"UmaHoraOntem20", 1, -1, 20, false},
                                           TProgMusJanelaCaso{"VinteETresAmanha03", 23, 1, 3, true},
                                           TProgMusJanelaCaso{"VinteETresAmanha04", 23, 1, 4, false}),
                         [](const auto &caso) { return std::string(caso.param.nome); });

// With M = 4 and P = 2 around hour 10, songs are compared in 6..14 and performers in 8..12. Rows
// at 9 fall in both windows; the row at 7 is inside the first but outside the second, so its
// shared performer does not matter. The ignored profile silences the performer rule and leaves the
// song rule working.
TEST(ProgMusChoquesTest, TitlesInAnotherCaseAndPerformersWithTheirGroups)
{
    struct Caso
    {
        const char *nome;
        TProgMusRowSpec linha;
        const char *candidato;
        std::vector<TTipoChoque> tipos;
    } casos[] = {
        {"mesmo título, outro código", {9, "M", "OTHER", "Beto", "SOL"}, "Ana", {tcMusica}},
        {"intérprete entre vários", {9, "M", "X", "b", "Lua"}, "A, B", {tcInterprete}},
        {"intérprete do mesmo grupo", {9, "M", "X", "Carla", "Lua"}, "Dora", {tcInterprete}},
        {"perfil que ignora choques", {9, "M", "X", "b", "Lua", "M", "IGN"}, "B", {}},
        {"perfil que ignora choques, mesma música", {9, "M", "SONG", "b", "Lua", "M", "IGN"}, "B", {tcMusica}},
        {"fora da janela do intérprete", {7, "M", "X", "Ana", "Lua"}, "Ana", {}},
    };
    for (const Caso &c : casos) {
        TProgMusDia hoje = progMusChoqueDiaDe({c.linha, {10, "U"}});
        TProgMusDia vazio;
        // The group is written " dora " and the candidate is "Dora", so matching members has to
        // disregard case and surrounding spaces.
        TDmProgMusChoques e(progMusConfig(4, 2), {{QStringLiteral("Carla"), QStringLiteral(" dora ")}},
                            {QStringLiteral("IGN")});
        e.Chocando({&hoje, progMusChoqueDia}, progMusSlot(hoje, 10), {&vazio, {}}, {&vazio, {}},
                   progMusCandidata(c.candidato), false);
        EXPECT_EQ(progMusTipos(e), c.tipos) << c.nome;
    }
}

// The rule looks at both neighbours of the slot but reports one conflict: with a female voice on
// each side it is the one before, and the one after is named when the first is not female.
// Intervals of 0 keep the other rules quiet.
TEST(ProgMusChoquesTest, FemaleVocalsMayNotFollowEachOther)
{
    struct Caso
    {
        const char *nome;
        const char *antes, *depois;
        int choques;
        const char *interprete;
    } casos[] = {{"entre duas femininas", "F", "F", 1, "Antes"},
                 {"masculina antes, feminina depois", "M", "F", 1, "Depois"},
                 {"nenhuma feminina ao lado", "M", "M", 0, ""}};
    for (const Caso &c : casos) {
        TProgMusDia hoje = progMusChoqueDiaDe(
            {{10, "M", "A1", "Antes", "Um", c.antes}, {10, "U"}, {10, "M", "D1", "Depois", "Dois", c.depois}});
        TProgMusDia vazio;
        TProgMusConfigChoques config = progMusConfig(0, 0);
        config.choqueVocalFeminino = true;
        TDmProgMusChoques e(config, {});
        e.Chocando({&hoje, progMusChoqueDia}, progMusSlot(hoje, 10), {&vazio, {}}, {&vazio, {}},
                   progMusCandidata("Ana", "F"), false);
        ASSERT_EQ(int(e.Choques().size()), c.choques) << c.nome;
        if (c.choques) {
            EXPECT_EQ(e.Choques()[0].Tipo, tcFeminino);
            EXPECT_EQ(e.Choques()[0].MusicaInterprete, QString::fromUtf8(c.interprete));
            // This kind of conflict carries the neighbour's performer and leaves the title empty,
            // although the row has one.
            EXPECT_TRUE(e.Choques()[0].MusicaNome.isEmpty());
        }
    }
}

TEST(ProgMusChoquesTest, SongsModeCountsSongSlotsAcrossDays)
{
    // M = P = 2: the two song slots before the slot and the one after it.
    TProgMusDia ontem = progMusChoqueDiaDe({{23, "M", "Y1", "Ana", "Velha"}});
    // Going back from the slot, Um is the first song and Velha, across midnight, the second;
    // headers are not counted. Going forward, Dois is the one song in reach and Tres is already
    // outside. Titles and codes differ from the candidate's, so the matches come from the
    // performer Ana.
    TProgMusDia hoje = progMusChoqueDiaDe(
        {{0, "M", "X1", "Ana", "Um"}, {0, "U"}, {0, "M", "X2", "Ana", "Dois"}, {0, "M", "X3", "Ana", "Tres"}});
    TProgMusDia vazio;
    TProgMusConfigChoques config = progMusConfig(2, 2);
    config.tipoIntervalo = tcmMusicas;
    TDmProgMusChoques e(config, {});
    e.Chocando({&hoje, progMusChoqueDia}, progMusSlot(hoje, 0), {&ontem, progMusChoqueDia.addDays(-1)}, {&vazio, {}},
               progMusCandidata("Ana"), false);
    QStringList nomes;
    for (const TChoque &c : e.Choques())
        nomes << c.MusicaNome;
    // The order of discovery is left open, but the matcher demands exactly these three, so a title
    // reported twice would fail.
    EXPECT_THAT(nomes, ::testing::UnorderedElementsAre("Um", "Velha", "Dois"));
}

TEST(ProgMusChoquesTest, AllowedHoursOwnIntervalAndStoppingAtTheFirst)
{
    TProgMusDia ontem = progMusChoqueDiaDe({{23, "M", "X", "Ana", "Lua"}});
    TProgMusDia hoje = progMusChoqueDiaDe({{10, "U"}});
    TProgMusDia vazio;
    TProgMusCandidata m = progMusCandidata("Ana");
    // Wednesday allows hours 0..9 only.
    const QString horas = QString(10, u'X') + QString(14, u'-');
    // The mask is the fourth of seven entries and has to apply on a Wednesday, so the week is
    // counted from Sunday.
    m.horasExec = QStringList{QString(), QString(), QString(), horas, QString(), QString(), QString()};
    m.intervalo = 12;
    TProgMusConfigChoques config = progMusConfig(0, 12); // yesterday 23:00 within 12 hours of 10:00
    TDmProgMusChoques e(config, {});
    // The last play is keyed by the song's code. At 22:00 yesterday it is 12 hours before the
    // slot, exactly the candidate's interval.
    e.CarregarIntervaloParaTodasMusicas(
        {{QStringLiteral("SONG"), {TDateTime::compose(progMusChoqueDia.addDays(-1), QTime(22, 0)), {}}}});
    const TProgMusDiaRef h{&hoje, progMusChoqueDia}, o{&ontem, progMusChoqueDia.addDays(-1)},
        a{&vazio, progMusChoqueDia.addDays(1)};
    e.Chocando(h, progMusSlot(hoje, 10), o, a, m, false);
    EXPECT_EQ(progMusTipos(e), (std::vector<TTipoChoque>{tcInterprete, tcHorasExec, tcIntervalo}));
    EXPECT_EQ(e.Choques()[2].Hora, 22);
    // The same object is used again, so each call must start from an empty list; otherwise the
    // three earlier conflicts would still be there. With the last argument true the search ends at
    // the performer, the first rule to match.
    e.Chocando(h, progMusSlot(hoje, 10), o, a, m, true);
    EXPECT_EQ(progMusTipos(e), std::vector<TTipoChoque>{tcInterprete});

    // 12 hours since 22:00 yesterday: an interval of 11 passes, of 12 fails.
    TDmProgMusChoques so(progMusConfig(0, 0), {});
    so.CarregarIntervaloParaTodasMusicas(
        {{QStringLiteral("SONG"), {TDateTime::compose(progMusChoqueDia.addDays(-1), QTime(22, 0)), {}}}});
    // The forbidden hour 10 would make the next call conflict by itself, so the mask goes before
    // the interval is tested alone.
    m.horasExec.clear();
    m.intervalo = 11;
    EXPECT_FALSE(so.Chocando(h, progMusSlot(hoje, 10), o, a, m, false));
    m.intervalo = 12;
    EXPECT_TRUE(so.Chocando(h, progMusSlot(hoje, 10), o, a, m, false));
    // Today's own execution takes precedence: 3 hours away.
    TProgMusDia comEla = progMusChoqueDiaDe({{7, "M", "SONG", "Ana", "Sol"}, {10, "U"}});
    m.intervalo = 3;
    EXPECT_TRUE(so.Chocando({&comEla, progMusChoqueDia}, progMusSlot(comEla, 10), o, a, m, false));
    m.intervalo = 2;
    EXPECT_FALSE(so.Chocando({&comEla, progMusChoqueDia}, progMusSlot(comEla, 10), o, a, m, false));
    // A play today far away does not hide one late yesterday: 23:00 is an hour from 00:00.
    TProgMusDia cedo = progMusChoqueDiaDe({{0, "U"}, {22, "M", "SONG", "Ana", "Sol"}});
    // Loading again has to replace the 22:00 play, since the conflict below must report 23.
    // Today's play is 22 hours from the slot, beyond the interval of 10, and yesterday's is 1 hour
    // away.
    so.CarregarIntervaloParaTodasMusicas(
        {{QStringLiteral("SONG"), {TDateTime::compose(progMusChoqueDia.addDays(-1), QTime(23, 0)), {}}}});
    m.intervalo = 10;
    EXPECT_TRUE(so.Chocando({&cedo, progMusChoqueDia}, progMusSlot(cedo, 0), o, a, m, false));
    ASSERT_EQ(so.Choques().size(), 1u);
    EXPECT_EQ(so.Choques()[0].Data.date(), progMusChoqueDia.addDays(-1));
    EXPECT_EQ(so.Choques()[0].Hora, 23);
}

TEST(ProgMusChoquesTest, ConflictsAsTextFollowEachOtherWithoutSeparator)
{
    // The row at 9 matches by both song and performer but appears once in the text, as the same
    // song. The row at 11 shares just the performer, inside 8..12.
    TProgMusDia hoje = progMusChoqueDiaDe({{9, "M", "SONG", "Ana", "Sol"}, {10, "U"}, {11, "M", "X", "Ana", "Lua"}});
    TProgMusDia vazio;
    TDmProgMusChoques e(progMusConfig(4, 2), {});
    e.Chocando({&hoje, progMusChoqueDia}, progMusSlot(hoje, 10), {&vazio, {}}, {&vazio, {}}, progMusCandidata("Ana"),
               false);
    EXPECT_EQ(
        e.ChoquesAsString(),
        QStringLiteral("Choque mesma música 16/12/2026 9h Ana SolChoque mesmo intérprete 16/12/2026 11h Ana Lua"));
}

TEST(ProgMusChoquesTest, ADayMissingTheWindowsHeaderIsStillChecked)
{
    TProgMusDia hoje = progMusChoqueDiaDe({{7, "M", "SONG", "Ana", "Sol"}, {10, "U"}});
    // Hour 6, where the window starts, lost its header.
    hoje.erase(std::find_if(hoje.begin(), hoje.end(), [](const TProgMusLinha &l) { return l.hora == 6; }));
    TProgMusDia vazio;
    TDmProgMusChoques e(progMusConfig(4, 0), {});
    EXPECT_TRUE(e.Chocando({&hoje, progMusChoqueDia}, progMusSlot(hoje, 10), {&vazio, {}}, {&vazio, {}},
                           progMusCandidata(), false));
}

} // namespace
