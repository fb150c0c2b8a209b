// The commercial and music consults on the server: occupancy per branch and per title, the
// broadcast verification (scheduled against the playout log and the live log, per client and
// day), sold against aired time, clients by situation, insertions per client and hour, the
// political-airtime compensation with its branch and format lists, the music totals and the
// songs without audio; all of one period in one read, in the session's company only.

#include "ServerTestSupport.h"

#include "server/Database.h"

#include "data/DataPacket.h"
#include "data/Params.h"

#include "base/DateTime.h"
#include "base/Guid.h"

#include <gmock/gmock.h>

#include <QDate>

#include <array>
#include <map>

namespace {

// Every fixture date falls in March 2026, so d must lie in 1 to 31. Without an hour the result is
// midnight, the form in which the date columns are filled and compared.
QDateTime ocpDia(int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(2026, 3, d), QTime(h, min));
}

// The day goes in as a date-time variant because read() looks at the kind of the value to declare
// the parameter as a timestamp.
TVariant ocpData(int d)
{
    return TVariant(TDateTime::fromDate(QDate(2026, 3, d)));
}

} // namespace

// Shared ground for the consult tests: SetUp() stores the master data, the small helpers each
// write one kind of row straight into the database, and read() asks a provider as a client would.
// The tests then compare the decoded rows with totals worked out from the rows put in. Ids are
// short readable texts in braces, and a helper called without a company writes for companyId.
class OcupacaoConsultasTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the lines below already use the server, the client
        // session and the company.
        ServerTest::SetUp();
        // The consults count for the company of the session, so the session has to stand on
        // companyId before any read().
        server->admin().trocarEmpresa(adminClient, companyId);
        // A second company exists only so that rows can be stored under it which the consults must
        // leave out.
        exec(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{OUTRA}', 'Outra FM')"));
        // The names pass through fromUtf8 because of their accents; the ids are plain ASCII, for
        // which fromLatin1 is enough.
        for (const auto &[id, nome] :
             {std::pair{"{ALIM}", "Alimentos"}, std::pair{"{VEST}", "Vestuário"}, std::pair{"{POL}", "Política"}})
            exec(QStringLiteral("INSERT INTO RAMO (RAMO_ID, DESCRICAO) VALUES (?, ?)"),
                 {QString::fromLatin1(id), QString::fromUtf8(nome)});
        const QDateTime agora = QDateTime::currentDateTime();
        // Gives the clients the numbers 1, 2 and 3 in the order of the list, so that no two share
        // a CODIGO2.
        int codigo2 = 1;
        for (const auto &[id, nome, ramo] :
             {std::tuple{"{PADARIA}", "Padaria Sol", "{ALIM}"}, std::tuple{"{LOJA}", "Loja Azul", "{VEST}"},
              std::tuple{"{PARTIDO}", "Partido X", "{POL}"}})
            exec(
                QStringLiteral(
                    "INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM, RAMO_ID)"
                    " VALUES (?, ?, ?, ?, '1', ?, ?)"),
                {QString::fromLatin1(id), codigo2++, QString::fromUtf8(nome),
                 QString::fromUtf8(nome) + QStringLiteral(" Ltda"), agora, QString::fromLatin1(ramo)});
        // contrato() writes this contact as the seller of each contract, so it has to exist before
        // the first one.
        exec(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{CT}', '{LOJA}')"));
        // Format times run at thirty units to the second: 30 s is 900 here and 15 s is 450 below.
        // The expected totals of the tests are in the same unit.
        exec(QStringLiteral("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES ('{F30}', 'Spot 30', 900)"));
        exec(QStringLiteral("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES ('{F15}', 'Spot 15', 450)"));
        // programacao() hangs its rows on this programme by its fixed id.
        exec(QStringLiteral("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES ('{PG}', 'Manhã', ?)"),
             {companyId});
    }

    // Writes past the providers, so a test can store rows of another company or leave columns
    // empty. The values bind to the question marks by position and must follow their order.
    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }

    // The number is cut from the id: "{CPAD}" gives "CPAD", so ids need four characters inside the
    // braces to stay readable. Mind the order of the last two arguments: the average price comes
    // before the value, although the statement lists VALOR first. Each contract runs from the 1st
    // to the 31st.
    void contrato(const char *id, const char *cliente, const QString &empresa, double precoMedio = 1,
                  double valor = 800)
    {
        exec(QStringLiteral(
                 "INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, VALOR,"
                 " VALOR_TABELA, PRECO_MEDIO, CADASTRADO_EM) VALUES (?, ?, ?, '{CT}', ?, ?, ?, ?, ?, 1000, ?, ?)"),
             {QString::fromLatin1(id), QString::fromLatin1(id).mid(1, 4), QString::fromLatin1(cliente), ocpDia(1),
              ocpDia(1), ocpDia(31), empresa, valor, precoMedio, QDateTime::currentDateTime()});
    }
    // The title carries a branch of its own beside the one of its client, so a test must pass both
    // consistently. The format's time is what counts for an insertion that has no material.
    void titulo(const char *id, const char *contratoId, const char *ramo, const char *formato = "{F30}",
                const QString &empresa = {})
    {
        exec(QStringLiteral("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID) VALUES (?, "
                            "?, ?, ?, ?, ?)"),
             {QString::fromLatin1(id), QString::fromLatin1(id).mid(1, 4), QString::fromLatin1(formato),
              empresa.isEmpty() ? companyId : empresa, QString::fromLatin1(contratoId), QString::fromLatin1(ramo)});
    }
    // The file name is the only link from the playout log back to a client, so it must match what
    // irradiado() gets. The time is the material's own and may differ from its format's, as 930
    // does from 900.
    void material(const char *id, const char *cliente, const char *arquivo, int tempo, const char *formato = "{F30}")
    {
        exec(QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, ARQUIVO, TEMPO) VALUES (?, "
                            "?, ?, ?, ?, ?)"),
             {QString::fromLatin1(id), QString::fromLatin1(cliente), QString::fromLatin1(id).mid(1, 4),
              QString::fromLatin1(formato), QString::fromLatin1(arquivo), tempo});
    }
    // Stores one single spot. A null textoId is bound as a typed SQL NULL, which stands for an
    // insertion still without material; calhau marks a filler.
    void insercao(const char *tituloId, const QDateTime &horario, const char *textoId, bool calhau = false,
                  const QString &empresa = {})
    {
        // DATA gets the bare day at midnight and HORARIO the full moment, so both columns agree on
        // the day whatever hour the caller passes.
        exec(QStringLiteral(
                 "INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, HORARIO, POSICAO, TITULO_ID, TEXTO_ID, CALHAU)"
                 " VALUES (?, ?, ?, ?, 0, ?, ?, ?)"),
             {Guid::create(), empresa.isEmpty() ? companyId : empresa, QDateTime(horario.date(), QTime(0, 0)), horario,
              QString::fromLatin1(tituloId),
              textoId ? QVariant(QString::fromLatin1(textoId)) : QVariant(QMetaType(QMetaType::QString)),
              QString::fromLatin1(calhau ? "1" : "0")});
    }
    // Stores how many insertions a title is to have on a day, apart from the single spots that
    // insercao() writes. A test can therefore let the two differ and see which one a consult
    // reads.
    void programacao(const char *tituloId, int dia, int quantidade)
    {
        // The hours are times on 1899-12-30, day zero of TDateTime, so only the time of day, 06:00
        // to 09:00, has a meaning.
        exec(QStringLiteral(
                 "INSERT INTO TITULO_PROGRAMACAO (TITULO_PROGRAMACAO_ID, TITULO_ID, PROGRAMA_ID, DATA, HORA_INICIO,"
                 " HORA_FIM, QUANTIDADE) VALUES (?, ?, '{PG}', ?, ?, ?, ?)"),
             {Guid::create(), QString::fromLatin1(tituloId), ocpDia(dia), QDateTime(QDate(1899, 12, 30), QTime(6, 0)),
              QDateTime(QDate(1899, 12, 30), QTime(9, 0)), quantidade});
    }
    // A log entry knows the company, the file and the moment, but neither title nor client. A file
    // name that no material has can be stored as well, which the verification test makes use of.
    void irradiado(const char *arquivo, const QDateTime &quando, const QString &empresa = {})
    {
        exec(QStringLiteral("INSERT INTO IRRADIACAO (EMPRESA_ID, ARQUIVO, DATAHORA, RECEBIDO_EM) VALUES (?, ?, ?, ?)"),
             {empresa.isEmpty() ? companyId : empresa, QString::fromLatin1(arquivo), quando,
              QDateTime::currentDateTime()});
    }

    // Takes the whole way of a client request: parameters in, packet out, packet decoded. Errors
    // of the provider are not caught here, since the tests for refused input wait for the
    // exception.
    TColumnStore read(const QString &provider, const std::vector<std::pair<QString, TVariant>> &params,
                      const QString &where = {})
    {
        TParams p;
        for (const auto &[name, value] : params) {
            // Dates become timestamps and strings stay strings; any other kind is declared as an
            // integer. That fits the hours of filtro(), but a fractional or currency parameter
            // would need a branch of its own.
            const TFieldType tipo = value.kind() == TVariant::Kind::DateTime ? TFieldType::ftTimeStamp
                                    : value.kind() == TVariant::Kind::String ? TFieldType::ftString
                                                                             : TFieldType::ftInteger;
            p.CreateParam(tipo, name).SetValue(value);
        }
        return TDataPacket::decode(server->providers().getRecords(adminClient, provider, p, where).packet);
    }
    // Reads row 0 unless told otherwise, so the caller should first have checked that the row is
    // there.
    static TVariant valor(const TColumnStore &s, const char *field, std::size_t r = 0)
    {
        return s.value(s.indexOf(QString::fromLatin1(field)), r);
    }
    // The rows keyed by the text of one column.
    static std::map<QString, std::size_t> porChave(const TColumnStore &s, const char *field)
    {
        std::map<QString, std::size_t> out;
        // When two rows share a key the later one wins. The size of the map therefore counts
        // distinct keys and not rows, and a test that needs the exact number must look at
        // rowCount().
        for (std::size_t r = 0; r < s.rowCount(); ++r)
            out[s.value(s.indexOf(QString::fromLatin1(field)), r).toString()] = r;
        return out;
    }

    // Two clients' schedules in March: the bakery in food, the shop in clothing, and an
    // insertion of another company that no consult may count.
    void doisClientes()
    {
        contrato("{CPAD}", "{PADARIA}", companyId);
        // The shop's average price 2 and value 1500 differ from the defaults 1 and 800, so the
        // amounts of the two clients can be told apart.
        contrato("{CLOJ}", "{LOJA}", companyId, 2, 1500);
        // The other company's contract belongs to the same shop, so a consult that forgets the
        // company would inflate the shop's figures instead of showing an extra client.
        contrato("{COUT}", "{LOJA}", QStringLiteral("{OUTRA}"));
        titulo("{TPAD}", "{CPAD}", "{ALIM}");
        titulo("{TLOJ}", "{CLOJ}", "{VEST}", "{F15}");
        titulo("{TOUT}", "{COUT}", "{VEST}", "{F30}", QStringLiteral("{OUTRA}"));
        // The material lasts 930 against the 900 of its format, so a result shows which of the two
        // times was taken.
        material("{MPAD}", "{PADARIA}", "PAD001", 930);
        material("{MLOJ}", "{LOJA}", "LOJ001", 450, "{F15}");
        // Bakery: five on the 2nd (one a filler), one on the 31st; shop: two on the 2nd.
        for (int h : {7, 8, 8, 8})
            insercao("{TPAD}", ocpDia(2, h, 10), "{MPAD}");
        insercao("{TPAD}", ocpDia(2, 19, 0), "{MPAD}", true);
        // Ten minutes before midnight on the last day: an end bound taken as midnight of the 31st
        // would lose this spot.
        insercao("{TPAD}", ocpDia(31, 23, 50), "{MPAD}");
        insercao("{TLOJ}", ocpDia(2, 9, 0), "{MLOJ}");
        // Without a material, the only time to be had for this spot is the 450 of its format.
        insercao("{TLOJ}", ocpDia(2, 10, 0), nullptr);
        // Uses the shop's own material under the other company, so matching by material alone
        // would count it.
        insercao("{TOUT}", ocpDia(2, 9, 0), "{MLOJ}", false, QStringLiteral("{OUTRA}"));
    }
};

