/*
 * Plays a local file or a web address through a QMediaPlayer and its QAudioOutput, both children
 * of the stream. Commands go to the player, whose signals come back as EOM, end and error reports.
 * Volume() holds the wanted level and the output the audible one; a fade lowers only the second,
 * and Play and Stop cancel the fade and restore the wanted level.
 */
#include "QtAudioStream.h"

#include "BassHelper.h"
#include "ExtensoesMidia.h"

#include "core/Logging.h"

#include "base/Exceptions.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVariantAnimation>

TQtAudioStream::TQtAudioStream(const QString &nomeArquivo, std::int64_t duracaoMs, QObject *parent, bool endereco)
    : TAudioStream(endereco ? TMidia::TextoSemCredenciais(nomeArquivo) : nomeArquivo, parent), m_duracao(duracaoMs),
      m_player(new QMediaPlayer(this)), m_saida(new QAudioOutput(this))
{
    const int dispositivo = TBassHelper::DispositivoAtual();
    const QList<QAudioDevice> saidas = QMediaDevices::audioOutputs();
    // Devices are numbered from 1, so device 2 is saidas.at(1); -1 or a number past the list
    // leaves the output on the system's default.
    if (dispositivo >= 1 && dispositivo <= saidas.size())
        m_saida->setDevice(saidas.at(dispositivo - 1));
    m_player->setAudioOutput(m_saida);
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) { posicaoMudou(ms); });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status != QMediaPlayer::EndOfMedia || Loop())
            return;
        NotificarEOM();
        NotificarFim();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &texto) {
        TLog::Instance().LogError(QStringLiteral("Erro no stream %1: %2").arg(NomeArquivo(), texto));
    });
    // Set last so that signals from loading find their handlers connected. The player gets the
    // full address, while the base class was given it without user and password.
    m_player->setSource(endereco ? QUrl(nomeArquivo, QUrl::StrictMode) : QUrl::fromLocalFile(nomeArquivo));
}

TQtAudioStream::~TQtAudioStream()
{
    TLog::Instance().LogDebug(QStringLiteral("Destroy %1").arg(NomeArquivo()));
}

TEstadoStream TQtAudioStream::GetEstado() const
{
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState: return esTocando;
    case QMediaPlayer::PausedState: return esPausado;
    default: return esParado;
    }
}

std::int64_t TQtAudioStream::GetPosicao() const
{
    return m_player->position();
}

void TQtAudioStream::DefinirPosicao(std::int64_t ms)
{
    TLog::Instance().LogDebug(QStringLiteral("SetPosicao %1, posição: %2").arg(NomeArquivo()).arg(ms));
    m_player->setPosition(ms);
}

void TQtAudioStream::LoopAlterado()
{
    m_player->setLoops(Loop() ? QMediaPlayer::Infinite : QMediaPlayer::Once);
}

void TQtAudioStream::Play()
{
    TLog::Instance().LogDebug(QStringLiteral("Play %1").arg(NomeArquivo()));
    if (m_player->error() != QMediaPlayer::NoError)
        throw EError(QStringLiteral("Erro ao tentar tocar stream. - ") + m_player->errorString());
    // Stopping an animation early does not emit finished, so this cancels the fade without calling
    // Stop.
    if (m_fade) {
        m_fade->stop();
        m_saida->setVolume(float(Volume()));
    }
    m_player->play();
}

void TQtAudioStream::Pause()
{
    TLog::Instance().LogDebug(QStringLiteral("Pause %1").arg(NomeArquivo()));
    m_player->pause();
}

void TQtAudioStream::Stop()
{
    TLog::Instance().LogDebug(QStringLiteral("Stop %1").arg(NomeArquivo()));
    if (m_fade)
        m_fade->stop();
    m_player->stop();
    // Comes after the player has stopped, so the full volume is not heard at the tail of a fade.
    m_saida->setVolume(float(Volume()));
}

void TQtAudioStream::VolumeAlterado()
{
    // During a fade the new level waits in Volume(); writing it now would make the sound jump
    // until the animation's next step.
    if (!m_fade || m_fade->state() != QAbstractAnimation::Running)
        m_saida->setVolume(float(Volume()));
}

void TQtAudioStream::Fade(std::int64_t duracaoMs)
{
    TLog::Instance().LogDebug(QStringLiteral("Fade %1").arg(NomeArquivo()));
    if (!m_fade) {
        m_fade = new QVariantAnimation(this);
        connect(m_fade, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &v) { m_saida->setVolume(v.toFloat()); });
        connect(m_fade, &QVariantAnimation::finished, this, [this] { Stop(); });
    }
    // start() does nothing on a running animation, so a second fade must stop the first. It then
    // goes on from the level reached, say 0.3, down to 0.
    m_fade->stop();
    m_fade->setStartValue(m_saida->volume());
    m_fade->setEndValue(0.0f);
    m_fade->setDuration(int(std::max<std::int64_t>(duracaoMs, 0)));
    m_fade->start();
}

void TQtAudioStream::posicaoMudou(qint64 ms)
{
    // An EOM at the end is reported with the end itself.
    if (EOMPendente() && EOM() < m_duracao && ms >= EOM())
        NotificarEOM();
}
