/*
 * Keeps the playback state that the backends share: volume, loop and whether the EOM notice is
 * still due. The setters store the new state first and then call a hook where a backend can apply
 * it. Backends report back through NotificarEOM and NotificarFim, which drop the report while the
 * stream loops.
 */
#include "AudioStream.h"

#include "BassHelper.h"

#include "core/Logging.h"

#include <QAtomicInt>

namespace {

QAtomicInt &audioStreamsAbertos()
{
    static QAtomicInt n;
    return n;
}

} // namespace

TAudioStream::TAudioStream(const QString &nomeArquivo, QObject *parent) : QObject(parent), m_nomeArquivo(nomeArquivo)
{
    // The call returns the count before the change, hence the added 1.
    TLog::Instance().LogValue(QStringLiteral("AudioStreams"), audioStreamsAbertos().fetchAndAddOrdered(1) + 1);
}

TAudioStream::~TAudioStream()
{
    TLog::Instance().LogValue(QStringLiteral("AudioStreams"), audioStreamsAbertos().fetchAndAddOrdered(-1) - 1);
}

void TAudioStream::SetEOM(std::int64_t ms)
{
    m_eom = ms;
    m_eomDefinido = true;
    m_eomPendente = !m_loop;
    EOMAlterado();
}

void TAudioStream::SetLoop(bool loop)
{
    TLog::Instance().LogDebug(QStringLiteral("TAudioStream.SetLoop %1").arg(loop ? QStringLiteral("Loop") : QString()));
    m_loop = loop;
    // A looping stream has neither an EOM nor an end notification; turning the loop off sets
    // the EOM notification up again.
    m_eomPendente = !loop && m_eomDefinido;
    LoopAlterado();
}

bool TAudioStream::SetVolume(double volume)
{
    // Written as a negation so that NaN, which fails both comparisons, is refused too.
    if (!(volume >= 0.0 && volume <= 1.0)) {
        TLog::Instance().LogError(
            QStringLiteral("Erro no AjustarVolumeCanal: volume %1 fora de 0 a 1 (%2)").arg(volume).arg(m_nomeArquivo));
        return false;
    }
    m_volume = volume;
    VolumeAlterado();
    return true;
}

TTags TAudioStream::GetTags() const
{
    return TBassHelper::LerTags(m_nomeArquivo);
}

void TAudioStream::NotificarEOM()
{
    if (m_loop || !m_eomPendente)
        return;
    // Cleared before the callback, so a new point set inside OnEOM stays due.
    m_eomPendente = false;
    TLog::Instance().LogDebug(QStringLiteral("WM_EOM %1").arg(m_nomeArquivo));
    if (OnEOM)
        OnEOM(*this);
    emit eomAlcancado();
}

void TAudioStream::NotificarFim()
{
    if (m_loop)
        return;
    TLog::Instance().LogDebug(QStringLiteral("WM_END %1").arg(m_nomeArquivo));
    // Stopped and rewound before the signal, so a handler can call Play from the start.
    Stop();
    SetPosicao(0);
    emit terminou();
}
