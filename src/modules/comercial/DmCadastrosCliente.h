#pragma once

// The small registers behind the clients: cities with their IBGE and SIAFI codes, activity
// branches, client situations and the client kinds (server data, read only here).
//
//   TCidadeComercialDM cidades;
//   cidades.OpenLookups();
//   cidades.GetCodigoIBGE("São Paulo", "SP");           // "3550308"
//   TCidadeComercialDM::GetCodigoIBGEDoEstado("3550308"); // "35"

#include "core/CustomDM.h"

class TField;

class TCidadeComercialDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCidadeComercialDM(QObject *owner = nullptr);

    TQueryDataSet *cdsCidade = nullptr;

    // The CODIGO of the city of that name and state (letter case ignored), the current row
    // moved to it; empty when there is none.
    QString Localizar(const QString &nome, const QString &uf);
    // The city's IBGE code; "Município "nome/uf" não encontrado." when there is no such city.
    QString GetCodigoIBGE(const QString &nome, const QString &uf);
    // The state's code: the first two digits of a municipality's code; "0" for an empty one.
    static QString GetCodigoIBGEDoEstado(const QString &codigoIbge);
    static QString CamposLookupCidadeUF();
    void OpenLookups() override;

    // The country a new city starts with: the last one posted in this process.
    static QString PaisLembrado();
    static void EsquecerPais();

    static constexpr int DireitoAlterarCidades = 93;
};

class TCidadeComercialUtils
{
public:
    static bool CidadeBrasileira(const TField &campoPais);
    static bool CidadeBrasileira(const QString &pais);
};

class TRamoDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TRamoDM(QObject *owner = nullptr);
    TQueryDataSet *cdsRamos = nullptr;
    void OpenLookups() override;

    static constexpr int DireitoAlterarRamos = 63;
};

class TDmSituacaoCliente : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmSituacaoCliente(QObject *owner = nullptr);
    TQueryDataSet *cdsSituacao = nullptr;
    void OpenLookups() override;
};

class TDmTipoCliente : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmTipoCliente(QObject *owner = nullptr);
    TQueryDataSet *cds = nullptr;
    void OpenLookups() override;

    static const QString MensagemSomenteLeitura;
};
