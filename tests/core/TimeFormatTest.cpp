/*
 * Checks the static conversions of TTimeFormat between frame counts, milliseconds, times of day
 * and text, at rates from 1 to 48000 units per second. The rate and the drop-frame flag are global
 * state, so a test first sets the rate and then compares results with values worked out for it,
 * and the fixtures put the state back afterwards. One parameterised suite covers milliseconds,
 * fixture tests cover texts, parsing and limits, and the last test reads texts while a second
 * thread keeps switching the rate.
 */
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <limits>

namespace {

// The rate is process-wide: each test sets its own and leaves the default behind.
class TimeFormat : public ::testing::Test
{
protected:
    // GoogleTest calls this even when the body stopped at a failed assertion, so a broken test
    // does not pass its rate on to the next one.
    void TearDown() override
    {
        TTimeFormat::DefinirUnidadesPorSegundo(1);
        TTimeFormat::SetDropFrame(false);
    }
    // Leaving out the second argument also turns drop-frame off, so a test can go back to plain
    // counting with a second call.
    static void rate(int r, bool drop = false)
    {
        TTimeFormat::DefinirUnidadesPorSegundo(r);
        TTimeFormat::SetDropFrame(drop);
    }
};

struct MsCase
{
    const char *name;
    int rate;
    std::int64_t ms;
    std::int64_t frames;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of MsCase.
void PrintTo(const MsCase &row, std::ostream *os)
{
    *os << row.name;
}

class MilisecondsToFrames : public ::testing::TestWithParam<MsCase>
{
protected:
    // The drop-frame flag is not touched by this suite, so the rate alone is reset.
    void TearDown() override { TTimeFormat::DefinirUnidadesPorSegundo(1); }
};

} // namespace

TEST_P(MilisecondsToFrames, IsMsTimesRateOver1000)
{
    TTimeFormat::DefinirUnidadesPorSegundo(GetParam().rate);
    EXPECT_EQ(TTimeFormat::MilisecondsToFrames(GetParam().ms), GetParam().frames);
}

// The names returned by the lambda become part of the test names, so they must be unique and hold
// just letters, digits and underscores. In the largest case, ms times rate does not fit in 64 bits
// although the result does.
INSTANTIATE_TEST_SUITE_P(
    Rates, MilisecondsToFrames,
    ::testing::Values(MsCase{"OneMinuteAt30", 30, 60'000, 1800}, // 1000 div 30 = 33 gave 1818
                      MsCase{"OneMinuteAt25", 25, 60'000, 1500}, MsCase{"SecondsAtRate1", 1, 61'999, 61},
                      MsCase{"PartialFrameTruncates", 30, 50, 1}, // 1.5 frames
                      MsCase{"Above1000Fps", 2000, 1500, 3000}, // 1000 div 2000 = 0 divided by zero
                      MsCase{"NegativeTruncatesTowardsZero", 30, -50, -1},
                      MsCase{"TenDaysAt48000", 48000, 864'000'000, 41'472'000'000},
                      MsCase{"LargestMsDoesNotOverflow", 1000, std::numeric_limits<std::int64_t>::max(),
                             std::numeric_limits<std::int64_t>::max()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TimeFormat, DerivedValuesFollowTheRate)
{
    // The digits are those of the highest frame number, rate minus 1: at 100 it is 99, two digits,
    // and at 101 it is 100, three. Rate 1 has no frame part and gives 0.
    struct Case
    {
        int rate;
        int digits;
    } cases[] = {{1, 0}, {10, 1}, {11, 2}, {25, 2}, {30, 2}, {100, 2}, {101, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        rate(c.rate);
        EXPECT_EQ(TTimeFormat::DigitosFrame(), c.digits);
        EXPECT_EQ(TTimeFormat::FramesPorMinuto(), c.rate * 60);
        EXPECT_EQ(TTimeFormat::FramesPorHora(), c.rate * 3600);
        EXPECT_EQ(TTimeFormat::FramesPorDia(), c.rate * 86400);
    }
}

TEST_F(TimeFormat, RefusesARateBelowOne)
{
    // A rate other than the default 1 is set first, so that a refused call which reset the rate
    // would be noticed.
    rate(25);
    EXPECT_THROW(TTimeFormat::DefinirUnidadesPorSegundo(0), EValidationError);
    EXPECT_EQ(TTimeFormat::FramesPorSegundo(), 25); // the previous rate stays
}

TEST_F(TimeFormat, DropFrameTimeCodeAt30)
{
    // Drop-frame skips the labels 00 and 01 at the start of each minute except every tenth. Frame
    // 1800 is therefore labelled .02 of minute one, and by frame 18000 nine minutes have skipped
    // two labels each, giving .18.
    rate(30, true);
    EXPECT_EQ(TTimeFormat::FramesToTimeCode(1800), QStringLiteral("00:01:00.02"));
    EXPECT_EQ(TTimeFormat::FramesToTimeCode(18000), QStringLiteral("00:10:00.18"));
    EXPECT_EQ(TTimeFormat::FramesToStringMMSSF(1800), QStringLiteral("01:00.02"));
    EXPECT_EQ(TTimeFormat::TimeCodeToFrames(QStringLiteral("00:01:00.02")), 1800);
    EXPECT_EQ(TTimeFormat::TimeCodeToFrames(QStringLiteral("00:10:00.18")), 18000);
    rate(30, false);
    EXPECT_EQ(TTimeFormat::FramesToTimeCode(1800), QStringLiteral("00:01:00.00"));
}

TEST_F(TimeFormat, TextsAt25)
{
    rate(25);
    // An hour is 90000 frames and a minute 1500 at this rate, so the sum is 93079, the count used
    // again in the tests below.
    const std::int64_t f = 1 * 90000 + 2 * 1500 + 3 * 25 + 4; // 01:02:03 and 4 frames
    EXPECT_EQ(TTimeFormat::HoraMinutoSegundoComPontos(f), QStringLiteral("01:02:03"));
    EXPECT_EQ(TTimeFormat::HoraMinutoSegundoFramesComPontos(f), QStringLiteral("01:02:03.04"));
    EXPECT_EQ(TTimeFormat::HoraMinutoSegundoComPontosReduzido(f), QStringLiteral("1:02:03"));
    EXPECT_EQ(TTimeFormat::HoraMinutoSegundoComPontosReduzido(3 * 1500 + 25), QStringLiteral("3:01"));
    EXPECT_EQ(TTimeFormat::HoraMinutoSegundoFrameComPontosReduzido(3 * 1500 + 26), QStringLiteral("3:01.01"));
    EXPECT_EQ(TTimeFormat::HoraMinutoComPontos(f), QStringLiteral("01:02"));
    EXPECT_EQ(TTimeFormat::HoraMinutoSemPontos(f), QStringLiteral("0102"));
    EXPECT_EQ(TTimeFormat::FramesToStringMMSS(f), QStringLiteral("02:03"));
    EXPECT_EQ(TTimeFormat::IntegerToString(f), QStringLiteral("01:02:03.04"));
    // One frame short of an hour: the hours are left out when they are zero.
    EXPECT_EQ(TTimeFormat::IntegerToString(89999), QStringLiteral("59:59.24"));
    EXPECT_EQ(TTimeFormat::IntegerToString(std::nullopt), QString());
    // Hours beyond a day are still counted in the texts of durations.
    EXPECT_EQ(TTimeFormat::HoraMinutoSegundoComPontos(25 * 90000), QStringLiteral("25:00:00"));
}

TEST_F(TimeFormat, NegativeCountsCarryOneSign)
{
    rate(25);
    EXPECT_EQ(TTimeFormat::HoraMinutoSegundoComPontos(-25), QStringLiteral("-00:00:01"));
    EXPECT_EQ(TTimeFormat::HoraMinutoSegundoFramesComPontos(-26), QStringLiteral("-00:00:01.01"));
    EXPECT_EQ(TTimeFormat::HoraMinutoSegundoComPontosReduzido(-1525), QStringLiteral("-1:01"));
    // The lowest 64-bit value has no positive counterpart, so simply negating it would overflow;
    // the sign is what gets checked.
    EXPECT_EQ(TTimeFormat::HoraMinutoSegundoComPontos(std::numeric_limits<std::int64_t>::min()).left(1),
              QStringLiteral("-"));
}

TEST_F(TimeFormat, RateOneHasNoFrameSuffix)
{
    rate(1);
    EXPECT_EQ(TTimeFormat::FramesToStringMMSSF(125), QStringLiteral("02:05"));
    EXPECT_EQ(TTimeFormat::HoraMinutoSegundoFramesComPontos(3725), QStringLiteral("01:02:05"));
    EXPECT_EQ(TTimeFormat::FramesToSeconds(3725), 3725);
}

TEST_F(TimeFormat, TimeOfDayConversions)
{
    rate(25);
    // The 999 milliseconds are dropped, neither rounded up to the next second nor turned into
    // frames.
    EXPECT_EQ(TTimeFormat::DateTimeToFrames(QTime(10, 30, 15, 999)), 10 * 90000 + 30 * 1500 + 15 * 25);
    EXPECT_EQ(TTimeFormat::FramesToDateTime(10 * 90000 + 30 * 1500 + 15 * 25 + 24).time(), QTime(10, 30, 15));
    // A day's frame count is the first value out of range, since the last frame of the day is one
    // less.
    EXPECT_THROW(TTimeFormat::FramesToDateTime(TTimeFormat::FramesPorDia()), EConvertError);
    EXPECT_THROW(TTimeFormat::FramesToDateTime(-1), EConvertError);
    EXPECT_EQ(TTimeFormat::ExtractHora(93079), 1);
    EXPECT_EQ(TTimeFormat::ExtractMinuto(93079), 2);
    EXPECT_EQ(TTimeFormat::ExtractSegundo(93079), 3);
    EXPECT_EQ(TTimeFormat::ExtractFrames(93079), 4);
}

TEST_F(TimeFormat, StringToFrames)
{
    rate(25);
    // Fields are read from the right: "45" is seconds, "2:00" is minutes and seconds, and the 9 in
    // front of the hours adds nothing.
    struct Case
    {
        const char *text;
        std::int64_t frames;
    } cases[] = {
        {"1:02:03.04", 93079}, {"45", 45 * 25}, {" 2:00 ", 2 * 1500}, {"9:1:02:03", 93075}, // beyond hours ignored
        {"00:00:00.24", 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TTimeFormat::StringToFrames(QString::fromUtf8(c.text)), c.frames);
    }
    // In order: a letter in the seconds, a letter in the frames, an empty text, an empty field,
    // and hours whose frame count exceeds 64 bits.
    for (const char *bad : {"1:x", "1:02.a", "", "1::02", "99999999999999999:00:00"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TTimeFormat::StringToFrames(QString::fromUtf8(bad)), EConvertError);
    }
}

TEST_F(TimeFormat, ReadersSeeOneRateWhileAnotherThreadChangesIt)
{
    // Every text is made from one snapshot of the rate: 1 hour is either "01:00:00" at the
    // rate it was counted in or another whole-second text, never a torn mix.
    std::atomic<bool> parar{false};
    QThread *escritor = QThread::create([&] {
        for (int i = 0; i < 20000 && !parar; ++i)
            TTimeFormat::DefinirUnidadesPorSegundo(i % 2 ? 25 : 30);
    });
    escritor->start();
    for (int i = 0; i < 20000; ++i) {
        // The third accepted text, 25 hours, is the count read at the default rate 1, before the
        // writer's first change.
        const QString texto = TTimeFormat::HoraMinutoSegundoComPontos(90000); // 1 h at 25, 50 min at 30
        if (texto != QStringLiteral("01:00:00") && texto != QStringLiteral("00:50:00")
            && texto != QStringLiteral("25:00:00")) {
            // The loop is left with break and not return, because the writer holds references to
            // locals and must be joined first.
            ADD_FAILURE() << texto.toStdString();
            break;
        }
    }
    // The flag ends the writer early; the wait has to come before the delete, as a QThread must
    // not be destroyed while it runs.
    parar = true;
    escritor->wait();
    delete escritor;
}
