#pragma once

// The rules of the music consults and of the printed schedule, apart from their screens: the
// colour of a work-list song by its executions, the item codes a print takes and whether a row
// prints, and the text and colour of a conflict in the conflicts table.
//
//   TotaisRegras::ItensImpressao(true, {});                 // "HM"
//   TotaisRegras::LinhaImpressa(7, 'M', 6, 8, "HM");        // true

#include "ProgMusChoques.h"

#include <QString>

#include <cstdint>

namespace TotaisRegras {

// A work-list song: red while executed fewer times than the list asks, blue when more, black
// when equal (0xAARRGGBB).
std::uint32_t CorLinhaLista(std::int64_t execucoes, std::int64_t lista);

// The boxes of "P&ersonalizado:", in the order the print adds their codes.
struct TItensPersonalizados
{
    bool musicas = true, itensDeProgramas = true, breaks = true, comentarios = true, pedidoOuvinte = true,
         locucao = true;
};
// "H" always, then "M" with only songs, else the code of each ticked box ("M", "I", "B", "C",
// "O", "L").
QString ItensImpressao(bool somenteMusicas, const TItensPersonalizados &itens);
// A row prints when its hour lies in the chosen hours (both included) and its code is one of
// the items.
bool LinhaImpressa(int hora, char codigo, int horaInicio, int horaFim, const QString &itens);

// The "Descrição" of a conflict: performer and song for the same performer or song, a fixed
// sentence for the other kinds.
QString TextoChoque(const TChoque &choque);
// Light blue for the same performer, light red for the same song, light yellow otherwise.
std::uint32_t CorChoque(TTipoChoque tipo);

} // namespace TotaisRegras
