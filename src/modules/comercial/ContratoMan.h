#pragma once

// TFormContratoMan ("Contrato de Veiculação") edits one advertising contract over a
// TContratoDM: its details, products, instalments, titles with the balance of contracted
// against programmed insertions, the forecast and the proof of broadcast with their prints,
// and its attachments. The contract and its products, instalments and attachments are saved
// together; titles are applied at once, so "Distribuição" first saves the contract.
//
//   auto *form = new TFormContratoMan(nullptr);
//   form->SetDataModule(contratoDM);
//   form->Editar(contratoId);

#include "ContratoConsultaFiltro.h"

#include "ui/forms/BaseEditDx.h"

#include <QSet>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QDateEdit;
class QPlainTextEdit;
class QTableView;
class QToolButton;
class TAnexosFrame;
class TContratoDM;
class TDataSetModel;
class TDmSaldoInsercoes;
class TFrameLookupV2;
class TFramePessoa;
class TPeriodoFrame;
class TFormRenegociacaoMan;

class TFormContratoMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormContratoMan(QWidget *owner = nullptr, bool destruirAoFechar = true);
    ~TFormContratoMan() override;

    // The overdue and protested counts of a client (the finance side's); none by default.
    using TContagemAtrasos = std::function<std::pair<int, int>(const QString &clienteId)>;
    static void SetContagemAtrasos(TContagemAtrasos contagem);
    // Opens the title form on a title (empty: a new one); true when it was saved.
    using TAbrirTitulo = std::function<bool(QWidget *owner, TContratoDM &dm, const QString &tituloId)>;
    static void SetAbrirTitulo(TAbrirTitulo abrir);
    // Opens the material edit form on a material; true when it was saved. Empty: the form.
    using TAbrirMaterial = std::function<bool(QWidget *owner, const QString &materialId)>;
    static void SetAbrirMaterial(TAbrirMaterial abrir);

    void SetDataModule(TCustomDM *value) override;
    void Validar() override;
    void SalvarAlteracoes() override;
    TContratoDM *ContratoDM() const;

    // Details.
    QLabel *LabelEmpresa = nullptr;
    QLineEdit *EditNumero = nullptr;
    QLineEdit *EditPI = nullptr;
    TFramePessoa *FrameCliente = nullptr;
    QLabel *LabelNotificacao = nullptr;
    // The red notice of the "Irradiação" page while duplicated materials are allowed.
    QLabel *LabelAvisoDuplicado = nullptr;
    TFrameLookupV2 *FrameContato1 = nullptr;
    QLineEdit *EditComissao = nullptr;
    TFrameLookupV2 *FrameContato2 = nullptr;
    QLineEdit *EditComissao2 = nullptr;
    TFramePessoa *FrameRepresentante = nullptr;
    QLineEdit *EditComissaoRepresentante = nullptr;
    TFramePessoa *FrameGerente = nullptr;
    QLineEdit *EditComissaoGerente = nullptr;
    QDateEdit *EditDataI = nullptr;
    QDateEdit *EditDataF = nullptr;
    QPlainTextEdit *MemoDescricao = nullptr;
    QDateEdit *EditEmissao = nullptr;
    QPlainTextEdit *MemoObservacoes = nullptr;
    TFramePessoa *FrameAgencia = nullptr;
    QLineEdit *EditComissaoAgencia = nullptr;
    QComboBox *ComboFaturar = nullptr;

    QWidget *TabProdutos = nullptr;
    QWidget *TabVencimentos = nullptr;
    QWidget *TabDistribuicao = nullptr;
    QWidget *TabHorarios = nullptr;
    QWidget *TabIrradiacao = nullptr;
    QWidget *TabAnexos = nullptr;
    QTableView *GridProdutos = nullptr;
    QTableView *GridVencimentos = nullptr;
    QTableView *GridTitulos = nullptr;
    QTableView *GridSaldo = nullptr;
    QTableView *GridPrevisao = nullptr;
    QTableView *GridComprovante = nullptr;
    TPeriodoFrame *PeriodoPrevisao = nullptr;
    TPeriodoFrame *PeriodoComprovante = nullptr;
    TAnexosFrame *FrameAnexos = nullptr;
    QToolButton *ButtonImprimir = nullptr;

    QAction *ActionNovoProduto = nullptr, *ActionEditarProduto = nullptr, *ActionExcluirProduto = nullptr,
            *ActionDesconto = nullptr;
    QAction *ActionNovoVencimento = nullptr, *ActionEditarVencimento = nullptr, *ActionExcluirVencimento = nullptr,
            *ActionRenegociar = nullptr;
    QAction *ActionNovoTitulo = nullptr, *ActionEditarTitulo = nullptr, *ActionExcluirTitulo = nullptr;
    QAction *ActionPrevisao = nullptr, *ActionPesquisarPrevisao = nullptr;
    QAction *ActionComprovante = nullptr, *ActionAbrirMaterial = nullptr, *ActionPesquisarComprovante = nullptr;
    QAction *ActionImprimir = nullptr, *ActionConfigurar = nullptr;

    // The page actions, callable from tests as the buttons are.
    void PesquisarPrevisao();
    void PesquisarComprovante();
    void ImprimirIrradiacao(bool previsao);
    // The record numbers the forecast or proof print covers: the grid's selected rows, every
    // row (empty) when none is selected.
    QSet<int> LinhasParaImprimir(bool previsao) const;
    void ImprimirContrato();
    void ExcluirTitulo();
    void EditarTitulo(bool novo);
    // The product row form, on a new row or the current one (pending until the contract saves).
    void EditarProduto(bool novo);
    // The instalments: the form "Vencimento" on a new or the current one (pending until the
    // contract is saved), the soft delete of the selected ones, their renegotiation.
    void EditarVencimento(bool novo);
    void ExcluirVencimentos();
    void RenegociarVencimentos();
    // The keys of the instalments selected in the grid (the current one when none is).
    QStringList VencimentosSelecionados() const;
    // Shows the renegotiation dialog; true on OK (tests answer it).
    using TMostrarRenegociacao = std::function<bool(TFormRenegociacaoMan &form)>;
    static void SetMostrarRenegociacao(TMostrarRenegociacao mostrar);
    // "Abrir Material": the material of the current proof row (or forecast row); the proof is
    // searched again when the material was saved.
    void AbrirMaterial(bool previsao = false);
    // The question given to the data module before programming outside a shorter period goes.
    static bool PerguntaSobreProgramacaoForaDoPeriodo();
    // The client notification line, from the counts of the client's overdue titles.
    void AtualizarNotificacaoCliente();
    // A click on a notification of overdue or protested titles lists them per company.
    void MostrarTitulosEmAtraso();

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void criarDetalhes();
    void criarPaginas();
    void paginaMostrada(int index);
    void atualizarAcoes();
    void atualizarSaldo();
    void validarPeriodo(const TPeriodoFrame &periodo) const;
    void configurarAnexos();
    TDmSaldoInsercoes *m_saldo = nullptr;
    bool m_anexosConfigurados = false;
    bool m_notificacaoClicavel = false;
    int m_paginaAnterior = 0;
    bool m_voltandoPagina = false;
};
