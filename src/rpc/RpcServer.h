#pragma once

// The server's side of the layer. Service objects register by library and interface name; every
// decoded request runs on a worker of the server's own thread pool, so a slow call never holds
// up another call, of the same client or of another. Plain TCP connections are read by the
// workers themselves: the one that read a request runs it, once another worker reads on. A service therefore must be thread-safe:
// invoke() may run on several threads at once. What it throws goes back as a fault of the
// exception's class name and message. Transports (TCP listener, in-process channel) attach
// peers and hand their frames in; events can be pushed to one client id or to all.
//
//   auto login = std::make_shared<TRpcService>();
//   login->addOperation("Logout", [&](TRpcCall &call) { sessions.end(call.clientId()); });
//   server.registerService("LibRO", "LoginService", login);

#include "RpcCodec.h"
#include "RpcPacket.h"
#include "RpcPoller.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

// What a call knows of where it came from. peerId names the connection the request arrived on
// (never 0 for a transport's call): the services bind sessions to it and push events to it.
struct TRpcCallContext
{
    quint64 peerId = 0;
    quint64 requestId = 0;
    QString library;
    QString interfaceName;
    QString operation;
    QString clientId;
    QString peerAddress;
};

// One request being served: its in parameters, and the answer being built.
class TRpcCall
{
public:
    TRpcCall(TRpcCallContext context, TRpcParams in);

    const TRpcCallContext &context() const { return m_context; }
    const QString &clientId() const { return m_context.clientId; }
    const QString &operation() const { return m_context.operation; }
    const TRpcParams &in() const { return m_in; }

    // "Result" travels first whatever the order of these calls; out parameters in the order set.
    void setResult(QCborValue value);
    void setOut(const QString &name, QCborValue value);
    // A binary answer kept as these bytes (see TRpcParams::addBinary).
    void setBinaryResult(QByteArray bytes);
    void setBinaryOut(const QString &name, QByteArray bytes);
    // The value of another parameter, in whichever form it is held.
    void setResult(const TRpcParam &from);
    void setOut(const QString &name, const TRpcParam &from);
    TRpcParams answer() const;

private:
    TRpcCallContext m_context;
    TRpcParams m_in;
    std::optional<TRpcParam> m_result;
    TRpcParams m_out;
};

// A service object. invoke() runs on pool threads, possibly several at once.
class IRpcService
{
public:
    virtual ~IRpcService() = default;
    virtual void invoke(TRpcCall &call) = 0;
};

// A service as a table of operations by name. The table is filled before the service is
// registered and only read afterwards; the handlers carry their own thread-safety.
class TRpcService : public IRpcService
{
public:
    using Handler = std::function<void(TRpcCall &call)>;

    void addOperation(const QString &name, Handler handler);
    bool hasOperation(const QString &name) const { return m_operations.contains(name); }
    QStringList operations() const { return m_operations.keys(); }
    void invoke(TRpcCall &call) override; // EROUnknownOperation for a name not in the table

private:
    QHash<QString, Handler> m_operations;
};

// One connected client channel, as a transport sees it.
class IRpcPeer
{
public:
    virtual ~IRpcPeer() = default;
    // Queues one frame to the client; thread-safe, and a no-op once the peer is closed.
    virtual void sendFrame(const TRpcFrame &frame) = 0;
    // Ends the connection (a malformed frame); thread-safe.
    virtual void closePeer(const QString &reason) = 0;
    virtual QString peerAddress() const = 0;
};

class TRpcWorkerPool;

class TRpcServer : public QObject
{
    Q_OBJECT
public:
    static constexpr quint64 DefaultMaxRequestSize = 64 * 1024 * 1024;

    // Runs before every call on its worker; throws (EROSessionNotFound ...) to refuse it.
    using CallFilter = std::function<void(const TRpcCall &call)>;

    explicit TRpcServer(QObject *parent = nullptr);
    ~TRpcServer() override;

    void registerService(const QString &library, const QString &interfaceName, std::shared_ptr<IRpcService> service);
    std::shared_ptr<IRpcService> service(const QString &library, const QString &interfaceName) const;
    void setCallFilter(CallFilter filter);

