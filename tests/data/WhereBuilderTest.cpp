// The WHERE text the client builds for the server: exact texts for every kind of condition.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Data set whose fields cover the ways a condition names its column. A field with an origin is
// written as that origin, while QTD has none and appears as #QTD#.
class TWhereFixture
{
public:
    TWhereFixture()
    {
        ds.AddField(u"NOME"_qs, TFieldType::ftString, 40).SetOrigin(u"C.NOME"_qs);
        ds.AddField(u"QTD"_qs, TFieldType::ftInteger);
        ds.AddField(u"VALOR"_qs, TFieldType::ftCurrency).SetOrigin(u"C.VALOR"_qs);
        ds.AddField(u"DATA"_qs, TFieldType::ftDateTime).SetOrigin(u"C.DATA"_qs);
        // A pure date field is compared directly, as in C.DIA = '20240229', without the day
        // truncation that date-time columns get.
        ds.AddField(u"DIA"_qs, TFieldType::ftDate).SetOrigin(u"C.DIA"_qs);
        // Tag 15 makes a date-time field compare by day even when the value carries a time:
        // 29/02/2024 10:30:00 loses its 10:30.
        ds.AddField(u"DATA15"_qs, TFieldType::ftDateTime).SetOrigin(u"C.DATA15"_qs).SetTag(15);
        ds.AddField(u"HORA"_qs, TFieldType::ftTime).SetOrigin(u"C.HORA"_qs);
        ds.AddField(u"ATIVO"_qs, TFieldType::ftBoolean).SetOrigin(u"C.ATIVO"_qs);
    }
    TQueryDataSet ds;
};

// One row of the table: build adds conditions to a fresh data set, and expected is the complete
// Where() text, compared character by character. It is UTF-16 because some texts hold accented
// letters.
struct WhereCase
{
    const char *name;
    std::function<void(TQueryDataSet &)> build;
    const char16_t *expected;
};

// Test logs name the case, not its bytes.
[[maybe_unused]] void PrintTo(const WhereCase &c, std::ostream *os)
{
    *os << c.name;
}

class WhereText : public ::testing::TestWithParam<WhereCase>
{};

// Passes the value as text, the way a user types it, so that the builder has to parse it for the
// field's type. Cases that need a typed value construct the TVariant themselves.
TVariant s(const char16_t *text)
{
    return TVariant(QString::fromUtf16(text));
}

} // namespace

TEST_P(WhereText, IsExactly)
{
    // Each case gets its own fixture, so a DefaultOperator or an open group left by one build
    // cannot reach the next.
    TWhereFixture f;
    GetParam().build(f.ds);
    EXPECT_EQ(f.ds.Where(), QString::fromUtf16(GetParam().expected));
}

