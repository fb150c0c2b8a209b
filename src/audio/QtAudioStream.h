#pragma once

// The stream that plays through Qt Multimedia on the selected output device. Qt's player
// reports position and end on the thread that made it, where OnEOM and the rewind then run.

#include "AudioStream.h"

class QAudioOutput;
class QMediaPlayer;
class QVariantAnimation;

class TQtAudioStream : public TAudioStream
{
    Q_OBJECT

public:
    // `endereco`: nomeArquivo is an http or https address (checked by the caller), played as a
    // live stream; otherwise a local file.
    TQtAudioStream(const QString &nomeArquivo, std::int64_t duracaoMs, QObject *parent = nullptr,
                   bool endereco = false);
    ~TQtAudioStream() override;

    void Fade(std::int64_t duracaoMs) override;
    void Pause() override;
    void Play() override;
    void Stop() override;

protected:
    std::int64_t GetDuracao() const override { return m_duracao; }
    TEstadoStream GetEstado() const override;
    std::int64_t GetPosicao() const override;
    void DefinirPosicao(std::int64_t ms) override;
    void LoopAlterado() override;
    void VolumeAlterado() override;

private:
    void posicaoMudou(qint64 ms);

    std::int64_t m_duracao;
    QMediaPlayer *m_player;
    QAudioOutput *m_saida;
    QVariantAnimation *m_fade = nullptr;
};
