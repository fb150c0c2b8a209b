#pragma once

// The submenu "Comandos AudioVault" of the music schedule editor's and the model editor's
// "Inserir" menu: "Momentâneo 1".."8" ("RMO;n"), "Start" ("STR") and "Stop" ("STP"). The editor
// gives the handler that inserts the specific command; the submenu belongs to the editor's
// menu, so a closed editor takes its submenu and handler with it.
//
//   TAudioVaultComandosEspeciais::Adicionar(*menuInserir, [this](const QString &c) { InserirComando(c); });

#include <functional>

class QMenu;
class QString;

namespace TAudioVaultComandosEspeciais {
// Adds the submenu only while "PlayerID" names one of the AudioVAULT adapters; true when added.
bool Adicionar(QMenu &menuInserir, std::function<void(const QString &comando)> inserir);
} // namespace TAudioVaultComandosEspeciais
