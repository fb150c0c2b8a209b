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
    TRpcMessage();                        // a new client id (braced GUID)
    explicit TRpcMessage(QString clientId);

    const QString &clientId() const { return m_clientId; }
    void setClientId(const QString &clientId) { m_clientId = clientId; }

    TRpcMessage copy() const { return TRpcMessage(m_clientId); }

private:
    QString m_clientId;
};
