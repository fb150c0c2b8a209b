#include "RemoteServices.h"

#include "ServerFaults.h"
#include "ServerInstance.h"

#include "rpc/RpcServer.h"

#include <QCborArray>

namespace {

const QString kLibRO = QStringLiteral("LibRO");
const QString kNevra = QStringLiteral("NevraLibrary");

QCborValue str(const QString &s)
{
    return RpcValue::fromString(s);
}

// Login, Login2 and the product Login have no way to tell the client about a new version:
// an outdated client gets the fault instead.
void requireCurrentClient(const TLoginResult &result)
{
    if (result.newVersionAvailable)
        throw ServerFaults::EClientOutdated(
            QStringLiteral("Aplicativo desatualizado: instale a versão nova antes de entrar."));
}

} // namespace

TRemoteServices::TRemoteServices(TRpcServer &rpc, TServerInstance &server)
    : m_rpc(rpc)
    , m_server(server)
{
    registerLibRO();
    registerNevraLibrary();
    m_server.context().setEventPusher(this);
}

TRemoteServices::~TRemoteServices()
{
    m_server.context().setEventPusher(nullptr);
}

void TRemoteServices::refreshDataTable(const QString &clientId, const QString &providerName, const QString &senderId)
{
    TRpcParams params;
    params.add(QStringLiteral("ProviderName"), str(providerName));
    params.add(QStringLiteral("SenderID"), str(senderId));
    m_rpc.pushEvent(clientId, TRpcPacket::event(kLibRO, QStringLiteral("Events"), QStringLiteral("RefreshDataTable"), params));
}

QCborMap TRemoteServices::userInfoRecord(const TLoggedUser &user, bool withContato)
{
    QCborArray companies;
    for (const TCompanyRecord &c : user.availableCompanies) {
        QCborMap company;
        company.insert(QStringLiteral("CompanyID"), str(c.codigo));
        company.insert(QStringLiteral("CompanyName"), str(c.nome));
        companies.append(company);
    }
    QCborArray privileges;
    for (const TPrivilege &p : user.privileges) {
        QCborMap privilege;
        privilege.insert(QStringLiteral("CompanyID"), str(p.companyId));
        privilege.insert(QStringLiteral("PrivilegeID"), str(QString::number(p.rightCode)));
        privileges.append(privilege);
    }
    QCborMap r;
    r.insert(QStringLiteral("AvailableCompanies"), companies);
    r.insert(QStringLiteral("CompanyID"), str(user.companyId));
    r.insert(QStringLiteral("CompanyName"), str(user.companyName));
    if (withContato)
        r.insert(QStringLiteral("ContatoID"), str(user.contatoId));
    r.insert(QStringLiteral("Email"), str(user.email));
    r.insert(QStringLiteral("FullAccess"), RpcValue::fromBoolean(user.fullAccess));
    r.insert(QStringLiteral("FullName"), str(user.fullName));
    r.insert(QStringLiteral("Privileges"), privileges);
    r.insert(QStringLiteral("SessionID"), str(user.sessionId));
    r.insert(QStringLiteral("UserID"), str(user.userId));
    return r;
}

void TRemoteServices::registerLibRO()
{
    TServerInstance &srv = m_server;

    auto baseLogin = [&srv](TRpcCall &call, bool withMac) {
        TLoginRequest r;
        r.clientId = call.clientId();
        r.userName = call.in().asString(QStringLiteral("UserName"));
        r.password = call.in().asString(QStringLiteral("Password"));
        r.clientVersion = call.in().asString(QStringLiteral("ClientVersion"));
        if (withMac)
            r.computer = call.in().asString(QStringLiteral("MacAddress"));
        return srv.login().login(r);
    };
    auto login = std::make_shared<TRpcService>();
    login->addOperation(QStringLiteral("Login"), [baseLogin](TRpcCall &call) {
        const TLoginResult r = baseLogin(call, false);
        requireCurrentClient(r);
        call.setOut(QStringLiteral("LoggedUser"), userInfoRecord(r.user, false));
    });
    login->addOperation(QStringLiteral("Login2"), [baseLogin](TRpcCall &call) {
        const TLoginResult r = baseLogin(call, true);
        requireCurrentClient(r);
        call.setOut(QStringLiteral("LoggedUser"), userInfoRecord(r.user, false));
    });
    login->addOperation(QStringLiteral("Login3"), [baseLogin](TRpcCall &call) {
        const TLoginResult r = baseLogin(call, true);
        call.setOut(QStringLiteral("LoggedUser"), userInfoRecord(r.user, false));
        call.setOut(QStringLiteral("NewVersionAvailable"), RpcValue::fromBoolean(r.newVersionAvailable));
    });
    login->addOperation(QStringLiteral("Logout"), [&srv](TRpcCall &call) { srv.login().logout(call.clientId()); });
    login->addOperation(QStringLiteral("InformacoesServidor"),
                        [&srv](TRpcCall &call) { call.setResult(str(srv.login().informacoesServidor())); });
    m_rpc.registerService(kLibRO, QStringLiteral("LoginService"), login);

    auto dataSnap = std::make_shared<TRpcService>();
    dataSnap->addOperation(QStringLiteral("GerarLog"), [&srv](TRpcCall &call) {
        srv.dataSnap().gerarLog(call.clientId(), call.in().asString(QStringLiteral("ID")),
                                call.in().asString(QStringLiteral("MensagemLog")));
    });
    dataSnap->addOperation(QStringLiteral("GetGeneratorValue"), [&srv](TRpcCall &call) {
        call.setResult(RpcValue::fromInteger(
            srv.dataSnap().getGeneratorValue(call.clientId(), call.in().asString(QStringLiteral("GeneratorName")))));
    });
    dataSnap->addOperation(QStringLiteral("ExecuteSQL"), [&srv](TRpcCall &call) {
        srv.dataSnap().executeSQL(call.clientId(), QString());
    });
    dataSnap->addOperation(QStringLiteral("GetServerDateTime"), [&srv](TRpcCall &call) {
        call.setResult(RpcValue::fromDateTime(srv.dataSnap().getServerDateTime(call.clientId())));
    });
    dataSnap->addOperation(QStringLiteral("GetDatabaseDateTime"), [&srv](TRpcCall &call) {
        call.setResult(RpcValue::fromDateTime(srv.dataSnap().getDatabaseDateTime(call.clientId())));
    });
    dataSnap->addOperation(QStringLiteral("DisableNotifications"),
                           [&srv](TRpcCall &call) { srv.dataSnap().disableNotifications(call.clientId()); });
    dataSnap->addOperation(QStringLiteral("EnableNotifications"),
                           [&srv](TRpcCall &call) { srv.dataSnap().enableNotifications(call.clientId()); });
    m_rpc.registerService(kLibRO, QStringLiteral("DataSnapService"), dataSnap);

    auto download = std::make_shared<TRpcService>();
    download->addOperation(QStringLiteral("Update"), [&srv](TRpcCall &call) {
        const TDownloadChunk c = srv.download().update(call.clientId(), call.in().asInteger(QStringLiteral("Sequence")));
        call.setOut(QStringLiteral("FileData"), RpcValue::fromBinary(c.data));
        call.setOut(QStringLiteral("FileSize"), RpcValue::fromInt64(c.fileSize));
    });
    download->addOperation(QStringLiteral("Backup"), [&srv](TRpcCall &call) {
        const TDownloadChunk c = srv.download().backup(call.clientId(), call.in().asInt64(QStringLiteral("Sequence")));
        call.setResult(RpcValue::fromBoolean(true));
        call.setOut(QStringLiteral("FilaData"), RpcValue::fromBinary(c.data));
        call.setOut(QStringLiteral("FileSize"), RpcValue::fromInt64(c.fileSize));
    });
    m_rpc.registerService(kLibRO, QStringLiteral("DownloadService"), download);
}

