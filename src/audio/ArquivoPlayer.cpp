/*
 * Turns a stored folder and name into an existing audio file, then measures it, plays it or tells
 * whether it is there. ObterDuracao, ArquivoExiste and Play all go through the virtual
 * GetFileName, so an adapter that resolves names in its own way changes all three. In-process
 * playback holds one stream in m_stream. The setters here raise a flag that
 * AtualizarMetadataAutomacao reads later, and one notice shared by all players receives the names
 * refused while resolving.
 */
#include "ArquivoPlayer.h"

#include "AudioStream.h"
#include "BassHelper.h"
#include "ExtensoesMidia.h"

#include "playout/MapeamentoCaminhos.h"

#include "core/Logging.h"
#include "core/TimeFormat.h"
#include "core/SeamRegistry.h"
#include "data/Field.h"

#include "base/Exceptions.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool arquivoPlayerExiste(const QString &caminho)
{
    // A folder with this name does not count as the file.
    return QFileInfo(caminho).isFile();
}

// The candidate with its own extension (from the last "." of the file name on) replaced.
QString arquivoPlayerTrocarExtensao(const QString &candidato, const QString &extensao)
{
    // For "/m/a.b/hit.wav" the name is the last 7 characters, so the dot in the folder is left
    // alone and ".mp3" gives "/m/a.b/hit.mp3". The extension must bring its own dot.
    const QFileInfo info(candidato);
    const QString nome = info.fileName();
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    const QString base = ponto >= 0 ? nome.left(ponto) : nome;
    return candidato.left(candidato.size() - nome.size()) + base + extensao;
}

TArquivoPlayer::TAvisoRecusa &avisoRecusa()
{
    // Created on the first call, so the static declaration below can use it whatever the order of
    // static initialisation.
    static TArquivoPlayer::TAvisoRecusa aviso;
    return aviso;
}

const TSeamDeclaration seamAvisoRecusa(QStringLiteral("TArquivoPlayer::DefinirAvisoRecusa"),
                                       [] { return bool(avisoRecusa()); });

} // namespace

TArquivoPlayer::TAvisoRecusa TArquivoPlayer::DefinirAvisoRecusa(TAvisoRecusa aviso)
{
    // After the swap the parameter holds the previous notice, which the caller can put back later.
    std::swap(avisoRecusa(), aviso);
    return aviso;
}

TArquivoPlayer::TArquivoPlayer() = default;

TArquivoPlayer::~TArquivoPlayer() = default;

const QStringList &TArquivoPlayer::ExtensoesAudio()
{
    return TMidia::ExtensoesAudio();
}

void TArquivoPlayer::SetNomeDescricao(const QString &valor)
{
    // The flag is only raised, so setting the same value again does not cancel an earlier change.
    if (valor != m_nomeDescricao)
        m_precisaAtualizarAutomacao = true;
    m_nomeDescricao = valor;
}

void TArquivoPlayer::SetArtistaCliente(const QString &valor)
{
    if (valor != m_artistaCliente)
        m_precisaAtualizarAutomacao = true;
    m_artistaCliente = valor;
}

void TArquivoPlayer::SetEOM(std::int64_t frames)
{
    // Frames here, while TAudioStream::SetEOM takes milliseconds.
    if (frames != m_eom)
        m_precisaAtualizarAutomacao = true;
    m_eom = frames;
}

QString TArquivoPlayer::GetFileName() const
{
    if (m_playerRemoto || m_id.isEmpty())
        return {};
    QString pasta = TMapeamentoCaminhos::CaminhoLocal(m_path);
    // An empty folder gets no slash, which would turn the bare name into a path from the root.
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    const QString candidato = pasta + TMapeamentoCaminhos::CaminhoLocal(m_id);
    const QString existente = TMapeamentoCaminhos::LocalizarArquivo(candidato);
    if (!existente.isEmpty())
        return existente;
    return IncluirExtensoes(candidato);
}

QString TArquivoPlayer::IncluirExtensoes(const QString &candidato) const
{
    for (const QString &extensao : ExtensoesAudio()) {
        // With "hit.wav" and ".mp3" this tries "hit.wav.mp3" and then "hit.mp3" before moving to
        // the next extension.
        for (const QString &nome : {candidato + extensao, arquivoPlayerTrocarExtensao(candidato, extensao)}) {
            const QString existente = TMapeamentoCaminhos::LocalizarArquivo(nome);
            if (!existente.isEmpty())
                return existente;
            TLog::Instance().LogDebug(QStringLiteral("Arquivo não existe: ") + nome);
        }
    }
    return {};
}

std::int64_t TArquivoPlayer::ObterDuracao() const
{
    if (m_playerRemoto)
        return 0;
    return TTimeFormat::MilisecondsToFrames(TBassHelper::DuracaoArquivoMilissegundos(GetFileName()));
}

bool TArquivoPlayer::ArquivoExiste() const
{
    if (m_playerRemoto)
        return false;
    try {
        const QString nome = GetFileName();
        return !nome.isEmpty() && arquivoPlayerExiste(nome);
    } catch (const EValidationError &e) {
        if (const TAvisoRecusa &aviso = avisoRecusa())
            aviso(e.message());
        else
            TLog::Instance().LogWarning(e.message());
        return false;
    }
}

void TArquivoPlayer::Play(bool utilizarPlayerSistemaOperacional)
{
    // Resolved outside the try, so an error raised by GetFileName reaches the caller unchanged.
    const QString nome = GetFileName();
    if (nome.isEmpty())
        throw EValidationError(QStringLiteral("Arquivo de mídia não encontrado."));
    TLog::Instance().LogMessage(QStringLiteral("Reproduzindo arquivo %1").arg(nome));
    QString motivo;
    try {
        if (utilizarPlayerSistemaOperacional) {
            TMidia::AbrirNoPlayerDoSistema(nome);
        } else {
            // The old stream goes before the new one is opened, so a failed opening leaves none
            // behind.
            m_stream.reset();
            m_stream = TBassHelper::CriarStream(nome);
            m_stream->Play();
        }
        return;
    } catch (const EError &e) {
        motivo = e.message();
    } catch (const std::exception &e) {
        motivo = QString::fromLocal8Bit(e.what());
    }
    // Reached only after a failure; it also drops a stream that was created but could not start.
    m_stream.reset();
    throw EValidationError(QStringLiteral("Não foi possível reproduzir o arquivo %1.\r\n").arg(nome) + motivo);
}

void TArquivoPlayer::Stop()
{
    if (m_stream)
        m_stream->Stop();
    m_stream.reset();
}

void TArquivoPlayer::ConfigurarTempoAudio(TField &campo) const
{
    // A length of 0 means it could not be measured, so the field keeps its value.
    const std::int64_t duracao = ObterDuracao();
    if (duracao > 0)
        campo.SetAsInteger(duracao);
}

void TArquivoPlayer::AtualizarMetadataAutomacao()
{
    if (m_playerRemoto || !m_precisaAtualizarAutomacao)
        return;
    try {
        // The flag is not cleared here, so until the writer clears it the next call writes again.
        GravarMetadataAutomacao();
    } catch (const EError &e) {
        throw EExpectedError(e.message());
    } catch (const std::exception &e) {
        throw EExpectedError(QString::fromLocal8Bit(e.what()));
    }
}
