#pragma once

// "Transferência entre contas": origin and destination accounts of the current company, a
// transfer category, the payment method, the date and the value; OK asks and then writes the
// pair through TTransferenciaEntreContasData into the given entries module.
//
//   TFormTransferenciaEntreContas::Executar(financeiro);

#include "ui/forms/BaseDialog.h"

#include "base/Currency.h"

class QComboBox;
class QDoubleSpinBox;
class TCategContaDM;
class TDmContaEmpresaLookup;
class TDmFinanceiro;
class TDmFormaDePagamento;
class TEditData;

class TFormTransferenciaEntreContas : public TFormBaseDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormTransferenciaEntreContas(QWidget *owner = nullptr);

    QComboBox *cbContaOrigem = nullptr;
    QComboBox *cbContaDestino = nullptr;
    QComboBox *cbCategoria = nullptr;
    QComboBox *cbFormaDePagamento = nullptr;
    TEditData *EditMovimentacao = nullptr;
    QDoubleSpinBox *EditValor = nullptr;

    // Modal; on OK the pair is written into the module and applied. True when written.
    static bool Executar(TDmFinanceiro &DM, QWidget *parent = nullptr);
    // The note of both entries.
    static QString Observacao(const QString &origem, const QString &destino);
    // The question before the transfer.
    static QString Pergunta(const QString &valor, const QString &origem, const QString &destino);

protected:
    void Confirmar() override;

private:
    TDmContaEmpresaLookup *m_contasOrigem = nullptr;
    TDmContaEmpresaLookup *m_contasDestino = nullptr;
    TCategContaDM *m_categorias = nullptr;
    TDmFormaDePagamento *m_formas = nullptr;
};
