#include "NevraClientConnection.h"

#include "AppInfo.h"
#include "Logging.h"
#include "ModuloAtual.h"
#include "ParamManager.h"

#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcTcpChannel.h"

#include <QSysInfo>

QString VersaoCliente()
{
    const QString v = AppInfo::version();
    return v.isEmpty() ? QStringLiteral("Não disponível!") : v;
}

TNevraClientConnection::TNevraClientConnection(QObject *parent) : TClientConnection(parent)
{
    // One minute without traffic takes the link for dead; the channel pings while idle.
    TLog::Instance().LogValue(QStringLiteral("SuperTcpChannel.IdleTimeoutMinutes"), 1);
    TLog::Instance().LogValue(QStringLiteral("SuperTcpChannel.ReconnectDelay"), 1000);
}

TNevraClientConnection::~TNevraClientConnection()
{
    // Here, while the product logout is still the one CallLogout runs.
    if (LoggedIn())
        LogOut();
}

std::unique_ptr<IAdminService> TNevraClientConnection::AdminService()
{
    return CoAdminService::Create(Message(), Channel());
}

std::unique_ptr<IAutomacaoService> TNevraClientConnection::AutomacaoService()
{
    return CoAutomacaoService::Create(Message(), Channel());
}

std::unique_ptr<IComercialService> TNevraClientConnection::ComercialService()
{
    return CoComercialService::Create(Message(), Channel());
}

std::unique_ptr<IComercialService_Async> TNevraClientConnection::ComercialServiceAsync()
{
    return CoComercialService_Async::Create(Message(), Channel());
}

std::unique_ptr<IFinanceiroService> TNevraClientConnection::FinanceiroService()
{
    return CoFinanceiroService::Create(Message(), Channel());
}

std::unique_ptr<IMusicalService> TNevraClientConnection::MusicalService()
{
    return CoMusicalService::Create(Message(), Channel());
}

std::unique_ptr<IOuvintesService> TNevraClientConnection::OuvintesService()
{
    return CoOuvintesService::Create(Message(), Channel());
}

std::unique_ptr<INevraLoginService> TNevraClientConnection::NevraLoginService()
{
    return CoNevraLoginService::Create(Message(), Channel());
}

void TNevraClientConnection::ServerLogin(const QString &userName, const QString &password)
{
    // Login2 makes the same checks as Login3 and also answers the user's rights and the
    // companies he may use in the module, which the start company is chosen from.
    auto user = std::make_unique<TUsuario>();
    bool newer = false;
    NevraLoginService()->Login2(userName, password, ModuloAtual(), QSysInfo::machineHostName(), VersaoCliente(), *user,
                                newer);
    GetParamManager().SetUserID(user->UserID);
    SetLoggedUser(std::move(user), newer);
}

void TNevraClientConnection::CallLogout()
{
    NevraLoginService()->Logout();
}

void TNevraClientConnection::Login(const QString &userName, const QString &password)
{
    TClientConnection::Login(userName, password);
    AdminService()->TrocarEmpresa(GetParamManager().CompanyID());
}

#include "moc_NevraClientConnection.cpp"
