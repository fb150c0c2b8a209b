// The day's commercial schedule through its client store and the real providers, on SQLite and
// (scripts/test-server-pg) PostgreSQL: a day round-trips load, edit, save, load keeping order
// and positions; rows outside the list make Excluido breaks; a past break is refused by the
// server too; one bad announcer row is logged and the day still loads; a copied break list
// brings its breaks; a contract's balance; each stored change announces its day.

#include "ServerTestSupport.h"

#include "../common/TestLogin.h"

#include "comercial/ContratoData.h"
#include "comercial/ListaBreakData.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgComData.h"
#include "comercial/SaldoInsercoes.h"
#include "comercial/ComercialArea.h"
#include "comercial/ContratosServidor.h"
#include "comercial/ProgComercialArea.h"

#include "core/ParamManager.h"
#include "core/RemoteDataSetProvider.h"
#include "core/TimeFormat.h"
#include "data/SQLUtils.h"
#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"
#include "remote/NevraLibraryProxies.h"
#include "server/Database.h"
#include "server/ScheduleEvents.h"
#include "server/ChangeRelay.h"
#include "server/Transaction.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <memory>

namespace progcomteste {

// Both clocks used by the tests are set to 10:00 on this day in SetUp, so other days are written
// as offsets from it. The date is also baked into one expected message: Hoje plus 9 days is the
// 26/12/2026 of the cache error. Changing it means changing that text too.
const QDate Hoje(2026, 12, 17); // a Thursday

// SetUp sets one unit per second before a test calls this, so the result reads as seconds after
// midnight: 10:00 gives 36000 and 12:30 gives 45000. Break limits and insertion lengths in the
// tests are in the same unit and can be added to it directly.
std::int64_t pcHora(int h, int m, int s = 0)
{
    return TTimeFormat::DateTimeToFrames(QTime(h, m, s));
}

// The time of day a HORARIO holds, as either engine hands it back.
QTime progComHoraGravada(const QVariant &v)
{
    // A driver that returns a real date-time needs no parsing; the other case is text, read as ISO
    // with optional milliseconds. Comparing QTime values afterwards keeps the expected hours the
    // same for both engines.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().time();
    return QDateTime::fromString(v.toString(), Qt::ISODateWithMs).time();
}

QString pcTitulos(const TBreakCom &bk)
{
    QStringList s;
    for (const TInsercao *i : bk.Insercoes())
        s << i->Titulo;
    return s.join(u' ');
}

} // namespace progcomteste

using namespace progcomteste;

// Fixture that joins a client and a server in one process: the client datasets talk to the
// providers through a local RPC channel, while sql and scalar go straight to the server's
// database. Tests can therefore plant rows that the client would refuse and check what was really
// stored. Time is faked twice, once for the client in ambiente.Agora and once for the server in
// ProgComercialRegras, and a test that moves one clock leaves the other where it was.
class ProgComercialTest : public ServerTest
{
protected:
    // The order matters. The base set-up comes first because the server, companyId and makeUser
    // are used below; the user must exist before the login, and the login must be done before
    // message.clientId() can name the session whose company is switched. The seed comes last and
    // writes rows for that same company.
    void SetUp() override
    {
        ServerTest::SetUp();
        // The SQL helper is process-wide. An instance already installed, for example by an earlier
        // test, is kept; the dialect is installed here just when asking for it raises EError.
        try {
            GetSQLUtils();
        } catch (const EError &) {
            TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
        }
        TTimeFormat::DefinirUnidadesPorSegundo(1);
        // The server's clock. It decides which breaks the server accepts as still writable,
        // independently of the client's ambiente.Agora, so a test can make the two sides disagree
        // on purpose.
        ProgComercialRegras::DefinirRelogio([] { return QDateTime(Hoje, QTime(10, 0)); });
        makeUser(QStringLiteral("rita"), QStringLiteral("r1ta"), companyId,
                 {2, ProgComercialDireitos::AlterarProgramacaoComercial});
        channel = std::make_unique<TRpcLocalChannel>(server->rpc());
        provider = std::make_unique<TRemoteDataSetProvider>(message, *channel);
        testLogin(*channel, message, QStringLiteral("rita"), QStringLiteral("r1ta"), 2, clientVersion);
        server->admin().trocarEmpresa(message.clientId(), companyId);
        // The data modules in the tests are built without naming a provider, so the default has to
        // be in place before the first of them is created. It is a raw pointer to the fixture's
        // provider, which keeps ownership.
        TCustomDM::SetDefaultProvider(provider.get());
        GetParamManager().SetCompanyID(companyId);
        ambiente.Agora = [] { return QDateTime(Hoje, QTime(10, 0)); };
        // Any parameter whose name starts with BREAKS_ answers with the fixture's current list, so
        // all weekdays share one list. The lambda reads the member at call time: before criarLista
        // it answers an empty string, and a test that assigns another code to lista changes the
        // answer from then on.
        ambiente.Parametro = [this](const QString &nome) {
            return QVariant(nome.startsWith(u"BREAKS_") ? lista : QString());
        };
        seed();
    }
    // Undone in reverse order of use: the default provider pointer is cleared before its object is
    // destroyed, the provider goes before the channel it was built on, and the channel goes before
    // the base class takes down the server behind it. The company and the server clock are global
    // and would otherwise leak into the next test.
    void TearDown() override
    {
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
        ProgComercialRegras::DefinirRelogio({});
        provider.reset();
        channel.reset();
        ServerTest::TearDown();
    }

