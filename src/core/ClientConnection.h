#pragma once

// The client's one connection to orbenta-server: the message (client id), the super-TCP channel
// or the in-process channel, the address file with its host failover, the login and the silent
// re-login of a session the server lost, the logout, the switch of remote requests that follows
// the channel, and the receiver of the server's table-change events (handed to the refresher).
//
//   TNevraClientConnection conn;                 // registers itself as TBaseClientConnection
//   conn.CarregarConfiguracao(TClientConnectionConfig::ClientConnectionIniFileName());
//   while (conn.TrySetNextHost()) conn.Login(user, password);
//
// TClientConnection speaks the base library's login; TNevraClientConnection, the class the
// program creates, the product login with the module and the company switch after it.

#include "ClientConnectionConfig.h"

#include "remote/LibRO.h"
#include "remote/LibROEvents.h"
#include "rpc/RpcMessage.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class EError;
class IDataSetProvider;
class TApplyCDS;
class TClientConnectionLink;
class TRemoteDataSetProvider;
class TRpcChannel;
class TRpcTcpChannel;
class TRpcLocalChannel;
class TRpcServer;
class TRefresher;
class IDataSnapService;

enum TChannelType { ctTcp, ctLocal };

class TClientConnection : public QObject, public IEvents
{
    Q_OBJECT

public:
    // The channel reported that the server needs a login; set retry to repeat the failed call.
    using LoginNeededHandler = std::function<void(const EError &fault, bool &retry)>;
    // The channel failed while a user is logged in (main thread only); set retry to connect again.
    using ErroConexaoHandler = std::function<void(const EError &error, bool &retry)>;

    explicit TClientConnection(QObject *parent = nullptr);
    ~TClientConnection() override;

    // The process-wide connection (the last one created, until it is destroyed).
    static TClientConnection *Current();

    void CarregarConfiguracao(const QString &path);
    bool TrySetNextHost();
    void ReorderHosts();
    const TClientConnectionConfig &Config() const { return m_config; }

    QString GetHost() const;
    void SetHost(const QString &host);
    void SetPort(int port);
    void SetTimeout(int ms);

    // ctLocal binds to the TRpcServer registered in TAppRegistry ("Servidor local não
    // suportado!" when there is none).
    void SetChannel(TChannelType type);
    TRpcChannel &Channel() const { return *m_channel; }
    TRpcMessage &Message() { return m_message; }
    QString ClientID() const { return m_message.clientId(); }

    virtual void Login(const QString &userName, const QString &password);
    // Ends the server session and takes the channel down; failures are swallowed.
    void LogOut();
    bool LoggedIn() const { return m_loggedIn; }
    bool NewVersionAvailable() const { return m_newVersionAvailable; }
    const QString &UserName() const { return m_userName; }
    const QString &Password() const { return m_password; }
    // After a password change, so that a later re-login uses the new one.
    void SetPassword(const QString &password) { m_password = password; }
    // The logged-in user as the last login answered (rights, companies, name).
    const TUserInfo &LoggedUser() const { return *m_user; }

    // Replaces the re-login with the kept credentials.
    void SetOnChannelLoginNeeded(LoginNeededHandler handler) { m_onLoginNeeded = std::move(handler); }
    void SetOnErroConexao(ErroConexaoHandler handler) { m_onErroConexao = std::move(handler); }

    // The data road of the client data sets over the active channel: records through the
    // data-set service, every save in one ApplyDeltas. The connection makes it the data modules'
    // default provider and registers the apply as IClientConnection and its link as IRemoteLink.
    IDataSetProvider &RemoteServer();
    // A provider that always goes through the current connection's RemoteServer (raises while
    // there is none), for objects that may outlive one connection (the settings' backend).
    static IDataSetProvider &CurrentRemoteServer();

    bool RequisicoesRemotasAtivadas() const { return m_requisicoesAtivadas; }
    void AtivarRequisicoesRemotas();
    void DesativarRequisicoesRemotas();
    void AtivarConexao();
    void DesativarConexao();

    // The events go to this refresher; the process-wide one when none is set.
    void SetRefresher(TRefresher *refresher) { m_refresher = refresher; }
    void RefreshDataTable(const QString &ProviderName, const QString &SenderID) override;
    // Further handlers of the server's table-change event, each run on its owner's thread
    // after the refresher has it; an owner's handler goes when the owner is destroyed.
    using EventHandler = std::function<void(const QString &providerName, const QString &senderId)>;
    void RegisterEventHandler(QObject *owner, EventHandler handler);
    void UnregisterEventHandler(QObject *owner);

    std::unique_ptr<IDataSnapService> DataSnapService();
    QString InformacoesServidor();

protected:
    virtual void ServerLogin(const QString &userName, const QString &password);
    virtual void CallLogout();
    void SetLoggedUser(std::unique_ptr<TUserInfo> user, bool newVersionAvailable);

private:
    void onConnected();
    void onDisconnected();
    void onFailure(const QString &reason);
    void registerServices();
    void unregisterServices();
    void handleLoginNeeded(TRpcChannel &channel, const EError &fault, bool &retry);
    void installLoginNeeded();
    // Joins the session of this client from a connection the server has not bound to it
    // (after a reconnect, or a worker's in-process channel) with the secret of the last login;
    // false when there is none or the server no longer knows the session. Any thread.
    bool resumeSession(TRpcChannel &channel);
    QString sessionSecret() const;
    void startEvents();
    void stopEvents();

    TRpcMessage m_message;
    std::unique_ptr<TRpcTcpChannel> m_tcp;
    std::unique_ptr<TRpcLocalChannel> m_local;
    TRpcChannel *m_channel = nullptr;
    TClientConnectionConfig m_config;
    std::unique_ptr<TUserInfo> m_user;
    QString m_userName;
    QString m_password;
    bool m_loggedIn = false;
    bool m_newVersionAvailable = false;
    bool m_requisicoesAtivadas = true;
    bool m_reconnect = false;
    bool m_eventsActive = false;
    mutable QMutex m_secretMutex;
    QString m_sessionSecret;
    LoginNeededHandler m_onLoginNeeded;
    ErroConexaoHandler m_onErroConexao;
    TRefresher *m_refresher = nullptr;
    std::vector<std::pair<QPointer<QObject>, EventHandler>> m_eventHandlers;
    std::unique_ptr<TRemoteDataSetProvider> m_provider;
    std::shared_ptr<TApplyCDS> m_applyCDS;
    TClientConnectionLink *m_link = nullptr;
};
