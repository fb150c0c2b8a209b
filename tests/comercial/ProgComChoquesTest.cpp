// The clash rules of the commercial schedule over one list of insertions: announcer spacing,
// announcers exempt from clashes, branches together or forbidden, fixed-time tolerance,
// association, the resolution and its end, and the day-wide check that re-checks only the
// touched breaks; and the logged job's rule for validation errors.

#include "comercial/ProgCom.h"
#include "comercial/ProgComChoques.h"

#include "core/LoggedComponent.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace choquesteste {

TProgComAmbiente ambiente(int espaco = 1, bool semBreaks = false)
{
    TProgComAmbiente a;
    a.EspacoLocutor = espaco;
    a.ProgramacaoSemBreaks = semBreaks;
    a.Agora = [] { return QDateTime(QDate(2026, 12, 17), QTime(8, 0)); };
    return a;
}

// One insertion per letter pair: branch (or '-') and announcer (or '-'), e.g. "R1".
struct TLinha
{
    const char *nome;
    const char *ramo;
    const char *locutor;
    TRegraChoqueRamo regra = rcrPermitirSeparado;
    TOrdemNoBreak ordem = onbLivre;
    bool determinado = false;
};

void encher(TInsercaoList &l, std::initializer_list<TLinha> linhas)
{
    for (const TLinha &x : linhas) {
        auto *i = new TInsercao;
        i->Titulo = QString::fromLatin1(x.nome);
        i->TituloID = i->Titulo;
        i->RamoID = QString::fromLatin1(x.ramo);
        i->Locutor().SetCodigo(QString::fromLatin1(x.locutor));
        i->ChoqueRamo = x.regra;
        i->Posicionamento = x.ordem;
        i->Determinado = x.determinado;
        l.Add(i);
    }
}

QString nomes(const TInsercaoList &l)
{
    QStringList s;
    for (const TInsercao *i : l)
        s << i->Titulo;
    return s.join(u' ');
}

QString par(const TChoqueComercial &c)
{
    return (c.Insercao1 ? c.Insercao1->Titulo : QStringLiteral("-")) + u'>' + c.Insercao2->Titulo;
}

QStringList pares(const TProgComChoques::TLista &l)
{
    QStringList s;
    for (const auto &c : l)
        s << par(*c);
    return s;
}

class TJobTeste : public TLoggedComponent
{
public:
    std::function<void()> trabalho;
    int depois = 0;

protected:
    void DoExecutar() override { trabalho(); }
    void DoAposExecutar() override { ++depois; }
};

} // namespace choquesteste

using namespace choquesteste;

class ProgComChoques : public ::testing::Test
{
protected:
    void SetUp() override { TTimeFormat::DefinirUnidadesPorSegundo(1); }
};

TEST_F(ProgComChoques, AnnouncerSpacingAndExemptAnnouncers)
{
    TInsercaoList l(true);
    encher(l, {{"a", "", "L"}, {"b", "", "M"}, {"c", "", "L"}});
    TProgComChoques um(ambiente(1));
    um.VerificarChoques(l);
    EXPECT_EQ(um.Total(), 0);
    TProgComChoques dois(ambiente(2));
    dois.VerificarChoques(l);
    EXPECT_EQ(pares(dois.ChoquesApresentador), QStringList{QStringLiteral("a>c")});
    EXPECT_TRUE(dois.ChocandoNaLista(l, 1, *l[2]));
    EXPECT_FALSE(um.ChocandoNaLista(l, 1, *l[2]));

    // Exempt as the second of a pair, not as the first.
    TInsercaoList m(true);
    encher(m, {{"a", "", "L"}, {"b", "", "L"}, {"c", "", "L"}});
    m[1]->Locutor().SetIgnorarChoque(true);
    um.VerificarChoques(m);
    EXPECT_EQ(pares(um.ChoquesApresentador), QStringList{QStringLiteral("b>c")});
}