    void setMaxThreads(int count);
    void setMaxRequestSize(quint64 bytes) { m_maxRequestSize = bytes; }
    quint64 maxRequestSize() const { return m_maxRequestSize; }

    // Events: to one connection (a no-op once it is gone); to the connections that carried
    // calls of that client id, or to every connection but those of the excluded client ids. A
    // client id is no proof: a server with sessions pushes to the connections it bound itself.
    void pushEventToPeer(quint64 peerId, const TRpcPacket &event);
    void pushEvent(const QString &clientId, const TRpcPacket &event);
    void pushEventToAll(const TRpcPacket &event, const QStringList &excludedClientIds = {});
    QStringList connectedClientIds() const;

    // For transports.
    quint64 attachPeer(std::shared_ptr<IRpcPeer> peer);
    void detachPeer(quint64 peerId);
    // A service marks the connection that logged in (or joined a session); the listener closes
    // connections that stay unmarked past its login deadline or beyond its bound per address.
    void setPeerAuthenticated(quint64 peerId);
    // Attached and not marked yet.
    bool isPeerAwaitingLogin(quint64 peerId) const;
    // Whether the connection peerId is still attached (detachPeer() not called yet).
    bool isPeerAttached(quint64 peerId) const;
    // Logs that the connection peerId (at address, "host:port") closes for reason: each time for
    // one that logged in; for one that did not, as logClosingUnlogged().
    void logClosing(quint64 peerId, const QString &address, const QString &reason);
    // Connections closed before they logged in are logged once a minute per host and reason
    // (its figures aside), with how many went since the last line: a flood of them must not
    // fill the server's log.
    void logClosingUnlogged(const QString &host, const QString &reason, int count = 1);
    // Decodes one payload and queues the call; a malformed one closes the peer, logged.
    void receivePayload(quint64 peerId, const QByteArray &payload);
    // The same, but the call is returned to be run on the caller's thread (nothing for a ping,
    // answered at once, or a malformed payload).
    std::function<void()> takeCall(quint64 peerId, const QByteArray &payload);
    // Sockets the workers read themselves (see TRpcPoller): while a descriptor is watched, an
    // idle worker calls the target's readReady() when it is readable and runs the call returned;
    // the target rearms it after each read.
    quint64 watchDescriptor(qintptr descriptor, std::shared_ptr<IRpcReadTarget> target);
    void rearmDescriptor(quint64 watchId, qintptr descriptor) { m_poller.rearm(watchId, descriptor); }
    // The target's writeReady() runs once the socket takes bytes again (TRpcPoller::watchWritable).
    void watchWritable(quint64 watchId);
    // Runs a call taken with takeCall() on a worker of the pool.
    void startCall(std::function<void()> call);
    void unwatchDescriptor(quint64 watchId, qintptr descriptor);
    // Waits for the calls still running (shut-down, tests).
    void waitForDone();

signals:
    // A connection ended; the client ids it carried (thread of the transport).
    void peerDetached(quint64 peerId, const QStringList &clientIds);

private:
    struct PeerEntry
    {
        std::shared_ptr<IRpcPeer> peer;
        QSet<QString> clientIds;
        bool authenticated = false;
    };

    void run(const std::shared_ptr<IRpcPeer> &peer, TRpcCallContext context, TRpcParams in);
    std::shared_ptr<IRpcPeer> peerOf(quint64 peerId, const QString &clientId);

    struct TClosedUnlogged
    {
        qint64 loggedAt = 0;
        int since = 0;
    };
    QMutex m_closeLogMutex;
    QHash<QString, TClosedUnlogged> m_closedUnlogged; // by host and reason

    mutable QMutex m_mutex;
    QHash<QString, std::shared_ptr<IRpcService>> m_services; // "library/interface"
    QHash<quint64, PeerEntry> m_peers;
    quint64 m_nextPeerId = 1;
    CallFilter m_filter;
    std::atomic<quint64> m_maxRequestSize{DefaultMaxRequestSize};
    TRpcPoller m_poller; // outlives the pool, whose leader waits on it
    std::unique_ptr<TRpcWorkerPool> m_pool;
};
