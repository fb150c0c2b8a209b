// Insertions, their lists and the breaks and day of the commercial schedule, without a window:
// the spreading by title and client, the colours, the read-only rule at fixed instants, the
// branch rule, the network-break log, expected times and the held-back notifications.

#include "comercial/BreakCom.h"
#include "comercial/Insercao.h"
#include "comercial/ProgCom.h"

#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace insercaoteste {

// The fixed day of these tests. The clocks built below return it, and past or future days are
// taken from it with addDays, so no result depends on when the tests run.
const QDate Hoje(2026, 12, 17);

// Builds settings whose clock stands still. The lambda holds a copy of hora, so it stays valid
// after this function returns, and whatever asks Agora sees the same instant for the whole test.
TProgComAmbiente ambienteAs(const QTime &hora, bool semBreaks = false, bool retroativa = false)
{
    TProgComAmbiente a;
    a.ProgramacaoSemBreaks = semBreaks;
    a.ProgramarComDataRetroativa = retroativa;
    a.Agora = [hora] { return QDateTime(Hoje, hora); };
    return a;
}

// The result depends on the units per second in force at the moment of the call, so a test that
// changes the rate must do so before it calls this.
std::int64_t hhmm(int h, int m, int s = 0)
{
    return TTimeFormat::DateTimeToFrames(QTime(h, m, s));
}

// Returns a heap object that nothing here deletes: each caller passes it on to a list or a break.
// It has no ID, which marks it as not yet saved. Titulo repeats TituloID, so the same short text
// serves for order checks and for log lines.
TInsercao *nova(const char *titulo, const char *cliente = "", std::int64_t tempo = 30)
{
    auto *i = new TInsercao;
    i->TituloID = QString::fromLatin1(titulo);
    i->ClienteID = QString::fromLatin1(cliente);
    i->Titulo = QString::fromLatin1(titulo);
    i->Tempo = tempo;
    return i;
}

// Joins the title IDs without a separator so that an order can be compared as one string. An
// insertion with an empty TituloID leaves no trace in it.
QString ordemDosTitulos(const TInsercaoList &l)
{
    QString s;
    for (const TInsercao *i : l)
        s += i->TituloID;
    return s;
}

// Counts how often it is told of a change. The tests compare the count before and after a step to
// see whether that step notified, and how many times.
class Observador : public TObserver
{
public:
    int vezes = 0;
    void Update(TObservavel *) override { ++vezes; }
};

} // namespace insercaoteste

using namespace insercaoteste;

class InsercaoBreak : public ::testing::Test
{
protected:
    // The rate is shared static state and some tests raise it to 25, so it is set back to 1 before
    // each test. At this rate a Tempo of 30 is thirty seconds.
    void SetUp() override { TTimeFormat::DefinirUnidadesPorSegundo(1); }
};

TEST_F(InsercaoBreak, SpreadingPutsTheSmallestGroupFirstAndStepsTheOthersOverTheList)
{
    TInsercaoList l(true);
    // Groups in first-appearance order A (1), B (2), C (6); keys compare without letter case.
    for (const char *t : {"A", "C", "B", "C", "C", "c", "b", "C", "C"})
        l.Add(nova(t));
    l.DistribuirPorTituloID();
    // B lands at indexes 2 and 5 and A at the end, with two C before each of them. The text is
    // raised to capitals first because "c" and "b" belong to the same groups as "C" and "B", and
    // which member of a group comes first is not part of the check.
    EXPECT_EQ(ordemDosTitulos(l).toUpper(), QStringLiteral("CCBCCBCCA"));

    // Three titles of one client form a single group. There is nothing to spread it between, so
    // the order must come out unchanged.
    TInsercaoList um(true);
    for (const char *t : {"x1", "x2", "x3"}) {
        TInsercao *i = nova(t, "K");
        um.Add(i);
    }
    QStringList log;
    um.DistribuirPorClienteID(&log);
    EXPECT_EQ(ordemDosTitulos(um), QStringLiteral("x1x2x3"));
    // The log opens with the client and the size of its group, then has one line per insertion in
    // list order.
    EXPECT_EQ(log, (QStringList{QStringLiteral("Quatidade da associação: K é 3"), QStringLiteral("Associação: K - x1"),
                                QStringLiteral("Associação: K - x2"), QStringLiteral("Associação: K - x3")}));
    // An empty list with no log passed must be accepted and stay empty.
    TInsercaoList vazia(true);
    vazia.DistribuirPorClienteID();
    EXPECT_EQ(vazia.Count(), 0);
}

