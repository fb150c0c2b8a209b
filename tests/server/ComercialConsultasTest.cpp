// The commercial side's read-only questions on the server: the materials a manual insertion
// may choose on a day, a client's overdue and protested receivables per company, the sales per
// product of a period with their exact unit price, and the song dialog's CD details; each kept
// in the companies the caller may see, and refusing what it cannot answer.

#include "ServerTestSupport.h"

#include "server/Database.h"
#include "server/UserStore.h"

#include "data/DataPacket.h"
#include "data/Params.h"

#include "base/Currency.h"
#include "base/Exceptions.h"

#include <QDate>

#include <set>

// Puts rows into the database with plain SQL, asks the server's data providers about them as a
// logged-in client, and compares the decoded answers with values worked out by hand. SetUp
// prepares a second company, a client, a seller, a format and the user caio; the tests add
// contracts, receivables, sales or songs that refer to those rows by their fixed ids, so SetUp
// must have run first. Questions go through read(), which takes the session, the provider's name,
// the parameters and a filter text. Asking the same thing from two sessions, or about two
// companies, shows what the company limits hold back.
class ComercialConsultasTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // Both sessions are switched to companyId, here and for caio below, so that an answer tied
        // to the session's company is about this one and not about outra.
        server->admin().trocarEmpresa(adminClient, companyId);
        outra = users().createCompany(QStringLiteral("Rádio Dois"));
        const QDateTime agora = QDateTime::currentDateTime();
        exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                            " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
             {agora});
        // The seller sits in the same table as the client, but without the CLIENTE flag that {CLI}
        // has.
        exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CADASTRADO_EM)"
                            " VALUES ('{VEND}', 2, 'Rita', 'Rita', ?)"),
             {agora});
        // Contracts store {CT} as their VENDEDOR, so they reach Rita through this contact row and
        // not by her own id.
        exec(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{CT}', '{VEND}')"));
        exec(QStringLiteral(
            "INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO, AO_VIVO) VALUES ('{F30}', 'Spot 30', 900, '0')"));
        exec(QStringLiteral("INSERT INTO RAMO (RAMO_ID, DESCRICAO) VALUES ('{R}', 'Alimentos')"));
        // caio is created for companyId alone. The tests count on this when rows of outra must not
        // reach him.
        makeUser(QStringLiteral("caio"), QStringLiteral("ca1o"), companyId, {2});
        caio = loginAs(QStringLiteral("caio"), QStringLiteral("ca1o"), 2);
        server->admin().trocarEmpresa(caio, companyId);
    }

    // Writes straight to the database, past the providers and their rules, which is how a test can
    // place rows in either company. The values fill the question marks in order.
    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
    // The fixed year keeps the contract and sales tests independent of the day they run on; dia(3,
    // 20, 23) is 20 March 2026 at 23:00.
    static QDateTime dia(int m, int d, int h = 0) { return QDateTime(QDate(2026, m, d), QTime(h, 0)); }

    // An exception from getRecords is not caught here, so the refusal tests can wrap this call in
    // EXPECT_THROW.
    TColumnStore read(const QString &client, const QString &provider, const TParams &params, const QString &where = {})
    {
        return TDataPacket::decode(server->providers().getRecords(client, provider, params, where).packet);
    }
    // Collects one column as a set, so row order and repeated values are lost; a test that cares
    // about the number of rows has to check rowCount itself. Values are trimmed, so padding makes
    // no difference.
    static std::set<QString> textos(const TColumnStore &s, const char *campo)
    {
        std::set<QString> out;
        for (std::uint32_t r = 0; r < s.rowCount(); ++r)
            out.insert(s.value(s.indexOf(QString::fromLatin1(campo)), r).toString().trimmed());
        return out;
    }
    // The contract number is cut out of the id: "{C1}" gives "C1", which the tests later look for
    // in CONTRATO. The signing date data also serves as CADASTRADO_EM, while inicio and fim bound
    // the period the contract runs.
    void contrato(const char *id, const QString &empresa, const QDateTime &data, const QDateTime &inicio,
                  const QDateTime &fim)
    {
        exec(QStringLiteral(
                 "INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, CADASTRADO_EM)"
                 " VALUES (?, ?, '{CLI}', '{CT}', ?, ?, ?, ?, ?)"),
             {QString::fromLatin1(id), QString::fromLatin1(id).mid(1, 2), data, inicio, fim, empresa, data});
    }

    QString outra;
    // The session that loginAs returned, passed as the client of a request; it is not the user's
    // name.
    QString caio;
};