// The cases that pass true as last argument show that a value without a usable literal is skipped
// silently. WhereRefusal gives "doze" and 31/12/1752 with false and gets an exception instead.
// Containing splits its text at blanks into words joined by AND, unless quotes keep the phrase
// together or a leading = asks for equality. IN text is split at commas outside quotes, then
// sorted and stripped of repeats: 'b', 'a,z', b gives 'a,z', 'b'.
INSTANTIATE_TEST_SUITE_P(
    Conditions, WhereText,
    ::testing::Values(
        WhereCase{"NoCondition", [](TQueryDataSet &) {}, u""},
        WhereCase{"TwoJoinedByAnd",
                  [](TQueryDataSet &d) {
                      d.AddCondition(u"NOME"_qs, qcEqual, s(u"Ana"));
                      d.AddCondition(u"QTD"_qs, qcMajor, TVariant(3));
                  },
                  u"(C.NOME = 'Ana') AND (#QTD# > 3)"},
        WhereCase{"TwoJoinedByOr",
                  [](TQueryDataSet &d) {
                      // Set before the first condition, because the operator is written between
                      // two conditions as they are added.
                      d.DefaultOperator = qoOR;
                      d.AddCondition(u"NOME"_qs, qcNotEqual, s(u"Ana"));
                      d.AddCondition(u"QTD"_qs, qcLessOrEqual, TVariant(3));
                  },
                  u"(C.NOME <> 'Ana') OR (#QTD# <= 3)"},
        WhereCase{"GroupOnEmptyTextWithOr",
                  [](TQueryDataSet &d) {
                      d.DefaultOperator = qoOR;
                      // With no text before it, the group opens without a leading operator,
                      // although DefaultOperator is already OR.
                      d.StartGroupConditions();
                      d.AddCondition(u"NOME"_qs, qcEqual, s(u"Ana"));
                      d.AddCondition(u"QTD"_qs, qcMajorOrEqual, TVariant(3));
                      d.EndGroupConditions();
                  },
                  u"((C.NOME = 'Ana') OR (#QTD# >= 3))"},
        WhereCase{"GroupAfterACondition",
                  [](TQueryDataSet &d) {
                      d.AddCondition(u"QTD"_qs, qcLess, TVariant(9));
                      d.StartGroupConditions();
                      // Changed only after the group has started: the group is still tied to QTD
                      // with AND, the operator in force at its start, while the conditions inside
                      // it are joined by OR.
                      d.DefaultOperator = qoOR;
                      d.AddCondition(u"NOME"_qs, qcEqual, s(u"A"));
                      d.AddCondition(u"NOME"_qs, qcEqual, s(u"B"));
                      d.EndGroupConditions();
                      // EndGroupConditions does not have to restore the operator in this case. The
                      // build sets it back itself, so that later conditions would join by AND.
                      d.DefaultOperator = qoAND;
                  },
                  u"(#QTD# < 9) AND ((C.NOME = 'A') OR (C.NOME = 'B'))"},
        WhereCase{"EmptyGroupLeavesNoTrace",
                  [](TQueryDataSet &d) {
                      d.AddCondition(u"QTD"_qs, qcEqual, TVariant(1));
                      // A group closed without conditions must leave neither empty parentheses nor
                      // a second AND, either of which would be invalid SQL.
                      d.StartGroupConditions();
                      d.EndGroupConditions();
                      d.AddCondition(u"QTD"_qs, qcEqual, TVariant(2));
                  },
                  u"(#QTD# = 1) AND (#QTD# = 2)"},
        WhereCase{"ReadyText", [](TQueryDataSet &d) { d.AddCondition(u"C.X = 1"_qs); }, u"(C.X = 1)"},
        WhereCase{"ContainingTwoWords", [](TQueryDataSet &d) { d.AddCondition(u"NOME"_qs, qcContaining, s(u"ana  maria")); },
                  u"(C.NOME LIKE '%ana%' AND C.NOME LIKE '%maria%')"},
        WhereCase{"ContainingPhrase",
                  [](TQueryDataSet &d) { d.AddCondition(u"NOME"_qs, qcContaining, s(u"\"ana maria\"")); },
                  u"(C.NOME LIKE '%ana maria%')"},
        WhereCase{"ContainingLeadingEquals", [](TQueryDataSet &d) { d.AddCondition(u"NOME"_qs, qcContaining, s(u"=Ana")); },
                  u"(C.NOME = 'Ana')"},
        WhereCase{"ContainingEscapesWildcards",
                  [](TQueryDataSet &d) { d.AddCondition(u"NOME"_qs, qcContaining, s(u"50%_[x]")); },
                  u"(C.NOME LIKE '%50[%][_][[]x]%')"},
        WhereCase{"QuoteDoubled", [](TQueryDataSet &d) { d.AddCondition(u"NOME"_qs, qcEqual, s(u"D'Ávila")); },
                  u"(C.NOME = 'D''Ávila')"},
        WhereCase{"AutoOnTextIsContaining", [](TQueryDataSet &d) { d.AddCondition(u"NOME"_qs, qcAuto, s(u"ana")); },
                  u"(C.NOME LIKE '%ana%')"},
        WhereCase{"AutoOnIntegerWithoutOrigin", [](TQueryDataSet &d) { d.AddCondition(u"QTD"_qs, qcAuto, s(u"12")); },
                  u"(#QTD# = 12)"},
        WhereCase{"AutoOnIntegerNotANumberSkipped",
                  [](TQueryDataSet &d) { d.AddCondition(u"QTD"_qs, qcAuto, s(u"doze"), true); }, u""},
        WhereCase{"HexadecimalIsNotAnInteger",
                  [](TQueryDataSet &d) { d.AddCondition(u"QTD"_qs, qcEqual, s(u"$1F"), true); }, u""},
        WhereCase{"EmptyValueSkipped", [](TQueryDataSet &d) { d.AddCondition(u"NOME"_qs, qcEqual, s(u"  "), true); }, u""},
        WhereCase{"DateTimeTypedWithoutTimeComparesDays",
                  [](TQueryDataSet &d) { d.AddCondition(u"DATA"_qs, qcEqual, s(u"29/02/2024")); },
                  u"(DATEADD(DD, 0, DATEDIFF(DD,0, C.DATA)) = DATEADD(DD, 0, DATEDIFF(DD,0, '20240229')))"},
        WhereCase{"DateTimeTypedWithTimeIsExact",
                  [](TQueryDataSet &d) { d.AddCondition(u"DATA"_qs, qcMajor, s(u"29/02/2024 10:30:00")); },
                  u"(C.DATA > '20240229 10:30:00')"},
        WhereCase{"DateTimeValueWithoutTime",
                  [](TQueryDataSet &d) {
                      // Midnight counts as no time, so both sides are cut to whole days. DATEDIFF
                      // counts the days since day 0 and DATEADD turns that count back into a date
                      // at midnight.
                      d.AddCondition(u"DATA"_qs, qcLess, TVariant(TDateTime::fromDate(QDate(2024, 3, 1))));
                  },
                  u"(DATEADD(DD, 0, DATEDIFF(DD,0, C.DATA)) < DATEADD(DD, 0, DATEDIFF(DD,0, '20240301')))"},
        WhereCase{"Tag15IsAlwaysADate",
                  [](TQueryDataSet &d) { d.AddCondition(u"DATA15"_qs, qcEqual, s(u"29/02/2024 10:30:00")); },
                  u"(DATEADD(DD, 0, DATEDIFF(DD,0, C.DATA15)) = DATEADD(DD, 0, DATEDIFF(DD,0, '20240229')))"},
        WhereCase{"DateFieldByDayNumber", [](TQueryDataSet &d) { d.AddCondition(u"DIA"_qs, qcEqual, s(u"45351")); },
                  u"(C.DIA = '20240229')"},
        WhereCase{"DateBefore1753Skipped",
                  [](TQueryDataSet &d) { d.AddCondition(u"DIA"_qs, qcEqual, s(u"31/12/1752"), true); }, u""},
        WhereCase{"BetweenDatesCoversTheLastDay",
                  [](TQueryDataSet &d) {
                      // The end is written as "before the next day", so 29/02 at 23:59 is found
                      // and 01/03 at 00:00 is not. A plain BETWEEN would stop at midnight at the
                      // start of the 29th.
                      d.AddCondition(u"DATA"_qs, qcBetween, std::vector<TVariant>{s(u"01/02/2024"), s(u"29/02/2024")});
                  },
                  u"(C.DATA >= '20240201' and C.DATA < DATEADD(DAY, 1, '20240229'))"},
        WhereCase{"BetweenMoney",
                  [](TQueryDataSet &d) {
                      // The two bounds may come in different forms: typed text with a decimal
                      // comma, 1,5, and a currency value. Both end as literals with a point.
                      d.AddCondition(u"VALOR"_qs, qcBetween, std::vector<TVariant>{s(u"1,5"), TVariant(TCurrency::fromInt(10))});
                  },
                  u"(C.VALOR BETWEEN 1.5 AND 10)"},
        WhereCase{"MoneyValue",
                  [](TQueryDataSet &d) { d.AddCondition(u"VALOR"_qs, qcEqual, TVariant(TCurrency::parse(u"1234.5"_qs))); },
                  u"(C.VALOR = 1234.5)"},
        WhereCase{"TimeField", [](TQueryDataSet &d) { d.AddCondition(u"HORA"_qs, qcEqual, s(u"10:30")); },
                  u"(C.HORA = '10:30:00')"},
        WhereCase{"Like", [](TQueryDataSet &d) { d.AddCondition(u"NOME"_qs, qcLike, s(u"A%")); }, u"(C.NOME LIKE 'A%')"},
        WhereCase{"IsNullAndIsNotNull",
                  [](TQueryDataSet &d) {
                      // Null tests take no value, and the field is named by the same rule as
                      // elsewhere: #QTD# without an origin, C.NOME with one.
                      d.AddCondition(u"QTD"_qs, qcIsNull);
                      d.AddCondition(u"NOME"_qs, qcIsNotNull);
                  },
                  u"(#QTD# IS NULL) AND (C.NOME IS NOT NULL)"},
        WhereCase{"InValuesBecomeLiterals", [](TQueryDataSet &d) { d.AddCondition(u"NOME"_qs, qcIn, s(u"'b', 'a,z', b")); },
                  u"(C.NOME IN ('a,z', 'b'))"},
        WhereCase{"InNumbers", [](TQueryDataSet &d) { d.AddCondition(u"QTD"_qs, qcIn, s(u"3, 1,2")); },
                  u"(#QTD# IN (1, 2, 3))"},
        WhereCase{"InDatesOnADateTime",
                  [](TQueryDataSet &d) { d.AddCondition(d.FieldByName(u"DATA"_qs), QStringList{u"01/02/2024"_qs, u"29/02/2024"_qs}); },
                  u"(CAST(C.DATA AS DATE) IN ('20240201', '20240229'))"},
        WhereCase{"StringListSkipsEmptyAndRepeats",
                  [](TQueryDataSet &d) {
                      // The null string is dropped, the second b is merged with the first and the
                      // rest is sorted, which leaves 'a', 'b'.
                      d.AddCondition(d.FieldByName(u"NOME"_qs), QStringList{u"b"_qs, QString(), u"a"_qs, u"b"_qs});
                  },
                  u"(C.NOME IN ('a', 'b'))"},
        WhereCase{"EmptyStringListAddsNothing",
                  [](TQueryDataSet &d) { d.AddCondition(d.FieldByName(u"NOME"_qs), QStringList{}); }, u""}),
    [](const ::testing::TestParamInfo<WhereCase> &row) { return std::string(row.param.name); });

