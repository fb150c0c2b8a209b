#include "RpcTcpListener.h"

#include "RpcCodec.h"
#include "RpcErrors.h"
#include "RpcServer.h"
#include "RpcSocketIo.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcRpcServer)

class TRpcTcpConnection;

// The server's handle on one TLS connection; frames may be sent from any pool thread and are
// written by the socket's thread.
class TRpcTcpPeer : public IRpcPeer
{
public:
    TRpcTcpPeer(TRpcTcpConnection *connection, QString address)
        : m_connection(connection), m_address(std::move(address)) {}

    void sendFrame(const TRpcFrame &frame) override;
    void closePeer(const QString &reason) override;
    QString peerAddress() const override { return m_address; }

    QList<QByteArray> takeOutbox()
    {
        QMutexLocker lock(&m_mutex);
        m_flushScheduled = false;
        return std::exchange(m_outbox, {});
    }
    void release()
    {
        QMutexLocker lock(&m_mutex);
        m_connection = nullptr;
        m_outbox.clear();
    }

private:
    QMutex m_mutex;
    TRpcTcpConnection *m_connection;
    QList<QByteArray> m_outbox;
    bool m_flushScheduled = false;
    QString m_address;
};

// One accepted TLS socket, on the listener's thread.
class TRpcTcpConnection : public QObject
{
public:
    TRpcTcpConnection(TRpcServer &server, QTcpSocket *socket, int idleTimeoutMs, QObject *parent)
        : QObject(parent), m_server(server), m_socket(socket), m_reader(server.maxRequestSize())
    {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const QString address = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
        m_peer = std::make_shared<TRpcTcpPeer>(this, address);
        m_peerId = server.attachPeer(m_peer);
        connect(socket, &QTcpSocket::readyRead, this, [this] { readIncoming(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { finish(); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) { finish(); });
        if (idleTimeoutMs > 0) {
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this, idleTimeoutMs] {
                if (m_lastReceived.elapsed() > idleTimeoutMs)
                    close(QStringLiteral("idle for %1 ms").arg(idleTimeoutMs));
            });
            timer->start(qMax(50, idleTimeoutMs / 3));
        }
        m_lastReceived.start();
    }

    void flush()
    {
        const QList<QByteArray> frames = m_peer->takeOutbox();
        if (!m_socket)
            return;
        for (const QByteArray &frame : frames)
            m_socket->write(frame);
    }

    bool isOpen() const { return m_socket != nullptr; }

    void close(const QString &reason, bool logged = false)
    {
        if (!m_socket)
            return;
        if (!logged)
            qCWarning(lcRpcServer).noquote() << "closing connection" << m_peer->peerAddress() << "-" << reason;
        m_peer->release();
        m_socket->abort();
        finish();
    }

private:
    void readIncoming()
    {
        if (!m_socket)
            return;
        m_lastReceived.start();
        while (m_socket) {
            if (m_reader.readFrom(*m_socket) < 0) {
                close(m_socket->errorString());
                return;
            }
            auto item = m_reader.next();
            if (!item)
                break;
            if (item->oversized) {
                close(QStringLiteral("request of %1 bytes above the limit").arg(item->declaredSize));
                return;
            }
            m_server.receivePayload(m_peerId, item->payload); // decoded before the buffer is reused
        }
    }

    void finish()
    {
        if (!m_socket)
            return;
        m_socket->disconnect(this);
        m_socket = nullptr;
        m_peer->release();
        m_server.detachPeer(m_peerId);
        deleteLater();
    }

    TRpcServer &m_server;
    QTcpSocket *m_socket;
    TRpcFrameReader m_reader;
    std::shared_ptr<TRpcTcpPeer> m_peer;
    quint64 m_peerId = 0;
    QElapsedTimer m_lastReceived;
};

void TRpcTcpPeer::sendFrame(const TRpcFrame &frame)
{
    QMutexLocker lock(&m_mutex);
    if (!m_connection)
        return;
    m_outbox.append(frame.joined()); // the TLS socket copies it into its own buffer anyway
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QPointer<QObject> guard(m_connection);
    TRpcTcpConnection *connection = m_connection;
    QMetaObject::invokeMethod(
        m_connection, [guard, connection] { if (guard) connection->flush(); }, Qt::QueuedConnection);
}

void TRpcTcpPeer::closePeer(const QString &reason)
{
    QMutexLocker lock(&m_mutex);
    if (!m_connection)
        return;
    QPointer<QObject> guard(m_connection);
    TRpcTcpConnection *connection = m_connection;
    QMetaObject::invokeMethod(
        m_connection, [guard, connection, reason] { if (guard) connection->close(reason, true); }, Qt::QueuedConnection);
}

// The plain connections of a listener, which may end on any thread.
class TRpcPlainConnection;
struct TRpcPlainConnections
{
    QMutex mutex;
    QHash<TRpcPlainConnection *, std::shared_ptr<TRpcPlainConnection>> open;