// Four materials are linked to titles in different ways, then the provider is asked about several
// days. A material is expected when its title's contract covers the day, the title is of the
// session's company and the link's own window, if it has one, includes the day.
TEST_F(ComercialConsultasTest, ManualInsertionOffersTheMaterialsOfTheCompanysTitlesOnThatDay)
{
    // The two contracts differ in number and company but share their dates, so the company alone
    // decides between {T1} and {T2}.
    contrato("{C1}", companyId, dia(2, 20), dia(3, 1), dia(3, 31));
    contrato("{C2}", outra, dia(2, 20), dia(3, 1), dia(3, 31));
    exec(QStringLiteral("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID)"
                        " VALUES ('{T1}', 'Sol Março', '{F30}', ?, '{C1}', '{R}')"),
         {companyId});
    exec(QStringLiteral("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID)"
                        " VALUES ('{T2}', 'Sol Dois', '{F30}', ?, '{C2}', '{R}')"),
         {outra});
    // The materials share client, format and length and are named M1 to M4 after their ids, so a
    // difference in the answer comes from their links.
    for (const char *m : {"{M1}", "{M2}", "{M3}", "{M4}"})
        exec(QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, TEMPO) VALUES (?, '{CLI}', "
                            "?, '{F30}', 900)"),
             {QString::fromLatin1(m), QString::fromLatin1(m).mid(1, 2)});
    // Null dates give a link no window of its own, leaving the contract's period as the limit. The
    // hours are stored as times on 30 December 1899, the day zero of TDateTime, so the date part
    // carries no meaning.
    const auto ligar = [&](const char *id, const char *material, const char *titulo, const QVariant &inicio,
                           const QVariant &fim, const char *ativo) {
        exec(QStringLiteral(
                 "INSERT INTO TITULO_MATERIAL (TITULO_MATERIAL_ID, MATERIAL_ID, TITULO_ID, DATA_INICIO, DATA_FIM,"
                 " HORA_INICIO, HORA_FIM, ATIVO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {QString::fromLatin1(id), QString::fromLatin1(material), QString::fromLatin1(titulo), inicio, fim,
              QDateTime(QDate(1899, 12, 30), QTime(6, 0)), QDateTime(QDate(1899, 12, 30), QTime(20, 0)),
              QString::fromLatin1(ativo)});
    };
    // {M1} has no window, {M2} runs from 10 to 20 March, {M3} is inactive and {M4} hangs on the
    // other company's title.
    ligar("{L1}", "{M1}", "{T1}", QVariant(), QVariant(), "1");
    ligar("{L2}", "{M2}", "{T1}", dia(3, 10), dia(3, 20), "1");
    ligar("{L3}", "{M3}", "{T1}", QVariant(), QVariant(), "0");
    ligar("{L4}", "{M4}", "{T2}", QVariant(), QVariant(), "1");

    // A day to ask about and the materials expected on it; an empty set means that no row may come
    // back. The days lie on both sides of the contract's limits: 31 March still counts, 1 April
    // and 28 February do not.
    struct Caso
    {
        QDateTime quando;
        std::set<QString> materiais;
    } casos[] = {
        {dia(3, 5, 14), {"M1", "M3"}}, // the link's own window not begun; inactive links listed
        {dia(3, 20, 23), {"M1", "M2", "M3"}}, // the window's last day, whatever the time
        {dia(3, 31), {"M1", "M3"}},
        {dia(4, 1), {}}, // the contract is over
        {dia(2, 28), {}},
    };
    for (const Caso &c : casos) {
        TParams p;
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA"))
            .SetValue(TVariant(TDateTime::fromDateTime(c.quando)));
        // The company is the session's, whatever the client names.
        p.CreateParam(TFieldType::ftString, QStringLiteral("PEMPRESA")).SetValue(TVariant(outra));
        // If the PEMPRESA sent above were used, {M4} of "Sol Dois" would come back in place of
        // {M1} and {M3}.
        const TColumnStore s = read(caio, QStringLiteral("dspTextosManual"), p);
        EXPECT_EQ(textos(s, "DESCRICAO"), c.materiais) << c.quando.toString(Qt::ISODate).toStdString();
        // Without rows the sets below would be empty and could not equal a set of one title.
        if (!c.materiais.empty()) {
            EXPECT_EQ(textos(s, "TITULO"), std::set<QString>{QStringLiteral("Sol Março")});
            EXPECT_EQ(textos(s, "CONTRATO"), std::set<QString>{QStringLiteral("C1")});
        }
    }
    EXPECT_THROW(read(caio, QStringLiteral("dspTextosManual"), TParams()), EError) << "a day is required";

    // Each row carries the program of its title's first slot of that day (none without a slot).
    for (const auto &[id, nome] : {std::pair{"{PA}", "Manhã"}, std::pair{"{PB}", "Tarde"}})
        exec(QStringLiteral("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES (?, ?, ?)"),
             {QString::fromLatin1(id), QString::fromUtf8(nome), companyId});
    // Adds a one-hour slot for {T1} on 5 March. The end is inicio + 1, so inicio must stay below
    // 23 for the end to be a valid QTime.
    const auto faixa = [&](const char *id, const char *programa, int inicio, int quantidade) {
        exec(QStringLiteral(
                 "INSERT INTO TITULO_PROGRAMACAO (TITULO_PROGRAMACAO_ID, TITULO_ID, PROGRAMA_ID, DATA, HORA_INICIO,"
                 " HORA_FIM, QUANTIDADE) VALUES (?, '{T1}', ?, ?, ?, ?, ?)"),
             {QString::fromLatin1(id), QString::fromLatin1(programa), dia(3, 5),
              QDateTime(QDate(1899, 12, 30), QTime(inicio, 0)), QDateTime(QDate(1899, 12, 30), QTime(inicio + 1, 0)),
              quantidade});
    };
    // The slots go in out of time order, so the first one stored is not the right answer. By hour,
    // 6:00 is passed over for its zero quantity, and 8:00 with "Manhã" comes before 14:00 with
    // "Tarde".
    faixa("{S1}", "{PB}", 14, 2);
    faixa("{S2}", "{PA}", 8, 1);
    faixa("{S3}", "{PB}", 6, 0); // an empty slot earlier in the day does not count
    // The question is put at 10:00, after the 8:00 slot has begun. "Manhã" is still expected,
    // because the slot is chosen by the day and not by the hour asked.
    TParams p;
    p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA"))
        .SetValue(TVariant(TDateTime::fromDateTime(dia(3, 5, 10))));
    EXPECT_EQ(textos(read(caio, QStringLiteral("dspTextosManual"), p), "PROGRAMA"),
              std::set<QString>{QStringLiteral("Manhã")});
    // 6 March has no slot but is inside the contract, so the rows still come, with an empty
    // program. The expected set therefore holds one empty string and is not itself empty.
    p.ParamByName(QStringLiteral("PDATA")).SetValue(TVariant(TDateTime::fromDateTime(dia(3, 6))));
    EXPECT_EQ(textos(read(caio, QStringLiteral("dspTextosManual"), p), "PROGRAMA"), std::set<QString>{QString()});
}

