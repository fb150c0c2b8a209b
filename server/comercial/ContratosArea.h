#pragma once

// What the station sells, on the server: contracts with their products, attachments and
// instalments, titles (insertion orders) with their materials and programming, and the
// materials register. registerComercialArea registers it beside the commercial registers.

#include <vector>

class TProviderRegistry;
struct TAreaOperation;
struct TMigration;
struct TNamedCondition;

std::vector<TMigration> contratosMigrations();
void registerContratosProviders(TProviderRegistry &registry);
// ComercialService's contract operations (ObterProximoNumeroContrato, ContratoPiExiste,
// CopiarContrato).
std::vector<TAreaOperation> contratosOperacoes();
// The read-only views of the contract screens and consults (ContratosConsultas.cpp).
void registerContratosConsultasProviders(TProviderRegistry &registry);
// The contracts consult's contact condition, held to the user's own contact without right 15.
TNamedCondition contratosCondicaoContatoDaConsulta();

namespace ContratosDireitos {
// Codes of the rights catalogue the contracts side needs in the session's company.
inline constexpr int ConsultarParcelas = 10;
inline constexpr int AlterarHorariosIrradiados = 12;
inline constexpr int AlterarContratos = 89;
inline constexpr int AlterarBonificada = 87;
inline constexpr int AlterarCompensada = 92;
inline constexpr int ExcluirLancamentos = 18;
inline constexpr int AlterarParcelasContratos = 11;
inline constexpr int AlterarLancamentos = 16;
inline constexpr int AlterarLiquidacao = 83;
// The finance module's number: there a contract's instalments need no right of the commercial side.
inline constexpr int ModuloFinanceiro = 7;
// The commercial module's number (its access right).
inline constexpr int ModuloComercial = 2;
} // namespace ContratosDireitos
