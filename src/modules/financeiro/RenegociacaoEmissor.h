#pragma once

// TRenegociacaoEmissor replaces open receivables of one contract by a new series of
// instalments: their gross values add up to a chosen total, due at a chosen periodicity from a
// chosen date. The old entries stay in the ledger, soft-deleted with a note; the new ones carry
// a note too. It works on the visible entries of a finance module in contract mode (the
// caller filters them to the user's selection) and leaves everything pending: the contract
// screen applies it with the contract.
//
//   TRenegociacaoEmissor r(financeiro);
//   r.SetQuantidade(3); r.SetValorTotal(r.ObterValorTotal()); r.SetMenorVencimento(...);
//   r.GerarParcelas();    // the series in financeiro.cdsParcelas
//   r.Renegociar();

#include "FinanceiroData.h"

class TRenegociacaoEmissor
{
public:
    explicit TRenegociacaoEmissor(TDmFinanceiro &financeiro);

    static QString ObservacaoInclusao()
    {
        return QStringLiteral("Esse lançamento foi incluído devido a renegociação.");
    }
    static QString ObservacaoExclusao()
    {
        return QStringLiteral("Esse lançamento foi excluído devido a renegociação.");
    }

    TDmFinanceiro &Financeiro() const { return m_financeiro; }
    // The gross total and the earliest due date of the visible entries.
    TCurrency ObterValorTotal() const;
    TDateTime ObterMenorVencimento() const;
    int QuantidadeSelecionada() const;

    void SetQuantidade(int value) { m_quantidade = value; }
    void SetPeriodicidade(TPeriodicidade value) { m_periodicidade = value; }
    void SetValorTotal(TCurrency value) { m_valorTotal = value; }
    void SetMenorVencimento(TDateTime value) { m_menorVencimento = value; }

    // Checks the selection and the inputs, then builds the series in cdsParcelas.
    void GerarParcelas();
    // The series becomes entries and the selection is soft-deleted; posts, does not apply.
    void Renegociar();

    const QStringList &LancamentosSelecionados() const { return m_selecionados; }
    const QStringList &LancamentosIncluidos() const { return m_incluidos; }

private:
    void validarLancamentos();
    void incluirNovosLancamentos();
    TDmFinanceiro &m_financeiro;
    int m_quantidade = 0;
    TPeriodicidade m_periodicidade = TPeriodicidade::pMensal;
    TCurrency m_valorTotal;
    TDateTime m_menorVencimento;
    QStringList m_selecionados;
    QStringList m_incluidos;
};