    // Runs directly on the server's database, past the RPC channel and the providers. That is how
    // tests plant rows in breaks that have already started, or set company parameters, without
    // meeting the rules for a client's save.
    void sql(const QString &text, const QVariantList &values = {})
    {
        TSqlQuery::exec(server->database(), text, values);
    }
    QVariant scalar(const QString &text, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), text, values);
    }

    // A client with a contract and a title of branch R, a material read by an announcer whose
    // register row holds a sex the announcer object refuses.
    void seed()
    {
        const QDateTime agora = QDateTime(Hoje, QTime(8, 0));
        sql(QStringLiteral(
            "INSERT INTO RAMO (RAMO_ID, DESCRICAO) VALUES ('{00000000-0000-0000-0000-000000000001}', 'Bancos')"));
        sql(QStringLiteral("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES "
                           "('{00000000-0000-0000-0000-000000000002}', 'Spot 30', 30)"));
        sql(QStringLiteral(
                "INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CADASTRADO_EM, COR_COMERCIAL)"
                " VALUES ('{00000000-0000-0000-0000-000000000003}', 1, 'Banco Sul', 'Banco Sul S.A.', ?, 255)"),
            {agora});
        sql(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CADASTRADO_EM)"
                           " VALUES ('{00000000-0000-0000-0000-000000000004}', 2, 'Vendedor', 'Vendedor', ?)"),
            {agora});
        // The contract's VENDEDOR holds the code of this contact, not that of the client row
        // behind it, so both rows are needed before the contract can name a seller.
        sql(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{00000000-0000-0000-0000-000000000005}', "
                           "'{00000000-0000-0000-0000-000000000004}')"));
        sql(QStringLiteral(
                "INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, CADASTRADO_EM)"
                " VALUES ('{00000000-0000-0000-0000-000000000006}', '2026/7', "
                "'{00000000-0000-0000-0000-000000000003}', '{00000000-0000-0000-0000-000000000005}', ?, ?, ?, ?, ?)"),
            {agora, agora, agora.addDays(30), companyId, agora});
        // The title links the format, the contract and the branch, which is how an insertion that
        // stores just a title id can come back with client, contract number and branch name. The
        // '2' in REGRA_RAMO is what the round-trip test expects to read as rcrNaoPermitir.
        sql(QStringLiteral("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID, REGRA_RAMO)"
                           " VALUES ('{00000000-0000-0000-0000-000000000007}', 'Poupança', "
                           "'{00000000-0000-0000-0000-000000000002}', ?, '{00000000-0000-0000-0000-000000000006}', "
                           "'{00000000-0000-0000-0000-000000000001}', '2')"),
            {companyId});
        sql(QStringLiteral("INSERT INTO LOCUTORES (CODIGO, LOCUTOR, SEXO) VALUES "
                           "('{00000000-0000-0000-0000-000000000008}', 'Ana', 'X')"));
        // The material lasts 28 while its format lasts 30. The difference is deliberate in effect:
        // an expected 28 shows that the material's own time was used, and an expected 30 that the
        // format's was.
        sql(QStringLiteral(
            "INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, LOCUTOR, TEMPO, ARQUIVO)"
            " VALUES ('{00000000-0000-0000-0000-000000000009}', '{00000000-0000-0000-0000-000000000003}', 'Poupança "
            "30', '{00000000-0000-0000-0000-000000000002}', '{00000000-0000-0000-0000-000000000008}', 28, "
            "'poup.mp3')"));
        sql(QStringLiteral("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES "
                           "('{00000000-0000-0000-0000-000000000010}', 'Manhã', ?)"),
            {companyId});
    }

    // A break list with 10:00 (local, 120 s) and 11:00 (network, 60 s), made through the client.
    void criarLista()
    {
        TDmListaBreak dm(ambiente, nullptr);
        dm.cdsListasBreaks->Open();
        dm.cdsListasBreaks->Append();
        dm.cdsListasBreaks->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Semana"));
        dm.cdsListasBreaks->Post();
        // The code is already available after Post, before anything reaches the server. Storing it
        // in lista makes the BREAKS_ parameters answer with the new list, which is what later
        // loads of a day depend on.
        lista = dm.cdsListasBreaks->FieldByName(QStringLiteral("CODIGO")).AsString();
        dm.cdsBreaksLista->OpenEmpty();
        // 11:00 goes in before 10:00, so a test that finds 10:00 in Break(0) also shows that the
        // breaks of a day are ordered by time and not by insertion.
        dm.InserirBreak(pcHora(11, 0), 60, true);
        dm.InserirBreak(pcHora(10, 0), 120, false);
        dm.InserirBreak(pcHora(10, 0), 90, false); // the time is taken: nothing
        // A failing ASSERT leaves just this helper, not the test that called it; the test would go
        // on with a list that was not stored and fail again further down.
        ASSERT_EQ(dm.ApplyUpdates(0), 0);
    }

    // Builds an insertion with a length of 30 and hands it over as a raw pointer. Tests pass it to
    // AdicionarNovaInsercao and do not delete it, yet keep reading its ID after a save. Without a
    // title id the name lives in memory only: after a reload such an insertion has an empty Titulo
    // and no length.
    TInsercao *nova(const QString &titulo, const QString &tituloId = {})
    {
        auto *i = new TInsercao;
        i->Titulo = titulo;
        i->TituloID = tituloId;
        i->Tempo = 30;
        return i;
    }

    std::unique_ptr<TRpcLocalChannel> channel;
    TRpcMessage message;
    std::unique_ptr<TRemoteDataSetProvider> provider;
    TProgComAmbiente ambiente;
    // Code of the list made by criarLista, empty until then. The parameter lambda in SetUp reads
    // it, so assigning to it switches the list for days loaded afterwards.
    QString lista;
};

