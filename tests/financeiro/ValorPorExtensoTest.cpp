// The amount in words of receipts and checks: lower case, between parentheses, empty for zero,
// with the joining "e" and the "de" of round millions where Portuguese puts them.

#include "financeiro/ValorPorExtenso.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: an amount as TCurrency::parse reads it, and the words expected for it,
// where "" means that nothing is written at all.
struct TCasoExtenso
{
    const char *valor;
    const char *texto;
};

} // namespace

TEST(ValorPorExtensoTest, TheAmountsOfTheTableInWords)
{
    // The rows sit on both sides of each change of wording: 100 is "cem" but 101 is "cento e um",
    // 1100 takes an "e" before its hundreds but 1250 does not, and 1000000 takes "de" while
    // 1200000 does not. "0.001", less than one centavo, must come out as empty as zero.
    const TCasoExtenso casos[] = {
        {"0", ""},
        {"0.001", ""},
        {"0.01", "(um centavo)"},
        {"0.50", "(cinquenta centavos)"},
        {"1", "(um real)"},
        {"1.01", "(um real e um centavo)"},
        {"2", "(dois reais)"},
        {"15", "(quinze reais)"},
        {"21", "(vinte e um reais)"},
        {"100", "(cem reais)"},
        {"101", "(cento e um reais)"},
        {"119.99", "(cento e dezenove reais e noventa e nove centavos)"},
        {"999", "(novecentos e noventa e nove reais)"},
        {"1000", "(mil reais)"},
        {"1001", "(mil e um reais)"},
        {"1100", "(mil e cem reais)"},
        {"1250", "(mil duzentos e cinquenta reais)"},
        {"1500.50", "(mil e quinhentos reais e cinquenta centavos)"},
        {"2000", "(dois mil reais)"},
        {"21345.67", "(vinte e um mil trezentos e quarenta e cinco reais e sessenta e sete centavos)"},
        {"100000", "(cem mil reais)"},
        {"1000000", "(um milhão de reais)"},
        {"1000001", "(um milhão e um reais)"},
        {"1200000", "(um milhão e duzentos mil reais)"},
        {"2000000.10", "(dois milhões de reais e dez centavos)"},
        {"3004005", "(três milhões quatro mil e cinco reais)"},
        {"1000000000", "(um bilhão de reais)"},
        {"-5", "(menos cinco reais)"},
    };
    // The words need fromUtf8, since read as Latin-1 each accented letter of "milhão" would become
    // two characters and never match.
    for (const TCasoExtenso &c : casos)
        EXPECT_EQ(ValorPorExtenso(TCurrency::parse(QString::fromLatin1(c.valor))), QString::fromUtf8(c.texto))
            << c.valor;
    // ExtensoDeValor gives the same words without the parentheses.
    EXPECT_EQ(ExtensoDeValor(TCurrency::parse(QStringLiteral("1.01"))), QStringLiteral("um real e um centavo"));
}
