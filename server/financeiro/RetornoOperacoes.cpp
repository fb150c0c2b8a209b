// FinanceiroService.BaixarRetorno(Titulos, BaixarLiquidado): the events of a bank's return file
// applied to the receivable entries of the session's company, each title in a transaction of
// its own, so that a run cut off leaves every title applied or untouched and the same file run
// again completes the rest. Every title answers with what happened to it; the client writes the
// log. A title is found by its slip number among the company's receivables only: an entry of
// another company is "not found", a deleted one is refused. A payment already recorded with the
// same day and value is answered as settled before whatever the caller allows, so a file applied
// twice settles each title once.

#include "FinanceiroArea.h"
#include "FinanceiroServidor.h"

#include "server/Database.h"
#include "server/ServerAreas.h"
#include "server/ServerContext.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"
#include "server/Transaction.h"
#include "server/UserStore.h"

#include "base/Currency.h"
#include "base/DateTime.h"

#include "rpc/RpcServer.h"
#include "rpc/RpcValue.h"

#include <QCborArray>
#include <QCborMap>

namespace {

using namespace FinanceiroDireitosServidor;

// The most titles one call may carry; the client sends a long file in several calls.
constexpr qsizetype RetornoMaximoPorChamada = 2000;

// The event of a title, as the client sends it.
enum TEventoRetorno { erEntradaConfirmada = 0, erEntradaRejeitada = 1, erLiquidacao = 2 };

QString retornoTexto(const char *t)
{
    return QString::fromLatin1(t);
}

QDateTime retornoLerData(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString();
    QDateTime d = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid())
        d = QDateTime(QDate::fromString(s.left(10), Qt::ISODate), QTime());
    return d;
}

// A day sent by the client: a date-time whose time part is dropped; absent as null.
std::optional<QDate> retornoDia(const QCborMap &m, const char *campo)
{
    const QCborValue v = m.value(QLatin1String(campo));
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    const QDate d = RpcValue::toDateTime(v, QString::fromLatin1(campo)).date();
    if (!d.isValid())
        return std::nullopt;
    return d;
}

struct TLancamentoRetorno
{
    QString codigo, conta, cheque, cliente;
    bool excluido = false;
    QDateTime liquidado, movimentacao, vencimento, emissao;
    TCurrency valor, desconto, acrescimo;
};

QCborMap retornoResposta(const char *situacao, const TLancamentoRetorno *l, const QString &mensagem = {})
{
    QCborMap r;
    r.insert(QStringLiteral("Situacao"), retornoTexto(situacao));
    if (!mensagem.isEmpty())
        r.insert(QStringLiteral("Mensagem"), mensagem);
    if (l) {
        r.insert(QStringLiteral("Cliente"), l->cliente);
        if (l->vencimento.isValid())
            r.insert(QStringLiteral("Vencimento"), RpcValue::fromDateTime(TDateTime::fromDateTime(l->vencimento)));
    }
    return r;
}