// Receivables that each differ in one respect are stored for one client, then counted with
// different tolerances and sessions.
TEST_F(ComercialConsultasTest, OverdueAndProtestedReceivablesAreCountedPerCompanyTheUserMaySee)
{
    // Due dates are set relative to today, since lateness is measured against the current day;
    // fixed dates would change the counts as time passes.
    const QDate hoje = QDate::currentDate();
    int numero = 0;
    // diasAtras counts back from today, so 10 is due ten days ago and -5 is due in five days. A
    // null liquidado leaves the receivable open. The ids {L1}, {L2} and so on come from the
    // counter captured by reference.
    const auto lancamento = [&](const QString &empresa, int diasAtras, const char *movimento, const QVariant &liquidado,
                                const char *excluido, const char *protestado) {
        exec(
            QStringLiteral(
                "INSERT INTO FINANCEIRO (CODIGO, EMISSAO, VENCIMENTO, LIQUIDADO, CLIENTE, MOVIMENTO, EMPRESA, EXCLUIDO,"
                " PROTESTADO) VALUES (?, ?, ?, ?, '{CLI}', ?, ?, ?, ?)"),
            {QStringLiteral("{L%1}").arg(++numero), QDateTime(hoje.addDays(-90), QTime(0, 0)),
             QDateTime(hoje.addDays(-diasAtras), QTime(0, 0)), liquidado, QString::fromLatin1(movimento), empresa,
             QString::fromLatin1(excluido), QString::fromLatin1(protestado)});
    };
    lancamento(companyId, 10, "C", QVariant(), "0", "0"); // overdue
    lancamento(companyId, 8, "C", QVariant(), "0", "0"); // overdue
    lancamento(companyId, 7, "C", QVariant(), "0", "0"); // exactly the tolerance: not yet
    lancamento(companyId, -5, "C", QVariant(), "0", "1"); // protested, counted apart
    lancamento(companyId, 30, "C", QDateTime(hoje, QTime(0, 0)), "0", "1"); // settled
    lancamento(companyId, 30, "C", QVariant(), "1", "0"); // deleted
    lancamento(companyId, 30, "D", QVariant(), "0", "0"); // payable
    // Overdue as well, but in the other company: it must give adminClient a second row and never
    // show up for caio.
    lancamento(outra, 30, "C", QVariant(), "0", "0");

    const auto ler = [&](const QString &cliente, int dias) {
        TParams p;
        p.CreateParam(TFieldType::ftString, QStringLiteral("PCLIENTE")).SetValue(TVariant(QStringLiteral("{CLI}")));
        p.CreateParam(TFieldType::ftInteger, QStringLiteral("PDIAS")).SetValue(TVariant(dias));
        // A limit the client sends is replaced by the server's own.
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("P_LIMITE"))
            .SetValue(TVariant(TDateTime::fromDate(hoje.addDays(9))));
        // With the sent limit of nine days ahead, the receivable due 7 days ago would count as
        // overdue too, and the first answer below would no longer be 2.
        return read(cliente, QStringLiteral("dspClienteEmAtraso"), p);
    };
    const TColumnStore s = ler(caio, 7);
    ASSERT_EQ(s.rowCount(), 1u) << "only the companies the user works in";
    EXPECT_EQ(s.value(s.indexOf(QStringLiteral("EMPRESA_ID")), 0).toString().trimmed(), companyId);
    // With a tolerance of 7 days, those due 10 and 8 days ago count and the one due exactly 7 days
    // ago does not.
    EXPECT_EQ(s.value(s.indexOf(QStringLiteral("TITULOS_ATRASADOS")), 0).toInt(), 2);
    // The one counted is not due for another five days, so protest does not depend on lateness.
    // The other protested receivable is settled and stays out.
    EXPECT_EQ(s.value(s.indexOf(QStringLiteral("TITULOS_PROTESTADOS")), 0).toInt(), 1);
    // With no tolerance the one due 7 days ago joins the other two. The column position found in s
    // is reused, which holds because both answers come from the same provider.
    EXPECT_EQ(ler(caio, 0).value(s.indexOf(QStringLiteral("TITULOS_ATRASADOS")), 0).toInt(), 3);
    EXPECT_EQ(ler(adminClient, 7).rowCount(), 2u) << "full access sees every company";
    EXPECT_THROW(ler(caio, -1), EError);
}

