#pragma once

// The day's commercial schedule on the server: the insertions of each day (PROG_COMERCIAL),
// the break lists with their breaks, and the contract balance of insertions. Writes need the
// right "Comercial - Alterar Programação Comercial" in the session's company, and a row of a
// break in the past is refused unless the company programs past days: the server keeps the
// client's read-only rule too. Every stored change of a day announces that day's schedule
// change ("Provider=ProgComercial"). registerComercialArea registers it.

#include "ProgComercialRegras.h"

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class TDatabase;
class TProviderRegistry;
struct TAreaOperation;
struct TMigration;

std::vector<TMigration> progComercialMigrations();
// The day's insertions, break lists, breaks and balance.
void registerProgComercialProviders(TProviderRegistry &registry);
// ComercialService's ExisteProgComercial and ExcluirProgramacao.
std::vector<TAreaOperation> progComercialOperacoes();
// ExcluirInsercoes, ExcluirInsercoesPorPeriodo, ExecutarRodizioTitulo, ExecutarRodizioMaterial
// and CancelarRodizio (this server's own: ends the caller's running rotations).
std::vector<TAreaOperation> progTituloOperacoes();
// "dspTitulosNaoProgramados": the titles a day still lacks insertions of.
void registerProgTituloProviders(TProviderRegistry &registry);

namespace ProgComercialRegras {
// A rotation runs at most this long; then it is undone and answers a fault.
inline constexpr std::chrono::milliseconds LimiteRodizioPadrao{10 * 60 * 1000};
// Marks the client's running rotations cancelled (each undoes itself); whether one ran.
bool CancelarRodizios(const QString &clientId);
// Tests: the time limit, and a step run after each insertion a rotation handles.
void DefinirLimiteRodizio(std::chrono::milliseconds limite, std::function<void()> aCadaInsercao = {});
// Tests: a fixed seed for the random rotation ("A"); none: a fresh one per run.
void DefinirSementeRodizio(std::optional<quint32> semente);
} // namespace ProgComercialRegras
