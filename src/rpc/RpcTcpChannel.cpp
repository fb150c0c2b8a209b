#include "RpcTcpChannel.h"

#include "RpcErrors.h"
#include "RpcSocketIo.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcRpcChannel)

TRpcTcpSettings TRpcTcpSettings::fromUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("supertcp") && scheme != QLatin1String("supertcps"))
        || parsed.host().isEmpty())
        throw ERpcError(QStringLiteral("Invalid server address \"%1\"").arg(url));
    TRpcTcpSettings s;
    s.host = parsed.host();
    s.port = quint16(parsed.port(DefaultPort));
    s.tls = scheme == QLatin1String("supertcps");
    return s;
}

QString TRpcTcpSettings::url() const
{
    return QStringLiteral("%1://%2:%3")
        .arg(tls ? QStringLiteral("supertcps") : QStringLiteral("supertcp"), host)
        .arg(port);
}

// Lives on the channel's thread and owns the socket.
class TRpcTcpWorker : public QObject
{
public:
    // How soon the socket's thread reads again after it found a caller reading.
    static constexpr int ReadRetryMs = 5;

    TRpcTcpWorker(TRpcTcpChannel *channel, TRpcTcpSettings settings)
        : m_channel(channel), m_settings(std::move(settings)), m_reader(channel->maxPackageSize())
    {}

    // --- any thread ---
    void queue(const TRpcFrame &frame)
    {
        {
            // Connected in plain TCP: the calling thread writes the frame itself.
            QMutexLocker write(&m_writeMutex);
            if (m_directFd >= 0) {
                if (rpcWriteFrame(m_directFd, frame, m_channel->timeout())) {
                    m_sentRecently = true;
                    return;
                }
                write.unlock();
                QMetaObject::invokeMethod(
                    this, [this] { lost(QStringLiteral("Writing to the socket failed")); }, Qt::QueuedConnection);
                throw ERpcChannelError(
                    QStringLiteral("Connection to %1 lost: writing to the socket failed").arg(settings().url()));
            }
        }
        {
            QMutexLocker lock(&m_mutex);
            if (!m_active)
                throw ERpcChannelError(QStringLiteral("The channel to %1 is not active").arg(m_settings.url()));
            m_outbox.append(frame.joined());
            if (m_flushScheduled)
                return;
            m_flushScheduled = true;
        }
        QMetaObject::invokeMethod(
            this, [this] { flush(); }, Qt::QueuedConnection);
    }
    // A caller waiting for its answer reads the connection itself when no one else does: the
    // answer then wakes no second thread. Frames for other callers and events it reads on the
    // way go where the socket's thread would send them; when it is done, the socket's thread
    // takes over again.
    bool awaitAnswer(TRpcPendingCall &pending, int timeoutMs)
    {
        const QDeadlineTimer deadline =
            timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
        if (!pending.isDone() && m_readMutex.tryLock()) {
            std::optional<QString> trouble;
            const quint64 generation = m_readGeneration;
            if (m_readFd >= 0)
                trouble = readUntilAnswered(pending, deadline);
            m_readMutex.unlock();
            if (trouble) {
                QMetaObject::invokeMethod(
                    this, [this, generation, reason = *trouble] { lostIfCurrent(generation, reason); },
                    Qt::QueuedConnection);
            } else if (m_readSkipped.load() && m_channel->hasPending() && m_readSkipped.exchange(false)) {
                // The socket's thread left data to this caller and others wait for answers: it
                // reads on from here at once. With no one waiting it looks again by itself soon
                // (readIncoming), which spares a caller after caller the wake-up.
                QMetaObject::invokeMethod(
                    this, [this] { readIncoming(); }, Qt::QueuedConnection);
            }
        }
        return pending.wait(int(deadline.remainingTime()));
    }
    void setSettings(const TRpcTcpSettings &settings)
    {
        QMutexLocker lock(&m_mutex);
        m_settings = settings;
    }
    TRpcTcpSettings settings() const
    {
        QMutexLocker lock(&m_mutex);
        return m_settings;
    }
    void setActive(bool active)
    {
        QMutexLocker lock(&m_mutex);
        m_active = active;
    }
    bool isConnected() const
    {
        QMutexLocker lock(&m_mutex);
        return m_connected;
    }
    bool waitForConnected(int timeoutMs) const
    {
        QMutexLocker lock(&m_mutex);
        QDeadlineTimer deadline(timeoutMs);
        while (!m_connected) {
            if (!m_connectedChanged.wait(&m_mutex, deadline))
                return m_connected;
        }
        return true;
    }

