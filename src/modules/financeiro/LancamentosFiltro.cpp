/*
 * Turns a chosen situation into the list of search conditions and sums the entries into one signed
 * balance. Nothing is kept between calls: the day and whether an account was chosen come in as
 * arguments. Situacoes follows the enum order, so a position in that list can serve as the
 * situation.
 */
#include "LancamentosFiltro.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

QStringList TLancamentosFiltro::Situacoes()
{
    return {QStringLiteral("[ Todas ]"),     QStringLiteral("Em aberto"),
            QStringLiteral("Em atraso"),     QStringLiteral("Liquidados"),
            QStringLiteral("Não faturado"),  QStringLiteral("Boleto não impresso"),
            QStringLiteral("Gerar Remessa"), QStringLiteral("Rejeitados pelo banco"),
            QStringLiteral("Excluído")};
}

bool TLancamentosFiltro::MovimentoTravado(TSituacaoLancamento situacao)
{
    // A range test over the enum: it covers slNaoFaturado, slBoletoNaoImpresso, slGerarRemessa and
    // slRejeitadosPeloBanco. A value added or moved between the two ends changes the answer.
    return situacao >= slNaoFaturado && situacao <= slRejeitadosPeloBanco;
}

QList<TCondicaoLancamento> TLancamentosFiltro::Condicoes(TSituacaoLancamento situacao, const QDate &hoje,
                                                         bool contaEscolhida)
{
    QList<TCondicaoLancamento> c;
    const auto nulo = [&c](const char *campo) { c.append({QString::fromLatin1(campo), qcIsNull, {}}); };
    const auto naoNulo = [&c](const char *campo) { c.append({QString::fromLatin1(campo), qcIsNotNull, {}}); };
    switch (situacao) {
    case slTodas: break;
    case slEmAberto: nulo("LIQUIDADO"); break;
    case slEmAtraso:
        nulo("LIQUIDADO");
        // Strictly before hoje: an entry due on hoje itself is not yet overdue.
        c.append({QStringLiteral("VENCIMENTO"), qcLess, TVariant(TDateTime::fromDate(hoje))});
        break;
    case slLiquidados: naoNulo("LIQUIDADO"); break;
    case slNaoFaturado:
        nulo("NF_ID");
        nulo("RECIBO");
        break;
    case slBoletoNaoImpresso:
        nulo("BOLETO_IMPRESSO_EM");
        nulo("LIQUIDADO");
        break;
    case slGerarRemessa:
        if (!contaEscolhida)
            throw EValidationError(MensagemRemessaSemConta);
        nulo("ENVIADO_BANCO");
        nulo("LIQUIDADO");
        break;
    case slRejeitadosPeloBanco: naoNulo("REJEITADO_BANCO"); break;
    case slExcluido: break;
    }
    c.append({QStringLiteral("EXCLUIDO"), qcEqual,
              TVariant(situacao == slExcluido ? QStringLiteral("1") : QStringLiteral("0"))});
    return c;
}

TCurrency TLancamentosFiltro::Saldo(const QList<QPair<QString, TCurrency>> &movimentoEValor)
{
    TCurrency saldo;
    // Only "D", after trimming, is subtracted; other text, a lower-case "d" included, adds. For
    // example, "C" 100, "D" 30 and "D " 20 give 50.
    for (const auto &[movimento, valor] : movimentoEValor)
        saldo += movimento.trimmed() == u"D" ? TCurrency() - valor : valor;
    return saldo;
}
