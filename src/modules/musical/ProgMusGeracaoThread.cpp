/*
 * Runs one schedule generation on a worker thread and hands its log lines and result back through
 * signals. Iniciar claims a process-wide flag and starts DoExecute, which loads the input, builds
 * a generator over its own provider and runs it to the end. Cancelar reaches both phases:
 * m_cancelar stops the loading, and m_job, shared under m_lock, passes the request to the running
 * generator.
 */
#include "ProgMusGeracaoThread.h"

#include "MusicalServidor.h"
#include "ProgMusFonte.h"

#include "core/Abort.h"
#include "core/RemoteDataSetProvider.h"

#include "base/Exceptions.h"

#include <QMutexLocker>
#include <QScopeGuard>

namespace {

std::atomic<bool> g_progMusGeracaoEmAndamento{false};

} // namespace

TProgMusGeracaoThread::TProgMusGeracaoThread(QString listaId, TProgMusGeracaoParametros parametros, QObject *parent)
    : TBaseThread(parent), m_listaId(std::move(listaId)), m_parametros(parametros)
{
    const TMusicalServidor::TCanal sessao = TMusicalServidor::Canal();
    // A copy, so that the worker's calls do not write into the message the session goes on using.
    m_mensagem = sessao.message->copy();
    m_canal = sessao.channel;
    qRegisterMetaType<TProgMusResultadoGeracao>();
    setObjectName(QStringLiteral("ProgMusGeracao"));
}

TProgMusGeracaoThread::~TProgMusGeracaoThread()
{
    Cancelar();
    Terminate();
    // DoExecute uses this object's members, so it has to end before they are destroyed.
    wait();
    liberar();
}

bool TProgMusGeracaoThread::EmAndamento()
{
    return g_progMusGeracaoEmAndamento.load();
}

bool TProgMusGeracaoThread::Iniciar()
{
    bool livre = false;
    if (!g_progMusGeracaoEmAndamento.compare_exchange_strong(livre, true))
        return false;
    m_reservada = true;
    start();
    return true;
}

void TProgMusGeracaoThread::liberar()
{
    // The exchange lets only the object holding the reservation clear the flag, and only once: one
    // that Iniciar refused leaves the running generation's flag alone.
    if (m_reservada.exchange(false))
        g_progMusGeracaoEmAndamento = false;
}

void TProgMusGeracaoThread::Cancelar()
{
    // Set before the lock: if m_job is still null here, DoExecute sees the flag when it publishes
    // the job.
    m_cancelar = true;
    QMutexLocker lock(&m_lock);
    if (m_job)
        m_job->Cancelar();
}

void TProgMusGeracaoThread::linha(const QString &texto)
{
    m_linhas << texto;
    // The first line goes at once, as the timer is not valid yet; later ones wait for a line that
    // comes 100 ms or more after the last send, or for the final enviarLinhas.
    if (!m_desdeEnvio.isValid() || m_desdeEnvio.elapsed() >= 100)
        enviarLinhas();
}

void TProgMusGeracaoThread::enviarLinhas()
{
    m_desdeEnvio.start();
    if (m_linhas.isEmpty())
        return;
    emit Progresso(m_linhas);
    m_linhas.clear();
}

void TProgMusGeracaoThread::DoExecute()
{
    const auto fim = qScopeGuard([this] { liberar(); });
    TProgMusResultadoGeracao resultado;
    try {
        // The worker's own message, with the session's client id, over the session's channel.
        TRpcMessage &mensagem = m_mensagem;
        TRpcChannel *canal = m_canal;
        TRemoteDataSetProvider provedor(mensagem, *canal);
        linha(QStringLiteral("Carregando músicas..."));
        const TProgMusEntradaGeracao e = CarregarEntradaGeracao(
            m_listaId,
            [this] {
                if (m_cancelar)
                    Abort();
            },
            &provedor);
        TProgMusFonteServidor fonte(&provedor, TMusicalServidor::TCanal{&mensagem, canal});
        TProgMusGerador job(fonte, e.catalogo, e.perfis, e.lista, e.config, e.grupos,
                            [] { return QDateTime::currentDateTime(); });
        connect(&job, &TProgMusGerador::Progresso, this, &TProgMusGeracaoThread::linha, Qt::DirectConnection);
        {
            QMutexLocker lock(&m_lock);
            m_job = &job;
            if (m_cancelar)
                job.Cancelar();
        }
        // Declared after job, so it runs first on leaving and Cancelar cannot reach a destroyed
        // generator.
        const auto semJob = qScopeGuard([this] {
            QMutexLocker lock(&m_lock);
            m_job = nullptr;
        });
        resultado = job.Executar(m_parametros);
    } catch (const EAbort &) {
        // Cancelled while the catalogue was read.
        resultado = {};
        resultado.cancelado = true;
        linha(QStringLiteral("Programação interrompida!"));
    } catch (const EError &ex) {
        resultado.erro = ex.message();
        linha(QStringLiteral("Programação interrompida!"));
    } catch (const std::exception &ex) {
        resultado.erro = QString::fromLocal8Bit(ex.what());
        linha(QStringLiteral("Programação interrompida!"));
    }
    enviarLinhas();
    // Released before Concluido, so a receiver may start another generation at once; the guard's
    // second call then does nothing.
    liberar();
    emit Concluido(resultado);
}

#include "moc_ProgMusGeracaoThread.cpp"
