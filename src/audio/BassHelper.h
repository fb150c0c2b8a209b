#pragma once

// The program's audio layer: output and input devices, durations and tags of audio files, and
// streams for in-process playback. Durations and tags come from TagLib; playback and devices
// from Qt Multimedia, or from a null backend that keeps time without sound where the machine
// has no output device (the environment's ORBENTA_AUDIO=nulo forces the null backend,
// ORBENTA_AUDIO=qt Qt Multimedia). Failures are logged and answered with 0, false or an empty
// text; only CriarStream raises.
//
//   const std::int64_t ms = TBassHelper::DuracaoArquivoMilissegundos(caminho);   // 0: not measured
//   TBassHelper::UsarDispositivo(params.GetParamValue("DispositivoAudio").toInt());

#include "AudioStream.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace TBassHelper {

// The length of the file in milliseconds; 0 (and an error logged) when it does not exist or
// is no audio file the layer reads.
std::int64_t DuracaoArquivoMilissegundos(const QString &arquivo);
// Title, artist (the album artist when the artist is empty), year (the first four characters
// of the date, kept only when they are a non-zero number of four digits), genre and comment.
// Empty tags for a file that does not open.
TTags LerTags(const QString &arquivo);
// The year rule of LerTags on a tag's text.
QString AnoDaTag(const QString &texto);

// A stream over an existing regular audio or video file, on the backend in force. Raises
// EError "Erro carregando arquivo: <name> - <reason>" when it does not open.
std::unique_ptr<TAudioStream> CriarStream(const QString &arquivo);

// A stream over a web address (a station's live stream): only http and https with a host;
// anything else raises EError "Erro carregando URL: <address> - <reason>" before anything is
// fetched. Its duration is 0 and it has no natural end; the address goes to logs without its
// user and password.
std::unique_ptr<TAudioStream> CriarStreamURL(const QString &url);
// The stream's volume, 0 to 1; false (and a log line) for a value outside.
bool AjustarVolumeCanal(TAudioStream &stream, double volume);

// The backend in force: false while the null backend serves (no output device).
bool BackendComSom();
// Forces the null backend (tests; machines whose device misbehaves); false lets the devices
// decide again.
void UsarBackendNulo(bool nulo);

// Output devices are numbered from 1 as the list shows them; -1 is the system's default.
// Selecting a device that is not there logs "Erro %d no BASS_SetDevice"-like text and gives false.
bool UsarDispositivo(int dispositivo);
int DispositivoAtual();
// "1 - <name>", "2 - <name>" ... (inputs from 0).
QStringList ObterListaDispositivosSaida();
QStringList ObterListaDispositivosEntrada();
QString ObterDeviceName(int indice);
// Forgets an output device chosen before: the default device serves again.
void FinalizarDispositivo(int dispositivo);

// Recording (input) devices, numbered from 0. A device is initialised on first use; the input
// switch of the station's recorder is its active flag. Each gives false, and logs, for a device
// that is not there.
bool InicializarDispositivoEntrada(int dispositivo);
void FinalizarDispositivoEntrada(int dispositivo);
bool AtivarDispositivoEntrada(int dispositivo);
bool DesativarDispositivoEntrada(int dispositivo);
bool DispositivoEntradaAtivo(int dispositivo);
QList<int> DispositivosEntradaInicializados();
// The end of the program: every input device freed, the default output device again.
void Finalizar();

// The devices as the system lists them (identifier and description), in its order.
struct TDispositivoAudio
{
    QString identificador;
    QString descricao;
};
using TFonteDispositivos = std::function<QList<TDispositivoAudio>(bool entrada)>;
// Replaces the system's lists (tests: a machine without devices); empty restores them.
void DefinirFonteDispositivos(TFonteDispositivos fonte);
// A text naming a device whatever its index: the MD5 (hexadecimal) of its identifier followed
// by the identifier's length and "1". Empty (and a warning) for an index with no device.
QString ObterHashDispositivoSaida(int indice);
QString ObterHashDispositivoEntrada(int indice);
// The first index whose hash matches; when none, a warning and 1 (output) / 0 (input).
int ObterIndiceDispositivoSaida(const QString &hash);
int ObterIndiceDispositivoEntrada(const QString &hash);
// The hash of an identifier text.
QString HashDispositivo(const QString &identificador);

} // namespace TBassHelper
