/*
 * Carries calls to a server in the same process: transmit() joins a frame and hands its payload
 * straight to the server, and answers come back through a peer object registered there. attach()
 * creates that peer and detach() cuts it off, both under m_peerMutex, while the peer's own mutex
 * guards its pointer back to the channel. Payload sizes are checked in both directions before
 * anything is decoded.
 */
#include "RpcLocalChannel.h"

#include "RpcErrors.h"
#include "RpcServer.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRpcChannel)

// The server's view of the in-process client. The channel may go away while calls still run
// on the server's pool; the peer then drops their answers.
class TRpcLocalPeer : public IRpcPeer
{
public:
    explicit TRpcLocalPeer(TRpcLocalChannel *channel) : m_channel(channel) {}

    void sendFrame(const TRpcFrame &frame) override
    {
        // Held through the whole delivery, so release() waits for one in progress and the channel
        // is not destroyed beneath it.
        QMutexLocker lock(&m_mutex);
        if (m_channel)
            m_channel->receiveFrame(frame.joined());
    }
    void closePeer(const QString &reason) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_channel)
            m_channel->failAllPending(std::make_exception_ptr(ERpcChannelError(reason)));
    }
    QString peerAddress() const override { return QStringLiteral("local"); }

    void release()
    {
        QMutexLocker lock(&m_mutex);
        m_channel = nullptr;
    }

private:
    QMutex m_mutex;
    TRpcLocalChannel *m_channel;
};

TRpcLocalChannel::TRpcLocalChannel(TRpcServer &server, QObject *parent) : TRpcChannel(parent), m_server(server)
{
    attach();
}

TRpcLocalChannel::~TRpcLocalChannel()
{
    detach();
}

void TRpcLocalChannel::attach()
{
    QMutexLocker lock(&m_peerMutex);
    // The constructor has attached already, so a first activate() finds the peer here and keeps it
    // and its id.
    if (m_peer)
        return;
    m_peer = std::make_shared<TRpcLocalPeer>(this);
    m_peerId = m_server.attachPeer(m_peer);
}

void TRpcLocalChannel::detach()
{
    std::shared_ptr<TRpcLocalPeer> peer;
    quint64 id = 0;
    {
        QMutexLocker lock(&m_peerMutex);
        // Swapped out under the lock, so of two concurrent calls only one gets the peer; the other
        // returns below.
        peer.swap(m_peer);
        id = m_peerId;
    }
    if (!peer)
        return;
    // Cut off before the server is told, so a late answer no longer reaches the channel; the calls
    // still pending are then failed below, as nothing else would end them.
    peer->release();
    m_server.detachPeer(id);
    failAllPending(std::make_exception_ptr(ERpcChannelError(QStringLiteral("Connection closed"))));
}

void TRpcLocalChannel::activate()
{
    attach();
    emit connected();
}

void TRpcLocalChannel::deactivate()
{
    detach();
    emit disconnected();
}

bool TRpcLocalChannel::isConnected() const
{
    QMutexLocker lock(&m_peerMutex);
    return m_peer != nullptr;
}

void TRpcLocalChannel::transmit(const TRpcFrame &pieces)
{
    const QByteArray frame = pieces.joined();
    quint64 id = 0;
    {
        // Covers only the check and the id; the server is called without it.
        QMutexLocker lock(&m_peerMutex);
        if (!m_peer)
            throw ERpcChannelError(QStringLiteral("The local channel is not active"));
        id = m_peerId;
    }
    const quint64 size = quint64(frame.size() - TRpcCodec::FrameHeaderSize);
    if (size > m_server.maxRequestSize())
        throw ERpcMessageTooLarge(QStringLiteral("Request too large (%1 bytes)").arg(size));
    // Decoded before this returns, so the payload may point into the frame.
    m_server.receivePayload(id, QByteArray::fromRawData(frame.constData() + TRpcCodec::FrameHeaderSize,
                                                        frame.size() - TRpcCodec::FrameHeaderSize));
}

void TRpcLocalChannel::receiveFrame(const QByteArray &frame)
{
    // The same checks as on a socket: the size limit, then the decoder.
    const QByteArray payload = QByteArray::fromRawData(frame.constData() + TRpcCodec::FrameHeaderSize,
                                                       frame.size() - TRpcCodec::FrameHeaderSize);
    if (quint64(payload.size()) > maxPackageSize()) {
        TRpcFrameReader::Item item;
        item.oversized = true;
        item.declaredSize = quint64(payload.size());
        item.payload = payload.left(TRpcFrameReader::OversizedPrefixSize);
        receiveOversized(item);
        return;
    }
    try {
        // A decoding error stops here, as it would otherwise travel back through sendFrame() into
        // the server.
        receivePayload(payload);
    } catch (const ERpcProtocolError &e) {
        qCWarning(lcRpcChannel).noquote() << "dropping a malformed answer:" << e.message();
    }
}

#include "moc_RpcLocalChannel.cpp"