TEST_F(OcupacaoConsultasTest, OccupancyPerBranchSumsTheInsertionsTimesOfThePeriodWithTheirTotal)
{
    doisClientes();
    const TColumnStore s = read(QStringLiteral("ProviderOcupacaoRamo"),
                                {{QStringLiteral("PDATAI"), ocpData(1)}, {QStringLiteral("PDATAF"), ocpData(31)}});
    const auto linhas = porChave(s, "DESCRICAO");
    // The political branch has no insertions here and brings no row.
    ASSERT_EQ(linhas.size(), 2u);
    // The material's time, else the format's: 6 x 930 for the bakery, 450 + 450 for the shop.
    EXPECT_EQ(valor(s, "TEMPO_OCUPADO", linhas.at(QStringLiteral("Alimentos"))).toInt(), 6 * 930);
    // Had the other company's spot been counted, clothing would show 1350.
    EXPECT_EQ(valor(s, "TEMPO_OCUPADO", linhas.at(QString::fromUtf8("Vestuário"))).toInt(), 900);
    // The total stands in the rows themselves, so it can be read from row 0 whichever branch comes
    // first: 5580 + 900 = 6480.
    EXPECT_EQ(valor(s, "TOTAL", 0).toInt(), 6 * 930 + 900);
    // The last day of the period counts whole; a period ending on the 30th loses the 31st.
    const TColumnStore curto = read(QStringLiteral("ProviderOcupacaoRamo"),
                                    {{QStringLiteral("PDATAI"), ocpData(1)}, {QStringLiteral("PDATAF"), ocpData(30)}});
    // Only the bakery's spot of the 31st drops out: 6480 - 930 = 5550.
    EXPECT_EQ(valor(curto, "TOTAL", 0).toInt(), 5 * 930 + 900);
}

