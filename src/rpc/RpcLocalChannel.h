#pragma once

// The in-process channel: the client and a TRpcServer in the same process, over the same codec
// and frames as TCP, so the data road is identical. The server must outlive the channel.
//
//   TRpcServer server;                 // services registered on it
//   TRpcLocalChannel channel(server);
//   TLoginService_Proxy login(message, channel);

#include "RpcChannel.h"

#include <memory>

class TRpcServer;
class TRpcLocalPeer;

class TRpcLocalChannel : public TRpcChannel
{
    Q_OBJECT
public:
    explicit TRpcLocalChannel(TRpcServer &server, QObject *parent = nullptr);
    ~TRpcLocalChannel() override;

    void activate() override;
    void deactivate() override;
    bool isConnected() const override;
    QString targetUrl() const override { return QStringLiteral("local://"); }

protected:
    void transmit(const TRpcFrame &frame) override;

private:
    friend class TRpcLocalPeer;
    void receiveFrame(const QByteArray &frame);
    void attach();
    void detach();

    TRpcServer &m_server;
    mutable QMutex m_peerMutex;
    std::shared_ptr<TRpcLocalPeer> m_peer;
    quint64 m_peerId = 0;
};
