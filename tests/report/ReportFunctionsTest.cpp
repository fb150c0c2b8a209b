/*
 * Tests the functions available to report expressions: amounts written out in Portuguese, zero
 * padding, document number formats and time codes. Most are called directly as static methods with
 * plain values. The last test goes through call, which looks a function up by name, takes its
 * arguments as a list and reports misuse as EReportError.
 */
#include "report/ReportExpression.h"
#include "report/ReportFunctions.h"

#include <gtest/gtest.h>

namespace {

struct ExtensoCase
{
    const char *name;
    const char *valor;
    const char *extenso;
};

class ValorPorExtensoTest : public ::testing::TestWithParam<ExtensoCase>
{};

TEST_P(ValorPorExtensoTest, WritesTheAmountInWords)
{
    const ExtensoCase &c = GetParam();
    // The amounts are plain digits, so Latin-1 is enough for them; the expected words contain
    // accents and are read as UTF-8.
    EXPECT_EQ(TReportFunctions::ValorPorExtenso(TCurrency::parse(QString::fromLatin1(c.valor))),
              QString::fromUtf8(c.extenso));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValorPorExtensoTest,
    ::testing::Values(
        ExtensoCase{"Zero", "0", ""}, ExtensoCase{"BelowHalfCent", "0.004", ""},
        ExtensoCase{"OneCent", "0.01", "(um centavo)"}, ExtensoCase{"Cents", "0.55", "(cinquenta e cinco centavos)"},
        ExtensoCase{"OneReal", "1", "(um real)"}, ExtensoCase{"RealAndCents", "1.50", "(um real e cinquenta centavos)"},
        ExtensoCase{"Teens", "14.16", "(quatorze reais e dezesseis centavos)"},
        ExtensoCase{"Cem", "100", "(cem reais)"}, ExtensoCase{"Cento", "101", "(cento e um reais)"},
        ExtensoCase{"Hundreds", "999.99", "(novecentos e noventa e nove reais e noventa e nove centavos)"},
        ExtensoCase{"Mil", "1000", "(mil reais)"}, ExtensoCase{"MilEUm", "1001", "(mil e um reais)"},
        ExtensoCase{"MilECem", "1100", "(mil e cem reais)"},
        ExtensoCase{"MilNoE", "1234.56", "(mil duzentos e trinta e quatro reais e cinquenta e seis centavos)"},
        ExtensoCase{"Thousands", "21000", "(vinte e um mil reais)"},
        ExtensoCase{"Milhao", "1000000", "(um milhão de reais)"},
        ExtensoCase{"Milhoes", "2500000", "(dois milhões e quinhentos mil reais)"},
        ExtensoCase{"MilhaoEUm", "1000001", "(um milhão e um reais)"},
        ExtensoCase{"Bilhao", "1000000000", "(um bilhão de reais)"},
        ExtensoCase{"RealAndOneCent", "1.01", "(um real e um centavo)"},
        ExtensoCase{"Receipt", "1500.50", "(mil e quinhentos reais e cinquenta centavos)"},
        ExtensoCase{"MilhaoEMil", "1200000", "(um milhão e duzentos mil reais)"},
        ExtensoCase{"MilhoesECentavos", "2000000.10", "(dois milhões de reais e dez centavos)"},
        ExtensoCase{"Negative", "-2", "(menos dois reais)"}, ExtensoCase{"RoundsHalfUp", "0.995", "(um real)"}),
    [](const ::testing::TestParamInfo<ExtensoCase> &row) { return std::string(row.param.name); });

TEST(ReportFunctionsTest, PreencherComZerosPadsOnlyShortTexts)
{
    EXPECT_EQ(TReportFunctions::PreencherComZeros(QStringLiteral("12"), 5), QStringLiteral("00012"));
    // A text longer than the width is returned whole rather than cut.
    EXPECT_EQ(TReportFunctions::PreencherComZeros(QStringLiteral("123456"), 5), QStringLiteral("123456"));
    EXPECT_EQ(TReportFunctions::PreencherComZeros(QString(), 3), QStringLiteral("000"));
}

TEST(ReportFunctionsTest, TaxIdAndPostalCodeFormats)
{
    EXPECT_EQ(TReportFunctions::FormatarCEP(QStringLiteral("12345678")), QStringLiteral("12345-678"));
    EXPECT_EQ(TReportFunctions::FormatarCEP(QString()), QString());
    EXPECT_EQ(TReportFunctions::FormatarCPF(QStringLiteral("12345678901")), QStringLiteral("123.456.789-01"));
    EXPECT_EQ(TReportFunctions::FormatarCNPJ(QStringLiteral("12345678000195")), QStringLiteral("12.345.678/0001-95"));
    // Spaces are trimmed before the length chooses the format: 11 digits are written as a CPF and
    // 14 as a CNPJ. The three digits further down fit neither and come back trimmed but otherwise
    // unchanged.
    EXPECT_EQ(TReportFunctions::FormatarCPFCNPJ(QStringLiteral(" 12345678901 ")), QStringLiteral("123.456.789-01"));
    EXPECT_EQ(TReportFunctions::FormatarCPFCNPJ(QStringLiteral("12345678000195")),
              QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(TReportFunctions::FormatarCPFCNPJ(QStringLiteral(" 123 ")), QStringLiteral("123"));
}

TEST(ReportFunctionsTest, TimeCodeAtTheFrameRate)
{
    // At a rate of 1 the count is in seconds and no frame part is shown: 3725 = 3600 + 2 * 60 + 5.
    EXPECT_EQ(TReportFunctions::FormatarTimeCode(3725, 1, false), QStringLiteral("01:02:05"));
    // 93079 / 25 is 3723 seconds with 4 frames left over, and 3723 seconds are 01:02:03.
    EXPECT_EQ(TReportFunctions::FormatarTimeCode(93079, 25, false), QStringLiteral("01:02:03.04"));
    // The sign goes in front and the rest is worked out from the magnitude, here 25 frames or one
    // second.
    EXPECT_EQ(TReportFunctions::FormatarTimeCode(-25, 25, false), QStringLiteral("-00:00:01.00"));
    // Drop frame at 30: one minute shows two frames on, ten minutes eighteen.
    EXPECT_EQ(TReportFunctions::FormatarTimeCode(1800, 30, true), QStringLiteral("00:01:00.02"));
    // Two frame numbers are skipped in each minute except every tenth, so ten minutes skip 2 * 9 =
    // 18. The label is then that of frame 18018, which is 600 seconds and 18 frames.
    EXPECT_EQ(TReportFunctions::FormatarTimeCode(18000, 30, true), QStringLiteral("00:10:00.18"));
}

TEST(ReportFunctionsTest, NamesIgnoreLetterCaseAndArgumentsAreCounted)
{
    // call requires a context even for functions that read no field or variable, so this one has
    // nothing to offer.
    struct NoContext : IReportContext
    {
        QVariant fieldValue(const QString &, const QString &) override { return {}; }
        std::optional<QVariant> variable(const QString &) override { return std::nullopt; }
    } context;
    // Arguments may differ in type: the text to pad is a string and the width an integer.
    EXPECT_EQ(TReportFunctions::call(QStringLiteral("preenchercomzeros"), {QStringLiteral("7"), 3}, context).toString(),
              QStringLiteral("007"));
    // One argument too few is refused with the same error type as an unknown function name.
    EXPECT_THROW(TReportFunctions::call(QStringLiteral("PreencherComZeros"), {QStringLiteral("7")}, context),
                 EReportError);
    EXPECT_THROW(TReportFunctions::call(QStringLiteral("Inexistente"), {}, context), EReportError);
}

} // namespace
