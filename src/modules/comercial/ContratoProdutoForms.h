#pragma once

// The contract screen's product row form "Produtos" (a price list, one of its products at its
// list price, the quantities, the weeks and première of the consolidated sales) and the
// discount over the whole contract, "Aplicar Desconto". Both leave their changes pending on the
// contract module: the user saves the contract on its screen.
//
//   auto *form = new TFormContratoProdutoMan(nullptr);
//   form->SetDataModule(contratoDM);
//   form->Novo(false);
//   TFormContratoProdutoDescontoDialog::Abrir(*contratoDM);

#include "ui/forms/BaseDialog.h"
#include "ui/forms/BaseEditDx.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TContratoDM;
class TDmTabelaPrecoItem;
class TFrameLookupV2;

class TFormContratoProdutoMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormContratoProdutoMan(QWidget *owner = nullptr, bool destruirAoFechar = true);
    ~TFormContratoProdutoMan() override;

    void SetDataModule(TCustomDM *value) override;
    TContratoDM *ContratoDM() const { return m_contrato; }

    TFrameLookupV2 *FrameTabela = nullptr;
    QComboBox *ComboProduto = nullptr;
    QLabel *LabelPrecoTabela = nullptr;
    QDoubleSpinBox *EditPrecoUnitario = nullptr;
    QSpinBox *EditQuantidadeVendida = nullptr;
    QSpinBox *EditQuantidadeBonificada = nullptr;
    QSpinBox *EditQuantidadeCompensada = nullptr;
    QDoubleSpinBox *EditPrecoTotal = nullptr;
    QLabel *LabelSemana = nullptr;
    QSpinBox *EditSemanaInicio = nullptr;
    QLabel *LabelAte = nullptr;
    QSpinBox *EditSemanaFim = nullptr;
    QCheckBox *CheckPremiere = nullptr;
    QLabel *LabelTotalVendido = nullptr;
    QLabel *LabelTotalBonificado = nullptr;
    QLabel *LabelDesconto = nullptr;
    QPushButton *ButtonOkCopia = nullptr;

    // The price list chosen: the product list narrows to its items, the price is read again.
    void TabelaEscolhida();
    // The product chosen (while editing): list price, then unit price, from the list's item.
    void ProdutoEscolhido();
    // "OK && Cópia": the row saved, then a copy for the following week left open.
    void OkECopia();
    // A click on "Semana:" shows or hides the end week.
    void AlternarSemanas();

protected:
    void FormShow() override;

private:
    void atualizarRotulos();
    // Gives the contract's product fields back the change handlers they had before this form.
    void restaurarHandlers();
    TContratoDM *m_contrato = nullptr;
    // The contract outlives this form; its fields' handlers set here call this form, so they are
    // put back when the form goes (the next product form would otherwise chain a dead one).
    QPointer<TContratoDM> m_contratoDosHandlers;
    std::function<void(TField &)> m_anteriorTabela;
    std::function<void(TField &)> m_anteriorProduto;
    TDmTabelaPrecoItem *FTabelaPrecoItem = nullptr;
};

class TFormContratoProdutoDescontoDialog : public TFormBaseDialog
{
    Q_OBJECT

public:
    TFormContratoProdutoDescontoDialog(TContratoDM &contrato, QWidget *owner = nullptr);

    // Percent and money as typed ("20,00" or "20.00"); an empty percent is refused on OK.
    QLineEdit *EditDesconto = nullptr;
    QLineEdit *EditValorFinal = nullptr;

    // Shows the dialog modally; on OK the discount is applied and "Desconto aplicado com
    // sucesso!" shown. True when applied.
    static bool Abrir(TContratoDM &AContrato, QWidget *owner = nullptr);
    // The message after a discount (the information box by default); tests answer it.
    static std::function<void(const QString &)> &Informar();

protected:
    void Confirmar() override;

private:
    void descontoAlterado();
    void valorFinalAlterado();
    TContratoDM &m_contrato;
    bool m_escrevendo = false;
};
