/*
 * Measures files, reads their tags, creates streams and keeps track of the audio devices. A stream
 * is created only after TMidia accepts the file or address, and bassSemSom then picks the silent
 * or the Qt backend. Device lists come from one function, bassDispositivos, and positions in them
 * count from 1 for outputs and from 0 for inputs. The selected output, the backend choice and the
 * input states are process-wide; the first two are atomics and the input map has a mutex.
 */
#include "BassHelper.h"

#include "ExtensoesMidia.h"
#include "NullAudioStream.h"
#include "QtAudioStream.h"

#include "core/Logging.h"

#include "base/Exceptions.h"

#include <QAudioDevice>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMap>
#include <QMutex>
#include <QUrl>

#include <fileref.h>
#include <tag.h>
#include <tpropertymap.h>
#include <wavfile.h>

#include <atomic>

namespace {

// The selected output, counted from 1; -1 means that none was chosen.
std::atomic<int> bassDispositivo{-1};
std::atomic<int> bassForcarNulo{-1}; // -1: not decided yet

QString bassTexto(const TagLib::String &s)
{
    return QString::fromStdWString(s.toWString());
}

// TagLib's file opening by the path as the system spells it.
TagLib::FileRef bassAbrir(const QString &arquivo)
{
    // TagLib takes a narrow path here, so the name is encoded the way the system encodes file
    // names. Accurate reading favours an exact length over speed.
    const QByteArray nativo = QFile::encodeName(arquivo);
    return TagLib::FileRef(nativo.constData(), true, TagLib::AudioProperties::Accurate);
}

QString bassPrimeiraPropriedade(const TagLib::PropertyMap &mapa, const char *chave)
{
    // A property can hold several values and the first is used. The empty check is needed because
    // front() requires an element.
    const auto it = mapa.find(chave);
    if (it == mapa.end() || it->second.isEmpty())
        return {};
    return bassTexto(it->second.front());
}

// Tells whether streams are to be silent. ORBENTA_AUDIO decides with "nulo" or "qt" in any letter
// case; with another value or none, the absence of outputs does. The answer is stored, so a device
// plugged in later changes nothing until UsarBackendNulo(false) makes it undecided again.
bool bassSemSom()
{
    int nulo = bassForcarNulo.load();
    if (nulo < 0) {
        const QString escolha = qEnvironmentVariable("ORBENTA_AUDIO").toLower();
        if (escolha == QLatin1String("nulo"))
            nulo = 1;
        else if (escolha == QLatin1String("qt"))
            nulo = 0;
        else
            nulo = QMediaDevices::audioOutputs().isEmpty() ? 1 : 0;
        bassForcarNulo.store(nulo);
        if (nulo)
            TLog::Instance().LogWarning(QStringLiteral("Nenhum dispositivo de áudio: reprodução sem som"));
    }
    return nulo == 1;
}

TBassHelper::TFonteDispositivos &bassFonte()
{
    static TBassHelper::TFonteDispositivos fonte;
    return fonte;
}

QList<TBassHelper::TDispositivoAudio> bassDispositivos(bool entrada)
{
    // A source that was set replaces Qt's lists entirely, for inputs and outputs alike.
    if (bassFonte())
        return bassFonte()(entrada);
    QList<TBassHelper::TDispositivoAudio> out;
    for (const QAudioDevice &d : entrada ? QMediaDevices::audioInputs() : QMediaDevices::audioOutputs())
        out.append({QString::fromUtf8(d.id()), d.description()});
    return out;
}

// The input devices initialised, and whether each one's input is switched on.
QMutex bassEntradasMutex;
QMap<int, bool> bassEntradas;

bool bassEntradaExiste(int dispositivo, const char *operacao)
{
    // Inputs count from 0: with two of them, 0 and 1 pass while -1 and 2 are logged and refused.
    const int total = int(bassDispositivos(true).size());
    if (dispositivo >= 0 && dispositivo < total)
        return true;
    TLog::Instance().LogError(QStringLiteral("Erro no %1: dispositivo de entrada %2 não existe")
                                  .arg(QLatin1String(operacao))
                                  .arg(dispositivo));
    return false;
}

bool bassConfigurarEntrada(int dispositivo, bool ativa)
{
    TLog::Instance().LogDebug(QStringLiteral("Configurar dispositivo entrada"));
    // Must run before the lock is taken: it locks the same mutex, which is not recursive, so
    // calling it under the lock would hang.
    if (!TBassHelper::InicializarDispositivoEntrada(dispositivo))
        return false;
    QMutexLocker trava(&bassEntradasMutex);
    bassEntradas[dispositivo] = ativa;
    return true;
}

} // namespace

