#pragma once

// The settings manager keeps the backend it made once for the whole process; the admin tests
// reach the server of the running test through this one forwarder, pointed at it in SetUp.

#include "data/DataSetProvider.h"

struct TProvedorRepassado : IDataSetProvider
{
    IDataSetProvider *alvo = nullptr;
    QByteArray GetRecords(const QString &provider, const TParams &params, const QString &ownerData) override
    {
        return alvo->GetRecords(provider, params, ownerData);
    }
    std::vector<TProviderUpdateResult> ApplyDeltas(const std::vector<TProviderDelta> &deltas, int maxErrors) override
    {
        return alvo->ApplyDeltas(deltas, maxErrors);
    }
};

inline TProvedorRepassado &provedorDasConfiguracoes()
{
    static TProvedorRepassado p;
    return p;
}
