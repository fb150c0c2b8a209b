// The listener desk's prizes and raffles on the server: the draw's rules over a seeded source
// (free against blocked, both "too few" messages, shared phones, one chance per entry), the
// participant list of each typed filter, a raffle and its cancel leaving no trace, the manual
// award of a blocked listener, the stock as the sum of movements and the winners' delivery
// states with the lapse of prizes not collected.

#include "ServerTestSupport.h"

#include "../common/TestLogin.h"
#include "server/ouvintes/SorteioRegras.h"
#include "server/Database.h"
#include "server/ServerFaults.h"

#include "data/DataPacket.h"
#include "data/Delta.h"
#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcValue.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QCborMap>

#include <gmock/gmock.h>

#include <map>
#include <random>

namespace {

using SorteioRegras::TEntrada;

// A repeatable random source: the same seed gives the same numbers. The generator sits behind a
// shared pointer, so copies of the returned function advance one common sequence. A call yields 0
// to limite - 1, so limite must be at least 1; at 0 the unsigned subtraction would wrap to the
// largest quint32.
SorteioRegras::TFonteAleatoria sorSemente(unsigned s)
{
    auto gerador = std::make_shared<std::mt19937>(s);
    return [gerador](quint32 limite) { return std::uniform_int_distribution<quint32>(0, limite - 1)(*gerador); };
}

// Returns the text f was refused with, less the validation prefix, or an empty string when f went
// through. Only EError is caught; another exception type goes on to the test framework and fails
// the test.
QString sorRecusa(const std::function<void()> &f)
{
    try {
        f();
        return QString();
    } catch (const EError &e) {
        return QString(e.message()).remove(ServerFaults::ValidationPrefix);
    }
}

// Builds entries for the rules without a database; the code fills the first two fields. A positive
// day count sets the end of the block that far after agora, while 0 leaves an invalid date, which
// the draw takes as free.
std::vector<TEntrada> sorEntradas(std::initializer_list<std::tuple<const char *, const char *, int>> linhas,
                                  const QDateTime &agora)
{
    // (code, phone, days still blocked: 0 free)
    std::vector<TEntrada> v;
    for (const auto &[codigo, telefone, dias] : linhas)
        v.push_back({QString::fromLatin1(codigo), QString::fromLatin1(codigo), QString::fromLatin1(telefone),
                     dias > 0 ? agora.addDays(dias) : QDateTime()});
    return v;
}

// Sorted, so that a test compares who won and not the order in which the winners were drawn.
QStringList sorCodigos(const std::vector<SorteioRegras::TGanhador> &g)
{
    QStringList l;
    for (const auto &x : g)
        l << x.codigo;
    l.sort();
    return l;
}

} // namespace

TEST(SorteioRegrasTest, FreeAgainstBlockedAndBothTooFewMessages)
{
    const QDateTime agora(QDate(2025, 3, 15), QTime(10, 0));
    // Three free listeners and two blocked for five more days, each with a phone of its own so
    // that shared phones play no part here.
    const auto cinco = sorEntradas({{"A", "1", 0}, {"B", "2", 0}, {"C", "3", 0}, {"D", "4", 5}, {"E", "5", 5}}, agora);
    EXPECT_EQ(sorRecusa([&] { SorteioRegras::Sortear({}, 1, agora, false, sorSemente(1)); }),
              QStringLiteral("Não existem ouvintes para sortear!"));
    // With the setting off only the free ones count: 4 are wanted, 3 are free, and the message
    // names the 3.
    EXPECT_EQ(sorRecusa([&] { SorteioRegras::Sortear(cinco, 4, agora, false, sorSemente(1)); }),
              QStringLiteral("3 ouvinte(s) liberado(s) para premiação. Os demais estão bloqueados. "
                             "Sorteio não pode ser realizado."));
    // With the setting on, the first blocked listener by code tops the free ones up.
    EXPECT_EQ(sorCodigos(SorteioRegras::Sortear(cinco, 4, agora, true, sorSemente(2))),
              (QStringList{"A", "B", "C", "D"}));
    // With the setting on the limit is the whole list, blocked listener included: 5 wanted against
    // 4 present is refused, and the message now counts all 4.
    const auto quatro = sorEntradas({{"A", "1", 0}, {"B", "2", 0}, {"C", "3", 0}, {"D", "4", 5}}, agora);
    EXPECT_EQ(sorRecusa([&] { SorteioRegras::Sortear(quatro, 5, agora, true, sorSemente(1)); }),
              QStringLiteral("Não é possível sortear 5 ouvintes, pois apenas 4 estão disponíveis."));
    // A block that ends now is over.
    const auto fim = std::vector<TEntrada>{{"A", "A", "1", agora}};
    EXPECT_EQ(SorteioRegras::Sortear(fim, 1, agora, false, sorSemente(1)).size(), 1u);
}

