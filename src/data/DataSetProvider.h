#pragma once

// IDataSetProvider is how a client data set reaches its records: the named provider's rows for
// its parameters and WHERE text, and the application of several data sets' deltas in one call.
// The remote connection implements it over the server link; tests use an in-memory fake.
//
//   QByteArray packet = provider.GetRecords("dspCliente", params, "(#NOME# LIKE '%ANA%')");

#include "Params.h"
#include "Variant.h"

#include <QByteArray>
#include <QString>

#include <vector>

// One data set's changes in an apply call.
struct TProviderDelta
{
    QString provider;
    QByteArray delta; // TDelta::encode()
    TVariant ownerData; // what the data set's before-apply step put there
};

// The answer for one TProviderDelta, in the same order.
struct TProviderUpdateResult
{
    QByteArray data; // TReconcilePacket::encode()
    QString providerName;
    int errorCount = 0;
    TVariant ownerData;
};

class IDataSetProvider
{
public:
    virtual ~IDataSetProvider() = default;
    // The data packet of `provider` for the parameters and the WHERE text in `ownerData`.
    virtual QByteArray GetRecords(const QString &provider, const TParams &params, const QString &ownerData) = 0;
    // Applies every delta in one transaction; one answer per delta.
    virtual std::vector<TProviderUpdateResult> ApplyDeltas(const std::vector<TProviderDelta> &deltas,
                                                           int maxErrors) = 0;
    // Runs a command the server declares with `provider` (one transaction, all or nothing);
    // `params` go in and come back with the values the command set. A provider that reaches no
    // server has none to run.
    virtual void Execute(const QString &provider, const QString &command, TParams &params);
};
