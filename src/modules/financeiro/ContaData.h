#pragma once

// The station's bank and cash accounts. TDmConta is the register (cdsContas, provider
// "dspConta") with the companies each account serves (cdsContaPorEmpresa); a user without right
// 59 loads only the accounts available to the current company, and a new account needs right
// 58, as do the rows of its companies. TDmContaEmpresa lists one row per account and company
// where it is available, filtered to the current company; TDmContaEmpresaLookup adds the
// account pickers' combo preset (DESCRICAO, key CODIGO).
//
//   auto *contas = GetLookup().Clonar<TDmConta>(this);
//   contas->AbrirContasPorEmpresa(contaId);
//   contas->AtualizarDataFechamento(contaId, dia);   // applies at once

#include "core/CustomDM.h"

#include "base/DateTime.h"

namespace FinanceiroDireitosContas {
inline constexpr int AlterarContas = 58; // "Financeiro - Alterar Contas"
inline constexpr int VisualizarTodasAsContas = 59; // "Financeiro - Visualizar Todas as Contas"
} // namespace FinanceiroDireitosContas

class TDmConta : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmConta(QObject *owner = nullptr);

    TQueryDataSet *cdsContas = nullptr;
    TQueryDataSet *cdsContaPorEmpresa = nullptr;

    void OpenLookups() override;
    void CompanyChanged(bool &Destroy) override;

    void AbrirContasPorEmpresa(const QString &conta);
    void AtualizarDataFechamento(const QString &conta, TDateTime data);
    // The next opening loads only the accounts available to the current company.
    void FiltrarContasPorEmpresa();
};

class TDmContaEmpresa : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmContaEmpresa(QObject *owner = nullptr);

    TQueryDataSet *cdsContaLookup = nullptr;

    void OpenLookups() override;
    void CompanyChanged(bool &Destroy) override;
    void FiltrarContaPorEmpresa(const QString &empresaId);
};

class TDmContaEmpresaLookup : public TDmContaEmpresa
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmContaEmpresaLookup(QObject *owner = nullptr);
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupItem; }

private:
    TLookupItemPadrao m_lookupItem;
};