// The first half checks a rule that must hold whatever the random source yields, so it goes
// through 200 seeds; the second half measures a frequency over many draws from one source.
TEST(SorteioRegrasTest, SharedPhonesAreNeverBothDrawnAndEachEntryIsOneChance)
{
    const QDateTime agora = QDateTime::currentDateTime();
    const auto irmaos = sorEntradas({{"A", "1933334444", 0}, {"B", "1933334444", 0}, {"C", "2", 0}}, agora);
    for (unsigned s = 0; s < 200; ++s) {
        // Three winners are asked for and three entries are free, so the request is accepted, yet
        // A and B share a phone: C and one of those two are all that can win.
        const QStringList g = sorCodigos(SorteioRegras::Sortear(irmaos, 3, agora, false, sorSemente(s)));
        ASSERT_FALSE(g.contains(QStringLiteral("A")) && g.contains(QStringLiteral("B"))) << s;
        ASSERT_EQ(g.size(), 2) << s; // the draw ends short once only the shared phone is left
    }
    // A listener with three entries wins three times as often as one with one.
    const auto pesos = sorEntradas({{"A", "1", 0}, {"A", "1", 0}, {"A", "1", 0}, {"B", "2", 0}}, agora);
    // One source serves all the draws. Creating it anew inside the loop would repeat the same
    // first draw 8000 times.
    auto fonte = sorSemente(7);
    int a = 0;
    const int n = 8000;
    for (int i = 0; i < n; ++i)
        a += SorteioRegras::Sortear(pesos, 1, agora, false, fonte).front().codigo == u"A";
    // A holds 3 of the 4 entries, hence 0.75. Over 8000 draws the standard deviation is about
    // 0.005, so a tolerance of 0.03 is roughly six of them.
    EXPECT_NEAR(double(a) / n, 0.75, 0.03);
}

// Runs raffles through the server's remote operations. The records they need are written directly
// with SQL, and the results are read back the same way, so a test sees what was stored and not
// only what was answered.
class SorteioProvidersTest : public ServerTest
{
protected:
    // One logged-in client: the channel into the server and the message that carries its client id
    // from call to call. The channel is made from the server's rpc(), so a session must be gone
    // before the server is.
    struct TSessao
    {
        // Logs in and then switches the session to the given company, so that the calls which
        // follow act for that company.
        TSessao(TServerInstance &server, const QString &user, const QString &password, const QString &empresa)
            : channel(server.rpc())
        {
            testLogin(channel, message, user, password, 3, QStringLiteral("0.1.0"));
            TRpcParams in;
            in.add(QStringLiteral("EmpresaID"), RpcValue::fromString(empresa));
            channel.call(message, kNevra, QStringLiteral("AdminService"), QStringLiteral("TrocarEmpresa"), in);
        }
        // Calls one operation of OuvintesService as this session. A refusal arrives as an
        // exception, which the tests turn into text with sorRecusa.
        TRpcParams chamar(const char *operacao, const TRpcParams &in)
        {
            return channel.call(message, kNevra, QStringLiteral("OuvintesService"), QString::fromLatin1(operacao), in);
        }
        QString sortear(const QCborMap &config)
        {
            TRpcParams in;
            in.add(QStringLiteral("Sorteio"), config);
            return chamar("Sortear", in).asString(QStringLiteral("SorteioID"));
        }
        void cancelar(const QString &id)
        {
            TRpcParams in;
            in.add(QStringLiteral("SorteioID"), RpcValue::fromString(id));
            chamar("CancelarSorteio", in);
        }
        // A manual award is stored as a raffle too, so it also answers with a raffle id.
        QString premiar(const QString &ouvinte, const QString &premio)
        {
            TRpcParams in;
            in.add(QStringLiteral("OuvinteID"), RpcValue::fromString(ouvinte));
            in.add(QStringLiteral("PremioID"), RpcValue::fromString(premio));
            return chamar("RealizarPremiacaoManual", in).asString(QStringLiteral("SorteioID"));
        }
        TRpcLocalChannel channel;
        TRpcMessage message;
    };

