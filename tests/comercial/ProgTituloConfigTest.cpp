// Feeding the placer from a contract module against the in-process server: only the slots of
// the range, the title's rules as flags, and the order that keeps earlier insertions when the
// run cannot happen (no slot in the range, a short balance: nothing deleted); the balance counts
// the insertions the deletion gives back. The client's wait for the server rotation: keep-alive
// after eleven waits, a cancel and the time limit ask the server to stop and raise its fault.

#include "../ui/ServidorDeTeste.h"

#include "comercial/ComercialArea.h"
#include "comercial/ContratoData.h"
#include "comercial/ProgComReprogramar.h"
#include "comercial/ProgTitulo.h"
#include "comercial/ProgTituloConfig.h"
#include "comercial/RodizioMateriais.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// Checks how a contract's stored title schedule is turned into slots for the placer, and how a
// client waits for a long server run. The fixture writes a contract, a title and its sale into an
// in-process server; a test adds slots and insertions, loads them into a TContratoDM and runs the
// configuration, whose deletion callbacks only note what was asked. Rows must therefore be written
// before the data module is loaded. The period and waiting tests need no server: one calls a plain
// function, the other drives a fake whose time is counted in waits.
const QDate PtcHoje = QDate::currentDate();

// One deletion asked for by the configuration. Nothing is removed from the database, so the
// insertions written by a test stay there after a run.
struct TPtcExclusao
{
    QString titulo;
    QDate inicio, fim; // invalid: all of them
};

} // namespace

