#include "RpcTlsConnection.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QSslSocket>

Q_DECLARE_LOGGING_CATEGORY(lcRpcServer)

namespace {
qint64 tlsConnectionClock()
{
    return QDeadlineTimer::current().deadline();
}
} // namespace

TRpcTlsPeer::TRpcTlsPeer(TRpcTlsConnection *connection, QString address, qint64 maxQueuedBytes)
    : m_connection(connection), m_maxQueuedBytes(maxQueuedBytes), m_address(std::move(address))
{}

void TRpcTlsPeer::sendFrame(const TRpcFrame &frame)
{
    QMutexLocker lock(&m_mutex);
    if (!m_connection || m_dropping)
        return;
    // The bound is on what already waits, so that one large answer still goes to a client that
    // reads; a client that leaves more than that untaken is dropped, and nothing more is queued.
    const qint64 waiting = m_outboxBytes + m_socketPending.load();
    if (waiting > m_maxQueuedBytes) {
        m_dropping = true;
        m_outbox.clear();
        m_outboxBytes = 0;
        const QString reason = QStringLiteral("the client does not read its answers (%1 bytes waiting)").arg(waiting);
        postLocked([reason](TRpcTlsConnection &connection) { connection.close(reason); });
        return;
    }
    m_outbox.append(frame.joined()); // the TLS socket copies it into its own buffer anyway
    m_outboxBytes += frame.size();
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    postLocked([](TRpcTlsConnection &connection) { connection.flush(); });
}

void TRpcTlsPeer::closePeer(const QString &reason)
{
    post([reason](TRpcTlsConnection &connection) { connection.close(reason, true); });
}

void TRpcTlsPeer::post(std::function<void(TRpcTlsConnection &)> what)
{
    QMutexLocker lock(&m_mutex);
    postLocked(std::move(what));
}

void TRpcTlsPeer::postLocked(std::function<void(TRpcTlsConnection &)> what)
{
    // The connection is released on its own thread before it is deleted, and a deleted object's
    // posted calls are dropped with it.
    if (!m_connection)
        return;
    TRpcTlsConnection *connection = m_connection;
    QMetaObject::invokeMethod(
        connection, [connection, what = std::move(what)] { what(*connection); }, Qt::QueuedConnection);
}

QList<QByteArray> TRpcTlsPeer::takeOutbox()
{
    QMutexLocker lock(&m_mutex);
    m_flushScheduled = false;
    m_outboxBytes = 0;
    return std::exchange(m_outbox, {});
}

void TRpcTlsPeer::release()
{
    QMutexLocker lock(&m_mutex);
    m_connection = nullptr;
    m_outbox.clear();
    m_outboxBytes = 0;
}

TRpcTlsConnection::TRpcTlsConnection(TRpcServer &server, QSslSocket *socket, int idleTimeoutMs,
                                     std::shared_ptr<TRpcListenerShared> shared, QObject *parent)
    : QObject(parent), m_server(server), m_socket(socket), m_idleTimeoutMs(idleTimeoutMs), m_shared(std::move(shared)),
      m_reader(server.maxRequestSize())
{
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setReadBufferSize(SocketReadBuffer);
    m_reader.setMapLargeBuffers(true);
    const QString address = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
    m_peer = std::make_shared<TRpcTlsPeer>(this, address, m_shared->limits.maxQueuedAnswerBytes);
    m_peerId = server.attachPeer(m_peer);
    connect(socket, &QSslSocket::readyRead, this, [this] { readIncoming(); });
    connect(socket, &QSslSocket::encryptedBytesWritten, this, [this](qint64 written) {
        if (written > 0)
            m_lastWritten = tlsConnectionClock();
        notePending();
    });
    connect(socket, &QSslSocket::disconnected, this, [this] { finish(); });
    connect(socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) { finish(); });
    m_lastReceived = tlsConnectionClock();
}

TRpcTlsConnection::~TRpcTlsConnection()
{
    // Destroyed with the listener while still open: nothing is posted to it any longer.
    m_peer->release();
    m_reader.clear();
    m_room.settle(m_reader, *m_shared);
}

qint64 TRpcTlsConnection::socketPending() const
{
    return m_socket ? m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() : 0;
}

void TRpcTlsConnection::notePending()
{
    m_peer->setSocketPending(socketPending());
}

void TRpcTlsConnection::flush()
{
    const QList<QByteArray> frames = m_peer->takeOutbox();
    if (!m_socket)
        return;
    const bool wasIdle = socketPending() == 0;
    for (const QByteArray &frame : frames)
        m_socket->write(frame);
    if (wasIdle)
        m_lastWritten = tlsConnectionClock(); // the clock of a stalled reader starts now
    notePending();
}

void TRpcTlsConnection::close(const QString &reason, bool logged)
{
    if (!m_socket)
        return;
    if (!logged)
        m_server.logClosing(m_peerId, m_peer->peerAddress(), reason);
    m_peer->release();
    m_socket->abort();
    finish();
}

