/*
 * Takes decoded requests from the transports to the registered services and sends the answers
 * back. A payload enters through receivePayload() or takeCall(), is decoded and tied to its peer,
 * and becomes a closure around run(), which looks up the service, applies the filter, invokes the
 * handler and sends one answer or fault frame. Services, peers and filter share m_mutex, which is
 * held only to read or change the tables: handlers, signals and sends run outside it. Log
 * throttling has a mutex of its own.
 */
#include "RpcServer.h"

#include "RpcCodec.h"
#include "RpcErrors.h"
#include "RpcWorkerPool.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QThread>

Q_LOGGING_CATEGORY(lcRpcServer, "orbenta.rpc.server")

namespace {
QString serviceKey(const QString &library, const QString &interfaceName)
{
    // "LibRO" and "LoginService" give "LibRO/LoginService"; registration and lookup both build the
    // key here, so they cannot drift apart.
    return library + QLatin1Char('/') + interfaceName;
}
} // namespace

TRpcCall::TRpcCall(TRpcCallContext context, TRpcParams in) : m_context(std::move(context)), m_in(std::move(in)) {}

void TRpcCall::setResult(QCborValue value)
{
    m_result = TRpcParam{QStringLiteral("Result"), std::move(value), {}, false};
}

void TRpcCall::setOut(const QString &name, QCborValue value)
{
    m_out.set(name, std::move(value));
}

void TRpcCall::setBinaryResult(QByteArray bytes)
{
    m_result = TRpcParam{QStringLiteral("Result"), {}, std::move(bytes), true};
}

void TRpcCall::setBinaryOut(const QString &name, QByteArray bytes)
{
    m_out.setBinary(name, std::move(bytes));
}

void TRpcCall::setResult(const TRpcParam &from)
{
    // Copied before the rename, since the source may be one of the call's own const in parameters;
    // the answer must carry the name "Result", not the source's.
    TRpcParam result = from;
    result.name = QStringLiteral("Result");
    m_result = std::move(result);
}

void TRpcCall::setOut(const QString &name, const TRpcParam &from)
{
    TRpcParam out = from;
    out.name = name;
    m_out.set(std::move(out));
}

TRpcParams TRpcCall::answer() const
{
    // A handler that set nothing yields an empty list, which still goes out as a normal answer.
    TRpcParams params;
    if (m_result)
        params.add(*m_result);
    for (const auto &item : m_out.items())
        params.add(item);
    return params;
}

void TRpcService::addOperation(const QString &name, Handler handler)
{
    // Adding a name again replaces its earlier handler.
    m_operations.insert(name, std::move(handler));
}

void TRpcService::invoke(TRpcCall &call)
{
    // constFind() never detaches the hash, so concurrent invokes only read the table.
    const auto it = m_operations.constFind(call.operation());
    if (it == m_operations.constEnd())
        throw EROUnknownOperation(
            QStringLiteral("Unknown operation %1.%2").arg(call.context().interfaceName, call.operation()));
    it.value()(call);
}

// The pool gets at least 16 workers: 2 cores give max(16, 8) = 16, 8 cores give 32. It is handed
// the address of m_poller, which is declared before it and so already exists.
TRpcServer::TRpcServer(QObject *parent)
    : QObject(parent)
      // Enough workers that slow calls (reports, applies) leave room for everyone else.
      ,
      m_pool(std::make_unique<TRpcWorkerPool>(qMax(16, QThread::idealThreadCount() * 4), &m_poller))
{}

TRpcServer::~TRpcServer()
{
    m_pool.reset(); // the calls still running end first
}

void TRpcServer::setMaxThreads(int count)
{
    m_pool->setMaxThreads(count);
}

void TRpcServer::registerService(const QString &library, const QString &interfaceName,
                                 std::shared_ptr<IRpcService> service)
{
    QMutexLocker lock(&m_mutex);
    // Registering the same pair again replaces the service; a call already running holds its own
    // reference to the old one.
    m_services.insert(serviceKey(library, interfaceName), std::move(service));
}

std::shared_ptr<IRpcService> TRpcServer::service(const QString &library, const QString &interfaceName) const
{
    QMutexLocker lock(&m_mutex);
    return m_services.value(serviceKey(library, interfaceName));
}

void TRpcServer::setCallFilter(CallFilter filter)
{
    QMutexLocker lock(&m_mutex);
    // Calls that already copied the previous filter in run() finish with that one.
    m_filter = std::move(filter);
}

quint64 TRpcServer::attachPeer(std::shared_ptr<IRpcPeer> peer)
{
    QMutexLocker lock(&m_mutex);
    // Ids count up from 1 and are not handed out again, so a late lookup for a detached peer finds
    // nothing instead of a newer connection.
    const quint64 id = m_nextPeerId++;
    m_peers.insert(id, PeerEntry{std::move(peer), {}});
    return id;
}

