// The accounting exports' lists on the server, on both dialects: the session's company only
// whatever the condition names, settled entries by settlement day at the amount settled with the
// accounts each movement debits and credits, the shares' percentage of their entry, and one
// exception per category.

#include "ServerTestSupport.h"

#include "server/Database.h"
#include "server/UserStore.h"

#include "data/DataPacket.h"

#include <gmock/gmock.h>

#include <QDate>

// Seeds a bank account, three categories, a cost centre and five entries straight into the tables,
// then asks the server's providers for their lists and compares the decoded columns. The seeding
// follows the base set-up, which supplies the server and the admin session, and that session is
// placed in a company because the lists depend on it. The entries are chosen so that each one left
// out of the settled lists has a single reason for it, and the amounts and accounts all differ
// where a mix-up would matter.
class ExportacaoContabilProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        outra = users().createCompany(QStringLiteral("Rádio Dois"));
        exec(QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, CONTABIL_CONTA) VALUES ('{B}', 'Banco', "
                            "11001)"));
        // The expense and revenue categories carry different accounts, 41001 and 51001, so a
        // swapped debit and credit shows up in the results.
        exec(QStringLiteral("INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO, CONTABIL_CONTA,"
                            " CONTABIL_HISTORICO) VALUES ('{D}', 1, 0, 'Aluguel', 'D', 41001, 12),"
                            " ('{R}', 2, 0, 'Vendas', 'R', 51001, 20), ('{T}', 3, 0, 'Transferências', 'T', 1, 1)"));
        exec(QStringLiteral("INSERT INTO CENTRO_CUSTO (CENTRO_CUSTO_ID, DESCRICAO, CONTABIL_CODIGO_INTEGRACAO)"
                            " VALUES ('{CC}', 'Adm', 'A1')"));
        // One entry to insert: valor fills both VALOR and VALORBRUTO, final fills VALORFINAL,
        // liquidado chooses between a settlement moment and NULL, and daOutra puts the entry in
        // the second company.
        struct Linha
        {
            const char *id;
            const char *movimento;
            const char *categoria;
            const char *valor, *final;
            bool liquidado;
            bool daOutra;
        };
        // {P} and {C} are the settled debit and credit that belong in the lists. {A} is not
        // settled, {X} has the transfer category and {O} belongs to the other company.
        const Linha linhas[] = {
            {"{P}", "D", "{D}", "300", "310.5", true, false}, {"{C}", "C", "{R}", "200", "200", true, false},
            {"{A}", "D", "{D}", "50", "50", false, false},    {"{X}", "D", "{T}", "70", "70", true, false},
            {"{O}", "D", "{D}", "90", "90", true, true},
        };
        int numero = 0;
        for (const Linha &l : linhas)
            exec(QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, LIQUIDADO, VALOR,"
                                " VALORBRUTO, VALORFINAL, MOVIMENTO, CONTA, CATEGORIA, EMPRESA, EXCLUIDO, DESCRICAO)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '{B}', ?, ?, '0', 'x')"),
                 {QString::fromLatin1(l.id), ++numero, QDateTime(QDate(2026, 3, 1), QTime()),
                  QDateTime(QDate(2026, 3, 1), QTime()),
                  l.liquidado ? QVariant(QDateTime(QDate(2026, 3, 5), QTime(15, 30))) : QVariant(),
                  QString::fromLatin1(l.valor), QString::fromLatin1(l.valor), QString::fromLatin1(l.final),
                  QString::fromLatin1(l.movimento), QString::fromLatin1(l.categoria), l.daOutra ? outra : companyId});
        // The share is 100 of an entry whose VALOR is 300 and whose VALORFINAL is 310.5, so the
        // percentage tells which of the two it was divided by.
        exec(QStringLiteral("INSERT INTO FINANCEIRO_CENTRO_CUSTO (FINANCEIRO_CENTRO_CUSTO_ID, CENTRO_CUSTO_ID,"
                            " FINANCEIRO_ID, VALOR) VALUES ('{S}', '{CC}', '{P}', 100)"));
    }
    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
    TColumnStore read(const QString &provider, const QString &where = {})
    {
        TParams p;
        return TDataPacket::decode(server->providers().getRecords(adminClient, provider, p, where).packet);
    }
    // Gives one column in row order, which lets a test check the order of the rows as well. Values
    // are trimmed so that padding from a fixed-width column does not break the comparison.
    static QStringList coluna(const TColumnStore &s, const char *campo)
    {
        QStringList l;
        for (std::size_t r = 0; r < s.rowCount(); ++r)
            l << s.value(s.indexOf(QString::fromLatin1(campo)), r).toString().trimmed();
        return l;
    }
    QString outra;
};

