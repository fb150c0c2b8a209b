// Invoices on the server: "dspProximoNumeroNF" only proposes a number, and two sessions saving
// at once never save the same one; the numbers a save gives (NUMERO when absent, NFSC_NUMERO and
// NFCOM_NUMERO always); right 81 on reads and writes; an entry billed by one invoice only and
// released by a cancellation; the CFOP's unique key.

#include "ServerTestSupport.h"

#include "server/Database.h"

#include "base/NFSCChave.h"

#include "data/DataPacket.h"
#include "data/Delta.h"

#include <gmock/gmock.h>

#include <QDate>

#include <map>
#include <set>
#include <atomic>
#include <thread>

namespace {

using TNfValores = std::map<QString, TVariant>;

TVariant nfTexto(const char *t)
{
    return TVariant(QString::fromUtf8(t));
}

} // namespace

// The database starts with a client, a CFOP and two open entries of 500. Tests save invoices
// through the providers, so that the server's numbering, rights and checks apply, and then look at
// the tables with scalar() to see what was really stored.
class NotaFiscalProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // The base class comes first: it supplies the server, the session and the company used
        // from here on.
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                            " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
             {QDateTime::currentDateTime()});
        exec(QStringLiteral("INSERT INTO CFOP (CFOP_ID, EMPRESA_ID, NUMERO, DESCRICAO) VALUES ('{CFOP}', ?, 5307,"
                            " 'Prestação de serviço de comunicação')"),
             {companyId});
        // l[2] is the digit in the key, so {L1} gets the NUMERO 1 and {L2} the 2. NF_ID is left
        // out, which is the state of an entry not billed yet.
        for (const char *l : {"{L1}", "{L2}"})
            exec(QStringLiteral(
                     "INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMPRESA, MOVIMENTO, CLIENTE, EMISSAO, VENCIMENTO, VALOR,"
                     " VALORBRUTO, VALORFINAL, DESCONTO, ACRESCIMO, EXCLUIDO)"
                     " VALUES (?, ?, ?, 'C', '{CLI}', ?, ?, 500, 500, 500, 0, 0, '0')"),
                 {QString::fromLatin1(l), l[2] - '0', companyId, QDateTime::currentDateTime(),
                  QDateTime::currentDateTime()});
    }

    // Opens a session with the given rights plus 7, the number loginAs() is called with, so
    // callers list just the rights that matter to them: sessao("ana", {81}) ends up with 81 and 7.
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
    // Declares each parameter as ftString whatever its value holds, which is enough for the SERIE
    // that proximo() sends.
    TColumnStore read(const QString &client, const QString &provider, const TNfValores &params = {})
    {
        TParams p;
        for (const auto &[name, value] : params)
            p.CreateParam(TFieldType::ftString, name).SetValue(value);
        return TDataPacket::decode(server->providers().getRecords(client, provider, p, {}).packet);
    }
    // Asks for a proposal and reserves nothing: another session can save the number first, so the
    // caller has to be ready for a refusal. It reads row 0, so the provider has to answer with a
    // row even for a series that has no invoice yet.
    int proximo(const QString &client, const char *serie = "1")
    {
        const TColumnStore s =
            read(client, QStringLiteral("dspProximoNumeroNF"), {{QStringLiteral("SERIE"), nfTexto(serie)}});
        return s.value(s.indexOf(QStringLiteral("NUM")), 0).toInt();
    }
    // Lays the named values out by position, as a delta needs. A field not named keeps a default
    // TVariant, and a name that is no field is dropped without notice.
    std::vector<TVariant> row(const TFieldDefs &defs, const TNfValores &values)
    {
        std::vector<TVariant> v(defs.size());
        for (int i = 0; i < defs.size(); ++i)
            if (auto it = values.find(defs[i].name); it != values.end())
                v[std::size_t(i)] = it->second;
        return v;
    }
    // The definitions are read as admin even when another session will save, so that one without
    // right 81 fails in the save under test and not while the delta is built.
    TDelta insert(const QString &provider, const TNfValores &r)
    {
        TDelta d;
        d.fields = read(adminClient, provider).fieldDefs();
        d.changes.push_back({TUpdateKind::ukInsert, 1, {}, {}, row(d.fields, r)});
        return d;
    }
    // old is the row as the client read it and now holds the fields to change. Both may name just
    // a few fields; several tests send NF_ID alone as the old row.
    TDelta modify(const QString &provider, const TNfValores &old, const TNfValores &now)
    {
        TDelta d;
        d.fields = read(adminClient, provider).fieldDefs();
        d.changes.push_back({TUpdateKind::ukModify, 1, {}, row(d.fields, old), row(d.fields, now)});
        return d;
    }
    // Sends the deltas in a single applyDeltas() call, in the order given, so that an invoice and
    // its due dates are saved or refused together. Returns the first error's message, or an empty
    // string when the save went through.
    QString apply(const QString &client, const std::vector<std::pair<QString, TDelta>> &deltas)
    {
        std::vector<TApplyEntry> entries;
        for (const auto &[provider, d] : deltas)
            entries.push_back({provider, d.encode(), QCborValue()});
        const std::vector<TApplyResult> results = server->providers().applyDeltas(client, 0, entries, 0);
        // Results are matched to deltas by position, because decoding an error needs the fields of
        // the delta that caused it.
        for (std::size_t i = 0; i < results.size(); ++i)
            if (results[i].errorCount > 0)
                return TReconcilePacket::decode(results[i].data, deltas[i].second.fields).errors.front().message;
        return QString();
    }
    // A complete invoice for {CLI} on {CFOP}. Without numero the NUMERO slot holds a default
    // TVariant and the server picks the number; a given one is kept if it is free. CADASTRADO_POR
    // is a made-up user that the server replaces, and CANCELADA_EM goes as an explicit null.
    TNfValores nota(const char *id, TVariant numero = TVariant()) const
    {
        const TVariant agora(TDateTime::now());
        return {{QStringLiteral("NF_ID"), nfTexto(id)},
                {QStringLiteral("EMPRESA"), TVariant(companyId)},
                {QStringLiteral("NUMERO"), numero},
                {QStringLiteral("SERIE"), nfTexto("1")},
                {QStringLiteral("RAZAOSOCIAL"), nfTexto("Padaria Sol Ltda")},
                {QStringLiteral("ENDERECO"), nfTexto("Rua A")},
                {QStringLiteral("CIDADE"), nfTexto("Curitiba")},
                {QStringLiteral("DATAEMISSAO"), agora},
                {QStringLiteral("DATASAIDA"), agora},
                {QStringLiteral("VALORTOTAL"), TVariant(TCurrency::parse(QStringLiteral("500")))},
                {QStringLiteral("CLIENTE"), nfTexto("{CLI}")},
                {QStringLiteral("CFOP_ID"), nfTexto("{CFOP}")},
                {QStringLiteral("CADASTRADO_EM"), agora},
                {QStringLiteral("CADASTRADO_POR"), nfTexto("{X}")},
                {QStringLiteral("NFCOM_SERIE"), TVariant(1)},
                {QStringLiteral("CANCELADA_EM"), TVariant::null()}};
    }
    // lanc is the key of the FINANCEIRO entry that this due date bills; the value matches the 500
    // of the entries and of nota().
    static TNfValores vencimento(const char *id, const char *nf, const char *lanc)
    {
        return {{QStringLiteral("NF_VENCIMENTO_ID"), nfTexto(id)},
                {QStringLiteral("NF_ID"), nfTexto(nf)},
                {QStringLiteral("VALOR"), TVariant(TCurrency::parse(QStringLiteral("500")))},
                {QStringLiteral("DATA"), TVariant(TDateTime::fromDate(QDate(2026, 4, 10)))},
                {QStringLiteral("LANC_ID"), nfTexto(lanc)}};
    }
};

