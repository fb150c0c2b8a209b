#pragma once

// A client of the benchmark's server over loopback TCP, logged in as the administrator in the
// given module: the channel, its message and the data road the client data sets read through.
// Over the channel the session is bound to the connection it logged in on.

#include "core/RemoteDataSetProvider.h"
#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcMessage.h"
#include "rpc/RpcTcpChannel.h"
#include "server/ServerInstance.h"

#include <memory>

struct TLoopbackClient
{
    TRpcMessage message;
    std::unique_ptr<TRpcTcpChannel> channel;
    std::unique_ptr<TRemoteDataSetProvider> provider;

    TLoopbackClient(TServerInstance &server, const QString &adminPassword, int modulo)
    {
        TRpcTcpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = server.serverPort();
        channel = std::make_unique<TRpcTcpChannel>(s);
        TUsuario user;
        bool newer = false;
        CoNevraLoginService::Create(message, *channel)
            ->Login2(QStringLiteral("admin"), adminPassword, modulo, QStringLiteral("BENCH"), QStringLiteral("0.1.0"),
                     user, newer);
        provider = std::make_unique<TRemoteDataSetProvider>(message, *channel);
    }
};
