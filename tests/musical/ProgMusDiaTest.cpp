// The day's rows without a window: positions after a delete, moves across hours and the rows
// that may not cross, swaps, the repair of a damaged day; the forecast with both options; the
// before-post rules; the change-event filter; the weighted draw's windows.

#include "musical/ProgMusDia.h"
#include "musical/ProgMusSorteio.h"
#include "musical/ModeloItens.h"

#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <gmock/gmock.h>

#include <set>

namespace {

// A day from one text per hour, hour 0 first: the header is implied, then one code per row
// ("UMB" is U at 1, M at 2, B at 3). Rows are named "hora:posição" as first placed.
TProgMusDia progMusDiaDe(std::initializer_list<const char *> horas)
{
    TProgMusDia dia;
    int h = 0;
    for (const char *codigos : horas) {
        TProgMusLinha cab;
        cab.id = QStringLiteral("%1:0").arg(h);
        cab.hora = h;
        cab.codigo = ProgMusCodigo::Hora;
        dia.push_back(cab);
        int p = 1;
        // The position advances with each character, so the text order is the row order. An empty
        // text leaves the hour with its header alone, and the day has just as many hours as texts,
        // not 24.
        for (const char *c = codigos; *c; ++c, ++p) {
            TProgMusLinha l;
            l.id = QStringLiteral("%1:%2").arg(h).arg(p);
            l.hora = h;
            l.posicao = p;
            l.codigo = *c;
            // Codes with a time get one inside their own hour, at minute 10 plus the position: a B
            // first in hour 1 is at 01:11. Tests that depend on the exact time set it themselves.
            if (*c == 'B' || *c == 'A' || *c == '=')
                l.horario = TDateTime::compose(QDate(2026, 12, 20), QTime(h, 10 + p));
            dia.push_back(l);
        }
        ++h;
    }
    return dia;
}

// "id@hora:posição" of every row, in order.
QStringList progMusLayout(const TProgMusDia &dia)
{
    // The id keeps the place where the row started and the part after @ tells where it is now, so
    // "0:2@0:1" is the row that began second in hour 0 and has become its first.
    QStringList out;
    for (const TProgMusLinha &l : dia)
        out << QStringLiteral("%1@%2:%3").arg(l.id).arg(l.hora).arg(l.posicao);
    return out;
}

} // namespace

// The caller erases the row first, then passes the hour and the still old position of the row
// under the cursor. After the first erase that is (0, 2), and the rows from there on close up to 1
// and 2. After the second it is the header of the next hour, so there is nothing to renumber.
TEST(ProgMusPosicoesTest, DeletingTheFirstItemRenumbersTheHourAndTheLastChangesNothing)
{
    TProgMusDia dia = progMusDiaDe({"CCC", "C"});
    dia.erase(dia.begin() + 1); // (0, 1); the cursor stands on (0, 2)
    TProgMusPosicoes::RecalcularPosicoesAfterDelete(dia, 0, 2);
    EXPECT_THAT(progMusLayout(dia), ::testing::ElementsAre("0:0@0:0", "0:2@0:1", "0:3@0:2", "1:0@1:0", "1:1@1:1"));

    // Index 2 is now 0:3, since the earlier erase moved it down from index 3.
    dia.erase(dia.begin() + 2); // the last of hour 0; the cursor stands on the header of hour 1
    TProgMusPosicoes::RecalcularPosicoesAfterDelete(dia, 1, 0);
    EXPECT_THAT(progMusLayout(dia), ::testing::ElementsAre("0:0@0:0", "0:2@0:1", "1:0@1:0", "1:1@1:1"));
}

struct TProgMusMoveCaso
{
    const char *nome;
    // The row's starting place, as named by progMusDiaDe; the test looks its index up from it.
    const char *id;
    bool paraCima;
    bool moveu;
    std::vector<const char *> layout; // the day after, when it moved
};

class ProgMusMoverTest : public ::testing::TestWithParam<TProgMusMoveCaso>
{};