void TRpcServer::detachPeer(quint64 peerId)
{
    QStringList clientIds;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_peers.find(peerId);
        if (it == m_peers.end())
            return;
        // The ids are copied out before the entry goes, as the signal needs them.
        clientIds = QStringList(it->clientIds.cbegin(), it->clientIds.cend());
        m_peers.erase(it);
    }
    // Emitted after the lock is released: a directly connected slot may call back into the server,
    // and m_mutex is not recursive. A second detach of the same id returned above, so the signal
    // comes once per peer.
    emit peerDetached(peerId, clientIds);
}

void TRpcServer::setPeerAuthenticated(quint64 peerId)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_peers.find(peerId);
    if (it != m_peers.end())
        it->authenticated = true;
}

bool TRpcServer::isPeerAwaitingLogin(quint64 peerId) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_peers.constFind(peerId);
    // False for an id that is not attached as well as for one that is marked.
    return it != m_peers.cend() && !it->authenticated;
}

void TRpcServer::logClosing(quint64 peerId, const QString &address, const QString &reason)
{
    if (!isPeerAwaitingLogin(peerId)) {
        qCWarning(lcRpcServer).noquote() << "closing connection" << address << "-" << reason;
        return;
    }
    const qsizetype colon = address.lastIndexOf(u':');
    logClosingUnlogged(colon > 0 ? address.left(colon) : address, reason);
}

