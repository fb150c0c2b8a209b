#pragma once

// Saving client data sets through the server connection. `TApplyCDS` is the connection's
// `IClientConnection`: ApplyCDS collects every changed data set of the list with its changed
// details (each once, offline ones and their details left out, a data set without a provider
// name refused), sends all their deltas in ONE ApplyDeltas over the connection's provider, and
// either merges everything (no error anywhere) or reconciles only the data sets the server
// refused records of, leaving every other change pending. A dropped connection repeats the
// whole call under the same request id (see TRemoteDataSetProvider).
//
// LigarServicosDosDataSets makes TQueryDataSet::ApplyUpdates find the connection through the
// service registry, as every data module's save does:
//
//   TAppRegistry::Instance().AddInterface<IClientConnection>(std::make_shared<TApplyCDS>(provider));
//   LigarServicosDosDataSets();
//   cdsContrato.ApplyUpdates(0);       // master and changed details in one call

#include "data/QueryDataSet.h"

#include <QObject>

Q_DECLARE_INTERFACE(IClientConnection, "{AB4DE9F1-2C7A-4C06-A4C7-FB4F69C8F3D7}")

class TApplyCDS : public IClientConnection
{
public:
    explicit TApplyCDS(IDataSetProvider &provider) : m_provider(provider) {}

    // The total number of refused records (0: everything applied).
    int ApplyCDS(const QList<TQueryDataSet *> &dataSets, int maxErrors) override;
    IDataSetProvider &Provider() const { return m_provider; }

private:
    IDataSetProvider &m_provider;
};

// Points the data sets' services at the registry (IClientConnection) and at the program's log.
void LigarServicosDosDataSets();