TEST_F(InsercaoBreak, BackgroundColourPrecedenceAndKindNames)
{
    // Each row sets kind, place, live flag and whether a colour is assigned, then gives the colour
    // expected. A contract insertion is coloured at the opening and closing places but white when
    // free, while one without a contract is white even at the opening.
    struct Caso
    {
        TTipoInsercao tipo;
        TOrdemNoBreak ordem;
        bool aoVivo;
        bool atribuida;
        std::uint32_t cor;
    } casos[] = {
        {tiVinhetaAbre, onbAbre, true, false, 0x0080FFFF}, // live wins over the vignette colour
        {tiVinhetaAbre, onbAbre, true, true, 0x00123456}, // an assigned colour wins over both
        {tiContrato, onbAbre, false, false, 0x009EFCA0},      {tiContrato, onbFecha, false, false, 0x009EFCA0},
        {tiContrato, onbLivre, false, false, 0x00FFFFFF},     {tiSemContrato, onbAbre, false, false, 0x00FFFFFF},
        {tiVinhetaIntra, onbLivre, false, false, 0x00FFD7D7}, {tiVinhetaFecha, onbFecha, false, false, 0x00FFD7D7},
    };
    // A new insertion per row keeps an assigned colour from reaching the next row. AoVivo and
    // Posicionamento are set after SetTipo, so CorFundo has to take their current values into
    // account: a colour settled inside SetTipo would fail the first row.
    for (const Caso &c : casos) {
        TInsercao i;
        i.SetTipo(c.tipo);
        i.Posicionamento = c.ordem;
        i.AoVivo = c.aoVivo;
        if (c.atribuida)
            i.SetCorFundo(0x00123456);
        EXPECT_EQ(i.CorFundo(), c.cor) << int(c.tipo) << " " << int(c.ordem);
    }
    // The same vignette kind twice keeps a name written in between.
    TInsercao v;
    // Setting a vignette kind also writes that kind's fixed text into ClienteNome.
    v.SetTipo(tiVinhetaFecha);
    EXPECT_EQ(v.ClienteNome, QStringLiteral("Vinheta Fecha Break"));
    v.ClienteNome = QStringLiteral("Outra");
    v.SetTipo(tiVinhetaFecha);
    EXPECT_EQ(v.ClienteNome, QStringLiteral("Outra"));
    // Going from a vignette to a contract does not touch the name either, so "Outra" survives.
    v.SetTipo(tiContrato);
    EXPECT_EQ(v.ClienteNome, QStringLiteral("Outra"));
}