// A refused move must leave the day exactly as it was; an accepted one must give the full expected
// layout, including the rows that were merely pushed along.
TEST_P(ProgMusMoverTest, MovesOnePlaceOrRefuses)
{
    const TProgMusMoveCaso &c = GetParam();
    // Hour 0: C, C; hour 1: C, B, C; hour 2: A, C.
    TProgMusDia dia = progMusDiaDe({"CC", "CBC", "AC"});
    const QStringList antes = progMusLayout(dia);
    int indice = -1;
    for (int i = 0; i < int(dia.size()); ++i)
        if (dia[std::size_t(i)].id == QString::fromLatin1(c.id))
            indice = i;
    ASSERT_GE(indice, 0);
    EXPECT_EQ(TProgMusPosicoes::MoverItem(dia, indice, c.paraCima), c.moveu);
    if (!c.moveu) {
        EXPECT_EQ(progMusLayout(dia), antes);
        return;
    }
    QStringList esperado;
    for (const char *l : c.layout)
        esperado << QString::fromLatin1(l);
    EXPECT_EQ(progMusLayout(dia), esperado);
    // MoverItem updates the index it was given, so after the move it still points at the same row.
    // A caller can therefore repeat the move without searching again.
    EXPECT_EQ(dia[std::size_t(indice)].id, QString::fromLatin1(c.id));
}

// Row 2:1 is the approximate synchronism: first in its hour, it is refused going up but may swap
// downwards with 2:2. Crossing an hour amounts to trading places with a header: 1:1 going up
// becomes 0:3 and the rest of hour 1 drops by one, while 0:2 going down becomes 1:1 and hour 1
// grows by one.
INSTANTIATE_TEST_SUITE_P(Casos, ProgMusMoverTest,
                         ::testing::Values(TProgMusMoveCaso{"PrimeiroDaHoraZeroParaCima", "0:1", true, false, {}},
                                           TProgMusMoveCaso{"Cabecalho", "1:0", false, false, {}},
                                           TProgMusMoveCaso{"BreakNaoSobeDeHora", "2:1", true, false, {}},
                                           TProgMusMoveCaso{"SincronismoNaoSobeDeHora",
                                                            "2:1",
                                                            false,
                                                            true,
                                                            {"0:0@0:0", "0:1@0:1", "0:2@0:2", "1:0@1:0", "1:1@1:1",
                                                             "1:2@1:2", "1:3@1:3", "2:0@2:0", "2:2@2:1", "2:1@2:2"}},
                                           TProgMusMoveCaso{"DentroDaHoraParaBaixo",
                                                            "1:1",
                                                            false,
                                                            true,
                                                            {"0:0@0:0", "0:1@0:1", "0:2@0:2", "1:0@1:0", "1:2@1:1",
                                                             "1:1@1:2", "1:3@1:3", "2:0@2:0", "2:1@2:1", "2:2@2:2"}},
                                           TProgMusMoveCaso{"PrimeiroSobeParaOFimDaHoraAnterior",
                                                            "1:1",
                                                            true,
                                                            true,
                                                            {"0:0@0:0", "0:1@0:1", "0:2@0:2", "1:1@0:3", "1:0@1:0",
                                                             "1:2@1:1", "1:3@1:2", "2:0@2:0", "2:1@2:1", "2:2@2:2"}},
                                           TProgMusMoveCaso{"UltimoDesceParaOInicioDaProximaHora",
                                                            "0:2",
                                                            false,
                                                            true,
                                                            {"0:0@0:0", "0:1@0:1", "1:0@1:0", "0:2@1:1", "1:1@1:2",
                                                             "1:2@1:3", "1:3@1:4", "2:0@2:0", "2:1@2:1", "2:2@2:2"}}),
                         [](const auto &caso) { return std::string(caso.param.nome); });

