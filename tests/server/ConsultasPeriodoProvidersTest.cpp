// The cash flow and the synthetic by category on the server, on both dialects: the days of the
// session's company with their sums and running balance, "Previsto" against "Realizado", one
// account or all; the categories' settled sums and shares, transfers left out; the typed
// choices refused when missing or out of range; the income statement's rows.

#include "ServerTestSupport.h"

#include "server/Database.h"
#include "server/UserStore.h"

#include "data/DataPacket.h"

#include <QDate>

// Checks the financial consults against six ledger entries whose amounts are small enough to add
// up by hand. SetUp gives the session's company two bank accounts, four categories and five of the
// entries, and puts the sixth in a second company to show what must be left out. The tests that
// need clients, contracts or products add them first and tie the same entries to them with UPDATE
// statements. They then read through the providers, mostly as the administrator, and compare
// formatted rows or single values.
class ConsultasPeriodoProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // Puts the administrator's session in the first company; most consults below are limited
        // to the company of the session.
        server->admin().trocarEmpresa(adminClient, companyId);
        outra = users().createCompany(QStringLiteral("Rádio Dois"));
        // Two accounts, so that the cash flow can be asked for one of them or for both together.
        exec(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO) VALUES ('{A}', 'Caixa'), ('{B}', 'Banco')"));
        exec(QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID) VALUES ('{A}', ?), ('{B}', ?)"),
             {companyId, companyId});
        // Two receipt categories, the second a sub-group of the first, one expense and one
        // transfer. Sub-group 0 marks the group's own row.
        exec(QStringLiteral("INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO) VALUES"
                            " ('{R}', 1, 0, 'Receitas', 'R'), ('{R1}', 1, 1, 'Publicidade', 'R'),"
                            " ('{D}', 2, 0, 'Despesas', 'D'), ('{T}', 9, 0, 'Transf', 'T')"));
        // One ledger entry in short form. An invalid liquidado means not settled, and daOutra
        // places the entry in the second company.
        struct Linha
        {
            const char *id, *movimento, *categoria, *valor, *conta;
            QDate vence, liquidado;
            bool daOutra;
        };
        // Each entry stands for one case: {L0} is settled before March and feeds the opening
        // balance, {L1} is due and settled on different days, {L2} is on the other account, {L3}
        // is open, {L4} is a transfer and {L5} belongs to the other company. The expected sums in
        // the tests depend on these amounts.
        const Linha linhas[] = {
            {"{L0}", "C", "{R1}", "100", "{A}", QDate(2026, 2, 20), QDate(2026, 2, 20), false},
            {"{L1}", "C", "{R1}", "900", "{A}", QDate(2026, 3, 2), QDate(2026, 3, 3), false},
            {"{L2}", "D", "{D}", "300", "{B}", QDate(2026, 3, 3), QDate(2026, 3, 3), false},
            {"{L3}", "D", "{D}", "2000", "{A}", QDate(2026, 3, 5), QDate(), false},
            {"{L4}", "D", "{T}", "50", "{A}", QDate(2026, 3, 5), QDate(2026, 3, 5), false},
            {"{L5}", "C", "{R}", "777", "{A}", QDate(2026, 3, 5), QDate(2026, 3, 5), true},
        };
        // Settlements are stored at 15:30, not at midnight, so a filter that compares the bare
        // date with the end of a period would lose the entries of its last day.
        for (const Linha &l : linhas)
            exec(QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, EMISSAO, VENCIMENTO, LIQUIDADO, VALOR, VALORBRUTO,"
                                " VALORFINAL, MOVIMENTO, CATEGORIA, CONTA, EMPRESA, EXCLUIDO, DESCRICAO)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', 'x')"),
                 {QString::fromLatin1(l.id), QDateTime(l.vence, QTime()), QDateTime(l.vence, QTime()),
                  l.liquidado.isValid() ? QVariant(QDateTime(l.liquidado, QTime(15, 30))) : QVariant(),
                  QString::fromLatin1(l.valor), QString::fromLatin1(l.valor), QString::fromLatin1(l.valor),
                  QString::fromLatin1(l.movimento), QString::fromLatin1(l.categoria), QString::fromLatin1(l.conta),
                  l.daOutra ? outra : companyId});
    }
    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
    // Reads a provider as the administrator and turns each row into one line of text holding the
    // chosen fields in the given order, so a whole result can be compared with a list of strings.
    // Row order counts.
    QStringList ler(const char *provider, const TParams &p, std::initializer_list<const char *> campos)
    {
        const TColumnStore s = TDataPacket::decode(
            server->providers().getRecords(adminClient, QString::fromLatin1(provider), p, {}).packet);
        QStringList r;
        for (std::size_t i = 0; i < s.rowCount(); ++i) {
            QStringList l;
            for (const char *c : campos) {
                const TVariant v = s.value(s.indexOf(QString::fromLatin1(c)), i);
                // Dates are cut to day and month, the category texts are trimmed, and the
                // remaining fields are printed as numbers with two decimals. A new text field must
                // be added to this choice, or it would be read as a number.
                if (QByteArray(c) == "DATA")
                    l << v.toDateTime().toDateTime().date().toString(QStringLiteral("dd/MM"));
                else if (QByteArray(c) == "DESCRICAO" || QByteArray(c) == "GRUPO" || QByteArray(c) == "SUBGRUPO")
                    l << v.toString().trimmed();
                else
                    l << QString::number(v.toDouble(), 'f', 2);
            }
            r << l.join(u' ');
        }
        return r;
    }
    // Builds the cash flow's parameters up to 31 March 2026. A null liquidado leaves the parameter
    // out, while a null conta or an invalid start date sends the parameter with a null value, so
    // the tests can tell a missing choice from an empty one.
    static TParams fluxo(const char *liquidado, const char *conta, const QDate &inicio = QDate(2026, 3, 1))
    {
        TParams p;
        if (liquidado)
            p.CreateParam(TFieldType::ftString, QStringLiteral("LIQUIDADO"))
                .SetValue(TVariant(QString::fromLatin1(liquidado)));
        p.CreateParam(TFieldType::ftFixedChar, QStringLiteral("PCONTA"))
            .SetValue(conta ? TVariant(QString::fromLatin1(conta)) : TVariant::null());
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("DATA_INICIO"))
            .SetValue(inicio.isValid() ? TVariant(TDateTime::fromDate(inicio)) : TVariant::null());
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("DATA_FIM"))
            .SetValue(TVariant(TDateTime::fromDate(QDate(2026, 3, 31))));
        return p;
    }
    QString outra;
};

