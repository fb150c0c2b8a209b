#pragma once

// The rows the commercial registers start with, as INSERT statements of a migration: Brazil's
// municipalities with their IBGE codes (a resource of this library) and the client kinds of the
// telecommunication invoice files.

#include <QStringList>

namespace ComercialSeed {

// Multi-row INSERTs of at most `porComando` cities each into TBL_CIDADE. A city's CODIGO is made
// from its IBGE code, so every database gives a municipality the same id.
QStringList cidades(int porComando = 500);
QStringList tiposCliente();
// "{00000000-0000-0000-0000-00000" + code + "}" for a 7-digit code.
QString codigoDaCidade(const QString &codigoIbge);

} // namespace ComercialSeed
