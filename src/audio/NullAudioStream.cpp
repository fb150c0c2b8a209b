/*
 * Keeps time as a playing stream would, without sound. The position is m_base plus, while playing,
 * the time run on m_relogio. One single-shot timer, set by agendar, waits for the next EOM or the
 * end; chegouAoPonto reports what was reached and has it set again.
 */
#include "NullAudioStream.h"

#include <QTimer>

#include <algorithm>

TNullAudioStream::TNullAudioStream(const QString &nomeArquivo, std::int64_t duracaoMs, QObject *parent, bool semFim)
    : TAudioStream(nomeArquivo, parent), m_duracao(duracaoMs), m_semFim(semFim), m_timer(new QTimer(this)),
      m_fade(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_fade->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { chegouAoPonto(); });
    connect(m_fade, &QTimer::timeout, this, [this] { Stop(); });
}

TNullAudioStream::~TNullAudioStream() = default;

std::int64_t TNullAudioStream::GetPosicao() const
{
    if (m_estado != esTocando)
        return m_base;
    std::int64_t p = m_base + m_relogio.elapsed();
    if (m_semFim)
        return p;
    // With a duration of 4000 ms, a base of 1000 and 9500 ms elapsed, looping gives 10500 % 4000 =
    // 2500.
    if (Loop() && m_duracao > 0)
        p %= m_duracao;
    return std::min(p, m_duracao);
}

void TNullAudioStream::DefinirPosicao(std::int64_t ms)
{
    m_base = m_semFim ? std::max<std::int64_t>(ms, 0) : std::clamp<std::int64_t>(ms, 0, m_duracao);
    if (m_estado == esTocando)
        m_relogio.restart();
    agendar();
}

void TNullAudioStream::Play()
{
    if (m_estado == esTocando)
        return;
    m_estado = esTocando;
    m_relogio.restart();
    agendar();
}

void TNullAudioStream::Pause()
{
    if (m_estado != esTocando)
        return;
    // Read before the state changes: once it is no longer esTocando, GetPosicao returns the old
    // m_base and the time played is lost.
    m_base = GetPosicao();
    m_estado = esPausado;
    m_timer->stop();
}

void TNullAudioStream::Stop()
{
    if (m_estado == esTocando)
        m_base = GetPosicao();
    m_estado = esParado;
    m_timer->stop();
    m_fade->stop();
}

void TNullAudioStream::Fade(std::int64_t duracaoMs)
{
    if (m_estado == esTocando)
        m_fade->start(int(std::max<std::int64_t>(duracaoMs, 0)));
}

void TNullAudioStream::agendar()
{
    m_timer->stop();
    if (m_estado != esTocando || Loop())
        return;
    const std::int64_t agora = GetPosicao();
    if (m_semFim) {
        if (EOMPendente() && EOM() >= agora)
            m_timer->start(int(EOM() - agora));
        return;
    }
    // With a duration of 10000, an EOM at 8000 and the position at 3000, the timer gets 5000 ms;
    // an EOM already passed leaves the end as target.
    std::int64_t alvo = m_duracao;
    if (EOMPendente() && EOM() >= agora && EOM() < m_duracao)
        alvo = EOM();
    m_timer->start(int(std::max<std::int64_t>(alvo - agora, 0)));
}

void TNullAudioStream::chegouAoPonto()
{
    const std::int64_t agora = GetPosicao();
    if (m_semFim) {
        if (EOMPendente() && agora >= EOM())
            NotificarEOM();
        else
            agendar(); // the timer may fire a little early
        return;
    }
    // The position stops at the duration, so an EOM set beyond it counts as reached there, just
    // ahead of the end.
    if (EOMPendente() && agora >= std::min(EOM(), m_duracao))
        NotificarEOM();
    if (agora >= m_duracao) {
        NotificarFim();
        return;
    }
    agendar();
}
