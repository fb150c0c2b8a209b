#pragma once

// One accepted TLS connection of TRpcTcpListener. The socket (QSslSocket, with its own buffers)
// lives on the listener's thread; its calls run on the server's pool. It costs the server what a
// plain connection costs (see TRpcListenerLimits): at most MaxCallsInFlight requests of
// MaxBytesInFlight together run at once, then it is not read until one ends (the socket's read
// buffer is small, so the client waits in TCP); its reader's buffer grows against the listener's
// shared bound; a request must arrive whole within the deadline; answers and events only queue,
// and a client that leaves more than maxQueuedAnswerBytes waiting, or takes nothing for
// writeStallMs, is dropped. Internal to the listener.

#include "RpcCodec.h"
#include "RpcListenerShared.h"
#include "RpcServer.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QSslSocket;
class TRpcTlsConnection;

// The server's handle on one TLS connection: frames may be sent from any thread and are written
// by the socket's thread.
class TRpcTlsPeer : public IRpcPeer
{
public:
    TRpcTlsPeer(TRpcTlsConnection *connection, QString address, qint64 maxQueuedBytes);

    void sendFrame(const TRpcFrame &frame) override;
    void closePeer(const QString &reason) override;
    QString peerAddress() const override { return m_address; }

    // Runs what on the connection's thread, while the connection lives.
    void post(std::function<void(TRpcTlsConnection &)> what);
    // On the connection's thread.
    QList<QByteArray> takeOutbox();
    void setSocketPending(qint64 bytes) { m_socketPending.store(bytes); }
    void release();

private:
    void postLocked(std::function<void(TRpcTlsConnection &)> what);

    QMutex m_mutex;
    TRpcTlsConnection *m_connection;
    QList<QByteArray> m_outbox;
    qint64 m_outboxBytes = 0;
    bool m_flushScheduled = false;
    bool m_dropping = false;
    const qint64 m_maxQueuedBytes;
    std::atomic<qint64> m_socketPending{0}; // what the socket still holds to write
    const QString m_address;
};

class TRpcTlsConnection : public QObject
{
public:
    // Bytes the socket decrypts ahead of its reader; beyond them it reads no more from the kernel.
    static constexpr qint64 SocketReadBuffer = 64 * 1024;

    TRpcTlsConnection(TRpcServer &server, QSslSocket *socket, int idleTimeoutMs,
                      std::shared_ptr<TRpcListenerShared> shared, QObject *parent);
    ~TRpcTlsConnection() override;

    bool isOpen() const { return m_socket != nullptr; }
    quint64 peerId() const { return m_peerId; }
    void flush();
    void close(const QString &reason, bool logged = false);
    void callEnded(qint64 bytes);
    // Why the listener's clock ends this connection now, if it does (as for a plain one).
    std::optional<QString> expiredReason(qint64 now) const;
    // How far a connection not logged in yet has got (TRpcLoginStanding).
    int loginStanding() const;

private:
    void readIncoming();
    void readOn();
    std::optional<QString> readAndTake();
    std::optional<QString> takeFrames();
    bool full() const;
    qint64 socketPending() const;
    void notePending();
    void finish();

    TRpcServer &m_server;
    QSslSocket *m_socket;
    const int m_idleTimeoutMs;
    std::shared_ptr<TRpcListenerShared> m_shared;
    TRpcFrameReader m_reader;
    TRpcReaderRoom m_room;
    std::shared_ptr<TRpcTlsPeer> m_peer;
    quint64 m_peerId = 0;
    int m_inFlight = 0;
    qint64 m_bytesInFlight = 0;
    bool m_paused = false; // too many calls run: frames wait in the reader and the socket
    qint64 m_frameStarted = 0; // a request's first byte came (0: none waits)
    qint64 m_lastReceived = 0;
    bool m_heard = false; // the client sent a request's bytes
    qint64 m_lastWritten = 0; // the socket last wrote, or began to hold bytes to write
};