TEST_F(ProgComChoques, BranchesTogetherForbiddenAndAssociatedPlaces)
{
    TProgComChoques c(ambiente());
    {
        TInsercaoList l(true);
        encher(l, {{"a", "R", "", rcrPermitirJuntos}, {"b", "R", "", rcrPermitirJuntos}});
        c.VerificarChoques(l);
        EXPECT_EQ(c.Total(), 0);
    }
    {
        TInsercaoList l(true);
        encher(l, {{"a", "R", "", rcrPermitirJuntos}, {"b", "R", "", rcrNaoPermitir}});
        c.VerificarChoques(l);
        // Forbidden together (step 3, listed at the earlier one) and adjacent (step 4).
        EXPECT_EQ(pares(c.ChoquesRamo), (QStringList{QStringLiteral("b>a"), QStringLiteral("a>b")}));
    }
    {
        // A shared second branch counts; associated places are no adjacency.
        TInsercaoList l(true);
        encher(l, {{"a", "R", ""}, {"b", "S", ""}, {"c", "S", "", rcrPermitirSeparado, onbDepois}});
        l[1]->Ramo2ID = QStringLiteral("R");
        c.VerificarChoques(l);
        EXPECT_EQ(pares(c.ChoquesRamo), QStringList{QStringLiteral("a>b")});
    }
    {
        // Antes for T, an insertion of T, then Depois: no clash; without T between: a clash.
        TInsercaoList l(true);
        encher(l, {{"x", "", "", rcrPermitirSeparado, onbAntes},
                   {"T", "", ""},
                   {"y", "", "", rcrPermitirSeparado, onbDepois}});
        l[0]->TituloAssociado = QStringLiteral("T");
        l[2]->TituloAssociado = QStringLiteral("T");
        c.VerificarChoques(l);
        EXPECT_TRUE(c.ChoquesAssociado.empty());
        l.Delete(1);
        c.VerificarChoques(l);
        EXPECT_EQ(pares(c.ChoquesAssociado), QStringList{QStringLiteral("->y")});
    }
}

TEST_F(ProgComChoques, FixedTimeToleranceIsFiveMinutes)
{
    TProgComChoques c(ambiente());
    TInsercaoList l(true);
    encher(l, {{"a", "", "", rcrPermitirSeparado, onbLivre, true}, {"b", "", "", rcrPermitirSeparado, onbLivre, true}});
    const std::int64_t dez = TTimeFormat::DateTimeToFrames(QTime(10, 0));
    l[0]->Horario = l[1]->Horario = dez;
    l[0]->Previsao = TTimeFormat::DateTimeToFrames(QTime(10, 5, 0));
    l[1]->Previsao = TTimeFormat::DateTimeToFrames(QTime(9, 54, 59));
    c.VerificarChoques(l);
    EXPECT_EQ(pares(c.ChoquesHorariosDeterminados), QStringList{QStringLiteral("->b")});
    l[0]->Previsao += 1;
    c.VerificarChoques(l);
    EXPECT_EQ(c.ChoquesHorariosDeterminados.size(), 2u);
}

TEST_F(ProgComChoques, ResolutionSeparatesWhatItCanAndLeavesFixedPairs)
{
    TProgComChoques c(ambiente());
    {
        TInsercaoList l(true);
        encher(l, {{"a", "R", ""}, {"b", "R", ""}, {"c", "S", ""}, {"d", "T", ""}});
        c.Resolver(l);
        c.VerificarChoques(l);
        EXPECT_EQ(c.Total(), 0) << nomes(l).toStdString();
        EXPECT_FALSE(c.ChoquesResolvidos().empty() && nomes(l) == QStringLiteral("a b c d"));
    }
    {
        // Two fixed-time insertions of one branch side by side cannot be moved.
        TInsercaoList l(true);
        encher(l, {{"a", "R", "", rcrPermitirSeparado, onbLivre, true},
                   {"b", "R", "", rcrPermitirSeparado, onbLivre, true},
                   {"c", "S", ""}});
        c.Resolver(l);
        EXPECT_EQ(nomes(l), QStringLiteral("a b c"));
        c.VerificarChoques(l);
        EXPECT_EQ(pares(c.ChoquesRamo), QStringList{QStringLiteral("a>b")});
    }
    {
        // Without breaks a fixed-time insertion closes the way: c stays between a and e.
        TProgComChoques sem(ambiente(1, true));
        TInsercaoList l(true);
        encher(l, {{"x", "S", ""},
                   {"a", "-", "", rcrPermitirSeparado, onbLivre, true},
                   {"c", "R", ""},
                   {"d", "R", ""},
                   {"e", "-", "", rcrPermitirSeparado, onbLivre, true},
                   {"y", "T", ""}});
        sem.Resolver(l);
        EXPECT_EQ(l[1]->Titulo, QStringLiteral("a"));
        EXPECT_EQ(l[4]->Titulo, QStringLiteral("e"));
        // c and d had nowhere to go inside their stretch.
        EXPECT_EQ(nomes(l), QStringLiteral("x a c d e y"));
    }
}