    // --- the worker's thread ---
    void start()
    {
        m_reconnectTimer = new QTimer(this);
        m_reconnectTimer->setSingleShot(true);
        connect(m_reconnectTimer, &QTimer::timeout, this, [this] { connectNow(); });
        m_idleTimer = new QTimer(this);
        connect(m_idleTimer, &QTimer::timeout, this, [this] { checkIdle(); });
        m_readRetryTimer = new QTimer(this);
        m_readRetryTimer->setSingleShot(true);
        m_readRetryTimer->setInterval(ReadRetryMs);
        connect(m_readRetryTimer, &QTimer::timeout, this, [this] { readIncoming(); });
        m_connectTimer = new QTimer(this);
        m_connectTimer->setSingleShot(true);
        connect(m_connectTimer, &QTimer::timeout, this,
                [this] { connectFailed(QStringLiteral("Connection timed out")); });
    }
    void connectNow()
    {
        m_reconnectTimer->stop();
        if (m_socket || !isActiveFlag())
            return;
        const TRpcTcpSettings s = settings();
        // Plain TCP is unbuffered: frames go straight to the socket and are read straight into
        // the frame buffer. TLS needs the socket's own buffers.
        QSslSocket *tls = s.tls ? new QSslSocket(this) : nullptr;
        m_socket = tls ? tls : new QTcpSocket(this);
        m_tlsRefusal.clear();
        m_tcpUp = false;
        {
            QMutexLocker read(&m_readMutex);
            ++m_readGeneration;
            m_reader.clear();
            m_reader.setMaxPayloadSize(m_channel->maxPackageSize());
        }
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { readIncoming(); });
        connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (m_socket)
                lost(m_socket->errorString());
        });
        connect(m_socket, &QTcpSocket::disconnected, this,
                [this] { lost(QStringLiteral("Connection closed by the server")); });
        m_connectTimer->start(s.connectTimeoutMs);
        if (tls) {
            if (!configureTls(*tls, s))
                return;
            connect(tls, &QSslSocket::connected, this, [this] { m_tcpUp = true; });
            connect(tls, &QSslSocket::encrypted, this, [this] { established(); });
            connect(tls, &QSslSocket::sslErrors, this,
                    [this](const QList<QSslError> &errors) { checkSslErrors(errors); });
            tls->connectToHostEncrypted(s.host, s.port, s.peerVerifyName.isEmpty() ? s.host : s.peerVerifyName);
        } else {
            connect(m_socket, &QTcpSocket::connected, this, [this] { established(); });
            m_socket->connectToHost(s.host, s.port, QIODevice::ReadWrite | QIODevice::Unbuffered);
        }
    }
    void disconnectNow()
    {
        m_reconnectTimer->stop();
        m_delayMs = 0;
        {
            QMutexLocker lock(&m_mutex);
            m_outbox.clear();
        }
        if (m_socket)
            lost(QStringLiteral("The channel was closed"));
    }

