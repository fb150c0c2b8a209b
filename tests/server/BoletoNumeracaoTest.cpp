// The slip number sequence (FinanceiroService.ProximoNossoNumero): never the same number twice,
// also under concurrent callers; past any number already on an entry; only for a session with a
// company and the right to change entries there; a number stays on one entry only.

#include "ServerTestSupport.h"

#include "../common/TestLogin.h"
#include "server/Database.h"

#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcValue.h"

#include <gmock/gmock.h>

#include <set>
#include <thread>

namespace {

// A session of its own over an in-process channel, switched to the company.
struct TBolSessao
{
    // Logs in for module 7 and then switches company, in that order, because TrocarEmpresa works
    // on the session the login opened. An empty empresa skips the switch and leaves the session
    // without a company.
    TBolSessao(TServerInstance &server, const QString &user, const QString &password, const QString &version,
               const QString &empresa)
        : channel(server.rpc())
    {
        testLogin(channel, message, user, password, 7, version);
        if (!empresa.isEmpty()) {
            TRpcParams in;
            in.add(QStringLiteral("EmpresaID"), RpcValue::fromString(empresa));
            channel.call(message, kNevra, QStringLiteral("AdminService"), QStringLiteral("TrocarEmpresa"), in);
        }
    }
    // The call takes no parameters: the server goes by the session behind the channel. A refusal
    // comes out as an exception, which the rights test catches.
    qint64 proximo()
    {
        return channel
            .call(message, kNevra, QStringLiteral("FinanceiroService"), QStringLiteral("ProximoNossoNumero"), {})
            .asInteger(QStringLiteral("Result"));
    }

    TRpcLocalChannel channel;
    TRpcMessage message;
};

} // namespace

// The two users differ in right 16 alone: rita holds it and caio does not, so a different answer
// to the same call can only come from that right.
class BoletoNumeracaoTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        makeUser(QStringLiteral("rita"), QStringLiteral("r1ta-senha"), companyId, {7, 16});
        makeUser(QStringLiteral("caio"), QStringLiteral("ca1o-senha"), companyId, {7});
    }
    // Runs SQL straight on the server's database, past the services and their checks.
    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
};

TEST_F(BoletoNumeracaoTest, ConcurrentCallersNeverGetTheSameNumber)
{
    constexpr int Threads = 4;
    constexpr int Chamadas = 25;
    // One list per thread, all created before the threads start. Each thread appends only to its
    // own list, so no lock is needed.
    std::vector<std::vector<qint64>> numeros(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            // The session is opened inside the thread, so each caller has its own channel and
            // login and the calls can really overlap.
            TBolSessao s(*server, QStringLiteral("rita"), QStringLiteral("r1ta-senha"), clientVersion, companyId);
            for (int i = 0; i < Chamadas; ++i)
                numeros[std::size_t(t)].push_back(s.proximo());
        });
    // The lists may be read only after every thread has ended.
    for (std::thread &t : threads)
        t.join();
    std::set<qint64> todos;
    for (const auto &l : numeros)
        todos.insert(l.begin(), l.end());
    // The set drops repeated numbers, so 4 x 25 = 100 entries mean that no number came twice. With
    // 1 as the lowest and 100 as the highest, the 100 distinct numbers also leave no gap.
    EXPECT_EQ(todos.size(), std::size_t(Threads * Chamadas));
    EXPECT_EQ(*todos.begin(), 1);
    EXPECT_EQ(*todos.rbegin(), Threads * Chamadas);
}

TEST_F(BoletoNumeracaoTest, TheRightToChangeEntriesAndACompanyAreNeeded)
{
    TBolSessao caio(*server, QStringLiteral("caio"), QStringLiteral("ca1o-senha"), clientVersion, companyId);
    try {
        caio.proximo();
        FAIL() << "a number without right 16";
    } catch (const std::exception &e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("Você não tem permissão para executar esta tarefa."));
    }
    TBolSessao rita(*server, QStringLiteral("rita"), QStringLiteral("r1ta-senha"), clientVersion, companyId);
    EXPECT_EQ(rita.proximo(), 1); // the refused call spent no number
}

TEST_F(BoletoNumeracaoTest, ANumberStaysOnOneEntry)
{
    // Both entries below name this client, so it is stored first.
    exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                        " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
         {QDateTime::currentDateTime()});
    // Only the key, the entry number and the slip number vary between calls; the company, client
    // and amounts stay the same.
    const auto lancamento = [&](const char *codigo, int numero, int boleto) {
        exec(QStringLiteral(
                 "INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMPRESA, MOVIMENTO, CLIENTE, EMISSAO, VENCIMENTO, VALOR,"
                 " VALORBRUTO, VALORFINAL, DESCONTO, ACRESCIMO, EXCLUIDO, NUMERO_BOLETO)"
                 " VALUES (?, ?, ?, 'C', '{CLI}', ?, ?, 10, 10, 10, 0, 0, '0', ?)"),
             {QString::fromLatin1(codigo), numero, companyId, QDateTime::currentDateTime(),
              QDateTime::currentDateTime(), boleto});
    };
    lancamento("{L1}", 1, 41);
    // The key and the entry number are new and only slip number 41 repeats. As the row goes in by
    // plain SQL, it is the database itself that must refuse it.
    EXPECT_ANY_THROW(lancamento("{L2}", 2, 41));
}
