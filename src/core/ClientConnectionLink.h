#pragma once

// The connection's message and channel as a worker thread takes them (IRemoteLink): a copy of
// the message with the same client id, and the shared channel, or a copy of an in-process one
// bound to the same server. Proxies are built on the wrapped objects:
//
//   auto *message = static_cast<TRpcRemoteMessage *>(thread.Message());
//   auto *channel = static_cast<TRpcRemoteChannel *>(thread.Channel());
//   CoAdminService::Create(message->Message(), channel->Channel())->Ping();

#include "RemoteLink.h"

#include "rpc/RpcMessage.h"

#include <functional>
#include <memory>

class TRpcChannel;
class TRpcServer;

class TRpcRemoteMessage : public IRemoteMessage
{
public:
    explicit TRpcRemoteMessage(const TRpcMessage &message) : m_message(message.copy()) {}

    QString ClientID() const override { return m_message.clientId(); }
    void SetClientID(const QString &clientId) override { m_message.setClientId(clientId); }
    std::unique_ptr<IRemoteMessage> Clone() const override { return std::make_unique<TRpcRemoteMessage>(m_message); }
    TRpcMessage &Message() { return m_message; }

private:
    TRpcMessage m_message;
};

// Wraps a channel: a shared one is only referred to, an in-process copy is owned. `localServer`
// is the server an in-process channel is bound to (null for a TCP channel). A copy is a
// connection of its own, which the server binds to no session: when the server asks, it joins
// the session through `joinSession` (the connection's reconnection secret).
class TRpcRemoteChannel : public IRemoteChannel
{
public:
    using JoinSession = std::function<bool(TRpcChannel &channel)>;

    TRpcRemoteChannel(TRpcChannel &shared, TRpcServer *localServer, JoinSession joinSession = {});
    TRpcRemoteChannel(std::unique_ptr<TRpcChannel> owned, TRpcServer *localServer, JoinSession joinSession = {});
    ~TRpcRemoteChannel() override;

    bool IsLocal() const override;
    std::unique_ptr<IRemoteChannel> Clone() const override;
    TRpcChannel &Channel() const { return *m_channel; }

private:
    std::unique_ptr<TRpcChannel> m_owned;
    TRpcChannel *m_channel = nullptr;
    TRpcServer *m_localServer = nullptr;
    JoinSession m_joinSession;
};

// What the connection registers under IRemoteLink: its message and its active channel, read at
// every request, so a switch of channel is followed.
class TClientConnectionLink : public QObject, public IRemoteLink
{
    Q_OBJECT
    Q_INTERFACES(IRemoteLink)

public:
    // `localServer` gives the server of the in-process channel when that one is active.
    TClientConnectionLink(TRpcMessage &message, std::function<TRpcChannel *()> channel,
                          std::function<TRpcServer *()> localServer, QObject *parent = nullptr,
                          TRpcRemoteChannel::JoinSession joinSession = {});
    ~TClientConnectionLink() override;

    IRemoteMessage *Message() override;
    IRemoteChannel *Channel() override;

private:
    TRpcMessage &m_message;
    std::function<TRpcChannel *()> m_activeChannel;
    std::function<TRpcServer *()> m_localServer;
    TRpcRemoteChannel::JoinSession m_joinSession;
    std::unique_ptr<TRpcRemoteMessage> m_messageView;
    std::unique_ptr<TRpcRemoteChannel> m_channelView;
};
