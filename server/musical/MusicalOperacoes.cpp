// The music service's own operations.

#include "MusicalArea.h"

#include "server/Database.h"
#include "server/ServerAreas.h"
#include "server/ServerContext.h"

#include "rpc/RpcServer.h"
#include "rpc/RpcValue.h"

namespace {

// The next CD number of the session's company: one more than the largest number among its CD
// codes (codes that are no number are left out), 1 for the first CD. None (false) without a
// company or past 99999, the most five digits hold.
bool musicalProximoNumeroCD(TServerContext &context, const QString &clientId, qint32 &numero)
{
    const TSession session = context.requireSession(clientId);
    if (session.companyId.isEmpty())
        return false;
    TSqlQuery q(context.db(), QStringLiteral("SELECT CODIGO FROM CDS WHERE EMPRESA_ID = ?"), {session.companyId});
    qint64 maior = 0;
    while (q.next()) {
        bool ok = false;
        const qint64 valor = q.value(0).toString().trimmed().toLongLong(&ok);
        if (ok && valor > maior)
            maior = valor;
    }
    if (maior >= 99999)
        return false;
    numero = qint32(maior + 1);
    return true;
}

} // namespace

std::vector<TAreaOperation> musicalOperations()
{
    return {{QStringLiteral("MusicalService"), QStringLiteral("ProximoNumeroCD"),
             [](TServerContext &context, TRpcCall &call) {
                 qint32 numero = 0;
                 const bool ok = musicalProximoNumeroCD(context, call.clientId(), numero);
                 call.setResult(RpcValue::fromBoolean(ok));
                 call.setOut(QStringLiteral("Numero"), RpcValue::fromInteger(numero));
             }}};
}
