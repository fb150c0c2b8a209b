#pragma once

// The features of the contract screens in the commercial module's menus: "Contratos"
// (register), "Vendas Consolidadas" (right 91), "Títulos Programados" and the modal
// "Impressão Programação" (OPEC). RegistrarTelasContratos is called once at start-up.

#include "core/ModuleManager.h"

namespace ContratoTelasIDs {
inline const QString Contratos = QStringLiteral("{631C3902-BE8C-42AD-B7B2-91DA7C8F6871}");
inline const QString ImprimirProgCom = QStringLiteral("{21E033C1-DB69-4B2F-AD93-B5022A979448}");
inline const QString VendasConsolidadas = QStringLiteral("{7E0C2A55-4F1B-4C2E-9D3A-6B8E1F0A2C91}");
inline const QString TitulosProgramados = QStringLiteral("{3B9D6E10-8C4A-4F7E-A2B5-0D1C9E8F7A63}");
} // namespace ContratoTelasIDs

class TContratoModule : public TVisualModule
{
    Q_OBJECT

public:
    TContratoModule();
};

class TImprimirProgComModule : public TVisualModule
{
    Q_OBJECT

public:
    TImprimirProgComModule();
};

void RegistrarTelasContratos();
