/*
 * Matches the answers of a server to the calls waiting for them, by request id. send() files a
 * pending call under its id and transmits the frame; receivePayload() takes the call out again and
 * completes it, which wakes whoever waits on it. call() wraps this into a blocking request with a
 * timeout and a new login when the session is gone. The channel's mutex guards the table of
 * pending calls and the login handler, while each pending call has a mutex of its own for its
 * outcome.
 */
#include "RpcChannel.h"

#include "RpcErrors.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRpcChannel, "orbenta.rpc.channel")

namespace {
// A re-login that is refused again ends the call rather than looping.
constexpr int MaxLoginRetries = 2;
} // namespace

bool TRpcPendingCall::isDone() const
{
    QMutexLocker lock(&m_mutex);
    return m_isDone;
}

// A negative timeout waits without limit. The loop is needed because a wait may wake up without
// the call being done.
bool TRpcPendingCall::wait(int timeoutMs) const
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    while (!m_isDone) {
        // The flag is read again after a timeout, since the answer may have come in just as the
        // time ran out.
        if (!m_done.wait(&m_mutex, deadline))
            return m_isDone;
    }
    return true;
}

TRpcParams TRpcPendingCall::result() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_isDone)
        throw ERpcError(QStringLiteral("The answer has not arrived yet"));
    // A failure stored by fail() is rethrown as it is; a fault sent by the server is first turned
    // into an exception by the registry.
    if (m_error)
        std::rethrow_exception(m_error);
    if (m_answer.kind == TRpcPacketKind::pkFault) {
        const auto error = TRpcFaultRegistry::instance().create(m_answer.faultClass, m_answer.faultMessage);
        lock.unlock();
        error->raise();
    }
    return m_answer.params;
}

// The first outcome wins: once the call is done, a later answer or failure is dropped, so a result
// already read cannot change.
void TRpcPendingCall::complete(TRpcPacket answer)
{
    QMutexLocker lock(&m_mutex);
    if (m_isDone)
        return;
    m_answer = std::move(answer);
    m_isDone = true;
    m_done.wakeAll();
}

void TRpcPendingCall::fail(std::exception_ptr error)
{
    QMutexLocker lock(&m_mutex);
    if (m_isDone)
        return;
    m_error = std::move(error);
    m_isDone = true;
    m_done.wakeAll();
}

TRpcChannel::TRpcChannel(QObject *parent) : QObject(parent) {}

// Ends every call still filed here, so threads waiting on them wake with an error. The calls are
// shared pointers and stay valid for their holders after the channel is gone.
TRpcChannel::~TRpcChannel()
{
    failAllPending(std::make_exception_ptr(ERpcChannelError(QStringLiteral("The channel was closed"))));
}

void TRpcChannel::setLoginNeededHandler(LoginNeededHandler handler)
{
    QMutexLocker lock(&m_mutex);
    m_loginNeeded = std::move(handler);
}

// The handler is copied under the mutex but runs without it, because a login made through this
// channel needs the same mutex in send(). The call is repeated only if the handler sets `retry`.
bool TRpcChannel::handleLoginNeeded(const EError &fault)
{
    LoginNeededHandler handler;
    {
        QMutexLocker lock(&m_mutex);
        handler = m_loginNeeded;
    }
    if (!handler)
        return false;
    qCWarning(lcRpcChannel) << "OnLoginNeeded";
    bool retry = false;
    handler(fault, retry);
    return retry;
}

std::shared_ptr<TRpcPendingCall> TRpcChannel::send(const TRpcMessage &message, const QString &library,
                                                   const QString &interfaceName, const QString &operation,
                                                   const TRpcParams &in)
{
    // A pinned id takes precedence over the counter; 0 means none is pinned.
    const quint64 id = message.pinnedRequestId() ? message.pinnedRequestId() : m_nextId.fetch_add(1);
    auto pending = std::make_shared<TRpcPendingCall>(id);
    {
        QMutexLocker lock(&m_mutex);
        // Filed before transmitting: an answer may arrive before transmit() returns and would
        // otherwise find no call to complete.
        m_pending.insert(id, pending);
    }
    const TRpcFrame frame =
        TRpcCodec::buildFrame(TRpcPacket::request(id, library, interfaceName, operation, message.clientId(), in));
    try {
        transmit(frame);
    } catch (...) {
        // No answer will come for a frame that failed to go out, so its entry must not stay in the
        // table.
        takePending(id);
        throw;
    }
    return pending;
}

