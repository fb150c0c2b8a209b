#pragma once

// What the program registers at start for contracts and materials: the settings their data
// modules read, with default and scope, the billing lookups, and the question asked when a
// material is withdrawn from a company.
//
//   RegistrarContratosComercial();   // once, after RegistrarCadastrosComercial

#include "core/SettingDeclaration.h"

const QList<TSettingDeclaration> &DeclaracoesContratos();
// The features and screens of the commercial module (those the main window's actions open
// among them) with the settings they read; part of RegistrarContratosComercial.
void RegistrarTelasComercial();
void RegistrarContratosComercial();
