#pragma once

// "Lançamentos", the finance department's working screen: the entries of the current company
// by account, category, payment method, period of a chosen date, movement and situation; the
// grid's footer shows the count and receivables minus payables, payables' final values in red.
// Entries are edited in TFormLancMan. Needs right 82.
//
//   auto *consulta = new TFormLancamentosCon(nullptr);
//   consulta->show();
//   TFormLancamentosCon::AbrirPorVencimento(contaId, dia);   // modal, on one day

#include "LancamentosFiltro.h"

#include "ui/consulta/BaseConsultaCadastro.h"

#include <functional>

class QComboBox;
class TCategContaDM;
class TDmContaEmpresa;
class TDmFinanceiro;
class TDmFormaDePagamento;
class TEditData;

namespace FinanceiroDireitos {
inline constexpr int Lancamentos = 82; // "Financeiro - Lançamentos"
}

// The date-field lists of the finance consults: one item per field, its display label as text.
void PreencherComboCampos(QComboBox &combo, const QList<TField *> &campos);
TField *CampoSelecionado(const QComboBox &combo);

class TFormLancamentosCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormLancamentosCon(QWidget *parent = nullptr);

    QComboBox *ComboConta = nullptr;
    QComboBox *ComboCateg = nullptr;
    QComboBox *ComboFormaDePagamento = nullptr;
    QComboBox *ComboData = nullptr;
    TEditData *EditInicio = nullptr;
    TEditData *EditFim = nullptr;
    QComboBox *ComboMovimento = nullptr;
    QComboBox *ComboSituacao = nullptr;

    QAction *ActionLiquidacaoParcial = nullptr;
    QAction *ActionAbrirPessoa = nullptr;
    QAction *ActionAbrirContrato = nullptr;
    QAction *ActionEmitirBoletos = nullptr;
    QAction *ActionEmitirCarnes = nullptr;
    QAction *ActionEmitirNF = nullptr;
    QAction *ActionEmitirRecibo = nullptr;
    QAction *ActionEmitirCheque = nullptr;
    QAction *ActionEmitirCartaCobranca = nullptr;
    QAction *ActionConsultarNF = nullptr;
    QAction *ActionEnviarNFPorEmail = nullptr;
    QAction *ActionTransferencia = nullptr;
    QAction *ActionProcessarRetorno = nullptr;
    QAction *ActionGerarRemessa = nullptr;

    TDmFinanceiro *Dm() const { return m_dm; }
    // The account (key) and situation of the last search.
    QString ContaAtiva() const { return FContaAtiva; }
    int SituacaoAtiva() const { return FSituacaoAtiva; }
    // The footer of "Valor Final": receivables minus payables over the rows shown.
    TCurrency SaldoRodape() const;
    static QString FormatarSaldo(TCurrency valor);

    // Modal, on one day of one date field (the account when given).
    static void AbrirPorVencimento(const QString &Conta, const QDate &Data);
    static void AbrirPorMovimentacao(const QString &Conta, const QDate &Data);
    static void AbrirPorLiquidacao(const QString &Conta, const QDate &Data);

    void AplicarFiltros() override;
    void FiltroPadrao() override;
    QString GetTituloRelatorio() override { return QStringLiteral("Relatório Financeiro"); }
    void AposAbrir() override;

    // "Liquidação Parcial" of the current entry: the dialog, then the split in one call.
    void LiquidacaoParcial();
    void AbrirPessoa();
    // The contract form on the entry's contract (where its instalments are renegotiated), then
    // the entries read again.
    void AbrirContrato();
    // "Emitir Boletos" (0) / "Emitir Carnês" (1): the selected rows, filtered in this screen's
    // own module, handed to the slip issue.
    void EmitirBoletoCarne(int tipo);
    void Transferencia();
    // "Gerar Remessa": every row of a "Gerar Remessa" search, filtered in this screen's module,
    // handed to the remittance generation.
    void GerarRemessa();
    void AtualizarAcoesLancamento();

    // Where the partial-settlement dialog and the transfer form are opened (tests answer them).
    std::function<bool(QDate &data, TCurrency &valorPago, TCurrency valorTitulo)> PerguntarLiquidacaoParcial;

    // The screens of other modules the consult hands entries to, filled at start-up by the
    // modules that own them: the slip issue (the module filtered to the chosen entries; 0 slips,
    // 1 booklet) and the contract edit form (true when saved).
    using TEmitirCobranca = std::function<void(TDmFinanceiro &financeiro, int tipo, QWidget *parent)>;
    static void SetEmitirCobranca(TEmitirCobranca emitir);
    using TAbrirContrato = std::function<bool(const QString &contrato, QWidget *parent)>;
    static void SetAbrirContrato(TAbrirContrato abrir);
    // "Processar Retorno": a bank's return file applied to the receivables (the billing module's).
    using TProcessarRetorno = std::function<void(TDmFinanceiro &financeiro, QWidget *parent)>;
    static void SetProcessarRetorno(TProcessarRetorno processar);
    void ProcessarRetorno();
    // The remittance of the module filtered to the search's entries (billing documents).
    using TGerarRemessa = std::function<void(TDmFinanceiro &financeiro, QWidget *parent)>;
    static void SetGerarRemessa(TGerarRemessa gerar);
    // "Emitir NF": the invoice of the focused entry's contract built and shown in the invoice
    // form (true when saved); brought by the billing documents.
    using TEmitirNF = std::function<bool(const QString &contrato, QWidget *parent)>;
    static void SetEmitirNF(TEmitirNF emitir);
    // "Emitir Recibo": the focused entry's receipt, new or its own (true when saved).
    using TEmitirRecibo = std::function<bool(TDmFinanceiro &financeiro, QWidget *parent)>;
    static void SetEmitirRecibo(TEmitirRecibo emitir);
    // "Emitir Cheque": one check for the selected payables (the module filtered to them).
    using TEmitirCheque = std::function<bool(TDmFinanceiro &financeiro, QWidget *parent)>;
    static void SetEmitirCheque(TEmitirCheque emitir);
    // "Emitir Carta de Cobrança": the letter of the selected entries (the module filtered to them).
    using TEmitirCartaCobranca = std::function<void(TDmFinanceiro &financeiro, QWidget *parent)>;
    static void SetEmitirCartaCobranca(TEmitirCartaCobranca emitir);
    // "Consultar NF" (the invoices of the entry's contract) and "Enviar NF e boletos por e-mail"
    // (the entry's invoice, by its id), brought by the invoices.
    using TAcaoNF = std::function<void(const QString &valor, QWidget *parent)>;
    static void SetConsultarNF(TAcaoNF consultar);
    static void SetEnviarNFPorEmail(TAcaoNF enviar);

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    void situacaoAlterada();
    void dataAlterada();
    void atualizarMovimento();
    void preencherListas();
    void configurarGrade();
    static void abrirPorData(const QString &conta, const QDate &dia, const char *campo, const QString &evento);
    TDmFinanceiro *m_dm = nullptr;
    TDmContaEmpresa *m_contas = nullptr;
    TCategContaDM *m_categorias = nullptr;
    TDmFormaDePagamento *m_formas = nullptr;
    QString FContaAtiva;
    int FSituacaoAtiva = 0;
};