TEST_F(InsercaoBreak, AssignMakesANewUnsavedInsertionAndAssociatedTimeCountsPerLink)
{
    TInsercao a;
    a.ID = QStringLiteral("{stored}");
    a.TituloID = QStringLiteral("T");
    a.ClienteID = QStringLiteral("C");
    a.Ramo2ID = QStringLiteral("R2");
    a.Tempo = 30;
    a.Locutor().SetCodigo(QStringLiteral("L"));
    a.Locutor().SetSexo(QStringLiteral("F"));
    a.SetTipo(tiVinhetaIntra);
    TInsercao b;
    // Assign copies the title, kind and announcer but leaves ID, client and second branch empty.
    // With an empty ID the copy counts as unsaved, so it cannot stand for the stored record it
    // came from.
    b.Assign(a);
    EXPECT_TRUE(b.ID.isEmpty());
    EXPECT_TRUE(b.ClienteID.isEmpty());
    EXPECT_TRUE(b.Ramo2ID.isEmpty());
    EXPECT_EQ(b.TituloID, QStringLiteral("T"));
    EXPECT_EQ(b.Tipo(), tiVinhetaIntra);
    EXPECT_EQ(b.Locutor().Sexo(), QStringLiteral("F"));

    TInsercaoList l(true);
    TInsercao *x = nova("x", "", 10), *y = nova("y", "", 20), *z = nova("z", "", 5);
    l.Add(x);
    l.Add(y);
    l.Add(z);
    // Two insertions point to the same associated one. Its time counts once for its own place in
    // the list and once more for each link: 10 + 20 + 5 for the three, then 5 for x and 5 for y,
    // 45 in all.
    x->InsercaoAssociada = z;
    y->InsercaoAssociada = z;
    EXPECT_EQ(l.ObterTempoOcupado(), 10 + 20 + 5 + 5 + 5);

    // A sex outside "M", "F" and empty is refused and the old value stays.
    try {
        a.Locutor().SetSexo(QStringLiteral("X"));
        ADD_FAILURE();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sexo inválido: X"));
    }
    // The check comes before the assignment: after the refusal the announcer still has the "F" set
    // at the start.
    EXPECT_EQ(a.Locutor().Sexo(), QStringLiteral("F"));
    // Extracting an insertion the list does not hold is a programming error.
    TInsercao fora;
    // The stray insertion lives on the stack and was never added, so Extract must throw and not
    // hand it back.
    EXPECT_THROW(l.Extract(&fora), EAssertionFailed);
}

TEST_F(InsercaoBreak, PlaceLettersAndBranchRuleTexts)
{
    const struct
    {
        const char *letra;
        TOrdemNoBreak ordem;
    } letras[] = {{"A", onbAbre}, {"L", onbLivre}, {"F", onbFecha}, {"N", onbAntes}, {"D", onbDepois}};
    // Each letter is converted in both directions, so the two overloads of Posicionamento must
    // stay exact inverses for these five places.
    for (const auto &l : letras) {
        EXPECT_EQ(TOPECUtils::Posicionamento(QString::fromLatin1(l.letra)), l.ordem);
        EXPECT_EQ(TOPECUtils::Posicionamento(int(l.ordem)), QString::fromLatin1(l.letra));
    }
    // Input outside the table falls back to the free place: an unknown letter, a null string and,
    // in the other direction, the number 9, which gives "L".
    EXPECT_EQ(TOPECUtils::Posicionamento(QStringLiteral("X")), onbLivre);
    EXPECT_EQ(TOPECUtils::Posicionamento(QString()), onbLivre);
    EXPECT_EQ(TOPECUtils::Posicionamento(9), QStringLiteral("L"));
    EXPECT_EQ(TChoqueRamo::Descricao(rcrPermitirJuntos), QStringLiteral("Permitir no mesmo break, inclusive juntos"));
    EXPECT_EQ(TChoqueRamo::Descricao(rcrNaoPermitir), QStringLiteral("Não permitir no mesmo break"));
    // A number that is no known rule gives a marker text and not an exception.
    EXPECT_EQ(TChoqueRamo::Descricao(7), QStringLiteral("<Choque não identificado>"));
    // An empty rule text means that the same branch is allowed if kept apart, which is neither the
    // loosest nor the strictest rule. The text "2" reads as the rule that forbids it.
    EXPECT_EQ(TChoqueRamo::DeTexto(QString()), rcrPermitirSeparado);
    EXPECT_EQ(TChoqueRamo::DeTexto(QStringLiteral("2")), rcrNaoPermitir);
}