TEST_F(NotaFiscalProvidersTest, TwoSessionsSavingAtOnceNeverGetTheSameNumber)
{
    // A proposal takes no number: drafts given up leave no gap.
    EXPECT_EQ(proximo(adminClient), 1);
    EXPECT_EQ(proximo(adminClient), 1);
    // One session per thread, so the numbers are contested by two separate users.
    const QString a = sessao("ana", {81});
    const QString b = sessao("beto", {81});
    constexpr int Notas = 15;
    std::atomic<int> recusas = 0;
    // Saves Notas invoices through one session, with keys {A0} to {A14} or {B0} to {B14}, which
    // cannot clash between the threads. What is left to collide is the number.
    const auto salvar = [&](const QString &client, char quem) {
        for (int i = 0; i < Notas; ++i) {
            const QByteArray id = QStringLiteral("{%1%2}").arg(quem).arg(i).toLatin1();
            // Repeats until the save is accepted. The proposal is asked for again in each round:
            // if both sessions were offered 7 and the other saved it first, trying 7 again would
            // be refused for ever.
            for (;;) {
                const TVariant numero(proximo(client));
                const QString erro = apply(
                    client, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota(id.constData(), numero))}});
                // Another kind of refusal stops at the ASSERT below, which leaves the lambda and
                // ends this thread's work; without it an unrelated error would keep the loop
                // spinning.
                if (erro.isEmpty())
                    break;
                // Saved meanwhile by the other session: the unique key refused it.
                ASSERT_THAT(erro.toStdString(), testing::HasSubstr("UNQ_NF_EMPRESA_NUMERO"));
                ++recusas;
            }
        }
    };
    std::thread ta([&] { salvar(a, 'A'); });
    std::thread tb([&] { salvar(b, 'B'); });
    // Both threads must finish before the counts are read, and before the variables they use by
    // reference go out of scope.
    ta.join();
    tb.join();
    // Thirty distinct numbers with 1 as the lowest and 30 as the highest leave room for neither a
    // repeat nor a gap.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT NUMERO) FROM NF")).toInt(), 2 * Notas);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MIN(NUMERO) FROM NF")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(NUMERO) FROM NF")).toInt(), 2 * Notas);
    EXPECT_EQ(proximo(a), 2 * Notas + 1);
    // Another series counts on its own.
    EXPECT_EQ(proximo(a, "2"), 1);
}

