// The broadcast log of Orbenta Automação from two on-air servers (a private Firebird the test
// starts, and one that is down) to the server's AUTOMACAO_LOG, through the real settings road
// (the server list a sealed secret) and the named operation; on SQLite and PostgreSQL.

#include "ServerTestSupport.h"

#include "../common/FirebirdTeste.h"
#include "../common/TestLogin.h"

#include "integracao/automacao/OrbentaAutomacaoImportaIrradiacao.h"
#include "integracao/automacao/ServidorAutomacao.h"
#include "integracao/IntegracaoArea.h"

#include "core/CustomDM.h"
#include "core/DataSetParams.h"
#include "core/ParamManager.h"
#include "core/RemoteDataSetProvider.h"
#include "data/QueryDataSet.h"
#include "remote/NevraLibrary.h"
#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcProxy.h"
#include "server/Database.h"

#include "base/Exceptions.h"

#include <QCborArray>
#include <QCborMap>

#include <limits>

namespace orbentaautomacaologteste {

// The instance is a function-local static, so it is built on the first call, shared by later
// callers in the process and destroyed at exit. Rows a test leaves in it are still there for the
// next one.
TFirebirdTeste &FirebirdDoServidor()
{
    static TFirebirdTeste fb;
    return fb;
}

} // namespace orbentaautomacaologteste

using namespace orbentaautomacaologteste;

// Runs client code against an in-process server: the logged-in message, the local channel and the
// provider are installed as the process-wide defaults that parameters and datasets pick up. Since
// those defaults outlive a test, SetUp and TearDown have to mirror one another.
class OrbentaAutomacaoLogTest : public ServerTest
{
protected:
    // The order matters: the user must exist before the login, and the login fills the client id
    // that trocarEmpresa needs. The default provider is installed before the parameters are given
    // a remote backend.
    void SetUp() override
    {
        ServerTest::SetUp();
        makeUser(QStringLiteral("ana"), QStringLiteral("an4"), companyId, {1, 2, 8, 19});
        channel = std::make_unique<TRpcLocalChannel>(server->rpc());
        provider = std::make_unique<TRemoteDataSetProvider>(message, *channel);
        testLogin(*channel, message, QStringLiteral("ana"), QStringLiteral("an4"), 2, clientVersion);
        server->admin().trocarEmpresa(message.clientId(), companyId);
        TCustomDM::SetDefaultProvider(provider.get());
        TParamManager &params = GetParamManager();
        // The manager is shared by the process, so whatever remote backend it holds is closed
        // before the new factory and company are set.
        params.CloseRemote();
        params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
        params.SetCompanyID(companyId);
        OrbentaAutomacaoParametros::Registrar(params);
    }
    // Goes from users to used: the manager and the default provider pointer let go first, then the
    // provider, which was built on the channel, then the channel, which was built on the server's
    // rpc, and the server last. Another order would leave a dangling pointer behind.
    void TearDown() override
    {
        GetParamManager().CloseRemote();
        GetParamManager().SetCompanyID(QString());
        TCustomDM::SetDefaultProvider(nullptr);
        provider.reset();
        channel.reset();
        ServerTest::TearDown();
    }
    // Reads the server's database directly, past the channel and the session, so a check doesn't
    // depend on the operation under test.
    QVariant scalar(const QString &text, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), text, values);
    }

    // The on-air server's LOG rows.
    void logInserir(TConexaoAutomacao &c, const QString &id, const QDateTime &quando, const QString &arquivo,
                    const QString &acao, const QString &canal)
    {
        TSQLConnectionHelper(c).ExecuteNonQuery(
            QStringLiteral("INSERT INTO LOG (LOG_ID, HORARIO, ARQUIVO, ACAO, CANAL) VALUES (?, ?, ?, ?, ?)"),
            {id, quando, arquivo, acao, canal});
    }

    // Carries the session after testLogin. The provider is built on this message and on the
    // channel, so both must outlive it.
    TRpcMessage message;
    std::unique_ptr<TRpcLocalChannel> channel;
    std::unique_ptr<TRemoteDataSetProvider> provider;
};

