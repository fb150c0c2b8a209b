#pragma once

// TContratoDM is the data module of an advertising contract ("Contrato de Veiculação"): the
// contract, its products, attachments, titles (insertion orders) with their materials and
// programming, its instalments (the receivable entries of an owned finance module in contract
// mode) and the read-only views the contract, title and schedule screens read. Every rule that
// must hold before a contract is stored runs in the contract's before-post, in its order: the
// right, the period and its five-year limit, the commission pairs, the contact pair, the net
// values of the instalments, products against instalments, the question about programming
// outside a shorter period, and the instalments' client and issue date.
//
//   TContratoDM dm;
//   dm.cdsContratos->Append();                 // number from the server, today, net billing
//   ...
//   dm.Gravar();                               // contract, products, attachments, instalments in one call

#include "financeiro/FinanceiroData.h"

#include "core/CustomDM.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <memory>

namespace ContratoDireitos {
inline constexpr int ConsultarParcelas = 10; // "Comercial - Consultar Parcelas dos Contratos"
inline constexpr int AlterarBonificada = 87; // "Comercial - Alterar Quantidade de Inserções Bonificada"
inline constexpr int AlterarContratos = 89; // "Comercial / Financeiro - Alterar Contratos"
inline constexpr int AlterarCompensada = 92; // "Comercial - Alterar Quantidade de Inserções Compensada"
} // namespace ContratoDireitos

class TContratoDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TContratoDM(QObject *owner = nullptr);
    ~TContratoDM() override;

    TQueryDataSet *cdsContratos = nullptr;
    TQueryDataSet *cdsContratosProdutos = nullptr;
    TQueryDataSet *cdsContratosAnexos = nullptr;
    TQueryDataSet *cdsTitulos = nullptr;
    TQueryDataSet *cdsTituloMateriais = nullptr;
    TQueryDataSet *cdsTituloProgramacao = nullptr;
    TQueryDataSet *cdsTitulosProgramar = nullptr;
    TQueryDataSet *cdsTitulosNaoProgramados = nullptr;
    TQueryDataSet *cdsTitulosLookup = nullptr;
    TQueryDataSet *cdsContratosPorMes = nullptr;
    TQueryDataSet *cdsDistribuicaoMes = nullptr;
    TQueryDataSet *cdsDistribuicaoDia = nullptr;
    TQueryDataSet *cdsComprovanteDeIrradiacao = nullptr;
    TQueryDataSet *cdsPrevisaoDeIrradiacao = nullptr;
    TQueryDataSet *cdsDistribuicoesForaDoPeriodoDoContrato = nullptr;
    TQueryDataSet *cdsFormatosContrato = nullptr;

    // The owned finance module whose cdsLanc holds the contract's instalments.
    TDmFinanceiro &Vencimentos() { return *FVencimentos; }
    TQueryDataSet &cdsLanc() { return *FVencimentos->cdsLanc; }

    // Asked before the programming outside a shorter period is dropped; false aborts the post
    // silently. Without one, the programming goes.
    void SetPerguntaSobreProgramacaoForaDoPeriodo(std::function<bool()> pergunta)
    {
        FPerguntaSobreProgramacaoForaDoPeriodo = std::move(pergunta);
    }

    void AbrirTitulosProgramar(TDateTime Data);
    // The aired insertions of the current contract on the days of a period (whole days).
    void AbrirComprovanteDeIrradiacaoPorPeriodo(const QDate &DataInicio, const QDate &DataFim);
    // The scheduled insertions of a contract on the days of a period, or of one title.
    void AbrirPrevisaoDeIrradiacaoPorContratoComPeriodo(const QString &Contrato, const QDate &DataInicio,
                                                        const QDate &DataFim);
    void AbrirPrevisaoDeIrradiacaoPorTitulo(const QString &Titulo);
    // Contracts per emission month of the listed companies (those the user may work in).
    void AbrirContratosPorMes(const QStringList &Empresas, const QDate &DataInicio, const QDate &DataFim);
    // The contract's distribution day by day and month by month (the contract report's).
    void CarregarDistribuicao();
    // The days of the current month row's title, every day of its months listed (days without
    // programming with quantity 0); runs after each scroll of cdsDistribuicaoMes.
    void CompletarDistribuicao();
    void CarregarVencimentos();
    void DuplicarProduto();
    void ExcluirPreenchimentoRapidoNoFuturo();
    bool ExecutarRodizioTitulo() const;
    void LimparExecutarRodizioTitulo() { FExecutarRodizioTitulo = false; }
    // A day of the title was changed by hand: the rotation runs at the next chance.
    void MarcarRodizioTitulo() { FExecutarRodizioTitulo = true; }
    // Links every material of the materials data set (cdsTextos) to the current title, each
    // once; a material of another format stops the run. The links are applied at once.
    void AdicionarTodosMateriaisAoTitulo(TQueryDataSet &cdsTextos);
    void AdicionarUnicoMaterialAoTitulo(TQueryDataSet &cdsTextos, int AQuantidade);
    // Unlinks the title's material rows of those keys (the materials stay in the register);
    // applied at once, a refusal reloads the links and raises the server's message.
    void RemoverMateriaisDoTitulo(const QStringList &chaves);

    // VALOR, VALOR_TABELA and PRECO_MEDIO of the contract from its product rows.
    void AtualizarValorContrato();
    // The net value rule on the current instalment.
    void CalcularValorLiquidoDaParcela();
    void OnCalcularValorLiquidoDaParcela(TDataSet &dataSet);

    // Stores the contract with its products, attachments, instalments and pending titles in
    // one call; returns the number of refused records.
    int Gravar();
    // The attachment store's key of the current contract's files, from the server (which gives
    // it only to a user entitled to it); never stored or logged here.
    QString ChaveAnexos();

    // The product's time in frames for the contract's average price; the default reads the
    // products of the company from the server on first use.
    std::function<qint64(const QString &produtoId)> TempoDoProduto;

    void OpenLookups() override;

