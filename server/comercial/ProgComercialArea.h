#pragma once

// The day's commercial schedule on the server: the insertions of each day (PROG_COMERCIAL),
// the break lists with their breaks, and the contract balance of insertions. Writes need the
// right "Comercial - Alterar Programação Comercial" in the session's company, and a row of a
// break in the past is refused unless the company programs past days: the server keeps the
// client's read-only rule too. Every stored change of a day announces that day's schedule
// change ("Provider=ProgComercial"). registerComercialArea registers it.

#include <QDateTime>

#include <functional>
#include <vector>

class TProviderRegistry;
struct TAreaOperation;
struct TMigration;

std::vector<TMigration> progComercialMigrations();
void registerProgComercialProviders(TProviderRegistry &registry);
// ComercialService's ExisteProgComercial, ExcluirProgramacao and ExecutarRodizioTitulo.
std::vector<TAreaOperation> progComercialOperacoes();

namespace ProgComercialDireitos {
inline constexpr int AlterarProgramacaoComercial = 19;
inline constexpr int ProgramarContratos = 20;
inline constexpr int ExcluirProgramacaoComercial = 23;
} // namespace ProgComercialDireitos

namespace ProgComercialRegras {
// The server's clock for the read-only rule; tests fix it. Empty: the system clock.
void DefinirRelogio(std::function<QDateTime()> relogio);
QDateTime Agora();
// A break is still writable this long after it started: the client tests the rule when it
// saves, and its clock and the server's differ by a little.
inline constexpr int ToleranciaSegundos = 60;
} // namespace ProgComercialRegras
