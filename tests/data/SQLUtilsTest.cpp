// The SQL Server dialect: literals, date bounds, constraint names, the fixed queries.

#include "TestSupport.h"

#include "data/SQLUtils.h"

#include <gtest/gtest.h>

#include <ostream>

// The environment in TestSupport.cpp has installed a dialect before the tests start, so this
// Install is the second one. It has to throw rather than replace the instance, and GetSQLUtils
// must go on answering afterwards.
TEST(SQLUtils, OneInstancePerProcess)
{
    try {
        TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
        // FAIL records the failure and returns from the test without throwing, so the catch below
        // cannot swallow it.
        FAIL();
    } catch (const EError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Instância do SQLUtils já definida."));
    }
    EXPECT_NO_THROW(GetSQLUtils());
}

TEST(SQLUtils, DateBoundsOfTheDatabase)
{
    const TSQLUtils &sql = GetSQLUtils();
    // SQL Server's datetime type starts on 1753-01-01, so that day passes and the day before it is
    // refused.
    EXPECT_NO_THROW(sql.ValidarData(TDateTime::fromDate(QDate(1753, 1, 1))));
    try {
        sql.ValidarData(TDateTime::fromDate(QDate(1752, 12, 31)));
        FAIL();
    } catch (const EValidationDateOutOfBounds &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Data fora do limite permitido."));
    }
    // The upper bound takes in the whole last day: the final millisecond of 9999 passes, and
    // midnight of the next day throws.
    EXPECT_NO_THROW(sql.ValidarData(TDateTime::compose(QDate(9999, 12, 31), QTime(23, 59, 59, 999))));
    EXPECT_THROW(sql.ValidarData(TDateTime::fromDate(QDate(10000, 1, 1))), EValidationDateOutOfBounds);
}

TEST(SQLUtils, Literals)
{
    const TSQLUtils &sql = GetSQLUtils();
    EXPECT_EQ(sql.Data(TDateTime::fromDate(QDate(2024, 2, 29))), QStringLiteral("'20240229'"));
    EXPECT_EQ(sql.DataHora(TDateTime::compose(QDate(2024, 2, 29), QTime(7, 5, 9))),
              QStringLiteral("'20240229 07:05:09'"));
    EXPECT_EQ(sql.Hora(TDateTime::compose(QDate(2024, 2, 29), QTime(23, 59, 58))), QStringLiteral("'23:59:58'"));
    // Money literals use a point and carry only the decimals they need: 1.5 stays 1.5, a whole 10
    // has no point, and four decimals are kept in full.
    EXPECT_EQ(sql.Currency(TCurrency::parse(u"1.5"_qs)), QStringLiteral("1.5"));
    EXPECT_EQ(sql.Currency(TCurrency::parse(u"-1234567.0001"_qs)), QStringLiteral("-1234567.0001"));
    EXPECT_EQ(sql.Currency(TCurrency::fromInt(10)), QStringLiteral("10"));
    // Data checks the bounds itself before it formats. Day 0 is 30/12/1899, so -60000 falls in
    // 1735, before the lower limit.
    EXPECT_THROW(sql.Data(TDateTime(-60000.0)), EValidationDateOutOfBounds);
}

TEST(SQLUtils, ContainingMatchesTheUsersTextLiterally)
{
    const TSQLUtils &sql = GetSQLUtils();
    EXPECT_EQ(sql.FormatarContaining(u"C.NOME"_qs, u"ana"_qs), QStringLiteral("C.NOME LIKE '%ana%'"));
    // The LIKE wildcards become one-character classes: % gives [%], _ gives [_] and [ gives [[]. A
    // closing bracket needs no change, and the quote is doubled so that it stays inside the
    // literal.
    EXPECT_EQ(sql.FormatarContaining(u"C.NOME"_qs, u"100%_[a]'"_qs),
              QStringLiteral("C.NOME LIKE '%100[%][_][[]a]''%'"));
}

struct ConstraintCase
{
    const char *name;
    const char *message;
    const char *expected;
};

// Test logs name the case, not its bytes.
[[maybe_unused]] void PrintTo(const ConstraintCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConstraintName : public ::testing::TestWithParam<ConstraintCase>
{};

TEST_P(ConstraintName, IsReadOutOfTheMessage)
{
    EXPECT_EQ(GetSQLUtils().ObterNomeConstraint(QString::fromUtf8(GetParam().message)),
              QString::fromUtf8(GetParam().expected));
}

// The position of the quoted text does not settle the name: UniqueKey has the constraint before
// the object, UniqueIndex has it after. Double quotes count as well, and a message without quotes
// comes back whole. The last argument turns each case's name into the test's suffix, so names must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Messages, ConstraintName,
    ::testing::Values(
        ConstraintCase{
            "UniqueKey",
            "Violation of UNIQUE KEY constraint 'UNQ_CONTRATO_NUMERO'. Cannot insert duplicate key in object "
            "'dbo.CONTRATO'.",
            "UNQ_CONTRATO_NUMERO"},
        ConstraintCase{"UniqueIndex",
                       "Cannot insert duplicate key row in object 'dbo.X' with unique index 'UNQ_X_NOME'.",
                       "UNQ_X_NOME"},
        ConstraintCase{"DoubleQuotes", "The INSERT statement conflicted with the CHECK constraint \"CHK_VALOR\".",
                       "CHK_VALOR"},
        ConstraintCase{"NoQuotes", "erro sem aspas", "erro sem aspas"}),
    [](const ::testing::TestParamInfo<ConstraintCase> &row) { return std::string(row.param.name); });

TEST(SQLUtils, ForeignKeyViolationIsCaseSensitiveAndQueriesAreFixed)
{
    const TSQLUtils &sql = GetSQLUtils();
    EXPECT_TRUE(sql.ForeignKeyViolation(u"The DELETE statement conflicted with the REFERENCE constraint"_qs));
    EXPECT_TRUE(sql.ForeignKeyViolation(u"FOREIGN KEY constraint failed"_qs));
    // Same wording as the first message but with "reference" in lower case, which must not match.
    EXPECT_FALSE(sql.ForeignKeyViolation(u"conflicted with the reference constraint"_qs));
    EXPECT_EQ(sql.UniqueConstraintIdentifier(), QStringLiteral("UNQ"));
    EXPECT_EQ(sql.SelectDataHoraServidor(), QStringLiteral("SELECT GETDATE()"));
    // One UPDATE both increments the row and assigns the new value to the variable, so the final
    // SELECT returns the number this statement produced.
    EXPECT_EQ(sql.SelectGenerator(u"TEXTOS_GEN"_qs),
              QStringLiteral("DECLARE @NEW_VALUE INT; UPDATE GENERATORS WITH(SERIALIZABLE) SET @NEW_VALUE = [VALUE] = "
                             "[VALUE] + 1 WHERE [NAME] = 'TEXTOS_GEN';SELECT @NEW_VALUE"));
}