TEST_F(InsercaoBreak, ReadOnlyRuleAtFixedInstants)
{
    // The clock stands at 10:00. With breaks, the start time decides: 9:59 is closed and 10:00
    // still open. Without breaks, only the day decides: today's break at 00:00 stays open although
    // its start has passed, while yesterday's is closed. Retroactive scheduling opens both today's
    // 9:59 and yesterday's 9:00.
    struct Caso
    {
        int diasDeHoje;
        int h, m;
        bool semBreaks, retroativa;
        bool somenteLeitura;
    } casos[] = {
        {0, 9, 59, false, false, true},   {0, 10, 0, false, false, false}, {0, 9, 59, false, true, false},
        {-1, 23, 59, false, false, true}, {-1, 0, 0, true, false, true},   {1, 0, 0, false, false, false},
        {0, 0, 0, true, false, false},    {-1, 9, 0, false, true, false},
    };
    for (const Caso &c : casos) {
        const TProgComAmbiente a = ambienteAs(QTime(10, 0), c.semBreaks, c.retroativa);
        TBreakCom bk(Hoje.addDays(c.diasDeHoje), hhmm(c.h, c.m), a);
        EXPECT_EQ(bk.SomenteLeitura(), c.somenteLeitura) << c.diasDeHoje << " " << c.h << ":" << c.m;
    }
    // 10:00:00 and one frame later at 25 frames per second: a break that starts in this very
    // frame is still writable.
    TTimeFormat::DefinirUnidadesPorSegundo(25);
    // The rate is raised before hhmm runs, so the start and the clock are measured in the same
    // unit.
    TBreakCom dez(Hoje, hhmm(10, 0), ambienteAs(QTime(10, 0)));
    EXPECT_FALSE(dez.SomenteLeitura());
    // Here the clock reads 10:00:01, which is 25 frames past the start, and the break is closed.
    TBreakCom depois(Hoje, hhmm(10, 0), ambienteAs(QTime(10, 0, 1)));
    EXPECT_TRUE(depois.SomenteLeitura());
}

TEST_F(InsercaoBreak, EditsOfAReadOnlyBreakAreRefusedAndChangeNothing)
{
    // With the clock at 10:00, the 9:00 break is read-only and the 11:00 one can be edited.
    TProgCom dia(Hoje, ambienteAs(QTime(10, 0)));
    TBreakCom &passado = dia.AdicionarBreak(std::make_unique<TBreakCom>(Hoje, hhmm(9, 0), dia.Ambiente()));
    TBreakCom &futuro = dia.AdicionarBreak(std::make_unique<TBreakCom>(Hoje, hhmm(11, 0), dia.Ambiente()));
    // The past break is filled with AdicionarInsercao, which accepts an insertion even though the
    // break is read-only. The edits tried further down are the ones that must be refused.
    passado.AdicionarInsercao(nova("p"), -1);
    futuro.AdicionarNovaInsercao(nova("f"), -1);
    const QString msg = QStringLiteral("Breaks no passado não podem ser alterados!");
    // Runs one edit and expects it to be refused with the message for past breaks. An edit that
    // returns is reported as a failure, and an exception of another type is not caught here, so it
    // fails the test as well.
    const auto recusa = [&](auto &&acao) {
        try {
            acao();
            ADD_FAILURE() << "accepted";
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), msg);
        }
    };
    // A move changes both breaks, so it is refused when the past break is the target and, in the
    // next call, when it is the source.
    recusa([&] { dia.MoverInsercao(&futuro, 0, &passado, -1); });
    recusa([&] { dia.MoverInsercao(&passado, 0, &futuro, -1); });
    recusa([&] { passado.ProgramarTituloNoBreak(QStringLiteral("t"), 30, QStringLiteral("r"), QString()); });
    recusa([&] { passado.DuplicarInsercao(*passado.Insercoes()[0]); });
    recusa([&] { dia.ExcluirInsercao(passado.Insercoes()[0]); });
    // The refusals must come before any change: each break still holds its one insertion, and the
    // past one still adds up to the 30 units of "p".
    EXPECT_EQ(passado.Insercoes().Count(), 1);
    EXPECT_EQ(futuro.Insercoes().Count(), 1);
    EXPECT_EQ(passado.TempoOcupado().Total, 30);

    // Removing an insertion the break does not hold.
    TInsercao estranha;
    try {
        futuro.RemoverInsercao(&estranha);
        ADD_FAILURE();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Inserção não encontrada para ser excluída!"));
    }
    // An unsaved insertion is discarded; a stored one waits in Excluidas for the next save.
    TInsercao *salva = nova("s");
    // Having an ID is what makes an insertion count as stored.
    salva->ID = QStringLiteral("{s}");
    futuro.AdicionarNovaInsercao(salva, -1);
    // At this point index 0 is "f", which has no ID, so Excluidas stays empty. The stored "s" is
    // then removed by its ID and does land there.
    dia.ExcluirInsercao(futuro.Insercoes()[0]);
    EXPECT_EQ(dia.Excluidas().Count(), 0);
    dia.ExcluirInsercaoPorID(QStringLiteral("{s}"));
    EXPECT_EQ(dia.Excluidas().Count(), 1);
    EXPECT_EQ(futuro.Insercoes().Count(), 0);
    // Once both insertions are gone the sums equal a newly made TTempoOcupado, so the totals
    // follow removals and not just additions.
    EXPECT_EQ(futuro.TempoOcupado(), TTempoOcupado());
}