void TRpcTlsConnection::finish()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket = nullptr;
    m_peer->release();
    // What the reader held goes back to the shared bound now; requests still buffered are not run.
    m_reader.clear();
    m_room.settle(m_reader, *m_shared);
    m_server.detachPeer(m_peerId);
    deleteLater();
}

bool TRpcTlsConnection::full() const
{
    return m_inFlight >= TRpcConnectionBounds::MaxCallsInFlight
           || (m_inFlight > 0 && m_bytesInFlight >= TRpcConnectionBounds::MaxBytesInFlight);
}

void TRpcTlsConnection::readIncoming()
{
    if (!m_socket)
        return;
    m_lastReceived = tlsConnectionClock();
    readOn();
}

// Reads on, gives back to the shared bound what the reader no longer needs, and closes the
// connection on trouble.
void TRpcTlsConnection::readOn()
{
    std::optional<QString> trouble;
    try {
        trouble = readAndTake();
    } catch (const std::bad_alloc &) {
        trouble = QStringLiteral("out of memory reading a request");
    }
    if (m_socket)
        m_room.settle(m_reader, *m_shared);
    if (trouble)
        close(*trouble);
}

// Reads what the socket holds and starts the calls of the frames complete, until the socket is
// empty or the connection has as many calls running as it may.
std::optional<QString> TRpcTlsConnection::readAndTake()
{
    for (;;) {
        if (std::optional<QString> trouble = takeFrames())
            return trouble;
        if (m_paused || !m_socket)
            return std::nullopt;
        m_room.grow(m_reader, *m_shared);
        const qint64 n = m_reader.readFrom(*m_socket, m_room.allowed());
        if (n < 0)
            return m_socket->errorString();
        if (n > 0) {
            m_heard = true;
            continue;
        }
        // A request larger than the room the bound grants this connection cannot be read, nor
        // one when the bound leaves no room for its first bytes.
        if ((m_reader.missingOfFirstFrame() > 0 || m_reader.pendingBytes() < TRpcCodec::FrameHeaderSize)
            && m_reader.isFull())
            return QStringLiteral("the request buffers of the server are full");
        return std::nullopt;
    }
}

std::optional<QString> TRpcTlsConnection::takeFrames()
{
    m_paused = false;
    while (!full()) {
        std::optional<TRpcFrameReader::Item> item = m_reader.next();
        if (!item)
            break;
        m_frameStarted = 0;
        if (item->oversized)
            return QStringLiteral("request of %1 bytes above the limit").arg(item->declaredSize);
        // Decoded before the buffer is reused.
        std::function<void()> call = m_server.takeCall(m_peerId, item->payload);
        if (!call)
            continue; // a ping, answered, or a malformed frame, which closes the connection
        ++m_inFlight;
        const qint64 bytes = qint64(item->declaredSize);
        m_bytesInFlight += bytes;
        m_server.startCall([peer = m_peer, call = std::move(call), bytes] {
            call();
            peer->post([bytes](TRpcTlsConnection &connection) { connection.callEnded(bytes); });
        });
    }
    m_paused = full();
    // The clock of a request runs from its first byte; frames waiting for a call to end are not
    // late.
    if (m_paused || m_reader.pendingBytes() == 0)
        m_frameStarted = 0;
    else if (m_frameStarted == 0)
        m_frameStarted = tlsConnectionClock();
    return std::nullopt;
}

void TRpcTlsConnection::callEnded(qint64 bytes)
{
    --m_inFlight;
    m_bytesInFlight -= bytes;
    if (!m_socket || !m_paused)
        return;
    // Frames read meanwhile, and what the socket holds (it reports no more once its buffer is
    // full), are read on.
    readOn();
}

int TRpcTlsConnection::loginStanding() const
{
    if (m_inFlight > 0)
        return TRpcLoginStanding::CallRunning;
    if (m_heard || (m_socket && m_socket->bytesAvailable() > 0))
        return TRpcLoginStanding::Spoken;
    return TRpcLoginStanding::Silent;
}

std::optional<QString> TRpcTlsConnection::expiredReason(qint64 now) const
{
    if (!m_socket)
        return std::nullopt;
    const TRpcListenerLimits &limits = m_shared->limits;
    if (m_idleTimeoutMs > 0 && m_inFlight == 0 && now - m_lastReceived > m_idleTimeoutMs)
        return QStringLiteral("idle for %1 ms").arg(m_idleTimeoutMs);
    if (limits.requestDeadlineMs > 0 && m_frameStarted > 0 && now - m_frameStarted > limits.requestDeadlineMs)
        return QStringLiteral("a request still incomplete after %1 ms").arg(limits.requestDeadlineMs);
    if (limits.writeStallMs > 0 && socketPending() > 0 && now - m_lastWritten > limits.writeStallMs)
        return QStringLiteral("the client read nothing for %1 ms").arg(limits.writeStallMs);
    return std::nullopt;
}