TEST_F(NotaFiscalProvidersTest, TheServerGivesTheNumbersOnSaveAndStepsPastATypedOne)
{
    // No number is sent, so the server has to fill it in, and the first invoice gets 1.
    ASSERT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N1}"))}}),
              QString());
    ASSERT_EQ(
        apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N2}", TVariant(40)))}}),
        QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT NUMERO FROM NF WHERE NF_ID = '{N1}'")).toInt(), 1);
    // The proposal goes on from the highest number, the typed 40, and does not return to the gap
    // between 2 and 39.
    EXPECT_EQ(proximo(adminClient), 41);
    // The NFSC number, like the NFCOM one after it, runs on its own count: {N2} is the second
    // invoice and gets 2 in both, whatever was typed in NUMERO.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NFSC_NUMERO FROM NF WHERE NF_ID = '{N2}'")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NFCOM_NUMERO FROM NF WHERE NF_ID = '{N2}'")).toInt(), 2);
    // The same number twice is the unique key the client turns into its message.
    EXPECT_THAT(
        apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N3}", TVariant(40)))}})
            .toStdString(),
        testing::HasSubstr("UNQ_NF_EMPRESA_NUMERO"));
    // A client's NFSC number is not written.
    EXPECT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), modify(QStringLiteral("dspNF"), nota("{N2}", TVariant(40)),
                                                                   {{QStringLiteral("NFSC_NUMERO"), TVariant(900)}})}}),
              QString());
    // The save that sent 900 reports no error; the value is just left out.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NFSC_NUMERO FROM NF WHERE NF_ID = '{N2}'")).toInt(), 2);
}

