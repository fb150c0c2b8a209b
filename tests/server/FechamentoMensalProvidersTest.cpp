// The monthly closing sums on the server, on both dialects: opening and closing balance, the
// month's and the year's revenue and expenses by category type, billing by due date, the
// contacts' targets, what is still to be received, and every account's balances, for the
// session's company only.

#include "ServerTestSupport.h"

#include "server/Database.h"
#include "server/UserStore.h"

#include "data/DataPacket.h"

#include <QDate>

// Stores a small ledger of two accounts and compares the monthly closing figures worked out from
// it. SetUp writes seven entries that differ in month, category type, account, settlement and
// company, and the expected sums follow from those rows alone. ler asks a provider for one year
// and month in the admin session and decodes the packet; v picks a number from it by column name
// and row. The same rows feed both the company totals and the balances per account, so a changed
// entry moves figures in both.
class FechamentoMensalProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        outra = users().createCompany(QStringLiteral("Rádio Dois"));
        exec(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO) VALUES ('{A}', 'Caixa'), ('{B}', 'Banco')"));
        // Both accounts are linked to the session's company, which is why the balances per account
        // have two rows.
        exec(QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID) VALUES ('{A}', ?), ('{B}', ?)"),
             {companyId, companyId});
        exec(QStringLiteral(
            "INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO) VALUES"
            " ('{R}', 1, 0, 'Vendas', 'R'), ('{D}', 2, 0, 'Aluguel', 'D'), ('{T}', 3, 0, 'Transf', 'T')"));
        // February: 1000 settled before March. March: +500 revenue, -300 expense, a transfer of
        // 50 out of the cash into the bank, an open receivable of 80 due in March, and 999 of
        // the other company.
        struct Linha
        {
            const char *id, *mov, *cat, *conta, *valor;
            QDate vencimento;
            bool liquidado;
            bool daOutra;
        };
        const Linha linhas[] = {
            {"{L1}", "C", "{R}", "{A}", "1000", QDate(2026, 2, 10), true, false},
            {"{L2}", "C", "{R}", "{A}", "500", QDate(2026, 3, 5), true, false},
            {"{L3}", "D", "{D}", "{A}", "300", QDate(2026, 3, 6), true, false},
            {"{L4}", "D", "{T}", "{A}", "50", QDate(2026, 3, 7), true, false},
            {"{L5}", "C", "{T}", "{B}", "50", QDate(2026, 3, 7), true, false},
            {"{L6}", "C", "{R}", "{A}", "80", QDate(2026, 3, 20), false, false},
            {"{L7}", "C", "{R}", "{A}", "999", QDate(2026, 3, 5), true, true},
        };
        int n = 0;
        // A settled entry is paid at 9:00 on its due date, so its due month and its settlement
        // month agree; an open one binds null and can count only where the due date or the open
        // amount matters.
        for (const Linha &l : linhas)
            exec(QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, LIQUIDADO, VALOR,"
                                " VALORBRUTO, VALORFINAL, MOVIMENTO, CONTA, CATEGORIA, EMPRESA, EXCLUIDO, DESCRICAO)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', 'x')"),
                 {QString::fromLatin1(l.id), ++n, QDateTime(l.vencimento, QTime()), QDateTime(l.vencimento, QTime()),
                  l.liquidado ? QVariant(QDateTime(l.vencimento, QTime(9, 0))) : QVariant(),
                  QString::fromLatin1(l.valor), QString::fromLatin1(l.valor), QString::fromLatin1(l.valor),
                  QString::fromLatin1(l.mov), QString::fromLatin1(l.conta), QString::fromLatin1(l.cat),
                  l.daOutra ? outra : companyId});
    }
    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
    TColumnStore ler(const char *provider, int ano, int mes)
    {
        TParams p;
        p.CreateParam(TFieldType::ftInteger, QStringLiteral("PANO")).SetValue(TVariant(std::int64_t(ano)));
        p.CreateParam(TFieldType::ftInteger, QStringLiteral("PMES")).SetValue(TVariant(std::int64_t(mes)));
        return TDataPacket::decode(
            server->providers().getRecords(adminClient, QString::fromLatin1(provider), p, {}).packet);
    }
    static double v(const TColumnStore &s, const char *campo, std::size_t linha = 0)
    {
        return s.value(s.indexOf(QString::fromLatin1(campo)), linha).toDouble();
    }
    QString outra;
};

TEST_F(FechamentoMensalProvidersTest, TheMonthsSumsAndTheAccountsBalances)
{
    const TColumnStore s = ler("dspFechamentoMensal", 2026, 3);
    // Stops the test here when no row came back, since the cells of row 0 are read next.
    ASSERT_EQ(s.rowCount(), 1u);
    // Opening is February's 1000; closing is 1000 + 500 - 300, the transfer of 50 cancelling out
    // between the accounts. Accumulated revenue is 1000 + 500 = 1500. Billing by due date takes in
    // the open entry, 500 + 80 = 580, and the same 80 is still to be received. Transfers stay out
    // of revenue and expenses, and the 999 of the other company out of all sums.
    const struct
    {
        const char *campo;
        double valor;
    } esperado[] = {{"SALDOINICIAL", 1000},    {"SALDOFINAL", 1200},     {"RECEITAMES", 500}, {"DESPESASMES", 300},
                    {"RECEITACUMULADA", 1500}, {"DESPESACUMULADA", 300}, {"METAMES", 0},      {"FATOPERACIONALMES", 0},
                    {"FATGERALMES", 580},      {"ARECEBER", 80}};
    for (const auto &e : esperado)
        EXPECT_DOUBLE_EQ(v(s, e.campo), e.valor) << e.campo;

    const TColumnStore c = ler("dspFechamentoMensalContas", 2026, 3);
    ASSERT_EQ(c.rowCount(), 2u);
    // Banco comes before Caixa although it was inserted second, and the rows are read by position
    // below.
    EXPECT_EQ(c.value(c.indexOf(QStringLiteral("CONTA")), 0).toString(), QStringLiteral("Banco"));
    EXPECT_DOUBLE_EQ(v(c, "SALDOINICIAL", 0), 0);
    EXPECT_DOUBLE_EQ(v(c, "SALDOFINAL", 0), 50);
    EXPECT_DOUBLE_EQ(v(c, "SALDOINICIAL", 1), 1000);
    // Per account the transfer no longer cancels out: Caixa ends at 1000 + 500 - 300 - 50 = 1150,
    // and Banco at the 50 it received.
    EXPECT_DOUBLE_EQ(v(c, "SALDOFINAL", 1), 1150);
}

TEST_F(FechamentoMensalProvidersTest, AMonthOutOfRangeIsRefused)
{
    // One month above the range and one below it, each on a different provider.
    EXPECT_THROW(ler("dspFechamentoMensal", 2026, 13), std::exception);
    EXPECT_THROW(ler("dspFechamentoMensalContas", 2026, 0), std::exception);
}
