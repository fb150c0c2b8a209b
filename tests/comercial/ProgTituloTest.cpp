// The placer of a title's slots: the block table, the spreading of phase one and the filling of
// phase two, the eligibility reasons, forbidden times and network breaks, past slots, the second
// run that finds everything placed, the user's report, and the notifications around a failing run.

#include "comercial/ProgCom.h"
#include "comercial/ProgTitulo.h"

#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace progTituloTeste {

// The fixed clock in ambiente() says noon of this day, so it is the border between past and future
// slots. Slots default to kAmanha and are therefore accepted unless a test moves them.
const QDate kHoje(2026, 12, 17);
const QDate kAmanha(2026, 12, 18);

// Break times are kept in frames while a slot's window is kept in minutes of the day, so the two
// must not be mixed. For example, minutos(8, 30) is 510 times the frames of one minute, whereas
// the same instant in slot() is written 8 * 60 + 30.
std::int64_t minutos(int h, int m = 0)
{
    return std::int64_t(h * 60 + m) * TTimeFormat::FramesPorMinuto();
}

std::int64_t segundos(int s)
{
    return s * TTimeFormat::FramesPorSegundo();
}

// A stored insertion of the in-memory schedule.
struct TGravada
{
    // The break's time in frames doubles as its key: Carregar puts an insertion back into the
    // break whose Horario equals this value, and an insertion with no match is not loaded.
    std::int64_t Break;
    QString TituloID, ContratoID, ClienteID, RamoID;
    std::int64_t Tempo;
    bool AoVivo = false;
};

// The days' store: each day's breaks (time, maximum, network) and the insertions saved so far.
struct TLoja
{
    struct TDefBreak
    {
        // Both numbers are in frames. The time must be unique within Breaks, because a stored
        // insertion finds its break by it and would be loaded into two breaks sharing one time.
        std::int64_t Horario;
        std::int64_t Max;
        bool Rede = false;
    };
    std::vector<TDefBreak> Breaks;
    // Read through operator[], so asking about a day that has not been saved creates an empty one,
    // which is also why Contar cannot be const.
    std::map<QDate, std::vector<TGravada>> Dias;
    int Salvos = 0;

    // Rebuilds a day from scratch: the same break table serves each date, and the insertions saved
    // for that date are added back. This is how a second placer over the same store meets what the
    // first one left.
    void Carregar(TProgCom &dia)
    {
        dia.SetCodigoLista(QStringLiteral("L1"));
        for (const TDefBreak &d : Breaks) {
            auto bk = std::make_unique<TBreakCom>(dia.Data(), d.Horario, dia.Ambiente());
            bk->SetTempoMax(d.Max);
            bk->SetRede(d.Rede);
            // bk is moved away here, so the returned reference is the way to reach the break for
            // the insertions that follow.
            TBreakCom &b = dia.AdicionarBreak(std::move(bk));
            for (const TGravada &g : Dias[dia.Data()])
                if (g.Break == d.Horario) {
                    auto *i = new TInsercao;
                    i->Horario = g.Break;
                    i->TituloID = g.TituloID;
                    i->ContratoID = g.ContratoID;
                    i->ClienteID = g.ClienteID;
                    i->RamoID = g.RamoID;
                    i->Tempo = g.Tempo;
                    i->AoVivo = g.AoVivo;
                    i->ID = QStringLiteral("gravada");
                    b.AdicionarInsercao(i, -1);
                }
        }
    }
    // Replaces the whole day instead of appending to it. The day passed in already contains the
    // insertions that Carregar restored, so without the clear() below each run would double them.
    void Salvar(TProgCom &dia)
    {
        ++Salvos;
        auto &v = Dias[dia.Data()];
        v.clear();
        // Breaks are written in the day's order and insertions in their order within the break,
        // which lets a test read an insertion's position from its index in Dias.
        for (const auto &b : dia.Breaks())
            for (const TInsercao *i : b->Insercoes())
                v.push_back(
                    TGravada{b->Horario(), i->TituloID, i->ContratoID, i->ClienteID, i->RamoID, i->Tempo, i->AoVivo});
    }
    // Counts one title's insertions in one break of one day. The default title is the one that
    // placer() sets up.
    int Contar(const QDate &d, std::int64_t bk, const QString &titulo = QStringLiteral("T1"))
    {
        int n = 0;
        for (const TGravada &g : Dias[d])
            n += (g.Break == bk && g.TituloID == titulo) ? 1 : 0;
        return n;
    }
};

