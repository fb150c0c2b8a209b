// Receipts on the server: numbered per company on insert whatever the client sends, linked to
// their entry once (a second receipt of the entry is refused whole), right 80 on reads and
// writes, the first print kept, a cancellation final and signed by the session's user, and a
// deleted receipt freeing its entry.

#include "ServerTestSupport.h"

#include "server/Database.h"

#include "data/DataPacket.h"
#include "data/Delta.h"

#include <map>

namespace {

using TValores = std::map<QString, TVariant>;

// Decodes as UTF-8 because the test texts hold accented letters: the "ç" of "Lançamento" is two
// bytes and must become one character.
TVariant rTexto(const char *t)
{
    return TVariant(QString::fromUtf8(t));
}

} // namespace

// Each test turns field values into a one-change delta, sends it through the dspRecibos provider
// and compares the outcome with what plain SQL or a fresh read finds in the tables. The writing
// helpers answer an empty string for success and the server's message for a refusal, so both cases
// are checked with one comparison.
class ReciboProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: the server, the administrator's client id and the company id
        // used below come from it.
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                            " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
             {QDateTime::currentDateTime()});
        // Two open entries of the same client, with no RECIBO set, so a test can see the link
        // appear. The third character of the id gives the number: "{L1}" becomes 1 and "{L2}"
        // becomes 2.
        for (const char *l : {"{L1}", "{L2}"})
            exec(QStringLiteral(
                     "INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMPRESA, MOVIMENTO, CLIENTE, EMISSAO, VENCIMENTO, VALOR,"
                     " VALORBRUTO, VALORFINAL, DESCONTO, ACRESCIMO, EXCLUIDO)"
                     " VALUES (?, ?, ?, 'C', '{CLI}', ?, ?, 500, 500, 500, 0, 0, '0')"),
                 {QString::fromLatin1(l), l[2] - '0', companyId, QDateTime::currentDateTime(),
                  QDateTime::currentDateTime()});
    }

    // Creates a user and logs him in under the test company. Right 7 is added to the list and 7 is
    // also passed to the login, so a test names only the rights it is about.
    QString sessao(const char *nome, const QList<int> &direitos)
    {
        const QString n = QString::fromLatin1(nome);
        makeUser(n, n + QStringLiteral("-pw1"), companyId, QList<int>(direitos) << 7);
        const QString s = loginAs(n, n + QStringLiteral("-pw1"), 7);
        server->admin().trocarEmpresa(s, companyId);
        return s;
    }
    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), sql, values);
    }
    TColumnStore read(const QString &client, const QString &provider)
    {
        return TDataPacket::decode(server->providers().getRecords(client, provider, TParams(), {}).packet);
    }
    // Lays named values out in the order of the field definitions. A field missing from the map
    // keeps a default TVariant, and a name that the definitions lack is dropped without notice.
    std::vector<TVariant> row(const TFieldDefs &defs, const TValores &values)
    {
        std::vector<TVariant> v(defs.size());
        for (int i = 0; i < defs.size(); ++i)
            if (auto it = values.find(defs[i].name); it != values.end())
                v[std::size_t(i)] = it->second;
        return v;
    }
    TDelta delta(TUpdateKind kind, const TValores &old, const TValores &now)
    {
        TDelta d;
        // The definitions are read as the administrator even when another user will send the
        // delta. A user without the right therefore gets as far as the write, and the refusal
        // tested is that of the write itself.
        d.fields = read(adminClient, QStringLiteral("dspRecibos")).fieldDefs();
        // The old row comes before the new one. An insert passes an empty map for the old values
        // and a delete passes one for the new values.
        d.changes.push_back({kind, 1, {}, row(d.fields, old), row(d.fields, now)});
        return d;
    }
    QString apply(const QString &client, const TDelta &d)
    {
        const std::vector<TApplyResult> results =
            server->providers().applyDeltas(client, 0, {{QStringLiteral("dspRecibos"), d.encode(), QCborValue()}}, 0);
        // One delta was sent, so the first result is the only one of interest. Of its errors just
        // the first message is returned.
        if (results.front().errorCount > 0)
            return TReconcilePacket::decode(results.front().data, d.fields).errors.front().message;
        return QString();
    }
    QString inserir(const QString &client, const TValores &r)
    {
        return apply(client, delta(TUpdateKind::ukInsert, {}, r));
    }
    // The row as stored, for the old values of a modify.
    TValores armazenado(const char *id)
    {
        const TColumnStore s = read(adminClient, QStringLiteral("dspRecibos"));
        TValores v;
        // Ids are compared trimmed, so padding in the stored column does not hide a match. An id
        // that is not found gives an empty map.
        for (std::size_t r = 0; r < s.rowCount(); ++r)
            if (s.value(s.indexOf(QStringLiteral("ID")), r).toString().trimmed() == QString::fromLatin1(id))
                for (int c = 0; c < s.fieldDefs().size(); ++c)
                    v[s.fieldDefs()[c].name] = s.value(c, r);
        return v;
    }
    // Fills NUMERO with 999 and CANCELADO_POR with "{X}" on purpose: the server has to replace the
    // first and discard the second. With a null lanc the receipt names no entry.
    TValores recibo(const char *id, const char *lanc) const
    {
        TValores v{{QStringLiteral("ID"), rTexto(id)},
                   {QStringLiteral("NUMERO"), TVariant(999)},
                   {QStringLiteral("EMISSAO"), TVariant(TDateTime::now())},
                   {QStringLiteral("SACADO"), rTexto("Padaria Sol Ltda")},
                   {QStringLiteral("VALOR"), TVariant(TCurrency::parse(QStringLiteral("500")))},
                   {QStringLiteral("REFERENTE"), rTexto("Lançamento: Abril")},
                   {QStringLiteral("EMPRESA"), TVariant(companyId)},
                   {QStringLiteral("ASSINATURA"), rTexto("Rádio Teste")},
                   {QStringLiteral("CANCELADO_POR"), rTexto("{X}")}};
        if (lanc)
            v[QStringLiteral("FINANCEIRO_ID")] = rTexto(lanc);
        return v;
    }
    // An entry without a receipt gives an empty string, because a NULL column converts to one.
    QString reciboDoLancamento(const char *lanc)
    {
        return scalar(QStringLiteral("SELECT RECIBO FROM FINANCEIRO WHERE CODIGO = ?"), {QString::fromLatin1(lanc)})
            .toString()
            .trimmed();
    }
};

