/*
 * Checks TDateTime, a day count in a double whose zero is 30 December 1899, against QDate and
 * QTime. Known serials fix the scale, and the later tests cover times before the epoch,
 * millisecond precision and calendar arithmetic.
 */
#include "base/DateTime.h"

#include <gtest/gtest.h>

TEST(DateTime, KnownSerials)
{
    struct
    {
        QDate date;
        // Whole days from the epoch; checked in both directions below, so 61 must also read back
        // as 1 March 1900.
        double serial;
    } cases[] = {
        {QDate(1899, 12, 30), 0}, {QDate(1899, 12, 31), 1},    {QDate(1899, 12, 29), -1},
        {QDate(1900, 3, 1), 61},  {QDate(2024, 2, 29), 45351}, {QDate(1800, 1, 1), -36522},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(TDateTime::fromDate(c.date).value(), c.serial) << c.date.toString().toStdString();
        EXPECT_EQ(TDateTime(c.serial).date(), c.date);
    }
}

TEST(DateTime, NegativeValuesKeepTheTimeRunningForwards)
{
    // -1.25 is 29 December 1899 at 06:00, not 18:00
    const TDateTime t(-1.25);
    EXPECT_EQ(t.date(), QDate(1899, 12, 29));
    EXPECT_EQ(t.time(), QTime(6, 0));
    EXPECT_DOUBLE_EQ(TDateTime::compose(QDate(1899, 12, 29), QTime(6, 0)).value(), -1.25);
    // within the epoch day, a negative fraction is still 30 December
    EXPECT_EQ(TDateTime(-0.5).date(), QDate(1899, 12, 30));
    EXPECT_EQ(TDateTime(-0.5).time(), QTime(12, 0));
}

TEST(DateTime, MillisecondRoundTripAcrossTheDay)
{
    const QDate day(2026, 12, 16);
    for (int ms : {0, 1, 999, 43'200'000, 86'399'999}) {
        const TDateTime t = TDateTime::compose(day, QTime::fromMSecsSinceStartOfDay(ms));
        EXPECT_EQ(t.date(), day) << ms;
        // Most milliseconds have no exact binary fraction of a day, so the reading has to round;
        // cutting could return one less.
        EXPECT_EQ(t.msOfDay(), ms);
    }
    // a fraction a hair below midnight rounds to the next day, never to a time of 24:00
    const TDateTime nearlyMidnight(45351.999'999'999'9);
    // The value lies about 0.009 ms before midnight, so date and time must carry together.
    EXPECT_EQ(nearlyMidnight.date(), QDate(2024, 3, 1));
    EXPECT_EQ(nearlyMidnight.msOfDay(), 0);
}

TEST(DateTime, Arithmetic)
{
    const TDateTime jan31 = TDateTime::fromDate(QDate(2024, 1, 31));
    // February has no 31st, so the day is clamped to the month's last.
    EXPECT_EQ(jan31.addMonths(1).date(), QDate(2024, 2, 29));
    EXPECT_EQ(jan31.addDays(-31).date(), QDate(2023, 12, 31));
    const TDateTime lateEvening = TDateTime::compose(QDate(2024, 12, 31), QTime(23, 59, 59));
    EXPECT_EQ(lateEvening.addMs(1000).toDateTime(), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    const TDateTime beforeEpoch = TDateTime::compose(QDate(1899, 12, 30), QTime(0, 30));
    // Plain subtraction on the serial would give about -0.0208, which reads as 00:30 on 30
    // December; the step has to cross the epoch in linear time.
    EXPECT_EQ(beforeEpoch.addMs(-3'600'000).toDateTime(), QDateTime(QDate(1899, 12, 29), QTime(23, 30)));
    EXPECT_EQ(lateEvening.toIsoString(), QStringLiteral("2024-12-31T23:59:59.000"));
}
