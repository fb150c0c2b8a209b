#pragma once

// The server's table-change event of "LibRO". On the client the connection implements IEvents
// and registers itself for the event name "Events"; TEvents_Invoker reads each event and calls
// it on the main thread. On the server TEvents_Writer raises the event to the sessions it names,
// or to every session but them, or to all.
//
//   TEvents_Writer writer(server);
//   writer.RefreshDataTable(QStringLiteral("dspCliente"), call.clientId());   // everybody

#include "rpc/RpcEvents.h"

#include <QStringList>

class TRpcServer;

class IEvents : public virtual IRpcEventSink
{
public:
    virtual void RefreshDataTable(const QString &ProviderName, const QString &SenderID) = 0;
};

class TEvents_Invoker : public IRpcEventInvoker
{
public:
    static inline const QString EventName = QStringLiteral("Events");
    void invoke(const TRpcPacket &event, IRpcEventSink *handler) override;
};

class TEvents_Writer : public IEvents
{
public:
    explicit TEvents_Writer(TRpcServer &server);

    // The sessions (client ids) the event goes to; empty: every connected session.
    void setSessionList(const QStringList &clientIds) { m_sessions = clientIds; }
    const QStringList &sessionList() const { return m_sessions; }
    // The session list then names those left out instead.
    void setExcludeSessionList(bool exclude) { m_exclude = exclude; }
    bool excludeSessionList() const { return m_exclude; }

    void RefreshDataTable(const QString &ProviderName, const QString &SenderID) override;

private:
    TRpcServer &m_server;
    QStringList m_sessions;
    bool m_exclude = false;
};