// With both accounts the balance opens at 100 from {L0}. On 3 March 900 - 300 gives 600 and a
// balance of 700; on 5 March 2000 + 50 go out and leave -1350. {L1} was due on the 2nd but counts
// on the 3rd, the day it was settled.
TEST_F(ConsultasPeriodoProvidersTest, CashFlowByDayWithItsBalance)
{
    // Deduced as std::initializer_list<const char *>, the type ler takes, so the same fields serve
    // the three calls.
    const auto campos = {"DATA", "DESPESAS", "RECEITAS", "RESULTADO", "SALDO"};
    // Every entry of every account: the open payable on its due day, the transfer both ways.
    EXPECT_EQ(ler("dspFluxoCaixa", fluxo("0", nullptr), campos),
              (QStringList{"03/03 300.00 900.00 600.00 700.00", "05/03 2050.00 0.00 -2050.00 -1350.00"}));
    // Settled ones of one account.
    EXPECT_EQ(ler("dspFluxoCaixa", fluxo("1", "{A}"), campos),
              (QStringList{"03/03 0.00 900.00 900.00 1000.00", "05/03 50.00 0.00 -50.00 950.00"}));
    // {B} has no earlier entry, so its balance starts at zero: the opening 100 belongs to {A} and
    // must not appear here.
    EXPECT_EQ(ler("dspFluxoCaixa", fluxo("1", "{B}"), campos), (QStringList{"03/03 300.00 0.00 -300.00 -300.00"}));
}

