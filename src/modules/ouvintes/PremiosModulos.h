#pragma once

// The listener desk's prizes and raffles, registered at start-up for the listener module's
// window: "Estoque de Prêmios" (right 29) in "&Cadastros", "Premiados" (48, F3) in "Consultas",
// "Sortear" (37, Ctrl+S: a new raffle each time) and "Sorteios Realizados" (38) in "Sorteios";
// `TDMPremio` with the lookup registry, and the manual award behind the winners' consult.
//
//   RegistrarPremiosOuvintes();

#include "ui/forms/EntityModule.h"

namespace OuvintesModuloIDs {
inline const QString EstoquePremios = QStringLiteral("{4E25F813-A1D4-4856-86A7-7E53F3ECC5D9}");
inline const QString Sorteios = QStringLiteral("{E28B98F7-666A-46AD-B139-A8314A486832}");
inline const QString Sortear = QStringLiteral("{9B0E4C27-58D1-4F6A-8E3B-1C7D2A9F6E05}");
inline const QString Premiados = QStringLiteral("{6D3A1F08-2B7C-4E95-A4D1-8F0C3B2E7A16}");
} // namespace OuvintesModuloIDs

class TPremioConModule : public TEntityModule
{
    Q_OBJECT
public:
    TPremioConModule();
};

class TSorteioModule : public TEntityModule
{
    Q_OBJECT
public:
    TSorteioModule();
};

void RegistrarPremiosOuvintes();
