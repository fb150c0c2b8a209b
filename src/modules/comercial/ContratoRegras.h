#pragma once

// The money and period rules of an advertising contract, as values in and values out: the net
// value of an instalment, the average price shown per a configured number of seconds, the
// discount over a contract's products and the discount dialog's two-way coupling, the
// contract's value from its product rows and the five-year limit. The contract data module
// calls these on its fields; every amount is a TCurrency and every rounding to cents goes
// through TArredondamento.
//
//   TCalcularValorLiquido::Executar(15, TCurrency::parse("33.33"));   // 28.33
//   TPrecoMedio::DefinirSegundos(30);
//   TPrecoMedio::ObterDisplayLabel();                                 // "Preço Médio (30s)"

#include "base/Currency.h"
#include "base/DateTime.h"

#include <QString>

#include <optional>
#include <vector>

class TField;

class TCalcularValorLiquido
{
public:
    TCalcularValorLiquido() = delete;
    // ValorBruto less the commission (Comissao percent of it) rounded to cents.
    static TCurrency Executar(double Comissao, TCurrency ValorBruto);
};

// The part of a value a percentage takes, computed exactly and rounded to cents once.
TCurrency ContratoPercentualArredondado(TCurrency valor, double percentual);

class TPrecoMedio
{
public:
    TPrecoMedio() = delete;
    // The number of seconds average prices are shown for ("SegundosParaPrecoMedio"); below 1
    // is a programming error.
    static void DefinirSegundos(int segundos);
    static int Segundos();
    static TCurrency Calcular(TCurrency precoMedioPorSegundo);
    // Writes the first field's money value times the seconds into the second.
    static void Calcular(const TField &PrecoMedioBase, TField &PrecoMedioCalculado);
    static QString ObterDisplayLabel();
    static QString ObterDisplayLabel(const QString &Complemento);
};

// One product row as the contract's value sees it.
struct TContratoProdutoValor
{
    TCurrency precoTotal;
    TCurrency precoTabela;
    qint64 quantidadeVendida = 0;
    qint64 quantidadeBonificada = 0;
    qint64 tempoFrames = 0; // the product's TEMPO; 0: no time
};

struct TContratoValores
{
    TCurrency valor;
    TCurrency valorTabela;
    TCurrency precoMedio; // per second
};

namespace ContratoRegras {

// VALOR, VALOR_TABELA and PRECO_MEDIO of a contract from its product rows, at the given frames
// per second. Products without time count in VALOR only.
TContratoValores ValorDoContrato(const std::vector<TContratoProdutoValor> &produtos, int unidadesPorSegundo);

// The contract's average discount in percent (20.00 for a sale 20 % under list), 0 without a
// list value.
TCurrency DescontoMedio(TCurrency valor, TCurrency valorTabela);
// A product row's discount in percent; nothing unless both prices are above 0.
std::optional<TCurrency> DescontoProduto(TCurrency precoUnitario, TCurrency precoTabela);

// The unit price a total gives: total ÷ quantity rounded to cents; nothing unless both are
// above 0.
std::optional<TCurrency> PrecoUnitarioDoTotal(TCurrency precoTotal, qint64 quantidadeVendida);
// The total of a row discounted by `desconto` percent of its list price (four decimals).
TCurrency TotalComDesconto(TCurrency precoTabela, qint64 quantidadeVendida, double desconto);

// The discount dialog: the final value of a percent and the percent of a final value; 0
// without a list value (or an empty entry).
TCurrency ValorFinalDoDesconto(TCurrency valorTabela, std::optional<double> percentual);
double DescontoDoValorFinal(TCurrency valorTabela, std::optional<TCurrency> valorFinal);

// Whole years of 365.25 days between the two instants, fraction discarded.
qint64 AnosInteiros(TDateTime inicio, TDateTime fim);
inline constexpr int MaximoAnosContrato = 5;

// What the net value of an instalment becomes; nothing when it keeps its value (settled, or
// invoiced with a value).
struct TParcelaValor
{
    bool liquidada = false;
    bool faturada = false; // NF_ID set
    TCurrency valor;
    TCurrency valorBruto;
    bool faturarLiquido = false; // the contract's FATURAR_LIQUIDO "1"
    bool comissionarAgencia = true; // the instalment's COMISSIONAR_AGENCIA not "0"
    double comissaoAgencia = 0; // the contract's COMAGPERC
};
std::optional<TCurrency> ValorLiquidoDaParcela(const TParcelaValor &parcela);

} // namespace ContratoRegras