    void SetUp() override
    {
        // The base goes first: it creates the database, the server and companyId, which everything
        // below uses.
        ServerTest::SetUp();
        // A fixed seed makes the winners repeatable. The source is set outside the server object,
        // so TearDown has to clear it separately.
        SorteioRegras::SetFonte(sorSemente(11));
        exec("INSERT INTO PRACAS (PRACA_ID, PRACA_NOME) VALUES ('{PRA}', 'Serra')");
        exec("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS, PRACA_ID) VALUES ('{CID}', 'Vila', 'SC', 'Brasil', "
             "'{PRA}')");
        // This city has no PRACA_ID, so listeners from its district {BA2} must drop out when a
        // raffle is narrowed to {PRA}.
        exec("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS) VALUES ('{CI2}', 'Outra', 'SC', 'Brasil')");
        exec("INSERT INTO BAIRROS (CODIGO, NOME, CIDADE) VALUES ('{BAI}', 'Centro', '{CID}')");
        exec("INSERT INTO BAIRROS (CODIGO, NOME, CIDADE) VALUES ('{BA2}', 'Longe', '{CI2}')");
        // The long span from 2020 to 2099 keeps the promotion running whatever the day of the
        // test.
        exec(QStringLiteral("INSERT INTO PROMOCOES (PROMOCAO_ID, CODIGO, NOME, INICIO, FIM, DIASSEMGANHAR)"
                            " VALUES ('{PRO}', 1, 'Verão', ?, ?, 30)"),
             {QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QDateTime(QDate(2099, 1, 1), QTime(0, 0))});
        // Its 10 days differ from the promotion's 30 on purpose, so that a test can tell which of
        // the two a raffle used.
        exec(
            "INSERT INTO PREMIOS (IDPREMIO, DESCRICAO, DIASSEMGANHAR, LIBERADO) VALUES ('{PRE}', 'Camiseta', 10, '1')");
        admin = std::make_unique<TSessao>(*server, QStringLiteral("admin"), AdminPassword, companyId);
    }
    void TearDown() override
    {
        // The session's channel leads into the server that the base TearDown destroys, so the
        // session goes first.
        admin.reset();
        // An empty function replaces the seeded source, so that it does not carry over into other
        // tests of the process.
        SorteioRegras::SetFonte({});
        ServerTest::TearDown();
    }