std::int64_t TBassHelper::DuracaoArquivoMilissegundos(const QString &arquivo)
{
    // Failures are logged and give 0, never an exception, so callers must read 0 as an unknown
    // length.
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile()) {
        TLog::Instance().LogError(
            QStringLiteral("Erro no DuracaoArquivoMilissegundos: arquivo não existe: %1").arg(arquivo));
        return 0;
    }
    const TagLib::FileRef f = bassAbrir(arquivo);
    // A file that opens but reports no positive length is treated like an unsupported format.
    if (f.isNull() || !f.audioProperties() || f.audioProperties()->lengthInMilliseconds() <= 0) {
        TLog::Instance().LogError(
            QStringLiteral("Erro no DuracaoArquivoMilissegundos: formato não suportado: %1").arg(arquivo));
        return 0;
    }
    return f.audioProperties()->lengthInMilliseconds();
}

// Takes the first four characters as the year: "1998-05-01" gives "1998", while "98" is too short,
// "May 1998" starts with no number and "0000" is zero, so these give an empty text.
QString TBassHelper::AnoDaTag(const QString &texto)
{
    const QString ano = texto.trimmed().left(4);
    bool ok = false;
    const int n = ano.toInt(&ok);
    if (ano.size() != 4 || !ok || n == 0)
        return {};
    return ano;
}

TTags TBassHelper::LerTags(const QString &arquivo)
{
    TTags tags;
    // A file that is missing or cannot be read gives empty tags, without an error.
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
        return tags;
    const TagLib::FileRef f = bassAbrir(arquivo);
    if (f.isNull() || !f.tag())
        return tags;
    const TagLib::Tag *t = f.tag();
    const TagLib::PropertyMap mapa = f.file()->properties();
    tags.Titulo = bassTexto(t->title());
    tags.Artista = bassTexto(t->artist());
    // This runs before the WAV step below, so an album artist takes precedence over the artist in
    // the INFO chunk.
    if (tags.Artista.isEmpty())
        tags.Artista = bassPrimeiraPropriedade(mapa, "ALBUMARTIST");
    // The date as the file holds it ("1998-05-01"): TagLib's year() would turn "98" into a year.
    QString data = bassPrimeiraPropriedade(mapa, "DATE");
    // Used only when there is no DATE; year() is 0 when the tag has no year, and 0 must not become
    // a text.
    if (data.isEmpty() && t->year() > 0)
        data = QString::number(t->year());
    tags.Ano = AnoDaTag(data);
    tags.Genero = bassTexto(t->genre());
    tags.Comentario = bassTexto(t->comment());
    // A WAV file's tag is its ID3v2 chunk; most recorders and editors write the RIFF LIST/INFO
    // chunk instead (INAM title, IART artist, ICRD date, IGNR genre, ICMT comment), which fills
    // what the ID3v2 chunk left empty.
    if (const auto *wav = dynamic_cast<const TagLib::RIFF::WAV::File *>(f.file()); wav && wav->hasInfoTag()) {
        const TagLib::RIFF::Info::Tag *info = wav->InfoTag();
        const auto completar = [](QString &campo, const TagLib::String &valor) {
            if (campo.isEmpty())
                campo = bassTexto(valor);
        };
        // Only empty fields are filled, so what was already read is never overwritten.
        completar(tags.Titulo, info->title());
        completar(tags.Artista, info->artist());
        completar(tags.Genero, info->genre());
        completar(tags.Comentario, info->comment());
        if (tags.Ano.isEmpty())
            tags.Ano = AnoDaTag(bassTexto(info->fieldText("ICRD")));
    }
    return tags;
}

std::unique_ptr<TAudioStream> TBassHelper::CriarStream(const QString &arquivo)
{
    // Callers get EError for a refused file, with the path and the reason in the message.
    try {
        TMidia::ValidarArquivoMidia(arquivo);
    } catch (const EValidationError &e) {
        throw EError(QStringLiteral("Erro carregando arquivo: %1 - %2").arg(arquivo, e.message()));
    }
    // A length of 0 does not stop the creation; the stream is then built with 0.
    const std::int64_t duracao = DuracaoArquivoMilissegundos(arquivo);
    TLog::Instance().LogDebug(QStringLiteral("TAudioStream.Create - (%1) %2").arg(duracao).arg(arquivo));
    if (bassSemSom())
        return std::make_unique<TNullAudioStream>(arquivo, duracao);
    return std::make_unique<TQtAudioStream>(arquivo, duracao);
}

