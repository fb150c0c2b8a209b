#pragma once

// One running server: its database, context and services, the timer that expires idle
// sessions and the one that gives back freed memory (TMemoryTrim). The executable makes one for "serve"; tests and the client's in-process channel
// make one on a temporary SQLite file with inProcess() and reach it over TRpcLocalChannel
// on rpc().
//
//   auto server = TServerInstance::inProcess(dir.filePath("t.db"), "s3nh@");
//   server->login().login(request);

#include "AdminService.h"
#include "DataSnapService.h"
#include "Database.h"
#include "DownloadService.h"
#include "LoginService.h"
#include "MemoryTrim.h"
#include "ProviderService.h"
#include "Providers.h"
#include "ServerContext.h"
#include "ServerSetup.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <memory>

class TChangeRelay;
class TRemoteServices;
class TRpcServer;
class TRpcTcpListener;

class TServerInstance : public QObject
{
    Q_OBJECT

public:
    // Opens an initialised database (EDatabaseError otherwise).
    TServerInstance(const TDatabaseUrl &url, TServerOptions options, QObject *parent = nullptr);
    ~TServerInstance() override;

    // Initialises (when needed) and opens a server on a SQLite file, with the administrator
    // "admin" holding adminPassword; password hashing at the library's minimum cost.
    static std::unique_ptr<TServerInstance> inProcess(const QString &sqlitePath, const QString &adminPassword,
                                                      TServerOptions options = testOptions());
    // The same on any database URL (the PostgreSQL run of the server tests).
    static std::unique_ptr<TServerInstance> initialised(const TDatabaseUrl &url, const QString &adminPassword,
                                                        TServerOptions options);
    static TServerOptions testOptions();
    // Has the process keep the memory of freed large answers for the next ones instead of
    // giving it back to the system each time: every fresh page costs a fault, and a packet of
    // 100 000 rows passes through several buffers of its size. orbenta-server calls it at start.
    // What is kept beyond TMemoryTrim::KeptFreeLimit goes back to the system (the instance's
    // trim timer).
    static void keepFreedMemory();

    TDatabase &database() { return *m_db; }
    TServerContext &context() { return *m_context; }
    TLoginService &login() { return *m_login; }
    TAdminService &admin() { return *m_admin; }
    TDataSnapService &dataSnap() { return *m_dataSnap; }
    TDownloadService &download() { return *m_download; }
    TProviderService &providers() { return *m_providers; }
    const TProviderRegistry &providerRegistry() const { return m_registry; }
    // For providers of a program's own (benchmarks), added before any client connects.
    TProviderRegistry &providerRegistry() { return m_registry; }
    // The remote-call server all services are registered on; TRpcLocalChannel attaches here.
    TRpcServer &rpc() { return *m_rpc; }

    // Starts the TCP listener (TLS when both files are given); throws EError with the reason.
    void listen(const QHostAddress &address, quint16 port, const QString &tlsCertFile = {},
                const QString &tlsKeyFile = {});
    quint16 serverPort() const;
    // The relay of table-change events between the servers of one PostgreSQL database; none
    // on SQLite.
    TChangeRelay *changeRelay() { return m_relay.get(); }

private:
    std::unique_ptr<TDatabase> m_db;
    std::unique_ptr<TServerContext> m_context;
    std::unique_ptr<TLoginService> m_login;
    std::unique_ptr<TAdminService> m_admin;
    std::unique_ptr<TDataSnapService> m_dataSnap;
    std::unique_ptr<TDownloadService> m_download;
    TProviderRegistry m_registry;
    std::unique_ptr<TProviderService> m_providers;
    std::unique_ptr<TRpcServer> m_rpc;
    std::unique_ptr<TRemoteServices> m_remote;
    std::unique_ptr<TRpcTcpListener> m_listener;
    std::unique_ptr<TChangeRelay> m_relay;
    QTimer m_expiry;
    TMemoryTrim m_trim;
    QTimer m_trimTimer; // twice a second: m_trim.check()
};
