#pragma once

// The printout of a consult's grid or pivot grid, as the consult screens see it: a print
// control opens the print preview under a title. The report engine sits above the screen
// framework, so it installs the makers of the print controls at start-up; until it does, no
// print control exists and the consults keep "Imprimir" out of sight.
//
//   IPrintControl *print = PrintControl::CriarParaGrid(form, *grid, /*paisagem*/ true);
//   if (print) print->PrintPreview(titulo);

#include <QObject>

#include <functional>

class TGridView;
class TPivotGrid;

class IPrintControl
{
public:
    virtual ~IPrintControl() = default;
    virtual void PrintPreview(const QString &titulo) = 0;
};

namespace PrintControl {

// The control made is a child of `owner`, which deletes it.
using TFabricaGrid = std::function<IPrintControl *(QObject *owner, TGridView &grid, bool paisagem)>;
using TFabricaPivot = std::function<IPrintControl *(QObject *owner, TPivotGrid &pivot)>;

void SetFabricaGrid(TFabricaGrid fabrica);
void SetFabricaPivot(TFabricaPivot fabrica);
bool Disponivel();

// Null when no maker is installed.
IPrintControl *CriarParaGrid(QObject *owner, TGridView &grid, bool paisagem);
IPrintControl *CriarParaPivot(QObject *owner, TPivotGrid &pivot);

} // namespace PrintControl
