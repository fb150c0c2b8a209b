#pragma once

// Keeps the server session alive: calls AdminService.Ping at creation and every 60 s, on a worker
// thread of its own with its own copy of the connection's message (same client id), so that the
// window never waits on the network. The timer stops while the channel is down
// (MsgRequisicoesRemotasDesativadas) and starts again after the reconnect. A ping that fails for
// the connection's sake is silent; any other failure goes to the error handler on the main
// thread. A server that takes longer than `TimeoutMs` to answer is taken for lost: the pinger
// sends MsgRequisicoesRemotasDesativadas itself (the windows show it and stop their timers),
// tries again every `IntervaloReconexaoMs`, and sends MsgRequisicoesRemotasAtivadas once the
// server answers again. When the channel reconnects (the others' MsgRequisicoesRemotasAtivadas)
// it pings at once, and while it has no answer yet the server stays shown lost.
//
//   TPingBanco pinger(connection.Message(), connection.Channel());

#include "rpc/RpcMessage.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>

class EError;
class TPingTrabalho;
class TRpcChannel;

class TPingBanco : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultIntervalMs = 60'000;
    static constexpr int DefaultTimeoutMs = 30'000;
    static constexpr int DefaultIntervaloReconexaoMs = 5'000;

    TPingBanco(const TRpcMessage &message, TRpcChannel &channel, QObject *parent = nullptr);
    ~TPingBanco() override;

    // Asks the worker for a ping now; returns at once.
    void Ping();
    bool TimerActive() const { return m_ativo.load(); }
    // Pings answered or failed so far.
    int PingCount() const { return m_pings.load(); }
    // True while the server has not answered a ping in time.
    bool ConexaoPerdida() const { return m_perdida; }
    void SetErrorHandler(std::function<void(const std::exception &)> handler) { m_onError = std::move(handler); }
    // For tests and the bench: the interval, the answer's deadline and the retry interval.
    void SetTempos(int intervaloMs, int timeoutMs, int reconexaoMs);

Q_SIGNALS:
    // On the main thread, after each ping ended (answered, failed or given up).
    void pingTerminado();

private:
    friend class TPingTrabalho;
    void remoteRequestsOn(QObject *sender);
    void remoteRequestsOff(QObject *sender);
    // On the main thread, from the worker.
    void respondido();
    void semResposta();
    void falhou(const std::exception_ptr &erro);

    TRpcChannel &m_channel;
    QThread m_thread;
    TPingTrabalho *m_trabalho = nullptr;
    std::atomic<bool> m_ativo{true};
    std::atomic<int> m_pings{0};
    bool m_perdida = false;
    std::function<void(const std::exception &)> m_onError;
};