TEST_F(NotaFiscalProvidersTest, Right81GuardsReadsWritesAndTheNextNumber)
{
    const QString sem = sessao("caio", {16});
    const QString negado = QStringLiteral("Sem permissão para consultar estes registros.");
    // A refused read throws, while a refused save comes back as an error in its result, hence the
    // two kinds of check.
    for (const char *provider : {"dspNF", "dspItensNF", "dspVencimentosNF", "dspProximoNumeroNF"})
        EXPECT_THROW(read(sem, QString::fromLatin1(provider)), std::exception) << provider;
    EXPECT_NE(apply(sem, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N1}"))}}), QString());
    // Shows that the refusal was more than a message: no row reached the table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NF")).toInt(), 0);
    // The same invoice passes with right 81, so it is the right that decides and not the data.
    const QString com = sessao("dora", {81});
    EXPECT_EQ(apply(com, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N1}"))}}), QString());
    EXPECT_EQ(read(com, QStringLiteral("dspNF")).rowCount(), 1u);
}

TEST_F(NotaFiscalProvidersTest, AnEntryIsBilledOnceAndACancellationReleasesIt)
{
    // The invoice goes ahead of its due date, which names it by NF_ID.
    ASSERT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N1}"))},
                                  {QStringLiteral("dspVencimentosNF"),
                                   insert(QStringLiteral("dspVencimentosNF"), vencimento("{V1}", "{N1}", "{L1}"))}}),
              QString());
    // Saving the due date also writes the invoice's key into the entry, and that link is what
    // marks the entry as billed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NF_ID FROM FINANCEIRO WHERE CODIGO = '{L1}'")).toString().trimmed(),
              QStringLiteral("{N1}"));
    const TColumnStore lanc = read(adminClient, QStringLiteral("dspLanc"));
    // The invoice knows its contract through the entries; the entry its invoice number.
    bool achou = false;
    for (std::size_t r = 0; r < lanc.rowCount(); ++r)
        if (lanc.value(lanc.indexOf(QStringLiteral("CODIGO")), r).toString().trimmed() == QStringLiteral("{L1}")) {
            // The provider shows the number of the linked invoice, 1 here, beside the entry's own
            // fields.
            EXPECT_EQ(lanc.value(lanc.indexOf(QStringLiteral("NF_NUMERO")), r).toInt(), 1);
            achou = true;
        }
    // Without this check the loop would pass in silence if {L1} were not among the rows.
    EXPECT_TRUE(achou);

    // A second invoice of the same entry is refused as a whole.
    EXPECT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N2}"))},
                                  {QStringLiteral("dspVencimentosNF"),
                                   insert(QStringLiteral("dspVencimentosNF"), vencimento("{V2}", "{N2}", "{L1}"))}}),
              QStringLiteral("ValidationError: O lançamento deste vencimento já foi faturado ou não existe."));
    // {N2} on its own was a valid invoice, yet the count stays at 1: the error in the due date
    // undid the whole save.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NF")).toInt(), 1);

    // The old row for the cancellation carries the number the server gave, since the invoice was
    // first sent without one.
    TNfValores n1 = nota("{N1}", TVariant(1));
    // Who made it is the server's (the session's user).
    n1[QStringLiteral("CADASTRADO_POR")] =
        TVariant(scalar(QStringLiteral("SELECT CADASTRADO_POR FROM NF WHERE NF_ID = '{N1}'")).toString().trimmed());
    // Cancelling is an ordinary update that fills in CANCELADA_EM; the server releases the entry
    // in response to it.
    ASSERT_EQ(apply(adminClient, {{QStringLiteral("dspNF"),
                                   modify(QStringLiteral("dspNF"), n1,
                                          {{QStringLiteral("CANCELADA_EM"), TVariant(TDateTime::now())}})}}),
              QString());
    // Back to NULL, the state in which an entry can be billed.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT NF_ID FROM FINANCEIRO WHERE CODIGO = '{L1}'")).isNull());
    // Cancelled is final.
    TNfValores cancelada = n1;
    cancelada[QStringLiteral("CANCELADA_EM")] = TVariant(TDateTime::now());
    // Clearing the cancellation counts as a change too, so an invoice cannot be brought back this
    // way.
    EXPECT_EQ(
        apply(adminClient, {{QStringLiteral("dspNF"), modify(QStringLiteral("dspNF"), cancelada,
                                                             {{QStringLiteral("CANCELADA_EM"), TVariant::null()}})}}),
        QStringLiteral("ValidationError: Uma nota fiscal cancelada não pode ser alterada."));
    // Its month's NFSC export still stamps it; nothing else changes.
    const TNfValores chave{{QStringLiteral("NF_ID"), n1.at(QStringLiteral("NF_ID"))}};
    EXPECT_EQ(apply(adminClient, {{QStringLiteral("dspNF"),
                                   modify(QStringLiteral("dspNF"), chave,
                                          {{QStringLiteral("NFSC_LOTE"), nfTexto("PR.001")},
                                           {QStringLiteral("NFSC_GERADA_EM"), TVariant(TDateTime::now())}})}}),
              QString());
    EXPECT_EQ(apply(adminClient,
                    {{QStringLiteral("dspNF"), modify(QStringLiteral("dspNF"), chave,
                                                      {{QStringLiteral("RAZAOSOCIAL"), nfTexto("Outra Ltda")}})}}),
              QStringLiteral("ValidationError: Uma nota fiscal cancelada não pode ser alterada."));
}

