// The listeners' song requests on the server: a request or a rejection stored for a listener
// of the session's company only, the server's own key, day and company, and the statistics of
// a period counted by hand on a small fixture: by song (with the named filters and their
// refusals), by record label (with a style) and by month.

#include "ServerTestSupport.h"

#include "server/Database.h"

#include <QSqlQuery>

#include "data/DataPacket.h"
#include "data/Delta.h"

#include <gmock/gmock.h>

#include <QDate>
#include <QDateTime>

namespace {

// The year is fixed at 2025 so the expected counts don't move with the clock; minutes and seconds
// are zero.
QDateTime pmQuando(int mes, int dia, int hora = 10)
{
    return QDateTime(QDate(2025, mes, dia), QTime(hora, 0));
}

} // namespace

// Each test starts from the same small set of listeners, songs and requests, written by plain SQL,
// and then goes through the server's providers with the admin session. The expected figures are
// worked out from SetUp, so changing a row there changes the results in several tests.
class OuvintesPedidosProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The providers take the company from the session, so it must be set before a test reads
        // or inserts.
        server->admin().trocarEmpresa(adminClient, companyId);
        // A second company exists so that rows leaking across companies show up in the counts.
        exec(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{OUTRA}', 'Outra')"));
        exec(QStringLiteral(
            "INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS) VALUES ('{CID}', 'Vila Teste', 'SC', 'Brasil')"));
        // A listener reaches a zone through the district: O1 and O3 live in {B1}, hence {Z1}, and
        // O2 in {B2}, hence {Z2}.
        exec(QStringLiteral("INSERT INTO ZONAS (ZONAID, NOME) VALUES ('{Z1}', 'Norte'), ('{Z2}', 'Sul')"));
        exec(QStringLiteral("INSERT INTO BAIRROS (CODIGO, NOME, CIDADE, ZONAID) VALUES"
                            " ('{B1}', 'Centro', '{CID}', '{Z1}'), ('{B2}', 'Praia', '{CID}', '{Z2}')"));
        // The code doubles as the name, and the birth date is stored at midnight.
        const auto ouvinte = [this](const char *codigo, const QString &empresa, const char *sexo, const char *bairro,
                                    const QDate &nascimento) {
            exec(QStringLiteral("INSERT INTO OUVINTES (CODIGO, EMPRESA_ID, NOME, SEXO, BAIRRO, DATANASCIMENTO)"
                                " VALUES (?, ?, ?, ?, ?, ?)"),
                 {QString::fromLatin1(codigo), empresa, QString::fromLatin1(codigo), QString::fromLatin1(sexo),
                  QString::fromLatin1(bairro), QDateTime(nascimento, QTime(0, 0))});
        };
        ouvinte("{O1}", companyId, "F", "{B1}", QDate(1990, 1, 1));
        // O2 is the company's one man and its one listener in {Z2}, so the filters by sex and by
        // zone pick the same requests for different reasons.
        ouvinte("{O2}", companyId, "M", "{B2}", QDate(2005, 6, 1));
        ouvinte("{O3}", companyId, "F", "{B1}", QDate(2010, 1, 1));
        ouvinte("{OX}", QStringLiteral("{OUTRA}"), "M", "{B1}", QDate(1980, 1, 1));
        exec(QStringLiteral("INSERT INTO GRAVADORAS (CODIGO, NOME) VALUES ('{G1}', 'Som Livre'), ('{G2}', 'Sony')"));
        exec(QStringLiteral("INSERT INTO ESTILOS (CODIGO, DESCRICAO) VALUES ('{E1}', 'Pop'), ('{E2}', 'Rock')"));
        // The label and style are variants so that a song can have neither; the last argument is
        // the CADASTRO_OUVINTES flag as text.
        const auto musica = [this](const char *codigo, const char *nome, const QVariant &gravadora,
                                   const QVariant &estilo, const char *ouvintes) {
            exec(QStringLiteral("INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, GRAVADORA, ESTILO,"
                                " CADASTRO_OUVINTES, CADASTRADO_EM) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {QString::fromLatin1(codigo), companyId, QStringLiteral("Banda"), QString::fromLatin1(nome), gravadora,
                  estilo, QString::fromLatin1(ouvintes), pmQuando(1, 1)});
        };
        musica("{M1}", "Um", QStringLiteral("{G1}"), QStringLiteral("{E1}"), "0");
        musica("{M2}", "Dois", QStringLiteral("{G2}"), QStringLiteral("{E2}"), "0");
        musica("{M3}", "Tres", QStringLiteral("{G1}"), QStringLiteral("{E2}"), "1");
        // Null label and style: this song must appear in the count by song, yet drop out of the
        // one by label.
        musica("{M4}", "Quatro", QVariant(), QVariant(), "0");
        // In the week of 1 to 7 March: Um 3 from O1 and 1 from O2, Dois 2 from O2, Tres 1 from
        // O3, Quatro 1 from O1. Around it: Um from O1 on the last second of February and at
        // midnight of 8 March; the other company's 5 of Dois.
        for (int i = 0; i < 3; ++i)
            pedido(companyId, "{M1}", "{O1}", pmQuando(3, 1 + i));
        // Falls at 23:00 on the last day, so a period cut off at that day's midnight would lose it
        // and give Um 3 requests instead of 4.
        pedido(companyId, "{M1}", "{O2}", pmQuando(3, 7, 23));
        pedido(companyId, "{M2}", "{O2}", pmQuando(3, 2));
        pedido(companyId, "{M2}", "{O2}", pmQuando(3, 3));
        pedido(companyId, "{M3}", "{O3}", pmQuando(3, 4));
        pedido(companyId, "{M4}", "{O1}", pmQuando(3, 5));
        pedido(companyId, "{M1}", "{O1}", QDateTime(QDate(2025, 2, 28), QTime(23, 59, 59)));
        pedido(companyId, "{M1}", "{O1}", QDateTime(QDate(2025, 3, 8), QTime(0, 0)));
        // Without the company condition, Dois would count 7 requests instead of 2.
        for (int i = 0; i < 5; ++i)
            pedido(QStringLiteral("{OUTRA}"), "{M2}", "{OX}", pmQuando(3, 2));
    }

    // Writes past the provider, so company, moment and listener can be chosen freely, even for the
    // other company. DIA must be the day of the moment at midnight, as the server stores it for
    // its own inserts.
    void pedido(const QString &empresa, const char *musica, const char *ouvinte, const QDateTime &quando)
    {
        exec(QStringLiteral("INSERT INTO PEDIDOS_MUSICAIS (ID, EMPRESA_ID, MUSICA_ID, OUVINTE_ID, DATA_HORA, DIA)"
                            " VALUES (?, ?, ?, ?, ?, ?)"),
             {QStringLiteral("{P%1}").arg(++m_pedidos), empresa, QString::fromLatin1(musica),
              QString::fromLatin1(ouvinte), quando, QDateTime(quando.date(), QTime(0, 0))});
    }
    // Goes straight to the database, without a session or the providers' checks.
    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }

    // Builds the two parameters that the statistics share. The order of the ends isn't checked
    // here, which lets a test send a reversed period.
    TParams periodo(const QDateTime &inicio, const QDateTime &fim)
    {
        TParams p;
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATAHORAINI"))
            .SetValue(TVariant(TDateTime::fromDateTime(inicio)));
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATAHORAFIM"))
            .SetValue(TVariant(TDateTime::fromDateTime(fim)));
        return p;
    }
    // From 1 March 00:00 to 7 March 23:59:59.999. The requests at 23:59:59 on 28 February and
    // 00:00 on 8 March lie just outside either end.
    TParams semana() { return periodo(pmQuando(3, 1, 0), QDateTime(QDate(2025, 3, 7), QTime(23, 59, 59, 999))); }
    // The condition travels as text to the server, which accepts or refuses it; a refusal comes
    // out of here as an exception.
    TColumnStore read(const QString &provider, const TParams &p, const QString &where = {})
    {
        return TDataPacket::decode(server->providers().getRecords(adminClient, provider, p, where).packet);
    }
    // The rows as "field|field|...".
    QStringList linhas(const TColumnStore &s, const QStringList &campos)
    {
        // Rows keep the order in which the server sent them, so comparing the lists also checks
        // the sorting. Values are trimmed because fixed-length columns may arrive padded with
        // blanks.
        QStringList out;
        for (std::size_t r = 0; r < s.rowCount(); ++r) {
            QStringList v;
            for (const QString &c : campos)
                v << s.value(s.indexOf(c), r).toString().trimmed();
            out << v.join(u'|');
        }
        return out;
    }
    // Each line reads song, requests, distinct listeners: "Um|4|2" is four requests made by two
    // people.
    QStringList porMusica(const QString &where)
    {
        return linhas(read(QStringLiteral("dspPedidoMusicalPorMusica"), semana(), where),
                      {QStringLiteral("NOME"), QStringLiteral("PEDIDOS"), QStringLiteral("OUVINTES")});
    }
    // Sends one inserted row through the provider as a client would. Returns the first error
    // message, or an empty string when the row was accepted, so callers compare the result instead
    // of catching an exception.
    QString insert(const QString &provider, const std::map<QString, TVariant> &values)
    {
        TDelta d;
        // The delta must carry the provider's own field list, so a read with no parameters is made
        // first to get it.
        d.fields = read(provider, TParams()).fieldDefs();
        std::vector<TVariant> row(d.fields.size());
        // Values are placed by field name. A field that isn't in the map keeps its default
        // variant, and a name the provider doesn't have is dropped silently, so a misspelt key
        // shows up just in the result.
        for (int i = 0; i < d.fields.size(); ++i)
            if (auto it = values.find(d.fields[i].name); it != values.end())
                row[std::size_t(i)] = it->second;
        d.changes.push_back({TUpdateKind::ukInsert, 1, {}, {}, row});
        std::vector<TApplyEntry> entries{{provider, d.encode(), QCborValue()}};
        const std::vector<TApplyResult> results = server->providers().applyDeltas(adminClient, 0, entries, 0);
        // The error packet is decoded with the same field list that the delta was sent with.
        if (results[0].errorCount > 0)
            return TReconcilePacket::decode(results[0].data, d.fields).errors.front().message;
        return QString();
    }

    // Numbers the request ids from {P1}. The test framework builds a new fixture object for each
    // test, so the count starts again.
    int m_pedidos = 0;
};

