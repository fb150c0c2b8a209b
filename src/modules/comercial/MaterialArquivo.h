#pragma once

// The file rules of a commercial material: the file name a material's client and description
// give (cut to a safe set of characters: no folder separators, no "..", no control or
// reserved characters), and the materials' rule of the commercial files' check before a file
// is played (MidiaComercial): inside the materials' folder ("CAMINHO_COM"), with an audio or
// video extension.
//
//   const QString nome = MaterialArquivo::NomeSeguro("Padaria/Sol: Pão..quente");   // "Padaria Sol Pão quente"
//   MidiaComercial::Reproduzir(MaterialArquivo::ArquivoReproduzivel(pasta, "spot01.mp3"));

#include <QString>

namespace MaterialArquivo {

// The text with every character that may not stand in a file name replaced by a space, runs
// of dots cut to one, blanks simplified and the ends trimmed of spaces and dots.
QString NomeSeguro(const QString &texto);
// The prefix setting with "{CLIENTE}" and "{DESCRICAO}" (any letter case) replaced by the
// client's name and the description, each made safe; the result is safe as a whole.
QString MontarPrefixo(const QString &prefixo, const QString &cliente, const QString &descricao);
bool ExtensaoDeMidia(const QString &nome);
// The resolved path of a file that may be played; raises EValidationError saying why not
// ("Arquivo de mídia não encontrado." when there is no such file).
QString ArquivoReproduzivel(const QString &pastaPermitida, const QString &arquivo);

} // namespace MaterialArquivo
