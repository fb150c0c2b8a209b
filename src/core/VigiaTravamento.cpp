/*
 * Two threads share two atomics: the timer slot stores the time of the last beat, and the watcher
 * wakes at a fixed step to compare it with the clock. The mark of a reported hang holds the time
 * of the last beat before it, so the length of the hang counts from that beat. Stopping sets the
 * flag, wakes the watcher and joins it.
 */
#include "VigiaTravamento.h"

#include <chrono>

TVigiaTravamento::TVigiaTravamento(int limiteMs, QObject *parent) : QObject(parent), m_limiteMs(limiteMs)
{
    m_batida.setInterval(qMax(1, limiteMs / 4));
    connect(&m_batida, &QTimer::timeout, this, &TVigiaTravamento::bater);
}

TVigiaTravamento::~TVigiaTravamento()
{
    Parar();
}

qint64 TVigiaTravamento::agoraMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TVigiaTravamento::Iniciar()
{
    if (m_thread.joinable())
        return;
    // A stale beat from an earlier run could count as a hang at the first check.
    m_ultimaBatida = agoraMs();
    m_travadoDesde = 0;
    m_parando = false;
    m_batida.start();
    m_thread = std::thread([this] { vigiar(); });
}

void TVigiaTravamento::Parar()
{
    m_batida.stop();
    {
        // The flag changes under the mutex so that the watcher can't miss the wake-up between its
        // test and its wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_parando = true;
    }
    m_parar.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TVigiaTravamento::bater()
{
    const qint64 agora = agoraMs();
    const qint64 desde = m_travadoDesde.exchange(0);
    m_ultimaBatida = agora;
    // Queued: the report may open a modal window, and a timer does not fire again while its own
    // slot runs, so the beats must go on meanwhile.
    if (desde != 0 && m_aoRetomar)
        QMetaObject::invokeMethod(
            this, [this, ms = agora - desde] { m_aoRetomar(ms); }, Qt::QueuedConnection);
}

void TVigiaTravamento::vigiar()
{
    // With a limit of 60000 ms the check runs every 7500 ms, so a hang is noticed up to about one
    // step after the limit.
    const auto passo = std::chrono::milliseconds(qMax(1, m_limiteMs / 8));
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_parar.wait_for(lock, passo, [this] { return m_parando; })) {
        const qint64 ultima = m_ultimaBatida.load();
        const qint64 parado = agoraMs() - ultima;
        if (parado < m_limiteMs || m_travadoDesde.load() != 0)
            continue;
        // Once per hang: the next beat clears the mark.
        m_travadoDesde = ultima;
        if (m_aoTravar) {
            // The callback runs without the mutex, so Parar can set the flag meanwhile; its join
            // still waits for the callback to return.
            lock.unlock();
            m_aoTravar(parado);
            lock.lock();
        }
    }
}

#include "moc_VigiaTravamento.cpp"
