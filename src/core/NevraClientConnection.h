#pragma once

// The product connection the program creates: the product login (user, password, the running
// module, the computer's name, the client version), which answers the user with his rights and
// the companies he may use in the module, and after every login and re-login the switch of the
// server session to the current company.
//
//   TNevraClientConnection conn;
//   conn.Login("maria", senha);                  // then AdminService()->TrocarEmpresa(CompanyID)

#include "ClientConnection.h"

class IAdminService;
class IAutomacaoService;
class IComercialService;
class IComercialService_Async;
class IFinanceiroService;
class IMusicalService;
class INevraLoginService;
class IOuvintesService;

class TNevraClientConnection : public TClientConnection
{
    Q_OBJECT

public:
    explicit TNevraClientConnection(QObject *parent = nullptr);
    ~TNevraClientConnection() override;

    // Every accessor builds a new proxy on the connection's message and active channel.
    std::unique_ptr<IAdminService> AdminService();
    std::unique_ptr<IAutomacaoService> AutomacaoService();
    std::unique_ptr<IComercialService> ComercialService();
    std::unique_ptr<IComercialService_Async> ComercialServiceAsync();
    std::unique_ptr<IFinanceiroService> FinanceiroService();
    std::unique_ptr<IMusicalService> MusicalService();
    std::unique_ptr<IOuvintesService> OuvintesService();
    std::unique_ptr<INevraLoginService> NevraLoginService();

    // The inherited login, then the server session back on the current company (empty before
    // the first choice).
    void Login(const QString &userName, const QString &password) override;

protected:
    void ServerLogin(const QString &userName, const QString &password) override;
    void CallLogout() override;
};

// The version text sent with the login ("Não disponível!" when the program has none).
QString VersaoCliente();