// Three rounds, each with its own store and day object, so that what is compared has gone through
// the database and not through memory: fill and save, load and edit, then load once more and
// compare ids, positions and row counts.
TEST_F(ProgComercialTest, ADayRoundTripsKeepingOrderAndPositions)
{
    criarLista();
    const QDate amanha = Hoje.addDays(1);
    {
        TProgComData store(ambiente, nullptr);
        TProgCom dia(amanha, ambiente);
        store.Carregar(dia);
        ASSERT_EQ(dia.BreakCount(), 2);
        EXPECT_EQ(dia.CodigoLista(), lista);
        EXPECT_EQ(dia.Break(0).Horario(), pcHora(10, 0));
        EXPECT_EQ(dia.Break(0).TempoMax(), 120);
        EXPECT_TRUE(dia.Break(1).Rede());
        TInsercao *comTitulo = nova(QStringLiteral("x"), QStringLiteral("{00000000-0000-0000-0000-000000000007}"));
        comTitulo->MaterialID = QStringLiteral("{00000000-0000-0000-0000-000000000009}");
        comTitulo->ProgramaID = QStringLiteral("{00000000-0000-0000-0000-000000000010}");
        comTitulo->Posicionamento = onbAbre;
        // Index -1 appends and any other index inserts there. The calls give x, then x b, then x c
        // b, since c goes to index 1. The second load relies on that: c is found at index 1 and b
        // at index 2.
        dia.Break(0).AdicionarNovaInsercao(comTitulo, -1);
        dia.Break(0).AdicionarNovaInsercao(nova(QStringLiteral("b")), -1);
        dia.Break(0).AdicionarNovaInsercao(nova(QStringLiteral("c")), 1);
        TInsercao *fixa = nova(QStringLiteral("d"));
        fixa->Determinado = true;
        dia.Break(1).AdicionarNovaInsercao(fixa, -1);
        store.Salvar(dia);
        EXPECT_FALSE(comTitulo->ID.isEmpty());
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROG_COMERCIAL")).toInt(), 4);
    // The titled insertion was the first of its break, so its stored position is 0: positions
    // count from zero within a break.
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT POSICAO FROM PROG_COMERCIAL WHERE TITULO_ID = '{00000000-0000-0000-0000-000000000007}'"))
            .toInt(),
        0);

    TProgComData store(ambiente, nullptr);
    TProgCom dia(amanha, ambiente);
    store.Carregar(dia);
    ASSERT_EQ(dia.BreakCount(), 2);
    TBreakCom &dez = dia.Break(0);
    ASSERT_EQ(dez.Insercoes().Count(), 3);
    // Names, times and rules come back read-only through the joins.
    const TInsercao &lida = *dez.Insercoes()[0];
    // The name given in memory was "x"; the loaded one is the title's own description, so the name
    // is not a stored value of the insertion but is looked up from its title id.
    EXPECT_EQ(lida.Titulo, QStringLiteral("Poupança"));
    EXPECT_EQ(lida.ClienteNome, QStringLiteral("Banco Sul"));
    EXPECT_EQ(lida.ClienteID, QStringLiteral("{00000000-0000-0000-0000-000000000003}"));
    EXPECT_EQ(lida.NumContrato, QStringLiteral("2026/7"));
    EXPECT_EQ(lida.RamoDescricao, QStringLiteral("Bancos"));
    EXPECT_EQ(lida.ChoqueRamo, rcrNaoPermitir);
    EXPECT_EQ(lida.Tempo, 28);
    EXPECT_EQ(lida.Arquivo, QStringLiteral("poup.mp3"));
    EXPECT_EQ(lida.ProgramaNome, QStringLiteral("Manhã"));
    EXPECT_EQ(lida.CorFundo(), 255u);
    EXPECT_EQ(lida.Posicionamento, onbAbre);
    // The announcer's register row holds a sex the object refuses: logged, the day loaded.
    EXPECT_EQ(lida.Locutor().Codigo(), QStringLiteral("{00000000-0000-0000-0000-000000000008}"));
    EXPECT_EQ(lida.Locutor().Nome(), QStringLiteral("Ana"));
    EXPECT_TRUE(lida.Locutor().Sexo().isEmpty());
    // The register row with sex X costs just that one field: code and name are still set, Sexo
    // stays empty, and the reason is kept in the store's list of refused announcers.
    ASSERT_EQ(store.LocutoresRecusados().size(), 1);
    EXPECT_TRUE(store.LocutoresRecusados().first().contains(QStringLiteral("Sexo inválido: X")));
    // Only the titled insertion has a length after loading, 28 from its material. The 30 that nova
    // gave c and b was not stored, so they add nothing.
    EXPECT_EQ(dez.TempoOcupado().Total, 28 + 0 + 0);
    EXPECT_TRUE(dia.Break(1).Insercoes()[0]->Determinado);

    // Edit: "b" to the end of 11:00, "c" deleted; then load again.
    TInsercao *b = dez.Insercoes()[2];
    // Insertion b is recognised by its index, because without a title id its name came back empty.
    // The pointer is kept, since the same object is used for its ID after the move and the save.
    ASSERT_EQ(b->Titulo, QString());
    // The move must come before the deletion. It leaves two insertions in the 10:00 break, the
    // titled one at 0 and c at 1, and the next line deletes index 1.
    dia.MoverInsercao(&dez, 2, &dia.Break(1), -1);
    dia.ExcluirInsercao(dez.Insercoes()[1]);
    // A deletion is first just noted in Excluidas; the database row goes when the day is saved,
    // and a successful save empties the list.
    EXPECT_EQ(dia.Excluidas().Count(), 1);
    store.Salvar(dia);
    EXPECT_EQ(dia.Excluidas().Count(), 0);

    TProgComData outro(ambiente, nullptr);
    TProgCom relido(amanha, ambiente);
    outro.Carregar(relido);
    ASSERT_EQ(relido.BreakCount(), 2);
    EXPECT_EQ(relido.Break(0).Insercoes().Count(), 1);
    ASSERT_EQ(relido.Break(1).Insercoes().Count(), 2);
    EXPECT_TRUE(relido.Break(1).Insercoes()[0]->Determinado);
    // The id is unchanged after the move, so the stored row was updated and not deleted and
    // written anew. It stands at position 1 because the insertion marked Determinado was already
    // at 0 of the 11:00 break. Of the four rows stored at first, three remain after the deletion
    // of c.
    EXPECT_EQ(relido.Break(1).Insercoes()[1]->ID, b->ID);
    EXPECT_EQ(scalar(QStringLiteral("SELECT POSICAO FROM PROG_COMERCIAL WHERE ID = ?"), {b->ID}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROG_COMERCIAL")).toInt(), 3);
}

// Rows are planted directly so that some match no break of the list. The same days are then read
// as one period, which also shows where the period cache ends.
TEST_F(ProgComercialTest, RowsOutsideTheListMakeExcluidoBreaksAndThePeriodCacheServesItsDays)
{
    criarLista();
    const QDate amanha = Hoje.addDays(1);
    // DATA holds the day at midnight and HORARIO the day together with the time, which is the
    // shape the schedule rows need for the day filter and for the placing in a break.
    const auto linha = [&](const char *id, const QDate &d, const QTime &t, int pos) {
        sql(QStringLiteral("INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, HORARIO, POSICAO) VALUES (?, ?, ?, ?, ?)"),
            {QString::fromLatin1(id), companyId, QDateTime(d, QTime(0, 0)), QDateTime(d, t), pos});
    };
    linha("{00000000-0000-0000-0000-000000000016}", amanha, QTime(12, 30, 0), 0);
    // Forty seconds after the previous row, yet both land in one break at 12:30: a break made from
    // rows stands at the whole minute here and does not split by seconds.
    linha("{00000000-0000-0000-0000-000000000017}", amanha, QTime(12, 30, 40), 1);
    linha("{00000000-0000-0000-0000-000000000018}", amanha.addDays(1), QTime(10, 0), 0);
    TProgComData store(ambiente, nullptr);
    TProgCom d1(amanha, ambiente), d2(amanha.addDays(1), ambiente), d3(amanha.addDays(2), ambiente);
    store.Carregar({&d1, &d2, &d3});
    EXPECT_TRUE(store.CacheHabilitado());
    // Two breaks of the list plus the one made from the 12:30 rows. It comes last because breaks
    // are in time order, after 10:00 and 11:00.
    ASSERT_EQ(d1.BreakCount(), 3);
    TBreakCom &orfao = d1.Break(2);
    EXPECT_TRUE(orfao.Excluido());
    EXPECT_EQ(orfao.Horario(), pcHora(12, 30));
    EXPECT_EQ(orfao.Insercoes().Count(), 2);
    // The row of the second day is at 10:00, a time the list has, so it joins that break and adds
    // none. The third day has no rows and shows just the list's two breaks.
    EXPECT_EQ(d2.Break(0).Insercoes().Count(), 1);
    EXPECT_EQ(d3.BreakCount(), 2);
    try {
        TProgCom fora(Hoje.addDays(9), ambiente);
        // After a period was loaded, the store answers from its cache and refuses a day outside
        // it. Returning an empty day instead would look like a day without insertions.
        store.Carregar(fora);
        ADD_FAILURE();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Dia 26/12/2026 não está em cache!"));
    }
    // A weekday whose setting names no list: only the rows' breaks, all Excluido.
    lista = QStringLiteral("{00000000-0000-0000-0000-000000000019}");
    // A new store is used because the earlier one still holds the cached period, read with the old
    // list.
    TProgComData semLista(ambiente, nullptr);
    TProgCom d(amanha, ambiente);
    semLista.Carregar(d);
    ASSERT_EQ(d.BreakCount(), 1);
    EXPECT_TRUE(d.Break(0).Excluido());
}

// Walks one break through both guards. The client's clock is moved first, to see the store hold
// back on its own; then the client is told that past days are allowed, so that its changes do
// reach the server and meet the server's clock.
TEST_F(ProgComercialTest, APastBreakIsNeverWrittenAndTheServerRefusesItToo)
{
    criarLista();
    TProgComData store(ambiente, nullptr);
    // Today at 10:00: the 10:00 break is writable, and so is 11:00.
    TProgCom hoje(Hoje, ambiente);
    store.Carregar(hoje);
    hoje.Break(0).AdicionarNovaInsercao(nova(QStringLiteral("a")), -1);
    store.Salvar(hoje);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROG_COMERCIAL")).toInt(), 1);

    // Later the same day the break is past: the store leaves it, even its deletions.
    ambiente.Agora = [] { return QDateTime(Hoje, QTime(10, 30)); };
    // Created after the client's clock moved to 10:30, so the 10:00 break is read-only from the
    // moment it is loaded and the day object refuses the deletion itself, before any save.
    TProgComData tarde(ambiente, nullptr);
    TProgCom dia(Hoje, ambiente);
    tarde.Carregar(dia);
    ASSERT_TRUE(dia.Break(0).SomenteLeitura());
    EXPECT_THROW(dia.ExcluirInsercao(dia.Break(0).Insercoes()[0]), EValidationError);

    // A deletion made while the break was writable stays pending once every break is past.
    {
        // The hour is shared through a pointer, so changing it moves the clock of a store and a
        // day that already exist, even for copies of the lambda. The deletion is made at 9:00,
        // when the break is still ahead, and the save happens at 11:30, when both breaks are past.
        auto hora = std::make_shared<QTime>(9, 0);
        TProgComAmbiente relogio = ambiente;
        relogio.Agora = [hora] { return QDateTime(Hoje, *hora); };
        TProgComData cedo(relogio, nullptr);
        TProgCom manha(Hoje, relogio);
        cedo.Carregar(manha);
        manha.ExcluirInsercao(manha.Break(0).Insercoes()[0]);
        *hora = QTime(11, 30);
        cedo.Salvar(manha);
        // The save raises no error but writes nothing: the deletion stays in Excluidas and the row
        // stays in the database, so the change is not silently counted as stored.
        EXPECT_EQ(manha.Excluidas().Count(), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROG_COMERCIAL")).toInt(), 1);
    }

    // A client that believes past days writable still meets the server's rule.
    TProgComAmbiente retro = ambiente;
    // Lifts the client's own guard. The server does not learn of this flag; it goes by its clock
    // and by the company's parameter in the database.
    retro.ProgramarComDataRetroativa = true;
    ProgComercialRegras::DefinirRelogio([] { return QDateTime(Hoje, QTime(10, 30)); });
    TProgComData teimoso(retro, nullptr);
    TProgCom outro(Hoje, retro);
    teimoso.Carregar(outro);
    outro.ExcluirInsercao(outro.Break(0).Insercoes()[0]);
    outro.Break(0).AdicionarNovaInsercao(nova(QStringLiteral("b")), -1);
    try {
        teimoso.Salvar(outro);
        ADD_FAILURE() << "stored";
    } catch (const EError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Breaks no passado não podem ser alterados!")))
            << e.message().toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROG_COMERCIAL")).toInt(), 1);
    // Within the minute after the break started the server still takes it.
    ProgComercialRegras::DefinirRelogio([] { return QDateTime(Hoje, QTime(10, 1)); });
    // The refused deletion and insertion are still pending in the store, so ApplyUpdates sends
    // them again without another Salvar. One row goes and one comes, which leaves the count at 1.
    EXPECT_EQ(teimoso.ApplyUpdates(0), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROG_COMERCIAL")).toInt(), 1);

    // With the company's setting the server writes past breaks.
    ProgComercialRegras::DefinirRelogio([] { return QDateTime(Hoje.addDays(3), QTime(9, 0)); });
    // The server's own switch, read from the database for the company. With it in place the save
    // below succeeds although the server's clock stands three days after the schedule day, and the
    // count rises from 1 to 2.
    sql(QStringLiteral("INSERT INTO PARAMETROS (NOME, EMPRESA_ID, USUARIO_ID, VALOR, SECRETO) VALUES "
                       "('ProgramarComDataRetroativa', ?, '', 'True', '0')"),
        {companyId});
    TProgCom depois(Hoje, retro);
    TProgComData liberado(retro, nullptr);
    liberado.Carregar(depois);
    depois.Break(1).AdicionarNovaInsercao(nova(QStringLiteral("c")), -1);
    liberado.Salvar(depois);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROG_COMERCIAL")).toInt(), 2);
}

// First records what the server pushes while one day is saved, then works on break lists through
// the client module: copying one, meeting the checks made when a break row is posted, and storing
// a changed time.
TEST_F(ProgComercialTest, AStoredChangeAnnouncesItsDayAndACopiedListBringsItsBreaks)
{
    criarLista();
    TRecordingPusher pusher;
    // The server keeps a raw pointer to this local object, so it is set back to null right after
    // the save and before the recorder goes out of scope.
    server->context().setEventPusher(&pusher);
    TProgComData store(ambiente, nullptr);
    TProgCom dia(Hoje.addDays(2), ambiente);
    store.Carregar(dia);
    dia.Break(0).AdicionarNovaInsercao(nova(QStringLiteral("a")), -1);
    dia.Break(1).AdicionarNovaInsercao(nova(QStringLiteral("b")), -1);
    store.Salvar(dia);
    server->context().setEventPusher(nullptr);
    // The day travels as the number of days since 30/12/1899. For Hoje plus 2, which is
    // 19/12/2026, the text ends in Data=46375.
    const QString texto = QStringLiteral("Empresa=%1,Provider=ProgComercial,Data=%2")
                              .arg(companyId)
                              .arg(QDate(1899, 12, 30).daysTo(Hoje.addDays(2)));
    // Two insertions in two breaks were stored, but the day is announced once: the message is per
    // day, not per row. Here the third element is the id of the client that made the change.
    EXPECT_EQ(pusher.count({message.clientId(), texto, message.clientId()}), 1);

    TDmListaBreak dm(ambiente, nullptr);
    dm.cdsListasBreaks->Open();
    // CopiarLista works from the list the dataset stands on, so the cursor is placed on the source
    // first. A description made of blanks counts as missing and is refused.
    ASSERT_TRUE(dm.cdsListasBreaks->Locate(QStringLiteral("CODIGO"), TVariant(lista)));
    try {
        dm.CopiarLista(QStringLiteral("  "));
        ADD_FAILURE();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Informe a descrição para nova lista"));
    }
    dm.CopiarLista(QStringLiteral("Fim de semana"));
    // After the copy the dataset stands on the new list, which is why its code can be read from
    // the current record.
    const QString copia = dm.cdsListasBreaks->FieldByName(QStringLiteral("CODIGO")).AsString();
    EXPECT_NE(copia, lista);
    dm.CarregarBreaks(copia);
    EXPECT_EQ(dm.cdsBreaksLista->RecordCount(), 2);
    // Break rows: a time already in the list, and a time that is none.
    dm.cdsBreaksLista->Append();
    // HORA is text of four digits, hours then minutes, without a separator. The copied list
    // already has 1000, so posting the row is refused.
    dm.cdsBreaksLista->FieldByName(QStringLiteral("HORA")).SetAsString(QStringLiteral("1000"));
    try {
        dm.cdsBreaksLista->Post();
        ADD_FAILURE();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Horário já cadastrado!"));
    }
    // The failed Post left the new row open for editing, so the same row gets a second value. 2460
    // has minute 60 and is no time of day.
    dm.cdsBreaksLista->FieldByName(QStringLiteral("HORA")).SetAsString(QStringLiteral("2460"));
    EXPECT_THROW(dm.cdsBreaksLista->Post(), EValidationError);
    // Drops the row that never became valid; otherwise it would still be open when the next record
    // is located and edited.
    dm.cdsBreaksLista->Cancel();
    // Changing a time sets the weekdays that use the list.
    ASSERT_TRUE(dm.cdsBreaksLista->Locate(QStringLiteral("HORA"), TVariant(QStringLiteral("1100"))));
    dm.cdsBreaksLista->Edit();
    dm.cdsBreaksLista->FieldByName(QStringLiteral("HORA")).SetAsString(QStringLiteral("1130"));
    dm.cdsBreaksLista->Post();
    // Seven flags, one for each weekday, all 0: the BREAKS_ parameters name the original list, so
    // no weekday uses the copy.
    EXPECT_EQ(dm.cdsBreaksLista->FieldByName(QStringLiteral("DIAS_SEMANA")).AsString(), QStringLiteral("0000000"));
    EXPECT_EQ(dm.ApplyUpdates(0), 0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM BREAKS_LISTA WHERE CODIGOLISTA = ? AND HORA = '1130'"), {copia})
            .toInt(),
        1);
}

// Sets up a package in the contract, schedules part of it through the client store and compares
// the balance with hand-worked numbers. The validator is then tried exactly at the limit and one
// beyond it.
TEST_F(ProgComercialTest, AContractBalancePerProgramAndFormat)
{
    criarLista();
    sql(QStringLiteral("INSERT INTO PRODUTO (PRODUTO_ID, NOME, EMPRESA) VALUES "
                       "('{00000000-0000-0000-0000-000000000011}', 'Pacote', ?)"),
        {companyId});
    sql(QStringLiteral("INSERT INTO PRODUTO_ITEM (PRODUTO_ITEM_ID, PRODUTO_ID, QUANTIDADE, FORMATO_ID, PROGRAMA_ID)"
                       " VALUES ('{00000000-0000-0000-0000-000000000012}', '{00000000-0000-0000-0000-000000000011}', "
                       "3, '{00000000-0000-0000-0000-000000000002}', '{00000000-0000-0000-0000-000000000010}')"));
    sql(QStringLiteral("INSERT INTO TABELA_PRECO (TABELA_PRECO_ID, NOME, EMPRESA) VALUES "
                       "('{00000000-0000-0000-0000-000000000013}', 'Tabela', ?)"),
        {companyId});
    // The contracted quantity is the package's quantity times what was sold plus what was given as
    // a bonus: 3 x (2 + 1) = 9.
    sql(QStringLiteral(
        "INSERT INTO CONTRATOS_PRODUTOS (CONTRATOS_PRODUTOS_ID, CONTRATO_ID, TABELA_PRECO_ID, PRODUTO_ID,"
        " QUANTIDADE_VENDIDA, QUANTIDADE_BONIFICADA) VALUES ('{00000000-0000-0000-0000-000000000014}', "
        "'{00000000-0000-0000-0000-000000000006}', '{00000000-0000-0000-0000-000000000013}', "
        "'{00000000-0000-0000-0000-000000000011}', 2, 1)"));
    TProgComData store(ambiente, nullptr);
    TProgCom dia(Hoje.addDays(1), ambiente);
    store.Carregar(dia);
    // One insertion in each of the two breaks, with the same title and program, so the scheduled
    // quantity is 2. The format is not set here; it comes from the title.
    for (int k = 0; k < 2; ++k) {
        TInsercao *i = nova(QStringLiteral("t"), QStringLiteral("{00000000-0000-0000-0000-000000000007}"));
        i->ProgramaID = QStringLiteral("{00000000-0000-0000-0000-000000000010}");
        dia.Break(k).AdicionarNovaInsercao(i, -1);
    }
    store.Salvar(dia);
    TDmSaldoInsercoes saldo;
    saldo.Abrir(QStringLiteral("{00000000-0000-0000-0000-000000000006}"));
    TQueryDataSet &cds = *saldo.cds;
    // One row for the single pair of program and format in the contract. Its balance is 9 - 2 = 7.
    ASSERT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("QTDE_CONTRATADA")).AsInteger(), 9);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("QTDE_PROGRAMADA")).AsInteger(), 2);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("SALDO")).AsInteger(), 7);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("CLIENTE")).AsString(), QStringLiteral("Banco Sul"));
    EXPECT_EQ(cds.FieldByName(QStringLiteral("PROGRAMA_DESCRICAO")).AsString(), QStringLiteral("Manhã"));

    // The validator reads the balance opened above, so Abrir must have run for the right contract.
    // Asking for exactly 7 is allowed because it uses the balance up without going below zero.
    TSaldoInsercoesValidador validador(saldo, true);
    EXPECT_NO_THROW(validador.Validar(QStringLiteral("{00000000-0000-0000-0000-000000000010}"),
                                      QStringLiteral("{00000000-0000-0000-0000-000000000002}"), 7));
    // Two different refusals: 8 is one more than the balance of a known program, and the message
    // names program, format and contract; the second program is not in the contract, so there is
    // no balance row and a general message is given, even for a quantity of 1.
    const struct
    {
        const char *programa;
        int quantidade;
        const char *mensagem;
    } casos[] = {
        {"{00000000-0000-0000-0000-000000000010}", 8,
         "Não há saldo suficiente para programar novas inserções: | \n- Programa: Manhã\n- Formato: Spot 30\n\n"
         "Consulte a aba de produtos e distribuição do contrato (2026/7 - Banco Sul) para mais informações."},
        {"{00000000-0000-0000-0000-000000000015}", 1,
         "Saldo de inserções não encontrado para esse programa e formato |Consulte o saldo de inserções no cadastro de "
         "contrato para mais informações."},
    };
    for (const auto &c : casos) {
        try {
            validador.Validar(QString::fromLatin1(c.programa), QStringLiteral("{00000000-0000-0000-0000-000000000002}"),
                              c.quantidade);
            ADD_FAILURE() << c.programa;
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
    }
    // With the setting off the balance is not consulted.
    EXPECT_NO_THROW(TSaldoInsercoesValidador(saldo, false)
                        .Validar(QStringLiteral("{00000000-0000-0000-0000-000000000015}"),
                                 QStringLiteral("{00000000-0000-0000-0000-000000000002}"), 99));
}

