#pragma once

// Where a contract may be billed: TDmEmpresaCategoria lists, per company, the companies it may
// bill in with the receivable categories and their commission flags ("dspEmpresaFaturamento");
// TDmEmpresaFaturamentoDisponivel lists the billing companies alone
// ("dspEmpresaFaturamentoDisponivel"). Both filter on the client; the lookup variants offer a
// default lookup preset.
//
//   dm.FiltrarCategoriasFaturaveis(contrato, faturarEm);   // the categories of that pair

#include "core/CustomDM.h"

class TDmEmpresaCategoria : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmEmpresaCategoria(QObject *owner = nullptr);

    TQueryDataSet *cdsEmpresaCategoria = nullptr;

    void FiltrarCategoriasFaturaveis(const QString &EmpresaID, const QString &EmpresaDisponivelID);
    void OpenLookups() override;

private:
    // The finance categories that give CATEGORIA_DESCRICAO, opened on first use.
    TCustomDM *m_categorias = nullptr;
};

class TDmEmpresaCategoriaLookup : public TDmEmpresaCategoria
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmEmpresaCategoriaLookup(QObject *owner = nullptr);
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_padrao; }

private:
    TLookupItemPadrao m_padrao;
};

class TDmEmpresaFaturamentoDisponivel : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmEmpresaFaturamentoDisponivel(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;

    void FiltrarEmpresasDoFaturamento(const QString &EmpresaID);
    void OpenLookups() override;
    void CompanyChanged(bool &Destroy) override { Destroy = true; }
};

class TDmEmpresaFaturamentoDisponivelLookup : public TDmEmpresaFaturamentoDisponivel
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmEmpresaFaturamentoDisponivelLookup(QObject *owner = nullptr);
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_padrao; }

private:
    TLookupItemPadrao m_padrao;
};
