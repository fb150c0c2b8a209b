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

#include <algorithm>
#include <vector>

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
    struct TLinha
    {
        QString arquivo;
        QDateTime quando;
    };
    std::vector<TLinha> linhas;
    linhas.reserve(std::size_t(registros.size()));
    for (const QCborValue &v : registros) {
        TRegistroIrradiacao r;
        r.fromCbor(v.toMap());
        QString arquivo = r.Arquivo.trimmed().left(260);
        if (!arquivo.isEmpty())
            linhas.push_back({std::move(arquivo), r.DataHora.toDateTime()});
    }
    TDatabase &db = context.db();
    const QDateTime recebido = QDateTime::currentDateTime();
    // Many rows a statement: one round through the driver per row cost more than the rows.
    constexpr std::size_t porComando = 200;
    const auto comando = [](std::size_t n) {
        QString sql = QStringLiteral("INSERT INTO IRRADIACAO (EMPRESA_ID, ARQUIVO, DATAHORA, RECEBIDO_EM) VALUES ");
        for (std::size_t i = 0; i < n; ++i)
            sql += i ? QStringLiteral(", (?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?)");
        return sql + QStringLiteral(" ON CONFLICT (EMPRESA_ID, DATAHORA, ARQUIVO) DO NOTHING");
    };
    {
        TScopedTransaction tx(db);
        QSqlQuery cheio(db.connection());
        bool preparado = false;
        for (std::size_t inicio = 0; inicio < linhas.size(); inicio += porComando) {
            const std::size_t n = std::min(porComando, linhas.size() - inicio);
            QSqlQuery resto(db.connection());
            QSqlQuery &q = n == porComando ? cheio : resto;
            if (n != porComando || !preparado) {
                if (!q.prepare(comando(n)))
                    throw EDatabaseError(q.lastError().text());
                preparado = preparado || n == porComando;
            }
            int p = 0;
            for (std::size_t i = inicio; i < inicio + n; ++i) {
                q.bindValue(p++, session.companyId);
                q.bindValue(p++, linhas[i].arquivo);
                q.bindValue(p++, linhas[i].quando);
                q.bindValue(p++, recebido);
            }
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
