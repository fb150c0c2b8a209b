/*
 * Checks general helpers with fixed inputs and results: telling a lost connection from other
 * errors, GUID and filter text, integer conversion with a default, dates and ages, instalments and
 * interest, colour lightening and selective swallowing of exceptions. Larger sets of cases are
 * tables, run by a loop that traces the failing row or as test parameters. Money is parsed from
 * text into TCurrency, so the amounts are compared exactly. No state passes between the tests.
 */
#include "core/OrbentaLib.h"

#include "base/Exceptions.h"
#include "rpc/RpcErrors.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct ConnectionCase
{
    const char *name;
    // The text is not looked up: a value other than null simply selects EIdConnClosedGracefully.
    const char *className; // nullptr: a plain EError
    const char *message;
    bool connection;
};

// Found by GoogleTest through the argument's namespace, so a failure shows the row's name instead
// of its raw bytes.
void PrintTo(const ConnectionCase &row, std::ostream *os)
{
    *os << row.name;
}

// Its row carries an empty message, so only the class can make ErroDeConexao answer true.
ORBENTA_EXCEPTION(EIdConnClosedGracefully, EError)

class ErroDeConexaoTest : public ::testing::TestWithParam<ConnectionCase>
{};

} // namespace

TEST_P(ErroDeConexaoTest, TellsALostLinkFromOtherFailures)
{
    const ConnectionCase &c = GetParam();
    if (c.className)
        EXPECT_EQ(ErroDeConexao(EIdConnClosedGracefully(s(c.message))), c.connection);
    else
        EXPECT_EQ(ErroDeConexao(EError(s(c.message))), c.connection);
}