// Both callbacks hold loja by reference, so the store must outlive the placer built from this
// environment. Sharing one store is also what carries results from one placer to the next.
TProgTituloAmbiente ambiente(TLoja &loja)
{
    TProgTituloAmbiente a;
    a.ProgCom.Agora = [] { return QDateTime(kHoje, QTime(12, 0)); };
    a.CarregarDia = [&loja](TProgCom &d) { loja.Carregar(d); };
    a.SalvarDia = [&loja](TProgCom &d) { loja.Salvar(d); };
    return a;
}

// Title T1 of contract C1, client CL1 and branch R1, 30 seconds long. The refusal cases below
// match or avoid exactly these values to provoke one reason at a time.
std::unique_ptr<TProgTitulo> placer(TLoja &loja)
{
    auto p = std::make_unique<TProgTitulo>(ambiente(loja));
    p->TituloID = QStringLiteral("T1");
    p->ContratoID = QStringLiteral("C1");
    p->ClienteID = QStringLiteral("CL1");
    p->RamoID = QStringLiteral("R1");
    p->Tempo = segundos(30);
    return p;
}

// A slot of q insertions between two minutes of the day, both ends included. It takes local breaks
// and lets branches share a break, so a test that wants network breaks or a branch clash has to
// say so.
std::unique_ptr<TTitulo> slot(int q, int ini, int fim, QDate d = kAmanha)
{
    auto t = std::make_unique<TTitulo>();
    t->Data = d;
    t->ProgramaID = QStringLiteral("P1");
    t->Quantidade = q;
    t->HoraInicio = ini;
    t->HoraFim = fim;
    t->BreakLocal = true;
    t->ChoqueRamo = rcrPermitirJuntos;
    return t;
}

// One break an hour from 08:00: n = 5 gives 08:00 to 12:00. The default maximum of 120 seconds has
// room for four titles of 30 seconds.
TLoja lojaComBreaks(int n, std::int64_t max = segundos(120))
{
    TLoja l;
    for (int i = 0; i < n; ++i)
        l.Breaks.push_back({minutos(8 + i), max});
    return l;
}

// Splits c breaks into q blocks of nearly equal size, with the remainder going to the first
// blocks: 7 breaks for 3 insertions give 3, 2, 2. With fewer breaks than insertions, as in 2 for
// 5, a single block holds them all, and no breaks give no blocks.
TEST(ProgTitulo, TabelaDosBlocos)
{
    struct
    {
        int c, q;
        std::vector<int> blocos;
    } casos[] = {{5, 2, {3, 2}}, {7, 3, {3, 2, 2}}, {2, 5, {2}}, {6, 4, {2, 2, 1, 1}}, {3, 3, {1, 1, 1}}, {0, 2, {}}};
    for (const auto &c : casos)
        EXPECT_EQ(TProgTitulo::TamanhosDosBlocos(c.c, c.q), c.blocos) << c.c << "/" << c.q;
}

