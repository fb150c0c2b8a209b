#include "RpcTcpListener.h"

#include "RpcCodec.h"
#include "RpcErrors.h"
#include "RpcServer.h"
#include "RpcSocketIo.h"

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

Q_DECLARE_LOGGING_CATEGORY(lcRpcServer)

class TRpcTcpConnection;

// The server's handle on one connection; frames may be sent from any pool thread.
class TRpcTcpPeer : public IRpcPeer
{
public:
    TRpcTcpPeer(TRpcTcpConnection *connection, QString address)
        : m_connection(connection), m_address(std::move(address)) {}

    void sendFrame(const QByteArray &frame) override;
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
        rpcCloseDescriptor(m_directFd);
        m_outbox.clear();
    }
    void setDirectDescriptor(qintptr fd)
    {
        QMutexLocker lock(&m_mutex);
        m_directFd = fd;
    }

    static constexpr int WriteTimeoutMs = 60'000;

private:
    QMutex m_mutex;
    TRpcTcpConnection *m_connection;
    QList<QByteArray> m_outbox;
    bool m_flushScheduled = false;
    qintptr m_directFd = -1; // plain connections: written from any thread under m_mutex
    QString m_address;
};

// One accepted socket, on the listener's thread.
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
        if (!qobject_cast<QSslSocket *>(socket))
            m_peer->setDirectDescriptor(rpcDuplicateDescriptor(socket->socketDescriptor()));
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
        m_peer->release(); // no worker writes on the descriptor any more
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

void TRpcTcpPeer::sendFrame(const QByteArray &frame)
{
    QMutexLocker lock(&m_mutex);
    if (!m_connection)
        return;
    if (m_directFd >= 0 && m_outbox.isEmpty()) {
        // A plain connection: the worker that made the answer writes it.
        if (!rpcWriteAll(m_directFd, frame.constData(), frame.size(), WriteTimeoutMs)) {
            QPointer<QObject> guard(m_connection);
            TRpcTcpConnection *connection = m_connection;
            QMetaObject::invokeMethod(
                m_connection, [guard, connection] { if (guard) connection->close(QStringLiteral("writing failed")); },
                Qt::QueuedConnection);
        }
        return;
    }
    m_outbox.append(frame);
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
    }
    bool listen(const QHostAddress &address, quint16 port) { return m_tcp->listen(address, port); }
    void close()
    {
        m_tcp->close();
        const auto connections = m_connections;
        for (auto *connection : connections)
            connection->close(QStringLiteral("listener closed"));
    }
    int openConnections() const
    {
        return int(std::count_if(m_connections.cbegin(), m_connections.cend(), [](auto *c) { return c->isOpen(); }));
    }

    TRpcServer &m_server;
    TRpcTcpServerSocket *m_tcp = nullptr;
    QSslConfiguration m_tls;
    bool m_useTls = false;
    int m_idleTimeoutMs = 180'000;
    QSet<TRpcTcpConnection *> m_connections;

private:
    void accept(qintptr descriptor)
    {
        // As on the client: plain connections unbuffered, TLS ones through the socket's buffers.
        QTcpSocket *socket = nullptr;
        if (m_useTls) {
            auto *tls = new QSslSocket();
            if (!tls->setSocketDescriptor(descriptor)) {
                delete tls;
                return;
            }
            tls->setSslConfiguration(m_tls);
            tls->startServerEncryption();
            socket = tls;
        } else {
            socket = new QTcpSocket();
            if (!socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState,
                                             QIODevice::ReadWrite | QIODevice::Unbuffered)) {
                delete socket;
                return;
            }
        }
        auto *connection = new TRpcTcpConnection(m_server, socket, m_idleTimeoutMs, this);
        m_connections.insert(connection);
        connect(connection, &QObject::destroyed, this, [this, connection] { m_connections.remove(connection); });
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
