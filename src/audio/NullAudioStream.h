#pragma once

// The stream of machines without a sound device: it keeps time as playback would (position,
// EOM and end notifications through timers of the creating thread) and plays no sound.

#include "AudioStream.h"

#include <QElapsedTimer>

class QTimer;

class TNullAudioStream : public TAudioStream
{
    Q_OBJECT

public:
    // `semFim`: a live stream (an address): its position grows until it is stopped, it has no
    // natural end, and only an EOM point set on it is reported.
    TNullAudioStream(const QString &nomeArquivo, std::int64_t duracaoMs, QObject *parent = nullptr,
                     bool semFim = false);
    ~TNullAudioStream() override;

    void Fade(std::int64_t duracaoMs) override;
    void Pause() override;
    void Play() override;
    void Stop() override;

protected:
    std::int64_t GetDuracao() const override { return m_duracao; }
    TEstadoStream GetEstado() const override { return m_estado; }
    std::int64_t GetPosicao() const override;
    void DefinirPosicao(std::int64_t ms) override;
    void EOMAlterado() override { agendar(); }
    void LoopAlterado() override { agendar(); }

private:
    void agendar();
    void chegouAoPonto();

    std::int64_t m_duracao;
    bool m_semFim;
    std::int64_t m_base = 0;
    TEstadoStream m_estado = esParado;
    QElapsedTimer m_relogio;
    QTimer *m_timer;
    QTimer *m_fade;
};
