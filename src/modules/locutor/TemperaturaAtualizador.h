#pragma once

// Reads the studio temperature from the company's source every 10 minutes on a worker thread,
// and at once when asked (`Atualizar`, on the calling thread: after a company switch and after
// the settings dialog). Each reading takes the source named by "TemperaturaProvider" with the
// address "URLTemperatura", keeps the value, tells the window (the changed event, always run on
// the main thread) and writes "Temperatura.txt" into the folders of "TemperaturaSalvarEm".
// Readings never overlap: `Atualizar` waits for one that runs, and a tick that finds one
// running is dropped.
//
//   auto &a = TTemperaturaAtualizador::Instance();
//   a.SetOnTemperaturaModificada([this](int t) { mostrar(t); });
//   a.Atualizar();

#include "core/SettingDeclaration.h"

#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>
#include <thread>

class QTimer;

// The company's settings of the temperature.
namespace ChavesTemperatura {
inline const QString Provider = QStringLiteral("TemperaturaProvider");
inline const QString URL = QStringLiteral("URLTemperatura");
inline const QString SalvarEm = QStringLiteral("TemperaturaSalvarEm");
} // namespace ChavesTemperatura

class TTemperaturaAtualizador : public QObject
{
    Q_OBJECT

public:
    static constexpr int IntervaloMs = 600'000;
    using TTemperaturaModificadaEvent = std::function<void(int temperatura)>;

    // The program's updater, made on first use on the main thread with the parameter manager's
    // settings, and freed with the application.
    static TTemperaturaAtualizador &Instance();

    // Its timer runs from here on. `settings` is read on the reading's thread.
    explicit TTemperaturaAtualizador(TSettingsSource settings, QObject *parent = nullptr);
    // Waits for a reading that still runs.
    ~TTemperaturaAtualizador() override;

    // Reads now, on the calling thread; the next tick comes a whole interval later.
    void Atualizar();
    // The last value read (-99 before the first reading).
    int Temperatura() const { return m_temperatura; }

    // The window's handler; `dono` is the window, whose ClearOnTemperaturaModificada removes it
    // only while it is still the one set (a later window may have set its own meanwhile).
    void SetOnTemperaturaModificada(TTemperaturaModificadaEvent evento, const QObject *dono = nullptr);
    void ClearOnTemperaturaModificada(const QObject *dono);
    QTimer *Timer() const { return m_timer; }

    // The tick's work: the reading on a worker thread; false (nothing started) while one runs.
    bool IniciarLeitura();
    bool Lendo() const { return m_lendo; }
    // Waits until the worker's reading has ended.
    void AguardarLeitura();

    // The three company settings, registered with the announcer module.
    static const QList<TSettingDeclaration> &Declaracoes();

private:
    void AtualizarTemperatura();
    int ObterTemperaturaDoProvider();
    void NotificarTemperatura(int temperatura);
    void chamarEvento(int temperatura);

    TSettingsSource m_settings;
    QTimer *m_timer = nullptr;
    QMutex m_leitura;
    QMutex m_eventoMutex;
    TTemperaturaModificadaEvent m_evento;
    const QObject *m_dono = nullptr;
    std::atomic<int> m_temperatura;
    std::atomic<bool> m_lendo = false;
    std::thread m_worker;
};
