#pragma once

// The rules of the day's commercial schedule that its providers and its operations share: the
// rights, the server's clock and the first instant whose insertions a company may still change.
// The schedule's providers, its day operations and its title operations all build on this unit,
// never on each other.
//
//   const QDateTime desde = ProgComercialRegras::InicioGravavel(db, session.companyId);

#include <QDateTime>
#include <QString>

#include <functional>

class TDatabase;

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
// A company setting as the settings table keeps it ("True", "1" ...).
bool ParametroEmpresa(TDatabase &db, const QString &empresa, const char *nome);
// The first instant whose insertions the company may still change: any with past days
// programmable; today's start at a station without breaks; else now less the tolerance.
QDateTime InicioGravavel(TDatabase &db, const QString &empresa);
} // namespace ProgComercialRegras