    void exec(const QString &sql, const QVariantList &values = {}) { TSqlQuery::exec(server->database(), sql, values); }
    void exec(const char *sql) { exec(QString::fromUtf8(sql)); }
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), sql, values);
    }
    // A listener with one entry in the promotion.
    void ouvinte(const char *codigo, const char *telefone, const char *bairro = "{BAI}", const char *sexo = "F",
                 const QDate &nascimento = QDate(1990, 5, 1), const char *rg = nullptr, const char *info = nullptr)
    {
        // The code serves as the name as well and, with "-I" added, as the id of the entry.
        const QString c = QString::fromLatin1(codigo);
        exec(
            QStringLiteral("INSERT INTO OUVINTES (CODIGO, EMPRESA_ID, NOME, TELEFONE, SEXO, BAIRRO, DATANASCIMENTO, RG)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {c, companyId, c, QString::fromLatin1(telefone), QString::fromLatin1(sexo), QString::fromLatin1(bairro),
             QDateTime(nascimento, QTime(0, 0)), rg ? QVariant(QString::fromLatin1(rg)) : QVariant()});
        // The entry is dated 1 March 2025, which the participation filters rely on, and has no
        // SORTEIO_ID yet, so it is still open for a raffle. A null info is stored as NULL, not as
        // empty text.
        exec(QStringLiteral("INSERT INTO PROMOCOES_INSCRICOES (ID, PROMOCAO_ID, OUVINTE, EMPRESA_ID, DATA_HORA,"
                            " INFORMACOES) VALUES (?, '{PRO}', ?, ?, ?, ?)"),
             {c + QStringLiteral("-I"), c, companyId, QDateTime(QDate(2025, 3, 1), QTime(9, 0)),
              info ? QVariant(QString::fromLatin1(info)) : QVariant()});
    }
    // The widest valid request: both sexes, ages 0 to 250 and no participation period. Tests
    // narrow or spoil it by inserting a key again, since QCborMap::insert replaces the value of a
    // key already there.
    QCborMap config(int quantidade = 1)
    {
        QCborMap m;
        m.insert(QStringLiteral("PROMOCAO_ID"), QStringLiteral("{PRO}"));
        m.insert(QStringLiteral("PREMIO_ID"), QStringLiteral("{PRE}"));
        m.insert(QStringLiteral("QUANTIDADE_OUVINTES"), quantidade);
        m.insert(QStringLiteral("SEXO"), QStringLiteral("Ambos"));
        m.insert(QStringLiteral("IDADE_MINIMA"), 0);
        m.insert(QStringLiteral("IDADE_MAXIMA"), 250);
        m.insert(QStringLiteral("POR_PARTICIPACAO"), QStringLiteral("0"));
        return m;
    }
    // Returns the first column of the rows, trimmed and sorted, so that comparisons depend neither
    // on padding nor on the order the database gives.
    QStringList lista(const QString &sql, const QVariantList &values)
    {
        QStringList l;
        TSqlQuery q(server->database(), sql, values);
        while (q.next())
            l << q.value(0).toString().trimmed();
        l.sort();
        return l;
    }
    // Everyone who took part in the raffle, not only its winners.
    QStringList participantes(const QString &sorteio)
    {
        return lista(QStringLiteral("SELECT OUVINTE_ID FROM SORTEIOS_PARTICIPANTES WHERE SORTEIO_ID = ?"), {sorteio});
    }
    // Adds up the prize's movements; COALESCE turns the NULL of a sum over no rows into 0. The
    // result goes below zero when more is awarded than was ever entered.
    int estoque()
    {
        return scalar(QStringLiteral("SELECT COALESCE(SUM(QUANTIDADE), 0) FROM PREMIOS_MOVIMENTOS WHERE IDPREMIO = "
                                     "'{PRE}'"))
            .toInt();
    }

    std::unique_ptr<TSessao> admin;
};