TEST_F(OcupacaoConsultasTest, APeriodIsRequiredAndMayNotRunBackwards)
{
    // The first case leaves out the end of the period, the second ends one day before it starts.
    for (const auto &[params, mensagem] :
         {std::pair{std::vector<std::pair<QString, TVariant>>{{QStringLiteral("PDATAI"), ocpData(1)}},
                    "Informe o período."},
          std::pair{std::vector<std::pair<QString, TVariant>>{{QStringLiteral("PDATAI"), ocpData(5)},
                                                              {QStringLiteral("PDATAF"), ocpData(4)}},
                    "Período inválido."}}) {
        try {
            read(QStringLiteral("ProviderOcupacaoRamo"), params);
            // Reached only if the provider accepted the period. The failure is recorded without
            // leaving the loop, so the other case still runs.
            ADD_FAILURE() << mensagem;
        } catch (const std::exception &e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(mensagem));
        }
    }
}

TEST_F(OcupacaoConsultasTest, TitlesDistributedInThePeriodWithQuantityAndTime)
{
    doisClientes();
    // The bakery has 5 + 4 = 9 planned within the 1st to the 10th, but only five single spots
    // there, so a result of 9 shows that the planned quantities are summed. The shop's plan for
    // the 20th lies outside the period.
    programacao("{TPAD}", 2, 5);
    programacao("{TPAD}", 3, 4);
    programacao("{TLOJ}", 20, 2);
    const TColumnStore s = read(QStringLiteral("dspOcupacaoTitulo"), {{QStringLiteral("DATA_INICIO"), ocpData(1)},
                                                                      {QStringLiteral("DATA_FIM"), ocpData(10)}});
    // The shop has spots on the 2nd but no plan within the period, and so no row.
    ASSERT_EQ(s.rowCount(), 1u);
    EXPECT_EQ(valor(s, "CLIENTE").toString(), QStringLiteral("Padaria Sol"));
    EXPECT_EQ(valor(s, "PROGRAMA").toString(), QString::fromUtf8("Manhã"));
    EXPECT_EQ(valor(s, "QUANTIDADE").toInt(), 9);
    // The format's time counts here and not the 930 of the material, which makes the total 8100.
    EXPECT_EQ(valor(s, "TEMPO").toInt(), 900);
    EXPECT_EQ(valor(s, "TEMPOTOTAL").toInt(), 9 * 900);
}

