#pragma once

// The playout side of the server: the export log of each schedule day and the export state of
// the coming days, the last change of each day's schedule, and the broadcast logs the playout systems send back (ComercialService's
// ImportarIrradicao: stored once per company, file and aired moment, so a log sent twice is
// stored once).
//
//   registerIntegracaoArea();   // once at start, beside the other areas

#include <vector>

class TProviderRegistry;
struct TAreaOperation;
struct TMigration;

void registerIntegracaoArea();

std::vector<TMigration> integracaoMigrations();
void registerIntegracaoProviders(TProviderRegistry &registry);
std::vector<TAreaOperation> integracaoOperacoes();

// The Sagax media system's records (producers, types, classes, contents), an area of its own.
std::vector<TMigration> sagaxMigrations();
void registerSagaxProviders(TProviderRegistry &registry);

namespace IntegracaoLimites {
// Most records one ImportarIrradicao call takes: the client sends a backlog in batches of this
// size, each far below the 20 MiB message limit.
inline constexpr int RegistrosPorChamada = 5000;
} // namespace IntegracaoLimites