// Each case changes one key of the wide request and compares the stored participants, so it does
// not matter who wins. An empty expected list means that the raffle itself is refused.
TEST_F(SorteioProvidersTest, EachFilterNarrowsTheParticipantsAndBannedPhonesAreNeverIn)
{
    // A and C live in {CID}, B in the city without a region. A and C have an RG, only C gets a
    // passport, and B has neither RG nor additional information.
    ouvinte("A", "111", "{BAI}", "F", QDate(1990, 5, 1), "123", "camisa azul");
    ouvinte("B", "222", "{BA2}", "M", QDate(2010, 5, 1));
    ouvinte("C", "333", "{BAI}", "M", QDate(1960, 5, 1), "456", "boné");
    // X has A's sex, birth date and district, but its phone is banned below, so it must be missing
    // from every list.
    ouvinte("X", "999");
    exec(QStringLiteral("INSERT INTO BANIDOS (EMPRESA_ID, TELEFONE) VALUES (?, '999')"), {companyId});
    exec("UPDATE OUVINTES SET PASSAPORTE = '1' WHERE CODIGO = 'C'");
    struct Caso
    {
        const char *campo;
        QCborValue valor;
        QStringList esperados;
    };
    const QDate hoje = QDate::currentDate();
    // A's age today, worked out so that the age cases hold in any year. Born on 1 May 1990, A is
    // 2025 - 1990 - 1 = 34 on 30 April 2025 and 35 a day later.
    const int idadeA = hoje.year() - 1990 - (hoje < QDate(hoje.year(), 5, 1) ? 1 : 0);
    // The percent sign must be searched for as plain text: as a wildcard it would match A and C,
    // who both have information. The minimum age is inclusive, since A is exactly idadeA years
    // old. The last case starts one day after the entries were made, so nobody is left.
    const std::vector<Caso> casos = {
        {"SEXO", QStringLiteral("Ambos"), {"A", "B", "C"}},
        {"SEXO", QStringLiteral("feminino"), {"A"}},
        {"SEXO", QStringLiteral("Masculino"), {"B", "C"}},
        {"CIDADE_ID", QStringLiteral("{CI2}"), {"B"}},
        {"PRACA_ID", QStringLiteral("{PRA}"), {"A", "C"}},
        {"SOMENTE_RG", QStringLiteral("1"), {"A", "C"}},
        {"SOMENTE_PASSAPORTE", QStringLiteral("1"), {"C"}},
        {"INFO_ADICIONAL", QStringLiteral("azul"), {"A"}},
        {"INFO_ADICIONAL", QStringLiteral("%"), {}},
        {"IDADE_MINIMA", idadeA, {"A", "C"}},
        {"PARTICIPACAO_INICIO", RpcValue::fromDateTime(TDateTime::fromDate(QDate(2025, 3, 2))), {}},
    };
    for (const Caso &c : casos) {
        QCborMap m = config();
        m.insert(QString::fromLatin1(c.campo), c.valor);
        QString id;
        const QString erro = sorRecusa([&] { id = admin->sortear(m); });
        if (c.esperados.isEmpty()) {
            EXPECT_EQ(erro, QStringLiteral("Não existem ouvintes para sortear!")) << c.campo;
            continue;
        }
        // Stops here on a refusal, as id would then be unset and the queries after it meaningless.
        ASSERT_EQ(erro, QString()) << c.campo;
        EXPECT_EQ(participantes(id), c.esperados) << c.campo;
        // Cancelling lifts the winner's block. Without it a later case could be refused, for
        // instance "feminino", where A is the only participant and may have won before.
        admin->cancelar(id);
    }
    // Ages 0..(A's age): the older C is out.
    QCborMap m = config();
    // The upper limit is inclusive as well: A, exactly at it, stays in along with the younger B.
    m.insert(QStringLiteral("IDADE_MAXIMA"), idadeA);
    const QString id = admin->sortear(m);
    EXPECT_EQ(participantes(id), (QStringList{"A", "B"}));
}