TEST(ProgTitulo, FaseUmEspalhaUmaPorBlocoEFaseDoisCompleta)
{
    {
        TLoja loja = lojaComBreaks(5);
        auto p = placer(loja);
        // The window's end is inclusive, so five breaks are candidates. For two insertions they
        // split into blocks of 3 and 2, and phase one takes the first break of each.
        p->AdicionarTitulo(slot(2, 8 * 60, 12 * 60));
        p->Executar();
        EXPECT_EQ(loja.Contar(kAmanha, minutos(8)), 1); // first of the block 08..10
        EXPECT_EQ(loja.Contar(kAmanha, minutos(11)), 1); // first of the block 11..12
        // The last log line sums up the run, counting what was placed now apart from what the
        // store already held.
        EXPECT_EQ(p->Log.last(), QStringLiteral("OK: 2 inserções programadas agora, 0 já programadas anteriormente."));
        EXPECT_EQ(p->InsercoesProgramadas().Count(), 2);
    }
    {
        // Two breaks, five insertions, several per break allowed, full breaks ignored.
        TLoja loja = lojaComBreaks(2, segundos(30));
        auto p = placer(loja);
        auto s = slot(5, 8 * 60, 9 * 60);
        // Both permissions are needed: five insertions in two breaks repeat the title within a
        // break, and one title of 30 seconds already uses up a break's whole time.
        s->PermitirMaisDeUmaInsercaoMesmoBreak = true;
        s->IgnorarTempoBreak = true;
        p->AdicionarTitulo(std::move(s));
        p->Executar();
        // Just the sum is checked, so the way phase two divides the five between the two breaks is
        // left open.
        EXPECT_EQ(loja.Contar(kAmanha, minutos(8)) + loja.Contar(kAmanha, minutos(9)), 5);
        EXPECT_EQ(p->TotalProgramadas(), 5);
    }
    {
        // The same without IgnorarTempoBreak: one per break fits the 30 s, the rest fail.
        TLoja loja = lojaComBreaks(2, segundos(30));
        auto p = placer(loja);
        auto s = slot(5, 8 * 60, 9 * 60);
        s->PermitirMaisDeUmaInsercaoMesmoBreak = true;
        p->AdicionarTitulo(std::move(s));
        p->Executar();
        // A title as long as the break's free time still fits, so each 30-second break takes one
        // and the other three find no room.
        EXPECT_EQ(p->TotalProgramadas(), 2);
        EXPECT_EQ(p->Log.last(), QStringLiteral("FALHOU: 2 programadas, 3 não programadas."));
        EXPECT_TRUE(p->LogUsuario().contains(QStringLiteral("    - Break 08:00 - Break sem tempo disponível")));
    }
}

TEST(ProgTitulo, SegundaExecucaoNaoProgramaNadaEContaAsAnteriores)
{
    TLoja loja = lojaComBreaks(4);
    {
        // The inner scope ends the first placer before the second is built, so what the second one
        // knows comes from the store.
        auto p = placer(loja);
        p->AdicionarTitulo(slot(2, 8 * 60, 11 * 60));
        // A window whose start equals its end still matches a break at exactly that minute, here
        // 09:00.
        p->AdicionarTitulo(slot(1, 9 * 60, 9 * 60));
        p->Executar();
        ASSERT_EQ(p->TotalProgramadas(), 3);
    }
    auto p = placer(loja);
    p->AdicionarTitulo(slot(2, 8 * 60, 11 * 60));
    p->AdicionarTitulo(slot(1, 9 * 60, 9 * 60));
    p->Executar();
    EXPECT_EQ(p->TotalProgramadas(), 0);
    // After the run the total no longer includes what was found in the store: the quantities 2 and
    // 1 are covered by the three stored insertions, leaving nothing to place.
    EXPECT_EQ(p->TotalInsercoes(), 0);
    EXPECT_EQ(p->Log.last(), QStringLiteral("OK: 0 inserções programadas agora, 3 já programadas anteriormente."));
    // The material rotation step is skipped when a run places nothing, and its log line is absent
    // with it.
    EXPECT_FALSE(p->Log.contains(QStringLiteral("Executando rodízio dos materiais...")));
    int total = 0;
    for (int h = 8; h <= 11; ++h)
        total += loja.Contar(kAmanha, minutos(h));
    EXPECT_EQ(total, 3);
}