// A break taken out of the day: its contract insertions leave it for reprogramming, a
// fixed-time one stays (and is reported), a vignette simply leaves.
TEST_F(InsercaoBreak, ARemovedBreakGivesItsInsertionsBackButKeepsTheFixedTimeOnes)
{
    TProgCom dia(Hoje, ambienteAs(QTime(8, 0)));
    TBreakCom &bk = dia.AdicionarBreak(std::make_unique<TBreakCom>(Hoje, hhmm(10, 0), dia.Ambiente()));
    TInsercao *fixa = nova("F");
    fixa->Determinado = true;
    // The vignette has an empty title ID, so a mistake that returned it would show as an empty
    // entry in the list compared below.
    TInsercao *vinheta = nova("");
    vinheta->SetTipo(tiVinhetaIntra);
    for (TInsercao *i : {nova("A"), fixa, vinheta, nova("B"), nova("A")})
        bk.AdicionarNovaInsercao(i, -1);
    bool determinadaFicou = true;
    // The returned titles keep the order they had in the break, and the repeated "A" comes back
    // twice: one entry per insertion to be scheduled again, not one per title.
    EXPECT_EQ(dia.RetirarInsercoesBreakExcluido(bk, determinadaFicou), (QStringList{"A", "B", "A"}));
    EXPECT_TRUE(determinadaFicou);
    EXPECT_EQ(ordemDosTitulos(bk.Insercoes()), QStringLiteral("F"));

    TBreakCom &outro = dia.AdicionarBreak(std::make_unique<TBreakCom>(Hoje, hhmm(11, 0), dia.Ambiente()));
    outro.AdicionarNovaInsercao(nova("C"), -1);
    // The flag still holds true from the first break. This break has no fixed-time insertion, so
    // the call must write false into it and not leave the old value standing.
    EXPECT_EQ(dia.RetirarInsercoesBreakExcluido(outro, determinadaFicou), QStringList{QStringLiteral("C")});
    EXPECT_FALSE(determinadaFicou);
    EXPECT_EQ(outro.Insercoes().Count(), 0);
}