// The requests here are refused, and the count at the end shows that none of them left a raffle
// behind.
TEST_F(SorteioProvidersTest, ValidationsAreHeldAndTheRightIsTheServers)
{
    ouvinte("A", "111");
    struct Caso
    {
        const char *campo;
        QCborValue valor;
        // Null marks the one case that needs a second key; the loop then sets the maximum age to
        // 20 against a minimum of 30 and expects the age message.
        const char *mensagem;
    };
    // The first case switches the participation period on although config() gives no dates, so the
    // server has to ask for them.
    const std::vector<Caso> casos = {
        {"POR_PARTICIPACAO", QStringLiteral("1"), "Informe o período das participações!"},
        {"PROMOCAO_ID", QString(), "Selecione uma promoção!"},
        {"PREMIO_ID", QString(), "Selecione um prêmio!"},
        {"QUANTIDADE_OUVINTES", 0, "Quantidade precisa ser maior que zero!"},
        {"IDADE_MINIMA", 30, nullptr}, // against IDADE_MAXIMA 20, below
    };
    for (const Caso &c : casos) {
        QCborMap m = config();
        m.insert(QString::fromLatin1(c.campo), c.valor);
        if (!c.mensagem)
            m.insert(QStringLiteral("IDADE_MAXIMA"), 20);
        EXPECT_EQ(sorRecusa([&] { admin->sortear(m); }),
                  QString::fromUtf8(c.mensagem ? c.mensagem : "Idade fim precisa ser maior ou igual a idade início!"))
            << c.campo;
    }
    QCborMap periodo = config();
    periodo.insert(QStringLiteral("PARTICIPACAO_INICIO"),
                   RpcValue::fromDateTime(TDateTime::fromDate(QDate(2025, 3, 2))));
    // The period ends on 1 March, one day before it starts.
    periodo.insert(QStringLiteral("PARTICIPACAO_FIM"), RpcValue::fromDateTime(TDateTime::fromDate(QDate(2025, 3, 1))));
    EXPECT_EQ(sorRecusa([&] { admin->sortear(periodo); }),
              QStringLiteral("Data fim precisa ser maior ou igual a data início."));
    // A prize of another company is never offered.
    exec("UPDATE PREMIOS SET EMPRESA = '{OUTRA}' WHERE IDPREMIO = '{PRE}'");
    EXPECT_EQ(sorRecusa([&] { admin->sortear(config()); }), QStringLiteral("Prêmio não disponível."));
    // Back to the NULL of SetUp, so that the prize is not the reason for the refusal that follows.
    exec("UPDATE PREMIOS SET EMPRESA = NULL WHERE IDPREMIO = '{PRE}'");

    // Holds 3 and 36 but not 37, the right to draw, so the refusal has to come from the server and
    // not from a client's menu.
    makeUser(QStringLiteral("op"), QStringLiteral("op-senha1"), companyId, {3, 36});
    TSessao op(*server, QStringLiteral("op"), QStringLiteral("op-senha1"), companyId);
    EXPECT_THAT(sorRecusa([&] { op.sortear(config()); }).toStdString(), ::testing::HasSubstr("permissão"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SORTEIOS")).toInt(), 0);
}

// Follows one raffle from the draw to its cancel and compares stock, blocks and entries on both
// sides; the last part settles who may cancel.
TEST_F(SorteioProvidersTest, ARaffleBlocksItsWinnersAndACancelLeavesNoTrace)
{
    ouvinte("A", "111");
    ouvinte("B", "222");
    ouvinte("C", "333");
    // A purchase of 10 gives the stock a known start: two winners take it to 8, and the cancel
    // brings it back to 10.
    exec("INSERT INTO PREMIOS_MOVIMENTOS (CODIGO, IDPREMIO, DESCRICAO, DATA, QUANTIDADE) VALUES ('{M1}', '{PRE}', "
         "'Compra', '2025-03-01 00:00:00', 10)");
    const QDateTime antes(QDate(2020, 1, 1), QTime(0, 0));
    // A past date rather than NULL: the listeners are free, and the cancel can be seen to restore
    // the earlier value instead of merely clearing it.
    exec("UPDATE OUVINTES SET VENCIMENTOSORTEIO = ?", {antes});
    QCborMap m = config(2);
    // Uses up the entries of all participants, not just the winners': two of three win, yet no
    // entry is left without a raffle afterwards.
    m.insert(QStringLiteral("EXCLUIR_INSCRICOES"), QStringLiteral("1"));
    const QString id = admin->sortear(m);
    const QStringList ganhadores = lista(QStringLiteral("SELECT OUVINTE FROM SORTEADOS WHERE SORTEIO_ID = ?"), {id});
    ASSERT_EQ(ganhadores.size(), 2);
    EXPECT_EQ(estoque(), 8);
    // The longer of the promotion's (30) and the prize's (10) days.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DIAS_SEM_GANHAR FROM SORTEIOS WHERE SORTEIO_ID = ?"), {id}).toInt(), 30);
    // The block runs 30 days from the draw, a moment ago, which is already slightly short of 30
    // days from now; hence the comparison with 29.
    for (const QString &g : ganhadores)
        EXPECT_GT(scalar(QStringLiteral("SELECT VENCIMENTOSORTEIO FROM OUVINTES WHERE CODIGO = ?"), {g}).toDateTime(),
                  QDateTime::currentDateTime().addDays(29));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROMOCOES_INSCRICOES WHERE SORTEIO_ID IS NULL")).toInt(), 0);
    // A second raffle finds no entry left.
    EXPECT_EQ(sorRecusa([&] { admin->sortear(config()); }), QStringLiteral("Não existem ouvintes para sortear!"));

    admin->cancelar(id);
    EXPECT_EQ(estoque(), 10);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROMOCOES_INSCRICOES WHERE SORTEIO_ID IS NULL")).toInt(), 3);
    EXPECT_EQ(lista(QStringLiteral("SELECT CODIGO FROM OUVINTES WHERE VENCIMENTOSORTEIO = ?"), {antes}),
              (QStringList{"A", "B", "C"}));
    // The raffle's row stays, marked with the time of the cancel, and a second cancel is refused.
    EXPECT_FALSE(scalar(QStringLiteral("SELECT CANCELADO_EM FROM SORTEIOS WHERE SORTEIO_ID = ?"), {id}).isNull());
    EXPECT_EQ(sorRecusa([&] { admin->cancelar(id); }), QStringLiteral("Este sorteio já foi cancelado."));

    // The raffles held (38) cancel as the draw (37) does; a user with neither is refused.
    const QString outro = admin->sortear(config());
    makeUser(QStringLiteral("atendente"), QStringLiteral("at-senha1"), companyId, {3, 36});
    TSessao atendente(*server, QStringLiteral("atendente"), QStringLiteral("at-senha1"), companyId);
    EXPECT_THAT(sorRecusa([&] { atendente.cancelar(outro); }).toStdString(), ::testing::HasSubstr("permissão"));
    // Has 38 without 37, which shows that 38 alone is enough to cancel.
    makeUser(QStringLiteral("gerente"), QStringLiteral("ge-senha1"), companyId, {3, 38});
    TSessao gerente(*server, QStringLiteral("gerente"), QStringLiteral("ge-senha1"), companyId);
    EXPECT_EQ(sorRecusa([&] { gerente.cancelar(outro); }), QString());
}

// The same award is tried twice, and only the setting changes in between, so the setting alone
// decides the outcome.
TEST_F(SorteioProvidersTest, AManualAwardOfABlockedListenerNeedsTheSetting)
{
    ouvinte("A", "111");
    const QDateTime ate = QDateTime::currentDateTime().addDays(3);
    exec("UPDATE OUVINTES SET VENCIMENTOSORTEIO = ? WHERE CODIGO = 'A'", {ate});
    // The refusal names the end of the block, three days ahead, down to the second.
    EXPECT_EQ(sorRecusa([&] { admin->premiar(QStringLiteral("A"), QStringLiteral("{PRE}")); }),
              QStringLiteral("Desculpe, este ouvinte não pode ser premiado antes de %1.")
                  .arg(ate.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))));
    exec(QStringLiteral("INSERT INTO PARAMETROS (NOME, EMPRESA_ID, USUARIO_ID, VALOR) VALUES"
                        " ('PermitirBloqueadosManual', ?, '', 'True')"),
         {companyId});
    const QString id = admin->premiar(QStringLiteral("A"), QStringLiteral("{PRE}"));
    // "0" sets a manual award apart from a drawn raffle.
    EXPECT_EQ(scalar(QStringLiteral("SELECT AUTOMATICO FROM SORTEIOS WHERE SORTEIO_ID = ?"), {id}).toString(), "0");
    // No purchase was entered, so the award takes the stock from 0 to -1; a lack of stock does not
    // prevent it.
    EXPECT_EQ(estoque(), -1);
}