// Sales of two products are summed over March 2026, filtered by the company that bills them. The
// filter is text made of FATURADO_POR and PERIODO terms.
TEST_F(ComercialConsultasTest, SalesPerProductOfAPeriodAndBillingCompaniesWithTheExactUnitPrice)
{
    exec(QStringLiteral("INSERT INTO TABELA_PRECO (TABELA_PRECO_ID, NOME, EMPRESA) VALUES ('{TB}', 'Tabela', ?)"),
         {companyId});
    exec(
        QStringLiteral(
            "INSERT INTO PRODUTO (PRODUTO_ID, NOME, EMPRESA, TEMPO, FATURADO_POR) VALUES ('{PA}', 'Manhã', ?, 900, ?)"),
        {companyId, companyId});
    // {PB} belongs to the first company but is billed by the other, so the tests can tell
    // FATURADO_POR from EMPRESA.
    exec(
        QStringLiteral(
            "INSERT INTO PRODUTO (PRODUTO_ID, NOME, EMPRESA, TEMPO, FATURADO_POR) VALUES ('{PB}', 'Tarde', ?, 450, ?)"),
        {companyId, outra});
    // The signing date, not the running period, puts a contract in the report: {C2} runs in April
    // but is signed on 31 March at 18:00 and counts, while {C3}, signed at midnight on 1 April,
    // does not.
    contrato("{C1}", companyId, dia(3, 1, 15), dia(3, 1), dia(3, 31));
    contrato("{C2}", companyId, dia(3, 31, 18), dia(4, 1), dia(4, 30));
    contrato("{C3}", companyId, dia(4, 1), dia(4, 1), dia(4, 30));
    // The total is passed as text, so no floating-point value comes between the literal and the
    // stored amount.
    const auto vender = [&](const char *id, const char *c, const char *produto, const char *total, int vendida,
                            int bonus) {
        exec(QStringLiteral(
                 "INSERT INTO CONTRATOS_PRODUTOS (CONTRATOS_PRODUTOS_ID, CONTRATO_ID, TABELA_PRECO_ID, PRODUTO_ID,"
                 " PRECO_TOTAL, QUANTIDADE_VENDIDA, QUANTIDADE_BONIFICADA) VALUES (?, ?, '{TB}', ?, ?, ?, ?)"),
             {QString::fromLatin1(id), QString::fromLatin1(c), QString::fromLatin1(produto), QString::fromLatin1(total),
              vendida, bonus});
    };
    vender("{V1}", "{C1}", "{PA}", "60.00", 2, 1);
    vender("{V2}", "{C2}", "{PA}", "40.00", 1, 0);
    vender("{V3}", "{C3}", "{PA}", "500.00", 5, 0); // a day after the period
    vender("{V4}", "{C1}", "{PB}", "10.00", 0, 4); // all bonus: no unit price

    // Both days belong to the period, the last one up to its end, or the sale signed on 31 March
    // at 18:00 would be lost.
    const QString periodo = QStringLiteral("PERIODO('20260301', '20260331')");
    TColumnStore s =
        read(adminClient, QStringLiteral("dspVendasPorProduto"), TParams(),
             QStringLiteral("(FATURADO_POR('%1') OR FATURADO_POR('%2')) AND %3").arg(companyId, outra, periodo));
    ASSERT_EQ(s.rowCount(), 2u);
    const int nome = s.indexOf(QStringLiteral("NOME"));
    // No row order is assumed. With exactly two rows, asserted above, 1 - manha is the row of
    // "Tarde".
    const int manha = s.value(nome, 0).toString() == u"Manhã" ? 0 : 1;
    // 60.00 from {C1} plus 40.00 from {C2}; the 500.00 of {C3} is outside the period.
    EXPECT_EQ(s.value(s.indexOf(QStringLiteral("VALOR_TOTAL")), manha).toCurrency(),
              TCurrency::parse(QStringLiteral("100")));
    EXPECT_EQ(s.value(s.indexOf(QStringLiteral("QUANTIDADE_VENDIDA")), manha).toInt(), 3);
    EXPECT_EQ(s.value(s.indexOf(QStringLiteral("QUANTIDADE_BONIFICADA")), manha).toInt(), 1);
    // 100 divided by the 3 units sold, kept to four decimals. Bonus units are not in the divisor,
    // or 100 / 4 would give 25.
    EXPECT_EQ(s.value(s.indexOf(QStringLiteral("PRECO_MEDIO")), manha).toCurrency(),
              TCurrency::parse(QStringLiteral("33.3333")));
    // "Tarde" has four bonus units and none sold, so there is nothing to divide by and the price
    // equals a default TCurrency.
    EXPECT_EQ(s.value(s.indexOf(QStringLiteral("PRECO_MEDIO")), 1 - manha).toCurrency(), TCurrency());

    // Leaving the first company out of the filter drops "Manhã", although both products belong to
    // that company.
    s = read(adminClient, QStringLiteral("dspVendasPorProduto"), TParams(),
             QStringLiteral("FATURADO_POR('%1') AND %2").arg(outra, periodo));
    ASSERT_EQ(s.rowCount(), 1u);
    EXPECT_EQ(s.value(nome, 0).toString(), QStringLiteral("Tarde"));
    // A user who works only in the first company sees nothing billed by the other.
    EXPECT_EQ(read(caio, QStringLiteral("dspVendasPorProduto"), TParams(),
                   QStringLiteral("FATURADO_POR('%1') AND %2").arg(outra, periodo))
                  .rowCount(),
              0u);
    // A raw SQL condition is not one of the accepted terms, so the request ends in EError and no
    // rows are returned.
    EXPECT_THROW(
        read(adminClient, QStringLiteral("dspVendasPorProduto"), TParams(), QStringLiteral("C.DATA > 0 OR 1 = 1")),
        EError);
}

