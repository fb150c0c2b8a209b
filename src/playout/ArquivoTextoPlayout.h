#pragma once

// The text files of the playout systems: Windows-1252, every line ended by CR LF; a character
// the code page cannot hold is written as "?". Saving replaces the file whole (a half-written
// file never stays behind); reading accepts CR LF and LF.
//
//   TArquivoTextoPlayout::Salvar(pasta + nome, linhas);     // EExpectedError when it cannot

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TArquivoTextoPlayout {

QByteArray Codificar(const QStringList &linhas);
QStringList Decodificar(const QByteArray &bytes);
// Raises EExpectedError "Não foi possível salvar o arquivo <path>: <reason>".
void Salvar(const QString &caminho, const QStringList &linhas);
// Raises EExpectedError "Não foi possível ler o arquivo <path>: <reason>".
QStringList Ler(const QString &caminho);

} // namespace TArquivoTextoPlayout
