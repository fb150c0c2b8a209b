#pragma once

// The bulk change of a break list's durations ("Alterar Tempo" of the list's edit form): every
// break whose "hhmm" lies in the typed range, both ends included, local and network alike, gets
// the new duration. The range's ends are the digits of "hh:mm" texts taken as numbers, so
// 08:30 is 830 and "0830" compares as 830.
//
//   ListaBreakRegras::AlterarTempo(*dm.cdsBreaksLista, "08:00", "12:00", "00:00:30");

#include <QString>

class TDataSet;

namespace ListaBreakRegras {
inline const QString TextoSemTempo = QStringLiteral("Especifique o tempo para alteração do tempo dos break.");
inline const QString TextoFaixa = QStringLiteral("Faixa de break inválido, break início é maior que o break final");

// Raises the two messages above (before any change); gives the number of breaks changed.
int AlterarTempo(TDataSet &breaks, const QString &inicio, const QString &fim, const QString &tempo);
} // namespace ListaBreakRegras