// A reference of the moves: each hour as its list of ids, header first. A move up inside an
// hour or down inside an hour swaps neighbours; the first item going up joins the end of the
// previous hour and the last going down becomes the first of the next, except breaks and
// approximate synchronisms, which stay in their hour.
namespace {

using TProgMusHorasModelo = std::vector<std::vector<QString>>;

// Relies on the rows of an hour being in order with the header first, because the place in the
// inner list stands for the position. The hour and position stored in the rows are not kept, so
// the model can check the renumbering independently.
TProgMusHorasModelo progMusModeloDe(const TProgMusDia &dia)
{
    TProgMusHorasModelo horas;
    for (const TProgMusLinha &l : dia) {
        if (l.hora >= int(horas.size()))
            horas.resize(std::size_t(l.hora + 1));
        horas[std::size_t(l.hora)].push_back(l.id);
    }
    return horas;
}

// Returns whether the row moved; an unknown id or a header gives false, as the search starts after
// place 0. The id must not refer to an element of horas, because rows are erased before it is
// stored again.
bool progMusModeloMover(TProgMusHorasModelo &horas, const QString &id, char codigo, bool paraCima)
{
    // The exact synchronism '=' is not in this pair, so the model would let it change hours.
    const bool fixo = codigo == 'B' || codigo == 'A';
    for (std::size_t h = 0; h < horas.size(); ++h) {
        std::vector<QString> &hora = horas[h];
        for (std::size_t k = 1; k < hora.size(); ++k) {
            if (hora[k] != id)
                continue;
            if (paraCima) {
                if (k > 1) {
                    std::swap(hora[k], hora[k - 1]);
                    return true;
                }
                // Tested before the hour above is touched, since hour 0 has none and h - 1 would
                // wrap around.
                if (h == 0 || fixo)
                    return false;
                // Here k is 1, so the row stands right after the header. It joins the previous
                // hour at the end, which keeps the playing order of the day unchanged except for
                // the header it passed.
                hora.erase(hora.begin() + 1);
                horas[h - 1].push_back(id);
                return true;
            }
            if (k + 1 < hora.size()) {
                std::swap(hora[k], hora[k + 1]);
                return true;
            }
            // The last hour has no next one to receive the row, whatever its code.
            if (h + 1 >= horas.size() || fixo)
                return false;
            hora.pop_back();
            // Place 1, right below the header, which means the receiving hour must already have
            // its header; progMusDiaDe gives one to each hour it builds.
            horas[h + 1].insert(horas[h + 1].begin() + 1, id);
            return true;
        }
    }
    return false;
}

} // namespace

// Rows can travel through several hours over the passes. Going up, 2:1 first joins the empty hour
// 1 as its only item; that leaves the break 2:2 first in hour 2, where it is refused.
TEST(ProgMusPosicoesTest, EveryMoveOfADayMatchesTheModelOfPositions)
{
    // Hours with one item, none, a break last and first, an approximate synchronism first, and
    // long runs, so that every move meets its neighbours at every place.
    const TProgMusDia inicial = progMusDiaDe({"CMUC", "", "MB", "BCCUM", "AMC", "U", "CCCCCCCC", "MC"});
    // The ids are taken once from the starting day, so the order of the moves stays fixed while
    // the rows change places.
    std::vector<QString> ids;
    for (const TProgMusLinha &l : inicial)
        ids.push_back(l.id);
    for (const bool paraCima : {true, false}) {
        // Each row moved in turn, then the same row again from where it landed, on one day that
        // keeps changing: the model and the day must agree after every step.
        TProgMusDia dia = inicial;
        TProgMusHorasModelo modelo = progMusModeloDe(dia);
        for (int volta = 0; volta < 3; ++volta) {
            for (const QString &id : ids) {
                // The index is searched again for each row, as earlier moves may have shifted it.
                int indice = -1;
                char codigo = 0;
                for (int i = 0; i < int(dia.size()); ++i)
                    if (dia[std::size_t(i)].id == id) {
                        indice = i;
                        codigo = dia[std::size_t(i)].codigo;
                    }
                ASSERT_GE(indice, 0) << id.toStdString();
                // Headers are expected to be refused, and the model is then not asked. Otherwise
                // the model moves first and its answer is compared with the day's.
                const bool esperado = codigo != 'H' && progMusModeloMover(modelo, id, codigo, paraCima);
                const bool moveu = TProgMusPosicoes::MoverItem(dia, indice, paraCima);
                // Names the row, the direction and the pass in a failure, which the loops would
                // otherwise hide.
                SCOPED_TRACE(QStringLiteral("%1 %2 volta %3")
                                 .arg(id, paraCima ? "para cima" : "para baixo")
                                 .arg(volta)
                                 .toStdString());
                EXPECT_EQ(moveu, esperado);
                if (moveu) {
                    EXPECT_EQ(dia[std::size_t(indice)].id, id);
                }
                // The day as the model has it: every hour its header at 0, then 1..n in order.
                QStringList esperadoLayout;
                for (std::size_t h = 0; h < modelo.size(); ++h)
                    for (std::size_t p = 0; p < modelo[h].size(); ++p)
                        esperadoLayout << QStringLiteral("%1@%2:%3").arg(modelo[h][p]).arg(h).arg(p);
                // Stops at the first difference, because later steps would start from two
                // different days and fail for no reason of their own.
                ASSERT_EQ(progMusLayout(dia), esperadoLayout);
            }
        }
    }
}