// Ties are part of what is checked: songs come by falling number of requests and then by name,
// which puts Quatro before Tres at one request each.
TEST_F(OuvintesPedidosProvidersTest, ByTheSongCountsTheRequestsAndTheDistinctListenersOfEachFilter)
{
    // Um has 3 requests from O1 and 1 from O2, Dois 2 from O2, and the other two have 1 each.
    const QStringList todas{QStringLiteral("Um|4|2"), QStringLiteral("Dois|2|1"), QStringLiteral("Quatro|1|1"),
                            QStringLiteral("Tres|1|1")};
    struct Caso
    {
        const char *where;
        QStringList esperado;
    };
    // Worked from the fixture: SEXO('F') leaves O1 and O3, so Um falls from 4 requests to 3 and
    // Dois vanishes. SEXO('m') shows that lower case is accepted. NASCIMENTO_DESDE('20000101')
    // leaves O2 and O3. The last case joins three filters, and a request must satisfy them all.
    const Caso casos[] = {
        {"", todas},
        {"SEXO('F')", {QStringLiteral("Um|3|1"), QStringLiteral("Quatro|1|1"), QStringLiteral("Tres|1|1")}},
        {"SEXO('m')", {QStringLiteral("Dois|2|1"), QStringLiteral("Um|1|1")}},
        {"GRAVADORA('{G1}')", {QStringLiteral("Um|4|2"), QStringLiteral("Tres|1|1")}},
        {"ESTILO('{E2}')", {QStringLiteral("Dois|2|1"), QStringLiteral("Tres|1|1")}},
        {"ZONA('{Z2}')", {QStringLiteral("Dois|2|1"), QStringLiteral("Um|1|1")}},
        {"CADASTRO_OUVINTES('1')", {QStringLiteral("Tres|1|1")}},
        {"CADASTRO_OUVINTES('0')",
         {QStringLiteral("Um|4|2"), QStringLiteral("Dois|2|1"), QStringLiteral("Quatro|1|1")}},
        // 18 or more on 15 March 2025: born on 15 March 2007 at the latest.
        {"NASCIMENTO_ATE('20070315')",
         {QStringLiteral("Um|4|2"), QStringLiteral("Dois|2|1"), QStringLiteral("Quatro|1|1")}},
        {"NASCIMENTO_DESDE('20000101')",
         {QStringLiteral("Dois|2|1"), QStringLiteral("Tres|1|1"), QStringLiteral("Um|1|1")}},
        {"GRAVADORA('{G1}') AND SEXO('F') AND ZONA('{Z1}')", {QStringLiteral("Um|3|1"), QStringLiteral("Tres|1|1")}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(porMusica(QString::fromLatin1(c.where)), c.esperado) << c.where;

    // Raw SQL and values outside the filter's set are refused.
    for (const char *recusada :
         {"M.GRAVADORA = '{G1}'", "SEXO('X')", "CADASTRO_OUVINTES('2')", "GRAVADORA('{G1}') OR 1 = 1"}) {
        // Caught here instead of with a throwing assertion, so a failure names the condition that
        // got through. The last one starts with a valid filter, so checking just the beginning of
        // the text would not be enough.
        try {
            porMusica(QString::fromLatin1(recusada));
            ADD_FAILURE() << "accepted: " << recusada;
        } catch (const EError &) {
        }
    }
    // A period ending before it starts.
    try {
        // Starts on 7 March and ends on 1 March. It must be an error, since an empty result would
        // look like a period without requests.
        read(QStringLiteral("dspPedidoMusicalPorMusica"), periodo(pmQuando(3, 7), pmQuando(3, 1)));
        ADD_FAILURE() << "accepted";
    } catch (const EError &e) {
        EXPECT_THAT(e.message().toStdString(), ::testing::HasSubstr("Período inválido!"));
    }
}

TEST_F(OuvintesPedidosProvidersTest, ByLabelOfAStyleOrAllAndByMonth)
{
    // The style is an extra parameter on top of the week's two. A null style is sent as an
    // explicit null, not left out.
    const auto porGravadora = [this](const QVariant &estilo) {
        TParams p = semana();
        p.CreateParam(TFieldType::ftFixedChar, QStringLiteral("PESTILO"))
            .SetValue(estilo.isNull() ? TVariant::null() : TVariant(estilo.toString()));
        return linhas(read(QStringLiteral("dspPedidoMusicalPorGravadora"), p),
                      {QStringLiteral("NOME"), QStringLiteral("PEDIDOS")});
    };
    // Quatro has no label and is left out.
    EXPECT_EQ(porGravadora(QVariant()), (QStringList{QStringLiteral("Som Livre|5"), QStringLiteral("Sony|2")}));
    // Rock covers Dois, 2 requests at Sony, and Tres, 1 at Som Livre. The labels swap places
    // compared with the list for all styles, where Um and Tres give Som Livre 4 + 1 = 5.
    EXPECT_EQ(porGravadora(QStringLiteral("{E2}")),
              (QStringList{QStringLiteral("Sony|2"), QStringLiteral("Som Livre|1")}));
    EXPECT_EQ(porGravadora(QStringLiteral("")), (QStringList{QStringLiteral("Som Livre|5"), QStringLiteral("Sony|2")}));

    // February holds the request of its last second, March the week's 8 and the 8th's.
    const TColumnStore meses = read(QStringLiteral("dspPedidoMusicalPorMes"),
                                    periodo(QDateTime(QDate(2025, 1, 1), QTime(0, 0)), pmQuando(12, 31, 23)));
    // The week holds 4 + 2 + 1 + 1 = 8 requests, and the one at midnight on 8 March makes 9.
    // Months without requests have no row.
    EXPECT_EQ(linhas(meses, {QStringLiteral("MES"), QStringLiteral("PEDIDOS")}),
              (QStringList{QStringLiteral("2|1"), QStringLiteral("3|9")}));
}

TEST_F(OuvintesPedidosProvidersTest, ARequestOrRejectionIsOfAListenerOfTheSessionsCompany)
{
    // Just the song and the listener are sent; the remaining columns are left for the server to
    // fill.
    const auto valores = [](const char *ouvinte) {
        return std::map<QString, TVariant>{{QStringLiteral("MUSICA"), TVariant(QStringLiteral("{M2}"))},
                                           {QStringLiteral("OUVINTE"), TVariant(QString::fromLatin1(ouvinte))}};
    };
    // {OX} exists, but in the other company, and the answer is the same as for a listener not
    // found.
    EXPECT_THAT(insert(QStringLiteral("dspPedidoMusical"), valores("{OX}")).toStdString(),
                ::testing::HasSubstr("Ouvinte não encontrado."));
    // One second of slack, so a stored moment that has lost its fraction of a second still
    // compares as not earlier.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_EQ(insert(QStringLiteral("dspPedidoMusical"), valores("{O3}")), QString());
    // The server gave it its key, its company, its instant and its day.
    QSqlQuery q(server->database().connection());
    // The fixture has no request by O3 for Dois, so this pair of codes finds the row just inserted
    // and nothing else.
    q.exec(QStringLiteral("SELECT ID, EMPRESA_ID, DATA_HORA, DIA FROM PEDIDOS_MUSICAIS"
                          " WHERE MUSICA_ID = '{M2}' AND OUVINTE_ID = '{O3}'"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toString().startsWith(u'{'));
    EXPECT_EQ(q.value(1).toString().trimmed(), companyId);
    EXPECT_GE(q.value(2).toDateTime(), antes);
    // DIA is today at midnight, the same form that pedido() writes.
    EXPECT_EQ(q.value(3).toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_FALSE(q.next());

    // A rejection is what the music side's consult of rejected songs counts.
    ASSERT_EQ(insert(QStringLiteral("dspMusicaRejeitada"), valores("{O1}")), QString());
    EXPECT_THAT(insert(QStringLiteral("dspMusicaRejeitada"), valores("{OX}")).toStdString(),
                ::testing::HasSubstr("Ouvinte não encontrado."));
    // The period is wrapped around the present moment, because the server dates the rejection
    // itself.
    const TColumnStore rejeitadas =
        read(QStringLiteral("ProviderMusicasRejeitadas"), periodo(antes, QDateTime::currentDateTime().addSecs(60)));
    // Counts 1: the rejection by O1 is there, and the refused one by {OX} left no row.
    EXPECT_EQ(linhas(rejeitadas, {QStringLiteral("NOME"), QStringLiteral("QTD")}),
              (QStringList{QStringLiteral("Dois|1")}));
}

TEST_F(OuvintesPedidosProvidersTest, TheDeskReadsTodaysHoursOfASongAndThePollsAListenerStillHasToAnswer)
{
    // The session's company is the server's, whatever the client sends as PEMPRESA.
    const QDate hoje = QDate::currentDate();
    int posicao = 0;
    // The counter is raised in the id and read again for POSICAO; a braced list is evaluated from
    // left to right, so both get the same number.
    const auto programar = [&](const QString &empresa, const QDate &dia, int hora, const char *codigo) {
        exec(QStringLiteral("INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, MUSICA_ID)"
                            " VALUES (?, ?, ?, ?, ?, ?, '{M1}')"),
             {QStringLiteral("{PM%1}").arg(++posicao), empresa, QDateTime(dia, QTime(0, 0)), hora, posicao,
              QString::fromLatin1(codigo)});
    };
    // Hour 14 is scheduled twice and must be listed once. The rows after it each fail one
    // condition: a code other than "M", tomorrow's date, the other company.
    programar(companyId, hoje, 14, "M");
    programar(companyId, hoje, 9, "M");
    programar(companyId, hoje, 14, "M");
    programar(companyId, hoje, 11, "U");
    programar(companyId, hoje.addDays(1), 20, "M");
    programar(QStringLiteral("{OUTRA}"), hoje, 7, "M");
    TParams p;
    p.CreateParam(TFieldType::ftFixedChar, QStringLiteral("PMUSICA")).SetValue(TVariant(QStringLiteral("{M1}")));
    p.CreateParam(TFieldType::ftFixedChar, QStringLiteral("PEMPRESA")).SetValue(TVariant(QStringLiteral("{OUTRA}")));
    // Sorted by number, since as text "14" would come before "9". Hour 7, which belongs to the
    // company sent in PEMPRESA, must not appear.
    EXPECT_EQ(linhas(read(QStringLiteral("dspProgramadaHoje"), p), {QStringLiteral("HORA")}),
              (QStringList{QStringLiteral("9"), QStringLiteral("14")}));

    // Both ends are stored at midnight, so the last day of a poll is the day itself and not a
    // moment within it.
    const auto enquete = [&](const char *id, const QDate &inicio, const QDate &fim, const char *habilitado,
                             const QVariant &empresa) {
        exec(QStringLiteral("INSERT INTO ENQUETES (PESQUISAID, DESCRICAO, DATAINICIO, DATAFIM, HABILITADO, PERGUNTA,"
                            " EMPRESA) VALUES (?, ?, ?, ?, ?, 'Gosta?', ?)"),
             {QString::fromLatin1(id), QString::fromLatin1(id), QDateTime(inicio, QTime(0, 0)),
              QDateTime(fim, QTime(0, 0)), QString::fromLatin1(habilitado), empresa});
    };
    // Begins and ends today: its end, at midnight, has already passed, so the poll is listed just
    // if the comparison is made by day. A null company makes it open to the session's company too.
    enquete("{HOJE}", hoje, hoje, "1", QVariant());
    enquete("{RESPONDIDA}", hoje.addDays(-3), hoje.addDays(3), "1", companyId);
    enquete("{NA-OUTRA}", hoje.addDays(-3), hoje.addDays(3), "1", companyId);
    enquete("{AMANHA}", hoje.addDays(1), hoje.addDays(3), "1", QVariant());
    enquete("{DESLIGADA}", hoje, hoje, "0", QVariant());
    enquete("{DA-OUTRA}", hoje, hoje, "1", QStringLiteral("{OUTRA}"));
    // The answers are all from O1; what varies is the poll and the company under which the answer
    // was given.
    const auto resposta = [&](const char *id, const char *enqueteId, const QString &empresa) {
        exec(QStringLiteral("INSERT INTO ENQUETES_RESPOSTAS (ID, DATA, OUVINTE, PESQUISAID, EMPRESA_ID, RESPOSTA)"
                            " VALUES (?, ?, '{O1}', ?, ?, 'SIM')"),
             {QString::fromLatin1(id), QDateTime::currentDateTime(), QString::fromLatin1(enqueteId), empresa});
    };
    resposta("{R1}", "{RESPONDIDA}", companyId);
    // Answered by the same listener under the other company, which doesn't count here, so the poll
    // is still pending.
    resposta("{R2}", "{NA-OUTRA}", QStringLiteral("{OUTRA}"));
    TParams e;
    e.CreateParam(TFieldType::ftFixedChar, QStringLiteral("POUVINTE")).SetValue(TVariant(QStringLiteral("{O1}")));
    // Two of the six remain. The others are already answered, not yet begun, switched off or owned
    // by the other company.
    EXPECT_EQ(linhas(read(QStringLiteral("dspEnqueteOuvinte"), e), {QStringLiteral("PESQUISAID")}),
              (QStringList{QStringLiteral("{HOJE}"), QStringLiteral("{NA-OUTRA}")}));
}
