// The read-only views of the contract screens on the server: the contracts consult's contact
// rule (a salesperson without right 15 is held to his own contracts), the "No Ar" overlap as
// the client sends it, contracts per month of listed companies, the proof and the forecast of a
// contract, the consolidated sales per sales week with their weekday counts, and the titles
// scheduled on a day with their insertions.

#include "ServerTestSupport.h"

#include "server/Database.h"

#include "data/DataPacket.h"
#include "data/Params.h"

#include "base/DateTime.h"
#include "base/Guid.h"

#include <gmock/gmock.h>

#include <QDate>

#include <set>

namespace {

QDateTime cscDia(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

} // namespace

// Each test starts from the rows SetUp inserts, adds its own through the helpers, which write
// straight to the tables with SQL, and then reads through a server provider as a logged-in client
// would. The keys are short fixed strings such as {C1}, so a test can link rows without looking
// anything up.
class ContratosConsultasTest : public ServerTest
{
protected:
    // The base SetUp must run first: server, adminClient and companyId are used right after it.
    // The admin session is put on companyId, the company the helpers stamp on their rows.
    void SetUp() override
    {
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        const QDateTime agora = QDateTime::currentDateTime();
        // Only this person has CLIENTE set to '1'. The two inserted in the loop below leave the
        // column out, as they serve as salespeople.
        exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                            " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
             {agora});
        // {CLI} already took number 1, so {RITA} gets 2 and {BETO} gets 3.
        int codigo2 = 2;
        for (const char *p : {"{RITA}", "{BETO}"}) {
            exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CADASTRADO_EM) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {QString::fromLatin1(p), codigo2++, QString::fromLatin1(p), QString::fromLatin1(p), agora});
        }
        // Contracts and users refer to the contact key, {CT_RITA}, and not to the person key,
        // {RITA}. The contact row is what leads from one to the other.
        exec(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{CT_RITA}', '{RITA}')"));
        exec(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{CT_BETO}', '{BETO}')"));
        // titulo() and material() both point at {F30}, so its description 'Spot 30' is what the
        // proof and the forecast are expected to show.
        exec(QStringLiteral("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES ('{F30}', 'Spot 30', 900)"));
        exec(QStringLiteral("INSERT INTO RAMO (RAMO_ID, DESCRICAO) VALUES ('{R}', 'Alimentos')"));
        exec(QStringLiteral("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES ('{PG}', 'Manhã', ?)"),
             {companyId});
        exec(QStringLiteral(
                 "INSERT INTO PRODUTO (PRODUTO_ID, NOME, EMPRESA, TEMPO) VALUES ('{PR}', 'Pacote Manhã', ?, 900)"),
             {companyId});
        exec(QStringLiteral(
                 "INSERT INTO TABELA_PRECO (TABELA_PRECO_ID, NOME, EMPRESA) VALUES ('{TB}', 'Tabela 2026', ?)"),
             {companyId});
    }

    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }

    // DATA gets the same value as DATAI, so a contract is dated on its first day. The amounts are
    // fixed at 800 against a table price of 1000, a discount of 20%, and the totals per month rely
    // on that. vendedor is a contact key, and an empty empresa means companyId.
    void contrato(const char *id, const char *numero, const char *vendedor, const QDateTime &inicio,
                  const QDateTime &fim, const QString &empresa = {})
    {
        exec(QStringLiteral("INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, VALOR,"
                            " VALOR_TABELA, CADASTRADO_EM) VALUES (?, ?, '{CLI}', ?, ?, ?, ?, ?, 800, 1000, ?)"),
             {QString::fromLatin1(id), QString::fromLatin1(numero), QString::fromLatin1(vendedor), inicio, inicio, fim,
              empresa.isEmpty() ? companyId : empresa, QDateTime::currentDateTime()});
    }
    void titulo(const char *id, const char *contratoId, const char *descricao)
    {
        exec(QStringLiteral("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID)"
                            " VALUES (?, ?, '{F30}', ?, ?, '{R}')"),
             {QString::fromLatin1(id), QString::fromUtf8(descricao), companyId, QString::fromLatin1(contratoId)});
    }
    // Writes two rows: the material, and the link that ties it to one title. The file name is the
    // first 8 characters of the description, counted after the UTF-8 is decoded, so "Pão quente"
    // is stored as "Pão quen".
    void material(const char *id, const char *descricao, const char *tituloId)
    {
        exec(QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, ARQUIVO) VALUES (?, "
                            "'{CLI}', ?, '{F30}', ?)"),
             {QString::fromLatin1(id), QString::fromUtf8(descricao), QString::fromUtf8(descricao).left(8)});
        exec(
            QStringLiteral("INSERT INTO TITULO_MATERIAL (TITULO_MATERIAL_ID, MATERIAL_ID, TITULO_ID) VALUES (?, ?, ?)"),
            {Guid::create(), QString::fromLatin1(id), QString::fromLatin1(tituloId)});
    }
    // Schedules quantidade insertions of a title on one day, between 06:00 and 09:00. The two
    // hours are stored on 30 December 1899, day zero of a Delphi-style date-time, so that only
    // their time of day carries meaning; the day itself goes in DATA at midnight.
    void programacao(const char *tituloId, const QDate &dia, int quantidade)
    {
        exec(QStringLiteral(
                 "INSERT INTO TITULO_PROGRAMACAO (TITULO_PROGRAMACAO_ID, TITULO_ID, PROGRAMA_ID, DATA, HORA_INICIO,"
                 " HORA_FIM, QUANTIDADE) VALUES (?, ?, '{PG}', ?, ?, ?, ?)"),
             {Guid::create(), QString::fromLatin1(tituloId), QDateTime(dia, QTime(0, 0)), cscDia(1899, 12, 30, 6),
              cscDia(1899, 12, 30, 9), quantidade});
    }
    // Puts one insertion of a title on the schedule. DATA holds the day at midnight and HORARIO
    // the full moment. A null textoId is bound as a typed SQL null, which makes an insertion
    // without material. POSICAO is 0 for every row, so two insertions at the same time differ only
    // in their ID and text.
    void insercao(const char *tituloId, const QDateTime &horario, const char *textoId, bool calhau = false)
    {
        exec(QStringLiteral(
                 "INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, HORARIO, POSICAO, TITULO_ID, TEXTO_ID, CALHAU)"
                 " VALUES (?, ?, ?, ?, 0, ?, ?, ?)"),
             {Guid::create(), companyId, QDateTime(horario.date(), QTime(0, 0)), horario, QString::fromLatin1(tituloId),
              textoId ? QVariant(QString::fromLatin1(textoId)) : QVariant(QMetaType(QMetaType::QString)),
              QString::fromLatin1(calhau ? "1" : "0")});
    }

    // Asks a provider for its records and decodes the packet as a client does. An exception from
    // the server is not caught here, and the tests of missing rights depend on that.
    TColumnStore read(const QString &client, const QString &provider, const QString &where = {},
                      const std::vector<std::pair<QString, TVariant>> &params = {})
    {
        TParams p;
        // A date-time value is declared as a timestamp and every other kind as an integer, so a
        // text parameter would need a branch of its own.
        for (const auto &[name, value] : params)
            p.CreateParam(value.kind() == TVariant::Kind::DateTime ? TFieldType::ftTimeStamp : TFieldType::ftInteger,
                          name)
                .SetValue(value);
        return TDataPacket::decode(server->providers().getRecords(client, provider, p, where).packet);
    }
    // Collects a column as a set, which drops row order and duplicates. It suits the question of
    // which rows came back; a test that cares about repeated rows must check rowCount too.
    static std::set<QString> coluna(const TColumnStore &s, const char *field)
    {
        std::set<QString> out;
        for (std::size_t r = 0; r < s.rowCount(); ++r)
            out.insert(s.value(s.indexOf(QString::fromLatin1(field)), r).toString());
        return out;
    }
    // The row number is not checked against the store. That is why the tests put an ASSERT_EQ on
    // rowCount, which ends the test on a mismatch, before they read rows by number.
    static TVariant valor(const TColumnStore &s, const char *field, std::size_t r = 0)
    {
        return s.value(s.indexOf(QString::fromLatin1(field)), r);
    }
    // A user of the commercial module linked to a contact, with the given rights.
    QString vendedor(const char *nome, const char *contato, const QList<int> &direitos)
    {
        const QString senha = QStringLiteral("s3nha-") + QString::fromLatin1(nome);
        makeUser(QString::fromLatin1(nome), senha, companyId, direitos);
        // The contact is stored before loginAs, so the session opens with the link already in
        // place. With a null contato the user keeps no contact at all.
        if (contato)
            exec(QStringLiteral("UPDATE USUARIOS SET CONTATO = ? WHERE NOME = ?"),
                 {QString::fromLatin1(contato), QString::fromLatin1(nome)});
        const QString client = loginAs(QString::fromLatin1(nome), senha, 2);
        server->admin().trocarEmpresa(client, companyId);
        return client;
    }
};

