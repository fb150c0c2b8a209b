/*
 * Builds each kind of packet by setting its kind and just the fields that kind uses. The other
 * fields keep their defaults, so a ping has empty strings and no parameters. Strings and
 * parameters are taken by value and moved in, which spares a copy when the caller passes a
 * temporary.
 */
#include "RpcPacket.h"

TRpcPacket TRpcPacket::request(quint64 id, QString library, QString interfaceName, QString operation, QString clientId,
                               TRpcParams params)
{
    TRpcPacket p;
    p.kind = TRpcPacketKind::pkRequest;
    p.requestId = id;
    p.library = std::move(library);
    p.interfaceName = std::move(interfaceName);
    p.operation = std::move(operation);
    p.clientId = std::move(clientId);
    p.params = std::move(params);
    return p;
}

TRpcPacket TRpcPacket::answer(quint64 id, TRpcParams params)
{
    TRpcPacket p;
    p.kind = TRpcPacketKind::pkAnswer;
    p.requestId = id;
    p.params = std::move(params);
    return p;
}

TRpcPacket TRpcPacket::fault(quint64 id, QString faultClass, QString message)
{
    TRpcPacket p;
    p.kind = TRpcPacketKind::pkFault;
    p.requestId = id;
    p.faultClass = std::move(faultClass);
    p.faultMessage = std::move(message);
    return p;
}

// Takes no id: requestId stays 0, since an event answers no request. The sink's name travels in
// interfaceName.
TRpcPacket TRpcPacket::event(QString library, QString sinkName, QString operation, TRpcParams params)
{
    TRpcPacket p;
    p.kind = TRpcPacketKind::pkEvent;
    p.library = std::move(library);
    p.interfaceName = std::move(sinkName);
    p.operation = std::move(operation);
    p.params = std::move(params);
    return p;
}

TRpcPacket TRpcPacket::ping(quint64 id)
{
    TRpcPacket p;
    p.kind = TRpcPacketKind::pkPing;
    p.requestId = id;
    return p;
}

TRpcPacket TRpcPacket::pong(quint64 id)
{
    TRpcPacket p;
    p.kind = TRpcPacketKind::pkPong;
    p.requestId = id;
    return p;
}
