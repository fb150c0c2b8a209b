// ComercialService's ImportarIrradicao(Registros): the aired records of a playout system's
// broadcast logs, stored for the session's company in one transaction. A record already stored
// (same company, file and aired moment) is skipped, so a log sent twice, or a batch repeated
// after a lost answer, is stored once. An empty file name is skipped; a call over the batch
// limit is refused whole.

#include "IntegracaoArea.h"

#include "server/Database.h"
#include "server/ServerAreas.h"
#include "server/ServerContext.h"
#include "server/ServerFaults.h"
#include "server/Transaction.h"

#include "remote/NevraLibrary.h"

#include "rpc/RpcServer.h"
#include "rpc/RpcValue.h"

#include <QCborArray>
#include <QSqlError>
#include <QSqlQuery>

namespace {

void irradiacaoImportar(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    if (session.companyId.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
    const QCborArray registros = call.in().asArray(QStringLiteral("Registros"));
    if (registros.size() > IntegracaoLimites::RegistrosPorChamada)
        ServerFaults::refuse(QStringLiteral("Registros demais numa chamada: %1 (no máximo %2).")
                                 .arg(registros.size())
                                 .arg(IntegracaoLimites::RegistrosPorChamada));
    TDatabase &db = context.db();
    const QDateTime recebido = QDateTime::currentDateTime();
    {
        TScopedTransaction tx(db);
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral("INSERT INTO IRRADIACAO (EMPRESA_ID, ARQUIVO, DATAHORA, RECEBIDO_EM) VALUES (?, ?, ?, ?)"
                                 " ON CONFLICT (EMPRESA_ID, ARQUIVO, DATAHORA) DO NOTHING"));
        for (const QCborValue &v : registros) {
            TRegistroIrradiacao r;
            r.fromCbor(v.toMap());
            const QString arquivo = r.Arquivo.trimmed().left(260);
            if (arquivo.isEmpty())
                continue;
            q.bindValue(0, session.companyId);
            q.bindValue(1, arquivo);
            q.bindValue(2, r.DataHora.toDateTime());
            q.bindValue(3, recebido);
            if (!q.exec())
                throw EDatabaseError(q.lastError().text());
        }
        tx.commit();
    }
    call.setResult(RpcValue::fromBoolean(true));
}

} // namespace

std::vector<TAreaOperation> integracaoOperacoes()
{
    return {{QStringLiteral("ComercialService"), QStringLiteral("ImportarIrradicao"), irradiacaoImportar}};
}