TEST_F(ExportacaoContabilProvidersTest, SettledEntriesOfTheSessionCompanyWithTheirAccounts)
{
    for (const char *provider : {"dspContimaticPhoenixExportacao", "dspDominioSistemas"}) {
        const TColumnStore s = read(QString::fromLatin1(provider));
        // Open entries, transfers and the other company's stay out.
        EXPECT_EQ(coluna(s, "CODIGO"), (QStringList{QStringLiteral("{P}"), QStringLiteral("{C}")})) << provider;
        // {P} is a debit movement: the category's account 41001 is debited and the bank's 11001
        // credited. {C} is a credit movement and goes the other way, bank 11001 debited and
        // category 51001 credited.
        EXPECT_EQ(coluna(s, "DEBITO"), (QStringList{QStringLiteral("41001"), QStringLiteral("11001")})) << provider;
        EXPECT_EQ(coluna(s, "CREDITO"), (QStringList{QStringLiteral("11001"), QStringLiteral("51001")})) << provider;
        // {P} shows 310.5, its VALORFINAL, and not the 300 it was entered with.
        EXPECT_EQ(coluna(s, "VALOR"), (QStringList{QStringLiteral("310.5"), QStringLiteral("200")})) << provider;
        // A condition naming the other company finds nothing.
        EXPECT_EQ(read(QString::fromLatin1(provider), QStringLiteral("#EMPRESA# = '%1'").arg(outra)).rowCount(), 0u);
    }
}

TEST_F(ExportacaoContabilProvidersTest, SapiensEntriesSharesAndExceptions)
{
    EXPECT_EQ(read(QStringLiteral("dspSapiensLancamentos")).rowCount(), 4u);
    const TColumnStore r = read(QStringLiteral("dspSapiensRateio"), QStringLiteral("#MOVIMENTO# = 'D'"));
    EXPECT_EQ(coluna(r, "FINANCEIRO_ID"), QStringList{QStringLiteral("{P}")});
    // 100 of 300 is 33.3333 with four decimals; measured against the final 310.5 it would be about
    // 32.2.
    EXPECT_EQ(coluna(r, "RATEIO_PERCENTUAL"), QStringList{QStringLiteral("33.3333")});
    EXPECT_EQ(coluna(r, "CONTABIL_CODIGO_INTEGRACAO"), QStringList{QStringLiteral("A1")});
    exec(QStringLiteral("INSERT INTO SAPIENS_CATEGORIA_EXCECAO (SAPIENS_CATEGORIA_EXCECAO_ID, CATEGORIA_ID)"
                        " VALUES ('{E1}', '{D}')"));
    // The identifier is new and the category is the same, so what refuses the row is the repeated
    // category and not a repeated key.
    EXPECT_ANY_THROW(exec(QStringLiteral("INSERT INTO SAPIENS_CATEGORIA_EXCECAO (SAPIENS_CATEGORIA_EXCECAO_ID,"
                                         " CATEGORIA_ID) VALUES ('{E2}', '{D}')")));
    // The exception row holds just the category's identifier, so the description has to come from
    // the category itself.
    EXPECT_EQ(coluna(read(QStringLiteral("dspSapiensCategoriaExcecao")), "DESCRICAO"),
              QStringList{QStringLiteral("Aluguel")});
}
