#pragma once

// The export to Sapiens: payable or receivable entries of a period in one of four export types,
// one file per export. Unlike the other accounting exports the client decides the accounts of
// each entry from its category, its bank account and the settings; a settlement with interest
// or discount becomes three balanced lines, and lines on an account beginning with 3 are
// followed by the entry's cost-centre shares. Every export carries a batch number drawn from
// the server's generator "SAPIENS_GEN".
//
//   TSapiensConfig config;                 // settings, export date, batch number
//   const QStringList linhas = Sapiens::Gerar(teContasPagarBaixa, config, excecoes, lancamentos);
//   Sapiens::NomeArquivo(teContasPagarBaixa, config);   // "Cont_CaCPBa_20240131_00101_000042.txt"

#include "core/CustomDM.h"

#include "base/Currency.h"
#include "base/DateTime.h"

#include <QDate>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

enum TTipoExportacao {
    teNenhum = -1,
    teContasPagarEmissao = 0,
    teContasPagarBaixa = 1,
    teContasReceberEmissao = 2,
    teContasReceberBaixa = 3,
};

struct TSapiensRateio
{
    QString CentroCusto;
    QString CodigoIntegracao;
    TCurrency Valor;
    // Of the entry's value, 100 = the whole entry.
    TCurrency Percentual;
};

struct TSapiensLancamento
{
    QString Movimento; // "C" receivable, "D" payable
    int Numero = 0;
    QDate Emissao;
    QDate NfEmissao;
    QDate Liquidado;
    TCurrency Valor;
    TCurrency ValorFinal;
    QString CategoriaId;
    std::optional<int> CategoriaContabilConta;
    std::optional<int> CategoriaHistoricoPadrao;
    std::optional<int> ContaContabilConta;
    QString CategoriaTipo; // "T": transfer
    QString DocumentoFiscal;
    QString ChequeNumero;
    QString PessoaRazaoSocial;
    // In cost-centre order.
    std::vector<TSapiensRateio> Rateios;
};

struct TSapiensConfig
{
    int Empresa = 0;
    int Filial = 0;
    int ContaCliente = 0;
    int ContaClienteDesconto = 0;
    int ContaClienteJuro = 0;
    int ContaFornecedor = 0;
    int ContaFornecedorDesconto = 0;
    int ContaFornecedorJuro = 0;
    QDateTime DataExportacao;
    int Lote = 0;
};

namespace Sapiens {

inline constexpr int TamanhoLinhaLancamento = 306;
inline constexpr int TamanhoLinhaRateio = 35;

// The type's combo text, movement, date field and file prefix.
QString TextoTipo(TTipoExportacao tipo);
QString MovimentoTipo(TTipoExportacao tipo);
QString CampoDataTipo(TTipoExportacao tipo);
QString PrefixoTipo(TTipoExportacao tipo);
bool TipoBaixa(TTipoExportacao tipo);

struct TContas
{
    int Debito = 0;
    int Credito = 0;
};
// The entry's debit and credit accounts for the type; an excepted category (payable
// settlements) is debited to its own account.
TContas Contas(TTipoExportacao tipo, const TSapiensConfig &config, const TSapiensLancamento &lancamento,
               bool categoriaExcecao);

// Every entry in the list's order: bank account, category account and history code filled,
// a cost centre where an account begins with 3, each share's integration code.
void ValidarRegistros(TTipoExportacao tipo, const TSapiensConfig &config, const QSet<QString> &excecoes,
                      const std::vector<TSapiensLancamento> &lancamentos);
// The lines of every entry after validating all of them. The shares are adjusted on copies:
// the entries handed in stay as they are.
QStringList Gerar(TTipoExportacao tipo, const TSapiensConfig &config, const QSet<QString> &excecoes,
                  const std::vector<TSapiensLancamento> &lancamentos);
// The same as the file's bytes: Windows-1252, CR LF after every line.
QByteArray GerarArquivo(TTipoExportacao tipo, const TSapiensConfig &config, const QSet<QString> &excecoes,
                        const std::vector<TSapiensLancamento> &lancamentos);
// Empty for a type outside the four.
QString NomeArquivo(TTipoExportacao tipo, const TSapiensConfig &config);

} // namespace Sapiens

class TDmSapiens : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmSapiens(QObject *owner = nullptr);

    TQueryDataSet *cdsLancamentos = nullptr;
    TQueryDataSet *cdsRateio = nullptr;
    TQueryDataSet *cdsCategoriaExcecao = nullptr;

    TSapiensConfig Config;

    void OpenLookups() override;
    // The entries of the type in the period (the excepted categories left out of payable issues),
    // then the shares of all of them.
    void Abrir(const QDate &DataInicio, const QDate &DataFim, TTipoExportacao TipoExportacao);
    TTipoExportacao Tipo() const { return m_tipo; }
    QSet<QString> Excecoes() const;
    // The records of cdsLancamentos from the first, in its current order and filter, with their
    // shares: the fields the type's lines and checks read (its own date only, the check number
    // for payable settlements, the category where there are exceptions).
    std::vector<TSapiensLancamento> Registros() const;
    void ValidarRegistros();
    // Requires a batch number; clears Arquivo and fills it.
    void Exportar(QStringList &Arquivo);
    // The same as the bytes of the file (what the screen saves).
    QByteArray ExportarArquivo();
    QString NomeArquivo() const { return Sapiens::NomeArquivo(m_tipo, Config); }
    // Reads the eight settings into Config.
    void CarregarConfiguracoes();
    // The next number of the server's generator "SAPIENS_GEN": never the same twice, also for
    // exports running at the same time; a number taken for a failed export is not given back.
    int ProximoLote();
    // Where ProximoLote asks: the program's connection unless a test points it elsewhere.
    using TFonteLote = std::function<int()>;
    static TFonteLote &FonteLote();

private:
    void calcularContas(TDataSet &ds);

    TTipoExportacao m_tipo = teNenhum;
    QSet<QString> m_excecoes;
};

// The Sapiens settings, registered once at start-up: eight per company (default 0) and the
// last folder per user.
void RegistrarParametrosSapiens();