// Takes two winners through the values of ENTREGUE and watches the stock after each step: "0" is
// waiting, "1" delivered, "2" lapsed, and "3" puts the prize back in stock.
TEST_F(SorteioProvidersTest, DeliveryStatesMoveTheStockAndUncollectedPrizesLapse)
{
    ouvinte("A", "111");
    ouvinte("B", "222");
    const QString id = admin->sortear(config(2));
    const QStringList sorteados = lista(QStringLiteral("SELECT CODIGO FROM SORTEADOS WHERE SORTEIO_ID = ?"), {id});
    ASSERT_EQ(sorteados.size(), 2);
    // Changes ENTREGUE for one winner the way a client does, by applying a delta to dspPremiados.
    // Returns the server's error text, or an empty string when the change was accepted.
    auto situacao = [&](const QString &codigo, const char *entregue) {
        TDelta d;
        // The fields come from the provider's own packet, because the values of a delta are
        // matched to them by position.
        d.fields =
            TDataPacket::decode(server->providers()
                                    .getRecords(admin->message.clientId(), QStringLiteral("dspPremiados"), {}, {})
                                    .packet)
                .fieldDefs();
        // The old values carry only the key that finds the row, the new values only the field that
        // changes.
        std::vector<TVariant> velho(d.fields.size()), novo(d.fields.size());
        for (int i = 0; i < d.fields.size(); ++i) {
            if (d.fields[i].name == u"CODIGO")
                velho[std::size_t(i)] = TVariant(codigo);
            if (d.fields[i].name == u"ENTREGUE")
                novo[std::size_t(i)] = TVariant(QString::fromLatin1(entregue));
        }
        d.changes.push_back({TUpdateKind::ukModify, 1, {}, velho, novo});
        std::vector<TApplyEntry> entries{{QStringLiteral("dspPremiados"), d.encode(), QCborValue()}};
        const auto r = server->providers().applyDeltas(admin->message.clientId(), 0, entries, 0);
        // The reconcile packet is read only when an error was counted, so front() has an entry to
        // return.
        return r[0].errorCount > 0 ? TReconcilePacket::decode(r[0].data, d.fields).errors.front().message : QString();
    };
    // Two prizes went out with no purchase entered: 0 - 2 = -2.
    EXPECT_EQ(estoque(), -2);
    // Delivery records its date but moves no stock, as the draw already took the prize out.
    ASSERT_EQ(situacao(sorteados[0], "1"), QString());
    EXPECT_FALSE(scalar(QStringLiteral("SELECT DT_ENTREGA FROM SORTEADOS WHERE CODIGO = ?"), {sorteados[0]}).isNull());
    EXPECT_EQ(estoque(), -2);
    // State "3" returns one prize, from -2 to -1, and going back to "0" takes it out again.
    ASSERT_EQ(situacao(sorteados[1], "3"), QString());
    EXPECT_EQ(estoque(), -1);
    ASSERT_EQ(situacao(sorteados[1], "0"), QString());
    EXPECT_EQ(estoque(), -2);
    // An unknown state is refused and the winner stays at "0", which the lapse below depends on.
    EXPECT_THAT(situacao(sorteados[1], "9").toStdString(), ::testing::HasSubstr("Situação inválida."));

    // Waiting longer than "RetiradaPremios" (7 days unless set) lapses; delivered ones stay.
    exec("UPDATE SORTEIOS SET REALIZADO_EM = ?", {QDateTime::currentDateTime().addDays(-8)});
    // This call carries out the lapse. The raffle is now 8 days old against a limit of 7, so the
    // waiting winner goes to "2" and its prize returns, from -2 to -1.
    admin->chamar("AtualizarEstoque", {});
    EXPECT_EQ(scalar(QStringLiteral("SELECT ENTREGUE FROM SORTEADOS WHERE CODIGO = ?"), {sorteados[1]}).toString(),
              "2");
    EXPECT_EQ(scalar(QStringLiteral("SELECT ENTREGUE FROM SORTEADOS WHERE CODIGO = ?"), {sorteados[0]}).toString(),
              "1");
    EXPECT_EQ(estoque(), -1);
}