TEST_F(ProgComChoques, AResolutionPassEndsOnAnyList)
{
    // Crowded lists of few branches and announcers, where one move often makes the next clash:
    // the pass ends because an insertion never goes to the same index twice in one pass, so a
    // pass makes at most n x n moves. Nothing is lost or duplicated on the way.
    std::uint32_t semente = 12345;
    const auto sorteio = [&semente](std::uint32_t n) {
        semente = semente * 1103515245u + 12345u;
        return (semente >> 16) % n;
    };
    const char *ramos[] = {"R", "S", "T"};
    const char *locs[] = {"A", "B", ""};
    for (int caso = 0; caso < 300; ++caso) {
        const int n = 2 + int(sorteio(30));
        TInsercaoList l(true);
        for (int i = 0; i < n; ++i) {
            encher(l, {{"x", ramos[sorteio(caso % 2 ? 2 : 3)], locs[sorteio(3)], TRegraChoqueRamo(sorteio(3)),
                        sorteio(5) == 0 ? onbAbre : onbLivre, sorteio(9) == 0}});
        }
        std::vector<TInsercao *> antes(l.begin(), l.end());
        TProgComChoques c(ambiente(1 + int(sorteio(2)), sorteio(2) == 0));
        c.Resolver(l);
        ASSERT_LE(int(c.ChoquesResolvidos().size()), n * n);
        std::vector<TInsercao *> depois(l.begin(), l.end());
        std::sort(antes.begin(), antes.end());
        std::sort(depois.begin(), depois.end());
        ASSERT_EQ(antes, depois);
    }
}

TEST_F(ProgComChoques, TheDayCheckRechecksOnlyTheTouchedBreaks)
{
    TProgCom dia(QDate(2026, 12, 18), ambiente());
    for (int h = 8; h < 12; ++h) {
        TBreakCom &bk = dia.AdicionarBreak(
            std::make_unique<TBreakCom>(dia.Data(), h * TTimeFormat::FramesPorHora(), dia.Ambiente()));
        encher(bk.Insercoes(), {{"a", "R", ""}, {"b", "S", ""}});
    }
    TChoquesDoDia choques(dia.Ambiente());
    choques.VerificarDia(dia);
    EXPECT_EQ(choques.Total(), 0);
    // R after S at the end of the third break, then a second R next to it.
    dia.MoverInsercao(&dia.Break(1), 0, &dia.Break(2), -1);
    dia.MoverInsercao(&dia.Break(0), 0, &dia.Break(2), -1);
    choques.Reverificar(dia.Break(0));
    choques.Reverificar(dia.Break(1));
    choques.Reverificar(dia.Break(2));
    EXPECT_EQ(choques.Total(tcRamo), 1);
    EXPECT_EQ(choques.Choques(dia.Break(2)).size(), 1u);
    TChoquesDoDia inteiro(dia.Ambiente());
    inteiro.VerificarDia(dia);
    EXPECT_EQ(inteiro.Total(), choques.Total());
}

TEST_F(ProgComChoques, ALoggedJobEndsAValidationErrorWithALogLine)
{
    TJobTeste job;
    job.setObjectName(QStringLiteral("Job"));
    QStringList ouvidas;
    job.OnLog = [&](TLoggedComponent &, const QString &t, bool) { ouvidas << t; };
    job.trabalho = [&] {
        job.EscreverLog(QStringLiteral("um"));
        throw EValidationError(QStringLiteral("Data inválida!"));
    };
    EXPECT_NO_THROW(job.Executar());
    EXPECT_EQ(job.Log.last(), QStringLiteral("Erro: Data inválida!"));
    EXPECT_EQ(ouvidas, (QStringList{QStringLiteral("um"), QStringLiteral("Erro: Data inválida!")}));
    EXPECT_EQ(job.depois, 1);

    job.trabalho = [] { throw std::runtime_error("x"); };
    EXPECT_THROW(job.Executar(), std::runtime_error);
    EXPECT_EQ(job.depois, 2);

    job.Log = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    job.EscreverLog(QStringLiteral("50%"), true);
    EXPECT_EQ(job.Log, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("50%")}));
}

