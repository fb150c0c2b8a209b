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

class NotaFiscalProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                            " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
             {QDateTime::currentDateTime()});
        exec(QStringLiteral("INSERT INTO CFOP (CFOP_ID, EMPRESA_ID, NUMERO, DESCRICAO) VALUES ('{CFOP}', ?, 5307,"
                            " 'Prestação de serviço de comunicação')"),
             {companyId});
        for (const char *l : {"{L1}", "{L2}"})
            exec(QStringLiteral(
                     "INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMPRESA, MOVIMENTO, CLIENTE, EMISSAO, VENCIMENTO, VALOR,"
                     " VALORBRUTO, VALORFINAL, DESCONTO, ACRESCIMO, EXCLUIDO)"
                     " VALUES (?, ?, ?, 'C', '{CLI}', ?, ?, 500, 500, 500, 0, 0, '0')"),
                 {QString::fromLatin1(l), l[2] - '0', companyId, QDateTime::currentDateTime(),
                  QDateTime::currentDateTime()});
    }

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
    TColumnStore read(const QString &client, const QString &provider, const TNfValores &params = {})
    {
        TParams p;
        for (const auto &[name, value] : params)
            p.CreateParam(TFieldType::ftString, name).SetValue(value);
        return TDataPacket::decode(server->providers().getRecords(client, provider, p, {}).packet);
    }
    int proximo(const QString &client, const char *serie = "1")
    {
        const TColumnStore s =
            read(client, QStringLiteral("dspProximoNumeroNF"), {{QStringLiteral("SERIE"), nfTexto(serie)}});
        return s.value(s.indexOf(QStringLiteral("NUM")), 0).toInt();
    }
    std::vector<TVariant> row(const TFieldDefs &defs, const TNfValores &values)
    {
        std::vector<TVariant> v(defs.size());
        for (int i = 0; i < defs.size(); ++i)
            if (auto it = values.find(defs[i].name); it != values.end())
                v[std::size_t(i)] = it->second;
        return v;
    }
    TDelta insert(const QString &provider, const TNfValores &r)
    {
        TDelta d;
        d.fields = read(adminClient, provider).fieldDefs();
        d.changes.push_back({TUpdateKind::ukInsert, 1, {}, {}, row(d.fields, r)});
        return d;
    }
    TDelta modify(const QString &provider, const TNfValores &old, const TNfValores &now)
    {
        TDelta d;
        d.fields = read(adminClient, provider).fieldDefs();
        d.changes.push_back({TUpdateKind::ukModify, 1, {}, row(d.fields, old), row(d.fields, now)});
        return d;
    }
    QString apply(const QString &client, const std::vector<std::pair<QString, TDelta>> &deltas)
    {
        std::vector<TApplyEntry> entries;
        for (const auto &[provider, d] : deltas)
            entries.push_back({provider, d.encode(), QCborValue()});
        const std::vector<TApplyResult> results = server->providers().applyDeltas(client, 0, entries, 0);
        for (std::size_t i = 0; i < results.size(); ++i)
            if (results[i].errorCount > 0)
                return TReconcilePacket::decode(results[i].data, deltas[i].second.fields).errors.front().message;
        return QString();
    }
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
    const QString a = sessao("ana", {81});
    const QString b = sessao("beto", {81});
    constexpr int Notas = 15;
    std::atomic<int> recusas = 0;
    const auto salvar = [&](const QString &client, char quem) {
        for (int i = 0; i < Notas; ++i) {
            const QByteArray id = QStringLiteral("{%1%2}").arg(quem).arg(i).toLatin1();
            for (;;) {
                const TVariant numero(proximo(client));
                const QString erro = apply(
                    client, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota(id.constData(), numero))}});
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
    ta.join();
    tb.join();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT NUMERO) FROM NF")).toInt(), 2 * Notas);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MIN(NUMERO) FROM NF")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(NUMERO) FROM NF")).toInt(), 2 * Notas);
    EXPECT_EQ(proximo(a), 2 * Notas + 1);
    // Another series counts on its own.
    EXPECT_EQ(proximo(a, "2"), 1);
}

