#pragma once

// What the three accounting exports (Contmatic Phoenix, Domínio Sistemas, Sapiens) share: the
// fixed-width fields of their lines, the period rule of their searches, and the file itself,
// Windows-1252 with CR LF after every line, written whole or not at all.
//
//   linha += ExportacaoContabil::Numero(lancamento, 7);        // "0000123"
//   linha += ExportacaoContabil::Texto(complemento, 200);      // padded or cut at 200
//   ExportacaoContabil::SalvarArquivo(caminho, linhas);

#include "base/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ExportacaoContabil {

// A whole number zero-padded to a minimum width, as "%.<largura>d": a longer number is written
// whole, a negative one gets its minus sign ahead of the zeros.
QString Numero(std::int64_t valor, int largura);
// A text left-aligned, padded with spaces and cut at the width ("%-<largura>.<largura>s").
QString Texto(const QString &texto, int largura);
// An amount in whole cents, the fraction of a cent dropped (toward zero).
std::int64_t CentavosTruncados(TCurrency valor);
// "DD/MM/YYYY", "DD/MM" and the other fixed date forms of the files.
QString Data(const QDate &data, const QString &formato);

// The searches of the exports stay inside one year (the Contmatic file carries no year):
// "O período tem que estar dentro do mesmo ano." otherwise.
void ValidarMesmoAno(const QDate &inicio, const QDate &fim);

// The bytes of a file: every line in Windows-1252 followed by CR LF; a character the code page
// cannot hold becomes '?'.
QByteArray Codificar(const QStringList &linhas);
// Writes the file whole: the bytes go to a temporary file beside it, renamed over the target
// only when all were written, so a failure leaves the old file (or none) and raises
// EExpectedError with the reason.
void SalvarArquivo(const QString &caminho, const QStringList &linhas);
// The same for bytes already encoded.
void SalvarBytes(const QString &caminho, const QByteArray &bytes);

} // namespace ExportacaoContabil
