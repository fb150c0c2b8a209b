#pragma once

// The client data road against the real orbenta-server in the same process, on a temporary
// SQLite file: a session of the administrator over the in-process channel, the program's core
// services (remote provider, one-call save, data modules bound to it), and a watch on the
// server's DataSnapService that counts ApplyDeltas calls and can drop the client's channel
// right after the server committed, before its answer leaves.
//
// TEmpresaDM is a company with two details: its music models ("dspModelo", unique description
// per company, a foreign key to the company) and its settings rows ("dspParam").

#include "core/CoreServices.h"
#include "core/CustomDM.h"
#include "core/ParamManager.h"
#include "core/Refresher.h"

#include "server/Database.h"
#include "server/ServerInstance.h"
#include "../common/TestLogin.h"

#include "data/SQLUtils.h"
#include "remote/LibROProxies.h"
#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcServer.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

class TEmpresaDM : public TCustomDM
{
public:
    explicit TEmpresaDM(QObject *owner = nullptr) : TCustomDM(owner)
    {
        cdsEmpresa = &AddDataSet(QStringLiteral("cdsEmpresa"), QStringLiteral("dspEmpresas"));
        cdsEmpresa->AddField(QStringLiteral("CODIGO"), TFieldType::ftFixedChar, 38);
        cdsEmpresa->AddField(QStringLiteral("NOME"), TFieldType::ftString, 50);
        cdsEmpresa->AddField(QStringLiteral("ATIVA"), TFieldType::ftFixedChar, 1);
        cdsEmpresa->SetPKField(QStringLiteral("CODIGO"));

        cdsModelo = &AddDataSet(QStringLiteral("cdsModelo"), QStringLiteral("dspModelo"));
        cdsModelo->AddField(QStringLiteral("CODIGO"), TFieldType::ftFixedChar, 38);
        cdsModelo->AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftFixedChar, 38);
        cdsModelo->AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 50);
        cdsModelo->SetPKField(QStringLiteral("CODIGO"));

        cdsParam = &AddDataSet(QStringLiteral("cdsParam"), QStringLiteral("dspParam"));
        for (const char *key : {"NOME", "EMPRESA_ID", "USUARIO_ID"})
            cdsParam->AddField(QString::fromLatin1(key), TFieldType::ftString, 38).SetInKey(true);
        cdsParam->AddField(QStringLiteral("VALOR"), TFieldType::ftString, 1000);

        cdsEmpresa->AddDetail(*cdsModelo, &cdsModelo->FieldByName(QStringLiteral("EMPRESA_ID")));
        cdsEmpresa->AddDetail(*cdsParam, &cdsParam->FieldByName(QStringLiteral("EMPRESA_ID")));
        SetDataSet(cdsEmpresa);
    }

    int Pendentes() const { return cdsEmpresa->ChangeCount() + cdsModelo->ChangeCount() + cdsParam->ChangeCount(); }

    TQueryDataSet *cdsEmpresa = nullptr;
    TQueryDataSet *cdsModelo = nullptr;
    TQueryDataSet *cdsParam = nullptr;
};

// A desktop keyring in memory.
struct TMemorySecrets : ISecretStore
{
    QMap<QString, QString> secrets;
    std::optional<QString> ReadSecret(const QString &key) override
    {
        return secrets.contains(key) ? std::optional<QString>(secrets.value(key)) : std::nullopt;
    }
    bool WriteSecret(const QString &key, const QString &value) override
    {
        secrets.insert(key, value);
        return true;
    }
    void DeleteSecret(const QString &key) override { secrets.remove(key); }
};

// Counts ApplyDeltas and drops the client's channel after the server handled one.
class TApplyWatch : public IRpcService
{
public:
    explicit TApplyWatch(std::shared_ptr<IRpcService> inner) : m_inner(std::move(inner)) {}

    void invoke(TRpcCall &call) override
    {
        const bool apply = call.operation() == u"ApplyDeltas";
        if (apply)
            ++applyCalls;
        m_inner->invoke(call);
        if (apply && drops > 0) {
            --drops;
            client->deactivate();
        }
    }

    std::atomic<int> applyCalls{0};
    std::atomic<int> drops{0};
    TRpcChannel *client = nullptr;

private:
    std::shared_ptr<IRpcService> m_inner;
};

class ServerRoadFixture : public ::testing::Test
{
public:
    static inline const QString AdminPassword = QStringLiteral("adm1n-s3nha");

    void SetUp() override
    {
        static const bool dialeto = [] {
            TSQLUtils::Uninstall();
            TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
            return true;
        }();
        (void)dialeto;
        companyId = scalar(QStringLiteral("SELECT CODIGO FROM EMPRESAS")).toString().trimmed();
        ASSERT_EQ(companyId.size(), 38);
        const QString secret =
            testLogin(channel, message, QStringLiteral("admin"), AdminPassword, 8, QStringLiteral(ORBENTA_VERSION));
        // As the client connection does: a new connection (after a drop) rejoins the session.
        channel.setLoginNeededHandler([this, secret](const EError &, bool &retry) {
            TRpcMessage copy = message.copy();
            retry = CoLoginService::Create(copy, channel)->Reconectar(secret);
        });
        server->admin().trocarEmpresa(message.clientId(), companyId);
        adminId = userId(QStringLiteral("admin"));

        auto inner = server->rpc().service(QStringLiteral("LibRO"), QStringLiteral("DataSnapService"));
        ASSERT_TRUE(inner);
        watch = std::make_shared<TApplyWatch>(inner);
        watch->client = &channel;
        server->rpc().registerService(QStringLiteral("LibRO"), QStringLiteral("DataSnapService"), watch);

        params.SetUserID(adminId);
        params.SetCompanyID(companyId);
        TCoreServices::RegistrarClasses(params);
        core = std::make_unique<TCoreServices>(
            message, [this] { return &channel; }, params, refresher);
    }

    void TearDown() override
    {
        core.reset();
        server->rpc().waitForDone();
    }

    QString userId(const QString &name)
    {
        return scalar(QStringLiteral("SELECT CODIGO FROM USUARIOS WHERE NOME = ?"), {name}).toString().trimmed();
    }

    // One value of the database, read behind the client's back.
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return TSqlQuery::scalar(server->database(), sql, values);
    }

    void openEmpresa(TEmpresaDM &dm)
    {
        dm.cdsEmpresa->Open();
        ASSERT_TRUE(dm.cdsEmpresa->Locate(QStringLiteral("CODIGO"), TVariant(companyId)));
        dm.cdsModelo->Open();
        dm.cdsParam->Open();
    }

    void addModelo(TEmpresaDM &dm, const QString &descricao)
    {
        dm.cdsModelo->Append();
        dm.cdsModelo->FieldByName(QStringLiteral("EMPRESA_ID")).SetAsString(companyId);
        dm.cdsModelo->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(descricao);
        dm.cdsModelo->Post();
    }

    // Public, so that the cases of a table can arrange their data with them.
    QTemporaryDir dir;
    std::unique_ptr<TServerInstance> server;
    QString companyId;
    QString adminId;
    TRpcMessage message;
    TRpcLocalChannel channel{serverRpc()};
    std::shared_ptr<TApplyWatch> watch;
    TParamManager params;
    TRefresher refresher;
    std::unique_ptr<TCoreServices> core;

private:
    // The channel is a member made before SetUp runs, so the server is made first here.
    TRpcServer &serverRpc()
    {
        server = TServerInstance::inProcess(dir.filePath(QStringLiteral("orbenta.db")), AdminPassword);
        return server->rpc();
    }
};
