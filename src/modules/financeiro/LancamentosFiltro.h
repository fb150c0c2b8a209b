#pragma once

// The rules of the entries consult apart from its widgets: the situations with the conditions
// each adds to the search and whether it fixes the movement to receivables, and the footer
// balance in which payables count negative.
//
//   for (const TCondicaoLancamento &c : TLancamentosFiltro::Condicoes(slEmAtraso, hoje, contaEscolhida))
//       ds.AddCondition(c.campo, c.condicao, c.valor, false);

#include "data/QueryDataSet.h"

#include "base/Currency.h"

#include <QDate>
#include <QList>
#include <QStringList>

enum TSituacaoLancamento {
    slTodas,
    slEmAberto,
    slEmAtraso,
    slLiquidados,
    slNaoFaturado,
    slBoletoNaoImpresso,
    slGerarRemessa,
    slRejeitadosPeloBanco,
    slExcluido
};

struct TCondicaoLancamento
{
    QString campo;
    TQueryCondition condicao = qcEqual;
    TVariant valor; // none for qcIsNull and qcIsNotNull
};

namespace TLancamentosFiltro {
// "[ Todas ]", "Em aberto", ... in the order of TSituacaoLancamento.
QStringList Situacoes();
// The situations that only concern receivables: "Movimento:" is set to "C" and locked.
bool MovimentoTravado(TSituacaoLancamento situacao);
// The conditions of the situation, EXCLUIDO included (every situation but "Excluído" searches
// the entries not deleted). "Gerar Remessa" without an account chosen raises "Para gerar
// remessa você deve selecionar apenas uma conta!".
QList<TCondicaoLancamento> Condicoes(TSituacaoLancamento situacao, const QDate &hoje, bool contaEscolhida);
// Receivables minus payables: the footer of "Valor Final".
TCurrency Saldo(const QList<QPair<QString, TCurrency>> &movimentoEValor);
inline const QString MensagemRemessaSemConta =
    QStringLiteral("Para gerar remessa você deve selecionar apenas uma conta!");
} // namespace TLancamentosFiltro
