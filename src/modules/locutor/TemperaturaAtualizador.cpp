/*
 * Reads the temperature from the configured provider at a fixed interval, or on request, then
 * reports it to one handler and saves it to the company's folders. The timer starts a worker
 * thread through IniciarLeitura, while Atualizar reads on the caller's thread; both end in
 * AtualizarTemperatura, which a mutex lets run one at a time. The handler is called on the thread
 * the updater lives in, through a queued call when the reading came from the worker. The
 * destructor waits for the worker before the object goes away.
 */
#include "TemperaturaAtualizador.h"

#include "TemperaturaArquivo.h"
#include "TemperaturaProvider.h"

#include "core/Logging.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

TTemperaturaAtualizador &TTemperaturaAtualizador::Instance()
{
    // Owned by the application, so it goes before the program's other singletons.
    static QPointer<TTemperaturaAtualizador> instancia;
    // The QPointer turns null when the application object deletes the updater. The first call
    // belongs on the main thread, because the updater and its timer live in the thread that makes
    // them and a QObject must share its parent's thread.
    if (!instancia)
        instancia = new TTemperaturaAtualizador([](const QString &key) { return GetParamManager().GetParamValue(key); },
                                                QCoreApplication::instance());
    return *instancia;
}

TTemperaturaAtualizador::TTemperaturaAtualizador(TSettingsSource settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_temperatura(TemperaturaNenhuma)
{
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("FTimer"));
    m_timer->setInterval(IntervaloMs);
    connect(m_timer, &QTimer::timeout, this, [this] { IniciarLeitura(); });
    m_timer->start();
}

TTemperaturaAtualizador::~TTemperaturaAtualizador()
{
    // The worker uses this object's members, and destroying a std::thread that is still joinable
    // ends the program, so the join has to come first. It lasts as long as the reading under way.
    m_timer->stop();
    AguardarLeitura();
}

void TTemperaturaAtualizador::SetOnTemperaturaModificada(TTemperaturaModificadaEvent evento, const QObject *dono)
{
    QMutexLocker lock(&m_eventoMutex);
    m_evento = std::move(evento);
    // Kept only to be compared with the owner given to ClearOnTemperaturaModificada; it is not
    // dereferenced.
    m_dono = dono;
}

void TTemperaturaAtualizador::ClearOnTemperaturaModificada(const QObject *dono)
{
    QMutexLocker lock(&m_eventoMutex);
    if (m_dono != dono)
        return;
    m_evento = {};
    m_dono = nullptr;
}

void TTemperaturaAtualizador::Atualizar()
{
    // Restarting the timer puts the next timed reading a whole interval after this one. A QTimer
    // may be stopped and started only from its own thread, so call this on the updater's.
    m_timer->stop();
    AtualizarTemperatura();
    m_timer->start();
}

bool TTemperaturaAtualizador::IniciarLeitura()
{
    // exchange sets the flag and tells its former value in one step: true means a worker is still
    // reading, so this tick is dropped instead of queued.
    if (m_lendo.exchange(true))
        return false;
    // A worker that has finished stays joinable, and assigning over a joinable std::thread ends
    // the program. The flag was already clear, so this join is short.
    if (m_worker.joinable())
        m_worker.join();
    m_worker = std::thread([this] {
        AtualizarTemperatura();
        m_lendo = false;
    });
    return true;
}

void TTemperaturaAtualizador::AguardarLeitura()
{
    if (m_worker.joinable())
        m_worker.join();
}

void TTemperaturaAtualizador::AtualizarTemperatura()
{
    // Makes a requested reading wait for one in progress on the worker, so two readings cannot mix
    // their values and files.
    QMutexLocker lock(&m_leitura);
    try {
        const int valor = ObterTemperaturaDoProvider();
        // Reached only when the provider returned. An exception skips the rest, so the panel and
        // the files keep the last reading, whereas a returned "none" is reported and empties the
        // files.
        m_temperatura = valor;
        TLog::Instance().LogMessage(QStringLiteral("Temperatura: %1").arg(valor));
        NotificarTemperatura(valor);
        TTemperaturaArquivo::Salvar(valor, m_settings(ChavesTemperatura::SalvarEm).toString());
    } catch (const EError &e) {
        // A setting that cannot be read: the reading is lost, the next one comes on time.
        TLog::Instance().LogException(QStringLiteral("Temperatura: Erro durante atualização"), e);
    } catch (const std::exception &e) {
        // Nothing leaves a worker's reading.
        TLog::Instance().LogException(QStringLiteral("Temperatura: Erro durante atualização"),
                                      EError(QString::fromLocal8Bit(e.what())));
    }
}

int TTemperaturaAtualizador::ObterTemperaturaDoProvider()
{
    const TProviderRegistrado *p =
        TTemperaturaManager::Instance().ProviderPorID(m_settings(ChavesTemperatura::Provider).toString());
    // A blank or unknown provider ID is not an error: it yields "none".
    if (!p)
        return TemperaturaNenhuma;
    const std::unique_ptr<TTemperaturaProvider> provider =
        p->Classe.Criar(m_settings(ChavesTemperatura::URL).toString());
    return provider->Temperatura();
}

void TTemperaturaAtualizador::NotificarTemperatura(int temperatura)
{
    // thread() is the thread this object lives in, not the one running; a direct call is right
    // only when the two are the same.
    if (QThread::currentThread() == thread()) {
        chamarEvento(temperatura);
        return;
    }
    // The window's handler writes to a widget: it runs on the main thread, after this reading
    // has gone on to its files. Dropped when the updater is gone by then.
    QMetaObject::invokeMethod(
        this, [this, temperatura] { chamarEvento(temperatura); }, Qt::QueuedConnection);
}

void TTemperaturaAtualizador::chamarEvento(int temperatura)
{
    // The handler is copied under the lock and called outside it, so it may itself set or clear
    // the event without blocking on m_eventoMutex.
    TTemperaturaModificadaEvent evento;
    {
        QMutexLocker lock(&m_eventoMutex);
        evento = m_evento;
    }
    if (!evento)
        return;
    // Caught here so that a failing handler does not stop AtualizarTemperatura before it saves the
    // files.
    try {
        evento(temperatura);
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("Temperatura: Erro durante atualização"), e);
    } catch (const std::exception &e) {
        TLog::Instance().LogException(QStringLiteral("Temperatura: Erro durante atualização"),
                                      EError(QString::fromLocal8Bit(e.what())));
    }
}

const QList<TSettingDeclaration> &TTemperaturaAtualizador::Declaracoes()
{
    // All three settings belong to the company and are blank by default; with a blank folder list
    // Salvar writes nothing.
    static const QList<TSettingDeclaration> lista = {
        {ChavesTemperatura::Provider, QString(), TSettingStorage::Remote, TSettingScope::Company, false},
        {ChavesTemperatura::URL, QString(), TSettingStorage::Remote, TSettingScope::Company, false},
        {ChavesTemperatura::SalvarEm, QString(), TSettingStorage::Remote, TSettingScope::Company, false},
    };
    return lista;
}
