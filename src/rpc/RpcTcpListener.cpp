#include "RpcTcpListener.h"

#include "RpcCodec.h"
#include "RpcErrors.h"
#include "RpcListenerShared.h"
#include "RpcServer.h"
#include "RpcSocketIo.h"
#include "RpcTlsConnection.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <limits>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcRpcServer)

// One accepted plain socket. It is not the listener thread's: the server's workers read it (one
// at a time, see TRpcPoller) and write their answers on it; the listener's thread only opens it,
// checks its clocks and closes it with the listener. Closing takes the read lock, so a
// descriptor is never closed under a reader or a writer.
//
// Nothing here waits on the client. Answers and events go out without blocking: what the socket
// does not take at once waits in the connection's queue, written by a worker of the poller once
// the socket takes bytes again; a client whose queue passes the bound is dropped. At most
// MaxCallsInFlight requests of a connection, of MaxBytesInFlight together, run at once; then it
// is not read until one ends.
class TRpcPlainConnection : public IRpcPeer,
                            public IRpcReadTarget,
                            public std::enable_shared_from_this<TRpcPlainConnection>
{
public:
    static constexpr int MaxCallsInFlight = TRpcConnectionBounds::MaxCallsInFlight;
    static constexpr qint64 MaxBytesInFlight = TRpcConnectionBounds::MaxBytesInFlight;

    TRpcPlainConnection(TRpcServer &server, qintptr descriptor, int idleTimeoutMs,
                        std::shared_ptr<TRpcListenerShared> registry)
        : m_server(server), m_fd(descriptor), m_idleTimeoutMs(idleTimeoutMs), m_registry(std::move(registry)),
          m_reader(server.maxRequestSize())
    {
        ::fcntl(int(m_fd), F_SETFL, ::fcntl(int(m_fd), F_GETFL) | O_NONBLOCK);
        int one = 1;
        ::setsockopt(int(m_fd), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_reader.setMapLargeBuffers(true);
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(int(m_fd), reinterpret_cast<sockaddr *>(&peer), &length) == 0) {
            const auto *address = reinterpret_cast<const sockaddr *>(&peer);
            const quint16 port =
                ntohs(peer.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6 *>(&peer)->sin6_port
                                                 : reinterpret_cast<const sockaddr_in *>(&peer)->sin_port);
            m_address = QStringLiteral("%1:%2").arg(QHostAddress(address).toString()).arg(port);
        }
        touch();
    }

    // On the listener's thread, once the connection is shared.
    bool open()
    {
        m_peerId = m_server.attachPeer(shared_from_this());
        {
            QMutexLocker lock(&m_registry->mutex);
            m_registry->open.insert(this, shared_from_this());
        }
        QString trouble;
        {
            // A request may be read as soon as the descriptor is watched: the reader, which
            // rearms it by its id, waits for the id here.
            QMutexLocker lock(&m_readMutex);
            try {
                m_watchId = m_server.watchDescriptor(m_fd, shared_from_this());
            } catch (const ERpcError &e) {
                trouble = e.message();
            }
        }
        if (trouble.isEmpty())
            return true;
        close(trouble);
        return false;
    }

    // --- IRpcPeer, any thread; never waits for the client ---
    void sendFrame(const TRpcFrame &frame) override
    {
        QMutexLocker lock(&m_writeMutex);
        if (m_fd < 0 || m_shutReason)
            return;
        if (m_queue.empty()) {
            const qint64 n = rpcWriteFrameSome(m_fd, frame, 0);
            if (n < 0) {
                shutLocked(QStringLiteral("writing failed"), false);
                return;
            }
            if (n == frame.size())
                return;
            m_headSent = qsizetype(n);
            m_queuedBytes = frame.size() - qsizetype(n);
            m_lastWritten.store(clock()); // the clock of a stalled reader starts now
        } else {
            m_queuedBytes += frame.size();
        }
        m_queue.push_back(frame);
        // The bound is on what waits behind the frame being written, so that one large answer
        // still goes to a client that reads.
        if (m_queuedBytes - (m_queue.front().size() - m_headSent) > m_registry->limits.maxQueuedAnswerBytes) {
            shutLocked(QStringLiteral("the client does not read its answers (%1 bytes waiting)").arg(m_queuedBytes),
                       false);
            return;
        }
        armWritableLocked();
    }
    void closePeer(const QString &reason) override
    {
        QMutexLocker lock(&m_writeMutex);
        shutLocked(reason, true);
    }
    QString peerAddress() const override { return m_address; }

    // --- IRpcReadTarget: the poller's waiters ---
    std::function<void()> readReady() override
    {
        std::function<void()> first;
        std::optional<QString> trouble;
        bool logged = true;
        {
            QMutexLocker lock(&m_readMutex);
            if (m_closed)
                return {};
            touch();
            qint64 n = 0;
            try {
                n = readLocked();
                if (n > 0)
                    m_heard.store(true, std::memory_order_relaxed);
                // A request larger than the room granted to this connection: more room, or
                // it cannot be read.
                while (n >= 0 && m_reader.missingOfFirstFrame() > 0 && m_reader.isFull()) {
                    const qint64 more = readLocked();
                    if (more < 0)
                        n = more;
                    if (more == 0 && m_reader.isFull())
                        trouble = QStringLiteral("the request buffers of the server are full");
                    if (more <= 0)
                        break;
                }
                // No room at all for the next request's first bytes: every byte is charged, and
                // the bound is spent by others.
                if (!trouble && n == 0 && m_reader.isFull() && m_reader.pendingBytes() < TRpcCodec::FrameHeaderSize)
                    trouble = QStringLiteral("the request buffers of the server are full");
                if (trouble)
                    logged = false;
                else
                    trouble = takeFramesLocked(&first);
                if (trouble)
                    logged = false;
            } catch (const std::bad_alloc &) {
                trouble = QStringLiteral("out of memory reading a request");
                logged = false;
            }
            settleLocked();
            noteBulkLocked();
            if (!trouble) {
                QMutexLocker write(&m_writeMutex);
                if (m_shutReason) {
                    trouble = *m_shutReason;
                    logged = m_shutLogged;
                } else if (n < 0) {
                    trouble = QStringLiteral("closed by the peer"); // as a socket's disconnect: not logged
                }
            }
            if (!trouble && !m_paused)
                m_server.rearmDescriptor(m_watchId, m_fd); // the next request may be read now
        }
        if (trouble)
            close(*trouble, logged);
        return first;
    }

    bool readsInBulk() const override { return m_bulk.load(std::memory_order_relaxed); }

    void writeReady() override
    {
        QMutexLocker lock(&m_writeMutex);
        m_writeArmed = false;
        if (m_fd < 0 || m_shutReason)
            return;
        while (!m_queue.empty()) {
            const TRpcFrame &head = m_queue.front();
            const qint64 n = rpcWriteFrameSome(m_fd, head, m_headSent);
            if (n < 0) {
                shutLocked(QStringLiteral("writing failed"), false);
                return;
            }
            if (n > 0)
                m_lastWritten.store(clock());
            m_headSent += qsizetype(n);
            m_queuedBytes -= qsizetype(n);
            if (m_headSent < head.size())
                break;
            m_queue.pop_front();
            m_headSent = 0;
        }
        if (!m_queue.empty())
            armWritableLocked();
    }

    // --- any thread; the caller holds a reference ---
    void close(const QString &reason, bool logged = false)
    {
        {
            QMutexLocker lock(&m_readMutex);
            if (m_closed)
                return;
            m_closed = true;
            if (m_watchId)
                m_server.unwatchDescriptor(m_watchId, m_fd);
            ::shutdown(int(m_fd), SHUT_RDWR);
            m_reader.clear();
            settleLocked();
            QMutexLocker write(&m_writeMutex);
            rpcCloseDescriptor(m_fd);
            m_queue.clear();
            m_queuedBytes = 0;
        }
        if (!logged)
            m_server.logClosing(m_peerId, m_address, reason);
        m_server.detachPeer(m_peerId);
        QMutexLocker lock(&m_registry->mutex);
        m_registry->open.remove(this); // may be the last reference but the caller's
    }

    // Why the listener's clock ends this connection now, if it does: silent for the idle time
    // (while none of its calls runs), a request still incomplete after its deadline (a client
    // trickling bytes), answers not taken for the write time-out.
    std::optional<QString> expiredReason(qint64 now) const
    {
        const TRpcListenerLimits &limits = m_registry->limits;
        if (m_idleTimeoutMs > 0 && m_inFlight.load() == 0 && now - m_lastReceived.load() > m_idleTimeoutMs)
            return QStringLiteral("idle for %1 ms").arg(m_idleTimeoutMs);
        const qint64 started = m_frameStarted.load();
        if (limits.requestDeadlineMs > 0 && started > 0 && now - started > limits.requestDeadlineMs)
            return QStringLiteral("a request still incomplete after %1 ms").arg(limits.requestDeadlineMs);
        if (m_writeArmed.load() && limits.writeStallMs > 0 && now - m_lastWritten.load() > limits.writeStallMs)
            return QStringLiteral("the client read nothing for %1 ms").arg(limits.writeStallMs);
        return std::nullopt;
    }
    static qint64 clock() { return QDeadlineTimer::current().deadline(); }
    quint64 peerId() const { return m_peerId; }

    // How far this connection has got while it has not logged in (TRpcLoginStanding). Bytes the
    // kernel holds for it count as spoken: the poller may not have read them yet.
    int loginStanding()
    {
        if (m_inFlight.load() > 0)
            return TRpcLoginStanding::CallRunning;
        if (m_heard.load(std::memory_order_relaxed))
            return TRpcLoginStanding::Spoken;
        if (!m_readMutex.tryLock())
            return TRpcLoginStanding::Spoken; // a worker reads it now
        char next = 0;
        const bool waiting = !m_closed && ::recv(int(m_fd), &next, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
        m_readMutex.unlock();
        return waiting ? TRpcLoginStanding::Spoken : TRpcLoginStanding::Silent;
    }
    bool isClosed()
    {
        QMutexLocker lock(&m_readMutex);
        return m_closed;
    }

private:
    void touch() { m_lastReceived.store(clock()); }

    // Reads what came, the buffer growing only as far as the shared bound grants.
    qint64 readLocked()
    {
        m_room.grow(m_reader, *m_registry);
        return m_reader.readFrom(m_fd, m_room.allowed());
    }

    // Gives back to the shared bound what the reader no longer holds.
    void settleLocked() { m_room.settle(m_reader, *m_registry); }

    // Whether the next read goes on with a large request (see TRpcPoller::MaxBulkReaders).
    void noteBulkLocked()
    {
        m_bulk.store(m_reader.missingOfFirstFrame() >= TRpcFrameReader::LowWaterFrom, std::memory_order_relaxed);
    }

    // Turns the complete frames read into calls while fewer than MaxCallsInFlight run: the
    // first into *first when asked, the others onto workers of their own. A reason to close
    // when a frame is refused.
    std::optional<QString> takeFramesLocked(std::function<void()> *first)
    {
        std::optional<QString> trouble;
        m_paused = false;
        while (!fullLocked()) {
            std::optional<TRpcFrameReader::Item> item = m_reader.next();
            if (!item)
                break;
            m_frameStarted.store(0);
            if (item->oversized) {
                trouble = QStringLiteral("request of %1 bytes above the limit").arg(item->declaredSize);
                break;
            }
            // Decoded before the buffer is reused.
            std::function<void()> call = m_server.takeCall(m_peerId, item->payload);
            if (!call)
                continue; // a ping, answered, or a malformed frame, which closes the connection
            ++m_inFlight;
            const qint64 bytes = qint64(item->declaredSize);
            m_bytesInFlight += bytes;
            auto counted = [self = shared_from_this(), call = std::move(call), bytes] {
                call();
                self->callEnded(bytes);
            };
            if (first && !*first)
                *first = std::move(counted);
            else
                m_server.startCall(std::move(counted));
        }
        m_paused = fullLocked();
        // The clock of a request runs from its first byte; frames waiting for a call to end
        // are not late.
        if (m_paused || m_reader.pendingBytes() == 0)
            m_frameStarted.store(0);
        else if (m_frameStarted.load() == 0)
            m_frameStarted.store(clock());
        return trouble;
    }

    // After a call of this connection: one that was not read for having too many calls running
    // is read on.
    bool fullLocked() const
    {
        return m_inFlight.load() >= MaxCallsInFlight || (m_inFlight.load() > 0 && m_bytesInFlight >= MaxBytesInFlight);
    }

    void callEnded(qint64 bytes)
    {
        std::optional<QString> trouble;
        bool logged = false;
        {
            QMutexLocker lock(&m_readMutex);
            --m_inFlight;
            m_bytesInFlight -= bytes;
            if (m_closed || !m_paused)
                return;
            // Requests read before the client went away are not run for nobody.
            if (std::optional<std::pair<QString, bool>> gone = goneLocked()) {
                trouble = gone->first;
                logged = gone->second;
            } else {
                try {
                    trouble = takeFramesLocked(nullptr);
                } catch (const std::bad_alloc &) {
                    trouble = QStringLiteral("out of memory reading a request");
                }
            }
            settleLocked();
            noteBulkLocked();
            if (!trouble && !m_paused)
                m_server.rearmDescriptor(m_watchId, m_fd);
        }
        if (trouble)
            close(*trouble, logged);
    }

    // Why a connection not read for a while is over (shut by us, or closed by the client), with
    // whether that was logged already; nothing while it is open.
    std::optional<std::pair<QString, bool>> goneLocked()
    {
        {
            QMutexLocker write(&m_writeMutex);
            if (m_shutReason)
                return std::make_pair(*m_shutReason, m_shutLogged);
        }
        char next = 0;
        const ssize_t n = ::recv(int(m_fd), &next, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return std::make_pair(QStringLiteral("closed by the peer"), true);
        return std::nullopt;
    }

    void armWritableLocked()
    {
        if (m_writeArmed.exchange(true))
            return;
        m_server.watchWritable(m_watchId);
    }

    // Ends both directions now; the reader finds the connection ended and closes it.
    void shutLocked(const QString &reason, bool logged)
    {
        if (m_fd < 0 || m_shutReason)
            return;
        m_shutReason = reason;
        m_shutLogged = logged;
        ::shutdown(int(m_fd), SHUT_RDWR);
        m_queue.clear();
        m_queuedBytes = 0;
    }

    TRpcServer &m_server;
    QMutex m_readMutex; // the reader's, and closing
    QMutex m_writeMutex;
    qintptr m_fd; // changed under both locks
    const int m_idleTimeoutMs;
    std::shared_ptr<TRpcListenerShared> m_registry;
    QString m_address;
    TRpcFrameReader m_reader;
    TRpcReaderRoom m_room; // what the reader's buffer may grow to
    quint64 m_peerId = 0;
    quint64 m_watchId = 0; // set under the read lock
    bool m_closed = false;
    bool m_paused = false; // not rearmed: fullLocked()
    qint64 m_bytesInFlight = 0; // under the read lock
    std::atomic<int> m_inFlight{0};
    std::atomic<qint64> m_frameStarted{0}; // a request's first byte came (0: none waits)
    // Under the write lock: answers the socket did not take yet.
    std::deque<TRpcFrame> m_queue;
    qsizetype m_headSent = 0; // of the first of them
    qsizetype m_queuedBytes = 0;
    std::atomic<bool> m_writeArmed{false};
    std::atomic<qint64> m_lastWritten{0};
    std::optional<QString> m_shutReason; // under the write lock
    bool m_shutLogged = false;
    std::atomic<qint64> m_lastReceived{0};
    std::atomic<bool> m_bulk{false}; // noteBulkLocked()
    std::atomic<bool> m_heard{false}; // a request's bytes were read
};

class TRpcTcpServerSocket : public QTcpServer
{
public:
    explicit TRpcTcpServerSocket(QObject *parent) : QTcpServer(parent) {}
    std::function<void(qintptr)> onIncoming;

protected:
    void incomingConnection(qintptr descriptor) override { onIncoming(descriptor); }
};

class TRpcTcpListenerWorker : public QObject
{
public:
    explicit TRpcTcpListenerWorker(TRpcServer &server) : m_server(server) {}

    void start()
    {
        m_tcp = new TRpcTcpServerSocket(this);
        m_tcp->onIncoming = [this](qintptr descriptor) { accept(descriptor); };
        m_clockTimer = new QTimer(this);
        connect(m_clockTimer, &QTimer::timeout, this, [this] { closeExpired(); });
    }
    bool listen(const QHostAddress &address, quint16 port)
    {
        // Connections the kernel completes before this thread accepts them: Qt's 50 dropped the
        // handshakes of a burst of clients (a second each before their retry).
        m_tcp->setListenBacklogSize(1024);
        return m_tcp->listen(address, port);
    }
    void close()
    {
        m_tcp->close();
        const auto connections = m_connections;
        for (auto *connection : connections)
            connection->close(QStringLiteral("listener closed"));
        for (const auto &connection : m_shared->list())
            connection->close(QStringLiteral("listener closed"));
    }
    int openConnections() const
    {
        const int plain = [this] {
            QMutexLocker lock(&m_shared->mutex);
            return int(m_shared->open.size());
        }();
        return plain
               + int(std::count_if(m_connections.cbegin(), m_connections.cend(), [](auto *c) { return c->isOpen(); }));
    }

    TRpcServer &m_server;
    TRpcTcpServerSocket *m_tcp = nullptr;
    QTimer *m_clockTimer = nullptr;
    QSslConfiguration m_tls;
    bool m_useTls = false;
    int m_idleTimeoutMs = 180'000;
    QSet<TRpcTlsConnection *> m_connections;
    std::shared_ptr<TRpcListenerShared> m_shared = std::make_shared<TRpcListenerShared>();

private:
    // A connection not logged in yet, by its address (the port dropped), oldest first.
    struct TAwaitingLogin
    {
        qint64 acceptedAt = 0;
        std::function<bool()> awaiting; // open and not logged in
        std::function<int()> standing; // TRpcLoginStanding
        std::function<void(const QString &reason, bool logged)> close;
    };
    QHash<QString, std::deque<TAwaitingLogin>> m_awaiting;

    // Closed without a line of their own: the server logs them once a minute per address and
    // reason (TRpcServer::logClosingUnlogged).
    void closeUnlogged(const TAwaitingLogin &e, const QString &host, const QString &reason)
    {
        e.close(reason, true);
        m_server.logClosingUnlogged(host, reason);
    }

    static QString hostOf(const QString &address)
    {
        const qsizetype colon = address.lastIndexOf(u':');
        return colon > 0 ? address.left(colon) : address;
    }

    // Drops what logged in or closed; while the address is at its bound, closes the oldest of
    // the connections that got least far (TRpcLoginStanding). Logged-in connections never count.
    void admit(const QString &host, TAwaitingLogin entry)
    {
        const int cap = m_shared->limits.maxAwaitingLoginPerAddress;
        std::deque<TAwaitingLogin> &queue = m_awaiting[host];
        std::erase_if(queue, [](const TAwaitingLogin &e) { return !e.awaiting(); });
        while (cap > 0 && int(queue.size()) >= cap) {
            auto victim = queue.begin();
            int lowest = std::numeric_limits<int>::max();
            for (auto it = queue.begin(); it != queue.end() && lowest > TRpcLoginStanding::Silent; ++it) {
                if (const int standing = it->standing(); standing < lowest) {
                    lowest = standing;
                    victim = it;
                }
            }
            TAwaitingLogin closing = std::move(*victim);
            queue.erase(victim);
            closeUnlogged(closing, host, QStringLiteral("%1 connections of this address without a login").arg(cap));
        }
        queue.push_back(std::move(entry));
    }

    void closeAwaitingPastDeadline(qint64 now)
    {
        const int deadline = m_shared->limits.loginDeadlineMs;
        for (auto it = m_awaiting.begin(); it != m_awaiting.end();) {
            std::deque<TAwaitingLogin> &queue = it.value();
            std::erase_if(queue, [&](const TAwaitingLogin &e) {
                if (!e.awaiting())
                    return true;
                if (deadline > 0 && now - e.acceptedAt > deadline) {
                    closeUnlogged(e, it.key(), QStringLiteral("no login within %1 ms").arg(deadline));
                    return true;
                }
                return false;
            });
            it = queue.empty() ? m_awaiting.erase(it) : std::next(it);
        }
    }

    void accept(qintptr descriptor)
    {
        if (!m_useTls) {
            // Plain connections are read and written by the server's workers themselves.
            auto connection = std::make_shared<TRpcPlainConnection>(m_server, descriptor, m_idleTimeoutMs, m_shared);
            if (connection->open()) {
                const std::weak_ptr<TRpcPlainConnection> weak = connection;
                const quint64 peer = connection->peerId();
                admit(hostOf(connection->peerAddress()), {TRpcPlainConnection::clock(),
                                                          [this, weak, peer] {
                                                              const auto c = weak.lock();
                                                              return c && !c->isClosed()
                                                                     && m_server.isPeerAwaitingLogin(peer);
                                                          },
                                                          [weak] {
                                                              const auto c = weak.lock();
                                                              return c ? c->loginStanding() : TRpcLoginStanding::Silent;
                                                          },
                                                          [weak](const QString &reason, bool logged) {
                                                              if (const auto c = weak.lock())
                                                                  c->close(reason, logged);
                                                          }});
                startClock();
            }
            return;
        }
        // TLS goes through the socket's buffers, on this thread.
        auto *tls = new QSslSocket();
        if (!tls->setSocketDescriptor(descriptor)) {
            delete tls;
            return;
        }
        tls->setSslConfiguration(m_tls);
        tls->startServerEncryption();
        const QString host = tls->peerAddress().toString();
        auto *connection = new TRpcTlsConnection(m_server, tls, m_idleTimeoutMs, m_shared, this);
        m_connections.insert(connection);
        connect(connection, &QObject::destroyed, this, [this, connection] { m_connections.remove(connection); });
        const QPointer<TRpcTlsConnection> guarded(connection);
        const quint64 peer = connection->peerId();
        admit(host,
              {TRpcPlainConnection::clock(),
               [this, guarded, peer] { return guarded && guarded->isOpen() && m_server.isPeerAwaitingLogin(peer); },
               [guarded] { return guarded ? guarded->loginStanding() : TRpcLoginStanding::Silent; },
               [guarded](const QString &reason, bool logged) {
                   if (guarded)
                       guarded->close(reason, logged);
               }});
        startClock();
    }

    // One timer checks the clocks of every connection, a third of the shortest of them apart.
    void startClock()
    {
        const TRpcListenerLimits &limits = m_shared->limits;
        int shortest = std::numeric_limits<int>::max();
        for (const int ms : {m_idleTimeoutMs, limits.requestDeadlineMs, limits.writeStallMs, limits.loginDeadlineMs}) {
            if (ms > 0)
                shortest = qMin(shortest, ms);
        }
        const int interval = qMax(50, shortest / 3);
        if (shortest != std::numeric_limits<int>::max()
            && (!m_clockTimer->isActive() || m_clockTimer->interval() > interval))
            m_clockTimer->start(interval);
    }

    void closeExpired()
    {
        const qint64 now = TRpcPlainConnection::clock();
        for (const auto &connection : m_shared->list()) {
            if (const std::optional<QString> reason = connection->expiredReason(now))
                connection->close(*reason);
        }
        const auto connections = m_connections;
        for (TRpcTlsConnection *connection : connections) {
            if (const std::optional<QString> reason = connection->expiredReason(now))
                connection->close(*reason);
        }
        closeAwaitingPastDeadline(now);
    }
};

TRpcTcpListener::TRpcTcpListener(TRpcServer &server, QObject *parent) : QObject(parent), m_server(server)
{
    m_thread.setObjectName(QStringLiteral("rpc-listener"));
    m_worker = new TRpcTcpListenerWorker(server);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->start(); }, Qt::BlockingQueuedConnection);
}