TEST_F(NotaFiscalProvidersTest, TheServerGivesTheNumbersOnSaveAndStepsPastATypedOne)
{
    ASSERT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N1}"))}}),
              QString());
    ASSERT_EQ(
        apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N2}", TVariant(40)))}}),
        QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT NUMERO FROM NF WHERE NF_ID = '{N1}'")).toInt(), 1);
    EXPECT_EQ(proximo(adminClient), 41);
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
    EXPECT_EQ(scalar(QStringLiteral("SELECT NFSC_NUMERO FROM NF WHERE NF_ID = '{N2}'")).toInt(), 2);
}

TEST_F(NotaFiscalProvidersTest, Right81GuardsReadsWritesAndTheNextNumber)
{
    const QString sem = sessao("caio", {16});
    const QString negado = QStringLiteral("Sem permissão para consultar estes registros.");
    for (const char *provider : {"dspNF", "dspItensNF", "dspVencimentosNF", "dspProximoNumeroNF"})
        EXPECT_THROW(read(sem, QString::fromLatin1(provider)), std::exception) << provider;
    EXPECT_NE(apply(sem, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N1}"))}}), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NF")).toInt(), 0);
    const QString com = sessao("dora", {81});
    EXPECT_EQ(apply(com, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N1}"))}}), QString());
    EXPECT_EQ(read(com, QStringLiteral("dspNF")).rowCount(), 1u);
}

TEST_F(NotaFiscalProvidersTest, AnEntryIsBilledOnceAndACancellationReleasesIt)
{
    ASSERT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N1}"))},
                                  {QStringLiteral("dspVencimentosNF"),
                                   insert(QStringLiteral("dspVencimentosNF"), vencimento("{V1}", "{N1}", "{L1}"))}}),
              QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT NF_ID FROM FINANCEIRO WHERE CODIGO = '{L1}'")).toString().trimmed(),
              QStringLiteral("{N1}"));
    const TColumnStore lanc = read(adminClient, QStringLiteral("dspLanc"));
    // The invoice knows its contract through the entries; the entry its invoice number.
    bool achou = false;
    for (std::size_t r = 0; r < lanc.rowCount(); ++r)
        if (lanc.value(lanc.indexOf(QStringLiteral("CODIGO")), r).toString().trimmed() == QStringLiteral("{L1}")) {
            EXPECT_EQ(lanc.value(lanc.indexOf(QStringLiteral("NF_NUMERO")), r).toInt(), 1);
            achou = true;
        }
    EXPECT_TRUE(achou);

    // A second invoice of the same entry is refused as a whole.
    EXPECT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N2}"))},
                                  {QStringLiteral("dspVencimentosNF"),
                                   insert(QStringLiteral("dspVencimentosNF"), vencimento("{V2}", "{N2}", "{L1}"))}}),
              QStringLiteral("ValidationError: O lançamento deste vencimento já foi faturado ou não existe."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NF")).toInt(), 1);

    TNfValores n1 = nota("{N1}", TVariant(1));
    // Who made it is the server's (the session's user).
    n1[QStringLiteral("CADASTRADO_POR")] =
        TVariant(scalar(QStringLiteral("SELECT CADASTRADO_POR FROM NF WHERE NF_ID = '{N1}'")).toString().trimmed());
    ASSERT_EQ(apply(adminClient, {{QStringLiteral("dspNF"),
                                   modify(QStringLiteral("dspNF"), n1,
                                          {{QStringLiteral("CANCELADA_EM"), TVariant(TDateTime::now())}})}}),
              QString());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT NF_ID FROM FINANCEIRO WHERE CODIGO = '{L1}'")).isNull());
    // Cancelled is final.
    TNfValores cancelada = n1;
    cancelada[QStringLiteral("CANCELADA_EM")] = TVariant(TDateTime::now());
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
    TNfValores cfop{{QStringLiteral("CFOP_ID"), nfTexto("{C2}")},
                    {QStringLiteral("EMPRESA_ID"), TVariant(companyId)},
                    {QStringLiteral("NUMERO"), TVariant(5307)},
                    {QStringLiteral("DESCRICAO"), nfTexto("Outra")}};
    EXPECT_THAT(
        apply(adminClient, {{QStringLiteral("dspCFOP"), insert(QStringLiteral("dspCFOP"), cfop)}}).toStdString(),
        testing::HasSubstr("UNQ_CFOP_NUMERO_EMPRESA_ID"));
    ASSERT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), nota("{N1}"))}}),
              QString());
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
    ASSERT_EQ(lanc("{A}", "{FP1}", ""), QString());
    ASSERT_EQ(lanc("{B}", "{FP0}", ""), QString());
    ASSERT_EQ(lanc("{C}", "{FP1}", "0"), QString());
    ASSERT_EQ(lanc("{D}", "", ""), QString());
    const auto faturar = [&](const char *codigo) {
        const QVariant v =
            scalar(QStringLiteral("SELECT FATURAR FROM FINANCEIRO WHERE CODIGO = ?"), {QString::fromLatin1(codigo)});
        return v.isNull() ? QStringLiteral("null") : v.toString().trimmed();
    };
    EXPECT_EQ(faturar("{A}"), QStringLiteral("1"));
    EXPECT_EQ(faturar("{B}"), QStringLiteral("0"));
    EXPECT_EQ(faturar("{C}"), QStringLiteral("0"));
    EXPECT_EQ(faturar("{D}"), QStringLiteral("null"));
}

