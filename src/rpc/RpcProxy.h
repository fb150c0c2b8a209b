#pragma once

// Base of the typed proxies: one method per remote operation, each writing its in parameters by
// name in declaration order and reading "Result" first, then the out parameters. A proxy names
// its own interface (interfaceName() is its one virtual operation); the message and the channel
// it was created with must outlive it. A message serves one call at a time.
//
// The asynchronous form starts a call ("Invoke_" ...), lets the caller poll for the answer and
// takes it with the end form ("Retrieve_" ...), which must name the operation begun.

#include "RpcChannel.h"

#include <memory>

// Base of the service interfaces that stand alone (not data-set services).
class IROService
{
public:
    virtual ~IROService() = default;
};

class TRpcProxy
{
public:
    TRpcProxy(TRpcMessage &message, TRpcChannel &channel, QString library);
    virtual ~TRpcProxy() = default;

    virtual QString interfaceName() const = 0;
    const QString &library() const { return m_library; }
    TRpcMessage &message() const { return m_message; }
    TRpcChannel &channel() const { return m_channel; }

protected:
    TRpcParams call(const QString &operation, const TRpcParams &in) const;

private:
    TRpcMessage &m_message;
    TRpcChannel &m_channel;
    QString m_library;
};

class TRpcAsyncProxy
{
public:
    TRpcAsyncProxy(TRpcMessage &message, TRpcChannel &channel, QString library);
    virtual ~TRpcAsyncProxy();

    virtual QString interfaceName() const = 0;
    const QString &library() const { return m_library; }

    // Whether the answer of the pending call is in.
    bool answerReceived() const;
    bool isPending() const { return m_pending != nullptr; }
    // Waits up to timeoutMs for the answer; true when it is in.
    bool waitForAnswer(int timeoutMs) const;

protected:
    // ERpcError when an earlier call is still pending.
    void beginCall(const QString &operation, const TRpcParams &in);
    // ERpcError when no call of that operation was begun or its answer is not in. A fault saying
    // that the session is unknown is first offered to the channel's login-needed handling; when
    // that logs in again, the call is repeated synchronously.
    TRpcParams endCall(const QString &operation);

private:
    TRpcMessage &m_message;
    TRpcChannel &m_channel;
    QString m_library;
    QString m_operation;
    TRpcParams m_in;
    std::shared_ptr<TRpcPendingCall> m_pending;
};
