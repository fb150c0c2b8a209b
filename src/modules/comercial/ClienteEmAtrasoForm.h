#pragma once

// The "Títulos Atrasados" dialog: per company, a client's overdue and protested titles (the
// rows of TDmClienteEmAtraso), opened by a click on the contract form's overdue warning.
//
//   TFormClienteTituloAtrasado::Executar(*atraso.cdsClienteEmAtraso);

#include "ui/forms/BaseDialog.h"

#include <functional>

class QTableView;
class TDataSet;

class TFormClienteTituloAtrasado : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormClienteTituloAtrasado(TDataSet &titulos, QWidget *owner = nullptr);

    QTableView *Grid = nullptr;

    // Shows the rows modally; `executar` replaces exec() (tests).
    static void Executar(TDataSet &titulos, const std::function<int(TFormClienteTituloAtrasado &)> &executar = {});
};
