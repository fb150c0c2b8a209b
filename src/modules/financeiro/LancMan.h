#pragma once

// The finance module's entry form ("Lançamento") and the cost-centre share editor ("Centro de
// Custo"). TFormLancMan edits the current entry of a TDmFinanceiro: dates, person, category,
// payment method, account, movement, values, the bank group of a receivable ("Reenviar"), the
// interest calculator, the cost-centre shares of the base and the attachments.
// GerarLancamentosPorCliente makes one identical entry for each client of a list, applied
// together.
//
//   auto *form = new TFormLancMan(this);
//   form->SetDataModule(financeiro);
//   form->Novo(true);

#include "LancManBase.h"

#include <functional>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QDoubleSpinBox;
class TAnexosFrame;
class TCategContaDM;
class TFrameLookupV2;
class TQueryDataSet;

class TFormLancMan : public TFormLancManBase
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormLancMan(QWidget *owner = nullptr, bool destruirAoFechar = true);
    ~TFormLancMan() override;

    QDateEdit *EditEmissao = nullptr;
    QLineEdit *EditDocumento = nullptr;
    QLineEdit *EditDescricao = nullptr;
    TFrameLookupV2 *FramePessoa = nullptr;
    TFrameLookupV2 *FrameCategoria = nullptr;
    TFrameLookupV2 *FrameFormaPagamento = nullptr;
    TFrameLookupV2 *FrameConta = nullptr;
    QComboBox *ComboMovimento = nullptr;
    QLineEdit *EditNumero = nullptr;
    QPlainTextEdit *MemoObservacoes = nullptr;
    QDateEdit *EditLiquidacao = nullptr;
    QDateEdit *EditMovimentacao = nullptr;
    QDoubleSpinBox *EditDesconto = nullptr;
    QDoubleSpinBox *EditAcrescimo = nullptr;
    QDoubleSpinBox *EditValorFinal = nullptr;
    QDateEdit *EditProtestadoEm = nullptr;
    QLabel *LabelCheque = nullptr;
    QPushButton *ButtonCheque = nullptr;
    QLineEdit *EditNumeroBoleto = nullptr;
    QLineEdit *EditNumeroBanco = nullptr;
    QGroupBox *GroupBanco = nullptr;
    QDateEdit *EditEnviadoBanco = nullptr;
    QDateEdit *EditRejeitadoBanco = nullptr;
    QPushButton *ButtonReenviar = nullptr;
    QPushButton *ButtonCalcularJuros = nullptr;
    QWidget *TabAnexos = nullptr;
    TAnexosFrame *FrameAnexos = nullptr;

    void SetDataModule(TCustomDM *value) override;
    void AlternarMaisParcelas() override;
    // The category list follows the movement: income or expense, with the transfers.
    void MovimentoAlterado();
    // "Reenviar": the entry goes to the bank again with the next remittance.
    void Reenviar();
    // "Calcular Juros": the calculator on the entry's final value, due date and settlement.
    void CalcularJuros();
    // Where the check form is opened (the checks register sets it).
    static std::function<void(QWidget *parent, const QString &chequeId)> &AbrirCheque();
    TCategContaDM *Categorias() const { return m_categorias; }

protected:
    void Validar() override;
    void FormShow() override;
    void FormClose(bool &liberar) override;
    void SalvarAlteracoes() override;
    void PaginaMostrada(int index) override;

private:
    void atualizarVisibilidade();
    TCategContaDM *m_categorias = nullptr;
    bool m_anexosCarregados = false;
};

class TFormFinanceiroCentroCustoMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormFinanceiroCentroCustoMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    TFrameLookupV2 *FrameCentroCusto = nullptr;
    QDoubleSpinBox *EditValor = nullptr;
    QDoubleSpinBox *EditPercentual = nullptr;

    // The entry's module whose share is edited: value and percentage follow its rules.
    void SetFinanceiro(TDmFinanceiro *financeiro) { m_financeiro = financeiro; }
    void SetDataSet(TDataSet *value) override;

private:
    void percentualAlterado();
    void atualizarPercentual();
    TDmFinanceiro *m_financeiro = nullptr;
    bool m_atualizando = false;
};

// One entry like the one typed in for each client of the list (its CODIGO field), applied in one
// call. `clientes` is the clients' data set; nothing is saved when the form or the question is
// cancelled. Returns the number of entries made.
int GerarLancamentosPorCliente(TQueryDataSet &clientes, QWidget *parent = nullptr);