TEST_F(InsercaoBreak, NetworkBreakLogAt25FramesPerSecond)
{
    // At 25 frames per second the limit of 1500 frames set below is one minute.
    TTimeFormat::DefinirUnidadesPorSegundo(25);
    // A difference of up to 25 frames, one second, is not reported, which covers 1490, 1475 and
    // 1525. Beyond that the line gives whole seconds with the rest dropped: 1450 is 50 frames
    // short, so 2 seconds, and 1540 is 40 frames over, 1.6 seconds, shown as 1.
    const struct
    {
        std::int64_t ocupado;
        const char *linha;
    } casos[] = {
        {1490, nullptr},
        {1450, "- Break de Rede 10:00 está com 2 segundos abaixo do tempo máximo"},
        {1540, "- Break de Rede 10:00 está com 1 segundos acima do tempo máximo"},
        {1475, nullptr},
        {1525, nullptr},
    };
    for (const auto &c : casos) {
        TProgCom dia(Hoje, ambienteAs(QTime(8, 0)));
        TBreakCom &bk = dia.AdicionarBreak(std::make_unique<TBreakCom>(Hoje, hhmm(10, 0), dia.Ambiente()));
        bk.SetTempoMax(1500);
        bk.SetRede(true);
        bk.AdicionarInsercao(nova("t", "", c.ocupado), -1);
        // A local break is never listed.
        TBreakCom &local = dia.AdicionarBreak(std::make_unique<TBreakCom>(Hoje, hhmm(11, 0), dia.Ambiente()));
        // This break is empty, so all of its 1500 frames are unused. It would be reported at once
        // if the log did not pass over breaks that are not network breaks.
        local.SetTempoMax(1500);
        QStringList log;
        dia.LogarBreakDeRedeComTempoDisponivelDiferenteDeZero(log);
        // A null line in the table stands for an empty log.
        EXPECT_EQ(log, c.linha ? QStringList{QString::fromUtf8(c.linha)} : QStringList()) << c.ocupado;
    }
}

TEST_F(InsercaoBreak, ExpectedTimesWithoutBreaksAndTheSums)
{
    TProgCom dia(Hoje, ambienteAs(QTime(8, 0), true));
    // A day without breaks starts with one break already in it. The later steps dereference the
    // result of LocalizarBreak, so the test stops here if that break is not there.
    ASSERT_EQ(dia.BreakCount(), 1);
    // The search for 15:00 must find the day's single break, whose limit is the whole day,
    // although nothing starts at that time.
    TBreakCom &bk = *dia.LocalizarBreak(hhmm(15, 0));
    EXPECT_EQ(bk.TempoMax(), TTimeFormat::FramesPorDia());
    TInsercao *a = nova("a", "", 30), *b = nova("b", "", 20), *c = nova("c", "", 15);
    c->SetTipo(tiVinhetaIntra);
    b->CalhauDeTitulo = true;
    bk.AdicionarNovaInsercao(a, -1);
    bk.AdicionarNovaInsercao(b, -1);
    // An expected time is the sum of the durations ahead of the insertion, so b, after the 30
    // units of a, starts at 30.
    EXPECT_EQ(b->Previsao, 30);
    // Inserting at index 0 moves the others: c takes 0, a moves to 15 and b to 45. The times of
    // the whole break have to be worked out again, not just that of the new insertion.
    bk.AdicionarNovaInsercao(c, 0);
    EXPECT_EQ(c->Previsao, 0);
    EXPECT_EQ(a->Previsao, 15);
    EXPECT_EQ(b->Previsao, 45);
    // The sums are kept apart: 65 is all three insertions, 50 leaves out the 15 of the vignette c,
    // and 20 is b alone, the one marked CalhauDeTitulo.
    EXPECT_EQ(bk.TempoOcupado(), (TTempoOcupado{65, 50, 20}));
    // A fixed-time insertion keeps its own time in a day without breaks.
    TInsercao *fixa = nova("d");
    fixa->Determinado = true;
    // Adding the insertion fills in its date from the break but must leave this time as it is.
    fixa->Horario = hhmm(12, 0);
    bk.AdicionarNovaInsercao(fixa, -1);
    EXPECT_EQ(fixa->Horario, hhmm(12, 0));
    EXPECT_EQ(fixa->Data, Hoje);
    // With c gone from the front, a falls back to 0. c has no ID, so it is discarded rather than
    // kept for a save, and its pointer is not used again.
    dia.ExcluirInsercao(c);
    EXPECT_EQ(a->Previsao, 0);
    EXPECT_EQ(dia.TempoOcupado().Total, 30 + 20 + 30);
    QStringList semMaterial;
    dia.LogarInsercoesSemMaterial(semMaterial);
    // The three insertions left, a, b and the fixed-time one, were given no material, so each has
    // a line, starting with a at its expected time of 0.
    EXPECT_EQ(semMaterial.size(), 3);
    EXPECT_EQ(semMaterial.first(), QStringLiteral("- Sem Material: 00:00  a"));
}