// Starts a second server instance on the same database and changes a day through the first. The
// event must reach a client that is connected to the other instance only.
TEST_F(ProgComercialTest, AnotherServerOfTheDatabaseHearsTheDayChange)
{
    if (!backend->isPostgres())
        GTEST_SKIP() << "the relay between servers needs PostgreSQL (scripts/test-server-pg)";
    criarLista();
    auto other = std::make_unique<TServerInstance>(backend->url(), options());
    // Checked before anything is stored, so a failure to set up the relay shows here and not as an
    // unexplained timeout at the end.
    ASSERT_TRUE(other->changeRelay()->isListening());
    const QString remoto = testLogin(*other, QStringLiteral("admin"), AdminPassword, 2, clientVersion);
    // The remote user is put in the same company as the changed day, since the event text is about
    // that company's schedule.
    other->admin().trocarEmpresa(remoto, companyId);
    TRecordingPusher pusher;
    other->context().setEventPusher(&pusher);
    TProgComData store(ambiente, nullptr);
    TProgCom dia(Hoje.addDays(1), ambiente);
    store.Carregar(dia);
    dia.Break(0).AdicionarNovaInsercao(nova(QStringLiteral("a")), -1);
    store.Salvar(dia);
    const QString texto = TextoAlteracaoProgramacao(companyId, ProgComercial, Hoje.addDays(1));
    // The event crosses from one server to the other, so it may arrive after Salvar has returned
    // and is waited for. The third element is empty here, unlike in a local push, where it holds
    // the id of the client that made the change.
    EXPECT_TRUE(waitUntil([&] { return pusher.count({remoto, texto, QString()}) == 1; }));
    // Locals are destroyed in reverse order, so the recorder would go before the second server
    // that still points to it. It has to be detached first.
    other->context().setEventPusher(nullptr);
}

