#pragma once

// The TCP channel ("supertcp://host:port", port 8095 by default), plain or TLS on the same
// framing. Its socket lives on a thread of its own so that any thread, the main one included,
// may block in a call. After a drop it reconnects by itself, waiting reconnectDelayMs and then
// twice as long after every failed attempt, up to maxReconnectDelayMs; a call made while
// disconnected connects at once. A connection silent for idleTimeoutMs is taken for dead (the
// channel pings while idle, so only a dead peer is that quiet).
//
// TLS checks the server's certificate and host name against the system's CAs, or the CA file
// given, or accepts exactly the pinned certificate.
//
//   TRpcTcpChannel channel(TRpcTcpSettings::fromUrl("supertcp://estudio:8095"));

#include "RpcChannel.h"

#include <QThread>

#include <memory>

struct TRpcTcpSettings
{
    static constexpr quint16 DefaultPort = 8095;

    QString host = QStringLiteral("localhost");
    quint16 port = DefaultPort;
    bool tls = false;
    QString caFile; // PEM file of the CAs to trust instead of the system's
    QString pinnedCertificateFile; // PEM file of the one server certificate to accept
    QString peerVerifyName; // the name the certificate must carry; the host when empty
    int reconnectDelayMs = 1000;
    int maxReconnectDelayMs = 30'000;
    int idleTimeoutMs = 60'000;
    int connectTimeoutMs = 15'000;
    bool autoReconnect = true;

    // "supertcp://host:port" or "supertcps://host:port" (TLS); the port defaults to 8095.
    // Raises ERpcError for anything else.
    static TRpcTcpSettings fromUrl(const QString &url);
    QString url() const;
};

class TRpcTcpWorker;

class TRpcTcpChannel : public TRpcChannel
{
    Q_OBJECT
public:
    explicit TRpcTcpChannel(TRpcTcpSettings settings = {}, QObject *parent = nullptr);
    ~TRpcTcpChannel() override;

    // Takes effect at the next connection.
    void setSettings(const TRpcTcpSettings &settings);
    TRpcTcpSettings settings() const;
    void setHost(const QString &host);
    void setPort(quint16 port);

    // Connects now and keeps reconnecting after drops.
    void activate() override;
    // Closes the connection and stops reconnecting; calls waiting fail.
    void deactivate() override;
    bool isConnected() const override;
    bool waitForConnected(int timeoutMs) const;
    QString targetUrl() const override;

protected:
    void transmit(const TRpcFrame &frame) override;
    bool awaitAnswer(TRpcPendingCall &pending, int timeoutMs) override;

private:
    friend class TRpcTcpWorker;

    QThread m_thread;
    TRpcTcpWorker *m_worker = nullptr;
};
