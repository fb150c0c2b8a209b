#pragma once

// Keeps the server session alive: calls AdminService.Ping at creation and every 60 s on its own
// copy of the connection's message (same client id). The timer stops while the channel is down
// (MsgRequisicoesRemotasDesativadas) and starts again after the reconnect. A ping that fails for
// the connection's sake is silent; any other failure goes to the error handler.
//
//   TPingBanco pinger(connection.Message(), connection.Channel());

#include "rpc/RpcMessage.h"

#include <QObject>
#include <QTimer>

#include <exception>
#include <functional>

class TRpcChannel;

class TPingBanco : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultIntervalMs = 60'000;

    TPingBanco(const TRpcMessage &message, TRpcChannel &channel, QObject *parent = nullptr);
    ~TPingBanco() override;

    void Ping();
    bool TimerActive() const { return m_timer.isActive(); }
    int PingCount() const { return m_pings; }
    void SetErrorHandler(std::function<void(const std::exception &)> handler) { m_onError = std::move(handler); }

private:
    void remoteRequestsOn(QObject *sender);
    void remoteRequestsOff(QObject *sender);

    TRpcMessage m_message;
    TRpcChannel &m_channel;
    QTimer m_timer;
    int m_pings = 0;
    std::function<void(const std::exception &)> m_onError;
};
