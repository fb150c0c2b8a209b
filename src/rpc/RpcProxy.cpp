/*
 * Passes the calls of typed proxies to the channel, adding the message, library and interface
 * name. The plain proxy does this in one step. The asynchronous one keeps the pending call, its
 * operation and its parameters from beginCall() to endCall(), one call at a time.
 */
#include "RpcProxy.h"

#include "RpcErrors.h"

TRpcProxy::TRpcProxy(TRpcMessage &message, TRpcChannel &channel, QString library)
    : m_message(message), m_channel(channel), m_library(std::move(library))
{}

TRpcParams TRpcProxy::call(const QString &operation, const TRpcParams &in) const
{
    return m_channel.call(m_message, m_library, interfaceName(), operation, in);
}

TRpcAsyncProxy::TRpcAsyncProxy(TRpcMessage &message, TRpcChannel &channel, QString library)
    : m_message(message), m_channel(channel), m_library(std::move(library))
{}

TRpcAsyncProxy::~TRpcAsyncProxy()
{
    // Nobody is left to take the answer, so the channel need not keep the call.
    if (m_pending && !m_pending->isDone())
        m_channel.forget(m_pending->id());
}

bool TRpcAsyncProxy::answerReceived() const
{
    return m_pending && m_pending->isDone();
}

bool TRpcAsyncProxy::waitForAnswer(int timeoutMs) const
{
    return m_pending && m_pending->wait(timeoutMs);
}

void TRpcAsyncProxy::beginCall(const QString &operation, const TRpcParams &in)
{
    if (m_pending && !m_pending->isDone())
        throw ERpcError(QStringLiteral("A request of %1 is still pending (%2)").arg(interfaceName(), m_operation));
    // Drops an answer that was never retrieved; if send() throws, nothing is pending.
    m_pending.reset();
    m_pending = m_channel.send(m_message, m_library, interfaceName(), operation, in);
    m_operation = operation;
    // Kept because endCall() may have to repeat the call.
    m_in = in;
}

TRpcParams TRpcAsyncProxy::endCall(const QString &operation)
{
    if (!m_pending || m_operation != operation)
        throw ERpcError(QStringLiteral("No request of %1 was begun").arg(operation));
    if (!m_pending->isDone())
        throw ERpcError(QStringLiteral("The answer of %1 has not arrived").arg(operation));
    // Moved out first, so an answer or fault is taken once and a new call can begin even after a
    // throw.
    const auto pending = std::move(m_pending);
    try {
        return pending->result();
    } catch (const EROSessionNotFound &fault) {
        if (!m_channel.handleLoginNeeded(fault))
            throw;
    }
    return m_channel.call(m_message, m_library, interfaceName(), operation, m_in);
}