// Uses the service interface instead of the datasets. Two users share one channel, each with a
// message of their own, which shows that rights follow the message's session and not the channel.
TEST_F(ProgComercialTest, TheCommercialServiceTellsAndDeletesADayKeepingItsPastBreaks)
{
    criarLista();
    auto comercial = CoComercialService::Create(message, *channel);
    const auto dia = [](const QDate &d) { return TDateTime::fromDate(d); };
    EXPECT_FALSE(comercial->ExisteProgComercial(dia(Hoje)));
    TProgComData store(ambiente, nullptr);
    TProgCom hoje(Hoje, ambiente);
    store.Carregar(hoje);
    hoje.Break(0).AdicionarNovaInsercao(nova(QStringLiteral("dez")), -1);
    hoje.Break(1).AdicionarNovaInsercao(nova(QStringLiteral("onze")), -1);
    store.Salvar(hoje);
    EXPECT_TRUE(comercial->ExisteProgComercial(dia(Hoje)));
    // The question is about the single day asked for: rows stored for today do not make tomorrow a
    // scheduled day.
    EXPECT_FALSE(comercial->ExisteProgComercial(dia(Hoje.addDays(1))));
    // Rita may change the schedule, not delete it.
    try {
        comercial->ExcluirProgramacao(dia(Hoje));
        ADD_FAILURE();
    } catch (const EError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Você não tem permissão"))) << e.message().toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROG_COMERCIAL")).toInt(), 2);
    makeUser(QStringLiteral("ivo"), QStringLiteral("1vo-senha"), companyId,
             {2, ProgComercialDireitos::ExcluirProgramacaoComercial});
    TRpcMessage outra;
    // The login fills the second message with its own client id. Rita's message stays logged in,
    // so both service proxies can be used side by side.
    testLogin(*channel, outra, QStringLiteral("ivo"), QStringLiteral("1vo-senha"), 2, clientVersion);
    server->admin().trocarEmpresa(outra.clientId(), companyId);
    auto doIvo = CoComercialService::Create(outra, *channel);
    // At 10:30 the 10:00 break has started: only 11:00 goes.
    ProgComercialRegras::DefinirRelogio([] { return QDateTime(Hoje, QTime(10, 30)); });
    doIvo->ExcluirProgramacao(dia(Hoje));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROG_COMERCIAL")).toInt(), 1);
    try {
        // A day that lies wholly in the past is refused with an error, while a day that is partly
        // past, as above, loses just the breaks still ahead.
        doIvo->ExcluirProgramacao(dia(Hoje.addDays(-1)));
        ADD_FAILURE();
    } catch (const EError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Breaks no passado não podem ser alterados!")));
    }
}