void TRemoteServices::registerNevraLibrary()
{
    TServerInstance &srv = m_server;

    auto productLogin = [&srv](TRpcCall &call) {
        TLoginRequest r;
        r.clientId = call.clientId();
        r.userName = call.in().asString(QStringLiteral("NomeUsuario"));
        r.password = call.in().asString(QStringLiteral("Senha"));
        r.module = call.in().asInteger(QStringLiteral("ModuloID"));
        r.computer = call.in().asString(QStringLiteral("NomeComputador"));
        r.clientVersion = call.in().asString(QStringLiteral("VersaoCliente"));
        // The base login has module 0; the product login always names one.
        if (r.module == 0)
            r.module = -1;
        return srv.login().login(r);
    };
    auto login = std::make_shared<TRpcService>();
    login->addOperation(QStringLiteral("Login"), [productLogin](TRpcCall &call) {
        const TLoginResult r = productLogin(call);
        requireCurrentClient(r);
        call.setOut(QStringLiteral("Usuario"), userInfoRecord(r.user, true));
    });
    login->addOperation(QStringLiteral("Login2"), [productLogin](TRpcCall &call) {
        const TLoginResult r = productLogin(call);
        call.setOut(QStringLiteral("Usuario"), userInfoRecord(r.user, true));
        call.setOut(QStringLiteral("NovaVersaoDisponivel"), RpcValue::fromBoolean(r.newVersionAvailable));
    });
    login->addOperation(QStringLiteral("Logout"), [&srv](TRpcCall &call) { srv.login().logout(call.clientId()); });
    login->addOperation(QStringLiteral("Login3"), [productLogin](TRpcCall &call) {
        const TLoginResult r = productLogin(call);
        call.setOut(QStringLiteral("UsuarioID"), str(r.user.userId));
        call.setOut(QStringLiteral("NovaVersaoDisponivel"), RpcValue::fromBoolean(r.newVersionAvailable));
    });
    m_rpc.registerService(kNevra, QStringLiteral("NevraLoginService"), login);

    auto admin = std::make_shared<TRpcService>();
    admin->addOperation(QStringLiteral("TrocarSenha"), [&srv](TRpcCall &call) {
        const TTrocarSenhaResult r = srv.admin().trocarSenha(call.clientId(), call.in().asString(QStringLiteral("SenhaAtual")),
                                                             call.in().asString(QStringLiteral("SenhaNova")));
        call.setResult(RpcValue::fromBoolean(r.ok));
        call.setOut(QStringLiteral("MensagemErro"), str(r.mensagemErro));
    });
    admin->addOperation(QStringLiteral("TrocarEmpresa"), [&srv](TRpcCall &call) {
        srv.admin().trocarEmpresa(call.clientId(), call.in().asString(QStringLiteral("EmpresaID")));
    });
    admin->addOperation(QStringLiteral("Ping"), [&srv](TRpcCall &call) { srv.admin().ping(call.clientId()); });
    admin->addOperation(QStringLiteral("IncluirUsuarioGrupo"), [&srv](TRpcCall &call) {
        srv.admin().incluirUsuarioGrupo(call.clientId(), call.in().asString(QStringLiteral("Usuario")),
                                        call.in().asString(QStringLiteral("Grupo")));
    });
    admin->addOperation(QStringLiteral("ExcluirUsuarioGrupo"), [&srv](TRpcCall &call) {
        srv.admin().excluirUsuarioGrupo(call.clientId(), call.in().asString(QStringLiteral("Usuario")),
                                        call.in().asString(QStringLiteral("Grupo")));
    });
    m_rpc.registerService(kNevra, QStringLiteral("AdminService"), admin);
}