// A slot is judged by its end against the clock when it is added. With the clock at 12:00, an end
// at 11:59 is refused and an end at 12:00 is accepted, even though both windows opened at 08:00.
TEST(ProgTitulo, HorariosPassadosSoComProgramacaoRetroativa)
{
    TLoja loja = lojaComBreaks(1);
    auto p = placer(loja);
    EXPECT_FALSE(p->AdicionarTitulo(slot(1, 8 * 60, 9 * 60, kHoje.addDays(-1))));
    EXPECT_FALSE(p->AdicionarTitulo(slot(1, 8 * 60, 11 * 60 + 59, kHoje)));
    EXPECT_TRUE(p->AdicionarTitulo(slot(1, 8 * 60, 12 * 60, kHoje)));
    EXPECT_EQ(p->TitulosCount(), 1);
    // The flag is read at the time of adding: the slot of yesterday refused above now enters, and
    // the total becomes 1 + 1.
    p->ProgramacaoRetroativa = true;
    EXPECT_TRUE(p->AdicionarTitulo(slot(1, 8 * 60, 9 * 60, kHoje.addDays(-1))));
    EXPECT_EQ(p->TotalInsercoes(), 2);
}

// Each stored insertion is built to trigger one reason against T1, C1, CL1 and R1. The first
// shares the contract and client as well, so it also shows that the title's reason is the one
// reported. In the time case 100 + 30 seconds exceed the break's 120.
TEST(ProgTitulo, MotivosDeRecusaDoBreak)
{
    struct
    {
        const char *nome;
        TGravada existente;
        bool aoVivo;
        const char *motivo;
    } casos[] = {
        // The title's own insertion counts as one already placed; the second one is refused.
        {"titulo", {0, "T1", "C1", "CL1", "R9", segundos(10)}, false, "Título já programado no break"},
        {"contrato", {0, "T2", "C1", "CL2", "R9", segundos(10)}, false, "Contrato já programado no break"},
        {"cliente", {0, "T2", "C2", "CL1", "R9", segundos(10)}, false, "Cliente já programado no break"},
        {"tempo", {0, "T2", "C2", "CL2", "R9", segundos(100)}, false, "Break sem tempo disponível"},
        {"aovivo", {0, "T2", "C2", "CL2", "R9", segundos(10), true}, true, "Break já tem comercial ao vivo"},
    };
    for (const auto &c : casos) {
        TLoja loja = lojaComBreaks(1);
        TGravada g = c.existente;
        // The table leaves the time at 0. It must be set before loading, because Carregar pairs
        // insertions and breaks by time.
        g.Break = minutos(8);
        loja.Dias[kAmanha].push_back(g);
        auto p = placer(loja);
        // For T1 the stored insertion already satisfies one of the two requested, so one is left
        // to be placed and refused. The other cases need just one.
        auto s = slot(c.existente.TituloID == QLatin1String("T1") ? 2 : 1, 8 * 60, 8 * 60 + 30);
        s->AoVivo = c.aoVivo;
        p->AdicionarTitulo(std::move(s));
        p->Executar();
        EXPECT_EQ(p->TotalProgramadas(), 0) << c.nome;
        // The user's report opens with an empty line and the slot's heading, so index 2 is the
        // first reason. value() yields an empty string if the report is shorter, which fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(p->LogUsuario().value(2), QStringLiteral("    - Break 08:00 - ") + QString::fromUtf8(c.motivo))
            << c.nome;
    }
    {
        // A branch that may not share the break.
        TLoja loja = lojaComBreaks(1);
        // Only the branch R1 coincides; title, contract and client all differ, so none of the
        // earlier reasons can answer first.
        loja.Dias[kAmanha].push_back({minutos(8), "T2", "C2", "CL2", "R1", segundos(10)});
        auto p = placer(loja);
        auto s = slot(1, 8 * 60, 8 * 60);
        s->ChoqueRamo = rcrNaoPermitir;
        p->AdicionarTitulo(std::move(s));
        p->Executar();
        EXPECT_EQ(p->LogUsuario().value(2),
                  QStringLiteral("    - Break 08:00 - Ramo 1 está chocando com outra inserção."));
    }
    {
        // A full break still takes a title that ignores the break's time.
        TLoja loja = lojaComBreaks(1, segundos(20));
        auto p = placer(loja);
        auto s = slot(1, 8 * 60, 8 * 60);
        s->IgnorarTempoBreak = true;
        p->AdicionarTitulo(std::move(s));
        p->Executar();
        EXPECT_EQ(loja.Contar(kAmanha, minutos(8)), 1);
    }
}