TEST_F(ReciboProvidersTest, TheServerNumbersReceiptsAndLinksEachEntryOnce)
{
    ASSERT_EQ(inserir(adminClient, recibo("{R1}", "{L1}")), QString());
    ASSERT_EQ(inserir(adminClient, recibo("{R2}", nullptr)), QString());
    // The 999 sent with both receipts is gone. The receipt without an entry takes the next number
    // of the same sequence.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NUMERO FROM RECIBOS WHERE ID = '{R1}'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NUMERO FROM RECIBOS WHERE ID = '{R2}'")).toInt(), 2);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT CANCELADO_POR FROM RECIBOS WHERE ID = '{R1}'")).isNull());
    EXPECT_EQ(reciboDoLancamento("{L1}"), QStringLiteral("{R1}"));
    // The entries consult shows the receipt's number.
    const TColumnStore lanc = read(adminClient, QStringLiteral("dspLanc"));
    for (std::size_t r = 0; r < lanc.rowCount(); ++r)
        if (lanc.value(lanc.indexOf(QStringLiteral("CODIGO")), r).toString().trimmed() == QStringLiteral("{L1}"))
            EXPECT_EQ(lanc.value(lanc.indexOf(QStringLiteral("RECIBO_NUMERO")), r).toInt(), 1);

    EXPECT_EQ(inserir(adminClient, recibo("{R3}", "{L1}")),
              QStringLiteral("ValidationError: Este lançamento já tem recibo ou não existe."));
    // The refused {R3} left no row, so the two earlier receipts are still the only ones.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS")).toInt(), 2);
    // A client's number is never written.
    TValores r1 = armazenado("{R1}");
    ASSERT_FALSE(r1.empty());
    // The changed number is ignored rather than refused: the call reports success and the stored
    // value stays 1.
    EXPECT_EQ(apply(adminClient, delta(TUpdateKind::ukModify, r1, {{QStringLiteral("NUMERO"), TVariant(50)}})),
              QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT NUMERO FROM RECIBOS WHERE ID = '{R1}'")).toInt(), 1);
}

TEST_F(ReciboProvidersTest, Right80GuardsReadsAndWrites)
{
    const QString sem = sessao("caio", {16});
    // A read without the right throws, while a write reports its refusal as an error in the
    // result.
    EXPECT_THROW(read(sem, QStringLiteral("dspRecibos")), std::exception);
    EXPECT_NE(inserir(sem, recibo("{R1}", "{L1}")), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS")).toInt(), 0);
    // The refused insert must not leave the entry pointing at a receipt that was never stored.
    EXPECT_EQ(reciboDoLancamento("{L1}"), QString());
    const QString com = sessao("dora", {80});
    EXPECT_EQ(inserir(com, recibo("{R1}", "{L1}")), QString());
    EXPECT_EQ(read(com, QStringLiteral("dspRecibos")).rowCount(), 1u);
}

TEST_F(ReciboProvidersTest, TheFirstPrintStaysACancellationIsFinalAndADeleteFreesTheEntry)
{
    ASSERT_EQ(inserir(adminClient, recibo("{R1}", "{L1}")), QString());
    // A fixed day, so that the second print, sent with the current time, can be told from the
    // first.
    const TDateTime primeira = TDateTime::fromDate(QDate(2026, 5, 2));
    ASSERT_EQ(apply(adminClient, delta(TUpdateKind::ukModify, armazenado("{R1}"),
                                       {{QStringLiteral("IMPRESSO_EM"), TVariant(primeira)}})),
              QString());
    // The old values are read again before each change, so they match the row as the previous
    // change left it.
    ASSERT_EQ(apply(adminClient, delta(TUpdateKind::ukModify, armazenado("{R1}"),
                                       {{QStringLiteral("IMPRESSO_EM"), TVariant(TDateTime::now())}})),
              QString());
    EXPECT_EQ(armazenado("{R1}")[QStringLiteral("IMPRESSO_EM")].toDateTime().date(), QDate(2026, 5, 2));

    ASSERT_EQ(apply(adminClient, delta(TUpdateKind::ukModify, armazenado("{R1}"),
                                       {{QStringLiteral("CANCELADO_EM"), TVariant(TDateTime::now())}})),
              QString());
    // The delta set only CANCELADO_EM; the server filled in the user.
    EXPECT_FALSE(scalar(QStringLiteral("SELECT CANCELADO_POR FROM RECIBOS WHERE ID = '{R1}'")).isNull());
    // Undoing the cancellation gets an error, unlike a second print date, which is accepted and
    // dropped.
    EXPECT_EQ(apply(adminClient, delta(TUpdateKind::ukModify, armazenado("{R1}"),
                                       {{QStringLiteral("CANCELADO_EM"), TVariant::null()}})),
              QStringLiteral("ValidationError: Um recibo cancelado não pode ser alterado."));

    // A cancelled receipt refuses changes but can still be deleted.
    ASSERT_EQ(apply(adminClient, delta(TUpdateKind::ukDelete, armazenado("{R1}"), {})), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RECIBOS")).toInt(), 0);
    EXPECT_EQ(reciboDoLancamento("{L1}"), QString());
}
