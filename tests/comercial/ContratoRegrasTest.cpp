// The contract's money and period rules as values: net value, the discount over products and
// the discount dialog, the contract's value and average price, the five-year limit and the
// instalment guards.

#include "comercial/ContratoRegras.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// Amounts enter as decimal text, so an expected value such as 89.991 reaches TCurrency without
// passing through a binary double.
TCurrency ctrR(const char *texto)
{
    return TCurrency::parse(QString::fromLatin1(texto));
}

} // namespace

TEST(ContratoRegras, NetValueRoundsTheCommissionToCentsOnce)
{
    struct Caso
    {
        // The last row is the one that shows what is rounded. 12.5 % of 0.04 is 0.005, which
        // becomes 0.01 and leaves 0.03; rounding the net value instead would take 0.035 up to
        // 0.04.
        double comissao;
        const char *bruto, *liquido;
    } casos[] = {
        {20, "100.00", "80.00"}, {15, "33.33", "28.33"}, // 4.9995 rounds to 5.00
        {20, "33.33", "26.66"}, // 6.666 rounds to 6.67
        {0, "123.45", "123.45"}, {12.5, "0.04", "0.03"}, // 0.005 rounds away from zero
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TCalcularValorLiquido::Executar(c.comissao, ctrR(c.bruto)), ctrR(c.liquido))
            << c.comissao << " of " << c.bruto;
}

TEST(ContratoRegras, DiscountIsTakenFromTheListPriceAndTheUnitPriceFollowsTheTotal)
{
    struct Caso
    {
        const char *tabela;
        qint64 quantidade;
        double desconto;
        const char *total, *unitario;
    } casos[] = {
        {"100.00", 3, 10, "270.00", "90.00"},
        {"33.33", 3, 10, "89.991", "30.00"}, // 29.997 a spot
        {"50.00", 2, 0, "100.00", "50.00"},
    };
    for (const Caso &c : casos) {
        // The total keeps more than two decimals: 33.33 x 3 = 99.99, less 10 % = 89.991.
        const TCurrency total = ContratoRegras::TotalComDesconto(ctrR(c.tabela), c.quantidade, c.desconto);
        EXPECT_EQ(total, ctrR(c.total)) << c.tabela;
        // The unit price is the total divided by the quantity and then rounded to cents: 89.991 /
        // 3 = 29.997 becomes 30.00. Unit price times quantity (90.00) can therefore differ from
        // the total, which stays the figure to trust.
        EXPECT_EQ(ContratoRegras::PrecoUnitarioDoTotal(total, c.quantidade), ctrR(c.unitario)) << c.tabela;
    }
    // Twice 10 % is still 10 %: the second pass starts from the list price again.
    const TCurrency uma = ContratoRegras::TotalComDesconto(ctrR("100.00"), 3, 10);
    EXPECT_EQ(ContratoRegras::TotalComDesconto(ctrR("100.00"), 3, 10), uma);
    // A row sold 0 times gets a total of 0 and keeps its unit price.
    EXPECT_EQ(ContratoRegras::TotalComDesconto(ctrR("100.00"), 0, 10), TCurrency());
    // With a quantity of 0 there is nothing to divide by, so no value comes back at all, which a
    // caller can tell apart from a price of zero.
    EXPECT_FALSE(ContratoRegras::PrecoUnitarioDoTotal(TCurrency(), 0));
}

TEST(ContratoRegras, TheDiscountDialogCouplesPercentAndFinalValue)
{
    // (50 - 40) / 50 gives 20 %, and the next line goes the opposite way: 50 less 20 % is 40.
    EXPECT_DOUBLE_EQ(ContratoRegras::DescontoDoValorFinal(ctrR("50"), ctrR("40")), 20.0);
    EXPECT_EQ(ContratoRegras::ValorFinalDoDesconto(ctrR("50"), 20.0), ctrR("40"));
    EXPECT_EQ(ContratoRegras::ValorFinalDoDesconto(TCurrency(), 20.0), TCurrency()) << "no list value";
    EXPECT_EQ(ContratoRegras::ValorFinalDoDesconto(ctrR("50"), std::nullopt), TCurrency()) << "empty percent";
    // A final value not yet typed reads as no discount, not as a discount of 100 %.
    EXPECT_DOUBLE_EQ(ContratoRegras::DescontoDoValorFinal(ctrR("50"), std::nullopt), 0.0);
    EXPECT_EQ(ContratoRegras::DescontoMedio(ctrR("80"), ctrR("100")), ctrR("20"));
    EXPECT_EQ(ContratoRegras::DescontoMedio(ctrR("80"), TCurrency()), TCurrency());
    EXPECT_EQ(ContratoRegras::DescontoProduto(ctrR("90"), ctrR("100")), ctrR("10"));
    EXPECT_FALSE(ContratoRegras::DescontoProduto(TCurrency(), ctrR("100")));
}

