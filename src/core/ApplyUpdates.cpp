/*
 * Connects data set saving to the server connection, the log and the permission checker. A save is
 * handed to a TProviderConnection built for that call.
 */
#include "ApplyUpdates.h"

#include "AppRegistry.h"
#include "Autorizacao.h"
#include "Logging.h"

int TApplyCDS::ApplyCDS(const QList<TQueryDataSet *> &dataSets, int maxErrors)
{
    TProviderConnection connection(m_provider);
    return connection.ApplyCDS(dataSets, maxErrors);
}

void LigarServicosDosDataSets()
{
    // Starting from the current services keeps those not assigned here.
    TDataSetServices services = TQueryDataSet::Services();
    // Looked up at each call, so the connection may be registered later.
    services.clientConnection = [] { return TAppRegistry::Instance().Get<IClientConnection>(); };
    services.log = [](const QString &message) { TLog::Instance().LogMessage(message); };
    // The rights of the permission ids the features copy onto their data sets.
    services.autorizacao = []() -> IAutorizacao * { return &GetAutorizacao(); };
    TQueryDataSet::SetServices(std::move(services));
}