TEST_F(OcupacaoConsultasTest, VerificationCountsScheduledAiredAndContractedPerClientAndDay)
{
    doisClientes();
    // This plan gives the contracted figure, kept at 4 so that it differs from the five spots
    // scheduled that day.
    programacao("{TPAD}", 2, 4);
    // Aired on the 2nd: three from the playout log, one live; another company's log and an
    // unknown file count for nobody.
    irradiado("PAD001", ocpDia(2, 7, 11));
    irradiado("PAD001", ocpDia(2, 8, 11));
    irradiado("PAD001", ocpDia(2, 8, 12));
    irradiado("PAD001", ocpDia(2, 8, 13), QStringLiteral("{OUTRA}"));
    irradiado("DESCONHECIDO", ocpDia(2, 8, 14));
    // The live log names the material by its id, where the playout log gives a file name; both
    // have to lead to the same client.
    exec(QStringLiteral(
             "INSERT INTO CML_IRRADIADOS (ID, DATAHORA, TEXTO_ID, EMPRESA_ID) VALUES ('{L1}', ?, '{MPAD}', ?)"),
         {ocpDia(2, 19, 1), companyId});
    irradiado("LOJ001", ocpDia(2, 9, 1));

    const TColumnStore s = read(QStringLiteral("dspVerificarIrradiacao"),
                                {{QStringLiteral("PINICIO"), ocpData(2)}, {QStringLiteral("PFIM"), ocpData(2)}});
    // Adding up per client keeps the check independent of how many rows the consult gives a client
    // for the day.
    std::map<QString, std::array<int, 4>> porCliente; // scheduled, aired, contracted, fillers
    for (std::size_t r = 0; r < s.rowCount(); ++r) {
        EXPECT_EQ(valor(s, "DATA", r).toDateTime().toDateTime(), ocpDia(2));
        auto &t = porCliente[valor(s, "DESCRICAO", r).toString()];
        t[0] += int(valor(s, "TOTAL", r).toInt());
        t[1] += int(valor(s, "IRRADIADO", r).toInt());
        t[2] += int(valor(s, "INSERCOES", r).toInt());
        t[3] += int(valor(s, "CALHAUS", r).toInt());
    }
    ASSERT_EQ(porCliente.size(), 2u);
    // Scheduled are the five spots of the day with the filler among them, aired 3 from the playout
    // log + 1 live, contracted the plan of 4, and one filler.
    EXPECT_EQ(porCliente[QStringLiteral("Padaria Sol")], (std::array<int, 4>{5, 4, 4, 1}));
    // The spot without material still counts as scheduled, one airing was logged, and with no plan
    // stored the contracted figure is 0.
    EXPECT_EQ(porCliente[QStringLiteral("Loja Azul")], (std::array<int, 4>{2, 1, 0, 0}));

    // The rows behind the cells: scheduled and aired of the day, with client and day to filter by.
    const TColumnStore programado = read(QStringLiteral("dspProgramado"), {{QStringLiteral("DATA_INICIO"), ocpData(2)},
                                                                           {QStringLiteral("DATA_FIM"), ocpData(2)}});
    // The bakery's 5 and the shop's 2, the one without material included.
    EXPECT_EQ(programado.rowCount(), 7u);
    // The ids are compared trimmed, so padding from the column does not matter. This line and the
    // next rely on a bakery row coming first.
    EXPECT_EQ(valor(programado, "CLIENTE_ID").toString().trimmed(), QStringLiteral("{PADARIA}"));
    EXPECT_EQ(valor(programado, "CONTRATO_NUMERO").toString(), QStringLiteral("CPAD"));
    const TColumnStore irradiadoRows =
        read(QStringLiteral("dspVerificarIrradiado"),
             {{QStringLiteral("DATA_INICIO"), ocpData(2)}, {QStringLiteral("DATA_FIM"), ocpData(2)}});
    // Four airings of the bakery and one of the shop; the other company's entry and the unknown
    // file are left out.
    ASSERT_EQ(irradiadoRows.rowCount(), 5u);
    EXPECT_EQ(valor(irradiadoRows, "DATAHORA").toDateTime().toDateTime(), ocpDia(2, 7, 11));
    // By time, row 4 is the live airing of 19:01. Its log row holds no file name, so the one
    // checked below has to come from the material.
    EXPECT_EQ(valor(irradiadoRows, "CLIENTE_ID", 4).toString().trimmed(), QStringLiteral("{PADARIA}"));
    EXPECT_EQ(valor(irradiadoRows, "ARQUIVO", 4).toString(), QStringLiteral("PAD001"));
}

