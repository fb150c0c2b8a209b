#pragma once

// The file rules of a commercial material: the file name a material's client and description
// give (cut to a safe set of characters: no folder separators, no "..", no control or
// reserved characters), and the check before a file is handed to a player: after resolving
// ".." and links it must be a regular file inside the materials' folder ("CAMINHO_COM"), with
// an audio or video extension. Playing goes through one function: by default the audio layer's
// system player (TMidia::AbrirNoPlayerDoSistema), which hands that one file to the desktop.
//
//   const QString nome = MaterialArquivo::NomeSeguro("Padaria/Sol: Pão..quente");   // "Padaria Sol Pão quente"
//   MaterialArquivo::Reproduzir(MaterialArquivo::ArquivoReproduzivel(pasta, "spot01.mp3"));

#include <QString>

#include <functional>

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

// Plays a checked file; raises EValidationError when it cannot.
void Reproduzir(const QString &arquivoVerificado);
using TReprodutor = std::function<void(const QString &arquivoVerificado)>;
// Replaces the player (tests, the audio layer); returns the previous one.
TReprodutor SetReprodutor(TReprodutor reprodutor);

} // namespace MaterialArquivo