TEST(ProgMusPosicoesTest, BreaksAndApproximateSynchronismsStayInTheirHour)
{
    // B last of hour 1 going down, A first of hour 2 going up.
    TProgMusDia dia = progMusDiaDe({"C", "CB", "AC"});
    int b = TProgMusPosicoes::Localizar(dia, 1, 2), a = TProgMusPosicoes::Localizar(dia, 2, 1);
    EXPECT_FALSE(TProgMusPosicoes::MoverItem(dia, b, false));
    EXPECT_FALSE(TProgMusPosicoes::MoverItem(dia, a, true));
}

// One place is given as hour and position, the other as an index. The two rows trade hour,
// position and place in the vector, and the rows between them keep their numbers.
TEST(ProgMusPosicoesTest, SwapExchangesTwoPlacesAcrossHours)
{
    TProgMusDia dia = progMusDiaDe({"CC", "C"});
    TProgMusPosicoes::TrocarPosicao(dia, 0, 1, TProgMusPosicoes::Localizar(dia, 1, 1));
    EXPECT_THAT(progMusLayout(dia), ::testing::ElementsAre("0:0@0:0", "1:1@0:1", "0:2@0:2", "1:0@1:0", "0:1@1:1"));
}

TEST(ProgMusPosicoesTest, RepairGivesEveryHourOneHeaderAndClosesGaps)
{
    TProgMusDia dia = progMusDiaDe({"CC", "C", "C"});
    dia[1].posicao = 5; // a gap in hour 0
    // The copy goes to the end of the vector, which leaves the indexes used in the next lines
    // valid. The steps depend on their order: index 4 is 1:1 and index 5 the header of hour 2
    // until that one is erased.
    TProgMusLinha dup = dia[3]; // a second header of hour 1
    dup.id = QStringLiteral("dup");
    dup.posicao = 0;
    dia.push_back(dup);
    dia[4].posicao = 0; // a comment at position 0 of hour 1
    dia.erase(dia.begin() + 5); // hour 2 without its header
    TProgMusPosicoes::VerificarHorasPosicoes(dia);
    // One header for each of the 24 hours plus the four comments: the second header of hour 1 is
    // dropped, the lost one of hour 2 is created, and no item disappears.
    ASSERT_EQ(dia.size(), 24u + 4u);
    int cabecalhos = 0;
    for (int h = 0; h < 24; ++h) {
        const int i = TProgMusPosicoes::Localizar(dia, h, 0);
        ASSERT_GE(i, 0) << h;
        EXPECT_EQ(dia[std::size_t(i)].codigo, ProgMusCodigo::Hora);
        // From the header on, the rows of the same hour must follow directly and count 1, 2, 3
        // without gaps; the walk ends at the next hour or at the end of the day.
        for (int p = 1; i + p < int(dia.size()) && dia[std::size_t(i + p)].hora == h; ++p)
            EXPECT_EQ(dia[std::size_t(i + p)].posicao, p);
    }
    for (const TProgMusLinha &l : dia)
        cabecalhos += l.codigo == ProgMusCodigo::Hora ? 1 : 0;
    EXPECT_EQ(cabecalhos, 24);
    // The comment that shared position 0 with the header must end up right behind it, as position
    // 1.
    EXPECT_EQ(TProgMusPosicoes::Localizar(dia, 1, 1), TProgMusPosicoes::Localizar(dia, 1, 0) + 1);
}

// The row found at the position moves up by the amount asked: 0:2 goes from 2 to 5 and leaves 2, 3
// and 4 free for new rows. Position 9 does not exist, so the second call just closes the gap left
// by the first.
TEST(ProgMusPosicoesTest, OpeningAPositionMakesRoomOnlyWhereTheRowExists)
{
    TProgMusDia dia = progMusDiaDe({"CC"});
    TProgMusPosicoes::AbrirPosicao(dia, 0, 2, 3);
    EXPECT_THAT(progMusLayout(dia), ::testing::ElementsAre("0:0@0:0", "0:1@0:1", "0:2@0:5"));
    TProgMusPosicoes::AbrirPosicao(dia, 0, 9, 1); // renumbers, nothing opens
    EXPECT_THAT(progMusLayout(dia), ::testing::ElementsAre("0:0@0:0", "0:1@0:1", "0:2@0:2"));
}