TEST_F(NotaFiscalProvidersTest, TheNFSCDocumentCodeIsTheServersAndFollowsWhatItCovers)
{
    exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CGC_CPF,"
                        " CADASTRADO_EM) VALUES ('{EMP}', 2, 'Rádio', 'Rádio Ltda', '0', '98.765.432/0001-10', ?)"),
         {QDateTime::currentDateTime()});
    exec(QStringLiteral("UPDATE EMPRESAS SET PESSOA_ID = '{EMP}' WHERE CODIGO = ?"), {companyId});
    TNfValores n = nota("{N1}");
    n[QStringLiteral("CNPJ_CPF")] = nfTexto("12.345.678/0001-95");
    n[QStringLiteral("DATAEMISSAO")] = TVariant(TDateTime::fromDate(QDate(2024, 2, 10)));
    n[QStringLiteral("VALORTOTAL")] = TVariant(TCurrency::parse(QStringLiteral("1000")));
    n[QStringLiteral("NFSC_MD5")] = nfTexto("FEITO PELO CLIENTE");
    ASSERT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), insert(QStringLiteral("dspNF"), n)}}), QString());
    const TNfValores chaveNf{{QStringLiteral("NF_ID"), nfTexto("{N1}")}};
    const auto chave = [&] {
        return scalar(QStringLiteral("SELECT NFSC_MD5 FROM NF WHERE NF_ID = '{N1}'")).toString();
    };
    // The MD5 of the fields worked out apart (NFSC number 1), which the client's rule also gives.
    EXPECT_EQ(chave(), QStringLiteral("ACAA9997E47EBE758057D73D9A2B4125"));
    EXPECT_EQ(chave(), TNFSCHelper::ObterAutenticacaoDigital(QStringLiteral("12345678000195"), 1,
                                                             TCurrency::parse(QStringLiteral("1000")),
                                                             QDate(2024, 2, 10), QStringLiteral("98765432000110")));
    // A new total gives a new code; a client's code is never written.
    EXPECT_EQ(apply(adminClient,
                    {{QStringLiteral("dspNF"),
                      modify(QStringLiteral("dspNF"), chaveNf,
                             {{QStringLiteral("VALORTOTAL"), TVariant(TCurrency::parse(QStringLiteral("1200")))}})}}),
              QString());
    EXPECT_EQ(chave(), TNFSCHelper::ObterAutenticacaoDigital(QStringLiteral("12345678000195"), 1,
                                                             TCurrency::parse(QStringLiteral("1200")),
                                                             QDate(2024, 2, 10), QStringLiteral("98765432000110")));
    const QString antes = chave();
    EXPECT_EQ(apply(adminClient, {{QStringLiteral("dspNF"), modify(QStringLiteral("dspNF"), chaveNf,
                                                                   {{QStringLiteral("NFSC_MD5"), nfTexto("X")}})}}),
              QString());
    EXPECT_EQ(chave(), antes);
}