TRpcTcpListener::~TRpcTcpListener()
{
    close();
    m_thread.quit();
    m_thread.wait();
}

void TRpcTcpListener::setTls(const QString &certificateFile, const QString &keyFile)
{
    const auto chain = QSslCertificate::fromPath(certificateFile, QSsl::Pem);
    QFile keyIn(keyFile);
    if (chain.isEmpty() || !keyIn.open(QIODevice::ReadOnly))
        throw ERpcError(QStringLiteral("Cannot read the TLS certificate %1 or key %2").arg(certificateFile, keyFile));
    const QByteArray pem = keyIn.readAll();
    QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        throw ERpcError(QStringLiteral("Cannot read the TLS key %1").arg(keyFile));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are known by their login
    QMetaObject::invokeMethod(
        m_worker,
        [w = m_worker, config] {
            w->m_tls = config;
            w->m_useTls = true;
        },
        Qt::BlockingQueuedConnection);
}

void TRpcTcpListener::setIdleTimeout(int ms)
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, ms] { w->m_idleTimeoutMs = ms; }, Qt::BlockingQueuedConnection);
}

void TRpcTcpListener::setLimits(const TRpcListenerLimits &limits)
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, limits] { w->m_shared->limits = limits; }, Qt::BlockingQueuedConnection);
}