TEST_F(OcupacaoConsultasTest, SoldAgainstAiredTimePerDayAndMaterialOfTheSessionCompany)
{
    doisClientes();
    // The company parameter names the other company on purpose: the counts below still have to be
    // those of the session's company.
    const TColumnStore s = read(QStringLiteral("dspTempoVendidoMaterial"),
                                {{QStringLiteral("DATA_INICIO"), ocpData(2)},
                                 {QStringLiteral("DATA_FIM"), ocpData(2)},
                                 {QStringLiteral("EMPRESA_ID"), TVariant(QStringLiteral("{OUTRA}"))}});
    const auto linhas = porChave(s, "DESCRICAO");
    ASSERT_EQ(linhas.size(), 2u);
    const std::size_t pad = linhas.at(QStringLiteral("MPAD"));
    // Sold is the format's time and aired the material's, for one insertion: 930 - 900 = 30. Over
    // the five insertions of the day, filler included, that makes 5 x 30 = 150.
    EXPECT_EQ(valor(s, "TEMPOVENDIDO", pad).toInt(), 900);
    EXPECT_EQ(valor(s, "TEMPOVEICULADO", pad).toInt(), 930);
    EXPECT_EQ(valor(s, "DIFERENCA", pad).toInt(), 30);
    EXPECT_EQ(valor(s, "INSERCOES", pad).toInt(), 5);
    EXPECT_EQ(valor(s, "TOTAL", pad).toInt(), 150);
    // The shop's one insertion with a material, of the session's company only.
    EXPECT_EQ(valor(s, "INSERCOES", linhas.at(QStringLiteral("MLOJ"))).toInt(), 1);
}

