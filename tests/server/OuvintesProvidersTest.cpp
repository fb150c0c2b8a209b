// The listener desk on the server: the registers' rights refused when a client skips its own
// checks, the company a listener and a banned phone belong to, the banned phone stored as its
// digits, the birth date and the unique keys reported by their constraint names, and the
// consult's conditions on the neighbourhood's city and the banned phones.

#include "ServerTestSupport.h"

#include "server/Database.h"
#include "server/UserStore.h"

#include "data/DataPacket.h"
#include "data/Delta.h"

#include <gmock/gmock.h>

#include <QDate>

#include <map>

namespace {

using TOuvValores = std::map<QString, TVariant>;

// Literals are read as UTF-8, so accented values such as "Verão" reach the server intact; plain
// ASCII keys such as {BAI} pass through unchanged.
TVariant ouvTexto(const char *t)
{
    return TVariant(QString::fromUtf8(t));
}

// Both texts are compared whole, including the "ValidationError: " prefix that comes back in the
// reconcile packet, so a change of wording on the server fails these tests. Having one text for
// inserts and one for deletes proves which of the two operations was refused.
const QString ouvNegaInclusao = QStringLiteral("ValidationError: Sem permissão para incluir este registro.");
const QString ouvNegaExclusao = QStringLiteral("ValidationError: Sem permissão para excluir este registro.");

} // namespace