TEST_F(NotaFiscalProvidersTest, ACfopNumberIsUniqueInItsCompanyAndTheItemsAreNumbered)
{
    // Repeats the company and the 5307 of the CFOP stored in SetUp(), under a new key and
    // description, so the clash lies in the number within the company.
    TNfValores cfop{{QStringLiteral("CFOP_ID"), nfTexto("{C2}")},
                    {QStringLiteral("EMPRESA_ID"), TVariant(companyId)},
                    {QStringLiteral("NUMERO"), TVariant(5307)},
                    {QStringLiteral("DESCRICAO"), nfTexto("Outra")}};
    EXPECT_THAT(
        apply(adminClient, {{QStringLiteral("dspCFOP"), insert(QStringLiteral("dspCFOP"), cfop)}}).toStdString(),
        testing::HasSubstr("UNQ_CFOP_NUMERO_EMPRESA_ID"));
    ASSERT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N1}"))}}),
              QString());
    // Saved one at a time and without ITEM, so the second save has to take the first into account
    // to arrive at 2.
    for (const char *c : {"{I1}", "{I2}"})
        ASSERT_EQ(apply(adminClient,
                        {{QStringLiteral("dspItensNF"),
                          insert(QStringLiteral("dspItensNF"), {{QStringLiteral("CODIGO"), nfTexto(c)},
                                                                {QStringLiteral("NF_ID"), nfTexto("{N1}")},
                                                                {QStringLiteral("DESCRICAO"), nfTexto("Veiculação")},
                                                                {QStringLiteral("VALOR"), TVariant(TCurrency())}})}}),
                  QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ITEM FROM NF_ITENS WHERE CODIGO = '{I2}'")).toInt(), 2);
}

// An entry's "Faturar" left open follows its payment method's; one given stays.
TEST_F(NotaFiscalProvidersTest, AnEntrysFaturarFollowsItsPaymentMethod)
{
    exec(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO, FATURAR) VALUES ('{FP1}', 'Boleto', '1'),"
                        " ('{FP0}', 'Permuta', '0')"));
    const TVariant hoje(TDateTime::now());
    // Saves an entry and returns the refusal's text. An empty tipo or faturar leaves the field out
    // of the row altogether, which is not the same as sending an empty text.
    const auto lanc = [&](const char *codigo, const char *tipo, const char *faturar) {
        TNfValores v{{QStringLiteral("CODIGO"), nfTexto(codigo)},
                     {QStringLiteral("EMPRESA"), TVariant(companyId)},
                     {QStringLiteral("MOVIMENTO"), nfTexto("C")},
                     {QStringLiteral("CLIENTE"), nfTexto("{CLI}")},
                     {QStringLiteral("EMISSAO"), hoje},
                     {QStringLiteral("VENCIMENTO"), hoje},
                     {QStringLiteral("VALOR"), TVariant(TCurrency::parse(QStringLiteral("10")))}};
        if (*tipo)
            v[QStringLiteral("TIPO")] = nfTexto(tipo);
        if (*faturar)
            v[QStringLiteral("FATURAR")] = nfTexto(faturar);
        return apply(adminClient, {{QStringLiteral("dspLanc"), insert(QStringLiteral("dspLanc"), v)}});
    };
    // Four cases follow: open with a method that says 1, open with one that says 0, a given 0
    // against a method that says 1, and no method at all.
    ASSERT_EQ(lanc("{A}", "{FP1}", ""), QString());
    ASSERT_EQ(lanc("{B}", "{FP0}", ""), QString());
    ASSERT_EQ(lanc("{C}", "{FP1}", "0"), QString());
    ASSERT_EQ(lanc("{D}", "", ""), QString());
    // Turns NULL into the word "null", so that an entry left undecided is told apart from one
    // holding an empty text.
    const auto faturar = [&](const char *codigo) {
        const QVariant v =
            scalar(QStringLiteral("SELECT FATURAR FROM FINANCEIRO WHERE CODIGO = ?"), {QString::fromLatin1(codigo)});
        return v.isNull() ? QStringLiteral("null") : v.toString().trimmed();
    };
    EXPECT_EQ(faturar("{A}"), QStringLiteral("1"));
    EXPECT_EQ(faturar("{B}"), QStringLiteral("0"));
    EXPECT_EQ(faturar("{C}"), QStringLiteral("0"));
    // With no method to follow, the field stays NULL instead of falling to "0".
    EXPECT_EQ(faturar("{D}"), QStringLiteral("null"));
}

