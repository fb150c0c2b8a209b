/*
 * Replaces a selection of ledger entries by a new series of instalments in two stages.
 * GerarParcelas checks the selection and the inputs and fills cdsParcelas; Renegociar then turns
 * those rows into ledger entries and removes the old ones. Both stages share the finance module's
 * data sets, so the rows visible in cdsLanc are the selection, and the proposed series can be
 * edited between the two calls. The keys of the old and the new entries are kept for the caller.
 */
#include "RenegociacaoEmissor.h"

#include "data/CamposDataSet.h"

#include "core/DataSetHelpers.h"
#include "core/OrbentaLib.h"

#include "base/Exceptions.h"

#include <QScopeGuard>

#include <algorithm>

// Only a reference to the finance module is kept, so the module has to outlive this object. The
// assertion stops use outside contract mode before any row is touched.
TRenegociacaoEmissor::TRenegociacaoEmissor(TDmFinanceiro &financeiro) : m_financeiro(financeiro)
{
    ORBENTA_ASSERT_MSG(financeiro.VencimentosDoContrato(),
                       QStringLiteral("O módulo financeiro não está em modo de contrato."));
}

TCurrency TRenegociacaoEmissor::ObterValorTotal() const
{
    TQueryDataSet &l = *m_financeiro.cdsLanc;
    TCurrency total;
    TDataSetHelper::ForEach(l, [&] { total += CampoDe(l, "VALORBRUTO").AsCurrency(); });
    return total;
}

// With no due date to compare, the result is a default TDateTime. Its value of 0 is what
// GerarParcelas and the dialog test for "no date".
TDateTime TRenegociacaoEmissor::ObterMenorVencimento() const
{
    TQueryDataSet &l = *m_financeiro.cdsLanc;
    const TVariant menor = TDataSetHelper::Min(l, CampoDe(l, "VENCIMENTO"));
    return menor.isNullOrUnassigned() ? TDateTime() : menor.toDateTime();
}

int TRenegociacaoEmissor::QuantidadeSelecionada() const
{
    return m_financeiro.cdsLanc->RecordCount();
}

// Compares each entry with the invoice and contract of the row the cursor is on at the start, and
// throws at the first entry that breaks a rule. An empty selection passes, as there is nothing to
// compare.
void TRenegociacaoEmissor::validarLancamentos()
{
    TQueryDataSet &l = *m_financeiro.cdsLanc;
    if (l.IsEmpty())
        return;
    // Both reference values are copied before ForEach starts to walk the same data set. Trimming
    // keeps padding from making equal ids look different.
    const QString nf = CampoDe(l, "NF_ID").AsString().trimmed();
    const QString contrato = CampoDe(l, "CONTRATO").AsString().trimmed();
    TDataSetHelper::ForEach(l, [&] {
        if (!CampoDe(l, "LIQUIDADO").IsNull())
            throw EValidationError(QStringLiteral("Não é permitido renegociar lançamento(s) liquidado(s)."));
        if (CampoDe(l, "MOVIMENTO").AsString() == u"D")
            throw EValidationError(QStringLiteral("Não é permitido renegociar lançamento(s) a pagar."));
        if (CampoDe(l, "NF_ID").AsString().trimmed() != nf)
            throw EValidationError(
                QStringLiteral("Não é permitido renegociar lançamento(s) vinculado a notas fiscais diferentes."));
        if (CampoDe(l, "CONTRATO").AsString().trimmed() != contrato)
            throw EValidationError(
                QStringLiteral("Não é permitido renegociar lançamento(s) vinculado a contratos diferentes."));
    });
}