// Calls the providers directly in the server's process, with no client dataset in between, so a
// refusal can only come from the server. Tests open sessions with sessao, send one change at a
// time through insert or remove, and look at the outcome through read, or through scalar when the
// stored row itself matters. An empty string from insert, remove or apply means the change was
// accepted.
class OuvintesProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the lines below already use the server, the admin
        // session and the company.
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        // The city goes in before the neighbourhood that refers to it. Later rows rely on both
        // keys: ouvinte() uses {BAI}, and the neighbourhood case uses {CID}.
        exec(QStringLiteral(
            "INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS) VALUES ('{CID}', 'Vila Teste', 'SC', 'Brasil')"));
        exec(QStringLiteral("INSERT INTO BAIRROS (CODIGO, NOME, CIDADE) VALUES ('{BAI}', 'Centro', '{CID}')"));
    }

    // Creates a user, logs it in and returns the session's identifier, which the other helpers
    // take as their client. An empty empresa means the fixture's own company. Each call makes a
    // new user, so every session within a test is given a name of its own.
    QString sessao(const char *nome, const QList<int> &direitos, const QString &empresa = {})
    {
        const QString n = QString::fromLatin1(nome);
        const QString e = empresa.isEmpty() ? companyId : empresa;
        // Right 3 is added to a copy of the list, leaving the caller's list untouched, and the
        // login below passes the same number. So {27} becomes {27, 3}, and a session described as
        // having no rights still holds 3.
        makeUser(n, n + QStringLiteral("-pw1"), e, QList<int>(direitos) << 3);
        const QString s = loginAs(n, n + QStringLiteral("-pw1"), 3);
        server->admin().trocarEmpresa(s, e);
        return s;
    }

    // Writes straight to the database, past the providers and their rights, so it suits rows a
    // test needs but does not examine. Values bind to the question marks in order.
    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), sql, values);
    }
    // Reads as a client would, so the session's company and rights apply and a refused consult
    // throws EError. The where text is handed to the provider as it stands, including forms such
    // as BANIDOS() that the provider itself must understand.
    TColumnStore read(const QString &client, const QString &provider, const QString &where = {},
                      const TOuvValores &params = {})
    {
        TParams p;
        // Every parameter is declared as a string field whatever its value holds, so the number 3
        // given for PMES also travels under ftString.
        for (const auto &[name, value] : params)
            p.CreateParam(TFieldType::ftString, name).SetValue(value);
        return TDataPacket::decode(server->providers().getRecords(client, provider, p, where).packet);
    }
    // Returns one field from every row, in the order received. Comparing the result with a
    // one-element list therefore checks the number of rows as well as the value. Trimming keeps
    // padding around a stored text from affecting the comparison.
    QStringList coluna(const TColumnStore &s, const char *campo)
    {
        QStringList l;
        for (std::size_t r = 0; r < s.rowCount(); ++r)
            l << s.value(s.indexOf(QString::fromLatin1(campo)), r).toString().trimmed();
        return l;
    }
    // Lays the named values out in the order of the provider's fields, as a delta expects. A field
    // with no entry keeps an empty TVariant, so a test names only what it needs. Names must match
    // exactly: an entry that matches no field is left out without an error.
    std::vector<TVariant> row(const TFieldDefs &defs, const TOuvValores &values)
    {
        std::vector<TVariant> v(defs.size());
        for (int i = 0; i < defs.size(); ++i)
            if (auto it = values.find(defs[i].name); it != values.end())
                v[std::size_t(i)] = it->second;
        return v;
    }
    // Sends one inserted row as the given client and returns the server's message, or an empty
    // string when it is accepted.
    QString insert(const QString &client, const QString &provider, const TOuvValores &values)
    {
        TDelta d;
        // The field definitions are read with the admin session, because the client under test may
        // lack the right to read this provider. Only the apply runs as that client, so the message
        // returned concerns the change itself.
        d.fields = read(adminClient, provider).fieldDefs();
        // An insert carries its row in the last slot, the new values; remove fills the slot before
        // it, the old values, and leaves this one empty.
        d.changes.push_back({TUpdateKind::ukInsert, 1, {}, {}, row(d.fields, values)});
        return apply(client, provider, d);
    }
    // Sends one deleted row, described by its old values. The map may hold the whole row, as in
    // the register cases, or just a few identifying fields, as with the waiting entry of a raffle.
    QString remove(const QString &client, const QString &provider, const TOuvValores &values)
    {
        TDelta d;
        d.fields = read(adminClient, provider).fieldDefs();
        d.changes.push_back({TUpdateKind::ukDelete, 1, {}, row(d.fields, values), {}});
        return apply(client, provider, d);
    }
    // Sends the delta as a single entry, which is why only the first result is looked at. On
    // failure the reconcile packet is decoded with the same field definitions that encoded the
    // delta, and the first error's message is returned.
    QString apply(const QString &client, const QString &provider, const TDelta &d)
    {
        std::vector<TApplyEntry> entries{{provider, d.encode(), QCborValue()}};
        const std::vector<TApplyResult> results = server->providers().applyDeltas(client, 0, entries, 0);
        if (results[0].errorCount > 0)
            return TReconcilePacket::decode(results[0].data, d.fields).errors.front().message;
        return QString();
    }
    // The smallest listener these tests need. It names no company, so the one it ends up in comes
    // from the session. Its neighbourhood {BAI} leads to the city {CID}, which is where "Vila
    // Teste" comes from when the row is read back.
    TOuvValores ouvinte(const char *codigo, const char *nome, const char *telefone)
    {
        return {{QStringLiteral("CODIGO"), ouvTexto(codigo)},
                {QStringLiteral("NOME"), ouvTexto(nome)},
                {QStringLiteral("TELEFONE"), ouvTexto(telefone)},
                {QStringLiteral("SEXO"), ouvTexto("F")},
                {QStringLiteral("BAIRRO"), ouvTexto("{BAI}")}};
    }
};

