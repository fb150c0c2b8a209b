#pragma once

// The listener desk's prizes with their stock movements, the raffles with their winners and
// participants, and the operations that draw, cancel and award by hand, an area of its own
// beside the promotions (registerOuvintesArea registers it too):
//
//   TServerAreas::add({QStringLiteral("ouvintes.premios"), premiosMigrations(),
//                      registerPremiosProviders, premiosOperacoes()});

#include <vector>

class TProviderRegistry;
struct TAreaOperation;
struct TMigration;

std::vector<TMigration> premiosMigrations();
void registerPremiosProviders(TProviderRegistry &registry);
// OuvintesService.AtualizarEstoque, Sortear, CancelarSorteio and RealizarPremiacaoManual.
std::vector<TAreaOperation> premiosOperacoes();

namespace PremiosDireitosServidor {
// Codes of the rights catalogue, in the session's company.
inline constexpr int CadastroEstoquePremios = 29;
inline constexpr int Sortear = 37;
inline constexpr int SorteiosRealizados = 38;
inline constexpr int Premiados = 48;
} // namespace PremiosDireitosServidor