TEST_F(ProgComChoques, TheDayRotationWaitsForTheServerAndKeepsTheLinkAlive)
{
    TProgCom dia(QDate(2026, 12, 18), ambiente());
    TBreakCom &bk = dia.AdicionarBreak(std::make_unique<TBreakCom>(dia.Data(), 0, dia.Ambiente()));
    encher(bk.Insercoes(), {{"T1", "", ""}, {"", "", ""}, {"T1", "", ""}});
    int pedidos = 0, esperas = 0, mantidas = 0, recolhidas = 0;
    QString titulos;
    TRodizioServidor s;
    s.Iniciar = [&](const QString &t) {
        titulos = t;
        ++pedidos;
    };
    s.Respondeu = [&] { return esperas == 23; };
    s.Esperar = [&](int ms) {
        EXPECT_EQ(ms, 1000);
        ++esperas;
    };
    s.ManterConexao = [&] { ++mantidas; };
    s.Recolher = [&] { ++recolhidas; };
    dia.ExecutarRodizioTodosTitulos(s);
    EXPECT_EQ(titulos, QStringLiteral("T1,,T1"));
    EXPECT_EQ(pedidos, 1);
    // Once before the call, then after the 11th and the 22nd wait.
    EXPECT_EQ(mantidas, 3);
    EXPECT_EQ(recolhidas, 1);
    // A failure the server reports when the answer is collected reaches the caller.
    s.Respondeu = [] { return true; };
    s.Recolher = [] { throw EError(QStringLiteral("falhou")); };
    EXPECT_THROW(dia.ExecutarRodizioTodosTitulos(s), EError);
}

TEST_F(ProgComChoques, ACancelledDayRotationAsksTheServerToStopAndRaisesItsAnswer)
{
    TProgCom dia(QDate(2026, 12, 18), ambiente());
    TBreakCom &bk = dia.AdicionarBreak(std::make_unique<TBreakCom>(dia.Data(), 0, dia.Ambiente()));
    encher(bk.Insercoes(), {{"T1", "", ""}});
    int esperas = 0, cancelamentos = 0;
    bool pedido = false;
    TRodizioServidor s;
    s.Iniciar = [](const QString &) {};
    s.ManterConexao = [] {};
    s.Esperar = [&](int) { ++esperas; };
    s.Cancelar = [&] { ++cancelamentos; };
    // The server answers two waits after the cancel, with the fault of an undone run.
    int respondeEm = -1;
    s.Respondeu = [&] {
        if (cancelamentos > 0 && respondeEm < 0)
            respondeEm = esperas + 2;
        return respondeEm >= 0 && esperas >= respondeEm;
    };
    s.Recolher = [&] {
        if (cancelamentos > 0)
            throw EError(QStringLiteral("Rodízio cancelado."));
    };
    QStringList log;
    const auto cancelar = [&] { return pedido || (pedido = esperas >= 3); };
    EXPECT_THROW(dia.ExecutarRodizioTodosTitulos(s, &log, cancelar), EError);
    EXPECT_EQ(cancelamentos, 1) << "asked once";
    EXPECT_EQ(esperas, 6);
    EXPECT_TRUE(log.contains(QStringLiteral("Rodízio: cancelamento pedido ao servidor")));
    // A server that never answers the cancel: the client gives up after 30 s.
    cancelamentos = esperas = 0;
    pedido = false;
    s.Respondeu = [] { return false; };
    EXPECT_THROW(dia.ExecutarRodizioTodosTitulos(s, nullptr, cancelar), EExpectedError);
    EXPECT_EQ(esperas, 3 + 30);
    // Without a cancel nothing is asked.
    cancelamentos = esperas = 0;
    s.Respondeu = [&] { return esperas == 4; };
    s.Recolher = [] {};
    dia.ExecutarRodizioTodosTitulos(s, nullptr, [] { return false; });
    EXPECT_EQ(cancelamentos, 0);
}
