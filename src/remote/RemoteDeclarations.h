#pragma once

// The declaration table of the two remote libraries, "LibRO" and "NevraLibrary": every
// interface with its wire name, identifier and parent, and every operation with its parameters
// (name, direction, declared type) in declaration order and its result. The data-set operations
// of IAppServer come first in every interface derived from it. Proxies send exactly these
// names, and the server checks requests against them (TDeclaredService).

#include "rpc/RpcValue.h"

#include <QList>
#include <QString>

enum class TRemoteDirection { rdIn, rdOut, rdInOut };

struct TRemoteParam
{
    QString name;
    TRemoteDirection direction = TRemoteDirection::rdIn;
    TRpcType type = TRpcType::rtAnsiString;
    QString typeName; // the record or array class, for rtRecord and rtArray

    bool isWritten() const { return direction != TRemoteDirection::rdOut; }
    bool isRead() const { return direction != TRemoteDirection::rdIn; }
};

struct TRemoteOperation
{
    QString name;
    QList<TRemoteParam> params;
    TRpcType resultType = TRpcType::rtNone;
    QString resultTypeName;

    bool hasAnswer() const; // a result or an out / in-out parameter
    QStringList inNames() const;
    // "Result" first, then the out and in-out parameters in declaration order.
    QStringList answerNames() const;
};

struct TRemoteInterface
{
    QString library; // "LibRO", "NevraLibrary"
    QString name; // "ILoginService"
    QString interfaceName; // sent in requests: "LoginService" (the event name for a sink)
    QString identifier; // braced GUID, empty when the interface has none
    QString parent; // "IROService", "IAppServer", ...
    bool isEventSink = false;
    QList<TRemoteOperation> operations; // inherited ones first

    const TRemoteOperation *operation(const QString &operationName) const;
};

namespace RemoteDeclarations {

inline const QString LibRO = QStringLiteral("LibRO");
inline const QString NevraLibrary = QStringLiteral("NevraLibrary");

// The seven data-set operations every IAppServer descendant offers.
const QList<TRemoteOperation> &appServerOperations();
const QList<TRemoteInterface> &interfaces();
// By library and wire name; nullptr when there is none.
const TRemoteInterface *find(const QString &library, const QString &interfaceName);

} // namespace RemoteDeclarations
