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
#include "Refreshable.h"

// The settings rows follow the server: a change of the table another workstation made (the
// server's "dspParam" change event) re-reads the loaded rows, as the refresher does for the
// open data sets, so a setting changed elsewhere is read without a restart.
class TCoreServices::TParametrosDoServidor : public IRefreshableModule, public IRefreshableDataSet
{
public:
    explicit TParametrosDoServidor(TParamManager &params) : m_params(params) {}
    QString ClassName() const override { return QStringLiteral("TParamManager"); }
    std::vector<IRefreshableDataSet *> RefreshableDataSets() override { return {this}; }
    bool RefreshPersonalizado(IRefreshableDataSet &) override { return false; }
    QString Name() const override { return QStringLiteral("cdsParam"); }
    QString ProviderName() const override { return QStringLiteral("dspParam"); }
    QStringList RefreshProviders() const override { return {}; }
    bool CanRefresh() const override { return true; }
    void DisableControls() override {}
    void EnableControls() override {}
    void Refresh() override { m_params.Refresh(); }

private:
    TParamManager &m_params;
};

TCoreServices::TCoreServices(TRpcMessage &message, ChannelGetter channel, TParamManager &params, TRefresher &refresher)
    : m_params(params), m_refresher(refresher),
      m_provider(std::make_unique<TRemoteDataSetProvider>(message, std::move(channel))),
      m_applyCDS(std::make_shared<TApplyCDS>(*m_provider)),
      m_servicosAnteriores(std::make_unique<TDataSetServices>(TQueryDataSet::Services())),
      m_parametros(std::make_unique<TParametrosDoServidor>(params))
{
    TCustomDM::SetDefaultProvider(m_provider.get());
    TAppRegistry::Instance().AddInterface<IClientConnection>(m_applyCDS, true);
    LigarServicosDosDataSets();
    // A table read under an earlier link is not this session's.
    m_params.CloseRemote();
    GetLookup().SetRefresher({[&refresher](TCustomDM *dm) { refresher.RegisterModule(dm); },
                              [&refresher](TCustomDM *dm) { refresher.UnregisterModule(dm); }});
    refresher.RegisterModule(m_parametros.get());
}

TCoreServices::TCoreServices(TRpcMessage &message, ChannelGetter channel)
    : TCoreServices(message, std::move(channel), GetParamManager(), TRefresher::Instance())
{
    m_refresherDoPrograma = true;
}

TCoreServices::~TCoreServices()
{
    m_refresher.UnregisterModule(m_parametros.get());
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