// Gives one title two materials, one of them bound to an hour range, plants four insertions and
// checks the material each one received.
TEST_F(ProgComercialTest, TheMaterialRotationGivesEachWritableInsertionTheNextMaterialThatMayAirThen)
{
    criarLista();
    const QString titulo = QStringLiteral("{00000000-0000-0000-0000-000000000007}");
    const QString a = QStringLiteral("{00000000-0000-0000-0000-000000000009}");
    const QString b = QStringLiteral("{00000000-0000-0000-0000-000000000077}");
    sql(QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID) VALUES (?, "
                       "'{00000000-0000-0000-0000-000000000003}',"
                       " 'Poupança onze', '{00000000-0000-0000-0000-000000000002}')"),
        {b});
    // Material a is first in order and has no hours, so it may air at any time. The next link puts
    // b second, with hours stored as times on the base date 30/12/1899.
    sql(QStringLiteral("INSERT INTO TITULO_MATERIAL (TITULO_MATERIAL_ID, MATERIAL_ID, TITULO_ID, ORDEM) VALUES "
                       "('{TMA}', ?, ?, 1)"),
        {a, titulo});
    // b only between 11:00 and 12:00.
    sql(QStringLiteral(
            "INSERT INTO TITULO_MATERIAL (TITULO_MATERIAL_ID, MATERIAL_ID, TITULO_ID, ORDEM, HORA_INICIO, HORA_FIM)"
            " VALUES ('{TMB}', ?, ?, 2, ?, ?)"),
        {b, titulo, QDateTime(QDate(1899, 12, 30), QTime(11, 0)), QDateTime(QDate(1899, 12, 30), QTime(12, 0))});
    const auto linha = [&](const char *id, const QDate &d, const QTime &t) {
        sql(QStringLiteral("INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, HORARIO, POSICAO, TITULO_ID) VALUES (?, ?, "
                           "?, ?, 0, ?)"),
            {QString::fromLatin1(id), companyId, QDateTime(d, QTime(0, 0)), QDateTime(d, t), titulo});
    };
    linha("{00000000-0000-0000-0000-0000000000a1}", Hoje, QTime(9, 0)); // already aired
    linha("{00000000-0000-0000-0000-0000000000a2}", Hoje.addDays(1), QTime(10, 0));
    linha("{00000000-0000-0000-0000-0000000000a3}", Hoje.addDays(1), QTime(11, 0));
    linha("{00000000-0000-0000-0000-0000000000a4}", Hoje.addDays(2), QTime(10, 0));
    TProgCom dia(Hoje.addDays(1), ambiente);
    // The day was never loaded here, so it has no titles to report and returns an empty text, not
    // an error.
    EXPECT_EQ(dia.TitulosDoDia(), QString());
    auto comercial = CoComercialService::Create(message, *channel);
    // Titles come as a comma-separated list; an empty entry and a repeated title are accepted and
    // do not make the call fail.
    EXPECT_TRUE(comercial->ExecutarRodizioTitulo(titulo + QStringLiteral(",,") + titulo));
    // The value is trimmed so that blanks an engine may add to a stored id do not disturb the
    // comparison; an insertion without material reads as an empty string.
    const auto material = [&](const char *id) {
        return scalar(QStringLiteral("SELECT TEXTO_ID FROM PROG_COMERCIAL WHERE ID = ?"), {QString::fromLatin1(id)})
            .toString()
            .trimmed();
    };
    EXPECT_EQ(material("{00000000-0000-0000-0000-0000000000a1}"), QString());
    // Traced in air order: 9:00 today has started and is left without material; tomorrow 10:00
    // takes a; 11:00 takes b, which is next and within its hours; the following day at 10:00 takes
    // a again, since the turn has come round and b could not air then.
    EXPECT_EQ(material("{00000000-0000-0000-0000-0000000000a2}"), a);
    EXPECT_EQ(material("{00000000-0000-0000-0000-0000000000a3}"), b);
    EXPECT_EQ(material("{00000000-0000-0000-0000-0000000000a4}"), a);
    // Another company's title, or none at all, is refused.
    EXPECT_THROW(comercial->ExecutarRodizioTitulo(QStringLiteral("{00000000-0000-0000-0000-00000000dead}")), EError);
}

// Without a break list the day is one single break in which expected times follow from the lengths
// before them. The test pushes those times past midnight and checks the stored hours and the order
// after a reload.
TEST_F(ProgComercialTest, ADayWithoutBreaksKeepsItsOrderAndStoresLateInsertionsAt2359)
{
    // Must be set before the store and the day are created, as they are built from the
    // environment. No list is made in this test, and the day still gets its one break.
    ambiente.ProgramacaoSemBreaks = true;
    TProgComData store(ambiente, nullptr);
    TProgCom dia(Hoje.addDays(1), ambiente);
    store.Carregar(dia);
    ASSERT_EQ(dia.BreakCount(), 1);
    TBreakCom &todo = dia.Break(0);
    TInsercao *longa = nova(QStringLiteral("longa"));
    // 86350 s from midnight ends at 23:59:10. The insertion placed at index 1 below adds its 30 s,
    // so "quase" is expected at 86380 s, or 23:59:40, and "depois" at 86410 s, beyond the 86400 s
    // of a day.
    longa->Tempo = 86'350;
    todo.AdicionarNovaInsercao(longa, -1);
    todo.AdicionarNovaInsercao(nova(QStringLiteral("quase")), -1); // expected at 23:59:40
    todo.AdicionarNovaInsercao(nova(QStringLiteral("depois")), -1); // expected past midnight
    TInsercao *fixa = nova(QStringLiteral("fixa"));
    fixa->Determinado = true;
    fixa->Horario = pcHora(12, 0);
    // The insertion with a set hour goes between "longa" and the other two, so the final order is
    // longa, fixa, quase, depois. It is stored at its own 12:00 and not at the time its place
    // would give.
    todo.AdicionarNovaInsercao(fixa, 1);
    store.Salvar(dia);
    const auto hora = [&](const TInsercao *i) {
        return progComHoraGravada(scalar(QStringLiteral("SELECT HORARIO FROM PROG_COMERCIAL WHERE ID = ?"), {i->ID}));
    };
    EXPECT_EQ(hora(fixa), QTime(12, 0));
    EXPECT_EQ(hora(todo.Insercoes()[2]), QTime(23, 59, 40));
    // A time past midnight would belong to the next day, so 23:59:00 is stored. It is earlier than
    // the 23:59:40 of the insertion before it.
    EXPECT_EQ(hora(todo.Insercoes()[3]), QTime(23, 59));

    TProgComData outro(ambiente, nullptr);
    TProgCom relido(Hoje.addDays(1), ambiente);
    outro.Carregar(relido);
    ASSERT_EQ(relido.BreakCount(), 1);
    QStringList ids;
    for (const TInsercao *i : relido.Break(0).Insercoes())
        ids << i->ID;
    QStringList esperados;
    for (const TInsercao *i : todo.Insercoes())
        esperados << i->ID;
    // Ordering by stored time would swap the last two, 23:59:40 and 23:59:00. Equal lists show
    // that the order kept is the one of the positions.
    EXPECT_EQ(ids, esperados);
}

namespace progcomteste {

const char *const TituloPoupanca = "{00000000-0000-0000-0000-000000000007}";

} // namespace progcomteste

// A second client of the fixture's company, holding the given rights.
class ProgTituloServidorTest : public ProgComercialTest
{
protected:
    // Creates a user with just the given rights, logs in over the shared channel and returns a
    // service proxy for that session. The message is kept in outras: it lives on the heap, so its
    // address stays the same when the vector grows, and it outlasts the proxy a test holds.
    std::unique_ptr<IComercialService> comercialCom(std::initializer_list<int> direitos, const char *nome)
    {
        makeUser(QString::fromLatin1(nome), QStringLiteral("s3nha-boa"), companyId, direitos);
        outras.push_back(std::make_unique<TRpcMessage>());
        testLogin(*channel, *outras.back(), QString::fromLatin1(nome), QStringLiteral("s3nha-boa"), 2, clientVersion);
        server->admin().trocarEmpresa(outras.back()->clientId(), companyId);
        return CoComercialService::Create(*outras.back(), *channel);
    }
    // Plants an insertion of the seeded title and program directly, with position 0 and no
    // material. Passing "1" for calhau makes it a filler, which the balance and the list of
    // missing titles do not count as a scheduled insertion.
    void linha(const QString &id, const QDate &d, const QTime &t, const char *calhau = "0")
    {
        sql(QStringLiteral(
                "INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, HORARIO, POSICAO, TITULO_ID, PROGRAMA_ID, CALHAU)"
                " VALUES (?, ?, ?, ?, 0, ?, '{00000000-0000-0000-0000-000000000010}', ?)"),
            {id, companyId, QDateTime(d, QTime(0, 0)), QDateTime(d, t), QString::fromLatin1(TituloPoupanca),
             QString::fromLatin1(calhau)});
    }
    int restantes() { return scalar(QStringLiteral("SELECT COUNT(*) FROM PROG_COMERCIAL")).toInt(); }

    std::vector<std::unique_ptr<TRpcMessage>> outras;
};

