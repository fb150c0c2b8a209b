// Bank slips on the server: the slip number sequence ("nosso número") and its migrations.

#include "FinanceiroArea.h"

#include "server/Database.h"
#include "server/ServerAreas.h"
#include "server/ServerContext.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"
#include "server/Transaction.h"
#include "server/UserStore.h"

#include "rpc/RpcServer.h"
#include "rpc/RpcValue.h"

#include <limits>

std::vector<TMigration> boletoMigrations()
{
    // One row: the last slip number handed out, shared by every company and account so that no
    // two slips ever carry the same number; it starts past any number stored. The unique index
    // keeps a number on one entry only, whoever writes it.
    return {
        TMigration{140,
                   QStringLiteral("bank slips: the slip number sequence"),
                   {
                       QStringLiteral("CREATE TABLE BOLETO_NUMERACAO ("
                                      " ID INTEGER NOT NULL PRIMARY KEY,"
                                      " ULTIMO_NUMERO INTEGER DEFAULT 0 NOT NULL)"),
                       QStringLiteral("INSERT INTO BOLETO_NUMERACAO (ID, ULTIMO_NUMERO)"
                                      " SELECT 1, COALESCE(MAX(NUMERO_BOLETO), 0) FROM FINANCEIRO"),
                       QStringLiteral("CREATE UNIQUE INDEX UNQ_FINANCEIRO_NUMERO_BOLETO ON FINANCEIRO (NUMERO_BOLETO)"),
                   }}};
}

namespace {

// ProximoNossoNumero: the next slip number. The session needs a company and the right to change
// entries there, since the number is drawn to be written on an entry.
void boletoProximoNossoNumero(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    if (session.companyId.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
    TDatabase &db = context.db();
    {
        TUserStore users(db);
        if (!users.hasFullAccess(session.userId)
            && !users.hasRight(session.userId, session.companyId, FinanceiroDireitosServidor::AlterarLancamentos))
            ServerFaults::deny(QStringLiteral("Você não tem permissão para executar esta tarefa."));
    }
    qint64 numero = 0;
    {
        // The update takes the row's lock (PostgreSQL; SQLite's writer is exclusive), so a second
        // caller waits and reads the next number.
        TScopedTransaction tx(db);
        numero = TSqlQuery::scalar(
                     db, QStringLiteral("UPDATE BOLETO_NUMERACAO SET ULTIMO_NUMERO = ULTIMO_NUMERO + 1 WHERE ID = 1"
                                        " RETURNING ULTIMO_NUMERO"))
                     .toLongLong();
        if (numero <= 0 || numero > std::numeric_limits<qint32>::max())
            ServerFaults::refuse(QStringLiteral("A numeração de boletos chegou ao fim."));
        tx.commit();
    }
    call.setResult(RpcValue::fromInteger(qint32(numero)));
}

} // namespace

std::vector<TAreaOperation> boletoOperacoes()
{
    return {{QStringLiteral("FinanceiroService"), QStringLiteral("ProximoNossoNumero"), boletoProximoNossoNumero}};
}