TEST(ProgTitulo, HorarioProibidoEBreakDeRedeNaoSaoCandidatos)
{
    TLoja loja = lojaComBreaks(2);
    // The forbidden time removes the 08:00 break and the network flag removes the 09:00 one. With
    // no candidate left, the report has one general line instead of a reason for each break.
    loja.Breaks[1].Rede = true;
    auto p = placer(loja);
    auto s = slot(1, 8 * 60, 9 * 60);
    s->HorariosNaoPermitidos << QStringLiteral("08:00");
    p->AdicionarTitulo(std::move(s));
    p->Executar();
    EXPECT_EQ(p->TotalProgramadas(), 0);
    const QStringList esperado{QString(), QStringLiteral("[18/12/2026] - Horário: 08:00 até 09:00."),
                               QStringLiteral("    - Não existe break disponível.")};
    EXPECT_EQ(p->LogUsuario(), esperado);
    EXPECT_TRUE(p->Log.contains(QStringLiteral("FALHOU: 18/12/2026 08:00 - 09:00: 0 programadas. ")));

    // The same network break is accepted once the slot asks for network breaks in place of local
    // ones.
    TLoja loja2 = lojaComBreaks(2);
    loja2.Breaks[1].Rede = true;
    auto p2 = placer(loja2);
    auto s2 = slot(1, 9 * 60, 9 * 60 + 30);
    s2->BreakLocal = false;
    s2->BreakRede = true;
    p2->AdicionarTitulo(std::move(s2));
    p2->Executar();
    EXPECT_EQ(loja2.Contar(kAmanha, minutos(9)), 1);
}

TEST(ProgTitulo, RelatorioDoUsuarioUmaLinhaPorMotivoPorDia)
{
    // The 20-second break cannot take a 30-second title. The first slot fails twice for the same
    // reason but gets one line, while the next day repeats the reason under its own heading.
    TLoja loja = lojaComBreaks(1, segundos(20));
    auto p = placer(loja);
    p->AdicionarTitulo(slot(2, 8 * 60, 8 * 60 + 30));
    p->AdicionarTitulo(slot(1, 8 * 60, 8 * 60 + 30, kAmanha.addDays(1)));
    p->Executar();
    const QStringList esperado{QString(),
                               QStringLiteral("[18/12/2026] - Horário: 08:00 até 08:30."),
                               QStringLiteral("    - Break 08:00 - Break sem tempo disponível"),
                               QString(),
                               QStringLiteral("[19/12/2026] - Horário: 08:00 até 08:30."),
                               QStringLiteral("    - Break 08:00 - Break sem tempo disponível")};
    EXPECT_EQ(p->LogUsuario(), esperado);
    // Each day is saved once, even though neither received an insertion.
    EXPECT_EQ(loja.Salvos, 2);

    const QStringList rel = MontarRelatorioFalhas(p->LogUsuario(), QStringLiteral("2026/0042"),
                                                  QStringLiteral("Padaria Sol"), QDateTime(kHoje, QTime(9, 5, 7)));
    QTemporaryDir pasta;
    // The target folder does not exist beforehand, so saving has to create it. The returned path
    // is the one read back below.
    const QString caminho = SalvarRelatorioFalhas(rel, pasta.filePath(QStringLiteral("usuario")));
    EXPECT_TRUE(caminho.endsWith(QStringLiteral("/usuario/Relatório de Falhas.txt")));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral(
                  "RELATÓRIO DE FALHAS - MOTIVO DA INSERÇÃO NÃO TER SIDO PROGRAMADA\r\n\r\nCONTRATO: 2026/0042 - "
                  "Padaria Sol\r\n"
                  "\r\n[18/12/2026] - Horário: 08:00 até 08:30.\r\n    - Break 08:00 - Break sem tempo disponível\r\n"
                  "\r\n[19/12/2026] - Horário: 08:00 até 08:30.\r\n    - Break 08:00 - Break sem tempo disponível\r\n"
                  "\r\n-----\r\nGerado em 17/12/2026 09:05:07\r\n"));
    // Masking keeps just the group and other read bits, and neither may be set.
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // Without reasons there is no heading or footer either; the form relies on this emptiness to
    // decide whether to show its link.
    EXPECT_TRUE(MontarRelatorioFalhas({}, QString(), QString(), QDateTime()).isEmpty());
}

