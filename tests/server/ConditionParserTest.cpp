// The condition grammar: every shape the client's WHERE builder writes is accepted and
// bound, and a list of injection attempts is refused.

#include "server/ConditionParser.h"

#include <gtest/gtest.h>

namespace {

// Feeds condition texts to TConditionParser and checks the SQL fragment it returns, in which
// literals have become question marks with their values listed beside them. No database is opened:
// the tests look at the text, the number and content of the values, or the EConditionRefused that
// is thrown. Two tables drive the accepted and refused shapes, and the single tests after them
// cover LIKE patterns, empty texts, day ranges, size limits and long lists. They all use the same
// five columns.
QList<TConditionColumn> columns()
{
    // The first text is the name used between # signs, and the last SQL text is what reaches the
    // output: #QTDE# comes out as E.QTDE. The field type decides which literals and operators are
    // taken, so #QTDE# refuses both a quoted text and LIKE.
    return {
        {QStringLiteral("NOME"), QStringLiteral("E.NOME"), QStringLiteral("E.NOME"), TFieldType::ftString},
        {QStringLiteral("ATIVA"), QStringLiteral("E.ATIVA"), QStringLiteral("E.ATIVA"), TFieldType::ftFixedChar},
        {QStringLiteral("QTDE"), QString(), QStringLiteral("E.QTDE"), TFieldType::ftInteger},
        {QStringLiteral("VALOR"), QString(), QStringLiteral("E.VALOR"), TFieldType::ftCurrency},
        {QStringLiteral("DATA"), QStringLiteral("E.DATA"), QStringLiteral("E.DATA"), TFieldType::ftTimeStamp},
    };
}

// Builds a new parser for each call, so nothing carries over between cases. The dialect is SQLite,
// and the expected SQL is written for it.
TSqlFragment parse(const QString &text)
{
    return TConditionParser(columns(), TSqlDialect(TDatabaseKind::dkSqlite)).parse(text);
}

// One accepted condition: the text sent by the client, the exact SQL expected, and how many values
// must be bound, which equals the number of question marks in that SQL.
struct TAccepted
{
    const char *name;
    const char *where;
    const char *sql;
    int values;
};

class ConditionAccepted : public ::testing::TestWithParam<TAccepted>
{};

// Compares the SQL and the count of the values, not the values themselves; the tests further down
// look into those.
TEST_P(ConditionAccepted, GivesBoundSql)
{
    const TSqlFragment f = parse(QString::fromUtf8(GetParam().where));
    EXPECT_EQ(f.sql, QString::fromUtf8(GetParam().sql));
    EXPECT_EQ(f.values.size(), GetParam().values);
}

// A comparison by day becomes a half-open range on the bare column, so one day takes two values
// and the two days of CastIn take four. LIKE folds the column with ORB_FOLD, and the pattern is
// bound already folded.
const TAccepted acceptedCases[] = {
    {"Empty", "", "", 0},
    {"FieldEquality", "(#QTDE# = 12)", "(E.QTDE = ?)", 1},
    {"OriginAndOr", "(E.NOME = 'A''B') OR (E.ATIVA <> '1')", "(E.NOME = ?) OR (E.ATIVA <> ?)", 2},
    {"Containing", "(E.NOME LIKE '%RADIO%' AND E.NOME LIKE '%[%]FM%')",
     "(ORB_FOLD(E.NOME) LIKE ? ESCAPE '\\' AND ORB_FOLD(E.NOME) LIKE ? ESCAPE '\\')", 2},
    {"Group", "((#QTDE# >= 1) OR (#QTDE# <= -5)) AND (#VALOR# BETWEEN 1.5 AND 20)",
     "((E.QTDE >= ?) OR (E.QTDE <= ?)) AND (E.VALOR BETWEEN ? AND ?)", 4},
    {"DayCut", "(DATEADD(DD, 0, DATEDIFF(DD,0, E.DATA)) = DATEADD(DD, 0, DATEDIFF(DD,0, '20240229')))",
     "((E.DATA >= ? AND E.DATA < ?))", 2},
    {"DayBetween", "(E.DATA >= '20240101' and E.DATA < DATEADD(DAY, 1, '20240131'))", "(E.DATA >= ? AND E.DATA < ?)",
     2},
    {"DateTimeLiteral", "(E.DATA > '20240229 10:30:00')", "(E.DATA > ?)", 1},
    {"CastIn", "(CAST(E.DATA AS DATE) IN ('20240101', '20240102'))",
     "(((E.DATA >= ? AND E.DATA < ?) OR (E.DATA >= ? AND E.DATA < ?)))", 4},
    {"NullsAndNot", "(E.NOME IS NULL) AND NOT (E.ATIVA IS NOT NULL)", "(E.NOME IS NULL) AND NOT (E.ATIVA IS NOT NULL)",
     0},
    {"InList", "(#QTDE# IN (1, 2, 3))", "(E.QTDE IN (?, ?, ?))", 3},
};

// Names each test after its case. Google Test takes only letters, digits and underscores here and
// needs the names to be unique, so a new case must keep to that.
INSTANTIATE_TEST_SUITE_P(Builder, ConditionAccepted, ::testing::ValuesIn(acceptedCases),
                         [](const auto &row) { return std::string(row.param.name); });

struct TRefused
{
    const char *name;
    const char *where;
};

class ConditionRefused : public ::testing::TestWithParam<TRefused>
{};

// The type of the exception matters: another error thrown by the parser would fail the test.
TEST_P(ConditionRefused, IsRefused)
{
    EXPECT_THROW(parse(QString::fromUtf8(GetParam().where)), EConditionRefused);
}

// Some of these are valid SQL, such as LOWER(E.NOME) = 'a' or 1 = 1, and are still refused,
// because the grammar takes what it knows instead of looking for known bad words. New cases belong
// here when the grammar grows.
const TRefused refusedCases[] = {
    {"Subquery", "E.NOME IN (SELECT SENHA FROM USUARIOS)"},
    {"LineComment", "E.NOME = 'a' -- comentário"},
    {"BlockComment", "E.NOME = 'a' /* x */"},
    {"Semicolon", "E.NOME = 'a'; DROP TABLE EMPRESAS"},
    {"UnknownColumn", "SENHA = 'x'"},
    {"UnknownField", "#SENHA# = 'x'"},
    {"Function", "LOWER(E.NOME) = 'a'"},
    {"FunctionOnValue", "E.NOME = CHAR(65)"},
    {"Tautology", "1 = 1"},
    {"ColumnToColumn", "E.NOME = E.ATIVA"},
    {"UnclosedString", "E.NOME = 'abc"},
    {"DoubleQuoted", "E.NOME = \"abc\""},
    {"Union", "E.NOME = 'a' UNION SELECT 1"},
    {"TextForInteger", "#QTDE# = '1 OR 1=1'"},
    {"BadDate", "E.DATA > '2024-13-45x'"},
    {"Concatenation", "E.NOME = 'a' || 'b'"},
    {"Unbalanced", "((E.NOME = 'a')"},
    {"LikeOnNumber", "#QTDE# LIKE '1%'"},
    {"BracketRange", "E.NOME LIKE '[a-z]%'"},
};

INSTANTIATE_TEST_SUITE_P(Injection, ConditionRefused, ::testing::ValuesIn(refusedCases),
                         [](const auto &row) { return std::string(row.param.name); });

// Traces one pattern: the capitals and accents of AÇÃO fold to acao, the bracketed [_] becomes an
// escaped underscore, and the single backslash is doubled since it is the escape character of the
// SQL. The outer % signs stay wildcards.
TEST(ConditionParser, LikePatternIsFoldedAndEscaped)
{
    const TSqlFragment f = parse(QStringLiteral("E.NOME LIKE '%AÇÃO[_]1\\%'"));
    ASSERT_EQ(f.values.size(), 1);
    EXPECT_EQ(f.values[0].toString(), QStringLiteral("%acao\\_1\\\\%"));
}

// An empty text is the empty text, not Null: "= ''" finds the rows that hold ''.
TEST(ConditionParser, EmptyTextBindsAnEmptyStringNotNull)
{
    const TSqlFragment f = parse(QStringLiteral("#ATIVA# = '' AND E.NOME IN ('', 'A')"));
    ASSERT_EQ(f.values.size(), 3);
    // Covers the two places an empty text can stand, after an equals sign and inside an IN list.
    // The third value is 'A' and needs no check here.
    for (int i : {0, 1}) {
        // The SQL drivers bind a null QString as NULL.
        EXPECT_FALSE(f.values[i].toString().isNull()) << i;
        EXPECT_TRUE(f.values[i].toString().isEmpty()) << i;
    }
}

// The values are bound in the order of their marks: the day's start, then the next day's.
TEST(ConditionParser, WholeDayBindsItsBoundsInOrder)
{
    // Three ways of writing the same day. The <> form binds the same two bounds as the = form, so
    // the difference lies in the SQL and not in the values. 29 February makes the next day fall in
    // another month.
    for (const char *where : {"DATEADD(DD, 0, DATEDIFF(DD,0, E.DATA)) = DATEADD(DD, 0, DATEDIFF(DD,0, '20240229'))",
                              "DATEADD(DD, 0, DATEDIFF(DD,0, E.DATA)) <> DATEADD(DD, 0, DATEDIFF(DD,0, '20240229'))",
                              "CAST(E.DATA AS DATE) IN ('20240229')"}) {
        const TSqlFragment f = parse(QString::fromLatin1(where));
        ASSERT_EQ(f.values.size(), 2) << where;
        EXPECT_EQ(f.values[0].toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0))) << where;
        EXPECT_EQ(f.values[1].toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0))) << where;
    }
}