TEST_F(NotaFiscalProvidersTest, TheNFSCDocumentCodeIsTheServersAndFollowsWhatItCovers)
{
    // The code also covers the company's tax number, which is reached through PESSOA_ID, so the
    // person and the link go in before the invoice.
    exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CGC_CPF,"
                        " CADASTRADO_EM) VALUES ('{EMP}', 2, 'Rádio', 'Rádio Ltda', '0', '98.765.432/0001-10', ?)"),
         {QDateTime::currentDateTime()});
    exec(QStringLiteral("UPDATE EMPRESAS SET PESSOA_ID = '{EMP}' WHERE CODIGO = ?"), {companyId});
    TNfValores n = nota("{N1}");
    n[QStringLiteral("CNPJ_CPF")] = nfTexto("12.345.678/0001-95");
    // A fixed date replaces the present one of nota(), because the expected code is a literal and
    // must come out the same on every run.
    n[QStringLiteral("DATAEMISSAO")] = TVariant(TDateTime::fromDate(QDate(2024, 2, 10)));
    n[QStringLiteral("VALORTOTAL")] = TVariant(TCurrency::parse(QStringLiteral("1000")));
    n[QStringLiteral("NFSC_MD5")] = nfTexto("FEITO PELO CLIENTE");
    ASSERT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), n)}}), QString());
    const TNfValores chaveNf{{QStringLiteral("NF_ID"), nfTexto("{N1}")}};
    // Reads the table again on every call, so each check sees the latest save.
    const auto chave = [&] {
        return scalar(QStringLiteral("SELECT NFSC_MD5 FROM NF WHERE NF_ID = '{N1}'")).toString();
    };
    // The MD5 of the fields worked out apart (NFSC number 1), which the client's rule also gives.
    EXPECT_EQ(chave(), QStringLiteral("ACAA9997E47EBE758057D73D9A2B4125"));
    // The helper takes the tax numbers as bare digits: "12.345.678/0001-95" becomes
    // 12345678000195. The literal above still notices a change of the rule if the server and this
    // helper change together.
    EXPECT_EQ(chave(), TNFSCHelper::ObterAutenticacaoDigital(QStringLiteral("12345678000195"), 1,
                                                             TCurrency::parse(QStringLiteral("1000")),
                                                             QDate(2024, 2, 10), QStringLiteral("98765432000110")));
    // A new total gives a new code; a client's code is never written.
    EXPECT_EQ(apply(adminClient,
                    {{QStringLiteral("dspNF"),
                      modify(QStringLiteral("dspNF"), chaveNf,
                             {{QStringLiteral("VALORTOTAL"), TVariant(TCurrency::parse(QStringLiteral("1200")))}})}}),
              QString());
    // Parties, date and number 1 are as before and just the total differs, so the code was worked
    // out again on the update.
    EXPECT_EQ(chave(), TNFSCHelper::ObterAutenticacaoDigital(QStringLiteral("12345678000195"), 1,
                                                             TCurrency::parse(QStringLiteral("1200")),
                                                             QDate(2024, 2, 10), QStringLiteral("98765432000110")));
    const QString antes = chave();
    EXPECT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), modify(QStringLiteral("dspNF"), chaveNf,
                                                                   {{QStringLiteral("NFSC_MD5"), nfTexto("X")}})}}),
              QString());
    // The update that sends "X" succeeds, yet the field keeps the server's code.
    EXPECT_EQ(chave(), antes);
}

