// The broadcast log of Orbenta Automação on the server: table AUTOMACAO_LOG (music area), one row
// per logged action of an on-air machine. MusicalService's ImportarLogAutomacao stores the rows
// the client read from the machines' databases for the session's company; a row is known by
// its machine and the playout system's LOG_ID, so a row sent again (a batch partly refused, a
// run whose deletion at the source failed) is stored once. "dspOrbentaAutomacaoLog" lists the
// company's rows for the consult "Log Automação".

#include "IntegracaoArea.h"

#include "server/Database.h"
#include "server/Migrations.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerAreas.h"
#include "server/ServerContext.h"
#include "server/ServerFaults.h"
#include "server/Transaction.h"

#include "rpc/RpcServer.h"
#include "rpc/RpcValue.h"

#include "base/DateTime.h"
#include "base/Guid.h"

#include <QCborArray>
#include <QCborMap>

namespace {

using namespace ProviderDecl;

void automacaoLogImportar(TServerContext &context, TRpcCall &call)
{
    QCborArray registros;
    const TSession session = integracaoSessaoDoLote(context, call, registros);
    TDatabase &db = context.db();
    int gravados = 0;
    int recusados = 0;
    QCborArray erros;
    {
        TScopedTransaction tx(db);
        for (const QCborValue &v : registros) {
            const QCborMap r = v.toMap();
            const QString logId = r.value(QStringLiteral("LOG_ID")).toString().trimmed();
            const QString maquina = r.value(QStringLiteral("MAQUINA")).toString().trimmed().left(50);
            const QString acao = r.value(QStringLiteral("ACAO")).toString();
            const QString canal = r.value(QStringLiteral("CANAL")).toString();
            const QCborValue momento = r.value(QStringLiteral("HORARIO"));
            QString motivo;
            if (logId.isEmpty() || logId.size() > 50)
                motivo = QStringLiteral("LOG_ID inválido");
            else if (acao.size() != 1 || acao.trimmed().isEmpty())
                motivo = QStringLiteral("ação inválida");
            else if (canal.size() != 1 || canal.trimmed().isEmpty())
                motivo = QStringLiteral("canal inválido");
            else if (momento.isUndefined() || momento.isNull())
                motivo = QStringLiteral("sem horário"); // read as 30/12/1899 before
            QDateTime horario;
            if (motivo.isEmpty()) {
                try {
                    horario = RpcValue::toDateTime(momento, QStringLiteral("HORARIO")).toDateTime();
                } catch (const EError &) {
                }
                // A moment no calendar of the database holds (NaN, infinities, beyond the years
                // 1 to 9999) is the row's fault, not the engine's.
                if (!horario.isValid() || horario.date().year() < 1 || horario.date().year() > 9999)
                    motivo = QStringLiteral("horário inválido");
            }
            if (!motivo.isEmpty()) {
                ++recusados;
                erros.append(QStringLiteral("%1 %2: %3").arg(maquina, logId, motivo));
                continue;
            }
            const QDateTime dia(horario.date(), QTime(0, 0));
            TSqlQuery q(
                db,
                QStringLiteral("INSERT INTO AUTOMACAO_LOG (ID, EMPRESA_ID, MAQUINA, LOG_ID, HORARIO, DATA, HORA,"
                               " ARQUIVO, ACAO, CANAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                               " ON CONFLICT (EMPRESA_ID, MAQUINA, LOG_ID) DO NOTHING"),
                {Guid::create(), session.companyId, maquina, logId, horario, dia, horario.time().hour(),
                 r.value(QStringLiteral("ARQUIVO")).toString().trimmed().left(260), acao, canal});
            gravados += qMax(0, q.numRowsAffected());
        }
        tx.commit();
    }
    call.setResult(RpcValue::fromBoolean(recusados == 0));
    call.setOut(QStringLiteral("Gravados"), RpcValue::fromInteger(gravados));
    call.setOut(QStringLiteral("Recusados"), RpcValue::fromInteger(recusados));
    call.setOut(QStringLiteral("Erros"), QCborValue(erros));
}

TProviderDef automacaoLogProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspOrbentaAutomacaoLog");
    p.from = QStringLiteral("FROM AUTOMACAO_LOG L");
    p.fixedWhere = QStringLiteral("L.EMPRESA_ID = :EMPRESA_ID");
    p.orderBy = QStringLiteral("L.HORARIO, L.MAQUINA");
    p.params = {{QStringLiteral("EMPRESA_ID"), T::ftFixedChar, TParamSource::psSessionCompany}};
    p.columns = {hidden(keyCol("ID", "L.ID")),
                 hidden(col("EMPRESA_ID", "L.EMPRESA_ID", T::ftFixedChar, 38, false)),
                 labelled(col("MAQUINA", "L.MAQUINA", T::ftString, 50, false), QStringLiteral("Máquina")),
                 labelled(col("HORARIO", "L.HORARIO", T::ftTimeStamp, 0, false), QStringLiteral("Horário")),
                 labelled(col("ARQUIVO", "L.ARQUIVO", T::ftString, 260, false), QStringLiteral("Arquivo")),
                 labelled(col("ACAO", "L.ACAO", T::ftFixedChar, 1, false), QStringLiteral("Ação")),
                 labelled(col("CANAL", "L.CANAL", T::ftFixedChar, 1, false), QStringLiteral("Canal"))};
    p.read = anySession;
    return p;
}

} // namespace

std::vector<TMigration> orbentaAutomacaoMigrations()
{
    // A row of an on-air machine's log is stored once (rows from before carry no LOG_ID).
    return {{100,
             QStringLiteral("playout: Orbenta Automação log rows stored once per machine and LOG_ID"),
             {QStringLiteral(
                 "CREATE UNIQUE INDEX UNQ_AUTOMACAO_LOG_ORIGEM ON AUTOMACAO_LOG (EMPRESA_ID, MAQUINA, LOG_ID)")}}};
}

void registerOrbentaAutomacaoProviders(TProviderRegistry &registry)
{
    registry.add(automacaoLogProvider());
}

std::vector<TAreaOperation> orbentaAutomacaoOperacoes()
{
    return {{QStringLiteral("MusicalService"), QStringLiteral("ImportarLogAutomacao"), automacaoLogImportar}};
}
