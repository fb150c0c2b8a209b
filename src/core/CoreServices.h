#pragma once

// The services of the client core that need the server link. The program's start-up makes one
// TCoreServices once its connection exists and drops it before the connection ends:
// - the data road: a TRemoteDataSetProvider over the connection's message and active channel,
//   the provider every data module binds its data sets to, and the one-call save
//   (IClientConnection) that TQueryDataSet::ApplyUpdates finds in the service registry;
// - the settings' server table ("dspParam", TDataSetParams) as the parameter manager's remote
//   store, loaded on the first read after the login and read again when the server announces
//   a change of the table;
// - the shared lookups, registered with the refresher as they are made.
// RegistrarClasses registers, once at start-up, the classes other units make by class (the log
// module) and the parameter manager's remote store class.
//
//   TCoreServices::RegistrarClasses();
//   auto core = std::make_unique<TCoreServices>(conn.Message(), [&] { return &conn.Channel(); });

#include <functional>
#include <memory>

class TApplyCDS;
struct TDataSetServices;
class TParamManager;
class TRefresher;
class TRemoteDataSetProvider;
class TRpcChannel;
class TRpcMessage;

class TCoreServices
{
public:
    using ChannelGetter = std::function<TRpcChannel *()>;

    TCoreServices(TRpcMessage &message, ChannelGetter channel, TParamManager &params, TRefresher &refresher);
    // The program's parameter manager and refresher.
    TCoreServices(TRpcMessage &message, ChannelGetter channel);
    ~TCoreServices();
    TCoreServices(const TCoreServices &) = delete;
    TCoreServices &operator=(const TCoreServices &) = delete;

    static void RegistrarClasses(TParamManager &params);

    TRemoteDataSetProvider &Provider() const { return *m_provider; }

private:
    class TParametrosDoServidor;

    TParamManager &m_params;
    TRefresher &m_refresher;
    // The program's refresher outlives the session, so shared lookups made later still find it;
    // a refresher of the caller's is unlinked with these services.
    bool m_refresherDoPrograma = false;
    std::unique_ptr<TRemoteDataSetProvider> m_provider;
    std::shared_ptr<TApplyCDS> m_applyCDS;
    std::unique_ptr<TDataSetServices> m_servicosAnteriores;
    std::unique_ptr<TParametrosDoServidor> m_parametros;
};
