/*
 * Validates, formats and generates the Brazilian CPF and CNPJ numbers, and masks phone numbers.
 * Rows of text and expected error run through one helper that checks the throwing validator, and
 * each row also checks that the boolean form agrees. Formatting and generation have plain tests,
 * the latter with seeded generators so that a failure can be repeated.
 */
#include "core/CNPJCPFUtils.h"
#include "core/TelefoneUtils.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

struct DocCase
{
    const char *name;
    const char *text;
    const char *error; // nullptr when valid
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in DocCase's namespace;
// failures then show the row's name instead of raw bytes.
void PrintTo(const DocCase &row, std::ostream *os)
{
    *os << row.name;
}

class CPF : public ::testing::TestWithParam<DocCase>
{};
class CNPJ : public ::testing::TestWithParam<DocCase>
{};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// E is the exact exception expected and F the validator. A row without an error must not throw;
// for the others, returning normally is itself a failure.
template <typename E, typename F> void expectRefusal(F validar, const DocCase &c)
{
    if (!c.error) {
        EXPECT_NO_THROW(validar(s(c.text)));
        return;
    }
    try {
        validar(s(c.text));
        ADD_FAILURE() << "accepted " << c.text;
    } catch (const E &e) {
        EXPECT_EQ(e.message(), s(c.error));
        // The catch also accepts classes derived from E, so the name is compared to require E
        // itself.
        EXPECT_EQ(e.className(), E().className());
    }
}

// GoogleTest builds the test name from this, so row names must be unique and hold only letters,
// digits or underscores.
auto caseName = [](const auto &row) { return std::string(row.param.name); };

} // namespace

TEST_P(CPF, Validar)
{
    expectRefusal<ECPFInvalido>(TCPFUtils::Validar, GetParam());
    EXPECT_EQ(TCPFUtils::Valido(s(GetParam().text)), GetParam().error == nullptr);
}

// For 111444777 the weights 10 to 2 give 162, remainder 8 by 11, so the first check digit is 11 -
// 8 = 3; weights 11 to 2 then give 204, remainder 6, digit 5. Eleven ones pass that arithmetic too
// (54 and 65 both leave 10, digit 1), so their refusal needs a rule of its own.
INSTANTIATE_TEST_SUITE_P(
    Texts, CPF,
    ::testing::Values(DocCase{"Masked", "111.444.777-35", nullptr}, DocCase{"Digits", "11144477735", nullptr},
                      DocCase{"OneDigitChanged", "11144477736", "CPF inválido."},
                      DocCase{"FirstCheckDigitWrong", "111.444.777-45", "CPF inválido."},
                      DocCase{"EqualDigits", "11111111111", "CPF inválido."},
                      DocCase{"SlashInsteadOfDot", "111.444/777-35", "Formatação do CPF inválida."},
                      DocCase{"TooShort", "1114447773", "CPF inválido."},
                      DocCase{"ElevenWithLetter", "1114447773a", "CPF inválido."},
                      DocCase{"Empty", "", "CPF inválido."}),
    caseName);

TEST_P(CNPJ, Validar)
{
    expectRefusal<ECNPJInvalido>(TCNPJUtils::Validar, GetParam());
    EXPECT_EQ(TCNPJUtils::Valido(s(GetParam().text)), GetParam().error == nullptr);
}

// 112223330001 gives a weighted sum of 102, remainder 3 by 11, so the first digit is 8; the second
// sum is 120, remainder 10, digit 1. Fourteen zeros are accepted, although a CPF of equal digits
// is not.
INSTANTIATE_TEST_SUITE_P(Texts, CNPJ,
                         ::testing::Values(DocCase{"Masked", "11.222.333/0001-81", nullptr},
                                           DocCase{"Digits", "11222333000181", nullptr},
                                           DocCase{"FourteenZeros", "00000000000000", nullptr},
                                           DocCase{"SecondCheckDigitWrong", "11222333000182", "CNPJ Inválido."},
                                           DocCase{"FirstCheckDigitWrong", "11222333000191", "CNPJ Inválido."},
                                           DocCase{"Thirteen", "1122233300018", "CNPJ Inválido."}),
                         caseName);

TEST(CNPJCPFUtils, Formatting)
{
    EXPECT_EQ(TCPFUtils::Formatado(s("111.444.77735")), s("111.444.777-35"));
    EXPECT_EQ(TCNPJUtils::Formatado(s("11222333000181")), s("11.222.333/0001-81"));
    // The digits alone decide the mask: 11 make a CPF and 14 a CNPJ, whatever surrounds them. The
    // 13 digits below fit neither and come back unchanged.
    EXPECT_EQ(TCNPJCPFUtils::FormatarComMascara(s("cpf 111 444 777 35")), s("111.444.777-35"));
    EXPECT_EQ(TCNPJCPFUtils::FormatarComMascara(s("11.222.333/0001-81")), s("11.222.333/0001-81"));
    EXPECT_EQ(TCNPJCPFUtils::FormatarComMascara(s("1122233300018")), s("1122233300018"));
}

TEST(CNPJCPFUtils, GerarGivesValidIds)
{
    QRandomGenerator random(1234);
    for (int i = 0; i < 200; ++i) {
        const QString cnpj = TCNPJUtils::Gerar(&random);
        ASSERT_EQ(cnpj.size(), 14);
        ASSERT_TRUE(TCNPJUtils::Valido(cnpj)) << cnpj.toStdString();
    }
    // Equal seeds must give equal numbers, so the result depends on the generator passed in and on
    // nothing else random.
    QRandomGenerator a(7), b(7);
    EXPECT_EQ(TCNPJUtils::Gerar(&a), TCNPJUtils::Gerar(&b));
    EXPECT_TRUE(TCNPJUtils::Valido(TCNPJUtils::Gerar()));
}

// The dash goes before the last four digits, even when fewer or none precede it. The area code
// gets parentheses with 10 or 11 digits, but not with 8, 9 or 13.
TEST(TelefoneUtils, FormatarComMascara)
{
    struct Case
    {
        const char *input, *expected;
    } cases[] = {{"11987654321", "(11) 98765-4321"},
                 {"(11) 3456-7890", "(11) 3456-7890"},
                 {"34567890", "3456-7890"},
                 {"934567890", "93456-7890"},
                 {"123", "-123"},
                 {"", "-"},
                 {"5511987654321", "551198765-4321"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TTelefoneUtils::FormatarComMascara(s(c.input)), s(c.expected));
    }
}

TEST(TelefoneUtils, ValidarTelefone)
{
    // An empty phone passes; the digit count is enforced once something is filled in.
    EXPECT_NO_THROW(TTelefoneUtils::ValidarTelefone(s("Celular"), QString(), 11));
    EXPECT_NO_THROW(TTelefoneUtils::ValidarTelefone(s("Celular"), s("11987654321"), 11));
    try {
        TTelefoneUtils::ValidarTelefone(s("Celular"), s("1198765432"), 11);
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), s("\"Celular\" inválido. Informe os 11 dígitos"));
    }
}