TRpcListenerLimits TRpcTcpListener::limits() const
{
    TRpcListenerLimits result;
    QMetaObject::invokeMethod(
        m_worker, [&] { result = m_worker->m_shared->limits; }, Qt::BlockingQueuedConnection);
    return result;
}

bool TRpcTcpListener::listen(const QHostAddress &address, quint16 port)
{
    bool ok = false;
    QMetaObject::invokeMethod(
        m_worker, [&] { ok = m_worker->listen(address, port); }, Qt::BlockingQueuedConnection);
    return ok;
}

void TRpcTcpListener::close()
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->close(); }, Qt::BlockingQueuedConnection);
}

bool TRpcTcpListener::isListening() const
{
    bool result = false;
    QMetaObject::invokeMethod(
        m_worker, [&] { result = m_worker->m_tcp->isListening(); }, Qt::BlockingQueuedConnection);
    return result;
}

quint16 TRpcTcpListener::serverPort() const
{
    quint16 result = 0;
    QMetaObject::invokeMethod(
        m_worker, [&] { result = m_worker->m_tcp->serverPort(); }, Qt::BlockingQueuedConnection);
    return result;
}

QString TRpcTcpListener::errorString() const
{
    QString result;
    QMetaObject::invokeMethod(
        m_worker, [&] { result = m_worker->m_tcp->errorString(); }, Qt::BlockingQueuedConnection);
    return result;
}

qint64 TRpcTcpListener::bufferedRequestBytes() const
{
    return m_worker->m_shared->bufferedBytes.load();
}

int TRpcTcpListener::connectionCount() const
{
    int result = 0;
    QMetaObject::invokeMethod(
        m_worker, [&] { result = m_worker->openConnections(); }, Qt::BlockingQueuedConnection);
    return result;
}

#include "moc_RpcTcpListener.cpp"