// Today 10:00 (started 09:00 aired, 10:30 and 11:00 still ahead), tomorrow and the day after.
TEST_F(ProgTituloServidorTest, DeletingATitlesInsertionsNeedsRight20AndNeverTouchesStartedBreaks)
{
    const QString titulo = QString::fromLatin1(TituloPoupanca);
    linha(QStringLiteral("{A1}"), Hoje, QTime(9, 0));
    linha(QStringLiteral("{A2}"), Hoje, QTime(10, 30));
    linha(QStringLiteral("{A3}"), Hoje.addDays(1), QTime(10, 0));
    linha(QStringLiteral("{A4}"), Hoje.addDays(1), QTime(11, 0), "1");
    linha(QStringLiteral("{A5}"), Hoje.addDays(2), QTime(10, 0));
    // Rita (19) may change the schedule, not program titles.
    auto daRita = CoComercialService::Create(message, *channel);
    EXPECT_THROW(daRita->ExcluirInsercoes(titulo), EError);
    EXPECT_EQ(restantes(), 5);

    auto programador = comercialCom({2, ProgComercialDireitos::ProgramarContratos}, "paulo");
    // What a reprogramming of tomorrow would delete, counted as the balance counts (no fillers).
    TDmSaldoInsercoes saldo;
    saldo.AbrirReprogramaveis(titulo, Hoje, Hoje.addDays(1));
    EXPECT_EQ(saldo.cdsReprogramaveis->RecordCount(), 1);
    // Of the five rows, A1 has started, A4 is a filler and A5 lies after the period, which leaves
    // two.
    EXPECT_EQ(saldo.Reprogramaveis(QStringLiteral("{00000000-0000-0000-0000-000000000010}"),
                                   QStringLiteral("{00000000-0000-0000-0000-000000000002}")),
              2); // A2, A3
    // Null dates leave the period open on both sides, so A5 joins the count.
    saldo.AbrirReprogramaveis(titulo, QDate(), QDate());
    EXPECT_EQ(saldo.Reprogramaveis(QStringLiteral("{00000000-0000-0000-0000-000000000010}"),
                                   QStringLiteral("{00000000-0000-0000-0000-000000000002}")),
              3); // A2, A3, A5

    // The deletion takes more than was counted: the filler A4 goes as well, because fillers are
    // left out of the balance but not out of the deletion. A1 stays although its day is in the
    // period, since its break has started.
    programador->ExcluirInsercoesPorPeriodo(titulo, TDateTime::fromDate(Hoje), TDateTime::fromDate(Hoje.addDays(1)));
    const auto existe = [&](const char *id) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM PROG_COMERCIAL WHERE ID = ?"), {QString::fromLatin1(id)})
                   .toInt()
               == 1;
    };
    EXPECT_TRUE(existe("{A1}"));
    EXPECT_FALSE(existe("{A2}"));
    EXPECT_FALSE(existe("{A3}"));
    EXPECT_FALSE(existe("{A4}"));
    EXPECT_TRUE(existe("{A5}"));
    // The end lies before the start. Such a period is refused with an error instead of being
    // treated as one that matches nothing.
    EXPECT_THROW(programador->ExcluirInsercoesPorPeriodo(titulo, TDateTime::fromDate(Hoje.addDays(2)),
                                                         TDateTime::fromDate(Hoje)),
                 EError);
    programador->ExcluirInsercoes(titulo);
    EXPECT_EQ(restantes(), 1); // the aired 09:00 stays
    // Past days programmable: the aired one goes too.
    sql(QStringLiteral("INSERT INTO PARAMETROS (NOME, EMPRESA_ID, USUARIO_ID, VALOR) VALUES "
                       "('ProgramarComDataRetroativa', ?, '', 'True')"),
        {companyId});
    programador->ExcluirInsercoes(titulo);
    EXPECT_EQ(restantes(), 0);
    // Another company's title, or none, is refused.
    EXPECT_THROW(programador->ExcluirInsercoes(QStringLiteral("{00000000-0000-0000-0000-00000000dead}")), EError);
}

// The contract's period is cut to run from tomorrow to Hoje plus 3, with insertions planted
// before, inside and after it. What remains is decided by two tests together: the day is outside
// the new period and the break is still ahead.
TEST_F(ProgTituloServidorTest, AShorterContractPeriodTakesTheTitlesWritableInsertionsOfTheDaysItGaveUp)
{
    const QString titulo = QString::fromLatin1(TituloPoupanca);
    for (int d : {0, 1, 2, 5}) {
        sql(QStringLiteral("INSERT INTO TITULO_PROGRAMACAO (TITULO_PROGRAMACAO_ID, TITULO_ID, PROGRAMA_ID, DATA, "
                           "HORA_INICIO, HORA_FIM, QUANTIDADE)"
                           " VALUES (?, ?, '{00000000-0000-0000-0000-000000000010}', ?, ?, ?, 1)"),
            {QStringLiteral("{TP%1}").arg(d), titulo, QDateTime(Hoje.addDays(d), QTime(0, 0)),
             QDateTime(QDate(1899, 12, 30), QTime(8, 0)), QDateTime(QDate(1899, 12, 30), QTime(12, 0))});
    }
    linha(QStringLiteral("{H0}"), Hoje, QTime(9, 0)); // aired this morning: stays
    linha(QStringLiteral("{H1}"), Hoje, QTime(11, 0)); // today, still ahead: goes
    linha(QStringLiteral("{H2}"), Hoje.addDays(2), QTime(9, 0));
    linha(QStringLiteral("{H5}"), Hoje.addDays(5), QTime(9, 0)); // after the new end: goes
    {
        // The server function is called directly and not through a service, so the caller provides
        // the transaction and has to commit it.
        TScopedTransaction tx(server->database());
        ContratosServidor::ExcluirProgramacaoForaDoPeriodo(
            server->database(), QStringLiteral("{00000000-0000-0000-0000-000000000006}"),
            TDateTime::fromDate(Hoje.addDays(1)), TDateTime::fromDate(Hoje.addDays(3)));
        tx.commit();
    }
    QStringList ficaram;
    TSqlQuery q(server->database(), QStringLiteral("SELECT ID FROM PROG_COMERCIAL ORDER BY ID"));
    while (q.next())
        ficaram << q.value(0).toString().trimmed();
    // H2 stays because its day is inside the new period. H0 is outside it but has already aired,
    // so it stays as well.
    EXPECT_EQ(ficaram, (QStringList{QStringLiteral("{H0}"), QStringLiteral("{H2}")}));
}

