/*
 * Tests how report expressions and bracketed text templates are parsed, evaluated and turned into
 * text. Parsing comes first and rejects bad syntax without needing any data; evaluation then asks
 * an IReportContext for fields and variables. TestContext answers with fixed values, so the
 * expected results can be worked out by hand. Both stages signal trouble with EReportError, and
 * the last two tests cover them separately.
 */
#include "report/ReportExpression.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Knows one data set and two variables. An unknown field or data set throws here, whereas an
// unknown variable gives nullopt and leaves the error to the evaluator.
class TestContext : public IReportContext
{
public:
    QVariant fieldValue(const QString &dataSet, const QString &field) override
    {
        if (dataSet.compare(u"Contrato", Qt::CaseInsensitive) != 0)
            throw EReportError(QStringLiteral("Conjunto de dados \"%1\" não encontrado.").arg(dataSet));
        // Upper-casing lets field names match in any letter case, as data set and variable names
        // do.
        const QString f = field.toUpper();
        if (f == u"VALOR")
            return ReportValue::money(TCurrency::parse(QStringLiteral("1234.50")));
        if (f == u"NOME")
            return QStringLiteral("Rádio");
        if (f == u"QTD")
            return 3;
        if (f == u"DATA")
            return QDate(2024, 2, 29);
        // An invalid QVariant plays the null field, which must print as an empty text.
        if (f == u"VAZIO")
            return QVariant();
        throw EReportError(QStringLiteral("Campo desconhecido."));
    }
    std::optional<QVariant> variable(const QString &name) override
    {
        if (name.compare(u"Page", Qt::CaseInsensitive) == 0)
            return QVariant(2);
        if (name.compare(u"TotalPages", Qt::CaseInsensitive) == 0)
            return QVariant(5);
        return std::nullopt;
    }
};

struct ExprCase
{
    const char *name;
    const char *expression;
    const char *text;
};

class ExpressionTest : public ::testing::TestWithParam<ExprCase>
{};

TEST_P(ExpressionTest, EvaluatesToTheText)
{
    TestContext context;
    const ExprCase &c = GetParam();
    const QVariant v = TReportExpression::parse(QString::fromUtf8(c.expression)).evaluate(context);
    EXPECT_EQ(ReportValue::toText(v), QString::fromUtf8(c.text)) << c.expression;
}

// Money prints with two decimals after arithmetic: 1234.50 * 2 gives 2.469,00 and 1234.50 / 3
// gives 411,50. A plus sign with a text joins from left to right, so 'a' + 'b' + 1 is ab1. Copy
// counts from 1, so three characters from position 2 of Orbenta are rbe. The lambda turns the
// first field into part of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionTest,
    ::testing::Values(ExprCase{"Precedence", "1 + 2 * 3", "7"}, ExprCase{"Parentheses", "(1 + 2) * 3", "9"},
                      ExprCase{"Concatenation", "'a' + 'b' + 1", "ab1"}, ExprCase{"DoubledQuote", "'It''s'", "It's"},
                      ExprCase{"MoneyTimesInteger", "<Contrato.\"VALOR\"> * 2", "2.469,00"},
                      ExprCase{"MoneyDividedExactly", "<Contrato.\"VALOR\"> / 3", "411,50"},
                      ExprCase{"IntegerDivision", "<Contrato.\"QTD\"> div 2", "1"}, ExprCase{"Modulo", "7 mod 4", "3"},
                      ExprCase{"UnaryMinus", "-Contrato.QTD", "-3"},
                      ExprCase{"Iif", "IIF(<Page> = 2, 'sim', 'não')", "sim"},
                      ExprCase{"Logic", "not (1 > 2) and (2 >= 2)", "True"},
                      ExprCase{"KeywordPrefixIsAName", "IIF(1 <> 1 or 1 = 1, 'ok', 'x')", "ok"},
                      ExprCase{"UpperCaseAccents", "UpperCase(Contrato.NOME)", "RÁDIO"},
                      ExprCase{"Copy", "Copy('Orbenta', 2, 3)", "rbe"},
                      ExprCase{"Extenso", "ValorPorExtenso(<Contrato.\"VALOR\">)",
                               "(mil duzentos e trinta e quatro reais e cinquenta centavos)"},
                      ExprCase{"DelphiDateFormat", "FormatDateTime('dd/mm/yyyy', Contrato.DATA)", "29/02/2024"},
                      ExprCase{"FormatFloat", "FormatFloat('#,##0.00', 1234567.891)", "1.234.567,89"},
                      ExprCase{"NullIsEmpty", "Contrato.VAZIO", ""}),
    [](const ::testing::TestParamInfo<ExprCase> &row) { return std::string(row.param.name); });

