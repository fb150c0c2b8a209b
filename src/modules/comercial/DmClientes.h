#pragma once

// The data modules of the persons register and of what contracts are priced from:
// TClienteDM (clients, agencies and suppliers with their contact people), TContatoDM (the
// station's sales contacts with their monthly targets), TProdutoDM (products and their items),
// TTabelaPrecoDM and TDmTabelaPrecoItem (price lists and their prices). Each checks its right
// before a post or delete; the server checks the same rights again.
//
//   TClienteDM dm;
//   dm.OpenLookups();                 // cities, then the persons
//   dm.Filtrar("jose silva");         // the typed search of the person lookups
//   dm.PreencherEnderecoComCEP();     // street, district and city of the CEP

#include "ClienteRegras.h"

#include "core/CustomDM.h"

#include "base/Currency.h"

#include <QDate>

class TCidadeComercialDM;
class TDMFormato;

namespace ClienteDireitos {
inline constexpr int AlterarPessoas = 17; // "Comercial / Financeiro - Alterar Pessoas"
inline constexpr int AlterarContatos = 60; // "Comercial / Financeiro - Alterar Contatos"
inline constexpr int AlterarTabelasPrecos = 66; // "Comercial - Alterar Tabelas de Preços"
inline constexpr int AlterarProdutos = 67; // "Comercial - Alterar Produtos"
} // namespace ClienteDireitos

// What the persons consult filters on, as its widgets hold it: empty ids and dates filter
// nothing; `tipo` 1 agencies only, 2 clients only, else both.
struct TClienteFiltros
{
    QString contato{};
    QString situacao{};
    QString ramo{};
    QString cidade{};
    int tipo = 0;
    bool contratosAtivos = false;
    QDate aniversarioDe{};
    QDate aniversarioAte{};
};

class TClienteDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TClienteDM(QObject *owner = nullptr);

    TQueryDataSet *cdsClientes = nullptr;
    TQueryDataSet *cdsContatosClientes = nullptr;
    TCidadeComercialDM *Cidades() const { return m_cidades; }

    // The typed search over the loaded persons (see TFiltroPessoa); an empty text shows all.
    void Filtrar(const QString &descricao);
    const TFiltroPessoa &FiltroAtual() const { return m_filtro; }

    // Consult conditions: the server's named conditions and the branch group.
    void AddConditionalAniversariantes(const QDate &inicio, const QDate &fim);
    void AddConditionalContratoAtivo();
    void AddConditionalPorRamoAtividade(const QString &ramoId);
    void AddConditionalPorCidade(const QString &cidadeId);
    // The consult's filters as conditions of cdsClientes; a birthday period over two years is
    // refused with "Período inválido! O ano das datas deve ser o mesmo.".
    void AplicarFiltros(const TClienteFiltros &filtros);

    void CopiarEnderecoCobranca();
    void PreencherEnderecoComCEP();
    void PreencherEnderecoCobrancaComCEP();
    void ValidarEnderecoCobranca();

    void OpenLookups() override;
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupPadrao; }

    // The lookup fields a person combo searches and shows.
    static QStringList CamposLookup();

private:
    void preencherComCep(const char *cep, const char *endereco, const char *bairro, const char *cidade,
                         const char *cidadeNome);

    TCidadeComercialDM *m_cidades = nullptr;
    TFiltroPessoa m_filtro;
    TLookupItemPadrao m_lookupPadrao;
};

class TContatoDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TContatoDM(QObject *owner = nullptr);

    TQueryDataSet *cdsContatos = nullptr;
    TQueryDataSet *cdsMetas = nullptr;
    TClienteDM *Pessoas() const { return m_pessoas; }

    void CarregarMetas();
    void OpenLookups() override;
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupPadrao; }

    // "P" "Proporcional à Meta", "C" "Por Contrato", "F" "Fixa".
    static QString DescricaoTipoComissao(const QString &tipo);
    static const QString MensagemContatoCadastrado; // "Contato já foi cadastrado"
    static const QString MensagemMetaCadastrada; // "Meta já foi cadastrada para este mês/ano"

private:
    TClienteDM *m_pessoas = nullptr;
    TLookupItemPadrao m_lookupPadrao;
};

class TProdutoDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TProdutoDM(QObject *owner = nullptr);

    TQueryDataSet *cdsProdutos = nullptr;
    TQueryDataSet *cdsProdutosItem = nullptr;
    // Sales per product of a period (the finance dashboard's): NOME, VALOR_TOTAL, PRECO_MEDIO,
    // PRECO_MEDIO_POR_SEGUNDO (calculated), TEMPO, QUANTIDADE_VENDIDA, QUANTIDADE_BONIFICADA.
    TQueryDataSet *cdsVendasPorProduto = nullptr;

    // The products billed by those companies (at least one) sold in contracts dated in the
    // period, both days included.
    void AbrirVendasPorProduto(const QStringList &empresas, const QDate &dataInicio, const QDate &dataFim);
    // The unit price over the product's time in seconds (exact in frames); 0 without a time.
    static TCurrency PrecoMedioPorSegundo(TCurrency precoMedio, std::int64_t tempoFrames);

    // The product's TEMPO from its items and the formats' times ("Registro não encontrado: x"
    // for an item whose format is missing).
    void AtualizarTempo();
    void CarregarItens();
    void OpenLookups() override;
    void CompanyChanged(bool &Destroy) override;

    // The formats module the items' times come from (set by tests and the forms).
    TDMFormato *Formatos();

private:
    TDMFormato *m_formatos = nullptr;
};

class TDmTabelaPrecoItem : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmTabelaPrecoItem(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;

    // Only the items of that list, any earlier filter replaced.
    void FiltrarItens(const QString &tabelaPrecoId);
    void OpenLookups() override;
};

class TTabelaPrecoDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TTabelaPrecoDM(QObject *owner = nullptr);

    TQueryDataSet *cdsTabelaPreco = nullptr;
    TDmTabelaPrecoItem *Itens() const { return m_itens; }

    void OpenLookups() override;
    void CompanyChanged(bool &Destroy) override;

private:
    TDmTabelaPrecoItem *m_itens = nullptr;
};