namespace {

// Lets the importer run over the test's channel and session instead of a connection of its own.
class TImportadorAutomacaoTeste : public TOrbentaAutomacaoImportaIrradiacao
{
public:
    TImportadorAutomacaoTeste(TRpcMessage &m, TRpcChannel &c)
    {
        // The copy keeps the logged-in session while giving the importer a message of its own. The
        // channel below is a plain pointer that the importer doesn't own, so the fixture must
        // outlive it.
        ROMessage = std::make_shared<TRpcMessage>(m.copy());
        ROChannel = &c;
    }
};

} // namespace

TEST_F(OrbentaAutomacaoLogTest, RowsOfTheServerThatAnsweredAreStoredOnceAndDeletedAtTheSource)
{
    TFirebirdTeste &fb = FirebirdDoServidor();
    if (!fb.Iniciar())
        GTEST_SKIP() << "Firebird não pôde iniciar: " << fb.Motivo().toStdString();
    // The list: the test's Firebird, and a machine that is down. The passwords are a sealed
    // secret on the server, one of them with a line break.
    TServidoresAutomacao lista(false);
    // The reference is used again further down to open the source connection, so the list has to
    // stay alive for the whole test.
    TServidorAutomacao &ar1 = lista.Add();
    ar1.SetNome(fb.Endereco());
    ar1.Usuario = fb.Usuario();
    ar1.Senha = fb.Senha();
    TServidorAutomacao &ar2 = lista.Add();
    // A free port has no listener, so connecting to this entry fails. The part after the slash is
    // not in the machine name: the trace and MAQUINA show just 127.0.0.1.
    ar2.SetNome(QStringLiteral("127.0.0.1/%1").arg(TFirebirdTeste::PortaLivre()));
    ar2.Usuario = QStringLiteral("op");
    ar2.Senha = QStringLiteral("linha\r\noutra");
    lista.Salvar();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SECRETO FROM PARAMETROS WHERE NOME = 'Quorvel_Servidores'")).toString(),
              QStringLiteral("1"));
    // The stored value must not hold the password in readable form, whatever the SECRETO flag
    // says.
    EXPECT_FALSE(scalar(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'Quorvel_Servidores'"))
                     .toString()
                     .contains(fb.Senha()));
    // Closing the remote side makes the next list load its values again, so the line break is
    // checked after a full trip through sealing and storage.
    GetParamManager().CloseRemote();
    TServidoresAutomacao lida;
    ASSERT_EQ(lida.Itens.size(), 2u);
    EXPECT_EQ(lida.Itens[1]->Senha, QStringLiteral("linha\r\noutra"));

    TConexaoAutomacao c;
    ar1.ConfigurarConexao(c);
    // The Firebird instance is shared, and leftover rows would upset the counts below.
    TSQLConnectionHelper(c).ExecuteNonQuery(QStringLiteral("DELETE FROM LOG"));
    // The three rows fall at 10:00:05, 10:03:25 and 10:06:45, so they have distinct moments within
    // one hour.
    const QDateTime t0(QDate(2026, 12, 17), QTime(10, 0, 5));
    logInserir(c, QStringLiteral("L1"), t0, QStringLiteral("0001"), QStringLiteral(">"), QStringLiteral("P"));
    logInserir(c, QStringLiteral("L2"), t0.addSecs(200), QStringLiteral("0002"), QStringLiteral(">"),
               QStringLiteral("A"));
    // A row the server refuses (no action): the others are stored, nothing is deleted.
    logInserir(c, QStringLiteral("L3"), t0.addSecs(400), QStringLiteral("0003"), QStringLiteral(" "),
               QStringLiteral("D"));
    // One counter looks at the destination and the other at the source; together they show whether
    // a row was copied, kept or deleted.
    const auto contar = [this] { return scalar(QStringLiteral("SELECT COUNT(*) FROM AUTOMACAO_LOG")).toInt(); };
    const auto naOrigem = [&c] {
        return TSQLConnectionHelper(c).ExecuteScalar(QStringLiteral("SELECT COUNT(*) FROM LOG")).toInt();
    };
    {
        TImportadorAutomacaoTeste imp(message, *channel);
        try {
            imp.Importar();
            // Reached just when Importar returns normally, which would mean the refused row went
            // unreported.
            ADD_FAILURE() << "sem erro";
        } catch (const EError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Verifique os logs do sistema."));
        }
        // The count stays readable after the exception: L1 and L2 were stored although the run
        // ended in an error.
        EXPECT_EQ(imp.Gravados(), 2) << imp.Rastro.join(u'\n').toStdString();
        EXPECT_TRUE(imp.Rastro.filter(QStringLiteral("Erro ao conectar no Orbenta Automação \"127.0.0.1\"")).size()
                    == 1)
            << imp.Rastro.join(u'\n').toStdString();
        // "outra" is the second line of the down server's password, so this catches a password
        // that reaches the trace through the connection error.
        EXPECT_FALSE(imp.Rastro.join(u'\n').contains(QStringLiteral("outra")));
    }
    EXPECT_EQ(contar(), 2);
    // One refused row holds back the deletion of the whole batch, so L1 and L2 stay at the source
    // and are sent again next time.
    EXPECT_EQ(naOrigem(), 3);

    // Mended at the source and run again: the two stored rows are not stored twice; the rows
    // read are deleted, one logged after the read stays.
    TSQLConnectionHelper(c).ExecuteNonQuery(QStringLiteral("UPDATE LOG SET ACAO = '-' WHERE LOG_ID = ?"),
                                            {QStringLiteral("L3")});
    {
        TImportadorAutomacaoTeste imp(message, *channel);
        // The down server is still in the list, yet this run must not throw: an unreachable server
        // is traced, while the refused row is what made the first run fail.
        imp.Importar();
        // L1, L2 and L3 are all sent again, but just L3 is new, so the count is 1 and not 3.
        EXPECT_EQ(imp.Gravados(), 1);
    }
    EXPECT_EQ(contar(), 3);
    EXPECT_EQ(naOrigem(), 0);
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT CANAL FROM AUTOMACAO_LOG WHERE LOG_ID = 'L2' AND EMPRESA_ID = ? AND MAQUINA = '127.0.0.1'"),
               {companyId})
            .toString(),
        QStringLiteral("A"));
    // HORA holds the hour of HORARIO: 10:00:05 gives 10.
    EXPECT_EQ(scalar(QStringLiteral("SELECT HORA FROM AUTOMACAO_LOG WHERE LOG_ID = 'L1'")).toInt(), 10);
    // Matching the exact moment shows that the seconds survive the trip, and a second copy of L1
    // would make this 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AUTOMACAO_LOG WHERE HORARIO = ?"), {t0}).toInt(), 1);

    // Nothing left: no call.
    TImportadorAutomacaoTeste vazio(message, *channel);
    vazio.Importar();
    EXPECT_TRUE(vazio.Rastro.contains(QStringLiteral("Nada para enviar")));
}