class ProgMusPrevisaoTest : public ::testing::Test
{
protected:
    // With one unit per second the durations below are plain seconds, and ten o'clock is 10 * 3600
    // = 36000.
    void SetUp() override { TTimeFormat::DefinirUnidadesPorSegundo(1); }
    // Hour 10: song 100 s, break at 10:11 of planned 30 s and no commercial time, song 50 s,
    // approximate synchronism at 10:03, song 20 s.
    static TProgMusDia dia()
    {
        TProgMusDia d;
        const auto add = [&](int p, char c, std::int64_t tempo, QTime horario = {}) {
            TProgMusLinha l;
            l.hora = 10;
            l.posicao = p;
            l.codigo = c;
            l.musicaId = c == 'M' ? QStringLiteral("m") : QString();
            l.arquivoTempo = tempo;
            // The planned time is set for the break alone, while its arquivoTempo is 0; this is
            // what makes the forecast fall back on 30.
            l.tempo = c == 'B' ? 30 : 0;
            if (horario.isValid())
                l.horario = TDateTime::compose(QDate(2026, 12, 20), horario);
            d.push_back(l);
        };
        // The positions run without gaps from the header, so in these tests d[n] is the row at
        // position n.
        add(0, 'H', 0);
        add(1, 'M', 100);
        add(2, 'B', 0, QTime(10, 11));
        add(3, 'M', 50);
        add(4, 'A', 0, QTime(10, 3));
        add(5, 'M', 20);
        add(6, 'A', 0, QTime(10, 59));
        return d;
    }
};

// Each row starts where the one before ends: 0, then 100 after the song, 130 after the break, 180
// after the second song. The synchronism at 10:03 is second 36180, later than 180, so nothing is
// pulled back.
TEST_F(ProgMusPrevisaoTest, TheForecastRunsFromMidnightAndAnEarlierSynchronismPullsItBack)
{
    TProgMusDia d = dia();
    TProgMusPrevisao::CalcularDiaTodo(d, {});
    // The day's first row starts at 0, so both synchronisms lie later and leave it alone; the
    // break without commercial time counts its planned 30 s.
    EXPECT_EQ(d[1].previsao, 0);
    EXPECT_EQ(d[2].previsao, 100);
    EXPECT_EQ(d[2].tempoCalc, 30);
    EXPECT_EQ(d[3].previsao, 130);
    EXPECT_EQ(d[5].previsao, 180);
    // The header sums its hour: 100 + 30 + 50 + 20 = 200.
    EXPECT_EQ(d[0].tempoCalc, 200);
    EXPECT_EQ(d[0].descricaoCalc, QStringLiteral("Hora 10 » 3 músicas"));
    EXPECT_EQ(d[2].descricaoCalc, QStringLiteral("Break 10:11:00"));
    EXPECT_EQ(d[4].descricaoCalc, QStringLiteral("Sincronismo Aproximado 10:03:00"));
}

// The first option sets blocks to zero, the second aligns them to their times. Aligned, the hour
// starts at 36000 and the break jumps ahead to 36660; the song after it ends at 36740, which is
// past the synchronism at 36180, so the forecast returns there. The last song then ends at 36200,
// before 10:59, and that synchronism changes nothing.
TEST_F(ProgMusPrevisaoTest, AlignedBlocksStartAtTheirTimesAndZeroedBlocksAtZero)
{
    TProgMusDia d = dia();
    TProgMusPrevisao::CalcularDiaTodo(d, {false, true});
    const std::int64_t dez = 10 * 3600;
    EXPECT_EQ(d[0].previsao, dez);
    EXPECT_EQ(d[2].previsao, dez + 11 * 60); // the break at its time
    EXPECT_EQ(d[3].previsao, dez + 11 * 60 + 30);
    EXPECT_EQ(d[4].previsao, dez + 3 * 60); // the synchronism at 10:03 pulls it back
    EXPECT_EQ(d[5].previsao, dez + 3 * 60);
    EXPECT_EQ(d[6].previsao, dez + 3 * 60 + 20); // a later one leaves it

    // The same day is calculated again, so the earlier results must be overwritten. Zeroed, the
    // break starts at 0 rather than after the first song, and the next song at 30.
    TProgMusPrevisao::CalcularDiaTodo(d, {true, false});
    EXPECT_EQ(d[0].previsao, 0);
    EXPECT_EQ(d[2].previsao, 0);
    EXPECT_EQ(d[3].previsao, 30);
}