// One refused search: build must throw an EValidationError that carries exactly this message.
struct RefusalCase
{
    const char *name;
    std::function<void(TQueryDataSet &)> build;
    const char16_t *message;
};

// Test logs name the case, not its bytes.
[[maybe_unused]] void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class WhereRefusal : public ::testing::TestWithParam<RefusalCase>
{};

TEST_P(WhereRefusal, RaisesTheUsersMessageAndAddsNothing)
{
    TWhereFixture f;
    // Gives the text a first condition, so the last check can tell whether a refused one left part
    // of itself, such as a dangling AND.
    f.ds.AddCondition(u"QTD"_qs, qcEqual, TVariant(1));
    try {
        GetParam().build(f.ds);
        // Reached only when build did not throw. An exception of another type is not caught here
        // and fails the test as well.
        FAIL() << "accepted";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf16(GetParam().message));
    }
    EXPECT_EQ(f.ds.Where(), QStringLiteral("(#QTD# = 1)"));
}

// The limits are tested one step beyond: a to k are 11 words against 10 allowed, and 201 letters
// against 200. The text "1) OR (1=1" holds no comma, so it is a single item, and it is refused
// because it is not an integer.
INSTANTIATE_TEST_SUITE_P(
    Values, WhereRefusal,
    ::testing::Values(
        RefusalCase{"NotANumber", [](TQueryDataSet &d) { d.AddCondition(u"QTD"_qs, qcAuto, s(u"doze"), false); },
                    u"Pesquisa inválida!"},
        RefusalCase{"DateOutOfBounds",
                    [](TQueryDataSet &d) { d.AddCondition(u"DIA"_qs, qcEqual, s(u"31/12/1752"), false); },
                    u"Pesquisa inválida!"},
        RefusalCase{"BooleanHasNoLiteral",
                    [](TQueryDataSet &d) { d.AddCondition(u"ATIVO"_qs, qcEqual, TVariant(true), false); },
                    u"Pesquisa inválida!"},
        RefusalCase{"InValueThatIsSql",
                    [](TQueryDataSet &d) { d.AddCondition(u"QTD"_qs, qcIn, s(u"1) OR (1=1"), false); },
                    u"Pesquisa inválida!"},
        RefusalCase{"InListItemNotANumber",
                    [](TQueryDataSet &d) {
                        // One bad item refuses the whole list. The valid 1 must not remain as a
                        // shorter IN, which would search for something else than was asked.
                        d.AddCondition(d.FieldByName(u"QTD"_qs), QStringList{u"1"_qs, u"x"_qs}, false);
                    },
                    u"Pesquisa inválida!"},
        RefusalCase{"TooManyWords",
                    [](TQueryDataSet &d) { d.AddCondition(u"NOME"_qs, qcContaining, s(u"a b c d e f g h i j k")); },
                    u"Pesquisa com palavras demais: use no máximo 10 palavras."},
        RefusalCase{"TooLong",
                    [](TQueryDataSet &d) { d.AddCondition(u"NOME"_qs, qcContaining, TVariant(QString(201, u'a'))); },
                    u"Texto de pesquisa muito longo: use no máximo 200 caracteres."},
        RefusalCase{"EmptyDataSetForIn",
                    [](TQueryDataSet &d) {
                        TQueryDataSet other;
                        other.AddField(u"K"_qs, TFieldType::ftInteger);
                        // Opened but left without rows, so there is nothing to put in the list.
                        // This raises its own message, while an empty string list adds nothing.
                        other.CreateDataSet();
                        d.AddCondition(d.FieldByName(u"QTD"_qs), other, other.FieldByName(u"K"_qs), false);
                    },
                    u"Valores na condição IN inválidos"}),
    [](const ::testing::TestParamInfo<RefusalCase> &row) { return std::string(row.param.name); });

