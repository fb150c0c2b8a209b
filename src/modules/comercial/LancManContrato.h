#pragma once

// The instalment form of a contract, "Vencimento", on the finance entry edit base: the due
// date, "Valor Bruto:", further instalments, and "Descrição:", "Forma de Pagamento:",
// "Faturar em:", "Conta:", "Categoria:". A new instalment takes the contract's client,
// date and id, and the client's default account and payment method; choosing the billing
// company narrows the categories (one account or one category left is taken by itself).
// The instalment stays pending: it is stored with the contract.
//
//   auto *form = new TFormLancManContrato(this);
//   form->SetContratoDM(contrato);
//   form->SetDataModule(&contrato->Vencimentos());
//   form->Novo(false);

#include "financeiro/LancManBase.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class TContratoDM;
class TDmContaEmpresa;
class TDmEmpresaCategoria;
class TDmFormaDePagamento;
class TDmEmpresaFaturamentoDisponivel;
class TLookupComboBinding;
class TVencimentoContratoRegras;

class TFormLancManContrato : public TFormLancManBase
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormLancManContrato(QWidget *owner = nullptr, bool destruirAoFechar = true);
    ~TFormLancManContrato() override;

    void SetContratoDM(TContratoDM *value) { FContratoDM = value; }
    void SetDataModule(TCustomDM *value) override;
    void InicializarNovo() override;
    void Validar() override;
    void SalvarAlteracoes() override;
    // The billing company chosen: categories narrowed, a single account or category taken.
    void FaturamentoEscolhido();

    QLineEdit *EditDescricao = nullptr;
    QComboBox *ComboFormaPagamento = nullptr;
    QComboBox *ComboFaturarEm = nullptr;
    // Shown when the contract's company has no billing link.
    QLabel *LabelSemFaturamento = nullptr;
    static inline const QString TextoSemFaturamento = QStringLiteral(
        "Nenhuma empresa de faturamento para esta empresa. Os vínculos de faturamento são cadastrados na aba "
        "\"Faturamento\" do cadastro de empresas (módulo Administrador).");
    QComboBox *ComboConta = nullptr;
    QComboBox *ComboCategoria = nullptr;

protected:
    QString CampoValor() const override { return QStringLiteral("VALORBRUTO"); }
    QString LegendaValor() const override { return QStringLiteral("Valor Bruto:"); }
    void FormShow() override;

private:
    TContratoDM *FContratoDM = nullptr;
    TDmEmpresaCategoria *FEmpresaCategoria = nullptr;
    TDmEmpresaFaturamentoDisponivel *FEmpresaFaturamento = nullptr;
    TLookupComboBinding *m_categorias = nullptr;
    TLookupComboBinding *m_contas = nullptr;
    // The accounts available per company and the payment methods, private copies.
    TDmContaEmpresa *FContas = nullptr;
    TDmFormaDePagamento *FFormasDePagamento = nullptr;
    // The accounts of the company as the list shows them now.
    QStringList contasDaEmpresa(const QString &empresa);
    void mostrarDescricoes();
    std::unique_ptr<TVencimentoContratoRegras> m_regras;
};
