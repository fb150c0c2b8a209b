#pragma once

// A server-side service checked against the declaration table: it accepts only operations the
// interface declares, refuses a request whose in parameters are missing or of another type (a
// fault of class ERpcProtocolError), and answers with exactly the declared "Result" and out
// parameters (those a handler leaves unset go back empty). The server writes its services on it.
//
//   auto admin = std::make_shared<TDeclaredService>(NevraLibrary::LibraryName, "AdminService");
//   admin->addOperation("Ping", [&](TRpcCall &call) { sessions.touch(call.clientId()); });
//   server.registerService(admin->library(), admin->interfaceName(), admin);

#include "RemoteDeclarations.h"

#include "rpc/RpcServer.h"

class TDeclaredService : public TRpcService
{
public:
    // ERpcError when the library declares no such interface.
    TDeclaredService(const QString &library, const QString &interfaceName);

    const TRemoteInterface &declaration() const { return *m_declaration; }
    const QString &library() const { return m_declaration->library; }
    const QString &interfaceName() const { return m_declaration->interfaceName; }

    // EAssertionFailed for an operation the interface does not declare.
    void addOperation(const QString &name, Handler handler);
    void invoke(TRpcCall &call) override;

    // The check of one request's in parameters; ERpcProtocolError names the first wrong one.
    static void checkRequest(const TRemoteOperation &operation, const TRpcParams &in);

private:
    const TRemoteInterface *m_declaration;
};
