#pragma once

// The server's TCP listener, plain or TLS: accepts channels, cuts their bytes into frames and
// hands the requests to a TRpcServer. The listener's own thread accepts; TLS sockets live on it,
// and their calls run on the server's pool. Plain sockets are read by the pool's workers
// themselves, and the worker that read a request runs it (TRpcPoller). A malformed or oversized
// frame closes that connection, with the reason logged, and nothing else; a connection silent for
// idleTimeoutMs is closed. No connection, plain or TLS, can hold up a worker or another client:
// reads and writes never wait, and TRpcListenerLimits bound what one client may cost.
//
//   TRpcTcpListener listener(server);
//   listener.setTls("server.pem", "server.key");   // optional
//   if (!listener.listen(QHostAddress::Any, 8095)) ... listener.errorString()

#include <QHostAddress>
#include <QObject>
#include <QThread>

class TRpcServer;
class TRpcTcpListenerWorker;

// What one connection, plain or TLS, may cost the server; set before listen().
struct TRpcListenerLimits
{
    // A request must arrive whole within this time from its first byte (the client gives up on
    // a call after 120 s anyway); 0: no limit.
    int requestDeadlineMs = 120'000;
    // Answers the client takes nothing of for this long end the connection; 0: no limit.
    int writeStallMs = 60'000;
    // The bytes all readers together hold for large requests still arriving; a connection whose
    // request finds no room is closed.
    qint64 maxBufferedRequestBytes = 128 * 1024 * 1024;
    // Answers and events waiting for a client that does not read; past this it is dropped.
    qint64 maxQueuedAnswerBytes = 48 * 1024 * 1024;
    // A connection that has not logged in (TRpcServer::setPeerAuthenticated) this long after it
    // was accepted is closed; 0: no limit (a server without logins). Connections opened and
    // left idle would otherwise hold their descriptors until the idle time-out.
    int loginDeadlineMs = 0;
    // Connections of one address not logged in yet; a further one closes the oldest of them, so
    // a new client always gets in. 0: no bound.
    int maxAwaitingLoginPerAddress = 0;
};

class TRpcTcpListener : public QObject
{
    Q_OBJECT
public:
    explicit TRpcTcpListener(TRpcServer &server, QObject *parent = nullptr);
    ~TRpcTcpListener() override;

    // PEM files of the server's certificate (with its chain) and private key. Raises ERpcError
    // when they cannot be read.
    void setTls(const QString &certificateFile, const QString &keyFile);
    void setIdleTimeout(int ms);
    void setLimits(const TRpcListenerLimits &limits);
    TRpcListenerLimits limits() const;

    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 8095);
    void close();
    bool isListening() const;
    quint16 serverPort() const;
    QString errorString() const;
    int connectionCount() const;
    // The bytes the connections' readers hold now against maxBufferedRequestBytes.
    qint64 bufferedRequestBytes() const;

private:
    TRpcServer &m_server;
    QThread m_thread;
    TRpcTcpListenerWorker *m_worker = nullptr;
};