TEST_F(ContratosConsultasTest, ASalespersonWithoutRight15SeesOnlyHisOwnContractsWhateverContactIsAsked)
{
    contrato("{C1}", "1", "{CT_RITA}", cscDia(2026, 3, 1), cscDia(2026, 3, 31));
    contrato("{C2}", "2", "{CT_BETO}", cscDia(2026, 3, 1), cscDia(2026, 3, 31));
    // The three users cover the combinations: rita has a contact but not right 15, gerente has
    // both, and the third has neither.
    const QString rita = vendedor("rita", "{CT_RITA}", {2});
    const QString gerente = vendedor("gerente", "{CT_BETO}", {2, 15});
    const QString semContato = vendedor("caixa", nullptr, {2});
    struct Caso
    {
        // This is a reference, so the client string must outlive the array. The ones used here are
        // locals of the test and a fixture member.
        const QString &client;
        const char *pedido;
        std::set<QString> esperados;
    };
    // Rita asks for Beto's contact and still gets only contract 1, her own. The manager asks for
    // Rita's and gets it, as right 15 lets the request stand. The user without a contact has
    // nothing to be held to, so the contact asked for decides and contract 2 comes back.
    const Caso casos[] = {
        {rita, "", {QStringLiteral("1")}},
        {rita, "{CT_BETO}", {QStringLiteral("1")}},
        {gerente, "", {QStringLiteral("1"), QStringLiteral("2")}},
        {gerente, "{CT_RITA}", {QStringLiteral("1")}},
        {semContato, "{CT_BETO}", {QStringLiteral("2")}},
        {adminClient, "", {QStringLiteral("1"), QStringLiteral("2")}},
    };
    for (const Caso &c : casos) {
        const QString where = QStringLiteral("CONTATO_DA_CONSULTA('%1')").arg(QString::fromLatin1(c.pedido));
        EXPECT_EQ(coluna(read(c.client, QStringLiteral("dspContratos"), where), "NUMERO"), c.esperados) << c.pedido;
    }
}