std::unique_ptr<TAudioStream> TBassHelper::CriarStreamURL(const QString &url)
{
    QUrl endereco;
    try {
        endereco = TMidia::ValidarURLStream(url);
    } catch (const EValidationError &e) {
        // The address may carry a user name and password, so the message, the log and the silent
        // stream's name use the text without them.
        throw EError(QStringLiteral("Erro carregando URL: %1 - %2").arg(TMidia::TextoSemCredenciais(url), e.message()));
    }
    const QString texto = endereco.toString(QUrl::FullyEncoded);
    TLog::Instance().LogDebug(QStringLiteral("TAudioStream.Create - (URL) %1").arg(TMidia::TextoSemCredenciais(texto)));
    if (bassSemSom())
        return std::make_unique<TNullAudioStream>(TMidia::TextoSemCredenciais(texto), 0, nullptr, true);
    // The Qt stream needs the complete encoded address to connect. No length is measured for an
    // address, so 0 is passed.
    return std::make_unique<TQtAudioStream>(texto, 0, nullptr, true);
}

bool TBassHelper::AjustarVolumeCanal(TAudioStream &stream, double volume)
{
    return stream.SetVolume(volume);
}

bool TBassHelper::BackendComSom()
{
    return !bassSemSom();
}

// Turning it on forces silence; turning it off does not force the Qt backend.
void TBassHelper::UsarBackendNulo(bool nulo)
{
    // Off: decided again from the devices at the next stream.
    bassForcarNulo.store(nulo ? 1 : -1);
}

bool TBassHelper::UsarDispositivo(int dispositivo)
{
    TLog::Instance().LogDebug(QStringLiteral("Usar Dispositivo %1").arg(dispositivo));
    // -1 goes back to no chosen device and needs no check against the list.
    if (dispositivo == -1) {
        bassDispositivo.store(-1);
        return true;
    }
    const int total = int(bassDispositivos(false).size());
    // With two outputs, 1 and 2 are accepted; 0 and 3 are refused and the earlier selection stays.
    if (dispositivo < 1 || dispositivo > total) {
        TLog::Instance().LogError(
            QStringLiteral("Erro no UsarDispositivo: dispositivo %1 não existe").arg(dispositivo));
        return false;
    }
    bassDispositivo.store(dispositivo);
    return true;
}

int TBassHelper::DispositivoAtual()
{
    return bassDispositivo.load();
}

QStringList TBassHelper::ObterListaDispositivosSaida()
{
    QStringList lista;
    // The number shown is the one UsarDispositivo accepts, so the first output reads "1 - " and
    // its description.
    int n = 1;
    for (const TDispositivoAudio &d : bassDispositivos(false))
        lista.append(QStringLiteral("%1 - %2").arg(n++).arg(d.descricao));
    return lista;
}

QStringList TBassHelper::ObterListaDispositivosEntrada()
{
    QStringList lista;
    // Starts at 0, to match the index that the input methods take.
    int n = 0;
    for (const TDispositivoAudio &d : bassDispositivos(true))
        lista.append(QStringLiteral("%1 - %2").arg(n++).arg(d.descricao));
    return lista;
}

QString TBassHelper::ObterDeviceName(int indice)
{
    const QList<TDispositivoAudio> saidas = bassDispositivos(false);
    // Outputs count from 1, so index 1 reads position 0; an index outside the list gives an empty
    // text and a warning.
    if (indice >= 1 && indice <= saidas.size())
        return saidas.at(indice - 1).descricao;
    TLog::Instance().LogWarning(
        QStringLiteral("Não foi possível obter a identificação do dispositivo de saída através do índice %1")
            .arg(indice));
    return {};
}