TEST_F(OcupacaoConsultasTest, ClientSituationPerCompanyOfTheContracts)
{
    doisClientes();
    exec(QStringLiteral("INSERT INTO SITUACAO_CLIENTE (SITUACAO_ID, SITUACAO_DESCRICAO) VALUES ('{ATIVO}', 'Ativo')"));
    // Only the shop gets a situation. The bakery has none and must still be listed, which the two
    // rows expected below confirm.
    exec(QStringLiteral("UPDATE CLIENTES SET SITUACAO = '{ATIVO}' WHERE CODIGO = '{LOJA}'"));
    contrato("{CLO2}", "{LOJA}", companyId, 3, 500);
    // The company comes in through the condition text, where #EMPRESA# is a placeholder and not a
    // column name.
    const TColumnStore s =
        read(QStringLiteral("dspClienteSituacao"), {}, QStringLiteral("#EMPRESA# IN ('%1')").arg(companyId));
    const auto linhas = porChave(s, "NOMEFANTASIA");
    // The party has no contract in this test and does not appear.
    ASSERT_EQ(linhas.size(), 2u);
    const std::size_t loja = linhas.at(QStringLiteral("Loja Azul"));
    EXPECT_EQ(valor(s, "SITUACAO", loja).toString(), QStringLiteral("Ativo"));
    // The shop has three contracts, one of them with the other company. Its value of 800 lies
    // between 500 and 1500, so the minimum and maximum would not give it away; this count does.
    EXPECT_EQ(valor(s, "CONTRATO_QTDE", loja).toInt(), 2);
    EXPECT_EQ(valor(s, "CONTRATO_VALOR_MIN", loja).toCurrency(), TCurrency::fromInt(500));
    EXPECT_EQ(valor(s, "CONTRATO_VALOR_MAX", loja).toCurrency(), TCurrency::fromInt(1500));
    EXPECT_EQ(valor(s, "CONTRATO_PRECO_MEDIO_MAX", loja).toCurrency(), TCurrency::fromInt(3));
}

TEST_F(OcupacaoConsultasTest, InsertionsPerClientAndHourOfEachDay)
{
    doisClientes();
    const TColumnStore s = read(QStringLiteral("dspOcupacaoPorCliente"), {{QStringLiteral("DATA_INICIO"), ocpData(2)},
                                                                          {QStringLiteral("DATA_FIM"), ocpData(2)}});
    // With a period of a single day the client's name is enough as a key; over several days the
    // rows of one client would overwrite each other.
    const auto linhas = porChave(s, "NOMEFANTASIA");
    ASSERT_EQ(linhas.size(), 2u);
    const std::size_t pad = linhas.at(QStringLiteral("Padaria Sol"));
    // The columns are named by the hour in two digits, and a spot at 07:10 belongs to "07".
    EXPECT_EQ(valor(s, "07", pad).toInt(), 1);
    EXPECT_EQ(valor(s, "08", pad).toInt(), 3);
    EXPECT_EQ(valor(s, "19", pad).toInt(), 1);
    // The spot at nine is the shop's, so anything but 0 here would mean that clients were mixed.
    EXPECT_EQ(valor(s, "09", pad).toInt(), 0);
    EXPECT_EQ(valor(s, "RAMO_PRINCIPAL", pad).toString(), QStringLiteral("Alimentos"));
    EXPECT_EQ(valor(s, "DATA", pad).toDateTime().toDateTime(), ocpDia(2));
}

TEST_F(OcupacaoConsultasTest, CompensationCountsTheChosenBranchesAndFormatsPerDateAndHour)
{
    doisClientes();
    // The party's branch is its second one.
    exec(QStringLiteral("UPDATE CLIENTES SET RAMO_ID = '{ALIM}', RAMO2_ID = '{POL}' WHERE CODIGO = '{PARTIDO}'"));
    contrato("{CPAR}", "{PARTIDO}", companyId);
    titulo("{TPAR}", "{CPAR}", "{POL}");
    // Two spots within the hour of 13 and one at 18 must give two rows, with 2 insertions in the
    // first.
    insercao("{TPAR}", ocpDia(3, 13, 0), nullptr);
    insercao("{TPAR}", ocpDia(3, 13, 30), nullptr);
    insercao("{TPAR}", ocpDia(3, 18, 0), nullptr);
    const std::vector<std::pair<QString, TVariant>> periodo{{QStringLiteral("DATA_INICIO"), ocpData(1)},
                                                            {QStringLiteral("DATA_FIM"), ocpData(31)}};
    const TColumnStore s = read(QStringLiteral("dspRessarcimentoHorarioPolitico"), periodo,
                                QStringLiteral("RAMOS_E_FORMATOS('{POL}', '{F30},{F15}')"));
    ASSERT_EQ(s.rowCount(), 2u);
    EXPECT_EQ(valor(s, "HORA", 0).toInt(), 13);
    EXPECT_EQ(valor(s, "QTDE_INSERCOES", 0).toInt(), 2);
    EXPECT_EQ(valor(s, "DATA", 0).toDateTime().toDateTime(), ocpDia(3));
    EXPECT_EQ(valor(s, "HORA", 1).toInt(), 18);
    // Only the shop's format of clothing: the bakery's food spots and the party's 30 s stay out.
    const TColumnStore roupas = read(QStringLiteral("dspRessarcimentoHorarioPolitico"), periodo,
                                     QStringLiteral("RAMOS_E_FORMATOS('{VEST},{POL}', '{F15}')"));
    // The shop's spots at 9 and at 10 on the 2nd make the two rows. The party's branch is in the
    // list too, but its title has the 30 s format, which was not chosen.
    ASSERT_EQ(roupas.rowCount(), 2u);
    EXPECT_EQ(valor(roupas, "HORA", 0).toInt(), 9);
    // An empty list is refused, the formats' message when both are empty is the client's to give.
    for (const auto &[condicao, mensagem] :
         {std::pair{"RAMOS_E_FORMATOS('', '{F15}')", "Selecionar uma ou mais ramos de atividades."},
          std::pair{"RAMOS_E_FORMATOS('{POL}', '')", "Selecionar um ou mais Formatos."}}) {
        // Each case leaves just one of the lists empty, so the message shows which of them was
        // refused.
        try {
            read(QStringLiteral("dspRessarcimentoHorarioPolitico"), periodo, QString::fromLatin1(condicao));
            ADD_FAILURE() << condicao;
        } catch (const std::exception &e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(mensagem));
        }
    }
}