void TRpcServer::logClosingUnlogged(const QString &host, const QString &reason, int count)
{
    // "request of 123 bytes above the limit" and "request of 456 ..." are one reason.
    static const QRegularExpression figures(QStringLiteral("[0-9]+"));
    // A monotonic clock in milliseconds, so changes of the system time do not stretch or shorten
    // the minute.
    const qint64 now = QDeadlineTimer::current().deadline();
    QMutexLocker lock(&m_closeLogMutex);
    // A new key starts zeroed, and loggedAt 0 means that nothing was logged for it yet.
    TClosedUnlogged &c = m_closedUnlogged[host + u'\n' + QString(reason).replace(figures, QStringLiteral("#"))];
    // The first closing is logged at once with its count. If 40 more follow within the minute they
    // only add up here, and the next one after it logs 41.
    c.since += count;
    if (c.loggedAt != 0 && now - c.loggedAt < 60'000)
        return;
    qCWarning(lcRpcServer).noquote() << "closing" << c.since << "connection(s) of" << host << "-" << reason
                                     << (c.loggedAt == 0 ? QString() : QStringLiteral("(in the last minute)"));
    c.loggedAt = now;
    c.since = 0;
    // The entry just logged survives, its age being 0, but c must not be used after this since
    // removal may move entries.
    if (m_closedUnlogged.size() > 4096) // addresses seen long ago are forgotten
        m_closedUnlogged.removeIf([now](const auto &it) { return now - it.value().loggedAt > 60'000; });
}

bool TRpcServer::isPeerAttached(quint64 peerId) const
{
    QMutexLocker lock(&m_mutex);
    return m_peers.contains(peerId);
}

std::shared_ptr<IRpcPeer> TRpcServer::peerOf(quint64 peerId, const QString &clientId)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_peers.find(peerId);
    if (it == m_peers.end())
        return nullptr;
    // Besides looking up, this records which client ids the connection carried; pushEvent(),
    // pushEventToAll() and peerDetached rely on that set. An empty id records nothing.
    if (!clientId.isEmpty())
        it->clientIds.insert(clientId);
    return it->peer;
}

void TRpcServer::receivePayload(quint64 peerId, const QByteArray &payload)
{
    // An empty function means there is nothing left to run.
    if (std::function<void()> call = takeCall(peerId, payload))
        m_pool->start(std::move(call));
}

std::function<void()> TRpcServer::takeCall(quint64 peerId, const QByteArray &payload)
{
    TRpcPacket packet;
    try {
        packet = TRpcCodec::decode(payload);
        // Clients may send only requests and pings; another kind is treated like a payload that
        // does not decode.
        if (packet.kind != TRpcPacketKind::pkRequest && packet.kind != TRpcPacketKind::pkPing)
            throw ERpcProtocolError(QStringLiteral("Malformed message: a client sent kind %1").arg(int(packet.kind)));
    } catch (const ERpcProtocolError &e) {
        std::shared_ptr<IRpcPeer> peer = peerOf(peerId, QString());
        // Logged before closing: once the peer is detached it no longer counts as awaiting login,
        // and the line would escape the once-a-minute limit.
        logClosing(peerId, peer ? peer->peerAddress() : QString(), e.message());
        if (peer)
            peer->closePeer(e.message());
        return {};
    }
    std::shared_ptr<IRpcPeer> peer = peerOf(peerId, packet.clientId);
    if (!peer)
        return {};
    // Answered on the reading thread, so a ping needs no free worker. Its client id has been
    // recorded by peerOf() like that of a request.
    if (packet.kind == TRpcPacketKind::pkPing) {
        peer->sendFrame(TRpcCodec::encodeFrame(TRpcPacket::pong(packet.requestId)));
        return {};
    }
    TRpcCallContext context{peerId,           packet.requestId, packet.library,     packet.interfaceName,
                            packet.operation, packet.clientId,  peer->peerAddress()};
    // The closure owns all it needs except the server, held as a bare this, so it must run before
    // the server is gone. It moves its captures out, hence mutable, and can be run only once.
    return [this, peer = std::move(peer), context = std::move(context), in = std::move(packet.params)]() mutable {
        run(peer, std::move(context), std::move(in));
    };
}

quint64 TRpcServer::watchDescriptor(qintptr descriptor, std::shared_ptr<IRpcReadTarget> target)
{
    // Added first, so the worker that ensureLeader() provides has the descriptor to wait for.
    const quint64 id = m_poller.add(descriptor, std::move(target));
    m_pool->ensureLeader();
    return id;
}

void TRpcServer::watchWritable(quint64 watchId)
{
    m_poller.watchWritable(watchId);
    m_pool->ensureLeader();
}

void TRpcServer::startCall(std::function<void()> call)
{
    m_pool->start(std::move(call));
}

void TRpcServer::unwatchDescriptor(quint64 watchId, qintptr descriptor)
{
    m_poller.remove(watchId, descriptor);
}

void TRpcServer::run(const std::shared_ptr<IRpcPeer> &peer, TRpcCallContext context, TRpcParams in)
{
    // Kept aside because context is moved into the call below, while answer and fault both need
    // the id.
    const quint64 id = context.requestId;
    TRpcFrame frame;
    try {
        std::shared_ptr<IRpcService> target;
        CallFilter filter;
        {
            // Only the copies are made under the lock. The service then stays alive if it is
            // replaced meanwhile, and a slow handler blocks no other call.
            QMutexLocker lock(&m_mutex);
            target = m_services.value(serviceKey(context.library, context.interfaceName));
            filter = m_filter;
        }
        if (!target)
            throw EROUnknownOperation(
                QStringLiteral("Unknown service %1.%2").arg(context.library, context.interfaceName));
        TRpcCall call(std::move(context), std::move(in));
        // A throwing filter skips invoke(), and its exception goes back as the fault.
        if (filter)
            filter(call);
        target->invoke(call);
        // Built inside the try, so an exception while encoding the answer also reaches the client
        // as a fault.
        frame = TRpcCodec::buildFrame(TRpcPacket::answer(id, call.answer()));
    } catch (const std::exception &e) {
        const TRpcFaultInfo fault = faultInfoOf(e);
        frame = TRpcCodec::encodeFrame(TRpcPacket::fault(id, fault.className, fault.message));
    }
    peer->sendFrame(frame);
}

void TRpcServer::pushEventToPeer(quint64 peerId, const TRpcPacket &event)
{
    std::shared_ptr<IRpcPeer> peer;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_peers.constFind(peerId);
        if (it == m_peers.constEnd())
            return;
        peer = it->peer;
    }
    peer->sendFrame(TRpcCodec::buildFrame(event));
}

void TRpcServer::pushEvent(const QString &clientId, const TRpcPacket &event)
{
    // Encoded once and shared by all targets.
    const TRpcFrame frame = TRpcCodec::buildFrame(event);
    QList<std::shared_ptr<IRpcPeer>> targets;
    {
        QMutexLocker lock(&m_mutex);
        for (const auto &entry : std::as_const(m_peers)) {
            // A connection is one entry however many ids it carried, so it gets the event once.
            if (entry.clientIds.contains(clientId))
                targets.append(entry.peer);
        }
    }
    // Sent from the snapshot without the lock; a peer closed since then ignores the frame, as
    // IRpcPeer requires.
    for (const auto &peer : targets)
        peer->sendFrame(frame);
}

void TRpcServer::pushEventToAll(const TRpcPacket &event, const QStringList &excludedClientIds)
{
    const TRpcFrame frame = TRpcCodec::buildFrame(event);
    const QSet<QString> excluded(excludedClientIds.cbegin(), excludedClientIds.cend());
    QList<std::shared_ptr<IRpcPeer>> targets;
    {
        QMutexLocker lock(&m_mutex);
        for (const auto &entry : std::as_const(m_peers)) {
            // One excluded id is enough: a connection that carried A and B is skipped when only A
            // is excluded. One that carried no id yet gets the event.
            if (!entry.clientIds.intersects(excluded))
                targets.append(entry.peer);
        }
    }
    for (const auto &peer : targets)
        peer->sendFrame(frame);
}

QStringList TRpcServer::connectedClientIds() const
{
    QMutexLocker lock(&m_mutex);
    // A set, because several connections may carry the same client id; the resulting order is
    // arbitrary.
    QSet<QString> ids;
    for (const auto &entry : m_peers)
        ids.unite(entry.clientIds);
    return QStringList(ids.cbegin(), ids.cend());
}

void TRpcServer::waitForDone()
{
    m_pool->waitForDone();
}

#include "moc_RpcServer.cpp"
