#pragma once

// The settings the whole client shares, registered at start-up before any screen exists: the
// connection's table (playout system, frame units, break lists, colours, folders, the start
// company ...) and the session's two login settings. Features register their own settings
// beside their code.
//
//   RegisterCoreSettings(GetParamManager());
//   RegisterSessionSettings(GetParamManager());

#include "SettingDeclaration.h"

class TParamManager;

// Also sets the maker's folder of the per-user settings ("Orbenta"), and registers the listener
// web service's two settings ("PalistoAPIURL"; "PalistoAPIKey", a secret setting).
void RegisterCoreSettings(TParamManager &manager);
// "LembrarUsuario" and "LembrarSenha" (the latter kept in the desktop keyring only).
void RegisterSessionSettings(TParamManager &manager);

// Registers a unit's declared settings that are not registered yet; a secret one is enciphered
// (local: the desktop keyring; server: sealed by the server).
void RegistrarDeclaracoes(TParamManager &manager, const QList<TSettingDeclaration> &declaracoes);
