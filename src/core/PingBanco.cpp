/*
 * Two halves share the work: a worker object whose timer calls the server on its own thread, and
 * the pinger on the main thread, which keeps the lost/found state and tells the rest of the
 * program. Orders go to the worker as queued calls, and each ping's outcome comes back the same
 * way, so neither half touches the other's plain fields. The stop flag is the exception: it is set
 * directly, because a worker busy in a call cannot take queued orders.
 */
#include "PingBanco.h"

#include "Logging.h"
#include "NotificationService.h"
#include "OrbentaLib.h"

#include "rpc/RpcChannel.h"
#include "rpc/RpcErrors.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

// The pinger's half on its worker thread: the timer and the call. A call waits in short slices
// so that the pinger's end never waits for a server that does not answer.
class TPingTrabalho : public QObject
{
public:
    // The timer is a child of this object, so moveToThread takes it along; a timer left on the
    // main thread could not be started from the worker.
    TPingTrabalho(TPingBanco &dono, const TRpcMessage &message, TRpcChannel &channel)
        : m_dono(&dono), m_message(message.copy()), m_channel(channel), m_timer(this)
    {
        m_timer.setInterval(TPingBanco::DefaultIntervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { ping(); });
    }

    // Called straight from the main thread, hence the atomic flag: a queued call would wait behind
    // the ping it is meant to cut short.
    void parar() { m_parar.store(true); }

    // On the worker thread.
    void iniciarTimer(bool ativo)
    {
        m_timerAtivo = ativo;
        // Starting a running timer restarts it with the new interval. After a timeout the shorter
        // retry interval applies, by default 5 s instead of 60 s.
        ativo ? m_timer.start(m_semResposta ? m_reconexaoMs : m_intervaloMs) : m_timer.stop();
    }
    void definirTempos(int intervaloMs, int timeoutMs, int reconexaoMs)
    {
        m_intervaloMs = intervaloMs;
        m_timeoutMs = timeoutMs;
        m_reconexaoMs = reconexaoMs;
        // A running timer takes the new times at once, while a stopped one stays stopped and uses
        // them at its next start.
        if (m_timerAtivo)
            iniciarTimer(true);
    }

    void ping()
    {
        // Pings still queued when the pinger ends return here without calling the server.
        if (m_parar.load())
            return;
        enum { Respondido, SemResposta, Falhou } fim = Respondido;
        std::exception_ptr erro;
        try {
            auto pendente = m_channel.send(m_message, QStringLiteral("NevraLibrary"), QStringLiteral("AdminService"),
                                           QStringLiteral("Ping"), {});
            QElapsedTimer relogio;
            relogio.start();
            // Each slice lasts up to 50 ms, so a stop is noticed within about that time, whereas
            // the default deadline of 30 s takes some 600 slices.
            while (!pendente->wait(50)) {
                if (m_parar.load()) {
                    // A call given up is forgotten by its id, here and at the deadline. On a stop
                    // nothing is reported, since the owner is being destroyed.
                    m_channel.forget(pendente->id());
                    return;
                }
                if (relogio.elapsed() >= m_timeoutMs) {
                    m_channel.forget(pendente->id());
                    fim = SemResposta;
                    break;
                }
            }
            // The value is of no interest; result() is called so that an error it throws makes the
            // ping count as failed.
            if (fim == Respondido)
                pendente->result();
        } catch (...) {
            fim = Falhou;
            // Holds the exception with its real type, so that falhou can rethrow and sort it on
            // the main thread.
            erro = std::current_exception();
        }
        // Set before the timer restarts, because it picks the interval. The restart makes the wait
        // count from the end of this ping, however long it took.
        m_semResposta = fim == SemResposta;
        if (m_timerAtivo)
            iniciarTimer(true);
        QPointer<TPingBanco> dono = m_dono;
        QMetaObject::invokeMethod(
            m_dono,
            [dono, fim, erro] {
                if (!dono)
                    return;
                if (fim == Respondido)
                    dono->respondido();
                else if (fim == SemResposta)
                    dono->semResposta();
                else
                    dono->falhou(erro);
            },
            Qt::QueuedConnection);
    }

private:
    TPingBanco *m_dono;
    TRpcMessage m_message;
    TRpcChannel &m_channel;
    QTimer m_timer;
    // Shared by both threads; the timer state and times below belong to the worker thread once it
    // runs, so they need no lock.
    std::atomic<bool> m_parar{false};
    bool m_timerAtivo = false;
    bool m_semResposta = false;
    int m_intervaloMs = TPingBanco::DefaultIntervalMs;
    int m_timeoutMs = TPingBanco::DefaultTimeoutMs;
    int m_reconexaoMs = TPingBanco::DefaultIntervaloReconexaoMs;
};