class ProgTituloConfigTest : public ::testing::Test
{
protected:
    // GoogleTest runs this once before the suite's first SetUp, while the server and its rows are
    // built anew for each test.
    static void SetUpTestSuite() { registerComercialArea(); }
    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>();
        const QVariantList agora = {QDateTime::currentDateTime()};
        sql("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM) VALUES "
            "('{CLI}', 1, 'Padaria Sol', 'Sol', '1', ?)",
            agora);
        sql("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CADASTRADO_EM) VALUES ('{VEND}', 2, "
            "'Rita', 'Rita', ?)",
            agora);
        sql("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{CT}', '{VEND}')");
        sql("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES ('{F30}', 'Spot 30', 900)");
        sql("INSERT INTO RAMO (RAMO_ID, DESCRICAO) VALUES ('{R}', 'Alimentos')");
        sql("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES ('{PG}', 'Manhã', ?)",
            {servidor->Empresa});
        sql("INSERT INTO PRODUTO (PRODUTO_ID, NOME, EMPRESA) VALUES ('{PR}', 'Pacote', ?)", {servidor->Empresa});
        sql("INSERT INTO PRODUTO_ITEM (PRODUTO_ITEM_ID, PRODUTO_ID, QUANTIDADE, FORMATO_ID, PROGRAMA_ID) VALUES "
            "('{PI}', '{PR}', 1, '{F30}', '{PG}')");
        sql("INSERT INTO TABELA_PRECO (TABELA_PRECO_ID, NOME, EMPRESA) VALUES ('{TB}', 'Tabela', ?)",
            {servidor->Empresa});
        // The seller is given as the contact {CT}, which in turn points to the person {VEND}. The
        // contract runs from today to day 40, so the slots on days 1 to 30 used by the tests all
        // lie inside it.
        sql("INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, CADASTRADO_EM)"
            " VALUES ('{K}', '2026/9', '{CLI}', '{CT}', ?, ?, ?, ?, ?)",
            {dia(0), dia(0), dia(40), servidor->Empresa, QDateTime::currentDateTime()});
        // Three sold: the balance holds 3 in Manhã / Spot 30.
        sql("INSERT INTO CONTRATOS_PRODUTOS (CONTRATOS_PRODUTOS_ID, CONTRATO_ID, TABELA_PRECO_ID, PRODUTO_ID, "
            "QUANTIDADE_VENDIDA)"
            " VALUES ('{CP}', '{K}', '{TB}', '{PR}', 3)");
        // The values are chosen to be seen again as slot settings: rule '2', position 'F', two
        // barred times in one comma-separated text, and flags of '1', '0' and 'S' to show which of
        // them count as true.
        sql("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID, REGRA_RAMO, "
            "POSICIONAMENTO, RESTRITOS,"
            " OUTRAS_INSERCOES, BREAK_LOCAL, BREAK_REDE, IGNORAR_TEMPO) VALUES ('{T}', 'Pão', '{F30}', ?, '{K}', "
            "'{R}', '2', 'F',"
            " '08:00,09:30', '1', '1', '0', 'S')",
            {servidor->Empresa});
        servidor->Entrar();
        // The tests create TContratoDM without naming a provider, so the default has to be set
        // before the test body starts.
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        GetParamManager().SetCompanyID(servidor->Empresa);
        TTimeFormat::DefinirUnidadesPorSegundo(30);
    }
    void TearDown() override
    {
        // Objects waiting on deleteLater are destroyed here, while the server and the provider
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The server dies with the fixture after this method, so the global default must not go on
        // pointing to its provider. The company is cleared as well, because it is global state
        // that the next test would inherit.
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }

    static QDateTime dia(int n) { return QDateTime(PtcHoje.addDays(n), QTime(0, 0)); }
    void sql(const char *texto, const QVariantList &valores = {})
    {
        servidor->Executar(QString::fromUtf8(texto), valores);
    }
    // Adds a row to the title's schedule, always in program {PG} and in the window from 22:00 to
    // 23:30. The two hours are stored as date-times on 1899-12-30, the zero day of Delphi's
    // TDateTime, so only their time part matters.
    void slot(const char *id, int diaN, int quantidade)
    {
        sql("INSERT INTO TITULO_PROGRAMACAO (TITULO_PROGRAMACAO_ID, TITULO_ID, PROGRAMA_ID, DATA, HORA_INICIO, "
            "HORA_FIM, QUANTIDADE)"
            " VALUES (?, '{T}', '{PG}', ?, ?, ?, ?)",
            {QString::fromLatin1(id), dia(diaN), QDateTime(QDate(1899, 12, 30), QTime(22, 0)),
             QDateTime(QDate(1899, 12, 30), QTime(23, 30)), quantidade});
    }
    // Adds an existing insertion of {T} at 23:00 in program {PG}, which uses up one unit of what
    // the contract sold.
    void insercao(const char *id, int diaN)
    {
        sql("INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, HORARIO, POSICAO, TITULO_ID, PROGRAMA_ID) VALUES (?, ?, ?, "
            "?, 0, '{T}', '{PG}')",
            {QString::fromLatin1(id), servidor->Empresa, dia(diaN), dia(diaN).addSecs(23 * 3600)});
    }
    // Loads contract {K} alone and then goes down level by level: the contract's details bring the
    // titles, and the titles' own details can be fetched only after that. Rows written later are
    // not seen by this data module.
    void abrir(TContratoDM &dm)
    {
        dm.cdsContratos->ClearConditions();
        dm.cdsContratos->AddCondition(QStringLiteral("ID"), qcEqual, TVariant(QStringLiteral("{K}")));
        dm.cdsContratos->Open();
        dm.cdsContratos->FetchDetails();
        dm.cdsTitulos->FetchDetails();
    }
    // The parameter switches the balance check on or off. The format lookup reports 900 frames, 30
    // seconds at 30 per second, and live for whatever id it gets; its return value alone says
    // whether the id is known.
    TProgTituloConfigAmbiente ambiente(bool saldo)
    {
        TProgTituloConfigAmbiente a;
        a.Formato = [](const QString &id, std::int64_t &tempo, bool &aoVivo) {
            tempo = 900;
            aoVivo = true;
            return id == u"{F30}";
        };
        // A deletion over the whole title is noted with two null dates, which tells it apart from
        // a deletion by period.
        a.ExcluirInsercoes = [this](const QString &t) { exclusoes.push_back({t, {}, {}}); };
        a.ExcluirInsercoesPorPeriodo = [this](const QString &t, const QDate &i, const QDate &f) {
            exclusoes.push_back({t, i, f});
        };
        a.ProgramarQuandoTiverSaldo = saldo;
        return a;
    }

    std::unique_ptr<TServidorDeTeste> servidor;
    std::vector<TPtcExclusao> exclusoes;
};