private:
    bool isActiveFlag() const
    {
        QMutexLocker lock(&m_mutex);
        return m_active;
    }

    bool configureTls(QSslSocket &socket, const TRpcTcpSettings &s)
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!s.caFile.isEmpty()) {
            const auto cas = QSslCertificate::fromPath(s.caFile, QSsl::Pem);
            if (cas.isEmpty()) {
                refuseTls(QStringLiteral("The CA file %1 holds no certificate").arg(s.caFile));
                return false;
            }
            config.setCaCertificates(cas);
        }
        m_pinned.clear();
        if (!s.pinnedCertificateFile.isEmpty()) {
            const auto pins = QSslCertificate::fromPath(s.pinnedCertificateFile, QSsl::Pem);
            if (pins.isEmpty()) {
                refuseTls(QStringLiteral("The certificate file %1 holds no certificate").arg(s.pinnedCertificateFile));
                return false;
            }
            m_pinned = pins.first();
        }
        socket.setSslConfiguration(config);
        return true;
    }

    void checkSslErrors(const QList<QSslError> &errors)
    {
        // A pinned certificate is the server's identity: chain and name errors are accepted for
        // exactly that certificate and for nothing else.
        auto *tls = qobject_cast<QSslSocket *>(m_socket);
        if (!m_pinned.isNull() && tls && tls->peerCertificate() == m_pinned) {
            tls->ignoreSslErrors(errors);
            return;
        }
        QStringList texts;
        for (const auto &e : errors)
            texts.append(e.errorString());
        qCWarning(lcRpcChannel).noquote() << "TLS refused:" << texts.join(QStringLiteral("; "));
        m_tlsRefusal =
            QStringLiteral("the server's certificate was not accepted (%1)").arg(texts.join(QStringLiteral("; ")));
    }

    // The TLS settings or the server's identity refused this connection: no plain retry, and
    // the callers learn it was the certificate, not an unreachable server.
    void refuseTls(const QString &reason)
    {
        m_tlsRefusal = reason;
        lost(reason);
    }

    void established()
    {
        m_connectTimer->stop();
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); // takes effect once connected
        if (!qobject_cast<QSslSocket *>(m_socket)) {
            {
                QMutexLocker write(&m_writeMutex);
                m_directFd = rpcDuplicateDescriptor(m_socket->socketDescriptor());
            }
            QMutexLocker read(&m_readMutex);
            m_readFd = rpcDuplicateDescriptor(m_socket->socketDescriptor());
        }
        m_delayMs = 0;
        m_lastReceived.start();
        m_lastSent.start();
        const int idle = settings().idleTimeoutMs;
        if (idle > 0)
            m_idleTimer->start(qMax(50, idle / 3));
        qCDebug(lcRpcChannel) << "Channel Connected.";
        emit m_channel->connected(); // before the state changes, so its handlers run first
        {
            QMutexLocker lock(&m_mutex);
            m_connected = true;
            m_connectedChanged.wakeAll();
        }
        flush();
    }

    void flush()
    {
        QList<QByteArray> frames;
        {
            QMutexLocker lock(&m_mutex);
            m_flushScheduled = false;
            if (!m_connected) {
                const bool idle = m_socket == nullptr;
                lock.unlock();
                if (idle)
                    connectNow();
                return;
            }
            frames.swap(m_outbox);
        }
        for (const QByteArray &frame : std::as_const(frames)) {
            if (!writeFrame(frame))
                return;
        }
        if (!frames.isEmpty())
            m_lastSent.start();
    }

    // On the worker's thread; false when the connection was lost.
    bool writeFrame(const QByteArray &frame)
    {
        {
            QMutexLocker write(&m_writeMutex);
            if (m_directFd >= 0) {
                if (rpcWriteAll(m_directFd, frame.constData(), frame.size(), m_channel->timeout()))
                    return true;
                write.unlock();
                lost(QStringLiteral("Writing to the socket failed"));
                return false;
            }
        }
        m_socket->write(frame);
        return true;
    }

    void readIncoming()
    {
        // Also the retry timer's: a socket still connecting has nothing to read yet.
        if (!m_socket || !isConnected())
            return;
        // Set before trying, so that a caller reading now sees it when it lets go.
        m_readSkipped = true;
        if (!m_readMutex.tryLock()) {
            // A caller is reading; it hands the connection back when others wait, and else this
            // thread tries again shortly (the socket may not tell it again meanwhile).
            if (!m_readRetryTimer->isActive())
                m_readRetryTimer->start();
            return;
        }
        m_readSkipped = false;
        m_lastReceived.start();
        std::optional<QString> trouble;
        for (;;) {
            if (m_reader.readFrom(*m_socket) < 0) {
                trouble = m_socket->errorString();
                break;
            }
            if ((trouble = dispatchFrames()))
                break;
            // A large frame is read in several turns: take what arrived meanwhile.
            if (m_socket->bytesAvailable() <= 0)
                break;
        }
        m_readMutex.unlock();
        if (trouble)
            lost(*trouble);
    }

    // --- the thread holding m_readMutex ---
    // Hands every complete frame in the reader to the channel; the reason to close on a bad one.
    std::optional<QString> dispatchFrames()
    {
        while (auto item = m_reader.next()) {
            if (item->oversized) {
                m_channel->receiveOversized(*item);
                continue;
            }
            try {
                m_channel->receivePayload(item->payload);
            } catch (const ERpcProtocolError &e) {
                qCWarning(lcRpcChannel).noquote()
                    << "closing the connection to" << settings().url() << "-" << e.message();
                return e.message();
            }
        }
        return std::nullopt;
    }

    // A caller's read of the plain socket until its own answer is in or the time is up.
    std::optional<QString> readUntilAnswered(const TRpcPendingCall &pending, const QDeadlineTimer &deadline)
    {
        for (;;) {
            if (auto trouble = dispatchFrames())
                return trouble;
            if (pending.isDone())
                return std::nullopt;
            // Waits first: right after a request went out its answer is not there yet, and a
            // read that finds nothing costs as much as the wait.
            if (!rpcWaitReadable(m_readFd, int(deadline.remainingTime())))
                return std::nullopt;
            const qint64 n = m_reader.readFrom(m_readFd);
            if (n < 0)
                return QStringLiteral("Connection closed by the server");
            if (n > 0)
                m_receivedRecently = true;
        }
    }

    void checkIdle()
    {
        if (!m_socket || !isConnected())
            return;
        const int idle = settings().idleTimeoutMs;
        if (m_receivedRecently.exchange(false))
            m_lastReceived.start();
        if (m_lastReceived.elapsed() > idle) {
            lost(QStringLiteral("The server did not answer for %1 ms").arg(idle));
            return;
        }
        if (m_sentRecently.exchange(false))
            m_lastSent.start();
        if (m_lastSent.elapsed() >= idle / 3) {
            m_lastSent.start();
            writeFrame(TRpcCodec::encodeFrame(TRpcPacket::ping(0)));
        }
    }

    void connectFailed(const QString &reason) { lost(reason); }

    // A caller's report of trouble on the connection it read; a newer connection stays.
    void lostIfCurrent(quint64 generation, const QString &reason)
    {
        if (generation == m_readGeneration)
            lost(reason);
    }

    // The connection is gone (or never came up): waiting calls fail, and a drop reconnects.
    void lost(const QString &reason)
    {
        if (!m_socket)
            return;
        {
            // No caller may be writing on the descriptor once the socket closes it.
            QMutexLocker write(&m_writeMutex);
            rpcCloseDescriptor(m_directFd);
        }
        // A caller waiting on the socket wakes to find it shut, and lets go of the reader.
        rpcShutdownDescriptor(m_readFd);
        {
            QMutexLocker read(&m_readMutex);
            rpcCloseDescriptor(m_readFd);
        }
        QTcpSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        m_connectTimer->stop();
        m_idleTimer->stop();
        m_readRetryTimer->stop();
        bool wasConnected = false;
        {
            QMutexLocker lock(&m_mutex);
            wasConnected = m_connected;
            m_connected = false;
            m_outbox.clear();
        }
        const TRpcTcpSettings s = settings();
        // A server that took the TCP connection but never completed the handshake (one that
        // speaks no TLS, or dropped it over our certificate checks) failed as TLS.
        const bool tlsFailed = !wasConnected && (!m_tlsRefusal.isEmpty() || m_tcpUp);
        QString why = reason;
        if (!m_tlsRefusal.isEmpty())
            why = m_tlsRefusal;
        else if (tlsFailed)
            why = QStringLiteral("the TLS handshake with the server failed (%1)").arg(reason);
        m_tlsRefusal.clear();
        m_tcpUp = false;
        const QString text = wasConnected ? QStringLiteral("Connection to %1 lost: %2").arg(s.url(), why)
                                          : QStringLiteral("Could not connect to %1: %2").arg(s.url(), why);
        m_channel->failAllPending(tlsFailed ? std::make_exception_ptr(ERpcTlsError(text))
                                            : std::make_exception_ptr(ERpcChannelError(text)));
        if (wasConnected) {
            qCDebug(lcRpcChannel) << "Channel Disconnected.";
            emit m_channel->disconnected();
        }
        emit m_channel->failure(text);
        if (isActiveFlag() && s.autoReconnect && (wasConnected || m_delayMs > 0)) {
            m_delayMs = m_delayMs == 0 ? s.reconnectDelayMs : qMin(m_delayMs * 2, s.maxReconnectDelayMs);
            m_reconnectTimer->start(m_delayMs);
        }
    }

    TRpcTcpChannel *m_channel;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_connectedChanged;
    TRpcTcpSettings m_settings;
    QList<QByteArray> m_outbox;
    // The plain socket's descriptor while connected, for writers on any thread.
    QMutex m_writeMutex;
    qintptr m_directFd = -1;
    std::atomic<bool> m_sentRecently{false};
    // The reader of incoming frames, used by the socket's thread or by one waiting caller at a
    // time, and the plain socket's descriptor such a caller reads.
    QMutex m_readMutex;
    TRpcFrameReader m_reader;
    qintptr m_readFd = -1;
    quint64 m_readGeneration = 0; // counts connections, so a late report hits only its own
    std::atomic<bool> m_readSkipped{false};
    std::atomic<bool> m_receivedRecently{false};
    bool m_flushScheduled = false;
    bool m_connected = false;
    bool m_active = true;

    // The worker's thread only.
    QTcpSocket *m_socket = nullptr;
    QSslCertificate m_pinned;
    QString m_tlsRefusal; // why TLS refused the connection being made
    bool m_tcpUp = false; // its TCP part is connected (TLS: the handshake runs)
    QTimer *m_reconnectTimer = nullptr;
    QTimer *m_idleTimer = nullptr;
    QTimer *m_connectTimer = nullptr;
    QTimer *m_readRetryTimer = nullptr;
    QElapsedTimer m_lastReceived;
    QElapsedTimer m_lastSent;
    int m_delayMs = 0;
};

