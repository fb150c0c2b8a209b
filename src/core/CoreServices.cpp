#include "CoreServices.h"

#include "AppRegistry.h"
#include "ApplyUpdates.h"
#include "CustomDM.h"
#include "DataSetParams.h"
#include "DmLogClient.h"
#include "LookupData.h"
#include "ParamManager.h"
#include "Refresher.h"
#include "RemoteDataSetProvider.h"

TCoreServices::TCoreServices(TRpcMessage &message, ChannelGetter channel, TParamManager &params, TRefresher &refresher)
    : m_params(params)
    , m_provider(std::make_unique<TRemoteDataSetProvider>(message, std::move(channel)))
    , m_applyCDS(std::make_shared<TApplyCDS>(*m_provider))
    , m_servicosAnteriores(std::make_unique<TDataSetServices>(TQueryDataSet::Services()))
{
    TCustomDM::SetDefaultProvider(m_provider.get());
    TAppRegistry::Instance().AddInterface<IClientConnection>(m_applyCDS, true);
    LigarServicosDosDataSets();
    // A table read under an earlier link is not this session's.
    m_params.CloseRemote();
    GetLookup().SetRefresher({[&refresher](TCustomDM *dm) { refresher.RegisterModule(dm); },
                              [&refresher](TCustomDM *dm) { refresher.UnregisterModule(dm); }});
}

TCoreServices::TCoreServices(TRpcMessage &message, ChannelGetter channel)
    : TCoreServices(message, std::move(channel), GetParamManager(), TRefresher::Instance())
{
    m_refresherDoPrograma = true;
}

TCoreServices::~TCoreServices()
{
    // The shared lookups read through this session's connection: the next session makes its own.
    GetLookup().LiberarInstancias();
    if (!m_refresherDoPrograma)
        GetLookup().SetRefresher({});
    m_params.CloseRemote();
    TQueryDataSet::SetServices(*m_servicosAnteriores);
    TAppRegistry::Instance().Remove(IClientConnection::IID);
    if (TCustomDM::DefaultProvider() == m_provider.get())
        TCustomDM::SetDefaultProvider(nullptr);
}

void TCoreServices::RegistrarClasses(TParamManager &params)
{
    TAppRegistry::Instance().Add(TDmLogClient::staticMetaObject);
    // The server table through the data modules' default provider, made on the first read.
    params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
}