TEST_F(ConsultasPeriodoProvidersTest, CashFlowRefusesWhatItCannotRead)
{
    // Returns the message of the refusal without its prefix, or an empty string when the read
    // succeeds, so a read that is wrongly accepted fails the comparison.
    const auto falha = [this](const TParams &p) {
        try {
            server->providers().getRecords(adminClient, QStringLiteral("dspFluxoCaixa"), p, {});
        } catch (const EError &e) {
            return QString(e.message()).remove(QStringLiteral("ValidationError: "));
        }
        return QString();
    };
    // A missing choice and the unknown value "2" get the same answer; nothing is assumed by
    // default.
    EXPECT_EQ(falha(fluxo(nullptr, nullptr)), QStringLiteral("Escolha \"Previsto\" ou \"Realizado\"."));
    EXPECT_EQ(falha(fluxo("2", nullptr)), QStringLiteral("Escolha \"Previsto\" ou \"Realizado\"."));
    // The invalid date is sent as a null DATA_INICIO, so the parameter is present but holds no
    // period.
    EXPECT_EQ(falha(fluxo("0", nullptr, QDate())), QStringLiteral("Informe o período."));
    EXPECT_EQ(falha(fluxo("0", "{X}")), QStringLiteral("Conta não encontrada."));
}

TEST_F(ConsultasPeriodoProvidersTest, SettledSumsByCategoryWithTheirShares)
{
    // The period runs from 1 to 5 March, so the 100 of {L0} from February is not in the sums. The
    // expense shows 100 % and not 25 % (300 of 1200), as receipts and expenses are not measured
    // against one common total.
    TParams p;
    p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PINICIO"))
        .SetValue(TVariant(TDateTime::fromDate(QDate(2026, 3, 1))));
    p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PFIM"))
        .SetValue(TVariant(TDateTime::fromDate(QDate(2026, 3, 5))));
    // The group sums its sub-groups; the open payable, the transfer and the other company are
    // left out; the last day counts whole.
    EXPECT_EQ(
        ler("dspSinteticaPorCategoria", p, {"GRUPO", "SUBGRUPO", "DESCRICAO", "VALOR", "PERC"}),
        (QStringList{"1 0 Receitas 900.00 100.00", "1 1 Publicidade 900.00 100.00", "2 0 Despesas 300.00 100.00"}));
}