// One title in its own transaction; the answer says what happened.
QCborMap retornoAplicar(TDatabase &db, const QString &empresa, const QCborMap &t, bool baixarLiquidado)
{
    const qint64 numero = RpcValue::toInt64(t.value(QStringLiteral("Numero")), QStringLiteral("Numero"));
    const int evento = RpcValue::toInteger(t.value(QStringLiteral("Ocorrencia")), QStringLiteral("Ocorrencia"));
    if (evento < erEntradaConfirmada || evento > erLiquidacao)
        ServerFaults::refuse(QStringLiteral("Ocorrência de retorno inválida."));
    TScopedTransaction tx(db);
    TLancamentoRetorno l;
    {
        TSqlQuery q(db,
                    QStringLiteral("SELECT F.CODIGO, F.EXCLUIDO, F.LIQUIDADO, F.MOVIMENTACAO, F.VENCIMENTO, F.EMISSAO,"
                                   " F.VALOR, F.DESCONTO, F.ACRESCIMO, F.CONTA, F.CHEQUE_ID, CLI.NOMEFANTASIA"
                                   " FROM FINANCEIRO F LEFT JOIN CLIENTES CLI ON CLI.CODIGO = F.CLIENTE"
                                   " WHERE F.NUMERO_BOLETO = ? AND F.EMPRESA = ? AND F.MOVIMENTO = 'C'"),
                    {numero, empresa});
        if (!q.next())
            return retornoResposta("NAO_ENCONTRADO", nullptr);
        l.codigo = q.value(0).toString();
        l.excluido = q.value(1).toString() == u"1";
        l.liquidado = retornoLerData(q.value(2));
        l.movimentacao = retornoLerData(q.value(3));
        l.vencimento = retornoLerData(q.value(4));
        l.emissao = retornoLerData(q.value(5));
        l.valor = TCurrency::fromDouble(q.value(6).toDouble());
        l.desconto = TCurrency::fromDouble(q.value(7).toDouble());
        l.acrescimo = TCurrency::fromDouble(q.value(8).toDouble());
        l.conta = q.value(9).toString();
        l.cheque = q.value(10).toString();
        l.cliente = q.value(11).toString();
    }
    if (l.excluido)
        return retornoResposta("EXCLUIDO", &l);
    // The entry's own rule, as any save of it keeps.
    if (l.vencimento.isValid() && l.emissao.isValid() && l.vencimento.date() < l.emissao.date())
        return retornoResposta("EMISSAO_MAIOR_VENCIMENTO", &l);
    const QDateTime agora = TDateTime::now().toDateTime();

    if (evento == erEntradaConfirmada) {
        TSqlQuery::exec(
            db, QStringLiteral("UPDATE FINANCEIRO SET NUMERO_BANCO = ?, ATUALIZADO_EM = ? WHERE CODIGO = ?"),
            {RpcValue::toString(t.value(QStringLiteral("NumeroBanco")), QStringLiteral("NumeroBanco")).left(20), agora,
             l.codigo});
        tx.commit();
        return retornoResposta("CONFIRMADO", &l);
    }
    if (evento == erEntradaRejeitada) {
        const std::optional<QDate> dia = retornoDia(t, "DataOcorrencia");
        TSqlQuery::exec(
            db, QStringLiteral("UPDATE FINANCEIRO SET REJEITADO_BANCO = ?, ATUALIZADO_EM = ? WHERE CODIGO = ?"),
            {dia ? QVariant(QDateTime(*dia, QTime())) : QVariant(QMetaType(QMetaType::QDateTime)), agora, l.codigo});
        tx.commit();
        return retornoResposta("REJEITADO", &l);
    }

    // A payment: credited on the day of the credit (the event's day when the bank gives none).
    std::optional<QDate> credito = retornoDia(t, "DataCredito");
    if (!credito)
        credito = retornoDia(t, "DataOcorrencia");
    if (!credito)
        return retornoResposta("RECUSADO", &l, QStringLiteral("O retorno não informa a data do pagamento."));
    const TCurrency pago = RpcValue::toCurrency(t.value(QStringLiteral("ValorFinal")), QStringLiteral("ValorFinal"));
    TCurrency acrescimo = l.acrescimo, desconto = l.desconto;
    if (l.valor < pago)
        acrescimo = pago - l.valor;
    else if (l.valor > pago)
        desconto = l.valor - pago;
    if (l.liquidado.isValid()) {
        const bool mesmo = l.liquidado.date() == *credito && acrescimo == l.acrescimo && desconto == l.desconto;
        if (!baixarLiquidado || mesmo)
            return retornoResposta("JA_LIQUIDADO", &l);
    }
    if (l.conta.isEmpty())
        return retornoResposta("RECUSADO", &l,
                               QStringLiteral("Para liquidar o lançamento é necessario selecionar uma conta."));
    if (!l.cheque.isEmpty() && (acrescimo != l.acrescimo || desconto != l.desconto))
        return retornoResposta("RECUSADO", &l,
                               QStringLiteral("Não é permitido alterar o valor de lançamento com cheque emitido!"));
    // Neither the day the money moved before nor the new one may lie in a closed cash.
    const QDateTime antes = l.movimentacao.isValid() ? l.movimentacao : l.liquidado;
    if ((antes.isValid() && FinanceiroServidor::CaixaFechadoEm(db, l.conta, TDateTime::fromDate(antes.date())))
        || FinanceiroServidor::CaixaFechadoEm(db, l.conta, TDateTime::fromDate(*credito)))
        return retornoResposta("CAIXA_FECHADO", &l);
    const QDateTime dia(*credito, QTime());
    TSqlQuery::exec(db,
                    QStringLiteral("UPDATE FINANCEIRO SET LIQUIDADO = ?, MOVIMENTACAO = ?, ACRESCIMO = ?, DESCONTO = ?,"
                                   " VALORFINAL = ?, ATUALIZADO_EM = ? WHERE CODIGO = ?"),
                    {dia, dia, acrescimo.toDouble(), desconto.toDouble(), (l.valor - desconto + acrescimo).toDouble(),
                     agora, l.codigo});
    tx.commit();
    QCborMap r = retornoResposta("LIQUIDADO", &l);
    // The difference booked, for the log.
    if (l.valor < pago)
        r.insert(QStringLiteral("Acrescimo"), RpcValue::fromCurrency(acrescimo));
    else if (l.valor > pago)
        r.insert(QStringLiteral("Desconto"), RpcValue::fromCurrency(desconto));
    return r;
}