private:
    // Choosing a client copies its names, tax id and seller ("dspContratoCliente"); a new title
    // takes its branches.
    void clienteAlterado(TField &cliente);
    // The client's row ("dspContratoCliente"), fetched when asked or when another client is
    // loaded; null when the server has none.
    TDataSet *clienteDoContrato(const QString &id, bool buscarDeNovo);
    std::unique_ptr<TQueryDataSet> FCliente;
    void criarContratos();
    void criarProdutos();
    void criarAnexos();
    void criarTitulos();
    void criarTituloMateriais();
    void criarProgramacao();
    void criarConsultas();
    void criarIrradiacao();

    void contratoBeforePost(TDataSet &ds);
    void contratoNewRecord(TDataSet &ds);
    void contratoCalcFields(TDataSet &ds);
    void produtoBeforePost(TDataSet &ds);
    void produtoCalcFields(TDataSet &ds);
    void tituloNewRecord(TDataSet &ds);
    void materialBeforePost(TDataSet &ds);

    void RecalcularValorLiquidoDasParcelasQuandoAlterarComissionamentoDaAgencia();
    void ValidarValorDosVencimentos();
    void VerificarProgramacaoForaDoPeriodo();
    void AtualizarLancamentos();
    void garantirVencimentos();
    qint64 tempoDoProdutoNoServidor(const QString &produtoId);
    TQueryDataSet *produtoNoServidor(const QString &produtoId);
    void produtoAlterado(TField &produto);
    void contatoAlterado(TField &contato, const char *campoComissao);
    void aplicarMateriaisDoTitulo(const QString &posicionarEm);
    void verificarFormatoDoMaterial(TQueryDataSet &cdsTextos);

    std::unique_ptr<TDmFinanceiro> FVencimentos;
    std::unique_ptr<TQueryDataSet> FProdutos;
    // The contacts' commissions, read when a contact is first chosen.
    std::unique_ptr<TQueryDataSet> FContatos;
    bool FExecutarRodizioTitulo = false;
    std::function<bool()> FPerguntaSobreProgramacaoForaDoPeriodo;
    bool m_acoplandoPrecos = false;
};
