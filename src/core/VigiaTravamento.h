#pragma once

// Watches the main thread for a hang: a timer on the main thread beats every quarter of the
// limit, and a thread of its own checks the beats. When none came for `limiteMs`, `travado` runs
// on the watching thread (the main one cannot: it is the one that hangs), once per hang; when
// the beats come back, `retomado` runs on the main thread with how long it hung.
//
//   TVigiaTravamento vigia(60'000);
//   vigia.SetAoTravar([](qint64 ms) { gravarRelatorioPendente(ms); });     // watching thread
//   vigia.SetAoRetomar([](qint64 ms) { mostrarRelatorioTravamento(ms); }); // main thread
//   vigia.Iniciar();

#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TVigiaTravamento : public QObject
{
    Q_OBJECT

public:
    // How long the main thread may not answer before it counts as hung.
    static constexpr int LimitePadraoMs = 60'000;

    explicit TVigiaTravamento(int limiteMs = LimitePadraoMs, QObject *parent = nullptr);
    ~TVigiaTravamento() override;

    void SetAoTravar(std::function<void(qint64 ms)> f) { m_aoTravar = std::move(f); }
    void SetAoRetomar(std::function<void(qint64 ms)> f) { m_aoRetomar = std::move(f); }

    // Starts the beats (on the thread of this object) and the watching thread.
    void Iniciar();
    void Parar();
    int LimiteMs() const { return m_limiteMs; }

private:
    static qint64 agoraMs();
    void bater();
    void vigiar();

    const int m_limiteMs;
    QTimer m_batida;
    std::atomic<qint64> m_ultimaBatida{0};
    // Set by the watching thread when it reported a hang; cleared by the next beat.
    std::atomic<qint64> m_travadoDesde{0};
    std::function<void(qint64)> m_aoTravar;
    std::function<void(qint64)> m_aoRetomar;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_parar;
    bool m_parando = false;
};