TEST_F(ConsultasPeriodoProvidersTest, ClientsRankedByTheirReceivables)
{
    exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                        " VALUES ('{P1}', 901, 'Padaria', 'Padaria', '1', CURRENT_TIMESTAMP),"
                        " ('{P2}', 902, 'Oficina', 'Oficina', '1', CURRENT_TIMESTAMP)"));
    // {L5} is given to the first client although it belongs to the other company: if the provider
    // ignored the company, his total would be 1677 instead of 900.
    exec(QStringLiteral("UPDATE FINANCEIRO SET CLIENTE = '{P1}' WHERE CODIGO IN ('{L1}', '{L5}')"));
    // Gives the second client one receivable of 100 and two payables of 300 and 2000. With the
    // payables counted he would come first, so the order of the rows is tested as well.
    exec(QStringLiteral("UPDATE FINANCEIRO SET CLIENTE = '{P2}' WHERE CODIGO IN ('{L0}', '{L2}', '{L3}')"));
    // The period starts in February, so that {L0} is inside it this time.
    TParams p;
    p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PINICIO"))
        .SetValue(TVariant(TDateTime::fromDate(QDate(2026, 2, 1))));
    p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PFIM"))
        .SetValue(TVariant(TDateTime::fromDate(QDate(2026, 3, 31))));
    // Receivables only (the payables of the second are left out), of the session's company.
    const TColumnStore s = TDataPacket::decode(
        server->providers().getRecords(adminClient, QStringLiteral("dspClientesMaiorValor"), p, {}).packet);
    // Stops the test here if the count is wrong, since the lines below read both rows by position.
    ASSERT_EQ(s.rowCount(), 2u);
    EXPECT_EQ(s.value(s.indexOf(QStringLiteral("CLIENTE")), 0).toString(), QStringLiteral("Padaria"));
    EXPECT_DOUBLE_EQ(s.value(s.indexOf(QStringLiteral("VALOR")), 0).toDouble(), 900);
    EXPECT_EQ(s.value(s.indexOf(QStringLiteral("CLIENTE")), 1).toString(), QStringLiteral("Oficina"));
    EXPECT_DOUBLE_EQ(s.value(s.indexOf(QStringLiteral("VALOR")), 1).toDouble(), 100);

    // A client with a contract's instalment and an entry of his own is one row, under the
    // contract's seller when his register names no contact; that contact's clients are his.
    exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                        " VALUES ('{PV}', 903, 'Vendedor', 'Vendedor', '0', CURRENT_TIMESTAMP)"));
    exec(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{V1}', '{PV}')"));
    exec(QStringLiteral("INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA,"
                        " CADASTRADO_EM) VALUES ('{C1}', '101', '{P1}', '{V1}', ?, ?, ?, ?, CURRENT_TIMESTAMP)"),
         {QDateTime(QDate(2026, 2, 20), QTime()), QDateTime(QDate(2026, 2, 20), QTime()),
          QDateTime(QDate(2026, 4, 20), QTime()), companyId});
    // Ties the 900 to the contract while {L0}, moved to the same client next, stays without one.
    // The client then has both kinds of entry, and the second client is left with payables alone
    // and drops out of the result.
    exec(QStringLiteral("UPDATE FINANCEIRO SET CONTRATO = '{C1}' WHERE CODIGO = '{L1}'"));
    exec(QStringLiteral("UPDATE FINANCEIRO SET CLIENTE = '{P1}' WHERE CODIGO = '{L0}'"));
    // Reads the same period again with an extra condition, passed as the last argument of
    // getRecords, and prints client, contact and total for each row.
    const auto linhas = [&](const QString &condicao) {
        const TColumnStore t = TDataPacket::decode(
            server->providers().getRecords(adminClient, QStringLiteral("dspClientesMaiorValor"), p, condicao).packet);
        QStringList r;
        for (std::size_t i = 0; i < t.rowCount(); ++i)
            r << QStringLiteral("%1 %2 %3")
                     .arg(t.value(t.indexOf(QStringLiteral("CLIENTE")), i).toString().trimmed(),
                          t.value(t.indexOf(QStringLiteral("NOME")), i).toString().trimmed(),
                          QString::number(t.value(t.indexOf(QStringLiteral("VALOR")), i).toDouble(), 'f', 2));
        return r;
    };
    // 900 from the contract and 100 without it add up to one row of 1000; grouping by the entry's
    // own seller would split them in two.
    EXPECT_EQ(linhas({}), QStringList{QStringLiteral("Padaria Vendedor 1000.00")});
    // Filtering by the seller keeps the full 1000, including the part that has no contract, while
    // an unknown contact gives no rows.
    EXPECT_EQ(linhas(QStringLiteral("CO.CODIGO = '{V1}'")), QStringList{QStringLiteral("Padaria Vendedor 1000.00")});
    EXPECT_TRUE(linhas(QStringLiteral("CO.CODIGO = '{V2}'")).isEmpty());
}