QString TBassHelper::HashDispositivo(const QString &identificador)
{
    // Joins the identifier, its length and 1: "abc" is hashed as "abc31". Changing this recipe
    // would stop hashes kept from earlier from matching their devices.
    const QString entrada = QStringLiteral("%1%2%3").arg(identificador).arg(identificador.size()).arg(1);
    return QString::fromLatin1(QCryptographicHash::hash(entrada.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString TBassHelper::ObterHashDispositivoSaida(int indice)
{
    const QList<TDispositivoAudio> saidas = bassDispositivos(false);
    if (indice >= 1 && indice <= saidas.size())
        return HashDispositivo(saidas.at(indice - 1).identificador);
    TLog::Instance().LogWarning(
        QStringLiteral("Não foi possível obter o Hash do dispositivo de saída com o índice %1").arg(indice));
    return {};
}

QString TBassHelper::ObterHashDispositivoEntrada(int indice)
{
    const QList<TDispositivoAudio> entradas = bassDispositivos(true);
    // No shift here, unlike for outputs, because inputs already count from 0.
    if (indice >= 0 && indice < entradas.size())
        return HashDispositivo(entradas.at(indice).identificador);
    TLog::Instance().LogWarning(
        QStringLiteral("Não foi possível obter o Hash do dispositivo de entrada com o índice %1").arg(indice));
    return {};
}

// Finds a device by its identifier's hash rather than its position, so it is still found after the
// list changes order.
int TBassHelper::ObterIndiceDispositivoSaida(const QString &hash)
{
    const QList<TDispositivoAudio> saidas = bassDispositivos(false);
    for (int i = 0; i < saidas.size(); ++i)
        if (HashDispositivo(saidas.at(i).identificador) == hash)
            return i + 1;
    TLog::Instance().LogWarning(QStringLiteral("Não foi possível obter o Índice do dispositivo de saída com o Hash %1, "
                                               "será usado device padrão")
                                    .arg(hash));
    // The first output stands in for an unknown hash, even when the list is empty; UsarDispositivo
    // would then refuse it.
    return 1;
}

int TBassHelper::ObterIndiceDispositivoEntrada(const QString &hash)
{
    const QList<TDispositivoAudio> entradas = bassDispositivos(true);
    for (int i = 0; i < entradas.size(); ++i)
        if (HashDispositivo(entradas.at(i).identificador) == hash)
            return i;
    TLog::Instance().LogWarning(
        QStringLiteral("Não foi possível obter o Índice do dispositivo de entrada com o Hash %1, "
                       "será usado device padrão")
            .arg(hash));
    // For inputs the fallback is index 0, the first in the list.
    return 0;
}

void TBassHelper::FinalizarDispositivo(int dispositivo)
{
    TLog::Instance().LogDebug(QStringLiteral("Finalizar Dispositivo %1").arg(dispositivo));
    int atual = dispositivo;
    // Clears the selection only if it is still this device, so finishing one does not undo a newer
    // choice. A failed exchange overwrites its first argument, hence the local copy.
    bassDispositivo.compare_exchange_strong(atual, -1);
}

bool TBassHelper::InicializarDispositivoEntrada(int dispositivo)
{
    if (!bassEntradaExiste(dispositivo, "BASS_RecordInit"))
        return false;
    QMutexLocker trava(&bassEntradasMutex);
    // Initialising again keeps the state, so an input already switched on is not switched off.
    if (!bassEntradas.contains(dispositivo))
        bassEntradas.insert(dispositivo, false);
    return true;
}

void TBassHelper::FinalizarDispositivoEntrada(int dispositivo)
{
    QMutexLocker trava(&bassEntradasMutex);
    bassEntradas.remove(dispositivo);
}

bool TBassHelper::AtivarDispositivoEntrada(int dispositivo)
{
    return bassConfigurarEntrada(dispositivo, true);
}

bool TBassHelper::DesativarDispositivoEntrada(int dispositivo)
{
    return bassConfigurarEntrada(dispositivo, false);
}

bool TBassHelper::DispositivoEntradaAtivo(int dispositivo)
{
    QMutexLocker trava(&bassEntradasMutex);
    // An input that was never initialised counts as switched off.
    return bassEntradas.value(dispositivo, false);
}

QList<int> TBassHelper::DispositivosEntradaInicializados()
{
    QMutexLocker trava(&bassEntradasMutex);
    return bassEntradas.keys();
}

// Forgets the inputs and the selected output, but keeps the backend choice and the device source.
void TBassHelper::Finalizar()
{
    TLog::Instance().LogDebug(QStringLiteral("Finalizando dispositivos de entrada"));
    {
        QMutexLocker trava(&bassEntradasMutex);
        bassEntradas.clear();
    }
    bassDispositivo.store(-1);
}

void TBassHelper::DefinirFonteDispositivos(TFonteDispositivos fonte)
{
    // An empty function brings back Qt's own lists. No lock guards the source, so set it while no
    // other thread is listing devices.
    bassFonte() = std::move(fonte);
}