TEST_F(NotaFiscalProvidersTest, TheClientsKindIsCopiedOnSaveAndAnInvoiceWithoutOneReadsItsClients)
{
    // Kinds are looked up by their INTEGRACAO code, because the invoice stores that code while the
    // client holds the key of the kind.
    const QString comercial =
        scalar(QStringLiteral("SELECT TIPO_CLIENTE_ID FROM TIPO_CLIENTE WHERE INTEGRACAO = '1'")).toString().trimmed();
    const QString residencial =
        scalar(QStringLiteral("SELECT TIPO_CLIENTE_ID FROM TIPO_CLIENTE WHERE INTEGRACAO = '3'")).toString().trimmed();
    ASSERT_FALSE(comercial.isEmpty());
    // {CLI} gets kind 1 and {CLI2} kind 3, so the value on an invoice tells which client it came
    // from.
    exec(QStringLiteral("UPDATE CLIENTES SET TIPO_CLIENTE_ID = ? WHERE CODIGO = '{CLI}'"), {comercial});
    exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM,"
                        " TIPO_CLIENTE_ID) VALUES ('{CLI2}', 2, 'Casa', 'Casa Ltda', '1', ?, ?)"),
         {QDateTime::currentDateTime(), residencial});
    // Gives what is stored in NF, whereas lido() below gives what the provider shows; the two
    // differ when the column is NULL.
    const auto tipo = [&](const char *id) {
        return scalar(QStringLiteral("SELECT TIPO_CLIENTE_INTEGRACAO FROM NF WHERE NF_ID = ?"),
                      {QString::fromLatin1(id)});
    };
    // The server's copy, whatever the client sent.
    TNfValores n = nota("{N1}");
    // 77 belongs to neither client, so finding it on the invoice would mean that the sent value
    // was kept.
    n[QStringLiteral("TIPO_CLIENTE_INTEGRACAO")] = nfTexto("77");
    ASSERT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), n)}}), QString());
    EXPECT_EQ(tipo("{N1}").toString(), QStringLiteral("1"));
    const TNfValores chave{{QStringLiteral("NF_ID"), nfTexto("{N1}")}};
    EXPECT_EQ(apply(adminClient,
                    {{QStringLiteral("dspNF"), modify(QStringLiteral("dspNF"), chave,
                                                      {{QStringLiteral("TIPO_CLIENTE_INTEGRACAO"), nfTexto("77")}})}}),
              QString());
    EXPECT_EQ(tipo("{N1}").toString(), QStringLiteral("1"));
    // Another client brings his kind; the invoice keeps it when the client's register changes.
    EXPECT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), modify(QStringLiteral("dspNF"), chave,
                                                                   {{QStringLiteral("CLIENTE"), nfTexto("{CLI2}")}})}}),
              QString());
    EXPECT_EQ(tipo("{N1}").toString(), QStringLiteral("3"));
    // From here {CLI2} is of kind 1 while the invoice still holds 3, which lets the next checks
    // tell a stored value from one read through the client.
    exec(QStringLiteral("UPDATE CLIENTES SET TIPO_CLIENTE_ID = ? WHERE CODIGO = '{CLI2}'"), {comercial});
    // A "?" means that dspNF did not send the invoice; it equals none of the expected kinds, so
    // the check fails plainly.
    const auto lido = [&](const char *id) {
        const TColumnStore s = read(adminClient, QStringLiteral("dspNF"));
        for (std::uint32_t r = 0; r < s.rowCount(); ++r)
            if (s.value(s.indexOf(QStringLiteral("NF_ID")), r).toString().trimmed() == QLatin1String(id))
                return s.value(s.indexOf(QStringLiteral("TIPO_CLIENTE_INTEGRACAO")), r).toString();
        return QStringLiteral("?");
    };
    EXPECT_EQ(lido("{N1}"), QStringLiteral("3"));
    // One stored without a kind (made before the client had one) reads the client's of now, and
    // a save of it is not taken for another user's change.
    exec(QStringLiteral("UPDATE NF SET TIPO_CLIENTE_INTEGRACAO = NULL WHERE NF_ID = '{N1}'"));
    // With the column empty the provider answers with the kind {CLI2} has now, 1, and not the 3 it
    // had when the invoice was saved.
    EXPECT_EQ(lido("{N1}"), QStringLiteral("1"));
    // The old row says "1", as the client read it, while the table holds NULL; the save has to
    // pass in spite of that difference.
    EXPECT_EQ(apply(adminClient,
                    {{QStringLiteral("dspNF"), modify(QStringLiteral("dspNF"),
                                                      {{QStringLiteral("NF_ID"), nfTexto("{N1}")},
                                                       {QStringLiteral("TIPO_CLIENTE_INTEGRACAO"), nfTexto("1")}},
                                                      {{QStringLiteral("CONTATO_NOME"), nfTexto("Ana")}})}}),
              QString());
}

