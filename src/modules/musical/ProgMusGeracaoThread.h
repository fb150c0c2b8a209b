#pragma once

// A period's music schedule generated on a worker thread, so the window answers while the
// catalogue is read and the days are generated and saved. The worker has its own message (the
// session's client id) over the session's channel and its own provider; its progress lines and
// its result are signals the window receives on its own thread. One generation runs at a time
// in the program: a second start is refused while one runs.
//
//   auto *t = new TProgMusGeracaoThread(listaId, parametros, this);
//   connect(t, &TProgMusGeracaoThread::Progresso, list, &addLines);     // queued, in batches
//   connect(t, &TProgMusGeracaoThread::Concluido, this, &done);         // queued
//   if (!t->Iniciar()) ...   // another generation runs
//   t->Cancelar();            // heard between slots, within a fraction of a second

#include "ProgMusGerador.h"

#include "core/BaseThread.h"
#include "rpc/RpcMessage.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>

#include <atomic>

class TRpcChannel;

class TProgMusGeracaoThread : public TBaseThread
{
    Q_OBJECT

public:
    // Made on the window's thread: it takes the session's channel there (EError without one).
    TProgMusGeracaoThread(QString listaId, TProgMusGeracaoParametros parametros, QObject *parent = nullptr);
    // Cancels and waits for the worker.
    ~TProgMusGeracaoThread() override;

    // Starts the worker; false, and nothing started, while another generation runs.
    bool Iniciar();
    void Cancelar();
    // Whether a generation runs in this program.
    static bool EmAndamento();

    static inline const QString MensagemEmAndamento =
        QStringLiteral("Já existe uma geração de programação em andamento.");

Q_SIGNALS:
    // Both emitted on the worker; Concluido once, last, also after a cancel or a failure. The
    // progress lines come in batches, at most about ten a second, the last one right before
    // Concluido: a long run's hundreds of thousands of lines never queue up in the window.
    void Progresso(const QStringList &linhas);
    void Concluido(const TProgMusResultadoGeracao &resultado);

protected:
    void DoExecute() override;

private:
    void liberar();
    void linha(const QString &texto);
    void enviarLinhas();

    QString m_listaId;
    TProgMusGeracaoParametros m_parametros;
    TRpcMessage m_mensagem; // the worker's own, with the session's client id
    TRpcChannel *m_canal = nullptr;
    std::atomic<bool> m_cancelar{false};
    std::atomic<bool> m_reservada{false};
    QMutex m_lock; // guards m_job
    TProgMusGerador *m_job = nullptr;
    QStringList m_linhas; // the worker's, not yet sent
    QElapsedTimer m_desdeEnvio;
};