    QList<std::shared_ptr<TRpcPlainConnection>> list()
    {
        QMutexLocker lock(&mutex);
        return open.values();
    }
};

// One accepted plain socket. It is not the listener thread's: the server's workers read it (one
// at a time, see TRpcPoller) and write their answers on it under the write lock; the listener's
// thread only opens it, watches it for idleness and closes it with the listener. Closing takes
// the read lock, so a descriptor is never closed under a reader or a writer.
class TRpcPlainConnection : public IRpcPeer,
                            public IRpcReadTarget,
                            public std::enable_shared_from_this<TRpcPlainConnection>
{
public:
    static constexpr int WriteTimeoutMs = 60'000;
    static constexpr int StreamingWaitMs = 50;

    TRpcPlainConnection(TRpcServer &server, qintptr descriptor, int idleTimeoutMs,
                        std::shared_ptr<TRpcPlainConnections> registry)
        : m_server(server)
        , m_fd(descriptor)
        , m_idleTimeoutMs(idleTimeoutMs)
        , m_registry(std::move(registry))
        , m_reader(server.maxRequestSize())
    {
        ::fcntl(int(m_fd), F_SETFL, ::fcntl(int(m_fd), F_GETFL) | O_NONBLOCK);
        int one = 1;
        ::setsockopt(int(m_fd), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(int(m_fd), reinterpret_cast<sockaddr *>(&peer), &length) == 0) {
            const auto *address = reinterpret_cast<const sockaddr *>(&peer);
            const quint16 port = ntohs(peer.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6 *>(&peer)->sin6_port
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

    // --- IRpcPeer, any thread ---
    void sendFrame(const TRpcFrame &frame) override
    {
        QMutexLocker lock(&m_writeMutex);
        if (m_fd < 0 || m_shutReason)
            return;
        if (!rpcWriteFrame(m_fd, frame, WriteTimeoutMs))
            shutLocked(QStringLiteral("writing failed"), false);
    }
    void closePeer(const QString &reason) override
    {
        QMutexLocker lock(&m_writeMutex);
        shutLocked(reason, true);
    }
    QString peerAddress() const override { return m_address; }

    // --- IRpcReadTarget: the poller's leader ---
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
            qint64 n = m_reader.readFrom(m_fd);
            // The rest of a large request is read here as it streams in: handed back to the
            // poller, each piece would pass the connection to another worker. A sender that
            // stalls goes back to the poller.
            while (n > 0 && m_reader.missingOfFirstFrame() >= TRpcFrameReader::LowWaterFrom && rpcWaitReadable(m_fd, StreamingWaitMs)) {
                const qint64 more = m_reader.readFrom(m_fd);
                if (more < 0)
                    n = more;
                if (more <= 0)
                    break;
                touch(); // a long upload is not an idle connection
            }
            // The frames read before an end of the stream are still served.
            while (auto item = m_reader.next()) {
                if (item->oversized) {
                    trouble = QStringLiteral("request of %1 bytes above the limit").arg(item->declaredSize);
                    logged = false;
                    break;
                }
                // Decoded before the buffer is reused. The first call runs on this thread,
                // the others on workers of their own.
                if (!first)
                    first = m_server.takeCall(m_peerId, item->payload);
                else
                    m_server.receivePayload(m_peerId, item->payload);
            }
            if (!trouble) {
                QMutexLocker write(&m_writeMutex);
                if (m_shutReason) {
                    trouble = *m_shutReason;
                    logged = m_shutLogged;
                } else if (n < 0) {
                    trouble = QStringLiteral("closed by the peer"); // as a socket's disconnect: not logged
                }
            }
            if (!trouble)
                m_server.rearmDescriptor(m_watchId, m_fd); // the next request may be read now
        }
        if (trouble)
            close(*trouble, logged);
        return first;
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
            ::shutdown(int(m_fd), SHUT_RDWR); // a writer waiting on a full socket lets go
            QMutexLocker write(&m_writeMutex);
            rpcCloseDescriptor(m_fd);
        }
        if (!logged)
            qCWarning(lcRpcServer).noquote() << "closing connection" << m_address << "-" << reason;
        m_server.detachPeer(m_peerId);
        QMutexLocker lock(&m_registry->mutex);
        m_registry->open.remove(this); // may be the last reference but the caller's
    }

    bool isIdle(qint64 now) const { return m_idleTimeoutMs > 0 && now - m_lastReceived.load() > m_idleTimeoutMs; }
    int idleTimeoutMs() const { return m_idleTimeoutMs; }
    static qint64 clock() { return QDeadlineTimer::current().deadline(); }

private:
    void touch() { m_lastReceived.store(clock()); }

    // Ends both directions now; the reader finds the connection ended and closes it.
    void shutLocked(const QString &reason, bool logged)
    {
        if (m_fd < 0 || m_shutReason)
            return;
        m_shutReason = reason;
        m_shutLogged = logged;
        ::shutdown(int(m_fd), SHUT_RDWR);
    }

    TRpcServer &m_server;
    QMutex m_readMutex; // the reader's, and closing
    QMutex m_writeMutex;
    qintptr m_fd;       // changed under both locks
    const int m_idleTimeoutMs;
    std::shared_ptr<TRpcPlainConnections> m_registry;
    QString m_address;
    TRpcFrameReader m_reader;
    quint64 m_peerId = 0;
    quint64 m_watchId = 0; // set under the read lock
    bool m_closed = false;
    std::optional<QString> m_shutReason; // under the write lock
    bool m_shutLogged = false;
    std::atomic<qint64> m_lastReceived{0};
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
        m_idleTimer = new QTimer(this);
        connect(m_idleTimer, &QTimer::timeout, this, [this] { closeIdlePlain(); });
    }
    bool listen(const QHostAddress &address, quint16 port) { return m_tcp->listen(address, port); }
    void close()
    {
        m_tcp->close();
        const auto connections = m_connections;
        for (auto *connection : connections)
            connection->close(QStringLiteral("listener closed"));
        for (const auto &connection : m_plain->list())
            connection->close(QStringLiteral("listener closed"));
    }
    int openConnections() const
    {
        const int plain = [this] {
            QMutexLocker lock(&m_plain->mutex);
            return int(m_plain->open.size());
        }();
        return plain + int(std::count_if(m_connections.cbegin(), m_connections.cend(), [](auto *c) { return c->isOpen(); }));
    }

    TRpcServer &m_server;
    TRpcTcpServerSocket *m_tcp = nullptr;
    QTimer *m_idleTimer = nullptr;
    QSslConfiguration m_tls;
    bool m_useTls = false;
    int m_idleTimeoutMs = 180'000;
    QSet<TRpcTcpConnection *> m_connections;
    std::shared_ptr<TRpcPlainConnections> m_plain = std::make_shared<TRpcPlainConnections>();