namespace {

// Returns the WHERE text for an IN over count distinct integers. They start at 100000 so that all
// have six digits, and sorting them as text or as numbers gives the same order.
QString inListOf(int count, bool withRepeats = false)
{
    TWhereFixture f;
    QStringList values;
    for (int i = 0; i < count; ++i) {
        values.append(QString::number(100000 + i));
        // Doubles each value, so 3002 distinct numbers arrive as 6004 entries and the repeats have
        // to be removed before the list is split.
        if (withRepeats)
            values.append(QString::number(100000 + i));
    }
    // Puts a condition before the list, which shows whether several IN parts are wrapped in one
    // group. Without the group, AND would bind tighter than the OR between them.
    f.ds.AddCondition(u"NOME"_qs, qcEqual, s(u"x"));
    f.ds.AddCondition(f.ds.FieldByName(u"QTD"_qs), values);
    return f.ds.Where();
}

} // namespace

TEST(WhereInList, GroupsOf1501LiteralsJoinedByOrInsideOneGroup)
{
    const QString one = inListOf(1501);
    EXPECT_EQ(one.count(u"IN ("_qs), 1);
    // A list of n literals has n - 1 commas and nothing else in the text has one, so 1500 commas
    // mean 1501 literals.
    EXPECT_EQ(one.count(u','), 1500);

    // One value over the limit: the first list ends at 101500, and 101501 alone goes into a
    // second.
    const QString two = inListOf(1502);
    EXPECT_TRUE(two.startsWith(u"(C.NOME = 'x') AND ((#QTD# IN (100000, "_qs)) << two.left(80).toStdString();
    EXPECT_TRUE(two.endsWith(u") OR (#QTD# IN (101501)))"_qs)) << two.right(80).toStdString();

    // 3002 is twice 1501, so both lists are full and no third, empty one may follow.
    const QString full = inListOf(3002, true);
    EXPECT_EQ(full.count(u"IN ("_qs), 2);
    EXPECT_EQ(full.count(u" OR "_qs), 1);
    EXPECT_EQ(full.count(u','), 2 * 1500);
}

