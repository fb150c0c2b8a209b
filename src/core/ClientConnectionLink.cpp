#include "ClientConnectionLink.h"

#include "rpc/RpcLocalChannel.h"

TRpcRemoteChannel::TRpcRemoteChannel(TRpcChannel &shared, TRpcServer *localServer)
    : m_channel(&shared)
    , m_localServer(localServer)
{
}

TRpcRemoteChannel::TRpcRemoteChannel(std::unique_ptr<TRpcChannel> owned, TRpcServer *localServer)
    : m_owned(std::move(owned))
    , m_channel(m_owned.get())
    , m_localServer(localServer)
{
}

TRpcRemoteChannel::~TRpcRemoteChannel() = default;

bool TRpcRemoteChannel::IsLocal() const
{
    return m_localServer != nullptr;
}

std::unique_ptr<IRemoteChannel> TRpcRemoteChannel::Clone() const
{
    if (m_localServer) {
        auto copy = std::make_unique<TRpcLocalChannel>(*m_localServer);
        copy->setTimeout(m_channel->timeout());
        return std::make_unique<TRpcRemoteChannel>(std::move(copy), m_localServer);
    }
    return std::make_unique<TRpcRemoteChannel>(*m_channel, nullptr);
}

TClientConnectionLink::TClientConnectionLink(TRpcMessage &message, std::function<TRpcChannel *()> channel,
                                             std::function<TRpcServer *()> localServer, QObject *parent)
    : QObject(parent)
    , m_message(message)
    , m_activeChannel(std::move(channel))
    , m_localServer(std::move(localServer))
{
}

TClientConnectionLink::~TClientConnectionLink() = default;

IRemoteMessage *TClientConnectionLink::Message()
{
    // A view with the connection's client id as it is now; workers clone it.
    m_messageView = std::make_unique<TRpcRemoteMessage>(m_message);
    return m_messageView.get();
}

IRemoteChannel *TClientConnectionLink::Channel()
{
    TRpcChannel *active = m_activeChannel();
    if (!m_channelView || &m_channelView->Channel() != active)
        m_channelView = std::make_unique<TRpcRemoteChannel>(*active, m_localServer());
    return m_channelView.get();
}
