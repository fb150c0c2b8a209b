/*
 * Gives worker threads their own handles on the connection's message and channel. The link owns
 * the views it returns, and a worker clones them. Whether a local server is set decides what a
 * channel clone is: a new in-process channel, or another reference to the same shared one.
 */
#include "ClientConnectionLink.h"

#include "rpc/RpcLocalChannel.h"

// m_owned stays null here, so the shared channel must outlive this wrapper and the clones that
// refer to it.
TRpcRemoteChannel::TRpcRemoteChannel(TRpcChannel &shared, TRpcServer *localServer, JoinSession joinSession)
    : m_channel(&shared), m_localServer(localServer), m_joinSession(std::move(joinSession))
{}

// Members are initialised in declaration order, so m_owned must stay declared before m_channel,
// which reads its pointer.
TRpcRemoteChannel::TRpcRemoteChannel(std::unique_ptr<TRpcChannel> owned, TRpcServer *localServer,
                                     JoinSession joinSession)
    : m_owned(std::move(owned)), m_channel(m_owned.get()), m_localServer(localServer),
      m_joinSession(std::move(joinSession))
{}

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
        if (m_joinSession) {
            // The handler is stored in the channel it points to, so a plain pointer is enough. The
            // join function is copied, which frees the clone from this wrapper's lifetime, and its
            // result decides whether the failed call is repeated.
            TRpcChannel *raw = copy.get();
            copy->setLoginNeededHandler(
                [join = m_joinSession, raw](const EError &, bool &retry) { retry = join(*raw); });
        }
        return std::make_unique<TRpcRemoteChannel>(std::move(copy), m_localServer, m_joinSession);
    }
    return std::make_unique<TRpcRemoteChannel>(*m_channel, nullptr, m_joinSession);
}

TClientConnectionLink::TClientConnectionLink(TRpcMessage &message, std::function<TRpcChannel *()> channel,
                                             std::function<TRpcServer *()> localServer, QObject *parent,
                                             TRpcRemoteChannel::JoinSession joinSession)
    : QObject(parent), m_message(message), m_activeChannel(std::move(channel)), m_localServer(std::move(localServer)),
      m_joinSession(std::move(joinSession))
{}

TClientConnectionLink::~TClientConnectionLink() = default;

// Each call destroys the view returned before, so don't keep the pointer across calls.
IRemoteMessage *TClientConnectionLink::Message()
{
    // A view with the connection's client id as it is now; workers clone it.
    m_messageView = std::make_unique<TRpcRemoteMessage>(m_message);
    return m_messageView.get();
}

IRemoteChannel *TClientConnectionLink::Channel()
{
    TRpcChannel *active = m_activeChannel();
    // The view is rebuilt only when the active channel's address changes, which also ends pointers
    // to the old view. The getter must return a channel, as it is dereferenced here.
    if (!m_channelView || &m_channelView->Channel() != active)
        m_channelView = std::make_unique<TRpcRemoteChannel>(*active, m_localServer(), m_joinSession);
    return m_channelView.get();
}

#include "moc_ClientConnectionLink.cpp"
