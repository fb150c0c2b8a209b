#pragma once

// The server's parameter table through the provider "dspParam": `TDmParamClient` holds the
// client data set `cdsParam` (NOME, EMPRESA_ID, USUARIO_ID, VALOR, DADOS), opened without
// conditions (the server gives the session only its own rows), and `TDataSetParams` is the
// parameter manager's backend over it. Every write is applied to the server at once
// (ApplyUpdates(0)); a write the server refuses is undone in the data set and raised, so the data
// set always holds what the server holds.
//
//   manager.SetRemoteBackendFactory([&] { return std::make_unique<TDataSetParams>(&provider); });

#include "ParamStores.h"

#include "data/QueryDataSet.h"

#include <QObject>

class TDmParamClient : public QObject
{
    Q_OBJECT
public:
    explicit TDmParamClient(IDataSetProvider *provider, QObject *owner = nullptr);

    TQueryDataSet cdsParam;
    TField &NOME;
    TField &EMPRESA_ID;
    TField &USUARIO_ID;
    TField &VALOR;
    TField &DADOS;
};

class TDataSetParams : public IParamBackend
{
public:
    // `provider` reaches the server (null: the data set's services decide, as in the program).
    explicit TDataSetParams(IDataSetProvider *provider);
    ~TDataSetParams() override;

    std::vector<TParamRow> Load() override;
    void Apply(const TParamRow &row) override;
    int ValueSize() const override;

    TQueryDataSet &DataSet() { return m_dm.cdsParam; }

private:
    bool locate(const TParamRow &row);

    TDmParamClient m_dm;
};
