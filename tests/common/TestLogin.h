#pragma once

// A login through a test server's own login service, as the program on the test computer
// "PC-TESTE" would log in; the new session's client id.
//
//   const QString client = testLogin(*server, "admin", password, 8, "0.1.0");

#include "server/ServerInstance.h"

#include "base/Guid.h"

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
