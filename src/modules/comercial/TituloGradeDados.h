#pragma once

// The title's programming rows (cdsTituloProgramacao) as the month grid reads and writes them:
// read into slots with whole-minute windows, and written back as the least change (a row whose
// quantity changed is edited, a new slot inserted, a row no slot holds any more deleted).
//
//   std::vector<TSlotTitulo> linhas = LerSlotsDoTitulo(*dm.cdsTituloProgramacao, tituloId);
//   TTituloGrade grade(linhas, inicio, fim, &Guid::create); ... grade.SalvarGrade();
//   GravarSlotsDoTitulo(*dm.cdsTituloProgramacao, tituloId, linhas);

#include "TituloGrade.h"

class TQueryDataSet;

std::vector<TSlotTitulo> LerSlotsDoTitulo(TQueryDataSet &programacao, const QString &tituloID);
void GravarSlotsDoTitulo(TQueryDataSet &programacao, const QString &tituloID, const std::vector<TSlotTitulo> &linhas);