// ---- music ----------------------------------------------------------------------------------

class TotaisMusicaisTest : public OcupacaoConsultasTest
{
protected:
    // A null file or label is stored as SQL NULL, while an empty text is stored as given; the test
    // of songs without audio needs both. The song's name is the two letters of its id.
    void musica(const char *id, const char *interprete, const char *arquivo, const char *gravadora, const char *ano,
                const QString &empresa = {})
    {
        exec(QStringLiteral(
                 "INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, ANO, GRAVADORA, ARQUIVO, CADASTRADO_EM)"
                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {QString::fromLatin1(id), empresa.isEmpty() ? companyId : empresa, QString::fromLatin1(interprete),
              QString::fromLatin1(id).mid(1, 2), QString::fromLatin1(ano),
              gravadora ? QVariant(QString::fromLatin1(gravadora)) : QVariant(QMetaType(QMetaType::QString)),
              arquivo ? QVariant(QString::fromLatin1(arquivo)) : QVariant(QMetaType(QMetaType::QString)),
              QDateTime::currentDateTime()});
    }
    // Here the hour is a plain number and not a time. The position grows with each call, so rows
    // in the same hour keep distinct positions.
    void executada(const char *musicaId, int dia, int hora, const QString &empresa = {})
    {
        exec(QStringLiteral(
                 "INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, MUSICA_ID, AUTOMATICO)"
                 " VALUES (?, ?, ?, ?, ?, 'M', ?, '1')"),
             {Guid::create(), empresa.isEmpty() ? companyId : empresa, ocpDia(dia), hora, ++m_posicao,
              QString::fromLatin1(musicaId)});
    }
    // The list must remain the last entry, because a test takes it off with pop_back() to ask
    // without one.
    std::vector<std::pair<QString, TVariant>> filtro(int horaIni, int horaFim) const
    {
        return {{QStringLiteral("PDATAINI"), ocpData(1)},
                {QStringLiteral("PDATAFIM"), ocpData(31)},
                {QStringLiteral("PHORAINI"), TVariant(std::int64_t(horaIni))},
                {QStringLiteral("PHORAFIM"), TVariant(std::int64_t(horaFim))},
                {QStringLiteral("PLISTA"), TVariant(QStringLiteral("{LISTA}"))}};
    }
    // GoogleTest builds a new fixture object for each test, so the count starts again at 0.
    int m_posicao = 0;
};

TEST_F(TotaisMusicaisTest, ListAgainstExecutionsOutsideTheListAndPerAttributeInTheHours)
{
    exec(QStringLiteral("INSERT INTO GRAVADORAS (CODIGO, NOME) VALUES ('{G}', 'Som Livre')"));
    musica("{AA}", "Ana", "aa.mp3", "{G}", "1999");
    musica("{BB}", "Bia", "bb.mp3", "{G}", "2001");
    musica("{CC}", "Caio", nullptr, nullptr, "2001");
    exec(
        QStringLiteral("INSERT INTO LISTAS_TRABALHO (CODIGO, EMPRESA_ID, DESCRICAO) VALUES ('{LISTA}', ?, 'Sucessos')"),
        {companyId});
    // The planned executions, 10 and 3, differ from the real ones below, 12 and 0 within the
    // hours, so the two columns cannot be confused.
    exec(QStringLiteral("INSERT INTO LISTAS_TRABALHO_MUSICAS (LISTA, MUSICA, LISTA_TRABALHO_ITEM_ID, EXECUCOES) VALUES"
                        " ('{LISTA}', '{AA}', '{I1}', 10), ('{LISTA}', '{BB}', '{I2}', 3)"));
    for (int d = 1; d <= 12; ++d)
        executada("{AA}", d, 8);
    executada("{AA}", 2, 22); // outside 06-20
    executada("{CC}", 3, 9);
    executada("{CC}", 3, 10);
    // Same song, day and hours as the two before, but in the other company; counted by mistake it
    // would turn Caio's 2 into 3.
    executada("{CC}", 3, 11, QStringLiteral("{OUTRA}"));

    const TColumnStore lista = read(QStringLiteral("dspTotaisLista"), filtro(6, 20));
    const auto linhas = porChave(lista, "INTERPRETE");
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(valor(lista, "QTDE_LISTA", linhas.at(QStringLiteral("Ana"))).toInt(), 10);
    EXPECT_EQ(valor(lista, "QTDE_EXECUCAO", linhas.at(QStringLiteral("Ana"))).toInt(), 12);
    // Bia is in the list but was never played, and must still show with 0.
    EXPECT_EQ(valor(lista, "QTDE_EXECUCAO", linhas.at(QStringLiteral("Bia"))).toInt(), 0);

    const TColumnStore fora = read(QStringLiteral("dspTotaisForaLista"), filtro(6, 20));
    // Ana was played too but is in the list, which leaves Caio alone.
    ASSERT_EQ(fora.rowCount(), 1u);
    EXPECT_EQ(valor(fora, "INTERPRETE").toString(), QStringLiteral("Caio"));
    EXPECT_EQ(valor(fora, "EXECUCOES").toInt(), 2);

    // The full day brings in Ana's execution at 22 as well: 12 + 1 = 13.
    const TColumnStore geral = read(QStringLiteral("dspTotaisMusica"), filtro(0, 23));
    EXPECT_EQ(valor(geral, "EXECUCOES", porChave(geral, "INTERPRETE").at(QStringLiteral("Ana"))).toInt(), 13);

    const TColumnStore gravadoras = read(QStringLiteral("dspTotaisGravadora"), filtro(6, 20));
    const auto porGravadora = porChave(gravadoras, "NOME");
    EXPECT_EQ(valor(gravadoras, "TOTAL", porGravadora.at(QStringLiteral("Som Livre"))).toInt(), 12);
    // Songs without a label are gathered under an empty name, here Caio's two executions. at()
    // throws if that row is absent.
    EXPECT_EQ(valor(gravadoras, "TOTAL", porGravadora.at(QString())).toInt(), 2);
    const TColumnStore anos = read(QStringLiteral("dspTotaisAno"), filtro(6, 20));
    // Bia and Caio share the year, but only Caio was played.
    EXPECT_EQ(valor(anos, "TOTAL", porChave(anos, "ANO").at(QStringLiteral("2001"))).toInt(), 2);

    // The list tabs need a list; the hours must run forwards.
    auto semLista = filtro(6, 20);
    semLista.pop_back();
    // The first two cases keep valid hours, so only the list can be at fault. Hours from 20 to 6
    // are refused and not read as running past midnight.
    for (const auto &[provider, params, mensagem] :
         {std::tuple{"dspTotaisLista", semLista, "Selecione a lista!"},
          std::tuple{"dspTotaisForaLista", semLista, "Selecione a lista!"},
          std::tuple{"dspTotaisAno", filtro(20, 6), "Intervalo de horário inválido!"}}) {
        try {
            read(QString::fromLatin1(provider), params);
            ADD_FAILURE() << provider;
        } catch (const std::exception &e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(mensagem));
        }
    }
}