TEST(ProgMusValidacaoTest, TimesHoursDuplicatesSynchronismsAndThePast)
{
    const QDate dia(2026, 12, 20);
    const TProgMusRegras regras{false, dia};
    TProgMusDia d = progMusDiaDe({"", "="});
    // Index 2 is the exact synchronism, after the headers of hours 0 and 1. Its time is moved to
    // 01:30 so that the rows below can collide with it.
    d[2].horario = TDateTime::compose(dia, QTime(1, 30));
    // Returns the refusal's message, or an empty text when the row is accepted. The row comes in
    // by value, so whatever the check does to it cannot reach the next case.
    const auto mensagem = [&](TProgMusLinha l, bool inserindo, const QDate &data) {
        try {
            TProgMusValidacao::AntesGravar(l, inserindo, d, data, regras);
            return QString();
        } catch (const EValidationError &e) {
            return e.message();
        }
    };
    TProgMusLinha l;
    l.id = QStringLiteral("novo");
    l.hora = 0;
    l.codigo = 'B';
    l.horario = TDateTime::compose(dia, QTime(1, 15));
    EXPECT_EQ(mensagem(l, true, dia), QStringLiteral("Você não pode inserir um item com horário 01:15:00 na hora 0!"));
    l.hora = 1;
    // The time now fits hour 1, so the hour check passes and the collision with the existing exact
    // synchronism decides. With the code '=' at the same time the row is a duplicate, which has
    // its own message.
    l.codigo = 'A';
    l.horario = TDateTime::compose(dia, QTime(1, 30));
    EXPECT_EQ(mensagem(l, true, dia), QStringLiteral("Já existe um Sincronismo Exato nesse horário \"01:30:00\""));
    l.codigo = '=';
    EXPECT_EQ(mensagem(l, true, dia), QStringLiteral("Item já cadastrado!"));
    // A comment without a time has nothing to collide with, so what remains is the date: the day
    // before the one in the rules is refused, and that day itself is accepted.
    l.codigo = 'C';
    l.horario.reset();
    EXPECT_EQ(mensagem(l, true, dia.addDays(-1)), QStringLiteral("Você não pode alterar uma programação no passado!"));
    EXPECT_EQ(mensagem(l, true, dia), QString());
    // Row 0 is an hour's header, which may not be deleted even on a day that is open to changes.
    EXPECT_THROW(TProgMusValidacao::AntesExcluir(d[0], dia, regras), EValidationError);
}

TEST(ProgMusEventoTest, OnlyAnotherUsersChangeOfTheOpenDayIsAccepted)
{
    const QDate dia(2026, 12, 20);
    // Events carry the date as a day number, so the cases build it from the same conversion.
    const QString serial = QString::number(TDateTime::fromDate(dia).days());
    // Each refused case differs from an acceptable event in one field, so the reason given can
    // come from that field alone. The first case writes the provider in lower case and must still
    // pass; a date that is not a number counts as another date.
    struct Caso
    {
        QString texto;
        const char *motivo;
    } casos[] = {
        {QStringLiteral("Empresa=E1,Provider=progmusical,Data=%1,Usuario=U2").arg(serial), "ACEITO"},
        {QStringLiteral("Empresa=E1,Provider=ProgComercial,Data=%1,Usuario=U2").arg(serial),
         "Ignorado: Provider diferente"},
        {QStringLiteral("Empresa=E1,Provider=ProgMusical,Data=%1,Usuario=U2").arg(serial.toInt() + 1),
         "Ignorado: Data diferente"},
        {QStringLiteral("Empresa=E1,Provider=ProgMusical,Data=x,Usuario=U2"), "Ignorado: Data diferente"},
        {QStringLiteral("Empresa=E2,Provider=ProgMusical,Data=%1,Usuario=U2").arg(serial),
         "Ignorado: Empresa diferente"},
        {QStringLiteral("Empresa=E1,Provider=ProgMusical,Data=%1,Usuario=U1").arg(serial), "Ignorado: Mesmo usuário"},
    };
    for (const Caso &c : casos) {
        QString motivo;
        // The return value and the reason must agree: true goes with ACEITO, false with one of the
        // other texts.
        EXPECT_EQ(ProgMusAceitarEvento(c.texto, dia, QStringLiteral("E1"), QStringLiteral("U1"), &motivo),
                  QByteArray(c.motivo) == "ACEITO")
            << c.texto.toStdString();
        EXPECT_EQ(motivo, QString::fromUtf8(c.motivo));
    }
}