TEST_F(ConsultasPeriodoProvidersTest, SalesOfAContactByDueDateAndContractDate)
{
    exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                        " VALUES ('{P1}', 901, 'Padaria', 'Padaria', '1', CURRENT_TIMESTAMP),"
                        " ('{PV}', 902, 'Vendedor', 'Vendedor', '0', CURRENT_TIMESTAMP)"));
    exec(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID, COMISSAO) VALUES ('{V1}', '{PV}', 5)"));
    // The contact's goal for March 2026 is 1000, the figure that the sold and missing amounts are
    // measured against.
    exec(QStringLiteral("INSERT INTO METASCONTATOS (CODIGO, CONTATO, EMPRESA, MES, ANO, VALOR)"
                        " VALUES ('{M1}', '{V1}', ?, 3, 2026, 1000)"),
         {companyId});
    // The contract is dated February while its instalment falls due in March, so the two ways of
    // dating a sale give different answers for the same month.
    exec(QStringLiteral("INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, COMAGPERC,"
                        " CADASTRADO_EM) VALUES ('{C1}', '101', '{P1}', '{V1}', ?, ?, ?, ?, 20, CURRENT_TIMESTAMP)"),
         {QDateTime(QDate(2026, 2, 20), QTime()), QDateTime(QDate(2026, 2, 20), QTime()),
          QDateTime(QDate(2026, 4, 20), QTime()), companyId});
    exec(QStringLiteral("UPDATE FINANCEIRO SET CONTRATO = '{C1}' WHERE CODIGO = '{L1}'")); // 900 due 02/03
    TParams p;
    // Asks for March 2026. PCAMPO picks the date that places a sale in the month: "0" the due
    // date, "1" the contract's date.
    p.CreateParam(TFieldType::ftInteger, QStringLiteral("PANO")).SetValue(TVariant(std::int64_t(2026)));
    p.CreateParam(TFieldType::ftInteger, QStringLiteral("PMES")).SetValue(TVariant(std::int64_t(3)));
    p.CreateParam(TFieldType::ftString, QStringLiteral("PCAMPO")).SetValue(TVariant(QStringLiteral("0")));
    const auto campos = {"META", "VENDIDO", "VENDER", "PERC_META_ATINGIDA", "PERC_TOTAL_ATINGIDO", "PERC_COMISSAO"};
    // By due date the 900 counts: 100 is still missing, 90 % of the goal is reached, and as the
    // one seller with sales he holds 100 % of the total.
    EXPECT_EQ(ler("DSPVendasResumidas", p, campos), (QStringList{"1000.00 900.00 100.00 90.00 100.00 5.00"}));
    // The same parameters are reused with another PCAMPO. By contract date nothing was sold in
    // March, so the whole goal is missing and the shares are 0, with no failure from dividing by a
    // total of zero.
    p.ParamByName(QStringLiteral("PCAMPO")).SetValue(TVariant(QStringLiteral("1"))); // contract of February
    EXPECT_EQ(ler("DSPVendasResumidas", p, campos), (QStringList{"1000.00 0.00 1000.00 0.00 0.00 5.00"}));

    // The detailed list is asked by contact alone, without a month. The agency's 20 % of 900 is
    // 180, which leaves 720.
    TParams d;
    d.CreateParam(TFieldType::ftString, QStringLiteral("PCONTATO")).SetValue(TVariant(QStringLiteral("{V1}")));
    EXPECT_EQ(ler("DSPVendasDetalhadas", d, {"VALORBRUTO", "VR_COMISSAO_AGENCIA", "VR_LIQUIDO"}),
              (QStringList{"900.00 180.00 720.00"}));
}

TEST_F(ConsultasPeriodoProvidersTest, CostCentreSharesOfTheEntries)
{
    exec(QStringLiteral("INSERT INTO CENTRO_CUSTO (CENTRO_CUSTO_ID, DESCRICAO) VALUES ('{CC1}', 'Jornalismo')"));
    // Splits part of two entries to the same cost centre: 400 of the 900 of {L1}, and 250 of {L3},
    // which is still open.
    exec(QStringLiteral(
        "INSERT INTO FINANCEIRO_CENTRO_CUSTO (FINANCEIRO_CENTRO_CUSTO_ID, CENTRO_CUSTO_ID, FINANCEIRO_ID,"
        " VALOR) VALUES ('{X1}', '{CC1}', '{L1}', 400), ('{X2}', '{CC1}', '{L3}', 250)"));
    const TColumnStore s = TDataPacket::decode(
        server->providers().getRecords(adminClient, QStringLiteral("dspCentroCustoRelatorio"), TParams(), {}).packet);
    // Both shares are listed, so an entry does not have to be settled to appear here.
    ASSERT_EQ(s.rowCount(), 2u);
    EXPECT_EQ(s.value(s.indexOf(QStringLiteral("CENTRO_CUSTO")), 0).toString(), QStringLiteral("Jornalismo"));
    // The row carries the share of the cost centre beside the full amount of the entry, 400 next
    // to 900; the two must not be mixed up when adding.
    EXPECT_DOUBLE_EQ(s.value(s.indexOf(QStringLiteral("CENTRO_CUSTO_VALOR")), 0).toDouble(), 400);
    EXPECT_DOUBLE_EQ(s.value(s.indexOf(QStringLiteral("FINANCEIRO_VALOR")), 0).toDouble(), 900);
}