// Runs each register through the same four steps with two sessions, one lacking the register's
// right and one holding it.
TEST_F(OuvintesProvidersTest, RegistersRefuseEachRightWhenTheClientIsBypassed)
{
    const QString semDireito = sessao("sem", {});
    struct Caso
    {
        const char *provider;
        int direito;
        TOuvValores valores;
    };
    // Each provider is paired with the right that opens it; cities and neighbourhoods share 27.
    // The neighbourhood points at {CID} from the set-up and not at {C2}, because {C2} has already
    // been deleted when its turn comes.
    const std::vector<Caso> casos = {
        {"DSPCidades",
         27,
         {{QStringLiteral("CODIGO"), ouvTexto("{C2}")},
          {QStringLiteral("NOME"), ouvTexto("Outra Vila Teste")},
          {QStringLiteral("UF"), ouvTexto("SC")}}},
        {"dspPracas",
         33,
         {{QStringLiteral("PRACA_ID"), ouvTexto("{P1}")}, {QStringLiteral("PRACA_NOME"), ouvTexto("Serra")}}},
        {"dspBairros",
         27,
         {{QStringLiteral("CODIGO"), ouvTexto("{B2}")},
          {QStringLiteral("NOME"), ouvTexto("Alto")},
          {QStringLiteral("CIDADE"), ouvTexto("{CID}")}}},
        {"dspZona", 35, {{QStringLiteral("ZONAID"), ouvTexto("{Z1}")}, {QStringLiteral("NOME"), ouvTexto("Norte")}}}};
    // The order matters. The refused insert comes first, so the accepted one with the same key
    // also shows that the refusal stored nothing. The refused delete needs the row to exist, and
    // the final delete succeeds only if that refusal left it in place.
    for (const Caso &c : casos) {
        const QString provider = QString::fromLatin1(c.provider);
        EXPECT_EQ(insert(semDireito, provider, c.valores), ouvNegaInclusao) << c.provider;
        // The provider's name doubles as the user's name, which keeps the users of the loop
        // distinct.
        const QString comDireito = sessao(c.provider, {c.direito});
        EXPECT_EQ(insert(comDireito, provider, c.valores), QString()) << c.provider;
        EXPECT_EQ(remove(semDireito, provider, c.valores), ouvNegaExclusao) << c.provider;
        EXPECT_EQ(remove(comDireito, provider, c.valores), QString()) << c.provider;
    }
    // The city the listener desk creates is the commercial register's, in Brazil.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_CIDADE WHERE CODIGO = '{C2}'")).toInt(), 0);
}

