/*
 * Money is worked out here on raw integers of ten-thousandths, widened to 128 bits where a
 * percentage multiplies an amount, so that the exact product is divided and rounded in one step.
 * The functions take values and keep nothing between calls, except for the process-wide seconds
 * count behind TPrecoMedio, which prices and labels both read. The two sums of ValorDoContrato
 * have the shape DescontoMedio takes. Row discounts and the dialog's percent also go through
 * DescontoMedio, and the dialog's final value through TotalComDesconto, so each formula exists
 * once.
 */
#include "ContratoRegras.h"

#include "core/Arredondamento.h"

#include "data/Field.h"

#include "base/Exceptions.h"

#include <atomic>
#include <cmath>

namespace {

// 128 bits: a value in ten-thousandths times a percentage in ten-thousandths.
__extension__ typedef __int128 ContratoInt128;

// Starts at 1, so until DefinirSegundos is called an average price is shown per single second.
// Atomic, because every caller in the process shares it.
std::atomic<int> contratoSegundosPrecoMedio{1};

// A percentage as an exact decimal of four places (12.5 is 125000 ten-thousandths).
ContratoInt128 contratoPercentualExato(double percentual)
{
    return TCurrency::fromDouble(percentual).raw();
}

// n ÷ d rounded half away from zero, in 128 bits.
ContratoInt128 contratoDividirArredondando(ContratoInt128 n, ContratoInt128 d)
{
    // The sign is set aside and the division done on magnitudes, so -2.5 becomes -3 just as 2.5
    // becomes 3. The divisor must not be zero; callers check that first.
    const bool negativo = (n < 0) != (d < 0);
    const ContratoInt128 an = n < 0 ? -n : n;
    const ContratoInt128 ad = d < 0 ? -d : d;
    ContratoInt128 q = an / ad;
    if ((an % ad) * 2 >= ad)
        ++q;
    return negativo ? -q : q;
}

} // namespace

TCurrency ContratoPercentualArredondado(TCurrency valor, double percentual)
{
    // valor.raw × pct.raw is in (1/10 000)² units, and the percent is per 100: one step to cents
    // (100 raw units), so 33.33 × 15 % = 4.9995 rounds to 5.00 and never through 4.99.
    const ContratoInt128 produto = ContratoInt128(valor.raw()) * contratoPercentualExato(percentual);
    // For 33.33 at 15 % the product is 333300 × 150000 = 49 995 000 000; divided by 100 000 000
    // that is 499.95, so 500 cents.
    const ContratoInt128 centavos = contratoDividirArredondando(produto, ContratoInt128(TCurrency::Scale) * 100 * 100);
    return TArredondamento::Executar(TCurrency::fromRaw(std::int64_t(centavos * 100)));
}

TCurrency TCalcularValorLiquido::Executar(double Comissao, TCurrency ValorBruto)
{
    // Only the commission is rounded, and the net is what remains, so the two add up to the gross
    // exactly.
    return ValorBruto - ContratoPercentualArredondado(ValorBruto, Comissao);
}

void TPrecoMedio::DefinirSegundos(int segundos)
{
    ORBENTA_ASSERT(segundos >= 1);
    contratoSegundosPrecoMedio = segundos;
}

int TPrecoMedio::Segundos()
{
    return contratoSegundosPrecoMedio;
}

TCurrency TPrecoMedio::Calcular(TCurrency precoMedioPorSegundo)
{
    return precoMedioPorSegundo * Segundos();
}

void TPrecoMedio::Calcular(const TField &PrecoMedioBase, TField &PrecoMedioCalculado)
{
    PrecoMedioCalculado.SetAsCurrency(Calcular(PrecoMedioBase.AsCurrency()));
}

QString TPrecoMedio::ObterDisplayLabel()
{
    ORBENTA_ASSERT(Segundos() >= 1);
    return QStringLiteral("Preço Médio (%1s)").arg(Segundos());
}

QString TPrecoMedio::ObterDisplayLabel(const QString &Complemento)
{
    ORBENTA_ASSERT(Segundos() >= 1);
    return QStringLiteral("Preço Médio %1 (%2s)").arg(Complemento).arg(Segundos());
}