TEST_F(TotaisMusicaisTest, SongsWithoutAudioOfThePeriod)
{
    musica("{AA}", "Ana", "aa.mp3", nullptr, "1999");
    musica("{CC}", "Caio", nullptr, nullptr, "2001");
    // An empty file name has to count as no audio, just like the NULL of the song before.
    musica("{DD}", "Duda", "", nullptr, "2001");
    executada("{AA}", 2, 8);
    executada("{CC}", 2, 9);
    executada("{DD}", 5, 9);
    // Outside the period; counted, it would add a row or change Caio's.
    executada("{CC}", 20, 9);
    const TColumnStore s = read(QStringLiteral("ProviderMusicasSemAudio"),
                                {{QStringLiteral("PDATAINI"), ocpData(1)}, {QStringLiteral("PDATAFIM"), ocpData(10)}});
    ASSERT_EQ(s.rowCount(), 2u);
    // The rows are expected in order of date, Caio on the 2nd and then Duda on the 5th.
    EXPECT_EQ(valor(s, "INTERPRETE", 0).toString(), QStringLiteral("Caio"));
    EXPECT_EQ(valor(s, "HORA", 0).toInt(), 9);
    EXPECT_EQ(valor(s, "CODIGO", 1).toString().trimmed(), QStringLiteral("{DD}"));
}