TEST_F(InsercaoBreak, BranchRuleOfABreak)
{
    const TProgComAmbiente amb = ambienteAs(QTime(8, 0));
    // Appends an insertion with the given place, branch and rule. The break is filled straight
    // through AdicionarInsercao, so the scenes below can hold combinations that RamoCabeNoBreak
    // would refuse.
    const auto com = [](TBreakCom &bk, TOrdemNoBreak ordem, const char *ramo,
                        TRegraChoqueRamo regra = rcrPermitirSeparado) {
        TInsercao *i = nova("t");
        i->RamoID = QString::fromLatin1(ramo);
        i->Posicionamento = ordem;
        i->ChoqueRamo = regra;
        bk.AdicionarInsercao(i, -1);
        return i;
    };
    const QString r = QStringLiteral("R");
    QString motivo;
    {
        // Abre(R), Livre(R), Livre(-) asked for a closing insertion of R: its neighbour is the
        // last free insertion, which lacks R.
        TBreakCom bk(Hoje, hhmm(10, 0), amb);
        com(bk, onbAbre, "R");
        com(bk, onbLivre, "R");
        com(bk, onbLivre, "S");
        // The new insertion would be the third of R, and three need at least two others to stand
        // between them. The break has just S, so it is refused for the whole break even though its
        // direct neighbour is S.
        EXPECT_FALSE(bk.RamoCabeNoBreak(r, rcrPermitirSeparado, onbFecha, &motivo));
        EXPECT_EQ(motivo, QStringLiteral("Break todo tem poucas inserções para conseguir separar ramos."));
        EXPECT_TRUE(bk.RamoCabeNoBreak(r, rcrPermitirJuntos, onbFecha));
        // The stricter rule refuses as soon as the break holds one R. The reason names the title
        // being placed, unlike the one given when a title already in the break forbids it.
        EXPECT_FALSE(bk.RamoCabeNoBreak(r, rcrNaoPermitir, onbFecha, &motivo));
        EXPECT_EQ(motivo, QStringLiteral("Mesmo ramo no break, ESTE titulo não permite"));
        // A free insertion of R goes next to the last free one (S) and before no closing one,
        // but the break already holds too many of R.
        EXPECT_FALSE(bk.RamoCabeNoBreak(r, rcrPermitirSeparado, onbLivre));
        // A branch that is not in the break fits even under the strictest rule, since the rule is
        // about repeats of the same branch.
        EXPECT_TRUE(bk.RamoCabeNoBreak(QStringLiteral("Q"), rcrNaoPermitir, onbLivre));
    }
    {
        // Neighbours: an opening insertion of R goes after the last opening one (R).
        TBreakCom bk(Hoje, hhmm(10, 0), amb);
        com(bk, onbAbre, "R", rcrPermitirJuntos);
        for (const char *s : {"S", "T", "U"})
            com(bk, onbLivre, s);
        // Filled beforehand so that the check below can tell a cleared reason from one that was
        // never touched. Here S, T and U leave enough room for two R, so the refusal comes from
        // the neighbour test, which gives no text.
        motivo = QStringLiteral("x");
        EXPECT_FALSE(bk.RamoCabeNoBreak(r, rcrPermitirSeparado, onbAbre, &motivo));
        EXPECT_TRUE(motivo.isEmpty());
        // ... unless both allow being together.
        EXPECT_TRUE(bk.RamoCabeNoBreak(r, rcrPermitirJuntos, onbAbre));
        // A closing one goes after the last free one (U): separated enough.
        EXPECT_TRUE(bk.RamoCabeNoBreak(r, rcrPermitirSeparado, onbFecha));
    }
    {
        // Another title of R that allows nothing.
        TBreakCom bk(Hoje, hhmm(10, 0), amb);
        // The rule of what is already scheduled counts too: this R forbids its branch, so the
        // request fails although it allows being together.
        com(bk, onbLivre, "R", rcrNaoPermitir);
        EXPECT_FALSE(bk.RamoCabeNoBreak(r, rcrPermitirJuntos, onbFecha, &motivo));
        EXPECT_EQ(motivo, QStringLiteral("Mesmo ramo no break, OUTRO titulo não permite"));
    }
    {
        // The whole break has room to separate R, its free block does not.
        TBreakCom bk(Hoje, hhmm(10, 0), amb);
        // With the new one there would be three R. T, U and S are enough to separate them in the
        // whole break, but within the free block only S is left for that, so the reason speaks of
        // the block.
        com(bk, onbAbre, "T");
        com(bk, onbAbre, "U");
        com(bk, onbLivre, "R");
        com(bk, onbLivre, "R");
        com(bk, onbLivre, "S");
        EXPECT_FALSE(bk.RamoCabeNoBreak(r, rcrPermitirSeparado, onbLivre, &motivo));
        EXPECT_EQ(motivo, QStringLiteral("Bloco de posicionamento tem poucas inserções para conseguir separar ramos."));
        // The opening block goes before the first free insertion, which has R.
        EXPECT_FALSE(bk.RamoCabeNoBreak(r, rcrPermitirSeparado, onbAbre));
        // An associated place skips the neighbour test, and its block is empty.
        EXPECT_TRUE(bk.RamoCabeNoBreak(r, rcrPermitirSeparado, onbAntes));
    }
}