TEST(ProgTitulo, NotificacoesVoltamTambemQuandoAExecucaoFalha)
{
    TLoja loja = lojaComBreaks(1);
    int desativadas = 0, ativadas = 0;
    // The first callback suspends the server's notifications and the second resumes them. Both
    // counters are shared by the two scopes, hence 1 after the first run and 2 after the second.
    const TNotificacoesServidor servidor{[&] { ++desativadas; }, [&] { ++ativadas; }};
    {
        // A refusal loading the second day ends the run with its message; the first day stays saved.
        TProgTituloAmbiente a = ambiente(loja);
        // The first day loads normally and the second is refused. Because 18/12 is loaded, filled
        // and saved before 19/12 is loaded, its insertion survives the refusal.
        a.CarregarDia = [&loja](TProgCom &d) {
            if (d.Data() != kAmanha)
                throw EValidationError(QStringLiteral("Data inválida!"));
            loja.Carregar(d);
        };
        TProgTitulo q(a);
        q.TituloID = QStringLiteral("T1");
        q.RamoID = QStringLiteral("R1");
        q.AdicionarTitulo(slot(1, 8 * 60, 8 * 60));
        q.AdicionarTitulo(slot(1, 8 * 60, 8 * 60, kAmanha.addDays(1)));
        ExecutarComNotificacoesSuspensas(q, servidor);
        // A validation error is turned into a log line and does not leave the call, unlike the
        // runtime_error in the next scope.
        EXPECT_EQ(q.Log.last(), QStringLiteral("Erro: Data inválida!"));
        EXPECT_EQ(loja.Contar(kAmanha, minutos(8)), 1);
        EXPECT_EQ(desativadas, 1);
        EXPECT_EQ(ativadas, 1);
    }
    {
        TProgTituloAmbiente a = ambiente(loja);
        a.CarregarDia = [](TProgCom &) { throw std::runtime_error("link down"); };
        TProgTitulo q(a);
        q.TituloID = QStringLiteral("T1");
        q.RamoID = QStringLiteral("R1");
        q.AdicionarTitulo(slot(1, 8 * 60, 8 * 60));
        // Any other exception type reaches the caller, yet notifications must be resumed on the
        // way out, so both counters still advance.
        EXPECT_THROW(ExecutarComNotificacoesSuspensas(q, servidor), std::runtime_error);
        EXPECT_EQ(desativadas, 2);
        EXPECT_EQ(ativadas, 2);
    }
}

TEST(ProgTitulo, RodizioSoQuandoAlgoFoiProgramadoEPosicaoNoBloco)
{
    TLoja loja = lojaComBreaks(1);
    loja.Dias[kAmanha].push_back({minutos(8), "T2", "C2", "CL2", "R9", segundos(10)});
    QStringList rodizios;
    TProgTituloAmbiente a = ambiente(loja);
    // Records the titles sent to rotation. One entry is expected after the run, not one per
    // insertion or per step.
    a.RodizioTitulo = [&](const QString &t) { rodizios << t; };
    TProgTitulo p(a);
    p.TituloID = QStringLiteral("T1");
    p.RamoID = QStringLiteral("R1");
    p.Tempo = segundos(30);
    auto s = slot(1, 8 * 60, 8 * 60);
    s->Posicionamento = onbAbre;
    p.AdicionarTitulo(std::move(s));
    p.Executar();
    EXPECT_EQ(rodizios, QStringList{QStringLiteral("T1")});
    // Stops here unless both insertions were saved, since the next line indexes the day.
    ASSERT_EQ(loja.Dias[kAmanha].size(), 2u);
    EXPECT_EQ(loja.Dias[kAmanha][0].TituloID, QStringLiteral("T1")); // an opening insertion goes before the free one
}

} // namespace progTituloTeste
