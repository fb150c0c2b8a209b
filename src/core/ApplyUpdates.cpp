#include "ApplyUpdates.h"

#include "AppRegistry.h"
#include "Logging.h"

int TApplyCDS::ApplyCDS(const QList<TQueryDataSet *> &dataSets, int maxErrors)
{
    TProviderConnection connection(m_provider);
    return connection.ApplyCDS(dataSets, maxErrors);
}

void LigarServicosDosDataSets()
{
    TDataSetServices services = TQueryDataSet::Services();
    services.clientConnection = [] { return TAppRegistry::Instance().Get<IClientConnection>(); };
    services.log = [](const QString &message) { TLog::Instance().LogMessage(message); };
    TQueryDataSet::SetServices(std::move(services));
}