TEST_F(InsercaoBreak, NotificationsAreHeldBackDuringABatch)
{
    TProgCom dia(Hoje, ambienteAs(QTime(8, 0)));
    Observador obs;
    dia.Subject().Attach(&obs);
    // Attached twice on purpose: the count after the first notification is 1, so an observer is
    // told once however often it was attached.
    dia.Subject().Attach(&obs);
    TBreakCom &a = dia.AdicionarBreak(std::make_unique<TBreakCom>(Hoje, hhmm(10, 0), dia.Ambiente()));
    TBreakCom &b = dia.AdicionarBreak(std::make_unique<TBreakCom>(Hoje, hhmm(11, 0), dia.Ambiente()));
    // Adding breaks and insertions this way is silent, since the observer's count is still 0 when
    // Notify is called next. That Notify goes to the break's subject and reaches the observer of
    // the day.
    a.AdicionarInsercao(nova("x"), -1);
    a.Subject().Notify();
    EXPECT_EQ(obs.vezes, 1);
    // Two notifications and a move happen inside the batch. Nothing arrives until EndUpdate, which
    // then passes them on as a single one, taking the count from 1 to 2.
    dia.BeginUpdate();
    a.Subject().Notify();
    dia.MoverInsercao(&a, 0, &b, -1);
    b.Subject().Notify();
    EXPECT_EQ(obs.vezes, 1);
    dia.EndUpdate();
    EXPECT_EQ(obs.vezes, 2);
    // A move made while notifying is disabled is not delivered later: the count is still 2 after
    // EnableNotify.
    dia.Subject().DisableNotify();
    dia.MoverInsercao(&b, 0, &a, -1);
    EXPECT_EQ(obs.vezes, 2);
    dia.Subject().EnableNotify();
    // From here on the observer must hear nothing. It was declared after dia and is therefore
    // destroyed first, so it is taken off before the test ends.
    dia.Subject().Detach(&obs);
    dia.MoverInsercao(&a, 0, &b, 0);
    EXPECT_EQ(obs.vezes, 2);
    // A moved insertion takes the time of the break it lands in, here 11:00.
    EXPECT_EQ(b.Insercoes()[0]->Horario, hhmm(11, 0));
    // A new day throws the breaks away.
    dia.SetData(Hoje.addDays(1));
    EXPECT_EQ(dia.BreakCount(), 0);
}
