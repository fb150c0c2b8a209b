#pragma once

// One audio file opened for playback: duration, state, position, tags, an end-of-message (EOM)
// point that fires OnEOM, looping and fades. At the natural end of a stream that does not loop
// the stream stops and rewinds to 0. Every notification arrives on the thread that created the
// stream (the main thread in this program); a stream is destroyed there too.
//
//   std::unique_ptr<TAudioStream> s = TBassHelper::CriarStream(caminho);
//   s->OnEOM = [](TAudioStream &) { proximo(); };
//   s->SetEOM(s->Duracao() - 3000);
//   s->Play();

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

struct TTags
{
    QString Artista;
    QString Titulo;
    QString Ano;
    QString Genero;
    QString Comentario;
};

enum TEstadoStream { esParado, esPausado, esTocando };

class TAudioStream : public QObject
{
    Q_OBJECT

public:
    explicit TAudioStream(const QString &nomeArquivo, QObject *parent = nullptr);
    ~TAudioStream() override;

    const QString &NomeArquivo() const { return m_nomeArquivo; }
    // Milliseconds.
    std::int64_t Duracao() const { return GetDuracao(); }
    TEstadoStream Estado() const { return GetEstado(); }
    bool Parado() const { return Estado() == esParado; }
    bool Pausado() const { return Estado() == esPausado; }
    bool Tocando() const { return Estado() == esTocando; }
    std::int64_t Posicao() const { return GetPosicao(); }
    void SetPosicao(std::int64_t ms) { DefinirPosicao(ms); }
    TTags Tags() const { return GetTags(); }
    std::int64_t FadeDuracao() const { return m_fadeDuracao; }
    void SetFadeDuracao(std::int64_t ms) { m_fadeDuracao = ms; }
    // The end-of-message point in milliseconds; OnEOM fires once when playback reaches it.
    std::int64_t EOM() const { return m_eom; }
    void SetEOM(std::int64_t ms);
    bool Loop() const { return m_loop; }
    void SetLoop(bool loop);
    // The playback volume, 0 (silent) to 1 (full); a value outside (or not a number) is
    // refused with false and a log line, and nothing changes. A fade ends at the volume set.
    double Volume() const { return m_volume; }
    bool SetVolume(double volume);

    std::function<void(TAudioStream &)> OnEOM;

    virtual void Fade(std::int64_t duracaoMs) = 0;
    void Fade() { Fade(m_fadeDuracao); }
    virtual void Pause() = 0;
    // Raises EError "Erro ao tentar tocar stream." when playback cannot start.
    virtual void Play() = 0;
    virtual void Stop() = 0;

signals:
    // Emitted after OnEOM, and at the natural end (after the rewind).
    void eomAlcancado();
    void terminou();

protected:
    virtual std::int64_t GetDuracao() const = 0;
    virtual TEstadoStream GetEstado() const = 0;
    virtual std::int64_t GetPosicao() const = 0;
    virtual void DefinirPosicao(std::int64_t ms) = 0;
    // The EOM point or the loop flag changed (the EOM notification is set up again).
    virtual void EOMAlterado() {}
    virtual void LoopAlterado() {}
    virtual void VolumeAlterado() {}
    // The tags read from the file (TBassHelper::LerTags).
    virtual TTags GetTags() const;

    // For the backends: the EOM point was reached (fires OnEOM once per EOM setting) and the
    // natural end came (stop, rewind, notify). Neither fires while the stream loops.
    void NotificarEOM();
    void NotificarFim();
    bool EOMPendente() const { return m_eomPendente; }

private:
    QString m_nomeArquivo;
    std::int64_t m_eom = 0;
    std::int64_t m_fadeDuracao = 0;
    bool m_loop = false;
    double m_volume = 1.0;
    bool m_eomDefinido = false;
    bool m_eomPendente = false;
};