// Follows one listener through the unique key, the birth date, the company boundary and the banned
// phones. The steps build on each other: the listener stored first is the one that every later
// read expects to find or to miss.
TEST_F(OuvintesProvidersTest, ListenersAreTheCompanysAndKeepTheirRules)
{
    const QString radio = sessao("radio", {});
    // Asserted, because every later count depends on this row. The session holds only right 3, so
    // registering a listener needs none of the rights the registers ask for.
    ASSERT_EQ(insert(radio, QStringLiteral("dspOuvintes"), ouvinte("{O1}", "Ana Souza", "11987654321")), QString());
    // The key {O2} is new, so only the repeated phone and name can be refused. Looking for the
    // constraint's name alone leaves the rest of the message free to vary.
    EXPECT_THAT(insert(radio, QStringLiteral("dspOuvintes"), ouvinte("{O2}", "Ana Souza", "11987654321")).toStdString(),
                testing::HasSubstr("UNQ_OUVINTES_TELEFONE_NOME"));
    // Name and phone differ from the first listener's, so the unique key cannot be what refuses
    // this row. Today is the nearest date that is refused: a birth date has to lie before the
    // current day.
    TOuvValores futuro = ouvinte("{O3}", "Bia", "4899");
    futuro[QStringLiteral("DATANASCIMENTO")] = TVariant(TDateTime::fromDate(QDate::currentDate()));
    EXPECT_THAT(insert(radio, QStringLiteral("dspOuvintes"), futuro).toStdString(),
                testing::HasSubstr("CK_NASCIMENTO"));
    // The server says who registered the listener, with its neighbourhood's names.
    const TColumnStore lidos = read(radio, QStringLiteral("dspOuvintes"));
    // A single name also shows that the two refused inserts left no row behind.
    EXPECT_EQ(coluna(lidos, "NOME"), QStringList{QStringLiteral("Ana Souza")});
    EXPECT_EQ(coluna(lidos, "CIDADE_NOME"), QStringList{QStringLiteral("Vila Teste")});
    EXPECT_EQ(coluna(lidos, "CADASTRADO_POR_NOME"), QStringList{QStringLiteral("radio")});
    // Another company sees none of them.
    const QString outra = sessao("outra", {}, users().createCompany(QStringLiteral("Rádio Dois")));
    EXPECT_EQ(read(outra, QStringLiteral("dspOuvintes")).rowCount(), 0u);
    // The consult's conditions: the neighbourhood's city, and the banned phones.
    EXPECT_EQ(read(radio, QStringLiteral("dspOuvintes"), QStringLiteral("#CODCIDADE# = '{CID}'")).rowCount(), 1u);
    // Read before any phone is banned, so the count of one further down can only come from the ban
    // that follows.
    EXPECT_EQ(read(radio, QStringLiteral("dspOuvintes"), QStringLiteral("BANIDOS()")).rowCount(), 0u);
    ASSERT_EQ(insert(radio, QStringLiteral("DSPBanido"), {{QStringLiteral("TELEFONE"), ouvTexto("(11) 98765-4321")}}),
              QString());
    // The phone sent as "(11) 98765-4321" is stored as 11987654321, the same digits as Ana's. That
    // is what lets BANIDOS() find her.
    EXPECT_EQ(coluna(read(radio, QStringLiteral("DSPBanido")), "TELEFONE"), QStringList{QStringLiteral("11987654321")});
    EXPECT_EQ(read(radio, QStringLiteral("dspOuvintes"), QStringLiteral("BANIDOS()")).rowCount(), 1u);
    EXPECT_EQ(read(outra, QStringLiteral("DSPBanido")).rowCount(), 0u);
    // The first ban was typed with punctuation and this one without. They collide because
    // uniqueness is judged on the stored digits.
    EXPECT_THAT(insert(radio, QStringLiteral("DSPBanido"), {{QStringLiteral("TELEFONE"), ouvTexto("11987654321")}})
                    .toStdString(),
                testing::HasSubstr("UNQ_BANIDOS_TELEFONE"));
}