// The worker has no parent, as moveToThread requires, and is deleted when the thread finishes. The
// timer is started by a queued call because it must start on its own thread; the first ping is
// queued behind it, so it does not wait for a whole interval.
TPingBanco::TPingBanco(const TRpcMessage &message, TRpcChannel &channel, QObject *parent)
    : QObject(parent), m_channel(channel)
{
    m_onError = [](const std::exception &e) { TLog::Instance().LogError(QString::fromUtf8(e.what())); };
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasAtivadas, this, &TPingBanco::remoteRequestsOn);
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasDesativadas, this, &TPingBanco::remoteRequestsOff);
    m_trabalho = new TPingTrabalho(*this, message, channel);
    m_trabalho->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("TPingBanco"));
    connect(&m_thread, &QThread::finished, m_trabalho, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_trabalho, [t = m_trabalho] { t->iniciarTimer(true); }, Qt::QueuedConnection);
    Ping();
}

// Unsubscribing comes first so that no notification gives the worker new orders. The flag ends a
// ping in progress, quit ends the event loop, and wait keeps the members the worker uses alive
// until it is done.
TPingBanco::~TPingBanco()
{
    TNotificationService::Instance().UnSubscribeAll(this);
    m_trabalho->parar();
    m_thread.quit();
    m_thread.wait();
}

void TPingBanco::SetTempos(int intervaloMs, int timeoutMs, int reconexaoMs)
{
    QMetaObject::invokeMethod(
        m_trabalho,
        [t = m_trabalho, intervaloMs, timeoutMs, reconexaoMs] {
            t->definirTempos(intervaloMs, timeoutMs, reconexaoMs);
        },
        Qt::QueuedConnection);
}

void TPingBanco::Ping()
{
    QMetaObject::invokeMethod(
        m_trabalho, [t = m_trabalho] { t->ping(); }, Qt::QueuedConnection);
}

void TPingBanco::respondido()
{
    ++m_pings;
    // Only the change from lost to found is announced; ordinary answers send no message.
    if (m_perdida) {
        m_perdida = false;
        TLog::Instance().LogMessage(QStringLiteral("TPingBanco: o servidor voltou a responder."));
        TNotificationService::Instance().SendMessage(this, MsgRequisicoesRemotasAtivadas);
    }
    Q_EMIT pingTerminado();
}

void TPingBanco::semResposta()
{
    ++m_pings;
    // Three timeouts in a row give one warning and one message, since the flag stays set until a
    // ping is answered.
    if (!m_perdida) {
        m_perdida = true;
        TLog::Instance().LogWarning(QStringLiteral("TPingBanco: o servidor não respondeu ao ping."));
        TNotificationService::Instance().SendMessage(this, MsgRequisicoesRemotasDesativadas);
    }
    Q_EMIT pingTerminado();
}

// Rethrows the worker's exception to choose by type; the general handler stands last because the
// first match wins. The lost state is left as it was, as only an answer clears it.
void TPingBanco::falhou(const std::exception_ptr &erro)
{
    ++m_pings;
    try {
        std::rethrow_exception(erro);
    } catch (const ERpcChannelError &) {
        // The channel reconnects by itself and the remote-requests messages restart the timer.
    } catch (const EROSessionNotFound &e) {
        // The server lost the session: the connection logs in again on the main thread.
        try {
            m_channel.handleLoginNeeded(e);
        } catch (const std::exception &outro) {
            if (!ErroDeConexao(outro))
                m_onError(outro);
        }
    } catch (const std::exception &e) {
        if (!ErroDeConexao(e))
            m_onError(e);
    }
    Q_EMIT pingTerminado();
}

void TPingBanco::remoteRequestsOn(QObject *sender)
{
    if (sender == this)
        return;
    m_ativo = true;
    // A channel that connected again is asked at once whether the server answers: a server that
    // does not (a stopped process still takes connections) is shown lost again.
    QMetaObject::invokeMethod(
        m_trabalho,
        [t = m_trabalho] {
            t->iniciarTimer(true);
            t->ping();
        },
        Qt::QueuedConnection);
    // Queued so that the other subscribers receive the current message before being told that the
    // server is still lost. The state is checked again because an answer may arrive in between.
    if (m_perdida)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_perdida)
                    TNotificationService::Instance().SendMessage(this, MsgRequisicoesRemotasDesativadas);
            },
            Qt::QueuedConnection);
}

void TPingBanco::remoteRequestsOff(QObject *sender)
{
    // Its own "lost" keeps it trying, so that it sees the server come back.
    if (sender == this)
        return;
    // The order to stop the timer waits behind a ping in progress, which still reports its
    // outcome.
    m_ativo = false;
    QMetaObject::invokeMethod(
        m_trabalho, [t = m_trabalho] { t->iniciarTimer(false); }, Qt::QueuedConnection);
}

#include "moc_PingBanco.cpp"