TEST_F(ConsultasPeriodoProvidersTest, DashboardSalesPerContact)
{
    TParams p;
    // The parameters stay empty in this test: the companies and the period travel inside the
    // condition text.
    const auto abrir = [&](const char *provider, const QString &condicao) {
        return TDataPacket::decode(
            server->providers().getRecords(adminClient, QString::fromLatin1(provider), p, condicao).packet);
    };
    // The company's id is trimmed and quoted here because it becomes part of the condition text
    // and is not bound as a value.
    const QString ids = QStringLiteral("'%1'").arg(companyId.trimmed());
    exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                        " VALUES ('{P1}', 901, 'Padaria', 'Padaria', '1', CURRENT_TIMESTAMP),"
                        " ('{PV}', 902, 'Vendedor', 'Vendedor', '0', CURRENT_TIMESTAMP)"));
    exec(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{V1}', '{PV}')"));
    // Two contracts of the same seller: one sold for 800 against a table price of 1000, the other
    // given away with a table price of 500.
    for (const auto &[id, numero, valor, tabela] :
         {std::tuple{"{C1}", "101", 800, 1000}, std::tuple{"{C2}", "102", 0, 500}})
        exec(QStringLiteral("INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, VALOR,"
                            " VALOR_TABELA, CADASTRADO_EM) VALUES (?, ?, '{P1}', '{V1}', ?, ?, ?, ?, ?, ?,"
                            " CURRENT_TIMESTAMP)"),
             {QString::fromLatin1(id), QString::fromLatin1(numero), QDateTime(QDate(2026, 3, 10), QTime()),
              QDateTime(QDate(2026, 3, 10), QTime()), QDateTime(QDate(2026, 4, 10), QTime()), companyId, valor,
              tabela});
    // The spots of the products: 8 sold and 2 bonus at 50 on the first contract, over two
    // products; 4 bonus at 125 on the second, given whole.
    exec(QStringLiteral("INSERT INTO TABELA_PRECO (TABELA_PRECO_ID, NOME, EMPRESA) VALUES ('{TB}', 'Tabela', ?)"),
         {companyId});
    exec(QStringLiteral("INSERT INTO PRODUTO (PRODUTO_ID, NOME, EMPRESA) VALUES ('{PA}', 'Manhã', ?),"
                        " ('{PB}', 'Tarde', ?)"),
         {companyId, companyId});
    // The first contract has two product lines on purpose. Adding the contract's value once per
    // line would give 1600 instead of 800.
    exec(QStringLiteral("INSERT INTO CONTRATOS_PRODUTOS (CONTRATOS_PRODUTOS_ID, CONTRATO_ID, TABELA_PRECO_ID,"
                        " PRODUTO_ID, PRECO_TABELA, PRECO_TOTAL, QUANTIDADE_VENDIDA, QUANTIDADE_BONIFICADA) VALUES"
                        " ('{X1}', '{C1}', '{TB}', '{PA}', 50, 500, 5, 2), ('{X2}', '{C1}', '{TB}', '{PB}', 100, 300,"
                        " 3, 0), ('{X3}', '{C2}', '{TB}', '{PA}', 125, 0, 0, 4)"));
    // The condition is written as a call with the company, the first day and the last day, and the
    // dates are in ISO form. Both contracts are dated 10 March and fall inside it.
    const TColumnStore v =
        abrir("dspVendasPorContato", QStringLiteral("VENDAS_DO_PERIODO(%1, '2026-03-01', '2026-03-31')").arg(ids));
    ASSERT_EQ(v.rowCount(), 1u);
    EXPECT_DOUBLE_EQ(v.value(v.indexOf(QStringLiteral("VALOR_VENDIDO")), 0).toDouble(), 800);
    // 5 + 3 spots sold on the first contract and none on the second.
    EXPECT_EQ(v.value(v.indexOf(QStringLiteral("QUANTIDADE_VENDIDA")), 0).toInt(), 8);
    // Bonus spots are valued at the table price of their line: 2 x 50 plus 4 x 125 is 600.
    EXPECT_DOUBLE_EQ(v.value(v.indexOf(QStringLiteral("VALOR_BONIFICADO")), 0).toDouble(), 600);
    EXPECT_EQ(v.value(v.indexOf(QStringLiteral("QUANTIDADE_BONIFICADA")), 0).toInt(), 6);
    // The table prices add up to 1500 and 800 was sold, so the discount is 700 / 1500, or 46.67 %.
    // The fraction does not end, hence the tolerance.
    EXPECT_NEAR(v.value(v.indexOf(QStringLiteral("DESCONTO_MEDIO")), 0).toDouble(), 46.67, 0.01);
}