void retornoBaixar(TServerContext &context, TRpcCall &call)
{
    const TSession session = context.requireSession(call.clientId());
    if (session.companyId.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
    const QCborArray titulos = call.in().asArray(QStringLiteral("Titulos"));
    const bool baixarLiquidado = call.in().asBoolean(QStringLiteral("BaixarLiquidado"));
    if (titulos.size() > RetornoMaximoPorChamada)
        ServerFaults::refuse(
            QStringLiteral("Títulos demais numa chamada (no máximo %1).").arg(RetornoMaximoPorChamada));
    bool liquida = false;
    for (const QCborValue &v : titulos)
        liquida = liquida
                  || RpcValue::toInteger(v.toMap().value(QStringLiteral("Ocorrencia")), QStringLiteral("Ocorrencia"))
                         == erLiquidacao;
    TDatabase &db = context.db();
    {
        // Recording the bank's answer changes entries (16); a payment changes their settlement (83).
        TUserStore users(db);
        // Outside the finance module, as any save of an entry, right 11 too.
        if (!users.hasFullAccess(session.userId)
            && (!users.hasRight(session.userId, session.companyId, AlterarLancamentos)
                || (liquida && !users.hasRight(session.userId, session.companyId, AlterarLiquidacao))
                || (session.module != ModuloFinanceiro
                    && !users.hasRight(session.userId, session.companyId, AlterarParcelasContratos))))
            ServerFaults::deny(QStringLiteral("Você não tem permissão para executar esta tarefa."));
    }
    QCborArray respostas;
    bool mudou = false;
    for (const QCborValue &v : titulos) {
        QCborMap r =
            retornoAplicar(db, session.companyId, RpcValue::toRecord(v, QStringLiteral("Titulos")), baixarLiquidado);
        const QString s = r.value(QStringLiteral("Situacao")).toString();
        mudou = mudou || s == u"CONFIRMADO" || s == u"REJEITADO" || s == u"LIQUIDADO";
        respostas.append(std::move(r));
    }
    if (mudou)
        context.publishChange(QStringLiteral("dspLanc"), call.clientId());
    call.setResult(respostas);
}

} // namespace

std::vector<TAreaOperation> retornoOperacoes()
{
    return {{QStringLiteral("FinanceiroService"), QStringLiteral("BaixarRetorno"), retornoBaixar}};
}