TEST(ProgMusSorteioTest, TheWindowOfTheExamplesAndItsWidening)
{
    // A fixed seed makes a failure repeatable, but the checks do not lean on particular draws:
    // they test ranges, or positions that are the last ones left.
    std::mt19937 aleatorio(7);
    struct Caso
    {
        // The final windows fit half the songs, rounded up, for 1, 2 and 29, and a tenth for 30
        // and 100. Hence the drop from 15 to 3 between 29 and 30 songs.
        int n, janela;
    } casos[] = {{1, 1}, {2, 1}, {29, 15}, {30, 3}, {100, 10}};
    for (const Caso &c : casos) {
        TProgMusSorteio s(c.n, aleatorio);
        EXPECT_EQ(s.PosicaoFinal(), c.janela) << c.n;
        EXPECT_GE(s.Posicao(), 1);
        EXPECT_LE(s.Posicao(), c.janela);
    }
    TProgMusSorteio um(1, aleatorio);
    // With its one song in conflict there is nothing left to draw, and -1 says so. Two songs start
    // with a window of 1, so the conflict widens it to 2, where 2 is the single position not yet
    // tried.
    um.RegistrarChoque();
    EXPECT_EQ(um.Posicao(), -1);
    TProgMusSorteio dois(2, aleatorio);
    dois.RegistrarChoque();
    EXPECT_EQ(dois.PosicaoFinal(), 2);
    EXPECT_EQ(dois.Posicao(), 2);
    EXPECT_EQ(TProgMusSorteio(0, aleatorio).Posicao(), -1);

    // 30: after 1, 2, 3 the redraws lower F to 9, 8 (still 3) and 7 (4).
    TProgMusSorteio trinta(30, aleatorio);
    std::set<int> vistos;
    // The window is 30 / 10 = 3 until its three positions have conflicted. Then 30 / 9 and 30 / 8
    // still give 3, and 30 / 7 gives 4, so 4 is the one position left and the result does not
    // depend on chance.
    while (trinta.Posicao() != -1 && trinta.Posicao() <= 3 && vistos.size() < 3) {
        vistos.insert(trinta.Posicao());
        trinta.RegistrarChoque();
    }
    EXPECT_EQ(trinta.PosicaoFinal(), 4);
    EXPECT_EQ(trinta.Posicao(), 4);

    // 100: after 1..10, draws fall in 1..11.
    TProgMusSorteio cem(100, aleatorio);
    std::set<int> chocados;
    while (chocados.size() < 10) {
        // Until the ten positions have conflicted, the draw must stay inside the first window.
        // Once they have, 100 / 9 gives 11, and 11 is the one not yet tried.
        ASSERT_LE(cem.Posicao(), 10);
        chocados.insert(cem.Posicao());
        cem.RegistrarChoque();
    }
    EXPECT_EQ(cem.PosicaoFinal(), 11);
    EXPECT_EQ(cem.Posicao(), 11);
}

TEST(ProgMusListaTest, SongsInForceOnADay)
{
    const QDate fim(2026, 12, 20);
    // The first date is where a song starts to count and the second where it ends, both included:
    // a is still in force on its last day and d begins the day after. An empty date sets no limit.
    // The flag on c keeps it out on both days, and the list order is preserved.
    std::vector<TProgMusItemLista> lista{{QStringLiteral("a"), {}, {}, 1, {}, fim, false},
                                         {QStringLiteral("b"), {}, {}, 1, {}, {}, false},
                                         {QStringLiteral("c"), {}, {}, 1, {}, {}, true},
                                         {QStringLiteral("d"), {}, {}, 1, fim.addDays(1), {}, false}};
    const auto codigos = [](const std::vector<TProgMusItemLista> &l) {
        QStringList out;
        for (const auto &i : l)
            out << i.musicaId;
        return out;
    };
    EXPECT_THAT(codigos(ProgMusListaFiltrar(lista, fim)), ::testing::ElementsAre("a", "b"));
    EXPECT_THAT(codigos(ProgMusListaFiltrar(lista, fim.addDays(1))), ::testing::ElementsAre("b", "d"));
}