TEST_F(ConsultasPeriodoProvidersTest, IncomeStatementRowsOfTheUsersCompaniesWithoutTransfers)
{
    // Builds the range of years, which the provider needs complete and in order.
    const auto anos = [](int inicio, int fim) {
        TParams p;
        p.CreateParam(TFieldType::ftInteger, QStringLiteral("PANO_INICIO")).SetValue(TVariant(inicio));
        p.CreateParam(TFieldType::ftInteger, QStringLiteral("PANO_FIM")).SetValue(TVariant(fim));
        return p;
    };
    // Prints type, group, sub-group, company and amount for each row. The company is reduced to
    // "E" when a name is present and "?" when it is empty, so the test does not depend on the name
    // itself. An entry placed directly on a group shows the group's name twice, as in "Despesas
    // Despesas".
    const auto linhas = [&](const QString &cliente, const TParams &p) {
        const TColumnStore s = TDataPacket::decode(
            server->providers().getRecords(cliente, QStringLiteral("ProviderDemonstrativoLancamentos"), p, {}).packet);
        QStringList r;
        for (std::size_t i = 0; i < s.rowCount(); ++i)
            r << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(s.value(s.indexOf(QStringLiteral("TIPO")), i).toString(),
                          s.value(s.indexOf(QStringLiteral("GRUPO")), i).toString().trimmed(),
                          s.value(s.indexOf(QStringLiteral("SUBGRUPO")), i).toString().trimmed(),
                          s.value(s.indexOf(QStringLiteral("EMPRESADESC")), i).toString().trimmed().isEmpty()
                              ? QStringLiteral("?")
                              : QStringLiteral("E"),
                          QString::number(s.value(s.indexOf(QStringLiteral("VALORFINAL")), i).toDouble(), 'f', 2));
        return r;
    };
    // Every settled entry of 2026, both companies for the administrator; the open payable and
    // the transfer left out.
    EXPECT_EQ(linhas(adminClient, anos(2026, 2026)),
              (QStringList{"R Receitas Publicidade E 100.00", "R Receitas Publicidade E 900.00",
                           "D Despesas Despesas E 300.00", "R Receitas Receitas E 777.00"}));
    // The range is applied to the years of the entries: nothing in the data belongs to 2024 or
    // 2025.
    EXPECT_TRUE(linhas(adminClient, anos(2024, 2025)).isEmpty());
    // A user of the first company only, with the right, reads that company's rows.
    makeUser(QStringLiteral("rui"), QStringLiteral("ru1-senha"), companyId, {7, 79});
    const QString rui = loginAs(QStringLiteral("rui"), QStringLiteral("ru1-senha"), 7);
    server->admin().trocarEmpresa(rui, companyId);
    // The same year gives him three rows and not four, as the 777 of {L5} belongs to the company
    // he has no access to.
    EXPECT_EQ(linhas(rui, anos(2026, 2026)).size(), 3);
    // Without the right, and with the years missing or reversed, nothing is read.
    makeUser(QStringLiteral("eva"), QStringLiteral("ev4-senha"), companyId, {7, 77});
    // This user differs from the one above by holding 77 where he holds 79, so the refusal comes
    // from that right and not from the company or the login.
    const QString eva = loginAs(QStringLiteral("eva"), QStringLiteral("ev4-senha"), 7);
    server->admin().trocarEmpresa(eva, companyId);
    EXPECT_THROW(linhas(eva, anos(2026, 2026)), EError);
    // Missing years and a reversed range are errors, not empty results, so a caller can tell them
    // from a year without entries.
    EXPECT_THROW(linhas(adminClient, TParams()), EError);
    EXPECT_THROW(linhas(adminClient, anos(2026, 2025)), EError);
}

