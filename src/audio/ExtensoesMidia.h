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

namespace TMidia {

// Lower case, with the dot: ".mp3", ".wav", ".mp4" ...
const QStringList &ExtensoesAudioVideo();
bool ExtensaoMidia(const QString &caminho);
// Raises EValidationError "Arquivo não encontrado: %1", "Não é um arquivo comum: %1" or
// "Não é um arquivo de áudio ou vídeo: %1".
void ValidarArquivoMidia(const QString &caminho);
// Validates, then hands the file to the desktop's player; EValidationError when it refuses.
void AbrirNoPlayerDoSistema(const QString &caminho);
// Replaces the desktop hand-over (tests: a machine without a desktop); empty restores it.
// Returns whether the file was taken.
void DefinirAbridor(std::function<bool(const QString &caminho)> abridor);

// A web stream's address: http or https with a host, anything else (file:, ftp:, rtsp:, a bare
// path) raises EValidationError "Endereço de stream inválido (use http ou https): %1".
QUrl ValidarURLStream(const QString &url);
// The address without its user and password, for logs and messages.
QString TextoSemCredenciais(const QString &url);

} // namespace TMidia
