// The account statement on the server, on both dialects: the account's settled entries of the
// session's company in the period by the day the money moved, each day closed by a line with
// the balance up to that day and the closed flag from the account's closing date; an account
// the company lacks shows nothing, and a missing account or date is refused.

#include "ServerTestSupport.h"

#include "server/Database.h"
#include "server/UserStore.h"

#include "data/DataPacket.h"

#include <QDate>

// Reads an account's statement through dspExtratoConta and compares it, row by row, with short
// text lines. SetUp stores an account closed on 10 March and five settled entries, one of them
// belonging to a second company. ler sends the parameters in the admin session, decodes the packet
// and writes a row as day, closed flag, number and value. The expected lines rest on the amounts,
// days and numbers given in SetUp, so an entry added there changes them.
class ExtratoContaProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The statement follows the company the session works in, so this switch decides which
        // entries can appear: the 999 of outra must stay out.
        server->admin().trocarEmpresa(adminClient, companyId);
        outra = users().createCompany(QStringLiteral("Rádio Dois"));
        exec(QStringLiteral(
                 "INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, FECHAMENTO_CAIXA) VALUES ('{A}', 'Caixa', ?)"),
             {QDateTime(QDate(2026, 3, 10), QTime())});
        exec(QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID) VALUES ('{A}', ?)"), {companyId});
        struct Linha
        {
            const char *id, *movimento, *valor;
            QDate dia;
            bool daOutra;
        };
        const Linha linhas[] = {{"{L1}", "C", "1000", QDate(2026, 3, 9), false},
                                {"{L2}", "C", "500", QDate(2026, 3, 10), false},
                                {"{L3}", "D", "200", QDate(2026, 3, 10), false},
                                {"{L4}", "D", "1600", QDate(2026, 3, 11), false},
                                {"{L5}", "C", "999", QDate(2026, 3, 10), true}};
        int numero = 0;
        // The settlement is at 15:30, not midnight, so an entry on the last day of the period is
        // found only if that whole day counts. Numbers run from 1, which makes {L2} number 2 in
        // the expected lines.
        for (const Linha &l : linhas)
            exec(QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, LIQUIDADO, VALOR,"
                                " VALORBRUTO, VALORFINAL, MOVIMENTO, CONTA, EMPRESA, EXCLUIDO, DESCRICAO)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '{A}', ?, '0', 'x')"),
                 {QString::fromLatin1(l.id), ++numero, QDateTime(l.dia, QTime()), QDateTime(l.dia, QTime()),
                  QDateTime(l.dia, QTime(15, 30)), QString::fromLatin1(l.valor), QString::fromLatin1(l.valor),
                  QString::fromLatin1(l.valor), QString::fromLatin1(l.movimento), l.daOutra ? outra : companyId});
    }
    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
    QStringList ler(const QVariant &conta, const QDate &inicio, const QDate &fim)
    {
        TParams p;
        // An invalid conta leaves the parameter out altogether, while an invalid inicio is sent as
        // a null value; both are refused.
        if (conta.isValid())
            p.CreateParam(TFieldType::ftFixedChar, QStringLiteral("PCONTA_ID")).SetValue(TVariant(conta.toString()));
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA_INICIO"))
            .SetValue(inicio.isValid() ? TVariant(TDateTime::fromDate(inicio)) : TVariant::null());
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA_FIM"))
            .SetValue(TVariant(TDateTime::fromDate(fim)));
        const TColumnStore s = TDataPacket::decode(
            server->providers().getRecords(adminClient, QStringLiteral("dspExtratoConta"), p, {}).packet);
        QStringList r;
        for (std::size_t i = 0; i < s.rowCount(); ++i) {
            const auto v = [&](const char *c) { return s.value(s.indexOf(QString::fromLatin1(c)), i); };
            // Entry lines have a blank flag and day lines have no number, so a dash in one column
            // or the other tells the two kinds apart.
            r << QStringLiteral("%1 %2 %3 %4")
                     .arg(v("DATA").toDateTime().toDateTime().date().toString(QStringLiteral("dd/MM")),
                          v("FECHADO").toString().trimmed().isEmpty() ? QStringLiteral("-") : v("FECHADO").toString(),
                          v("NUMERO").toString().isEmpty() ? QStringLiteral("-") : v("NUMERO").toString(),
                          QString::number(v("VALOR").toDouble(), 'f', 2));
        }
        return r;
    }
    QString outra;
};

TEST_F(ExtratoContaProvidersTest, EntriesAndDayLinesWithBalanceAndClosedFlag)
{
    // The entry of 9 March is before the period but counts in the balance: 1000 + 500 - 200 = 1300
    // on the 10th, then 1300 - 1600 = -300 on the 11th. The closing day itself is flagged 1, the
    // day after 0.
    EXPECT_EQ(ler(QStringLiteral("{A}"), QDate(2026, 3, 10), QDate(2026, 3, 11)),
              (QStringList{"10/03 - 2 500.00", "10/03 - 3 -200.00", "10/03 1 - 1300.00", "11/03 - 4 -1600.00",
                           "11/03 0 - -300.00"}));
    EXPECT_EQ(ler(QStringLiteral("{B}"), QDate(2026, 3, 1), QDate(2026, 3, 31)), QStringList());
    // The account and its entries stay; without the link to the company the statement comes back
    // empty instead of failing.
    exec(QStringLiteral("DELETE FROM CONTA_POR_EMPRESA"));
    EXPECT_EQ(ler(QStringLiteral("{A}"), QDate(2026, 3, 1), QDate(2026, 3, 31)), QStringList());
}

TEST_F(ExtratoContaProvidersTest, MissingAccountOrDateIsRefused)
{
    EXPECT_THROW(ler(QVariant(), QDate(2026, 3, 1), QDate(2026, 3, 31)), std::exception);
    EXPECT_THROW(ler(QStringLiteral("{A}"), QDate(), QDate(2026, 3, 31)), std::exception);
}
