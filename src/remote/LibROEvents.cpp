/*
 * Carries the table-change event both ways: the writer packs it into a packet for the server to
 * push, and the invoker unpacks such a packet and calls the handler, so operation and parameter
 * names must match in both halves.
 */
#include "LibROEvents.h"

#include "LibRO.h"

#include "rpc/RpcServer.h"

void TEvents_Invoker::invoke(const TRpcPacket &event, IRpcEventSink *handler)
{
    // Checked before the handler is touched, so an unknown operation fails even with a null
    // handler.
    if (event.operation != QLatin1String("RefreshDataTable"))
        throw ERpcProtocolError(QStringLiteral("Unknown event %1.%2").arg(event.interfaceName, event.operation));
    auto *target = dynamic_cast<IEvents *>(handler);
    // A null handler also ends in this exception, since dynamic_cast of null gives null.
    if (!target)
        throw EROException(QStringLiteral(
            "Critical error in TEvents_Invoker.Invoke_RefreshDataTable: __Target does not support IEvents interface"));
    const QString provider = event.params.asString(QStringLiteral("ProviderName"));
    const QString sender = event.params.asString(QStringLiteral("SenderID"));
    target->RefreshDataTable(provider, sender);
}

TEvents_Writer::TEvents_Writer(TRpcServer &server) : m_server(server) {}

void TEvents_Writer::RefreshDataTable(const QString &ProviderName, const QString &SenderID)
{
    TRpcParams params;
    params.add(QStringLiteral("ProviderName"), RpcValue::fromString(ProviderName));
    params.add(QStringLiteral("SenderID"), RpcValue::fromString(SenderID));
    const TRpcPacket event =
        TRpcPacket::event(LibRO::LibraryName, TEvents_Invoker::EventName, QStringLiteral("RefreshDataTable"), params);
    // An empty list is tested first, so the exclude flag then makes no difference.
    if (m_sessions.isEmpty()) {
        m_server.pushEventToAll(event);
    } else if (m_exclude) {
        m_server.pushEventToAll(event, m_sessions);
    } else {
        for (const QString &clientId : m_sessions)
            m_server.pushEvent(clientId, event);
    }
}
