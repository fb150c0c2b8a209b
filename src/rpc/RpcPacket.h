#pragma once

// One unit on the wire: a request, its answer or fault, a server-pushed event, or the channel's
// keep-alive ping and pong. A request names the library, the interface and the operation and
// carries the calling message's client id; the answer carries "Result" first (when the
// operation has one), then the out parameters in declaration order.

#include "RpcValue.h"

#include <QString>

enum class TRpcPacketKind : int {
    pkRequest = 0,
    pkAnswer = 1,
    pkFault = 2,
    pkEvent = 3,
    pkPing = 4,
    pkPong = 5,
};

struct TRpcPacket
{
    TRpcPacketKind kind = TRpcPacketKind::pkRequest;
    quint64 requestId = 0;
    QString library; // request, event
    QString interfaceName; // request; the event sink's name ("Events") of an event
    QString operation; // request, event
    QString clientId; // request
    TRpcParams params; // request: in params; answer: Result and out params; event
    QString faultClass; // fault
    QString faultMessage; // fault

    static TRpcPacket request(quint64 id, QString library, QString interfaceName, QString operation, QString clientId,
                              TRpcParams params);
    static TRpcPacket answer(quint64 id, TRpcParams params);
    static TRpcPacket fault(quint64 id, QString faultClass, QString message);
    static TRpcPacket event(QString library, QString sinkName, QString operation, TRpcParams params);
    static TRpcPacket ping(quint64 id);
    static TRpcPacket pong(quint64 id);
};
