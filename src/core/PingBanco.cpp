#include "PingBanco.h"

#include "Logging.h"
#include "NotificationService.h"
#include "OrbentaLib.h"

#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcErrors.h"

TPingBanco::TPingBanco(const TRpcMessage &message, TRpcChannel &channel, QObject *parent)
    : QObject(parent)
    , m_message(message.copy())
    , m_channel(channel)
{
    m_onError = [](const std::exception &e) { TLog::Instance().LogError(QString::fromUtf8(e.what())); };
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasAtivadas, this, &TPingBanco::remoteRequestsOn);
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasDesativadas, this, &TPingBanco::remoteRequestsOff);
    m_timer.setInterval(DefaultIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TPingBanco::Ping);
    m_timer.start();
    Ping();
}

TPingBanco::~TPingBanco()
{
    TNotificationService::Instance().UnSubscribeAll(this);
}

void TPingBanco::Ping()
{
    try {
        ++m_pings;
        CoAdminService::Create(m_message, m_channel)->Ping();
    } catch (const ERpcChannelError &) {
        // The channel reconnects by itself and the remote-requests messages restart the timer.
    } catch (const std::exception &e) {
        if (!ErroDeConexao(e))
            m_onError(e);
    }
}

void TPingBanco::remoteRequestsOn(QObject *)
{
    m_timer.start();
}

void TPingBanco::remoteRequestsOff(QObject *)
{
    m_timer.stop();
}

#include "moc_PingBanco.cpp"
