#pragma once

// The client's side of a connection to the server: calls from any thread multiplex on one
// channel by request id, each caller waiting for its own answer. A fault comes back raised as
// the exception class the server named. When the server has lost the session
// (EROSessionNotFound) the login-needed handler may log in again and ask for the call to be
// repeated. Transports (TCP, TLS, in-process) derive from it and only move frames.
//
//   TRpcParams out = channel.call(message, "LibRO", "LoginService", "Logout", {});

#include "RpcCodec.h"
#include "RpcEvents.h"
#include "RpcMessage.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class EError;

// One request in flight: its answer (or the error that ended it) once it arrives.
class TRpcPendingCall
{
public:
    explicit TRpcPendingCall(quint64 id) : m_id(id) {}

    quint64 id() const { return m_id; }
    bool isDone() const;
    // Waits up to timeoutMs (negative: without limit); false when the time ran out.
    bool wait(int timeoutMs) const;
    // The answer's parameters; raises the fault as its class, or the channel's error.
    TRpcParams result() const;

    void complete(TRpcPacket answer);
    void fail(std::exception_ptr error);

private:
    const quint64 m_id;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_done;
    bool m_isDone = false;
    TRpcPacket m_answer;
    std::exception_ptr m_error;
};

class TRpcChannel : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 120'000;
    static constexpr quint64 DefaultMaxPackageSize = 20 * 1024 * 1024;

    // The server asked for a login: the handler logs in again and sets retry to repeat the call.
    using LoginNeededHandler = std::function<void(const EError &fault, bool &retry)>;

    explicit TRpcChannel(QObject *parent = nullptr);
    ~TRpcChannel() override;

    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }
    // The largest answer accepted; a bigger one fails its call with "Message from server too large".
    void setMaxPackageSize(quint64 bytes) { m_maxPackageSize = bytes; }
    quint64 maxPackageSize() const { return m_maxPackageSize; }
    void setLoginNeededHandler(LoginNeededHandler handler);
    // Offers a fault to the login-needed handler; true when the call is to be repeated.
    bool handleLoginNeeded(const EError &fault);

    // Sends the request and blocks the calling thread until its answer arrives.
    TRpcParams call(const TRpcMessage &message, const QString &library, const QString &interfaceName,
                    const QString &operation, const TRpcParams &in);
    // Sends the request and returns at once; the caller polls or waits on the pending call.
    std::shared_ptr<TRpcPendingCall> send(const TRpcMessage &message, const QString &library,
                                          const QString &interfaceName, const QString &operation, const TRpcParams &in);
    // A request id no call of this channel has used (see TRpcMessage::pinRequestId).
    quint64 reserveRequestId() { return m_nextId.fetch_add(1); }
    // Forgets a pending call (its time ran out): a late answer is dropped.
    void forget(quint64 requestId);

    TRpcEventReceiver &events() { return m_events; }

    virtual void activate() {}
    virtual void deactivate() {}
    virtual bool isConnected() const = 0;
    virtual QString targetUrl() const = 0;

signals:
    void connected();
    void disconnected();
    void failure(const QString &reason);

protected:
    // Hands one frame to the transport; thread-safe. Raises ERpcChannelError when it cannot.
    virtual void transmit(const TRpcFrame &frame) = 0;
    // Blocks the caller until its call is answered or timeoutMs passed (false). A transport may
    // let the caller read the connection itself meanwhile.
    virtual bool awaitAnswer(TRpcPendingCall &pending, int timeoutMs) { return pending.wait(timeoutMs); }

    // For transports, from any thread.
    void receivePayload(const QByteArray &payload);
    void receiveOversized(const TRpcFrameReader::Item &item);
    void failAllPending(const std::exception_ptr &error);
    bool hasPending() const;

private:
    std::shared_ptr<TRpcPendingCall> takePending(quint64 id);

    std::atomic<int> m_timeoutMs{DefaultTimeoutMs};
    std::atomic<quint64> m_maxPackageSize{DefaultMaxPackageSize};
    std::atomic<quint64> m_nextId{1};
    mutable QMutex m_mutex;
    QHash<quint64, std::shared_ptr<TRpcPendingCall>> m_pending;
    LoginNeededHandler m_loginNeeded;
    TRpcEventReceiver m_events;
};