TEST_F(ProgTituloConfigTest, OnlyTheRangesSlotsBecomeSlotsOfThePlacerWithTheTitlesRules)
{
    slot("{S1}", 1, 1);
    slot("{S2}", 3, 2); // the last day of the range counts
    slot("{S3}", 4, 1);
    TContratoDM dm;
    abrir(dm);
    TProgTituloConfig config(dm, ambiente(false));
    config.TituloID = QStringLiteral("{T}");
    config.DataInicio = PtcHoje.addDays(1);
    config.DataFim = PtcHoje.addDays(3);
    // An empty environment is enough, as the test reads only the slots that Executar puts into the
    // placer and places nothing.
    TProgTitulo prog(TProgTituloAmbiente{});
    config.Executar(prog);
    ASSERT_EQ(prog.TitulosCount(), 2);
    // The description joins the title's "Pão" with the format's "Spot 30".
    EXPECT_EQ(prog.TituloDescricao, QStringLiteral("Pão Spot 30"));
    EXPECT_EQ(prog.CodigoContrato, QStringLiteral("2026/9"));
    EXPECT_EQ(prog.NomeCliente, QStringLiteral("Padaria Sol"));
    EXPECT_EQ(prog.Tempo, 900);
    // Index 1 is {S2}, on the last day of the range; {S3}, one day later, has been left out.
    const TTitulo &t = prog.Titulo(1);
    EXPECT_EQ(t.Data, PtcHoje.addDays(3));
    EXPECT_EQ(t.Quantidade, 2);
    // Slot hours are minutes since midnight, 1320 and 1410 here, not frames as in the duration
    // above.
    EXPECT_EQ(t.HoraInicio, 22 * 60);
    EXPECT_EQ(t.HoraFim, 23 * 60 + 30);
    // These settings come from the title's row: 'F' gives onbFecha and rule '2' gives
    // rcrNaoPermitir.
    EXPECT_EQ(t.Posicionamento, onbFecha);
    EXPECT_EQ(t.ChoqueRamo, rcrNaoPermitir);
    EXPECT_EQ(t.Posicao, 0);
    EXPECT_EQ(t.HorariosNaoPermitidos, (QStringList{QStringLiteral("08:00"), QStringLiteral("09:30")}));
    EXPECT_TRUE(t.PermitirMaisDeUmaInsercaoMesmoBreak);
    EXPECT_TRUE(t.BreakLocal);
    EXPECT_FALSE(t.BreakRede);
    EXPECT_FALSE(t.IgnorarTempoBreak) << "only the one character \"1\" is true";
    EXPECT_TRUE(t.AoVivo);
    EXPECT_TRUE(exclusoes.empty()) << "PermitirExcluir off";
}

