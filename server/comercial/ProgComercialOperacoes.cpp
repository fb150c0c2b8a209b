// The commercial service's operations on a whole day's schedule: whether the session's company
// has one for a date, and its deletion (right "Comercial - Excluir Programação"; the breaks
// already past stay, unless the company programs past days). The operations on one title's
// insertions are in ProgTituloOperacoes.cpp.

#include "ProgComercialArea.h"

#include "server/Database.h"
#include "server/ScheduleEvents.h"
#include "server/ServerAreas.h"
#include "server/ServerContext.h"
#include "server/ServerFaults.h"
#include "server/Transaction.h"
#include "server/UserStore.h"

#include "rpc/RpcServer.h"
#include "rpc/RpcValue.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcProgComercial, "orbenta.server.programacao")

const QString progComServico = QStringLiteral("ComercialService");

QString progComEmpresaDaSessao(const TSession &session)
{
    if (session.companyId.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
    return session.companyId;
}

// ExisteProgComercial(in AData): whether the session's company has insertions on that day.
void progComExiste(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    const QString empresa = progComEmpresaDaSessao(session);
    const QDate dia = call.in().asDateTime(QStringLiteral("AData")).date();
    const QVariant n = TSqlQuery::scalar(
        context.db(),
        QStringLiteral("SELECT COUNT(*) FROM PROG_COMERCIAL WHERE EMPRESA = ? AND DATA >= ? AND DATA < ?"),
        {empresa, QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0))});
    call.setResult(RpcValue::fromBoolean(n.toInt() > 0));
}

// ExcluirProgramacao(in AData): deletes the session's company's schedule of that day. A day
// before today is refused unless past days may be programmed; today, at a station with breaks,
// the rows of breaks that started more than the tolerance ago stay.
void progComExcluir(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    const QString empresa = progComEmpresaDaSessao(session);
    TDatabase &db = context.db();
    TUserStore users(db);
    if (!users.hasFullAccess(session.userId)
        && !users.hasRight(session.userId, empresa, ProgComercialDireitos::ExcluirProgramacaoComercial)) {
        qCWarning(lcProgComercial, "ExcluirProgramacao refused: no right");
        ServerFaults::deny(QStringLiteral("Você não tem permissão para executar esta tarefa."));
    }
    const QDate dia = call.in().asDateTime(QStringLiteral("AData")).date();
    const QDateTime agora = ProgComercialRegras::Agora();
    const bool retroativa = ProgComercialRegras::ParametroEmpresa(db, empresa, "ProgramarComDataRetroativa");
    if (dia < agora.date() && !retroativa)
        ServerFaults::refuse(QStringLiteral("Breaks no passado não podem ser alterados!"));
    QDateTime desde(dia, QTime(0, 0));
    if (dia == agora.date() && !retroativa
        && !ProgComercialRegras::ParametroEmpresa(db, empresa, "ProgramacaoComercialSemBreaks"))
        desde = agora.addSecs(-ProgComercialRegras::ToleranciaSegundos);
    {
        TScopedTransaction tx(db);
        TSqlQuery::exec(
            db,
            QStringLiteral("DELETE FROM PROG_COMERCIAL WHERE EMPRESA = ? AND DATA >= ? AND DATA < ? AND HORARIO >= ?"),
            {empresa, QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0)), desde});
        tx.commit();
    }
    context.publishChange(QStringLiteral("dspComercial"), call.clientId());
    PublicarAlteracaoProgramacao(context, empresa, ProgComercial, dia, call.clientId());
}

} // namespace

std::vector<TAreaOperation> progComercialOperacoes()
{
    return {{progComServico, QStringLiteral("ExisteProgComercial"), progComExiste},
            {progComServico, QStringLiteral("ExcluirProgramacao"), progComExcluir}};
}
