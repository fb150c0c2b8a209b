#pragma once

// The late-payment calculator ("Cálculo de Juros"): the station's fine and monthly interest on
// a value due on one day and paid on another. TCalculoJuros is the rule (Qt Core), TFormJuros
// its dialog; neither changes the entry.
//
//   TCalculoJuros c{TCurrency::fromDouble(2), TCurrency::fromDouble(3), valor, vencimento, pagamento};
//   c.Calcular();   // c.ValorFinal, c.DiasAtraso

#include "ui/forms/BaseDialog.h"

#include "base/Currency.h"

#include <QDate>

class TEditData;
class QDoubleSpinBox;
class QLabel;

struct TCalculoJuros
{
    TCurrency Multa; // per cent, once
    TCurrency JurosAoMes; // per cent a month, compounded daily over 30 days a month
    TCurrency Valor;
    QDate Vencimento;
    QDate Pagamento;
    int DiasAtraso = 0;
    TCurrency ValorMulta;
    TCurrency ValorJuros;
    TCurrency ValorFinal;

    // "Informe a data de vencimento!" without a due date; paid on or before it: the value alone.
    void Calcular();
};

class TFormJuros : public TFormBaseDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormJuros(QWidget *owner = nullptr);

    QLabel *LabelVencimento = nullptr;
    TEditData *EditPagamento = nullptr;
    QDoubleSpinBox *EditMulta = nullptr;
    QDoubleSpinBox *EditJuros = nullptr;
    QDoubleSpinBox *EditValor = nullptr;
    QLabel *LabelAtraso = nullptr;
    QLabel *LabelValorFinal = nullptr;

    void SetMulta(TCurrency multa);
    void SetJurosAoMes(TCurrency juros);
    void SetValor(TCurrency valor);
    void SetVencimento(const QDate &vencimento);
    // Today when the date equals the stored one (an empty settlement); shown only on or after
    // the due date.
    void SetPagamento(const QDate &pagamento);
    const TCalculoJuros &Calculo() const { return m_calculo; }
    // Runs on every change of fine, interest, value or payment date.
    void Calcular();

private:
    void mostrar();
    TCalculoJuros m_calculo;
    bool m_definindo = false;
};
