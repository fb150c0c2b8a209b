#pragma once

// The file rules of a program item's audio file: what the file editor's text becomes (folder
// in CAMINHO, name in ARQUIVO, without its extension where the playout system stores names so),
// where the file is looked for (its stored folder, else the items' folder "CAMINHO_ITENS"),
// and the items' rule of the commercial files' check before a file is played (MidiaComercial):
// inside the configured folder, with an audio extension.
//
//   const TCaminhoArquivo c = TItemProgramaArquivoRegras::DividirCaminho("/audio/abertura.mp3", false);
//   // c.pasta "/audio/", c.nome "abertura.mp3"
//   const QString verificado = TItemProgramaArquivoRegras::ArquivoReproduzivel(caminhoItens, completo);

#include <QString>

#include <cstdint>

struct TCaminhoArquivo
{
    QString pasta; // with its final separator, as the playout systems store it; empty: none
    QString nome;
};

namespace TItemProgramaArquivoRegras {

// Splits at the last "/" or "\" (the playout system may name Windows folders).
TCaminhoArquivo DividirCaminho(const QString &texto, bool removerExtensao);
// The name without its extension; a name that is only an extension (".wav") stays as it is.
QString SemExtensao(const QString &nome);
// The folder and the name joined with one separator.
QString Juntar(const QString &pasta, const QString &nome);
// The folder a file is taken from: `caminho` when the file exists there, else `caminhoItens`.
QString PastaDoArquivo(const QString &caminho, const QString &nome, const QString &caminhoItens);
bool ExtensaoDeAudio(const QString &nome);
// The resolved path of a file that may be played; raises EValidationError saying why not.
QString ArquivoReproduzivel(const QString &pastaPermitida, const QString &arquivo);

} // namespace TItemProgramaArquivoRegras