void TRenegociacaoEmissor::GerarParcelas()
{
    TQueryDataSet &p = *m_financeiro.cdsParcelas;
    p.DisableControls();
    // Each check below may throw; the guard turns the controls on again on every way out.
    const auto reativar = qScopeGuard([&p] { p.EnableControls(); });
    // The old series goes before the checks, so a refused attempt leaves cdsParcelas empty and
    // Renegociar cannot pick up a series made from earlier inputs.
    p.EmptyDataSet();
    validarLancamentos();
    if (m_quantidade <= 0)
        throw EValidationError(QStringLiteral("Quantidade deve ser maior que zero."));
    if (m_valorTotal <= TCurrency())
        throw EValidationError(QStringLiteral("Valor total das parcelas deve ser maior que zero."));
    if (m_menorVencimento.value() == 0)
        throw EValidationError(QStringLiteral("Vencimento inválido."));
    TCurrency parcela, diferenca;
    DividirParcelas(m_quantidade, parcela, diferenca, m_valorTotal);
    for (int i = 1; i <= m_quantidade; ++i) {
        p.Append();
        CampoDe(p, "VENCTO").SetAsDateTime(TOvbDateUtils::GerarDataPeriodo(m_menorVencimento, m_periodicidade, i));
        CampoDe(p, "VALOR_BRUTO").SetAsCurrency(parcela);
        p.Post();
    }
    // What an equal split leaves over goes to a single row: a surplus to the last, a shortfall to
    // the first. If 100.00 in 3 is split as 33.33 with 0.01 over, the last becomes 33.34; if
    // 200.00 is split as 66.67 with -0.01, the first becomes 66.66. The series then adds up to the
    // chosen total.
    if (!diferenca.isZero()) {
        diferenca > TCurrency() ? p.Last() : p.First();
        p.Edit();
        CampoDe(p, "VALOR_BRUTO").SetAsCurrency(CampoDe(p, "VALOR_BRUTO").AsCurrency() + diferenca);
        p.Post();
    }
    p.First();
}

void TRenegociacaoEmissor::Renegociar()
{
    TQueryDataSet &p = *m_financeiro.cdsParcelas;
    if (p.IsEmpty())
        throw EValidationError(QStringLiteral("Você precisa gerar as parcelas para a renegociação."));
    TQueryDataSet &l = *m_financeiro.cdsLanc;
    QStringList codigos;
    TDataSetHelper::ValoresDistintos(l, codigos, CampoDe(l, "CODIGO"));
    // The keys are taken before any copy exists, so ExcluirParcelas below receives only the old
    // entries.
    m_selecionados = codigos;
    l.FilterByKeyList(m_selecionados);
    // The copies are made before the deletion because they start from the first selected entry,
    // which has to be there still.
    incluirNovosLancamentos();
    m_financeiro.ExcluirParcelas(m_selecionados, ObservacaoExclusao());
    m_financeiro.OcultarParcelasExcluidas();
}

// Makes one ledger entry for each row of cdsParcelas, using the first selected entry as the
// template.
void TRenegociacaoEmissor::incluirNovosLancamentos()
{
    // Receipt, settlement, bank, boleto and cheque data belong to the old entry's payment, so the
    // new entries must not inherit them.
    static const QStringList vazios = {
        QStringLiteral("RECIBO"),        QStringLiteral("RECIBO_NUMERO"),     QStringLiteral("LIQUIDADO"),
        QStringLiteral("ENVIADO_BANCO"), QStringLiteral("NUMERO_BANCO"),      QStringLiteral("REJEITADO_BANCO"),
        QStringLiteral("NUMERO_BOLETO"), QStringLiteral("BOLETO_EMITIDO_EM"), QStringLiteral("BOLETO_IMPRESSO_EM"),
        QStringLiteral("CHEQUE_ID"),     QStringLiteral("CHEQUE_NUMERO")};
    TQueryDataSet &l = *m_financeiro.cdsLanc;
    TQueryDataSet &p = *m_financeiro.cdsParcelas;
    m_incluidos.clear();
    // The copies take the first selected entry's person, contract, invoice, category, account
    // and payment method.
    l.First();
    const TBookmark origem = l.GetBookmark();
    for (p.First(); !p.Eof(); p.Next()) {
        // After each copy the cursor is on the new entry, so it has to return to the template
        // before the next one.
        l.GotoBookmark(origem);
        m_financeiro.ClonarLancamento(vazios);
        CampoDe(l, "VENCIMENTO").SetValue(CampoDe(p, "VENCTO").Value());
        CampoDe(l, "VALOR").SetAsCurrency(CampoDe(p, "VALOR").AsCurrency());
        CampoDe(l, "VALORBRUTO").SetAsCurrency(CampoDe(p, "VALOR_BRUTO").AsCurrency());
        // The template's surcharge and discount were agreed for its own amount and would distort
        // the new one.
        CampoDe(l, "ACRESCIMO").SetAsCurrency(TCurrency());
        CampoDe(l, "DESCONTO").SetAsCurrency(TCurrency());
        CampoDe(l, "OBSERVACOES").SetAsString(ObservacaoInclusao());
        CampoDe(l, "EXCLUIDO").SetAsString(QStringLiteral("0"));
        // The copy already has its own key at this point; it is noted before Post, while the
        // cursor is certain to be on it.
        m_incluidos << CampoDe(l, "CODIGO").AsString();
        l.Post();
    }
}