// A row without a moment, or with one no calendar holds, is refused with its machine, its id and
// the reason; the sound rows of the call are stored.
TEST_F(OrbentaAutomacaoLogTest, RowsWithImpossibleMomentsAreRefusedByName)
{
    // Calls the operation directly, so the test can send rows with moments of its own making
    // without going through a source table.
    class TProxy : public TRpcProxy
    {
    public:
        using TRpcProxy::TRpcProxy;
        QString interfaceName() const override { return QStringLiteral("MusicalService"); }
        TRpcParams chamar(const TRpcParams &in) const { return call(QStringLiteral("ImportarLogAutomacao"), in); }
    };
    const auto linha = [](const char *id, const QCborValue &horario) {
        QCborMap m{{QStringLiteral("LOG_ID"), QString::fromLatin1(id)},
                   {QStringLiteral("MAQUINA"), QStringLiteral("ar1")},
                   {QStringLiteral("ACAO"), QStringLiteral(">")},
                   {QStringLiteral("CANAL"), QStringLiteral("P")},
                   {QStringLiteral("ARQUIVO"), QStringLiteral("0001")}};
        // An undefined value leaves the key out altogether, which is how the row "nada" comes to
        // have no HORARIO.
        if (!horario.isUndefined())
            m.insert(QStringLiteral("HORARIO"), horario);
        return QCborValue(m);
    };
    // Not a number is a legal double, so it travels as a date value and has to be caught on the
    // server.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TRpcParams in;
    in.add(QStringLiteral("Registros"),
           QCborValue(QCborArray{
               linha("ok", RpcValue::fromDateTime(TDateTime::compose(QDate(2026, 12, 17), QTime(10, 0)))),
               linha("nan", RpcValue::fromDateTime(TDateTime(nan))),
               linha("ano", RpcValue::fromDateTime(TDateTime(TDateTime::fromDate(QDate(9999, 12, 31)).value() + 1))),
               linha("nada", QCborValue())}));
    const TRpcParams r = TProxy(message, *channel, NevraLibrary::LibraryName).chamar(in);
    // Four rows go in: one is stored and three are refused, so no row is lost without being
    // counted.
    EXPECT_EQ(r.asInteger(QStringLiteral("Gravados")), 1);
    EXPECT_EQ(r.asInteger(QStringLiteral("Recusados")), 3);
    const QCborArray erros = r.value(QStringLiteral("Erros")).toArray();
    ASSERT_EQ(erros.size(), 3) << QCborValue(erros).toDiagnosticNotation().toStdString();
    // Both rows carry a HORARIO that can't be used: "nan" is no number, and "ano" is the day after
    // 31 December 9999. They share one reason, unlike the row without the key.
    for (const char *id : {"nan", "ano"})
        EXPECT_TRUE(erros.contains(QStringLiteral("ar1 %1: horário inválido").arg(QString::fromLatin1(id)))) << id;
    EXPECT_TRUE(erros.contains(QStringLiteral("ar1 nada: sem horário")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AUTOMACAO_LOG")).toInt(), 1);
}

TEST_F(OrbentaAutomacaoLogTest, ImportRefusesASessionWithoutCompanyAndTheConsultListsTheCompanysRows)
{
    // A call without a session is refused.
    TRpcMessage estranha;
    TRpcParams in;
    in.add(QStringLiteral("Registros"), QCborValue(QCborArray{}));
    class TProxy : public TRpcProxy
    {
    public:
        using TRpcProxy::TRpcProxy;
        QString interfaceName() const override { return QStringLiteral("MusicalService"); }
        TRpcParams chamar(const TRpcParams &in) const { return call(QStringLiteral("ImportarLogAutomacao"), in); }
    };
    // This message never logged in. The batch is empty, so the refusal can't come from the content
    // of a row.
    EXPECT_THROW(TProxy(estranha, *channel, NevraLibrary::LibraryName).chamar(in), EError);
    // The same empty batch under a logged-in session is accepted and stores nothing.
    const TRpcParams r = TProxy(message, *channel, NevraLibrary::LibraryName).chamar(in);
    EXPECT_EQ(r.asInteger(QStringLiteral("Gravados")), 0);
    // Written straight to the table so the consult is tested apart from the import. DATA is the
    // day at midnight and HORA the hour, both matching HORARIO.
    TSqlQuery::exec(
        server->database(),
        QStringLiteral(
            "INSERT INTO AUTOMACAO_LOG (ID, EMPRESA_ID, MAQUINA, LOG_ID, HORARIO, DATA, HORA, ARQUIVO, ACAO, CANAL)"
            " VALUES ('{A}', ?, 'ar1', 'X1', ?, ?, 10, '0001', '>', 'P')"),
        {companyId, QDateTime(QDate(2026, 12, 17), QTime(10, 0)), QDateTime(QDate(2026, 12, 17), QTime(0, 0))});
    TQueryDataSet ds;
    ds.SetProvider(provider.get());
    ds.SetProviderName(QStringLiteral("dspOrbentaAutomacaoLog"));
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("MAQUINA")).AsString(), QStringLiteral("ar1"));
}