private:
    void accept(qintptr descriptor)
    {
        if (!m_useTls) {
            // Plain connections are read and written by the server's workers themselves.
            auto connection = std::make_shared<TRpcPlainConnection>(m_server, descriptor, m_idleTimeoutMs, m_plain);
            if (connection->open() && m_idleTimeoutMs > 0) {
                const int interval = qMax(50, m_idleTimeoutMs / 3);
                if (!m_idleTimer->isActive() || m_idleTimer->interval() > interval)
                    m_idleTimer->start(interval);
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
        auto *connection = new TRpcTcpConnection(m_server, tls, m_idleTimeoutMs, this);
        m_connections.insert(connection);
        connect(connection, &QObject::destroyed, this, [this, connection] { m_connections.remove(connection); });
    }

    void closeIdlePlain()
    {
        const qint64 now = TRpcPlainConnection::clock();
        for (const auto &connection : m_plain->list()) {
            if (connection->isIdle(now))
                connection->close(QStringLiteral("idle for %1 ms").arg(connection->idleTimeoutMs()));
        }
    }
};

TRpcTcpListener::TRpcTcpListener(TRpcServer &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
{
    m_thread.setObjectName(QStringLiteral("rpc-listener"));
    m_worker = new TRpcTcpListenerWorker(server);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->start(); }, Qt::BlockingQueuedConnection);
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
        m_worker, [w = m_worker, config] { w->m_tls = config; w->m_useTls = true; }, Qt::BlockingQueuedConnection);
}

void TRpcTcpListener::setIdleTimeout(int ms)
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker, ms] { w->m_idleTimeoutMs = ms; }, Qt::BlockingQueuedConnection);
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
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->close(); }, Qt::BlockingQueuedConnection);
}

bool TRpcTcpListener::isListening() const
{
    bool result = false;
    QMetaObject::invokeMethod(m_worker, [&] { result = m_worker->m_tcp->isListening(); }, Qt::BlockingQueuedConnection);
    return result;
}

quint16 TRpcTcpListener::serverPort() const
{
    quint16 result = 0;
    QMetaObject::invokeMethod(m_worker, [&] { result = m_worker->m_tcp->serverPort(); }, Qt::BlockingQueuedConnection);
    return result;
}

QString TRpcTcpListener::errorString() const
{
    QString result;
    QMetaObject::invokeMethod(m_worker, [&] { result = m_worker->m_tcp->errorString(); }, Qt::BlockingQueuedConnection);
    return result;
}

int TRpcTcpListener::connectionCount() const
{
    int result = 0;
    QMetaObject::invokeMethod(m_worker, [&] { result = m_worker->openConnections(); }, Qt::BlockingQueuedConnection);
    return result;
}
