#pragma once

// The playout side of the server: the export log of each schedule day and the export state of
// the coming days, the last change of each day's schedule, and the broadcast logs the playout systems send back (ComercialService's
// ImportarIrradicao: stored once per company, file and aired moment, so a log sent twice is
// stored once).
//
//   registerIntegracaoArea();   // once at start, beside the other areas

#include <vector>

class TParams;
class TProviderRegistry;
struct TAreaOperation;
struct TMigration;

void registerIntegracaoArea();
// KL Áudio's categories and its export's joined schedule (registered by registerIntegracaoArea).
void registerKLAudioArea();

std::vector<TMigration> integracaoMigrations();
void registerIntegracaoProviders(TProviderRegistry &registry);
std::vector<TAreaOperation> integracaoOperacoes();
// Orbenta Automação's broadcast log (OrbentaAutomacaoLog.cpp).
std::vector<TMigration> orbentaAutomacaoMigrations();
void registerOrbentaAutomacaoProviders(TProviderRegistry &registry);
std::vector<TAreaOperation> orbentaAutomacaoOperacoes();

class QCborArray;
class TRpcCall;
class TServerContext;
struct TSession;

// The session of a call that sends records ("Registros"): refused without a company or with
// more than RegistrosPorChamada records, which are handed back.
TSession integracaoSessaoDoLote(TServerContext &context, TRpcCall &call, QCborArray &registros);
// A day's providers: the client's "PDATA" (required) becomes the range "PDATA_INICIO" to "PDATA_FIM".
void integracaoDiaDoParametro(TParams &params);

// The Sagax media system's records (producers, types, classes, contents), an area of its own.
std::vector<TMigration> sagaxMigrations();
void registerSagaxProviders(TProviderRegistry &registry);

namespace IntegracaoLimites {
// Most records one ImportarIrradicao call takes: the client sends a backlog in batches of this
// size, each far below the 64 MiB a request may hold on the server (TRpcServer::DefaultMaxRequestSize).
inline constexpr int RegistrosPorChamada = 5000;
// The modules that import playout logs, whose access right the imports need.
inline constexpr int ModuloMusical = 1;
inline constexpr int ModuloComercial = 2;
} // namespace IntegracaoLimites
