#pragma once

// The real orbenta-server in the same process, on a temporary SQLite file, for the screen
// tests: the test adds its own tables and providers before anybody connects, a user logs in
// (the administrator by default) and switches to the company the server was initialised with,
// and the client data sets reach the server through a TRemoteDataSetProvider over the
// in-process channel. ApplyDeltas calls are counted on the server's side.
//
//   TServidorDeTeste servidor([](TServerInstance &s) { /* CREATE TABLE, providerRegistry().add */ });
//   servidor.Entrar();
//   TCustomDM::SetDefaultProvider(&servidor.Provider());

#include "core/RemoteDataSetProvider.h"
#include "data/SQLUtils.h"
#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcServer.h"
#include "server/Database.h"
#include "server/ServerInstance.h"
#include "server/UserStore.h"
#include "../common/TestLogin.h"

#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

class TServidorDeTeste
{
public:
    static inline const QString SenhaAdmin = QStringLiteral("adm1n-t3ste");

    explicit TServidorDeTeste(const std::function<void(TServerInstance &)> &preparar = {})
    {
        // The client's dialect, unless the test program installed it already.
        try {
            GetSQLUtils();
        } catch (const EError &) {
            TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
        }
        m_server = TServerInstance::inProcess(m_dir.filePath(QStringLiteral("orbenta.db")), SenhaAdmin);
        if (preparar)
            preparar(*m_server);
        Empresa = Escalar(QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed();
        auto inner = m_server->rpc().service(QStringLiteral("LibRO"), QStringLiteral("DataSnapService"));
        m_contador = std::make_shared<TContadorApply>(inner);
        m_server->rpc().registerService(QStringLiteral("LibRO"), QStringLiteral("DataSnapService"), m_contador);
        m_channel = std::make_unique<TRpcLocalChannel>(m_server->rpc());
        m_provider = std::make_unique<TRemoteDataSetProvider>(m_message, *m_channel);
    }

    ~TServidorDeTeste()
    {
        m_provider.reset();
        m_channel.reset();
        m_server->rpc().waitForDone();
    }

    // Logs in through the product login and switches to the company; the data sets of this
    // object's provider then run as that user.
    void Entrar(const QString &usuario = QStringLiteral("admin"), const QString &senha = SenhaAdmin)
    {
        testLogin(*m_channel, m_message, usuario, senha, 2, QStringLiteral(ORBENTA_VERSION));
        m_server->admin().trocarEmpresa(m_message.clientId(), Empresa);
    }

    // A user in a group of his own holding these rights in the company.
    void CriarUsuario(const QString &nome, const QString &senha, const QList<int> &direitos)
    {
        TUserStore store(m_server->database());
        const QString user = store.createUser(nome, nome, m_server->context().hasher().hash(senha));
        const QString group = store.createGroup(QStringLiteral("Grupo ") + nome, false);
        store.addMember(user, group);
        for (int d : direitos)
            store.grantRight(group, Empresa, d);
    }

    QVariant Escalar(const QString &sql, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(m_server->database(), sql, values);
    }
    void Executar(const QString &sql, const QVariantList &values = {})
    {
        TSqlQuery::exec(m_server->database(), sql, values);
    }

    TServerInstance &Servidor() { return *m_server; }
    TRemoteDataSetProvider &Provider() { return *m_provider; }
    // The logged-in message and its channel, for calls beside the data sets.
    TRpcLocalChannel &Canal() { return *m_channel; }
    TRpcMessage &Mensagem() { return m_message; }
    int ChamadasApply() const { return m_contador->chamadas; }
    int ChamadasGetRecords() const { return m_contador->leituras; }
    QString Empresa;

private:
    class TContadorApply : public IRpcService
    {
    public:
        explicit TContadorApply(std::shared_ptr<IRpcService> inner) : m_inner(std::move(inner)) {}
        void invoke(TRpcCall &call) override
        {
            if (call.operation() == u"ApplyDeltas")
                ++chamadas;
            if (call.operation() == u"AS_GetRecords")
                ++leituras;
            m_inner->invoke(call);
        }
        std::atomic<int> chamadas{0};
        std::atomic<int> leituras{0};

    private:
        std::shared_ptr<IRpcService> m_inner;
    };

    QTemporaryDir m_dir;
    std::unique_ptr<TServerInstance> m_server;
    std::shared_ptr<TContadorApply> m_contador;
    TRpcMessage m_message;
    std::unique_ptr<TRpcLocalChannel> m_channel;
    std::unique_ptr<TRemoteDataSetProvider> m_provider;
};
