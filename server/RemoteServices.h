#pragma once

// The server's services on the remote-call layer: each operation of the two libraries that
// this server offers, its parameters read by name and its answer written in declaration order
// ("Result" first), handed to the plain service classes. Table-change events leave through
// the same TRpcServer as "Events"/"RefreshDataTable", to the connections bound to the session.
// Every operation but the login service's needs a session bound to the connection it came on
// (the call filter); a call naming another connection's session gets the session-unknown fault.
//
//   TRemoteServices remote(rpcServer, instance);   // registers everything on rpcServer

#include "ServerContext.h"

#include <QCborMap>
#include <QMetaObject>

class TRpcServer;
class TServerInstance;
struct TLoggedUser;

class TRemoteServices : public IEventPusher
{
public:
    TRemoteServices(TRpcServer &rpc, TServerInstance &server);
    ~TRemoteServices() override;

    void refreshDataTable(const QString &clientId, const QString &providerName, const QString &senderId) override;

    // The wire records TUserInfo and, with ContatoID, TUsuario: fields by name, in the
    // alphabetical order of the binary message.
    static QCborMap userInfoRecord(const TLoggedUser &user, bool withContato);

private:
    void registerLibRO();
    void registerNevraLibrary();
    // The data-set operations every service derived from IAppServer carries.
    void addAppServerOperations(class TRpcService &service);

    // The login service's operations, which run without a session.
    static bool opensSession(const class TRpcCall &call);

    TRpcServer &m_rpc;
    TServerInstance &m_server;
    QMetaObject::Connection m_peerDetached;
};
