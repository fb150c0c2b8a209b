#pragma once

// TDmFinanceiro is the finance ledger's data module of entries ("lançamentos", provider
// "dspLanc"): the entry record with its defaults, the value arithmetic (final value from value,
// discount and addition, and back), the rights gate and the checks before an entry is posted,
// the list of further instalments of an entry (cdsParcelas) and the soft delete of instalments.
// Every screen that touches entries owns its instance; the contract module switches its own into
// contract mode (VencimentosDoContrato), where the entries are the instalments of one contract.
//
//   TDmFinanceiro fin(owner);
//   fin.SetVencimentosDoContrato(true);
//   fin.cdsLanc->BeforePost = [&](TDataSet &d) { /* own rule */ fin.cdsLancBeforePost(d); };
//   fin.CriarParcelas(3, TPeriodicidade::pMensal);   // three more, a month apart
//   fin.ExcluirParcelas({codigo}, "Esse lançamento foi excluído devido a renegociação.");

#include "core/CustomDM.h"
#include "core/OvbDateUtils.h"

#include <QStringList>

namespace FinanceiroDireitos {
// Codes of the rights catalogue the entry rules test in the current company.
inline constexpr int AlterarParcelasContratos = 11; // "Comercial - Alterar Parcelas Contratos"
inline constexpr int AlterarLancamentos = 16; // "Financeiro - Alterar Lançamentos"
inline constexpr int ExcluirLancamentos = 18; // "Financeiro - Excluir Lançamentos"
inline constexpr int AlterarLiquidacao = 83; // "Financeiro - Alterar Liquidação do Lançamento"
inline constexpr int AlterarVencimentoEValores = 84; // "Financeiro - Alterar Vencimento e Valores do Lançamento"
// The finance module's number.
inline constexpr int ModuloFinanceiro = 7;
} // namespace FinanceiroDireitos

class TDmCentroCustoData;

// The attachments of entries ("dspFinanceiroAnexo"), a detail of the entries of the finance
// module that owns it: a stored file (DOCUMENTO) or the name of an object in the web storage.
class TDmFinanceiroAnexo : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmFinanceiroAnexo(QObject *owner = nullptr);
    TQueryDataSet *cds = nullptr;
};

class TDmFinanceiro : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmFinanceiro(QObject *owner = nullptr);

    TQueryDataSet *cdsLanc = nullptr;
    // The cost-centre shares of the entries ("dspFinanceiroCentroCusto"), detail through
    // FINANCEIRO_ID; PERCENTUAL is the share of the entry's value.
    TQueryDataSet *cdsCentroCusto = nullptr;
    // The further instalments proposed for the current entry (in memory only).
    TQueryDataSet *cdsParcelas = nullptr;
    TDmFinanceiroAnexo *FAnexo = nullptr;
    // A client's overdue and protested titles per company ("dspClienteEmAtraso").
    TQueryDataSet *cdsClienteEmAtraso = nullptr;
    // Settled expenses and income per month ("dspDespesasReceitasPorMes"), with the month's
    // result and margin.
    TQueryDataSet *cdsDespesasReceitasPorMes = nullptr;

    // Reloads cdsClienteEmAtraso for the client with the days of the setting
    // "DiasNotificarClienteEmAtraso", read at each call.
    void CarregarTitulosEmAtraso(const QString &ClienteID);
    // The months of the listed companies' entries settled between the two days (both whole).
    void AbrirDespesasReceitasPorMes(const QStringList &Empresas, const QDate &DataInicio, const QDate &DataFim);

    // Loaders of the entries of one check, one invoice, one bank slip of the current company.
    void CarregarLancamentosDoCheque(const QString &chequeId);
    bool CarregarLancamentosDaNotaFiscal(const QString &notaFiscalId);
    bool CarregarLancamentoDoBoleto(int numeroBoleto);

    // The shares: of every loaded entry in contract mode, else of the current entry.
    void CarregarCentrosDeCusto();
    // "Centro de Custo é obrigatório." when the settings require a share for the entry's kind.
    void ValidarCentroCustoObrigatorio();
    // The shares, when there are any, add up to the entry's value.
    void ValidarTotalCentrosCustoComValorDoLancamento();
    // The current share's value as the given percentage of the entry's value, rounded to the
    // money type.
    void DefinirPercentualCentroCusto(double percentual);

    // Settlement and due date set or changed, more than 30 days apart.
    bool AlertarSobreDistanciaEntreVencimentoELiquidacao() const;
    // The entry may go to the bank again: rejected by it, or sent and neither registered nor
    // settled.
    bool PermitirReenvioAoBanco() const;
    TCurrency ValorLancamento() const;

    bool VencimentosDoContrato() const { return m_vencimentosDoContrato; }
    void SetVencimentosDoContrato(bool value) { m_vencimentosDoContrato = value; }

    // The rights gate, the person or description, the dates, the account of a settled entry,
    // what an issued check locks, and the gross value of an entry without contract.
    void cdsLancBeforePost(TDataSet &dataSet);
    // Right 16 always (and 11 outside the finance module); 18 to delete or restore a stored
    // entry; 83 to change the settlement; 84 in the finance module to change due date or values.
    void VerificarPermissoes(TDataSet &dataSet);

    // Rebuilds cdsParcelas: n further instalments of the current entry, each with its whole
    // value, due i periods after the entry's own due date.
    void CriarParcelas(int parcelas, TPeriodicidade periodicidade);
    // The contract rule and the instalments' due dates against the entry's issue date.
    void ValidarCriacaoMaisParcelas();
    // Every row of cdsParcelas becomes an entry, a copy of the current one; posts, not applies.
    void CriarLancamentosDasParcelas();
    // Splits the current open entry: the remainder keeps VALOR - ValorPago with the note
    // "Pago parcialmente:R$ x em dd/mm/aaaa", a new settled entry gets ValorPago on Data with
    // " (pp)"; both go to the server in one call (nothing stored when it refuses either).
    void LiquidacaoParcial(TCurrency ValorPago, const QDate &Data);
    // The note added to the remainder of a partial settlement.
    static QString NotaPagamentoParcial(TCurrency ValorPago, const QDate &Data);
    // Soft-deletes the listed entries not deleted yet, the note (when given) first in their
    // notes; needs right 18. Posts, does not apply.
    void ExcluirParcelas(const QStringList &parcelas, const QString &observacao);
    // Shows only the entries not deleted.
    void OcultarParcelasExcluidas();
    // The entry is being inserted with the field at 0, or the field's new value is 0.
    bool CriandoOuAlterandoValorParaZero(const TField &field) const;
    // The current entry copied into a new row (a new key) without the listed fields; the new
    // row is left in insert state for the caller to fill and post.
    void ClonarLancamento(const QStringList &camposVazios);

private:
    void criarCentrosCusto();
    bool centrosCarregados() const;
    void criarLancamentos();
    void criarParcelas();
    void criarDespesasReceitas();
    void calcularValorFinal();
    void valorFinalAlterado();
    bool m_vencimentosDoContrato = false;
    bool m_calculando = false;
    TDmCentroCustoData *m_centros = nullptr;
};

// Raises "Você não tem permissão ..." when the user lacks the right in the current company.
void FinanceiroExigirDireito(int codigoDireito);

// Money as the finance screens show it: "R$ 1.234,56", "-R$ 10,00" ("" for Null).
QString FinanceiroTextoMoeda(const TVariant &valor);
// A money field whose text (grids, lists) carries the currency sign.
void FinanceiroMostrarMoeda(TField &campo);
