#pragma once

// The message a proxy calls through: it carries the client id that names this client's session
// on the server. Worker threads never share the connection's message; each takes its own copy,
// which keeps the same client id, so their calls multiplex on the shared channel as one session.
//
//   TRpcMessage workerMessage = connection.message().copy();

#include <QString>

class TRpcMessage
{
public:
    TRpcMessage(); // a new client id (braced GUID)
    explicit TRpcMessage(QString clientId);

    const QString &clientId() const { return m_clientId; }
    void setClientId(const QString &clientId) { m_clientId = clientId; }

    TRpcMessage copy() const { return TRpcMessage(m_clientId); }

    // A request id the calls through this message reuse instead of a new one (0: none). A call
    // that must reach the server at most once (an apply) reserves an id from the channel, pins it
    // and repeats the call after a drop under the same id, which the server answers from what it
    // stored. Not copied by copy().
    quint64 pinnedRequestId() const { return m_pinnedRequestId; }
    void pinRequestId(quint64 id) { m_pinnedRequestId = id; }

private:
    QString m_clientId;
    quint64 m_pinnedRequestId = 0;
};
