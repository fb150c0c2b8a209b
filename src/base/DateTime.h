#pragma once

// TDateTime is the system's date-time value: the number of days since 30 December 1899, the
// fraction being the time of day. Dates before the epoch are negative and keep the time as a
// positive fraction of the day (-1.25 is 29 December 1899 06:00). Conversions to and from Qt
// types are exact to the millisecond.
//
//   TDateTime d = TDateTime::fromDate(QDate(2024, 2, 29));   // 45351
//   QDate back = d.date();

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <compare>
#include <cstdint>

class TDateTime
{
public:
    static constexpr std::int64_t MsPerDay = 86'400'000;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double value) : m_value(value) {}

    static TDateTime fromDate(const QDate &date);
    static TDateTime fromTime(const QTime &time);
    static TDateTime fromDateTime(const QDateTime &dateTime); // local wall-clock time
    static TDateTime compose(const QDate &date, const QTime &time);
    // Days from the epoch and milliseconds into the day (0 <= ms < 86 400 000).
    static TDateTime fromDaysAndMs(std::int64_t days, std::int64_t ms);
    static TDateTime now();
    static TDateTime today();

    constexpr double value() const { return m_value; }
    // Whole days from the epoch, truncated towards zero (the serial number of the date).
    std::int64_t days() const { return static_cast<std::int64_t>(std::trunc(m_value)); }
    // Milliseconds into the day, rounded to the nearest millisecond.
    std::int64_t msOfDay() const;

    QDate date() const;
    QTime time() const;
    QDateTime toDateTime() const; // local wall-clock time

    TDateTime datePart() const { return fromDaysAndMs(normalizedDays(), 0); }
    TDateTime timePart() const { return fromDaysAndMs(0, msOfDay()); }

    TDateTime addDays(std::int64_t n) const;
    TDateTime addMs(std::int64_t ms) const;
    TDateTime addMonths(int n) const; // keeps the day, moved back to a shorter month's last day

    // "yyyy-MM-ddTHH:mm:ss.zzz": the fixed format of files, logs and protocols.
    QString toIsoString() const;

    constexpr auto operator<=>(const TDateTime &other) const = default;

private:
    // The day and millisecond after rounding (a time that rounds up to midnight moves the day).
    std::int64_t normalizedDays() const;
    void split(std::int64_t &days, std::int64_t &ms) const;

    double m_value = 0.0;
};

// The epoch of TDateTime, 30 December 1899.
inline QDate dateTimeEpoch()
{
    return QDate(1899, 12, 30);
}