namespace ContratoRegras {

TContratoValores ValorDoContrato(const std::vector<TContratoProdutoValor> &produtos, int unidadesPorSegundo)
{
    // Rows with and without time are summed apart because only the timed ones enter the average
    // price; both enter the contract's value.
    TCurrency comTempo;
    TCurrency semTempo;
    TContratoValores v;
    qint64 frames = 0;
    for (const TContratoProdutoValor &p : produtos) {
        if (p.tempoFrames != 0) {
            comTempo += p.precoTotal;
            frames += (p.quantidadeVendida + p.quantidadeBonificada) * p.tempoFrames;
        } else {
            semTempo += p.precoTotal;
        }
        // Bonus insertions are not sold at list price.
        v.valorTabela += p.precoTabela * p.quantidadeVendida;
    }
    v.valor = comTempo + semTempo;
    // Whole seconds only: 3 sold and 1 bonus insertion of 450 frames at 30 per second are 1800
    // frames, 60 seconds. Anything short of one second gives 0 and leaves the average price at
    // zero instead of dividing by it.
    const qint64 segundos = frames > 0 && unidadesPorSegundo > 0 ? frames / unidadesPorSegundo : 0;
    if (segundos > 0) {
        // Four decimals, half to even.
        const std::int64_t raw = comTempo.raw();
        std::int64_t q = raw / segundos;
        const std::int64_t r = raw % segundos;
        const std::int64_t dobro = 2 * (r < 0 ? -r : r);
        // 100.00 over 60 seconds is 1000000 ÷ 60 = 16666, remainder 40; twice 40 exceeds 60, so
        // the average is 1.6667. An exact half moves only an odd quotient. Division truncates
        // toward zero, hence the step away from it for negative amounts.
        if (dobro > segundos || (dobro == segundos && q % 2 != 0))
            q += raw < 0 ? -1 : 1;
        v.precoMedio = TCurrency::fromRaw(q);
    }
    return v;
}

TCurrency DescontoMedio(TCurrency valor, TCurrency valorTabela)
{
    if (valorTabela <= TCurrency())
        return TCurrency();
    // (valor ÷ tabela − 1) × 100 × −1 = (tabela − valor) × 100 ÷ tabela, in four decimals.
    const ContratoInt128 n = (ContratoInt128(valorTabela.raw()) - valor.raw()) * 100 * TCurrency::Scale;
    // List 100.00 sold at 80.00: 200000 × 100 × 10000 ÷ 1000000 = 200000 raw, which is 20.0000
    // percent. A sale above list comes out negative.
    return TCurrency::fromRaw(std::int64_t(contratoDividirArredondando(n, valorTabela.raw())));
}

std::optional<TCurrency> DescontoProduto(TCurrency precoUnitario, TCurrency precoTabela)
{
    // No value here means that no discount can be stated, which differs from a discount of 0.
    if (precoUnitario <= TCurrency() || precoTabela <= TCurrency())
        return std::nullopt;
    return DescontoMedio(precoUnitario, precoTabela);
}

std::optional<TCurrency> PrecoUnitarioDoTotal(TCurrency precoTotal, qint64 quantidadeVendida)
{
    if (precoTotal <= TCurrency() || quantidadeVendida <= 0)
        return std::nullopt;
    // Exact total ÷ quantity, rounded to cents once (89.991 ÷ 3 = 29.997 gives 30.00).
    const std::int64_t centavos = divRoundHalfAway(precoTotal.raw(), quantidadeVendida * 100);
    return TCurrency::fromRaw(centavos * 100);
}

TCurrency TotalComDesconto(TCurrency precoTabela, qint64 quantidadeVendida, double desconto)
{
    // discount = list × d ÷ 100; unit = list − discount; total = quantity × unit, kept to four
    // decimals.
    const ContratoInt128 unitario =
        ContratoInt128(precoTabela.raw()) * (100 * TCurrency::Scale - contratoPercentualExato(desconto));
    // The quantity multiplies before the one division, so a rounding error of the unit price is
    // never multiplied by it. List 10.00, 3 sold, 15 %: 100000 × 850000 × 3 ÷ 1000000 = 255000
    // raw, 25.50.
    const ContratoInt128 total = unitario * quantidadeVendida;
    return TCurrency::fromRaw(std::int64_t(contratoDividirArredondando(total, 100 * TCurrency::Scale)));
}

TCurrency ValorFinalDoDesconto(TCurrency valorTabela, std::optional<double> percentual)
{
    if (valorTabela <= TCurrency() || !percentual)
        return TCurrency();
    // The whole list value is treated as one row with a quantity of 1.
    return TotalComDesconto(valorTabela, 1, *percentual);
}

double DescontoDoValorFinal(TCurrency valorTabela, std::optional<TCurrency> valorFinal)
{
    if (!valorFinal || valorTabela <= TCurrency())
        return 0;
    return DescontoMedio(*valorFinal, valorTabela).toDouble();
}

qint64 AnosInteiros(TDateTime inicio, TDateTime fim)
{
    // Milliseconds between the two, over the milliseconds of a year of 365.25 days.
    const auto ms = [](TDateTime t) { return t.days() * TDateTime::MsPerDay + t.msOfDay(); };
    // The absolute difference makes the order of the two dates irrelevant. A span of 365 days
    // still counts 0 years, 366 days count 1.
    const qint64 diferenca = std::llabs(ms(fim) - ms(inicio));
    const qint64 ano = qint64(365.25 * double(TDateTime::MsPerDay));
    return diferenca / ano;
}

std::optional<TCurrency> ValorLiquidoDaParcela(const TParcelaValor &p)
{
    if (p.liquidada)
        return std::nullopt;
    // An invoiced instalment whose value is still zero passes on and gets one.
    if (p.faturada && !p.valor.isZero())
        return std::nullopt;
    // The commission comes off only when the contract invoices net and this instalment pays the
    // agency; otherwise the net equals the gross.
    if (p.faturarLiquido && p.comissionarAgencia)
        return TCalcularValorLiquido::Executar(p.comissaoAgencia, p.valorBruto);
    return p.valorBruto;
}

} // namespace ContratoRegras