TEST(WhereFreeText, SearchesEveryVisibleSearchableFieldThatGivesALiteral)
{
    TWhereFixture f;
    // Three fields drop out in different ways: HORA is hidden, DIA is declared not searchable, and
    // ATIVO is a boolean, for which no literal exists.
    f.ds.FieldByName(u"HORA"_qs).SetVisible(false);
    f.ds.DefinirCamposNaoPesquisaveis({&f.ds.FieldByName(u"DIA"_qs)});
    // This condition is missing from the expected text, so the free-text search starts from an
    // empty WHERE instead of adding to the present one.
    f.ds.AddCondition(u"QTD"_qs, qcEqual, TVariant(7));
    f.ds.AddConditionForAllFields(u"12"_qs);
    // The text 12 is read by each field's own type: a contained word for NOME, a number for QTD
    // and VALOR, and a day number for the date-times. Day 0 is 30/12/1899, so day 12 is
    // 11/01/1900.
    EXPECT_EQ(f.ds.Where(),
              QStringLiteral("((C.NOME LIKE '%12%') OR (#QTD# = 12) OR (C.VALOR = 12) OR "
                             "(DATEADD(DD, 0, DATEDIFF(DD,0, C.DATA)) = DATEADD(DD, 0, DATEDIFF(DD,0, "
                             "'19000111'))) OR (DATEADD(DD, 0, DATEDIFF(DD,0, C.DATA15)) = DATEADD(DD, 0, "
                             "DATEDIFF(DD,0, '19000111'))))"));
    // The parts were joined by OR, but the data set's own operator must be AND again, or the next
    // condition would widen the search.
    EXPECT_EQ(f.ds.DefaultOperator, qoAND);
}