TEST_F(ProgTituloServidorTest, TheRotationHonoursQuantitiesRandomDrawsAndItsCancelAndTimeLimitUndoEverything)
{
    const QString titulo = QString::fromLatin1(TituloPoupanca);
    const QString a = QStringLiteral("{00000000-0000-0000-0000-000000000009}");
    const QString b = QStringLiteral("{00000000-0000-0000-0000-000000000077}");
    const QString c = QStringLiteral("{00000000-0000-0000-0000-000000000078}");
    for (const QString &m : {b, c})
        sql(QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID) VALUES (?, "
                           "'{00000000-0000-0000-0000-000000000003}',"
                           " 'Outro', '{00000000-0000-0000-0000-000000000002}')"),
            {m});
    // a: exactly two insertions; b and c share the rest; an inactive link to a counts for nothing.
    sql(QStringLiteral("INSERT INTO TITULO_MATERIAL (TITULO_MATERIAL_ID, MATERIAL_ID, TITULO_ID, ORDEM, QUANTIDADE) "
                       "VALUES ('{TMA}', ?, ?, 3, 2)"),
        {a, titulo});
    // Together b and c take what a leaves. They have no quantity, so they take turns in the order
    // 1 and 2.
    sql(QStringLiteral("INSERT INTO TITULO_MATERIAL (TITULO_MATERIAL_ID, MATERIAL_ID, TITULO_ID, ORDEM) VALUES "
                       "('{TMB}', ?, ?, 1)"),
        {b, titulo});
    sql(QStringLiteral("INSERT INTO TITULO_MATERIAL (TITULO_MATERIAL_ID, MATERIAL_ID, TITULO_ID, ORDEM) VALUES "
                       "('{TMC}', ?, ?, 2)"),
        {c, titulo});
    // The inactive link has the lowest order and a quantity of 5. If it counted, a would receive
    // more than its two insertions, which the expected list would show.
    sql(QStringLiteral(
            "INSERT INTO TITULO_MATERIAL (TITULO_MATERIAL_ID, MATERIAL_ID, TITULO_ID, ORDEM, QUANTIDADE, ATIVO)"
            " VALUES ('{TMX}', ?, ?, 0, 5, '0')"),
        {a, titulo});
    // Twelve insertions in air order, four a day from 8:00 to 11:00 starting tomorrow. For k = 5
    // the id is {R05}, on Hoje plus 2 at 9:00. Reading the materials in the order of ids is
    // therefore reading them in air order.
    QStringList ids;
    for (int k = 0; k < 12; ++k) {
        ids << QStringLiteral("{R%1}").arg(k, 2, 10, QLatin1Char('0'));
        linha(ids.back(), Hoje.addDays(1 + k / 4), QTime(8 + k % 4, 0));
    }
    const auto materiais = [&] {
        QStringList m;
        for (const QString &id : ids)
            m << scalar(QStringLiteral("SELECT TEXTO_ID FROM PROG_COMERCIAL WHERE ID = ?"), {id}).toString().trimmed();
        return m;
    };
    auto comercial = CoComercialService::Create(message, *channel);
    EXPECT_TRUE(comercial->ExecutarRodizioTitulo(titulo));
    // Material a comes first although its order is 3: a link with a quantity is served before
    // those without one. The ten insertions left alternate between b and c, five each.
    EXPECT_EQ(materiais(), (QStringList{a, a, b, c, b, c, b, c, b, c, b, c}));

    // Random: every insertion still gets an eligible material, a fixed seed the same draw twice.
    sql(QStringLiteral("UPDATE TITULO SET TIPO_RODIZIO = 'A' WHERE CODIGO = ?"), {titulo});
    ProgComercialRegras::DefinirSementeRodizio(7);
    // Started from material b, the rotation still deals out the whole title, a and c included. The
    // two insertions of a keep their place in random mode; chance decides just between b and c for
    // the other ten.
    EXPECT_TRUE(comercial->ExecutarRodizioMaterial(b));
    const QStringList sorteados = materiais();
    EXPECT_EQ(sorteados.mid(0, 2), (QStringList{a, a}));
    EXPECT_EQ(sorteados.count(b) + sorteados.count(c), 10);
    EXPECT_GT(sorteados.count(b), 0);
    EXPECT_GT(sorteados.count(c), 0);
    // The materials are cleared before the second draw, so an equal result must have been written
    // by it and is not left over from the first.
    sql(QStringLiteral("UPDATE PROG_COMERCIAL SET TEXTO_ID = NULL"));
    EXPECT_TRUE(comercial->ExecutarRodizioTitulo(titulo));
    EXPECT_EQ(materiais(), sorteados);
    // The seed is global to the server's rules, so it is removed once the repeatable draw has been
    // checked.
    ProgComercialRegras::DefinirSementeRodizio(std::nullopt);

    // A cancel in the middle, and the time limit, undo the whole run.
    sql(QStringLiteral("UPDATE PROG_COMERCIAL SET TEXTO_ID = NULL"));
    int passos = 0;
    const QString cliente = message.clientId();
    // The hook is called as the rotation goes on, so on the fifth call the cancel arrives in the
    // middle of a running rotation, with some insertions already dealt with. The hook refers to
    // local variables and must be replaced before the test ends.
    ProgComercialRegras::DefinirLimiteRodizio(ProgComercialRegras::LimiteRodizioPadrao, [&] {
        if (++passos == 5) {
            EXPECT_TRUE(ProgComercialRegras::CancelarRodizios(cliente));
        }
    });
    try {
        comercial->ExecutarRodizioTitulo(titulo);
        ADD_FAILURE();
    } catch (const EError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Rodízio de materiais cancelado.")))
            << e.message().toStdString();
    }
    // Twelve empty strings: the insertions handled before the cancel lost their material again, so
    // a run is stored as a whole or not at all.
    EXPECT_EQ(materiais(), QStringList(12, QString()));
    // A negative limit has already passed when the run starts, so the time check fails without the
    // test having to wait.
    ProgComercialRegras::DefinirLimiteRodizio(std::chrono::milliseconds(-1));
    EXPECT_THROW(comercial->ExecutarRodizioTitulo(titulo), EError);
    EXPECT_EQ(materiais(), QStringList(12, QString()));
    // The limit is global too; left at -1 ms it would make later rotations fail.
    ProgComercialRegras::DefinirLimiteRodizio(ProgComercialRegras::LimiteRodizioPadrao);
    EXPECT_FALSE(ProgComercialRegras::CancelarRodizios(cliente)); // nothing runs now
    // Without 19 or 20 no rotation.
    auto semDireito = comercialCom({2}, "zeca");
    EXPECT_THROW(semDireito->ExecutarRodizioTitulo(titulo), EError);
}

// Compares what the title's slots ask of a day with what is planted for it, first on a day that
// falls short and then on one that is complete.
TEST_F(ProgTituloServidorTest, TheTitlesADayStillLacksPerProgram)
{
    const QString titulo = QString::fromLatin1(TituloPoupanca);
    const auto slot = [&](const char *id, const QDate &d, int quantidade) {
        sql(QStringLiteral("INSERT INTO TITULO_PROGRAMACAO (TITULO_PROGRAMACAO_ID, TITULO_ID, PROGRAMA_ID, DATA, "
                           "HORA_INICIO, HORA_FIM, QUANTIDADE)"
                           " VALUES (?, ?, '{00000000-0000-0000-0000-000000000010}', ?, ?, ?, ?)"),
            {QString::fromLatin1(id), titulo, QDateTime(d, QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(8, 0)),
             QDateTime(QDate(1899, 12, 30), QTime(12, 0)), quantidade});
    };
    const QDate amanha = Hoje.addDays(1);
    slot("{S1}", amanha, 3);
    slot("{S2}", amanha, 2);
    slot("{S3}", amanha.addDays(1), 1);
    linha(QStringLiteral("{P1}"), amanha, QTime(9, 0));
    linha(QStringLiteral("{P2}"), amanha, QTime(10, 0), "1");
    linha(QStringLiteral("{P3}"), amanha.addDays(1), QTime(9, 0));
    TContratoDM contratos;
    TQueryDataSet &ds = *contratos.cdsTitulosNaoProgramados;
    // The hour 15:00 is later than the slots and both insertions, yet all are counted, so the
    // parameter picks the day and its time of day has no effect.
    ds.Params().ParamByName(QStringLiteral("PDATA")).SetValue(TVariant(TDateTime::compose(amanha, QTime(15, 0))));
    ds.Open();
    // The two slots of 3 and 2 for the same title and program are added up into one row of 5. The
    // next day's slot is not part of it.
    ASSERT_EQ(ds.RecordCount(), 1);
    const auto v = [&](const char *f) { return ds.FieldByName(QString::fromLatin1(f)).AsInteger(); };
    EXPECT_EQ(v("CONTRATADAS"), 5);
    EXPECT_EQ(v("PROGRAMADAS"), 1);
    EXPECT_EQ(v("CALHAUS"), 1);
    // One regular insertion and one filler make 2, and neither has a material. The filler does not
    // lower the shortage: 5 asked for less 1 scheduled leaves 4.
    EXPECT_EQ(v("TOTAL"), 2);
    EXPECT_EQ(v("SEM_MATERIAL"), 2);
    EXPECT_EQ(v("DIFERENCA"), 4);
    // No material is assigned, so the length is the 30 of the title's format and not the 28 of the
    // seeded material.
    EXPECT_EQ(v("TEMPO"), 30);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CLIENTE")).AsString(), QStringLiteral("Banco Sul"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PROGRAMA")).AsString(), QStringLiteral("Manhã"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("RAMO_DESCRICAO")).AsString(), QStringLiteral("Bancos"));
    // The day after has all it asks for.
    ds.Close();
    ds.Params().ParamByName(QStringLiteral("PDATA")).SetValue(TVariant(TDateTime::fromDate(amanha.addDays(1))));
    ds.Open();
    // One asked for and one scheduled leaves no difference, and a title that lacks nothing gives
    // no row at all instead of a row with zero.
    EXPECT_EQ(ds.RecordCount(), 0);
}
