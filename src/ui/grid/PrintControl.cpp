/*
 * Holds two replaceable factories, one per kind of grid, and forwards each creation request to the
 * matching one, answering null while that one is empty. They are installed separately, and
 * Disponivel tests the grid factory alone. The seam declarations hand the registry probes that
 * read the factories when called.
 */
#include "PrintControl.h"

#include "core/SeamRegistry.h"

namespace {

PrintControl::TFabricaGrid &fabricaGrid()
{
    // Built on first call, so a setter run during another file's static initialisation still finds
    // a constructed object.
    static PrintControl::TFabricaGrid f;
    return f;
}

PrintControl::TFabricaPivot &fabricaPivot()
{
    static PrintControl::TFabricaPivot f;
    return f;
}

} // namespace

// The report engine's print preview, registered by the program.
static const TSeamDeclaration seamFabricaGrid(QStringLiteral("PrintControl::SetFabricaGrid"),
                                              [] { return bool(fabricaGrid()); });
static const TSeamDeclaration seamFabricaPivot(QStringLiteral("PrintControl::SetFabricaPivot"),
                                               [] { return bool(fabricaPivot()); });

void PrintControl::SetFabricaGrid(TFabricaGrid fabrica)
{
    fabricaGrid() = std::move(fabrica);
}

void PrintControl::SetFabricaPivot(TFabricaPivot fabrica)
{
    fabricaPivot() = std::move(fabrica);
}

bool PrintControl::Disponivel()
{
    return bool(fabricaGrid());
}

IPrintControl *PrintControl::CriarParaGrid(QObject *owner, TGridView &grid, bool paisagem)
{
    return fabricaGrid() ? fabricaGrid()(owner, grid, paisagem) : nullptr;
}

IPrintControl *PrintControl::CriarParaPivot(QObject *owner, TPivotGrid &pivot)
{
    return fabricaPivot() ? fabricaPivot()(owner, pivot) : nullptr;
}
