// FinanceiroService.BaixarRetorno on the server: recording the bank's answer needs right 16 in
// the session's company and a payment right 83 too; an entry of another company is not found
// and one deleted is refused, both left as they were; each title is applied by itself.

#include "ServerTestSupport.h"

#include "../common/TestLogin.h"
#include "server/Database.h"

#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcValue.h"

#include "base/DateTime.h"

#include <QCborArray>
#include <QCborMap>

#include <gmock/gmock.h>

namespace {

// Sends bank answers to the server over a local channel and then reads FINANCEIRO directly to see
// what they changed. The fixture stores three entries that differ in company or deletion flag, and
// two users who differ in one right. A TRetSessao logs one user in and picks the company before
// titles are sent, since the calls to BaixarRetorno carry no company themselves. retTitulo builds
// one title, whose number is matched against NUMERO_BOLETO.
struct TRetSessao
{
    TRetSessao(TServerInstance &server, const QString &user, const QString &password, const QString &version,
               const QString &empresa)
        : channel(server.rpc())
    {
        // The same message serves the login and the calls after it, so the login has to come
        // first.
        testLogin(channel, message, user, password, 7, version);
        TRpcParams in;
        in.add(QStringLiteral("EmpresaID"), RpcValue::fromString(empresa));
        channel.call(message, kNevra, QStringLiteral("AdminService"), QStringLiteral("TrocarEmpresa"), in);
    }
    // Gives back one answer for each title, in the order sent; a refusal of the whole call comes
    // out as an exception.
    QCborArray baixar(const QCborArray &titulos, bool baixarLiquidado = false)
    {
        TRpcParams in;
        in.add(QStringLiteral("Titulos"), titulos);
        in.add(QStringLiteral("BaixarLiquidado"), baixarLiquidado);
        return channel.call(message, kNevra, QStringLiteral("FinanceiroService"), QStringLiteral("BaixarRetorno"), in)
            .asArray(QStringLiteral("Result"));
    }

    TRpcLocalChannel channel;
    TRpcMessage message;
};

// Occurrence 0 is answered in these tests as a confirmation and 2 as a payment. The default value
// equals the 100 stored by lancamento, so a smaller one such as 90.00 leaves a difference of
// 10.00.
QCborMap retTitulo(int numero, int ocorrencia, const char *valor = "100.00")
{
    QCborMap t;
    t.insert(QStringLiteral("Numero"), RpcValue::fromInt64(numero));
    t.insert(QStringLiteral("Ocorrencia"), ocorrencia);
    t.insert(QStringLiteral("NumeroBanco"), QStringLiteral("0001"));
    t.insert(QStringLiteral("DataOcorrencia"), RpcValue::fromDateTime(TDateTime::fromDate(QDate(2026, 4, 11))));
    t.insert(QStringLiteral("DataCredito"), RpcValue::fromDateTime(TDateTime::fromDate(QDate(2026, 4, 12))));
    t.insert(QStringLiteral("ValorFinal"), RpcValue::fromCurrency(TCurrency::parse(QString::fromLatin1(valor))));
    return t;
}

} // namespace

class RetornoBaixaTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, as the server and companyId used below are inherited
        // from it.
        ServerTest::SetUp();
        makeUser(QStringLiteral("rita"), QStringLiteral("r1ta-senha"), companyId, {7, 16, 83});
        makeUser(QStringLiteral("caio"), QStringLiteral("ca1o-senha"), companyId, {7, 16});
        exec(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{OUTRA}', 'Outra')"));
        exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                            " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
             {QDateTime::currentDateTime()});
        exec(QStringLiteral(
            "INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, CODIGOBANCO) VALUES ('{CB}', 'Conta', '237')"));
        // The boleto numbers 41 to 43 differ from the entry numbers 1 to 3, so a lookup by the
        // wrong column would not find these rows. Only {L1} is both live and of the session's
        // company.
        lancamento("{L1}", 1, 41, companyId, "0");
        lancamento("{L2}", 2, 42, QStringLiteral("{OUTRA}"), "0");
        lancamento("{L3}", 3, 43, companyId, "1");
    }
    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
    void lancamento(const char *codigo, int numero, int boleto, const QString &empresa, const char *excluido)
    {
        exec(QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMPRESA, MOVIMENTO, CLIENTE, EMISSAO, VENCIMENTO,"
                            " VALOR, VALORBRUTO, VALORFINAL, DESCONTO, ACRESCIMO, EXCLUIDO, NUMERO_BOLETO, CONTA)"
                            " VALUES (?, ?, ?, 'C', '{CLI}', ?, ?, 100, 100, 100, 0, 0, ?, ?, '{CB}')"),
             {QString::fromLatin1(codigo), numero, empresa, QDateTime(QDate(2026, 3, 1), QTime()),
              QDateTime(QDate(2026, 4, 10), QTime()), QString::fromLatin1(excluido), boleto});
    }
    // Null as long as the entry is not settled, which is how the tests recognise one left alone.
    QVariant liquidado(int boleto)
    {
        return TSqlQuery::scalar(server->database(),
                                 QStringLiteral("SELECT LIQUIDADO FROM FINANCEIRO WHERE NUMERO_BOLETO = ?"), {boleto});
    }
};

TEST_F(RetornoBaixaTest, APaymentNeedsTheRightToChangeTheSettlement)
{
    TRetSessao caio(*server, QStringLiteral("caio"), QStringLiteral("ca1o-senha"), clientVersion, companyId);
    EXPECT_EQ(caio.baixar({retTitulo(41, 0)}).at(0).toMap().value(QStringLiteral("Situacao")).toString(),
              u"CONFIRMADO");
    try {
        caio.baixar({retTitulo(41, 2)});
        // FAIL returns from the test, so the check after the try block is reached only when the
        // call has thrown.
        FAIL() << "a payment without right 83";
    } catch (const std::exception &e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("Você não tem permissão para executar esta tarefa."));
    }
    // Neither the accepted confirmation nor the refused payment may settle the entry.
    EXPECT_TRUE(liquidado(41).isNull());
}

TEST_F(RetornoBaixaTest, OnlyLiveEntriesOfTheSessionsCompanyAreSettled)
{
    TRetSessao rita(*server, QStringLiteral("rita"), QStringLiteral("r1ta-senha"), clientVersion, companyId);
    // The two refused titles go before the good one, so the last answer shows that a refusal does
    // not stop the titles behind it.
    const QCborArray r = rita.baixar({retTitulo(42, 2), retTitulo(43, 2), retTitulo(41, 2, "90.00")});
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r.at(0).toMap().value(QStringLiteral("Situacao")).toString(), u"NAO_ENCONTRADO");
    EXPECT_EQ(r.at(1).toMap().value(QStringLiteral("Situacao")).toString(), u"EXCLUIDO");
    EXPECT_EQ(r.at(2).toMap().value(QStringLiteral("Situacao")).toString(), u"LIQUIDADO");
    // 100 owed less 90 paid is booked as a discount of 10.
    EXPECT_EQ(RpcValue::toCurrency(r.at(2).toMap().value(QStringLiteral("Desconto")), QStringLiteral("Desconto")),
              TCurrency::parse(QStringLiteral("10.00")));
    EXPECT_TRUE(liquidado(42).isNull());
    EXPECT_TRUE(liquidado(43).isNull());
    EXPECT_FALSE(liquidado(41).isNull());
    // The same payment again is settled before, even where settled entries may be settled again.
    EXPECT_EQ(rita.baixar({retTitulo(41, 2, "90.00")}, true).at(0).toMap().value(QStringLiteral("Situacao")).toString(),
              u"JA_LIQUIDADO");
    // The amount paid has taken the place of the original 100, and the repeated payment has not
    // changed it.
    EXPECT_DOUBLE_EQ(TSqlQuery::scalar(server->database(),
                                       QStringLiteral("SELECT VALORFINAL FROM FINANCEIRO WHERE NUMERO_BOLETO = 41"))
                         .toDouble(),
                     90.0);
}