// Covers promotions, polls, the desk's own records, the raffle's waiting entries and the consults.
// Rows stay in place from one part to the next, so the order of the parts has to be kept.
TEST_F(OuvintesProvidersTest, PromotionsPollsAndTheDesksRecordsRefuseEachRightWhenTheClientIsBypassed)
{
    const QString semDireito = sessao("semdesk", {});
    // The listener and the poll are written directly, so the participation and the answer below
    // have something to refer to without depending on the providers under test.
    exec(QStringLiteral("INSERT INTO OUVINTES (CODIGO, EMPRESA_ID, NOME, TELEFONE) VALUES ('{OUV}', ?, 'Ana', '1')"),
         {companyId});
    // A poll open from yesterday to tomorrow contains today's answer at whatever hour the test
    // runs.
    const QVariant ontem = QDateTime(QDate::currentDate().addDays(-1), QTime());
    const QVariant amanha = QDateTime(QDate::currentDate().addDays(1), QTime());
    exec(QStringLiteral("INSERT INTO ENQUETES (PESQUISAID, DESCRICAO, DATAINICIO, DATAFIM, PERGUNTA)"
                        " VALUES ('{ENQ}', 'Gosta?', ?, ?, 'Gosta?')"),
         {ontem, amanha});
    struct Caso
    {
        const char *provider;
        int direito;
        TOuvValores valores;
    };
    const std::vector<Caso> casos = {
        {"dspPromocoes",
         34,
         {{QStringLiteral("PROMOCAO_ID"), ouvTexto("{PRO}")},
          {QStringLiteral("NOME"), ouvTexto("Verão")},
          {QStringLiteral("INICIO"), TVariant(TDateTime::fromDate(QDate::currentDate()))},
          {QStringLiteral("FIM"), TVariant(TDateTime::fromDate(QDate::currentDate()))},
          {QStringLiteral("TELEFONE_DISPONIVEL"), ouvTexto("1")}}},
        {"dspEnquete",
         28,
         {{QStringLiteral("PESQUISAID"), ouvTexto("{EN2}")},
          {QStringLiteral("DESCRICAO"), ouvTexto("Outra")},
          {QStringLiteral("DATAINICIO"), TVariant(TDateTime::fromDate(QDate::currentDate()))},
          {QStringLiteral("DATAFIM"), TVariant(TDateTime::fromDate(QDate::currentDate()))},
          {QStringLiteral("PERGUNTA"), ouvTexto("?")}}}};
    // Unlike the registers' test, the accepted row is not deleted at the end: promotion {PRO} must
    // still exist for the waiting entry further down.
    for (const Caso &c : casos) {
        const QString provider = QString::fromLatin1(c.provider);
        EXPECT_EQ(insert(semDireito, provider, c.valores), ouvNegaInclusao) << c.provider;
        const QString comDireito = sessao(c.provider, {c.direito});
        EXPECT_EQ(insert(comDireito, provider, c.valores), QString()) << c.provider;
        EXPECT_EQ(remove(semDireito, provider, c.valores), ouvNegaExclusao) << c.provider;
    }
    // A promotion of every company is listed in another company too, with its server number.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CODIGO FROM PROMOCOES WHERE PROMOCAO_ID = '{PRO}'")).toInt(), 1);

    // The desk's records need right 36: a participation and an answer, counted on the listener
    // and the poll.
    const TOuvValores participacao = {{QStringLiteral("ID"), ouvTexto("{PAR}")},
                                      {QStringLiteral("EMPRESA"), TVariant(companyId)},
                                      {QStringLiteral("DATAHORA"), TVariant(TDateTime::fromDate(QDate::currentDate()))},
                                      {QStringLiteral("TEMPO"), TVariant(30)},
                                      {QStringLiteral("OUVINTE"), ouvTexto("{OUV}")},
                                      {QStringLiteral("ORIGEM"), ouvTexto("t")}};
    const TOuvValores resposta = {{QStringLiteral("ID"), ouvTexto("{RES}")},
                                  {QStringLiteral("DATA"), TVariant(TDateTime::fromDate(QDate::currentDate()))},
                                  {QStringLiteral("OUVINTE"), ouvTexto("{OUV}")},
                                  {QStringLiteral("PESQUISAID"), ouvTexto("{ENQ}")},
                                  {QStringLiteral("RESPOSTA"), ouvTexto("SIM")}};
    const QString atendente = sessao("atendente", {36});
    // The refused insert goes first with the same values, so the counters checked afterwards also
    // prove that a refused record is not counted.
    for (const auto &[provider, valores] : {std::pair{QStringLiteral("dspParticipacao"), participacao},
                                            std::pair{QStringLiteral("dspEnqueteResposta"), resposta}}) {
        EXPECT_EQ(insert(semDireito, provider, valores), ouvNegaInclusao) << provider.toStdString();
        EXPECT_EQ(insert(atendente, provider, valores), QString()) << provider.toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT PARTICIPACOES FROM OUVINTES WHERE CODIGO = '{OUV}'")).toInt(), 1);
    // The origin was sent as a lower-case "t" and is stored in upper case.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ORIGEM FROM PARTICIPACOES")).toString(), QStringLiteral("T"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT RESPOSTAS FROM ENQUETES WHERE PESQUISAID = '{ENQ}'")).toInt(), 1);
    // A listener answers a poll once, whatever the client offered.
    TOuvValores outraResposta = resposta;
    // With a fresh ID, only the listener and the poll repeat, so the refusal comes from that pair
    // and not from the record's key.
    outraResposta[QStringLiteral("ID")] = ouvTexto("{RE2}");
    EXPECT_EQ(insert(atendente, QStringLiteral("dspEnqueteResposta"), outraResposta),
              QStringLiteral("ValidationError: Este ouvinte já respondeu esta enquete."));
    // Still one: the refused answer did not raise the poll's counter.
    EXPECT_EQ(scalar(QStringLiteral("SELECT RESPOSTAS FROM ENQUETES WHERE PESQUISAID = '{ENQ}'")).toInt(), 1);

    // Waiting entries leave the next raffle with right 62 only.
    exec(QStringLiteral("INSERT INTO PROMOCOES_INSCRICOES (ID, PROMOCAO_ID, OUVINTE, EMPRESA_ID, DATA_HORA)"
                        " VALUES ('{INS}', '{PRO}', '{OUV}', ?, ?)"),
         {companyId, ontem});
    const TOuvValores inscricao = {{QStringLiteral("ID"), ouvTexto("{INS}")},
                                   {QStringLiteral("EMPRESA_ID"), TVariant(companyId)}};
    // The attendant's right 36 is not enough here. The entry survives this refusal, which the next
    // line needs in order to delete it.
    EXPECT_EQ(remove(atendente, QStringLiteral("dspProximoSorteio"), inscricao), ouvNegaExclusao);
    EXPECT_EQ(remove(sessao("sorteio", {62}), QStringLiteral("dspProximoSorteio"), inscricao), QString());

    // The consults with a right of their own: birthdays 47, poll results 50, the mailing list 51.
    const auto consulta = [&](const QString &cliente, const char *provider, const TOuvValores &params) {
        // A refused read throws, where a refused change comes back in the results. Turning the
        // exception into its text lets both kinds be checked alike, with an empty string for
        // success.
        try {
            read(cliente, QString::fromLatin1(provider), {}, params);
            return QString();
        } catch (const EError &e) {
            return e.message();
        }
    };
    const TOuvValores niver = {{QStringLiteral("PMES"), TVariant(3)}, {QStringLiteral("PDIA"), TVariant(15)}};
    const TOuvValores resultado = {{QStringLiteral("PPESQUISA"), ouvTexto("{ENQ}")}};
    // Only the presence of an error is checked. The same call with the right added succeeds, which
    // ties the refusal to the right and not to the parameters.
    EXPECT_NE(consulta(semDireito, "dspOuvNiver", niver), QString());
    EXPECT_EQ(consulta(sessao("niver", {47}), "dspOuvNiver", niver), QString());
    EXPECT_NE(consulta(semDireito, "dspEnqueteResultado", resultado), QString());
    EXPECT_EQ(consulta(sessao("resultado", {50}), "dspEnqueteResultado", resultado), QString());
    EXPECT_NE(consulta(semDireito, "dspOuvintesEmail", {}), QString());
    EXPECT_EQ(consulta(sessao("email", {51}), "dspOuvintesEmail", {}), QString());
}

TEST_F(OuvintesProvidersTest, TheBirthdaysOfADayAreFoundOnBothEngines)
{
    // Two birth dates one day apart in the same month, plus a listener with none. Asking for month
    // 3 and day 15 must return Ana alone, leaving out Bia's 16 March and Caio's null date.
    exec(QStringLiteral(
             "INSERT INTO OUVINTES (CODIGO, EMPRESA_ID, NOME, TELEFONE, DATANASCIMENTO)"
             " VALUES ('{O1}', ?, 'Ana', '1', ?), ('{O2}', ?, 'Bia', '2', ?), ('{O3}', ?, 'Caio', '3', NULL)"),
         {companyId, QDateTime(QDate(1990, 3, 15), QTime()), companyId, QDateTime(QDate(1990, 3, 16), QTime()),
          companyId});
    const TColumnStore s = read(adminClient, QStringLiteral("dspOuvNiver"), {},
                                {{QStringLiteral("PMES"), TVariant(3)}, {QStringLiteral("PDIA"), TVariant(15)}});
    EXPECT_EQ(coluna(s, "NOME"), QStringList{QStringLiteral("Ana")});
    // The consult returns the date as day/month/year text, with the year of birth kept.
    EXPECT_EQ(coluna(s, "DATANASCIMENTO"), QStringList{QStringLiteral("15/03/1990")});
}