TEST_F(ComercialConsultasTest, TheSongDialogReadsTheCDOfASongOfTheSessionsCompany)
{
    exec(QStringLiteral("INSERT INTO CDS (ID, EMPRESA_ID, CODIGO, INTERPRETE, TITULO) VALUES ('{CD}', ?, '00042', "
                        "'Vários', 'Verão')"),
         {companyId});
    // The two songs share their texts and the CD and differ in id and company, so an empty answer
    // for {S2} comes from the song's company.
    for (const auto &[codigo, empresa] : {std::pair{"{S1}", companyId}, std::pair{"{S2}", outra}})
        exec(QStringLiteral(
                 "INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM, AUTOR, INFORMACOES, CDS_ID)"
                 " VALUES (?, ?, 'Ana Lua', 'Mar Aberto', ?, 'J. Dias', 'Faixa bônus', '{CD}')"),
             {QString::fromLatin1(codigo), empresa, QDateTime::currentDateTime()});
    const auto ler = [&](const char *musica) {
        TParams p;
        p.CreateParam(TFieldType::ftString, QStringLiteral("PCODMUSICA"))
            .SetValue(TVariant(QString::fromLatin1(musica)));
        return read(caio, QStringLiteral("dspInfoAdicionais"), p);
    };
    const TColumnStore s = ler("{S1}");
    ASSERT_EQ(s.rowCount(), 1u);
    // CD and song both have an INTERPRETE: the CD's keeps the plain name and the song's becomes
    // INTERPRETE_1. CODIGO is likewise the CD's "00042" and not the song's id.
    const std::pair<const char *, const char *> esperado[] = {
        {"CODIGO", "00042"},        {"INTERPRETE", "Vários"},       {"TITULO", "Verão"},
        {"AUTOR", "J. Dias"},       {"INFORMACOES", "Faixa bônus"}, {"NOME", "Mar Aberto"},
        {"INTERPRETE_1", "Ana Lua"}};
    // The expected texts hold accents and are read as UTF-8; the column name is printed on failure
    // to show which one differed.
    for (const auto &[campo, valor] : esperado)
        EXPECT_EQ(s.value(s.indexOf(QString::fromLatin1(campo)), 0).toString(), QString::fromUtf8(valor)) << campo;
    EXPECT_EQ(ler("{S2}").rowCount(), 0u) << "another company's song";
}