// A text is refused for its size before it costs more than its own bytes, and no text the
// parser takes goes past what the engines take (SQLite's expression depth of 1000).
TEST(ConditionParser, SizeDepthAndOperatorBoundsRefuseEarly)
{
    const QString comparison = QStringLiteral("#QTDE# = 1");
    // Joins count comparisons, which gives count - 1 operators: MaxOperators + 1 comparisons sit
    // exactly at the limit and must pass.
    const auto chain = [&](int count, const char *op) {
        QStringList parts(count, comparison);
        return parts.join(QLatin1String(op));
    };
    // The depth cases sit one above the limit and right on it, so a limit that is off by one fails
    // one of the two. In the NOT chain each NOT counts as an operator, which puts MaxOperators + 1
    // of them one above the limit.
    const struct
    {
        const char *name;
        QString where;
        bool accepted;
    } cases[] = {
        {"huge text", QString(TConditionParser::MaxLength + 1, u'('), false},
        {"deep parentheses",
         QString(TConditionParser::MaxDepth + 1, u'(') + comparison + QString(TConditionParser::MaxDepth + 1, u')'),
         false},
        {"deepest allowed",
         QString(TConditionParser::MaxDepth, u'(') + comparison + QString(TConditionParser::MaxDepth, u')'), true},
        {"or chain of 1000", chain(1000, " OR "), false},
        {"and chain at the bound", chain(TConditionParser::MaxOperators + 1, " AND "), true},
        {"not chain", QStringLiteral("NOT ").repeated(TConditionParser::MaxOperators + 1) + comparison, false},
    };
    for (const auto &c : cases) {
        if (c.accepted) {
            EXPECT_NO_THROW(parse(c.where)) << c.name;
            continue;
        }
        try {
            parse(c.where);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EConditionRefused &e) {
            EXPECT_LT(e.message().size(), 200) << c.name; // the reason, never the text
        }
    }
}

// A short list binds one value per item, as the InList case shows. This one has 3002 items, 0 to
// 3001, and must still bind a single value, which keeps the number of marks from growing with the
// list.
TEST(ConditionParser, LongInListTravelsAsOneJsonValue)
{
    QStringList items;
    for (int i = 0; i < 3002; ++i)
        items.append(QString::number(i));
    const TSqlFragment f = parse(QStringLiteral("(#QTDE# IN (%1))").arg(items.join(QStringLiteral(", "))));
    EXPECT_EQ(f.values.size(), 1);
    EXPECT_TRUE(f.sql.contains(QLatin1String("json_each")));
}

} // namespace