TRpcTcpChannel::TRpcTcpChannel(TRpcTcpSettings settings, QObject *parent) : TRpcChannel(parent)
{
    m_thread.setObjectName(QStringLiteral("rpc-tcp"));
    m_worker = new TRpcTcpWorker(this, std::move(settings));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->start(); }, Qt::BlockingQueuedConnection);
}

TRpcTcpChannel::~TRpcTcpChannel()
{
    m_worker->setActive(false);
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->disconnectNow(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void TRpcTcpChannel::setSettings(const TRpcTcpSettings &settings)
{
    m_worker->setSettings(settings);
}

TRpcTcpSettings TRpcTcpChannel::settings() const
{
    return m_worker->settings();
}

void TRpcTcpChannel::setHost(const QString &host)
{
    TRpcTcpSettings s = settings();
    s.host = host;
    setSettings(s);
}

void TRpcTcpChannel::setPort(quint16 port)
{
    TRpcTcpSettings s = settings();
    s.port = port;
    setSettings(s);
}

void TRpcTcpChannel::activate()
{
    m_worker->setActive(true);
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->connectNow(); }, Qt::QueuedConnection);
}

void TRpcTcpChannel::deactivate()
{
    m_worker->setActive(false);
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->disconnectNow(); }, Qt::BlockingQueuedConnection);
}

bool TRpcTcpChannel::isConnected() const
{
    return m_worker->isConnected();
}

bool TRpcTcpChannel::waitForConnected(int timeoutMs) const
{
    return m_worker->waitForConnected(timeoutMs);
}

QString TRpcTcpChannel::targetUrl() const
{
    return settings().url();
}

void TRpcTcpChannel::transmit(const TRpcFrame &frame)
{
    m_worker->queue(frame);
}

bool TRpcTcpChannel::awaitAnswer(TRpcPendingCall &pending, int timeoutMs)
{
    return m_worker->awaitAnswer(pending, timeoutMs);
}

#include "moc_RpcTcpChannel.cpp"