TRpcParams TRpcChannel::call(const TRpcMessage &message, const QString &library, const QString &interfaceName,
                             const QString &operation, const TRpcParams &in)
{
    // Each attempt sends the request anew. Attempts 0 and 1 may lead to another one and attempt 2
    // rethrows, so the request goes out three times at most.
    for (int attempt = 0;; ++attempt) {
        const auto pending = send(message, library, interfaceName, operation, in);
        if (!awaitAnswer(*pending, m_timeoutMs)) {
            // An answer that comes after this finds no entry and is only logged.
            forget(pending->id());
            throw ERpcTimeout(QStringLiteral("Timeout waiting for the answer of %1.%2 (%3 ms)")
                                  .arg(interfaceName, operation)
                                  .arg(m_timeoutMs.load()));
        }
        try {
            return pending->result();
        } catch (const EROSessionNotFound &fault) {
            // At the limit the handler is not asked again, as the left side already decides.
            if (attempt >= MaxLoginRetries || !handleLoginNeeded(fault))
                throw;
        }
    }
}

void TRpcChannel::forget(quint64 requestId)
{
    takePending(requestId);
}

// Finds and removes in one locked step, so an answer, a timeout and a failure cannot each take the
// same call. An unknown id gives a null pointer.
std::shared_ptr<TRpcPendingCall> TRpcChannel::takePending(quint64 id)
{
    QMutexLocker lock(&m_mutex);
    return m_pending.take(id);
}

bool TRpcChannel::hasPending() const
{
    QMutexLocker lock(&m_mutex);
    return !m_pending.isEmpty();
}

void TRpcChannel::receivePayload(const QByteArray &payload)
{
    TRpcPacket packet = TRpcCodec::decode(payload); // the transport closes on a malformed one
    switch (packet.kind) {
    case TRpcPacketKind::pkAnswer:
    case TRpcPacketKind::pkFault:
        if (const auto pending = takePending(packet.requestId))
            pending->complete(std::move(packet));
        else
            qCDebug(lcRpcChannel) << "answer to a call no longer waiting:" << packet.requestId;
        break;
    case TRpcPacketKind::pkEvent: m_events.post(packet); break;
    case TRpcPacketKind::pkPing:
    case TRpcPacketKind::pkPong: break;
    case TRpcPacketKind::pkRequest:
        throw ERpcProtocolError(QStringLiteral("Malformed message: a request sent to a client"));
    }
}

void TRpcChannel::receiveOversized(const TRpcFrameReader::Item &item)
{
    const auto error = std::make_exception_ptr(
        ERpcMessageTooLarge(QStringLiteral("Message from server too large (%1 bytes, the limit is %2)")
                                .arg(item.declaredSize)
                                .arg(m_maxPackageSize.load())));
    // The id is enough to fail just the call concerned. If that call is no longer waiting, nothing
    // else is touched.
    const auto id = TRpcCodec::peekRequestId(item.payload);
    if (id) {
        if (const auto pending = takePending(*id))
            pending->fail(error);
        return;
    }
    // Without a readable id every waiting call may be the one: none of them gets its answer.
    failAllPending(error);
}

void TRpcChannel::failAllPending(const std::exception_ptr &error)
{
    QHash<quint64, std::shared_ptr<TRpcPendingCall>> pending;
    {
        QMutexLocker lock(&m_mutex);
        // The table is emptied under the mutex and the calls are failed outside it. A call filed
        // after the swap is not affected by this error.
        pending.swap(m_pending);
    }
    for (const auto &call : std::as_const(pending))
        call->fail(error);
}

#include "moc_RpcChannel.cpp"
