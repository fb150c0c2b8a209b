// The commercial service's contract operations: the next contract number, whether a PI is in
// use, the copy of a contract into another company, and the attachment key of its files.

#include "ContratosArea.h"
#include "ContratosServidor.h"

#include "server/Database.h"
#include "server/ServerAreas.h"
#include "server/ServerContext.h"
#include "server/ServerFaults.h"
#include "server/Transaction.h"
#include "server/UserStore.h"

#include "rpc/RpcServer.h"
#include "rpc/RpcValue.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcContratos, "orbenta.server.contratos")

const QString contratosServico = QStringLiteral("ComercialService");

bool contratosPodeAlterar(TDatabase &db, const TSession &session, const QString &empresaId)
{
    TUserStore users(db);
    if (users.hasFullAccess(session.userId))
        return true;
    return users.hasRight(session.userId, empresaId, ContratosDireitos::AlterarContratos);
}

// ObterProximoNumeroContrato(out ANumeroFormatado, in AEmpresa): the number for a new contract
// of the company (the session's when empty). A user who may not store contracts there gets
// false and no number, so a number is never spent on a contract that cannot be saved.
void contratosProximoNumero(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    QString empresa = call.in().asString(QStringLiteral("AEmpresa")).trimmed();
    if (empresa.isEmpty())
        empresa = session.companyId;
    TDatabase &db = context.db();
    QString numero;
    if (!empresa.isEmpty() && contratosPodeAlterar(db, session, empresa)) {
        contratosExigirEmpresaAcessivel(db, session, empresa);
        TScopedTransaction tx(db);
        numero = ContratosServidor::ProximoNumeroContrato(db, empresa);
        tx.commit();
    }
    call.setResult(RpcValue::fromBoolean(!numero.isEmpty()));
    call.setOut(QStringLiteral("ANumeroFormatado"), RpcValue::fromString(numero));
}

// ContratoPiExiste(in Contrato, in PI): whether another contract of the session's company
// (not the one numbered Contrato) carries the PI.
void contratosPiExiste(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    const QString pi = call.in().asString(QStringLiteral("PI")).trimmed();
    const QString numero = call.in().asString(QStringLiteral("Contrato")).trimmed();
    bool existe = false;
    if (!pi.isEmpty() && !session.companyId.isEmpty())
        existe = TSqlQuery::scalar(context.db(),
                                   QStringLiteral("SELECT COUNT(*) FROM CONTRATOS WHERE EMPRESA = ? AND TRIM(PI) = ?"
                                                  " AND NUMERO <> ?"),
                                   {session.companyId, pi, numero})
                     .toInt()
                 > 0;
    call.setResult(RpcValue::fromBoolean(existe));
}

// CopiarContrato(in AOrigemContratoID, in ADestinoEmpresaID): needs the right to change
// contracts in the source's company and in the destination.
void contratosCopiar(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    const QString origem = call.in().asString(QStringLiteral("AOrigemContratoID")).trimmed();
    const QString destino = call.in().asString(QStringLiteral("ADestinoEmpresaID")).trimmed();
    TDatabase &db = context.db();
    if (destino.isEmpty())
        ServerFaults::refuse(QStringLiteral("Selecione a empresa."));
    const QVariant origemEmpresa =
        TSqlQuery::scalar(db, QStringLiteral("SELECT EMPRESA FROM CONTRATOS WHERE ID = ?"), {origem});
    if (!origemEmpresa.isValid()) {
        call.setResult(RpcValue::fromBoolean(false));
        return;
    }
    const std::optional<TCompanyRecord> empresa = TUserStore(db).findCompany(destino);
    if (!empresa)
        ServerFaults::refuse(QStringLiteral("Empresa %1 não identificada").arg(destino));
    for (const QString &e : {origemEmpresa.toString().trimmed(), destino}) {
        contratosExigirEmpresaAcessivel(db, session, e);
        if (!contratosPodeAlterar(db, session, e)) {
            qCWarning(lcContratos, "contract copy refused: no right 89 in one of the companies");
            ServerFaults::deny(QStringLiteral("Você não tem permissão para executar esta tarefa."));
        }
    }
    QString novo;
    {
        TScopedTransaction tx(db);
        novo = ContratosServidor::CopiarContrato(db, origem, destino);
        tx.commit();
    }
    context.publishChange(QStringLiteral("dspContratos"), call.clientId());
    context.publishChange(QStringLiteral("dspTitulos"), call.clientId());
    call.setResult(RpcValue::fromBoolean(!novo.isEmpty()));
}

// ObterChaveAnexosContrato(in ContratoID): the attachment store's key ("PalistoAPIKey") of the
// company whose files the contract's attachments are: its own, or for a copy the company it
// was copied from. Only a user who may work in both companies gets it; it is never logged.
void contratosChaveAnexos(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    TDatabase &db = context.db();
    TSqlQuery q(
        db,
        QStringLiteral(
            "SELECT C.EMPRESA, O.EMPRESA FROM CONTRATOS C LEFT JOIN CONTRATOS O ON O.ID = C.CONTRATO_COPIA_ORIGEM_ID"
            " WHERE C.ID = ?"),
        {call.in().asString(QStringLiteral("ContratoID")).trimmed()});
    if (!q.next())
        ServerFaults::refuse(QStringLiteral("Contrato não encontrado."));
    const QString empresa = q.value(0).toString().trimmed();
    const QString origem = q.value(1).toString().trimmed();
    contratosExigirEmpresaAcessivel(db, session, empresa);
    // The attachments open from the contract's screen, in the commercial and the finance
    // modules: one of their access rights in the contract's company.
    TUserStore users(db);
    if (!users.hasFullAccess(session.userId)
        && !users.hasRight(session.userId, empresa, ContratosDireitos::ModuloComercial)
        && !users.hasRight(session.userId, empresa, ContratosDireitos::ModuloFinanceiro))
        ServerFaults::deny(contratosSemPermissao);
    const QString dona = origem.isEmpty() ? empresa : origem;
    if (dona != empresa)
        contratosExigirEmpresaAcessivel(db, session, dona);
    TSqlQuery p(db,
                QStringLiteral("SELECT VALOR, SECRETO FROM PARAMETROS WHERE NOME = 'PalistoAPIKey' AND EMPRESA_ID = ?"
                               " AND USUARIO_ID = ''"),
                {dona});
    QString chave;
    if (p.next() && !p.value(0).isNull())
        chave = p.value(1).toString() == u"1" ? context.secrets().open(p.value(0).toString()) : p.value(0).toString();
    call.setResult(RpcValue::fromString(chave));
}

} // namespace

std::vector<TAreaOperation> contratosOperacoes()
{
    return {{contratosServico, QStringLiteral("ObterProximoNumeroContrato"), contratosProximoNumero},
            {contratosServico, QStringLiteral("ContratoPiExiste"), contratosPiExiste},
            {contratosServico, QStringLiteral("CopiarContrato"), contratosCopiar},
            {contratosServico, QStringLiteral("ObterChaveAnexosContrato"), contratosChaveAnexos}};
}
