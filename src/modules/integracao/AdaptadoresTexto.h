#pragma once

// What the adapters of the playout systems that take plain text files share: their start-up
// (adapters and settings registered), the folders of their logs as this workstation reaches
// them, the moment of a log line, and how long a log must rest before it is read.
//
//   RegistrarAdaptadoresTexto();      // once, from RegistrarIntegracao

#include "base/DateTime.h"

#include <QStringList>

#include <optional>

// A log changed less than two minutes ago may still be being written by the playout system.
inline constexpr int SegundosLogEmUso = 120;

// Registers Millenium, Floripa SpotWare, TV.PLAY, Winkochan, YoungArts and Enco DAD with their
// company settings (once, however often it runs).
void RegistrarAdaptadoresTexto();

// The folders (blank entries dropped, Windows shares mapped to this workstation's folders).
QStringList PastasLocais(const QStringList &pastas);

// "dd/mm/yyyy hh:nn:ss" or "dd/mm/yyyy hh:nn", the logs' date and time; nothing otherwise.
std::optional<TDateTime> LerDataHoraPlayout(const QString &texto);
