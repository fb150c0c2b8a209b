/*
 * Pins the exact decimal arithmetic of TCurrency, an amount held as a 64-bit count of
 * ten-thousandths. A parameterized suite feeds texts through the parser and compares raw counts,
 * so no formatting can hide an error. The plain tests then cover refusals, conversion from double,
 * rounding, division and text output.
 */
#include "base/Currency.h"
#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

struct ParseCase
{
    const char *text;
    // Ten-thousandths: "1.5" gives 15000. A fifth decimal is rounded, half away from zero, so
    // "0.00005" gives 1 and "0.00004" gives 0.
    std::int64_t raw;
};

class CurrencyParse : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(CurrencyParse, ReadsExactly)
{
    const auto &c = GetParam();
    auto value = TCurrency::tryParse(QString::fromUtf8(c.text));
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(value->raw(), c.raw) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, CurrencyParse,
                         ::testing::Values(ParseCase{"0", 0}, ParseCase{"1.5", 15000},
                                           ParseCase{"-1234.5678", -12345678}, ParseCase{"10,25", 102500},
                                           ParseCase{".5", 5000}, ParseCase{"0.00005", 1}, ParseCase{"-0.00005", -1},
                                           ParseCase{"0.00004", 0}, ParseCase{"922337203685477.5807", INT64_MAX}),
                         [](const ::testing::TestParamInfo<ParseCase> &caso) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so
                             // "10,25" becomes "10_25"; the index keeps names unique when two
                             // texts map alike.
                             for (const char *p = caso.param.text; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name + "_" + std::to_string(caso.index);
                         });

TEST(Currency, RefusesWhatIsNotAnAmount)
{
    for (const char *bad : {"", "abc", "1.2.3", "1e5", "--1", "1 000", "."})
        EXPECT_FALSE(TCurrency::tryParse(QString::fromUtf8(bad)).has_value()) << bad;
    EXPECT_THROW(TCurrency::parse(QStringLiteral("x")), EConvertError);
    // The number itself fits, but scaling it by 10000 gives about 1e20, past the limit near
    // 9.22e18.
    EXPECT_FALSE(TCurrency::tryParse(QStringLiteral("9999999999999999")).has_value()); // beyond int64
}

TEST(Currency, FromDoubleTakesTheDecimalTheDoubleStandsFor)
{
    // The binary doubles nearest 1.005 and 2.675 lie below them; the exact type must not.
    EXPECT_EQ(TCurrency::fromDouble(1.005).roundedToCents().toString(), QStringLiteral("1.01"));
    EXPECT_EQ(TCurrency::fromDouble(2.675).roundedToCents().toString(), QStringLiteral("2.68"));
    EXPECT_EQ(TCurrency::fromDouble(-2.345).roundedToCents().toString(), QStringLiteral("-2.35"));
    // The sum is 0.30000000000000004 as a double; the excess must vanish at four decimals.
    EXPECT_EQ(TCurrency::fromDouble(0.1 + 0.2).raw(), 3000);
    EXPECT_THROW(TCurrency::fromDouble(std::nan("")), EConvertError);
}

TEST(Currency, RoundsHalfAwayFromZero)
{
    struct
    {
        std::int64_t raw;
        // Decimals to keep, not to drop: with 2, raw 12350 (1.2350) moves to a multiple of 100,
        // 12400; with 4 nothing changes.
        int decimals;
        std::int64_t expected;
    } cases[] = {
        {12350, 2, 12400},   {-12350, 2, -12400}, {12349, 2, 12300}, {15000, 0, 20000},
        {-25000, 0, -30000}, {12345, 4, 12345},   {5, 3, 10},        {-5, 3, -10},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TCurrency::fromRaw(c.raw).rounded(c.decimals).raw(), c.expected) << c.raw;
}

TEST(Currency, DivisionAndFormatting)
{
    const TCurrency hundred = TCurrency::fromInt(100);
    EXPECT_EQ((hundred / 3).roundedToCents().toString(), QStringLiteral("33.33"));
    EXPECT_EQ((hundred / 3).toString(4), QStringLiteral("33.3333"));
    // The quotient is rounded, not cut: 20000 / 3 is 6666.67, stored as 6667.
    EXPECT_EQ((TCurrency::fromInt(2) / 3).toString(4), QStringLiteral("0.6667"));
    EXPECT_EQ(TCurrency::fromRaw(-5).toString(4), QStringLiteral("-0.0005"));
    // An amount that rounds to zero loses its minus sign.
    EXPECT_EQ(TCurrency::fromRaw(-5).toString(2), QStringLiteral("0.00"));
    EXPECT_EQ(TCurrency::fromRaw(INT64_MAX).toString(4), QStringLiteral("922337203685477.5807"));
    EXPECT_THROW(hundred / 0, EAssertionFailed);
    EXPECT_EQ(hundred.multipliedBy(0.015).toString(4), QStringLiteral("1.5000"));
}