// The message may stand inside longer text, as in the "Refused" row. The last argument names the
// tests; GoogleTest needs these names unique and free of spaces, which is why the messages
// themselves cannot serve.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErroDeConexaoTest,
    ::testing::Values(ConnectionCase{"ReadTimeoutLowerCaseIsNot", nullptr, "Read timeout", false},
                      ConnectionCase{"ConnectionTimeout", nullptr, "Connection Timeout", true},
                      ConnectionCase{"Refused", nullptr, "Socket Error # 10061 Connection refused.", true},
                      ConnectionCase{"Reset", nullptr, "Connection reset by peer", true},
                      ConnectionCase{"BinaryHeader", nullptr,
                                     "Invalid binary header. Either incompatible or not a binary message", true},
                      ConnectionCase{"ValidationMessage", nullptr, "Informe o nome.", false},
                      ConnectionCase{"ClosedGracefullyByClass", "EIdConnClosedGracefully", "", true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(OrbentaLib, ErroDeConexaoOfTheChannelsFailures)
{
    EXPECT_TRUE(ErroDeConexao(ERpcChannelError(s("The channel to supertcp://127.0.0.1:8095 is not active"))));
    EXPECT_TRUE(ErroDeConexao(ERpcTlsError(s("certificate verify failed"))));
    // A request that timed out does not count as a lost connection.
    EXPECT_FALSE(ErroDeConexao(ERpcTimeout(s("Request timed out"))));
}

TEST(OrbentaLib, ErroDeConexaoOfAStandardException)
{
    EXPECT_TRUE(ErroDeConexao(std::runtime_error("Connection failure")));
    EXPECT_FALSE(ErroDeConexao(std::runtime_error("bad_alloc")));
}

TEST(OrbentaLib, GuidsAndFilters)
{
    const QString guid = GerarGUID();
    // 32 hex digits, 4 hyphens and 2 braces make 38; LimparGUID leaves the 32 digits.
    EXPECT_EQ(guid.size(), 38);
    EXPECT_EQ(LimparGUID(guid).size(), 32);
    EXPECT_EQ(GerarGUIDHex().size(), 32);

    QString filtro;
    // An empty filter takes the condition without a leading AND; only the next one is joined with
    // it.
    AdicionarCondicaoAND(filtro, s("A = 1"));
    AdicionarCondicaoAND(filtro, s("B = 2"));
    EXPECT_EQ(filtro, s("A = 1 AND B = 2"));
}

TEST(OrbentaLib, VarToIntDef)
{
    // The default of 7 comes back for whatever is not plainly an int. That includes 3.7 and true,
    // which QVariant itself would convert, and 99999999999, which is above the int limit of
    // 2147483647.
    struct Case
    {
        QVariant value;
        int expected;
    } cases[] = {{QVariant(), 7},    {QVariant(QString()), 7},  {QVariant(s("42")), 42},         {QVariant(-3), -3},
                 {QVariant(3.7), 7}, {QVariant(s("12abc")), 7}, {QVariant(s("99999999999")), 7}, {QVariant(true), 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(VarToIntDef(c.value, 7), c.expected);
    }
}

TEST(OrbentaLib, DatesAndPeriods)
{
    EXPECT_TRUE(DataValida(s("29/02/2024")));
    EXPECT_TRUE(DataValida(s("1/2/2024")));
    EXPECT_FALSE(DataValida(s("29/02/2023")));
    EXPECT_FALSE(DataValida(s("2024-02-29")));
    EXPECT_FALSE(DataValida(QString()));

    EXPECT_NO_THROW(ValidarPeriodo(QDate(2024, 1, 1), QDate(2024, 1, 1)));
    try {
        ValidarPeriodo(QDate(2024, 1, 2), QDate(2024, 1, 1));
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), s("Data fim precisa ser maior ou igual a data início."));
    }

    const QDate nascimento(1990, 3, 15);
    EXPECT_EQ(CalcularIdade(nascimento, QDate(2024, 3, 15)), 34); // birthday
    EXPECT_EQ(CalcularIdade(nascimento, QDate(2024, 3, 14)), 33); // the day before
    // The day number 20 is past 15 but the month is earlier, so comparing days alone would wrongly
    // give 34.
    EXPECT_EQ(CalcularIdade(nascimento, QDate(2024, 2, 20)), 33);
    // Born on 29 February: in a common year the age goes up on 1 March, not on 28 February.
    EXPECT_EQ(CalcularIdade(QDate(2000, 2, 29), QDate(2023, 2, 28)), 22);
    EXPECT_EQ(CalcularIdade(QDate(2000, 2, 29), QDate(2023, 3, 1)), 23);
}

TEST(OrbentaLib, DividirParcelas)
{
    // The instalment is valor / n rounded to cents, and diferenca is what n instalments leave
    // over. For 200.00 in 3, 66.67 * 3 = 200.01, so the difference is -0.01; for -100.00 in 7,
    // -14.29 * 7 = -100.03, leaving 0.03.
    struct Case
    {
        int n;
        const char *valor, *parcela, *diferenca;
    } cases[] = {
        {3, "100.00", "33.33", "0.01"},   {3, "200.00", "66.67", "-0.01"}, {1, "10.0049", "10.00", "0.0049"},
        {6, "0.0299", "0.00", "0.0299"}, // 0.004983...: rounding to 0.0050 first would give 0.01
        {7, "-100.00", "-14.29", "0.03"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.valor);
        TCurrency parcela, diferenca;
        DividirParcelas(c.n, parcela, diferenca, TCurrency::parse(s(c.valor)));
        EXPECT_EQ(parcela, TCurrency::parse(s(c.parcela)));
        EXPECT_EQ(diferenca, TCurrency::parse(s(c.diferenca)));
    }
    TCurrency parcela, diferenca;
    EXPECT_THROW(DividirParcelas(0, parcela, diferenca, TCurrency::fromInt(10)), EAssertionFailed);
}

TEST(OrbentaLib, CalcularJurosCompostos)
{
    // Only the interest is returned, without the principal: 1000 * 1.1 * 1.1 = 1210, less 1000
    // gives 210.
    EXPECT_EQ(CalcularJurosCompostos(2, 0.10, TCurrency::parse(s("1000.00"))), TCurrency::parse(s("210.00")));
    EXPECT_EQ(CalcularJurosCompostos(0, 0.10, TCurrency::parse(s("1000.00"))), TCurrency());
    EXPECT_EQ(CalcularJurosCompostos(12, 0.01, TCurrency::parse(s("100.00"))), TCurrency::parse(s("12.6825")));
}

TEST(OrbentaLib, ClarearCor)
{
    // Each colour channel moves towards 255 by the percentage of the distance left, cut to a whole
    // number. Zero or a negative percentage leaves the colour unchanged.
    struct Case
    {
        std::uint32_t cor;
        int percentual;
        std::uint32_t expected;
    } cases[] = {
        {0xFF000000, 50, 0xFF7F7F7F}, // black at 50 %: 127 each
        {0xFF000000, 0, 0xFF000000},   {0xFF102030, -5, 0xFF102030},
        {0xFF102030, 150, 0xFFFFFFFF}, // above 100 counts as 100
        {0xFF102030, 10, 0xFF273644}, // 16 + 239 * 10 / 100 = 39, 32 + 22 = 54, 48 + 20 = 68
        {0x80102030, 100, 0x80FFFFFF}, // alpha is kept
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.percentual);
        EXPECT_EQ(ClarearCor(c.cor, c.percentual), c.expected);
    }
}

TEST(OrbentaLib, IgnorarExcecaoSwallowsOnlyTheGivenClass)
{
    bool ran = false;
    // EValidationError is caught through its base class; the check below shows that an unrelated
    // class still gets out.
    IgnorarExcecao<EOrbentaError>([&] {
        ran = true;
        throw EValidationError(s("derived"));
    });
    EXPECT_TRUE(ran);
    EXPECT_THROW(IgnorarExcecao<EValidationError>([] { throw EExpectedError(s("other")); }), EExpectedError);
}
