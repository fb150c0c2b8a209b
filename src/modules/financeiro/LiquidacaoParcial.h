#pragma once

// "Liquidação Parcial": the date and the value paid of an open entry. The check (a warning
// balloon at the editor, the dialog stays open): a date, a value above zero, a value below the
// entry's.
//
//   QDate data; TCurrency pago;
//   if (TFormLiquidacaoParcial::Executar(data, pago, valorTitulo)) dm.LiquidacaoParcial(pago, data);

#include "ui/forms/OvbExecForm.h"

#include "base/Currency.h"

#include <QDate>

class QDoubleSpinBox;
class TEditData;

class TFormLiquidacaoParcial : public TFormOvbExecOkCancel
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormLiquidacaoParcial(QWidget *owner = nullptr);

    TEditData *EditData = nullptr;
    QDoubleSpinBox *EditValor = nullptr;
    TCurrency FValorTitulo;

    static bool Executar(QDate &Data, TCurrency &ValorPago, TCurrency ValorTitulo, QWidget *parent = nullptr);
    // The first failing check's message, empty when the dialog may close.
    static QString Verificar(const QDate &data, TCurrency valor, TCurrency valorTitulo);
    // OK: the check, then the dialog closes with OK.
    bool Confirmar();
};
