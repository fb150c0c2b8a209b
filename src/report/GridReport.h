#pragma once

// What a grid or a pivot grid prints: the table of TTabelaReport built from what the grid
// shows. A grid prints its visible columns in their order (grouping columns head their group
// rows instead), its group rows with their values and counts, the records of the expanded
// groups, a footer line with the group summaries under each expanded group and the grid's own
// footer summaries at the end. A pivot prints its matrix as the user expanded it: the column
// headers with their spans, the row values as an indented tree, sub totals and grand totals.
//
//   TTabelaImpressa t = TGridReport::Tabela(grid.Controller(), [&](const TGridGroup &g) {
//       return grid.GrupoExpandido(g); });

#include "TabelaReport.h"

#include <functional>

class QTableView;
class TGridDataController;
class TPivotEngine;
class TPivotMatrix;
struct TGridGroup;

namespace TGridReport {

// `expandido` tells whether a group row is open; all are when it is not given.
TTabelaImpressa Tabela(const TGridDataController &grid, const std::function<bool(const TGridGroup &)> &expandido = {});
TTabelaImpressa Tabela(const TPivotMatrix &matrix);
// A plain table view (one not bound to a data set): its visible columns in their order, its
// rows in the order shown (sorted or not), check boxes as "Sim" / "Não".
TTabelaImpressa Tabela(const QTableView &view);
// The values a pivot's filters keep or leave out, as the printout's filter line
// ("Tipo <> 'D' E Mês em (janeiro, fevereiro)"); empty when nothing is filtered.
QString TextoFiltro(const TPivotEngine &engine);

} // namespace TGridReport