TEST_F(ConsultasPeriodoProvidersTest, ReceiptsShareOutToTheContractsProducts)
{
    exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                        " VALUES ('{P1}', 901, 'Padaria', 'Padaria Ltda', '1', CURRENT_TIMESTAMP),"
                        " ('{PV}', 902, 'Vendedor', 'Vendedor', '0', CURRENT_TIMESTAMP)"));
    exec(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{V1}', '{PV}')"));
    // The contract is worth 1000, the same as its two product lines of 600 and 400 together, so
    // the lines' shares are 60 % and 40 %.
    exec(QStringLiteral("INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, VALOR,"
                        " VALOR_TABELA, CADASTRADO_EM) VALUES ('{K1}', '101', '{P1}', '{V1}', ?, ?, ?, ?, 1000, 1000,"
                        " CURRENT_TIMESTAMP)"),
         {QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 1), QTime()),
          QDateTime(QDate(2026, 3, 31), QTime()), companyId});
    exec(QStringLiteral("INSERT INTO TABELA_PRECO (TABELA_PRECO_ID, NOME, EMPRESA) VALUES ('{TB}', 'Tabela', ?)"),
         {companyId});
    exec(QStringLiteral("INSERT INTO PRODUTO (PRODUTO_ID, NOME, EMPRESA) VALUES ('{PA}', 'Manhã', ?),"
                        " ('{PB}', 'Tarde', ?)"),
         {companyId, companyId});
    // The share comes from PRECO_TOTAL. The quantities, 6 and 2 sold, would give 75 % and 25 %, so
    // a split by quantity would fail the test.
    exec(QStringLiteral("INSERT INTO CONTRATOS_PRODUTOS (CONTRATOS_PRODUTOS_ID, CONTRATO_ID, TABELA_PRECO_ID,"
                        " PRODUTO_ID, PRECO_TOTAL, QUANTIDADE_VENDIDA, QUANTIDADE_BONIFICADA) VALUES"
                        " ('{V1}', '{K1}', '{TB}', '{PA}', 600, 6, 0), ('{V2}', '{K1}', '{TB}', '{PB}', 400, 2, 1)"));
    // Two instalments of the contract: one settled, one still open.
    exec(QStringLiteral("UPDATE FINANCEIRO SET CONTRATO = '{K1}' WHERE CODIGO IN ('{L1}', '{L3}')"));
    // {L3} starts as a payable. Turning it into a receivable leaves its missing settlement as the
    // reason for it to be left out.
    exec(QStringLiteral("UPDATE FINANCEIRO SET MOVIMENTO = 'C' WHERE CODIGO = '{L3}'"));
    // No parameters are sent; the company is chosen in the condition, through the alias L that the
    // provider's query gives to the entries.
    const TColumnStore s =
        TDataPacket::decode(server->providers()
                                .getRecords(adminClient, QStringLiteral("dspRecebimentoPorProduto"), TParams(),
                                            QStringLiteral("L.EMPRESA = '%1'").arg(companyId.trimmed()))
                                .packet);
    QStringList r;
    // Prints product, full instalment and the product's part of it. The instalment of 900 is
    // repeated on both rows, so just the last column can be added up: 540 + 360 = 900.
    for (std::size_t i = 0; i < s.rowCount(); ++i)
        r << QStringLiteral("%1 %2 %3")
                 .arg(s.value(s.indexOf(QStringLiteral("PRODUTO")), i).toString().trimmed(),
                      QString::number(s.value(s.indexOf(QStringLiteral("PARCELA_VALOR")), i).toDouble(), 'f', 2),
                      QString::number(s.value(s.indexOf(QStringLiteral("VALOR_RECEBIDO_PRODUTO")), i).toDouble(), 'f',
                                      2));
    // The settled 900 shared 60 % / 40 %; the open instalment left out.
    EXPECT_EQ(r, (QStringList{"Manhã 900.00 540.00", "Tarde 900.00 360.00"}));
}
