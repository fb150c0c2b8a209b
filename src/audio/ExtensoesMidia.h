#pragma once

// The rule for every audio or video file the client opens or plays: it must exist, be a regular
// file (after following links) and carry an audio or video extension. Playing with the desktop's
// player passes the file itself to the desktop (never a shell command line).
//
//   TMidia::ValidarArquivoMidia(caminho);       // EValidationError with the reason
//   TMidia::AbrirNoPlayerDoSistema(caminho);

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace TMidia {

// The media files of the program, lower case with the dot, in the order the playout systems'
// files are looked for: ".mp3", ".wav", ".wma", ".m4a", ".mp2", ".mpg". The one list every
// part uses: the audio file player's search, the song form's file filter, the folder import
// and the check before opening or playing a file.
const QStringList &ExtensoesAudio();
// Whether the file's extension (letter case aside) is one of ExtensoesAudio.
bool ExtensaoMidia(const QString &caminho);
// Raises EValidationError "Arquivo não encontrado: %1", "Não é um arquivo comum: %1" or
// "Não é um arquivo de áudio ou vídeo: %1".
void ValidarArquivoMidia(const QString &caminho);
// Validates, then hands the file to the desktop's player; EValidationError when it refuses.
void AbrirNoPlayerDoSistema(const QString &caminho);
// Replaces the desktop hand-over (tests: a machine without a desktop); empty restores it.
// Returns whether the file was taken.
void DefinirAbridor(std::function<bool(const QString &caminho)> abridor);

// The desktop's application for a media type ("audio/x-wav"): its name, empty when the
// desktop has none, no value when the desktop cannot tell. The default asks xdg-mime (the
// freedesktop.org association lists); without an application the hand-over is refused with
// a message instead of going nowhere.
using TConsultaAplicativo = std::function<std::optional<QString>(const QString &tipo)>;
// Replaces the question (tests); empty restores the desktop's.
void DefinirConsultaAplicativo(TConsultaAplicativo consulta);
std::optional<QString> AplicativoDoTipo(const QString &tipo);

// A web stream's address: http or https with a host, anything else (file:, ftp:, rtsp:, a bare
// path) raises EValidationError "Endereço de stream inválido (use http ou https): %1".
QUrl ValidarURLStream(const QString &url);
// The address without its user and password, for logs and messages.
QString TextoSemCredenciais(const QString &url);

} // namespace TMidia
