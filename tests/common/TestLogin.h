#pragma once

// A login through a test server's own login service, as the program on the test computer
// "PC-TESTE" would log in; the new session's client id. A session is bound to the connection
// it logged in on, so a test that calls over a channel logs in over that channel (the second
// form), as the program does; the first form serves tests that call the services directly.
//
//   const QString client = testLogin(*server, "admin", password, 8, "0.1.0");
//   testLogin(channel, message, "admin", password, 8, "0.1.0");   // message takes the session

#include "server/ServerInstance.h"

#include "base/Guid.h"
#include "rpc/RpcChannel.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcValue.h"

inline QString testLogin(TServerInstance &server, const QString &user, const QString &password, int module,
                         const QString &clientVersion)
{
    TLoginRequest request;
    request.clientId = Guid::create();
    request.userName = user;
    request.password = password;
    request.clientVersion = clientVersion;
    request.computer = QStringLiteral("PC-TESTE");
    request.module = module;
    server.login().login(request);
    return request.clientId;
}

// The product login over the channel under a new client id, which message takes; returns the
// session's reconnection secret (the answer's SessionID).
inline QString testLogin(TRpcChannel &channel, TRpcMessage &message, const QString &user, const QString &password,
                         int module, const QString &clientVersion)
{
    message.setClientId(Guid::create());
    channel.activate();
    TRpcParams in;
    in.add(QStringLiteral("NomeUsuario"), RpcValue::fromString(user))
        .add(QStringLiteral("Senha"), RpcValue::fromString(password))
        .add(QStringLiteral("ModuloID"), RpcValue::fromInteger(module))
        .add(QStringLiteral("NomeComputador"), RpcValue::fromString(QStringLiteral("PC-TESTE")))
        .add(QStringLiteral("VersaoCliente"), RpcValue::fromString(clientVersion));
    const TRpcParams out = channel.call(message, QStringLiteral("NevraLibrary"), QStringLiteral("NevraLoginService"),
                                        QStringLiteral("Login2"), in);
    return out.asRecord(QStringLiteral("Usuario")).value(QStringLiteral("SessionID")).toString();
}
