#pragma once

// The server's TCP listener, plain or TLS: accepts channels, cuts their bytes into frames and
// hands the requests to a TRpcServer. The listener's own thread accepts; TLS sockets live on it,
// and their calls run on the server's pool. Plain sockets are read by the pool's workers
// themselves, and the worker that read a request runs it (TRpcPoller). A malformed or oversized frame closes that connection, with the reason
// logged, and nothing else; a connection silent for idleTimeoutMs is closed.
//
//   TRpcTcpListener listener(server);
//   listener.setTls("server.pem", "server.key");   // optional
//   if (!listener.listen(QHostAddress::Any, 8095)) ... listener.errorString()

#include <QHostAddress>
#include <QObject>
#include <QThread>

class TRpcServer;
class TRpcTcpListenerWorker;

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

    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 8095);
    void close();
    bool isListening() const;
    quint16 serverPort() const;
    QString errorString() const;
    int connectionCount() const;

private:
    TRpcServer &m_server;
    QThread m_thread;
    TRpcTcpListenerWorker *m_worker = nullptr;
};
