#pragma once

// What a contract needs of the finance ledger: its instalments are receivable entries
// ("dspLanc") kept by a finance data module in contract mode. IFinanceiroContrato is that
// module as the contract sees it; TDmVencimentosContrato is the one the program makes until
// the finance ledger registers its own module (DefinirFabricaFinanceiroContrato).
//
//   std::unique_ptr<IFinanceiroContrato> f = CriarFinanceiroContrato(owner);
//   f->SetVencimentosDoContrato(true);
//   f->cdsLanc().BeforePost = ...;   // the contract's net value first, then f->ValidarLancamento

#include "core/CustomDM.h"

#include <functional>
#include <memory>

class IFinanceiroContrato
{
public:
    virtual ~IFinanceiroContrato() = default;
    virtual TCustomDM &Modulo() = 0;
    virtual TQueryDataSet &cdsLanc() = 0;
    virtual void SetVencimentosDoContrato(bool value) = 0;
    virtual bool VencimentosDoContrato() const = 0;
    // The ledger's own checks before an entry is posted (the contract runs its rule first).
    virtual void ValidarLancamento(TDataSet &dataSet) = 0;
    // Soft-deletes the entries of the keys that are not deleted yet, with a note line.
    virtual void ExcluirParcelas(const QStringList &parcelas) = 0;
    // Shows only the entries not deleted.
    virtual void OcultarParcelasExcluidas() = 0;
    // The entry is being inserted with the field at 0, or the field's new value is 0.
    virtual bool CriandoOuAlterandoValorParaZero(const TField &field) = 0;
};

using TFabricaFinanceiroContrato = std::function<std::unique_ptr<IFinanceiroContrato>(QObject *owner)>;
void DefinirFabricaFinanceiroContrato(TFabricaFinanceiroContrato fabrica);
std::unique_ptr<IFinanceiroContrato> CriarFinanceiroContrato(QObject *owner);

class TDmVencimentosContrato : public TCustomDM, public IFinanceiroContrato
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmVencimentosContrato(QObject *owner = nullptr);

    TQueryDataSet *Lancamentos = nullptr;

    TCustomDM &Modulo() override { return *this; }
    TQueryDataSet &cdsLanc() override { return *Lancamentos; }
    void SetVencimentosDoContrato(bool value) override { m_vencimentosDoContrato = value; }
    bool VencimentosDoContrato() const override { return m_vencimentosDoContrato; }
    void ValidarLancamento(TDataSet &dataSet) override;
    void ExcluirParcelas(const QStringList &parcelas) override;
    void OcultarParcelasExcluidas() override;
    bool CriandoOuAlterandoValorParaZero(const TField &field) override;

    // The right of deleting finance entries, which ExcluirParcelas asks.
    static constexpr int DireitoExcluirLancamentos = 18; // "Financeiro - Excluir Lançamentos"

private:
    bool m_vencimentosDoContrato = false;
};