TEST_F(ContratosConsultasTest, NoArListsTheContractsRunningInThePeriod)
{
    // Neither of the two expected contracts lies wholly inside March: one began in February and
    // the other ends in April. A rule that wanted the whole contract within the period would
    // return nothing here. The third ended on 28 February, before the period starts.
    contrato("{C1}", "fev-mar", "{CT_RITA}", cscDia(2026, 2, 15), cscDia(2026, 3, 10));
    contrato("{C2}", "mar-abr", "{CT_RITA}", cscDia(2026, 3, 20), cscDia(2026, 4, 30));
    contrato("{C3}", "fev", "{CT_RITA}", cscDia(2026, 2, 1), cscDia(2026, 2, 28));
    // What the consult sends for "No Ar" from 1 to 31 March.
    const QString where = QStringLiteral("(C.DATAF >= '2026-03-01 00:00:00') AND (C.DATAI <= '2026-03-31 00:00:00')");
    EXPECT_EQ(coluna(read(adminClient, QStringLiteral("dspContratos"), where), "NUMERO"),
              (std::set<QString>{QStringLiteral("fev-mar"), QStringLiteral("mar-abr")}));
}

TEST_F(ContratosConsultasTest, ContractsPerMonthCountOnlyTheListedCompaniesTheUserMayWorkIn)
{
    exec(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{OUTRA}', 'Outra FM')"));
    // {C2} starts on 30 March and runs through April, yet it must count in March only, by its
    // starting date. {C4} is the one contract of the second company.
    contrato("{C1}", "1", "{CT_RITA}", cscDia(2026, 3, 2), cscDia(2026, 3, 31));
    contrato("{C2}", "2", "{CT_RITA}", cscDia(2026, 3, 30), cscDia(2026, 4, 30));
    contrato("{C3}", "3", "{CT_RITA}", cscDia(2026, 4, 1), cscDia(2026, 4, 30));
    contrato("{C4}", "4", "{CT_RITA}", cscDia(2026, 3, 5), cscDia(2026, 3, 31), QStringLiteral("{OUTRA}"));
    const QString rita = vendedor("rita", "{CT_RITA}", {2});
    // The companies go as one quoted argument, separated by a comma. Both clients send this same
    // list, so any difference in the counts comes from the user and not from the filter.
    const QString where =
        QStringLiteral("CONTRATOS_DO_PERIODO('%1,{OUTRA}', '2026-03-01', '2026-04-30')").arg(companyId);

    const TColumnStore todos = read(adminClient, QStringLiteral("dspContratosPorMes"), where);
    ASSERT_EQ(todos.rowCount(), 2u);
    EXPECT_EQ(valor(todos, "MES", 0).toInt(), 3);
    // March holds {C1}, {C2} and {C4}: three contracts of 800 make 2400, and each has the same 20%
    // discount, so the average is 20 as well.
    EXPECT_EQ(valor(todos, "CONTRATOS", 0).toInt(), 3);
    EXPECT_EQ(valor(todos, "VALOR_TOTAL", 0).toCurrency(), TCurrency::parse(QStringLiteral("2400")));
    EXPECT_NEAR(valor(todos, "DESCONTO_MEDIO", 0).toDouble(), 20.0, 1e-9);
    EXPECT_EQ(valor(todos, "MES", 1).toInt(), 4);

    // Rita works in the first company only: the other one's contract is not counted.
    const TColumnStore dela = read(rita, QStringLiteral("dspContratosPorMes"), where);
    // April still has a row for her because {C3} belongs to the first company. In March {C4} drops
    // out, and 3 becomes 2.
    ASSERT_EQ(dela.rowCount(), 2u);
    EXPECT_EQ(valor(dela, "CONTRATOS", 0).toInt(), 2);
}

TEST_F(ContratosConsultasTest, ProofAndForecastOfAContractInAPeriod)
{
    contrato("{C1}", "1", "{CT_RITA}", cscDia(2026, 3, 1), cscDia(2026, 3, 31));
    contrato("{C2}", "2", "{CT_RITA}", cscDia(2026, 3, 1), cscDia(2026, 3, 31));
    titulo("{T1}", "{C1}", "Sol manhã");
    titulo("{T2}", "{C2}", "Outro");
    material("{M1}", "Pão quente", "{T1}");
    material("{M2}", "Outro spot", "{T2}");
    // Only {I1} and {I2} belong in the proof. {I3} aired on 20 March, after the period asked for,
    // and {I4} aired {M2}, whose title is on the other contract.
    for (const auto &[id, quando, texto] : {std::tuple{"{I1}", cscDia(2026, 3, 2, 7, 30, 15), "{M1}"},
                                            std::tuple{"{I2}", cscDia(2026, 3, 3, 8, 0, 0), "{M1}"},
                                            std::tuple{"{I3}", cscDia(2026, 3, 20, 8, 0, 0), "{M1}"},
                                            std::tuple{"{I4}", cscDia(2026, 3, 2, 9, 0, 0), "{M2}"}})
        exec(QStringLiteral("INSERT INTO CML_IRRADIADOS (ID, DATAHORA, TEXTO_ID, EMPRESA_ID) VALUES (?, ?, ?, ?)"),
             {QString::fromLatin1(id), quando, QString::fromLatin1(texto), companyId});
    const TColumnStore prova = read(adminClient, QStringLiteral("dspComprovanteDeIrradiacao"),
                                    QStringLiteral("(#CONTRATO# = '{C1}') AND (#DATAHORA# BETWEEN '2026-03-01 00:00:00'"
                                                   " AND '2026-03-10 23:59:59')"));
    ASSERT_EQ(prova.rowCount(), 2u);
    EXPECT_EQ(valor(prova, "MATERIAL_DESCRICAO").toString(), QStringLiteral("Pão quente"));
    EXPECT_EQ(valor(prova, "FORMATO_DESCRICAO").toString(), QStringLiteral("Spot 30"));
    EXPECT_EQ(valor(prova, "DATAHORA").toDateTime().toDateTime(), cscDia(2026, 3, 2, 7, 30, 15));

    // The imported playout logs join by the material's file, in any letter case; another
    // file, another company's log and a day outside the period stay out.
    exec(QStringLiteral("UPDATE TEXTOS SET ARQUIVO = 'PAO01' WHERE CODIGO = '{M1}'"));
    exec(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{OUTRA}', 'Outra FM')"));
    // The first two logs match, one in lower case and one in upper case. The other three each
    // break one condition: the file, the company, then the day.
    for (const auto &[empresa, arquivo, quando] :
         {std::tuple{companyId, "pao01", cscDia(2026, 3, 5, 10, 0, 5)},
          std::tuple{companyId, "PAO01", cscDia(2026, 3, 6, 11, 0, 0)},
          std::tuple{companyId, "PAO02", cscDia(2026, 3, 5, 10, 1, 0)},
          std::tuple{QStringLiteral("{OUTRA}"), "PAO01", cscDia(2026, 3, 5, 9, 0, 0)},
          std::tuple{companyId, "PAO01", cscDia(2026, 3, 25, 9, 0, 0)}})
        exec(QStringLiteral("INSERT INTO IRRADIACAO (EMPRESA_ID, ARQUIVO, DATAHORA, RECEBIDO_EM) VALUES (?, ?, ?, ?)"),
             {empresa, QString::fromLatin1(arquivo), quando, QDateTime::currentDateTime()});
    const TColumnStore comLogs =
        read(adminClient, QStringLiteral("dspComprovanteDeIrradiacao"),
             QStringLiteral("(#CONTRATO# = '{C1}') AND (#DATAHORA# BETWEEN '2026-03-01 00:00:00'"
                            " AND '2026-03-10 23:59:59')"));
    // The two rows of CML_IRRADIADOS found before plus the two matching logs.
    ASSERT_EQ(comLogs.rowCount(), 4u);
    std::set<QString> ids;
    // The logs were inserted without a text key, so {M1} in each row shows that the join by file
    // name found the material. Four different IDs show that a log row does not share a key with
    // another row.
    for (std::uint32_t r = 0; r < comLogs.rowCount(); ++r) {
        ids.insert(valor(comLogs, "ID", r).toString());
        EXPECT_EQ(valor(comLogs, "TEXTO_ID", r).toString().trimmed(), QStringLiteral("{M1}"));
    }
    EXPECT_EQ(ids.size(), 4u) << "each aired row keeps a key of its own";
    // The rows come in order of time across both sources: those of 2 and 3 March are rows 0 and 1,
    // so the first log, of 5 March, is row 2.
    EXPECT_EQ(valor(comLogs, "DATAHORA", 2).toDateTime().toDateTime(), cscDia(2026, 3, 5, 10, 0, 5));

    // The forecast comes from scheduled insertions and not from aired ones. The one at noon has no
    // material and must still be listed; the third belongs to the title of contract {C2} and must
    // not.
    insercao("{T1}", cscDia(2026, 3, 4, 7, 0), "{M1}");
    insercao("{T1}", cscDia(2026, 3, 4, 12, 0), nullptr);
    insercao("{T2}", cscDia(2026, 3, 4, 12, 0), "{M2}");
    const TColumnStore previsao =
        read(adminClient, QStringLiteral("dspPrevisaoDeIrradiacao"), QStringLiteral("#CONTRATO# = '{C1}'"));
    ASSERT_EQ(previsao.rowCount(), 2u);
    EXPECT_EQ(valor(previsao, "TITULO").toString(), QStringLiteral("Sol manhã"));
    EXPECT_EQ(valor(previsao, "MATERIAL_DESCRICAO", 0).toString(), QStringLiteral("Pão quente"));
    EXPECT_TRUE(valor(previsao, "TEXTO_ID", 1).isNullOrUnassigned());
    // Without a material the title's format is shown.
    EXPECT_EQ(valor(previsao, "FORMATO_DESCRICAO", 1).toString(), QStringLiteral("Spot 30"));
    EXPECT_EQ(valor(previsao, "DATAHORA", 1).toDateTime().toDateTime(), cscDia(2026, 3, 4, 12, 0));
}

TEST_F(ContratosConsultasTest, ConsolidatedSalesOfAWeekCountTheDistributionFromFridayAndNeedRight91)
{
    contrato("{C1}", "1", "{CT_RITA}", cscDia(2026, 3, 1), cscDia(2026, 3, 31));
    titulo("{T1}", "{C1}", "Sol");
    // 18 sold and 2 given as bonus make the QUANTIDADE_TOTAL of 20 expected below. The product
    // covers weeks 1088 to 1089.
    exec(QStringLiteral(
             "INSERT INTO CONTRATOS_PRODUTOS (CONTRATOS_PRODUTOS_ID, CONTRATO_ID, TABELA_PRECO_ID, PRODUTO_ID,"
             " PRECO_UNITARIO, PRECO_TABELA, PRECO_TOTAL, QUANTIDADE_VENDIDA, QUANTIDADE_BONIFICADA,"
             " SEMANA_INICIO, SEMANA_FIM, PREMIERE) VALUES ('{P1}', '{C1}', '{TB}', '{PR}', 50, 100, 1000, 18, 2, ?, "
             "?, '1')"),
         {1088, 1089});
    // Week 1088 starts on Friday 6 March 2026 (6 May 2005 + 1087 weeks).
    const QDate sexta = QDate(2005, 5, 6).addDays(1087 * 7);
    ASSERT_EQ(sexta, QDate(2026, 3, 6));
    // Three insertions on each day from Friday to Thursday. The neighbouring days get 5, so a week
    // cut at the wrong place shows up: with the following Friday let in, SEX would be 8 instead of
    // 3.
    for (int d = 0; d < 7; ++d)
        programacao("{T1}", sexta.addDays(d), 3);
    programacao("{T1}", sexta.addDays(7), 5); // the next week
    programacao("{T1}", sexta.addDays(-1), 5); // the week before

    // Asks for a single week by giving the same number as start and end.
    const auto semana = [&](const QString &client, int numero) {
        return read(
            client, QStringLiteral("dspVendasConsolidadasCustom"), {},
            {{QStringLiteral("SEMANA_INICIO"), TVariant(numero)}, {QStringLiteral("SEMANA_FIM"), TVariant(numero)}});
    };
    const TColumnStore s = semana(adminClient, 1088);
    ASSERT_EQ(s.rowCount(), 1u);
    for (const char *dia : {"SEX", "SAB", "DOM", "SEG", "TER", "QUA", "QUI"})
        EXPECT_EQ(valor(s, dia).toInt(), 3) << dia;
    // This total comes from the quantities of the product and not from the distribution, which
    // adds up to 7 * 3 = 21.
    EXPECT_EQ(valor(s, "QUANTIDADE_TOTAL").toInt(), 20);
    // The label shows the product's own range, even though only week 1088 was asked for.
    EXPECT_EQ(valor(s, "SEMANA").toString(), QStringLiteral("1088 - 1089"));
    EXPECT_EQ(valor(s, "PREMIERE").toInt(), 1);
    // Friday 13 March opens week 1089 and carries the 5 scheduled above. Week 1090 lies past the
    // product's last week, so it gives no row.
    EXPECT_EQ(valor(semana(adminClient, 1089), "SEX").toInt(), 5);
    EXPECT_EQ(semana(adminClient, 1090).rowCount(), 0u);

    const TColumnStore plano = read(adminClient, QStringLiteral("dspVendasConsolidadas"));
    ASSERT_EQ(plano.rowCount(), 1u);
    EXPECT_EQ(valor(plano, "PRODUTO_NOME").toString(), QStringLiteral("Pacote Manhã"));
    EXPECT_EQ(valor(plano, "PRECO_TOTAL").toCurrency(), TCurrency::parse(QStringLiteral("1000")));

    // Both providers must refuse a user without right 91, whether or not weeks are given.
    const QString semDireito = vendedor("rita", "{CT_RITA}", {2});
    EXPECT_THROW(read(semDireito, QStringLiteral("dspVendasConsolidadas")), std::exception);
    EXPECT_THROW(semana(semDireito, 1088), std::exception);
    // Beto has right 91 but not 15, and the contract is Rita's. He still gets the row, so the
    // contact rule of the contracts consult does not apply here.
    const QString comDireito = vendedor("beto", "{CT_BETO}", {2, 91});
    EXPECT_EQ(semana(comDireito, 1088).rowCount(), 1u);
}

TEST_F(ContratosConsultasTest, TitlesScheduledOnADayWithTheirCountsAndInsertions)
{
    contrato("{C1}", "1", "{CT_RITA}", cscDia(2026, 3, 1), cscDia(2026, 3, 31));
    titulo("{T1}", "{C1}", "Sol manhã");
    titulo("{T2}", "{C1}", "Sol tarde");
    material("{M1}", "Pão quente", "{T1}");
    const QDate dia(2026, 3, 4);
    programacao("{T1}", dia, 3);
    programacao("{T2}", dia, 1);
    // The 9 on the next day must stay out; added in, it would turn the 3 contracted into 12.
    programacao("{T1}", dia.addDays(1), 9);
    // Two insertions share 07:00 and the same position, and both must be counted. {T2} airs {M1}
    // although that material is linked to {T1}: what counts is the text on the insertion itself.
    insercao("{T1}", QDateTime(dia, QTime(7, 0)), "{M1}");
    insercao("{T1}", QDateTime(dia, QTime(7, 0)), nullptr);
    insercao("{T1}", QDateTime(dia, QTime(9, 0)), "{M1}", true);
    insercao("{T2}", QDateTime(dia, QTime(10, 0)), "{M1}");

    const std::vector<std::pair<QString, TVariant>> data = {
        {QStringLiteral("PDATA"), TVariant(TDateTime::fromDate(dia))}};
    const TColumnStore t = read(adminClient, QStringLiteral("dspTitulosProgramados"), {}, data);
    ASSERT_EQ(t.rowCount(), 2u);
    EXPECT_EQ(valor(t, "TITULO", 0).toString(), QStringLiteral("Sol manhã"));
    EXPECT_EQ(valor(t, "CONTRATADAS", 0).toInt(), 3);
    // The insertion marked as calhau is counted apart: 2 ordinary ones plus 1 marked make the
    // total of 3. The one without a text is among the 2 and also gives SEM_MATERIAL its 1.
    EXPECT_EQ(valor(t, "PROGRAMADAS", 0).toInt(), 2);
    EXPECT_EQ(valor(t, "CALHAUS", 0).toInt(), 1);
    EXPECT_EQ(valor(t, "TOTAL", 0).toInt(), 3);
    EXPECT_EQ(valor(t, "SEM_MATERIAL", 0).toInt(), 1);
    EXPECT_EQ(valor(t, "CLIENTE", 0).toString(), QStringLiteral("Padaria Sol"));

    const TColumnStore sem = read(adminClient, QStringLiteral("dspTitulosProgramadosSemMaterial"), {}, data);
    // "Sol manhã" is listed for its one insertion without a text, even though its others have one.
    // The only insertion of "Sol tarde" has a material, so that title stays out.
    EXPECT_EQ(coluna(sem, "TITULO"), std::set<QString>{QStringLiteral("Sol manhã")});

    const TColumnStore ins = read(adminClient, QStringLiteral("dspInsercoesTitulosProgramados"), {}, data);
    // Three insertions of {T1} and one of {T2}, the marked one and the one without material
    // included. The 10:00 insertion is the last row.
    ASSERT_EQ(ins.rowCount(), 4u);
    EXPECT_EQ(valor(ins, "HORARIO", 3).toDateTime().toDateTime(), QDateTime(dia, QTime(10, 0)));
    EXPECT_EQ(valor(ins, "ARQUIVO", 3).toString(), QStringLiteral("Pão quen"));
}