TEST(ReportTemplateTest, ReplacesEveryBracketedExpression)
{
    TestContext context;
    EXPECT_EQ(TReportTemplate::parse(QStringLiteral("Página [(<Page>)] de [(<TotalPages>)]")).evaluate(context),
              QStringLiteral("Página 2 de 5"));
    // A bracket inside a quoted text does not close the expression.
    EXPECT_EQ(TReportTemplate::parse(QStringLiteral("[IIF(True, ']', 'x')]!")).evaluate(context), QStringLiteral("]!"));
    // Without a format this amount prints as 1.234,50; the format c2 adds the currency sign.
    EXPECT_EQ(TReportTemplate::parse(QStringLiteral("[Contrato.\"VALOR\"]")).evaluate(context, QStringLiteral("c2")),
              QStringLiteral("R$ 1.234,50"));
    // With the third argument true, a zero result prints as nothing.
    EXPECT_EQ(TReportTemplate::parse(QStringLiteral("[0]")).evaluate(context, {}, true), QString());
    // Answered from the parsed template alone, without a context, and in any letter case.
    EXPECT_TRUE(TReportTemplate::parse(QStringLiteral("[<TotalPages>]")).usesVariable(QStringLiteral("totalpages")));
}

TEST(ReportExpressionTest, MalformedExpressionsAreRefusedWithAMessage)
{
    // These include a missing operand, an unclosed parenthesis or quote, two values with no
    // operator between them, and a SUM without an argument. Parsing alone has to fail, as no
    // context is given.
    for (const char *bad : {"1 +", "(1", "'abc", "Foo(", "1 2", "<Page", "SUM()", "@", "Contrato.", "1 +* 2"}) {
        try {
            TReportExpression::parse(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const EReportError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Expressão inválida"))) << e.message().toStdString();
        }
    }
    EXPECT_THROW(TReportTemplate::parse(QStringLiteral("Total: [Contrato.VALOR")), EReportError);
    // Nesting that would exhaust the stack is refused, not followed.
    EXPECT_THROW(TReportExpression::parse(QString(5000, u'(') + u'1' + QString(5000, u')')), EReportError);
    // Each minus sign applies to the result of the next, so a long run of them nests just as
    // parentheses do and needs the same limit.
    EXPECT_THROW(TReportExpression::parse(QString(5000, u'-') + u'1'), EReportError);
}

TEST(ReportExpressionTest, EvaluationFaultsAreReportErrors)
{
    TestContext context;
    EXPECT_THROW(TReportExpression::parse(QStringLiteral("1 / 0")).evaluate(context), EReportError);
    EXPECT_THROW(TReportExpression::parse(QStringLiteral("5 div 0")).evaluate(context), EReportError);
    // This error comes from the context, which has no data set of that name. The next one arises
    // because variable returns nullopt.
    EXPECT_THROW(TReportExpression::parse(QStringLiteral("Outro.CAMPO")).evaluate(context), EReportError);
    EXPECT_THROW(TReportExpression::parse(QStringLiteral("Desconhecida")).evaluate(context), EReportError);
}

} // namespace
