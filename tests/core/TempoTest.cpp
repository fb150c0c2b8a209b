/*
 * Checks a time value kept as hours, minutes and seconds, from parsing through arithmetic to its
 * text forms. Parsing runs from a table that covers accepted and refused texts in one test body.
 * The other tests follow two things through a sequence of calls: how amounts carry or borrow
 * between the units, and which calls set the modified mark.
 */
#include "core/Tempo.h"

#include "base/Exceptions.h"

#include "Printers.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char *name;
    const char *text;
    const char *expected; // "hh:mm:ss", or nullptr when the text is refused
};

void PrintTo(const ParseCase &row, std::ostream *os)
{
    *os << row.name;
}

class TempoParse : public ::testing::TestWithParam<ParseCase>
{};

} // namespace

TEST_P(TempoParse, ReadsOnlyTheStrictForms)
{
    const ParseCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    // A null expectation turns the row into a refusal case, so the constructor must throw below.
    if (c.expected) {
        EXPECT_EQ(TTempo(text).AsStringHHMMSSComPontos(), QString::fromUtf8(c.expected));
        return;
    }
    try {
        TTempo t(text);
        ADD_FAILURE() << "accepted " << c.text;
    } catch (const EConvertError &e) {
        // The message quotes the trimmed text with apostrophes doubled: 0'30 appears as '0''30'.
        QString quoted = text.trimmed();
        quoted.replace(u'\'', QStringLiteral("''"));
        EXPECT_EQ(e.message(), QStringLiteral("String '%1' inválida!").arg(quoted));
    }
}

// The length after trimming selects the form, and 3 and 7 match none. "8:30" has four characters,
// so it is read as HHMM and fails on the colon. With five characters the third may be a separator
// other than a colon, as in 08h30.
INSTANTIATE_TEST_SUITE_P(
    Texts, TempoParse,
    ::testing::Values(ParseCase{"HourOnly", "7", "07:00:00"}, ParseCase{"HourTwoDigits", "23", "23:00:00"},
                      ParseCase{"HHMM", "0830", "08:30:00"}, ParseCase{"HHColonMM", "08:30", "08:30:00"},
                      ParseCase{"AnySeparator", "08h30", "08:30:00"}, ParseCase{"HHMMSS", "083015", "08:30:15"},
                      ParseCase{"HHMMSSWithColons", " 08:30:15 ", "08:30:15"},
                      ParseCase{"LastSecondOfDay", "23:59:59", "23:59:59"},
                      ParseCase{"SingleDigitHourWithColon", "8:30", nullptr},
                      ParseCase{"HourOutOfRange", "25:00", nullptr}, ParseCase{"MinuteOutOfRange", "0860", nullptr},
                      ParseCase{"SecondOutOfRange", "08:30:60", nullptr}, ParseCase{"LengthThree", "083", nullptr},
                      ParseCase{"LengthSeven", "08:3015", nullptr}, ParseCase{"Empty", "", nullptr},
                      ParseCase{"QuoteIsDoubledInMessage", "0'30", nullptr}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Tempo, InvalidMessageIsExact)
{
    try {
        TTempo t(QStringLiteral("25:00"));
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("String '25:00' inválida!"));
    }
}

TEST(Tempo, SettersCarryAndMark)
{
    TTempo t;
    EXPECT_FALSE(t.Modificado());
    // 125 seconds are 2 minutes and 5 seconds; the surplus goes into the minutes.
    t.SetSegundo(125);
    EXPECT_EQ(t.AsStringHHMMSSComPontos(), QStringLiteral("00:02:05"));
    EXPECT_TRUE(t.Modificado());

    TTempo u;
    u.SetHora(0); // same value: not modified
    EXPECT_FALSE(u.Modificado());
    u.SetMinuto(59);
    // The carry stops after one unit: 59 minutes and 60 seconds become minute 60, and the hour is
    // untouched.
    u.SetSegundo(60); // minutes are not carried into hours
    EXPECT_EQ(u.Minuto(), 60);
    EXPECT_EQ(u.Segundo(), 0);
    EXPECT_THROW(u.SetHora(-1), EAssertionFailed);
}

TEST(Tempo, IncSegundoCarriesIntoHours)
{
    TTempo t(QStringLiteral("23:59:30"));
    // Clears the mark first, so the check below depends on IncSegundo alone and not on parsing.
    t.SetModificado(false);
    // 23:59:30 is 86370 seconds; adding 3630 gives 90000, which is 25 hours. The hours do not wrap
    // at 24.
    t.IncSegundo(3630);
    EXPECT_EQ(t.AsStringHHMMSSComPontos(), QStringLiteral("25:00:00"));
    EXPECT_FALSE(t.Modificado());
    EXPECT_EQ(t.ToSeconds(), 25 * 3600);
}

TEST(Tempo, DecSegundo)
{
    // This is not a subtraction of totals that stops at zero: 00:30:00 less 3600 would then be
    // 00:00:00, but the row expects it unchanged.
    struct Case
    {
        const char *from;
        int seconds;
        const char *to;
    } cases[] = {
        {"02:00:00", 3600, "01:00:00"}, {"00:30:00", 3600, "00:30:00"}, // no hour to take: the hours stay 0
        {"01:10:00", 1200, "00:50:00"}, // minutes borrow an hour
        {"00:10:00", 1200, "00:00:00"}, // nothing to borrow from: minutes stop at 0
        {"00:01:10", 20, "00:00:50"},   {"00:01:10", 80, "00:00:00"}, // the minute is taken, then the seconds stop at 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        TTempo t(QString::fromUtf8(c.from));
        t.DecSegundo(c.seconds);
        EXPECT_EQ(t.AsStringHHMMSSComPontos(), QString::fromUtf8(c.to));
    }
}

TEST(Tempo, DateTimeAndTexts)
{
    // The 900 milliseconds are dropped, not rounded up to second 8.
    TTempo t(TDateTime::fromTime(QTime(9, 5, 7, 900)));
    EXPECT_EQ(t.AsStringHHMMComPontos(), QStringLiteral("09:05"));
    EXPECT_EQ(t.AsStringHHMMSemPontos(), QStringLiteral("0905"));
    EXPECT_EQ(t.ToStringMMSSComPontos(), QStringLiteral("05:07"));
    EXPECT_EQ(t.AsDateTime().time(), QTime(9, 5, 7));

    // Hours may pass 24 inside the object, but QTime cannot hold that, so the conversion stops at
    // the last second of the day.
    t.IncSegundo(15 * 3600);
    EXPECT_EQ(t.AsDateTime().time(), QTime(23, 59, 59)); // 24:05:07 is past the day

    TTempo u;
    u.SetAsDateTime(TDateTime::fromTime(QTime(13, 14, 15)));
    EXPECT_EQ(u.AsStringHHMMSSComPontos(), QStringLiteral("13:14:15"));
    EXPECT_TRUE(u.Modificado());
    // Clear resets the mark along with the time, unlike the setters.
    u.Clear();
    EXPECT_EQ(u.ToSeconds(), 0);
    EXPECT_FALSE(u.Modificado());
}
