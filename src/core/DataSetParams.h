#pragma once

// The server's parameter table through the provider "dspParam": the data module
// `TDmParamClient` holds the client data set `cdsParam` (NOME, EMPRESA_ID, USUARIO_ID, VALOR,
// DADOS, and SECRETO, the flag by which the server keeps a secret's VALOR enciphered at rest),
// opened without conditions (the server gives the session only its own rows), and
// `TDataSetParams` is the parameter manager's backend over it. Every post of cdsParam is
// applied to the server at once (ApplyUpdates(0)); a post the server refuses is undone in the
// data set and raised, so the data set always holds what the server holds.
//
//   manager.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });

#include "CustomDM.h"
#include "ParamStores.h"

class TDmParamClient : public TCustomDM
{
    Q_OBJECT
public:
    // Without a provider the module's default one (the server link) is used.
    Q_INVOKABLE explicit TDmParamClient(QObject *owner = nullptr) : TDmParamClient(nullptr, owner) {}
    TDmParamClient(IDataSetProvider *provider, QObject *owner);

    TQueryDataSet cdsParam;
    TField &NOME;
    TField &EMPRESA_ID;
    TField &USUARIO_ID;
    TField &VALOR;
    TField &DADOS;
    TField &SECRETO;

private:
    void applyPosted();
};

class TDataSetParams : public IParamBackend
{
public:
    // `provider` reaches the server (null: the data modules' default provider, as in the program).
    explicit TDataSetParams(IDataSetProvider *provider = nullptr);
    ~TDataSetParams() override;

    std::vector<TParamRow> Load() override;
    void Apply(const TParamRow &row) override;
    int ValueSize() const override;

    TQueryDataSet &DataSet() { return m_dm.cdsParam; }

private:
    bool locate(const TParamRow &row);

    TDmParamClient m_dm;
};