TEST(ContratoRegras, AveragePriceCountsOnlyTimedProductsAndIsShownPerTheConfiguredSeconds)
{
    // 30 frames a second; a 30 s product sold 3 + 1 bonus, and a product without time.
    const std::vector<TContratoProdutoValor> produtos = {
        {ctrR("300.00"), ctrR("100.00"), 3, 1, 900},
        {ctrR("50.00"), ctrR("50.00"), 1, 0, 0},
    };
    // The bonus counts as air time but not as a sale. The first product airs (3 + 1) x 900 / 30 =
    // 120 s and brings 300.00, so the average is 2.50. The second has no time, so its 50.00 enters
    // the contract's value but stays out of the average.
    const TContratoValores v = ContratoRegras::ValorDoContrato(produtos, 30);
    EXPECT_EQ(v.valor, ctrR("350.00"));
    EXPECT_EQ(v.valorTabela, ctrR("350.00")) << "bonus quantities are not sold at list price";
    EXPECT_EQ(v.precoMedio, ctrR("2.50")) << "300.00 over 120 s";
    // When no product has time the divisor would be 0; the average is then zero.
    EXPECT_EQ(ContratoRegras::ValorDoContrato({{ctrR("50"), ctrR("50"), 1, 0, 0}}, 30).precoMedio, TCurrency());
    // Four decimals, half to even: 1.00005 per second stays 1.0000, 1.00015 becomes 1.0002.
    EXPECT_EQ(ContratoRegras::ValorDoContrato({{ctrR("200.01"), {}, 1, 0, 200 * 30}}, 30).precoMedio, ctrR("1.0000"));
    EXPECT_EQ(ContratoRegras::ValorDoContrato({{ctrR("200.03"), {}, 1, 0, 200 * 30}}, 30).precoMedio, ctrR("1.0002"));

    TPrecoMedio::DefinirSegundos(30);
    // The stored average is per second and is multiplied for display: 2.50 x 30 = 75.00.
    EXPECT_EQ(TPrecoMedio::Calcular(ctrR("2.50")), ctrR("75.00"));
    EXPECT_EQ(TPrecoMedio::ObterDisplayLabel(), QStringLiteral("Preço Médio (30s)"));
    EXPECT_EQ(TPrecoMedio::ObterDisplayLabel(QStringLiteral("Vendido")), QStringLiteral("Preço Médio Vendido (30s)"));
    // The seconds are shared by the whole process, so the test sets them back to 1 for whatever
    // runs next.
    TPrecoMedio::DefinirSegundos(1);
}

TEST(ContratoRegras, FiveWholeYearsOf365AndAQuarterDays)
{
    const auto anos = [](QDate a, QDate b) {
        return ContratoRegras::AnosInteiros(TDateTime::fromDate(a), TDateTime::fromDate(b));
    };
    // Six years are 6 x 365.25 = 2191.5 days, so the step from 5 to 6 falls between these two
    // dates. The quotient is cut, not rounded: 2191 / 365.25 is about 5.9986 and still counts as
    // 5.
    EXPECT_EQ(anos(QDate(2020, 1, 1), QDate(2025, 12, 31)), 5) << "2191 days";
    EXPECT_EQ(anos(QDate(2020, 1, 1), QDate(2026, 1, 1)), 6) << "2192 days";
    EXPECT_EQ(anos(QDate(2026, 1, 1), QDate(2020, 1, 1)), 6) << "the difference is absolute";
}

TEST(ContratoRegras, InstalmentsSettledOrInvoicedKeepTheirValue)
{
    using ContratoRegras::TParcelaValor;
    // Gross value and commission are fixed at 100.00 and 20 %, so a result of 80.00 means the
    // commission was taken off and 100.00 means it was not.
    const auto parcela = [](bool liquidada, bool faturada, const char *valor, bool liquido, bool comissionar) {
        TParcelaValor p;
        p.liquidada = liquidada;
        p.faturada = faturada;
        p.valor = ctrR(valor);
        p.valorBruto = ctrR("100.00");
        p.faturarLiquido = liquido;
        p.comissionarAgencia = comissionar;
        p.comissaoAgencia = 20;
        return p;
    };
    // No value coming back means that the instalment keeps the one it has.
    EXPECT_FALSE(ContratoRegras::ValorLiquidoDaParcela(parcela(true, false, "100", true, true))) << "settled";
    EXPECT_FALSE(ContratoRegras::ValorLiquidoDaParcela(parcela(false, true, "100", true, true))) << "invoiced";
    // The invoiced flag protects an amount other than zero; an invoiced instalment still at 0 is
    // calculated as usual.
    EXPECT_EQ(ContratoRegras::ValorLiquidoDaParcela(parcela(false, true, "0", true, true)), ctrR("80.00"))
        << "invoiced at 0";
    EXPECT_EQ(ContratoRegras::ValorLiquidoDaParcela(parcela(false, false, "100", true, true)), ctrR("80.00"));
    // The value is worked out again from the gross one, so an earlier net 80 goes back to 100.00.
    EXPECT_EQ(ContratoRegras::ValorLiquidoDaParcela(parcela(false, false, "80", false, true)), ctrR("100.00"))
        << "gross billing";
    EXPECT_EQ(ContratoRegras::ValorLiquidoDaParcela(parcela(false, false, "80", true, false)), ctrR("100.00"))
        << "category without agency commission";
}