// The earlier insertions stay whenever the run cannot happen.
TEST_F(ProgTituloConfigTest, TheBalanceIsCheckedBeforeAnythingIsDeletedAndCountsWhatTheDeletionGivesBack)
{
    insercao("{I1}", 2);
    insercao("{I2}", 2); // programmed 2 of 3: SALDO 1
    // With 3 sold and 2 programmed the balance is 1, and the deletion would give 2 back, so 3 can
    // be placed and 4 cannot. The first case has its slot on day 30, outside days 1 to 10: it ends
    // without an error and without a deletion. The last one uses the quantity that fits, but with
    // the period off.
    struct
    {
        const char *nome;
        int quantidade;
        int diaDoSlot;
        bool periodo;
        const char *erro; // empty: runs
    } casos[] = {
        {"nothing in the range", 1, 30, true, ""},
        {"three again over the two given back", 3, 2, true, ""},
        {"four is one too many", 4, 2, true,
         "Não há saldo suficiente para programar novas inserções: | \n- Programa: Manhã\n- Formato: Spot 30\n\n"
         "Consulte a aba de produtos e distribuição do contrato (2026/9 - Padaria Sol) para mais informações."},
        {"the whole contract deletes all", 3, 2, false, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Slots left from the previous case would add to the quantity asked for. The two
        // insertions need no renewal, since the deletions are only noted and the balance starts at
        // 1 again.
        sql("DELETE FROM TITULO_PROGRAMACAO");
        slot("{S}", c.diaDoSlot, c.quantidade);
        exclusoes.clear();
        // A new data module for each case, because the slot just written has to be read from the
        // database.
        TContratoDM dm;
        abrir(dm);
        TProgTituloConfig config(dm, ambiente(true));
        config.TituloID = QStringLiteral("{T}");
        config.DataInicio = PtcHoje.addDays(1);
        config.DataFim = PtcHoje.addDays(10);
        config.ProgramarPeriodo = c.periodo;
        config.PermitirExcluir = true;
        TProgTitulo prog(TProgTituloAmbiente{});
        // Stays empty when Executar does not throw, and so matches the cases whose expected error
        // is empty.
        QString erro;
        try {
            config.Executar(prog);
        } catch (const EValidationError &e) {
            erro = e.message();
        }
        EXPECT_EQ(erro, QString::fromUtf8(c.erro));
        // A deletion is expected only if a slot falls within the range and no error is due. The
        // second and fourth cases therefore note exactly one, the other two none.
        const bool programa = c.diaDoSlot <= 10 && !*c.erro;
        ASSERT_EQ(exclusoes.size(), programa ? 1u : 0u);
        if (programa) {
            // With the period off the whole title is cleared, and the noted dates equal a null
            // QDate.
            EXPECT_EQ(exclusoes[0].inicio, c.periodo ? PtcHoje.addDays(1) : QDate());
            EXPECT_EQ(exclusoes[0].fim, c.periodo ? PtcHoje.addDays(10) : QDate());
        }
        if (c.diaDoSlot > 10) {
            EXPECT_EQ(prog.TitulosCount(), 0);
        }
    }
}

TEST(ProgTituloPeriodo, ThePeriodIsCutToTheContractAndStartsNoEarlierThanToday)
{
    const QDate hoje(2026, 12, 17), ini(2026, 12, 1), fim(2027, 1, 31);
    struct
    {
        // The first pair goes in and the second is what should come out. Null dates become today
        // and the contract's end; 10 December moves up to the 17th and 1 March back to 31 January;
        // a single day inside the limits stays as it is.
        QDate inicio, fim, esperadoInicio, esperadoFim;
    } casos[] = {
        {{}, {}, hoje, fim},
        {QDate(2026, 12, 10), QDate(2027, 3, 1), hoje, fim},
        {QDate(2026, 12, 20), QDate(2026, 12, 20), QDate(2026, 12, 20), QDate(2026, 12, 20)},
    };
    // The loop variable is a copy because the function changes its first two arguments in place.
    for (auto c : casos) {
        AjustarPeriodoProgramacao(c.inicio, c.fim, ini, fim, hoje);
        EXPECT_EQ(c.inicio, c.esperadoInicio);
        EXPECT_EQ(c.fim, c.esperadoFim);
    }
}

// A fake server answering after `respondeApos` waits (never when negative), its cancel noted.
struct TPtcServidorRodizio
{
    int respondeApos = 3;
    int esperas = 0, manter = 0, cancelamentos = 0;
    QString iniciado;
    // Turned on by a cancel, after which collecting the result throws instead of returning.
    bool falhaAoRecolher = false;

    // The functions keep a pointer to this object, so it must outlive the returned value and stay
    // where it is. Nothing really sleeps: a wait only raises a counter, which lets limits of
    // several seconds be tested at once.
    TRodizioServidor ligar()
    {
        TRodizioServidor s;
        s.Iniciar = [this](const QString &a) { iniciado = a; };
        s.Respondeu = [this] { return respondeApos >= 0 && esperas >= respondeApos; };
        s.Recolher = [this] {
            if (falhaAoRecolher)
                throw EError(QStringLiteral("Rodízio de materiais cancelado."));
        };
        s.ManterConexao = [this] { ++manter; };
        s.Esperar = [this](int) { ++esperas; };
        // A cancel does not end the run immediately. The answer comes two waits later, so the
        // client has to go on waiting and then collect in order to receive the fault.
        s.Cancelar = [this] {
            ++cancelamentos;
            falhaAoRecolher = true;
            respondeApos = esperas + 2;
        };
        return s;
    }
};

TEST(RodizioMateriais, TheClientWaitsKeepsTheLinkAliveAndCancelsOnRequestOrAtItsLimit)
{
    {
        TPtcServidorRodizio f;
        f.respondeApos = 23;
        AguardarRodizio(f.ligar(), QStringLiteral("{T}"));
        EXPECT_EQ(f.iniciado, QStringLiteral("{T}"));
        EXPECT_EQ(f.esperas, 23);
        // With 23 waits the link is renewed after the 11th and the 22nd, which with the first call
        // makes 3.
        EXPECT_EQ(f.manter, 1 + 2) << "once at the start, then after every eleventh wait";
        EXPECT_EQ(f.cancelamentos, 0);
    }
    {
        TPtcServidorRodizio f;
        f.respondeApos = 1000;
        int perguntas = 0;
        // The question is answered with yes only the fourth time it is put. The EError comes from
        // collecting after the cancel, and the single cancel shows that the request is not
        // repeated while the client waits for the end.
        EXPECT_THROW(AguardarRodizio(f.ligar(), QStringLiteral("{T}"), {}, [&] { return ++perguntas == 4; }), EError);
        EXPECT_EQ(f.cancelamentos, 1);
    }
    {
        TPtcServidorRodizio f;
        f.respondeApos = 1000;
        TRodizioLimites limites;
        limites.Limite = std::chrono::seconds(5);
        EXPECT_THROW(AguardarRodizio(f.ligar(), QStringLiteral("{T}"), limites), EError);
        EXPECT_EQ(f.cancelamentos, 1);
        // Five waits use up the limit of 5 seconds, so one wait counts as one second; two more
        // pass before the cancelled run answers.
        EXPECT_EQ(f.esperas, 5 + 2);
    }
    {
        // A server that never answers the cancel: the client gives up after its wait.
        TPtcServidorRodizio f;
        f.respondeApos = -1;
        TRodizioLimites limites;
        limites.Limite = std::chrono::seconds(2);
        limites.EsperaCancelamento = std::chrono::seconds(3);
        auto s = f.ligar();
        // Replaces the fake's cancel, which would schedule an answer; this one only counts, and
        // the server stays silent.
        s.Cancelar = [&f] { ++f.cancelamentos; };
        // The type differs from the cases above: here nothing is collected, and the client raises
        // EExpectedError itself after 2 waits to the limit and 3 for the cancel.
        EXPECT_THROW(AguardarRodizio(s, QStringLiteral("{T}"), limites), EExpectedError);
        EXPECT_EQ(f.esperas, 5);
    }
}

// A removed break's titles placed again on its day: each title once, only that day's slots,
// nothing of the titles deleted.
TEST_F(ProgTituloConfigTest, ReprogrammingAnEmptiedBreaksTitlesFeedsEachTitleOnceForThatDayOnly)
{
    // {T2} and {T3} belong to the same contract as {T}. {T3} is never passed to the loader, so it
    // shows whether titles that were not asked for are kept out.
    sql("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID) VALUES ('{T2}', 'Bolo', "
        "'{F30}', ?, '{K}', '{R}')",
        {servidor->Empresa});
    sql("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID) VALUES ('{T3}', 'Café', "
        "'{F30}', ?, '{K}', '{R}')",
        {servidor->Empresa});
    slot("{S1}", 2, 1);
    // Belongs to a listed title but to another day, so it must not come through with the row of
    // day 2.
    slot("{S2}", 5, 2);
    sql("INSERT INTO TITULO_PROGRAMACAO (TITULO_PROGRAMACAO_ID, TITULO_ID, PROGRAMA_ID, DATA, HORA_INICIO, HORA_FIM, "
        "QUANTIDADE)"
        " VALUES ('{S3}', '{T2}', '{PG}', ?, ?, ?, 3)",
        {dia(2), QDateTime(QDate(1899, 12, 30), QTime(6, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 0))});
    // The module is not filled with abrir this time; the loader below has to bring in the
    // contract's data by itself.
    TContratoDM dm;
    // {T} is listed twice, as happens when a title stood twice in the removed break, and must
    // still be loaded once.
    ProgComReprogramar::CarregarTitulosEmBreakExcluido(
        dm, {QStringLiteral("{T}"), QStringLiteral("{T2}"), QStringLiteral("{T}")}, PtcHoje.addDays(2));
    EXPECT_EQ(dm.cdsTitulos->RecordCount(), 2) << "{T3} was not listed";
    EXPECT_EQ(dm.cdsTituloProgramacao->RecordCount(), 2) << "only the day's rows";
    TProgTituloConfig config(dm, ambiente(true));
    // Returns one placer per title, each filled with that title's slots for the given day.
    auto progs = ProgComReprogramar::PrepararTitulos(dm, config, PtcHoje.addDays(2), TProgTituloAmbiente{});
    ASSERT_EQ(progs.size(), 2u);
    QStringList titulos;
    for (const auto &p : progs) {
        titulos << p->TituloID.trimmed();
        ASSERT_EQ(p->TitulosCount(), 1) << p->TituloID.toStdString();
        EXPECT_EQ(p->Titulo(0).Data, PtcHoje.addDays(2));
    }
    // The order of the placers is not part of what is checked. Sorted, {T2} comes before {T},
    // because the character 2 is lower than the closing brace.
    titulos.sort();
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("{T2}"), QStringLiteral("{T}")}));
    // Finds the placer of {T} at either index. Its quantity is 1, from {S1}; a 2 would mean that
    // the row of day 5 had been taken.
    EXPECT_EQ(progs[0]->TituloID == u"{T}" ? progs[0]->Titulo(0).Quantidade : progs[1]->Titulo(0).Quantidade, 1);
    EXPECT_TRUE(exclusoes.empty()) << "the titles' other insertions stay";
}