namespace {
// What valor holds depends on the code: a time as text for a break, the wording itself for a
// comment.
ModeloItens::TNovoItem modeloNovo(char codigo, const QString &valor, const QString &dado = {})
{
    ModeloItens::TNovoItem n;
    n.codigo = codigo;
    n.valor = valor;
    n.dado = dado;
    return n;
}
} // namespace

TEST(ModeloItensTest, NewItemsGoAboveTheSelectionOrAtTheEndOfTheHourBefore)
{
    // Hours 0..10, hour 9 with two comments.
    TProgMusDia m = progMusDiaDe({"", "", "", "", "", "", "", "", "", "CC", ""});
    // With the header of hour 10 selected, new items join the end of hour 9, after its two
    // comments. The three slots get 3, 4 and 5, and atual is moved to the last of them.
    int atual = TProgMusPosicoes::Localizar(m, 10, 0);
    ModeloItens::Inserir(m, atual, modeloNovo('U', QStringLiteral("P"), QStringLiteral("Pop")), 3);
    QStringList hora9;
    for (const TProgMusLinha &l : m)
        if (l.hora == 9)
            hora9 << QStringLiteral("%1%2").arg(QLatin1Char(l.codigo)).arg(l.posicao);
    EXPECT_THAT(hora9, ::testing::ElementsAre("H0", "C1", "C2", "U3", "U4", "U5"));
    EXPECT_EQ(m[std::size_t(atual)].posicao, 5);

    // Hour 0 has no hour before it, so with its header selected the item goes right below it, at
    // position 1.
    atual = 0;
    ModeloItens::Inserir(m, atual, modeloNovo('C', QStringLiteral("Abertura")));
    EXPECT_EQ(m[std::size_t(atual)].hora, 0);
    EXPECT_EQ(m[std::size_t(atual)].posicao, 1);

    // Above a selected item: it moves one place down.
    atual = TProgMusPosicoes::Localizar(m, 9, 2);
    ModeloItens::Inserir(m, atual, modeloNovo('L', QStringLiteral("Bom dia")));
    EXPECT_EQ(m[std::size_t(atual)].posicao, 2);
    // The comment named 9:2 was at position 2; the new row took that place and pushed it to 3.
    EXPECT_EQ(m[std::size_t(TProgMusPosicoes::Localizar(m, 9, 3))].id, QStringLiteral("9:2"));

    // A break at 10:15 into hour 9 is refused and leaves the model as it was.
    const TProgMusDia antes = m;
    // The header of hour 10 is selected, so the break would land at the end of hour 9, where a
    // time of 10:15 does not belong.
    atual = TProgMusPosicoes::Localizar(m, 10, 0);
    EXPECT_THROW(ModeloItens::Inserir(m, atual, modeloNovo('B', QStringLiteral("10:15:00"))), EValidationError);
    EXPECT_EQ(progMusLayout(m), progMusLayout(antes));
}

TEST(ModeloItensTest, PastedItemsKeepTheirCopiedOrderAndOnlySongsSlotsAndProgramItemsAreCopied)
{
    TProgMusDia m = progMusDiaDe({"MUICB", "C"});
    // Each of the three rows gets the reference its code works with: a song, a profile and a
    // program item.
    m[1].musicaId = QStringLiteral("m1");
    m[2].perfil = QStringLiteral("p1");
    m[3].itemId = QStringLiteral("i1");
    // Indexes 1 to 5 are M, U, I, C and B; the comment and the break are left out, so three
    // remain.
    const auto copiados = ModeloItens::Copiar(m, {1, 2, 3, 4, 5});
    ASSERT_EQ(copiados.size(), 3u);
    int atual = TProgMusPosicoes::Localizar(m, 1, 1);
    ModeloItens::Colar(m, atual, copiados);
    QStringList hora1;
    for (const TProgMusLinha &l : m)
        if (l.hora == 1)
            hora1 << QStringLiteral("%1%2").arg(QLatin1Char(l.codigo)).arg(l.posicao);
    EXPECT_THAT(hora1, ::testing::ElementsAre("H0", "M1", "U2", "I3", "C4"));
}