TEST_F(NotaFiscalProvidersTest, TheNFSCStampsGoOnEveryInvoiceOfTheBatchOrOnNone)
{
    // The server numbers them 1 and 2, which the altered lines below count on.
    for (const char *id : {"{N1}", "{N2}"})
        ASSERT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota(id))}}),
                  QString());
    // Builds one line of the list: key, number, NFSC code and state, parted by tabs and ended by a
    // line feed. The state is fixed at N because neither invoice is cancelled.
    const auto linha = [&](const char *id) {
        TSqlQuery q(server->database(), QStringLiteral("SELECT NUMERO, NFSC_MD5 FROM NF WHERE NF_ID = ?"),
                    {QString::fromLatin1(id)});
        q.next();
        return QStringLiteral("%1\t%2\t%3\tN\n")
            .arg(QString::fromLatin1(id), q.value(0).toString(), q.value(1).toString());
    };
    // Runs a named operation of the provider instead of a delta and returns the refusal's text,
    // empty on success. anterior is the batch the invoices are expected to be in now, empty for a
    // first export, and lote the one to write.
    const auto marcar = [&](const QString &cliente, const QString &notas, const char *anterior, const char *lote) {
        TParams p;
        p.CreateParam(TFieldType::ftMemo, QStringLiteral("NOTAS")).SetValue(TVariant(notas));
        p.CreateParam(TFieldType::ftString, QStringLiteral("LOTE_ANTERIOR")).SetValue(nfTexto(anterior));
        p.CreateParam(TFieldType::ftString, QStringLiteral("LOTE")).SetValue(nfTexto(lote));
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("GERADA_EM"))
            .SetValue(TVariant(TDateTime::fromDate(QDate(2026, 3, 1))));
        try {
            server->providers().execute(cliente, QStringLiteral("dspNF"), QStringLiteral("MarcarExportadasNFSC"), p);
            return QString();
        } catch (const EError &e) {
            // The refusal as the client shows it, without the fault's kind.
            return QString(e.message()).remove(QStringLiteral("ValidationError: "));
        }
    };
    // Counts an invoice with either stamp, so one that got just half of the pair is caught as
    // well.
    const auto lotes = [&] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM NF WHERE NFSC_LOTE IS NOT NULL OR NFSC_GERADA_EM IS NOT"
                                     " NULL"))
            .toInt();
    };
    // Read before the stamping and reused to the end: the batch is not part of a line, so the same
    // list stays good after an export.
    const QString ambas = linha("{N1}") + linha("{N2}");
    const QString mudou = QStringLiteral("As notas fiscais do lote mudaram depois da pesquisa (outro usuário as alterou"
                                         " ou exportou). Nenhuma foi marcada; faça a pesquisa novamente.");
    // Refused whole: one changed since it was read, one not there, one listed twice, no right 81.
    struct Caso
    {
        const char *nome;
        QString notas;
        QString mensagem;
    };
    // Each list also has a good line for {N1}, so stamping line by line would leave a mark that
    // lotes() finds. The tabs around the 2 confine that replacement to the number, and {N9} is
    // stored nowhere. A repeated key gets another message, as the list itself is wrong rather than
    // out of date.
    const Caso recusados[] = {
        {"number changed",
         linha("{N1}") + QString(linha("{N2}")).replace(QStringLiteral("\t2\t"), QStringLiteral("\t9\t")), mudou},
        {"cancelled meanwhile",
         linha("{N1}") + QString(linha("{N2}")).replace(QStringLiteral("\tN\n"), QStringLiteral("\tC\n")), mudou},
        {"another company's", ambas + QStringLiteral("{N9}\t1\tX\tN\n"), mudou},
        {"twice", ambas + linha("{N1}"), QStringLiteral("Lista de notas fiscais do lote de NFSC inválida.")},
    };
    for (const Caso &c : recusados) {
        EXPECT_EQ(marcar(adminClient, c.notas, "", "LOTE-A"), c.mensagem) << c.nome;
        EXPECT_EQ(lotes(), 0) << c.nome;
    }
    // This session has right 7 alone. Some refusal must come back and, as the next line checks,
    // nothing may be stamped.
    EXPECT_NE(marcar(sessao("sem81", {}), ambas, "", "LOTE-A"), QString());
    EXPECT_EQ(lotes(), 0);
    ASSERT_EQ(marcar(adminClient, ambas, "", "LOTE-A"), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NF WHERE NFSC_LOTE = 'LOTE-A' AND NFSC_GERADA_EM IS NOT"
                                    " NULL"))
                  .toInt(),
              2);
    // A second first export of the same invoices finds them in a batch already; the substitution
    // names the batch they are in.
    EXPECT_EQ(marcar(adminClient, ambas, "", "LOTE-B"), mudou);
    EXPECT_EQ(marcar(adminClient, ambas, "LOTE-A", "LOTE-B"), QString());
    // The substitution moved both invoices to the new batch.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NF WHERE NFSC_LOTE = 'LOTE-B'")).toInt(), 2);
}
