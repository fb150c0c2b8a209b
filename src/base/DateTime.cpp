/*
 * Converts between calendar values and one double: its integral part counts days from the epoch,
 * and the size of its fraction is the time of day on both sides of it. fromDaysAndMs builds that
 * value and split takes it apart. The other conversions and the arithmetic go through these two,
 * so they need not handle the sign themselves.
 */
#include "DateTime.h"

TDateTime TDateTime::fromDaysAndMs(std::int64_t days, std::int64_t ms)
{
    // Day -1 at 06:00 is -1 - 0.25 = -1.25.
    const double fraction = static_cast<double>(ms) / static_cast<double>(MsPerDay);
    // Before the epoch the integral part counts backwards while the time still runs forwards.
    return TDateTime(days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction);
}

TDateTime TDateTime::fromDate(const QDate &date)
{
    return fromDaysAndMs(dateTimeEpoch().daysTo(date), 0);
}

TDateTime TDateTime::fromTime(const QTime &time)
{
    return fromDaysAndMs(0, time.msecsSinceStartOfDay());
}

TDateTime TDateTime::compose(const QDate &date, const QTime &time)
{
    // An invalid time counts as midnight; daysTo gives 0 for an invalid date, which thus becomes
    // the epoch's day.
    return fromDaysAndMs(dateTimeEpoch().daysTo(date), time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

TDateTime TDateTime::fromDateTime(const QDateTime &dateTime)
{
    return compose(dateTime.date(), dateTime.time());
}

TDateTime TDateTime::now()
{
    return fromDateTime(QDateTime::currentDateTime());
}

TDateTime TDateTime::today()
{
    return fromDate(QDate::currentDate());
}

void TDateTime::split(std::int64_t &days, std::int64_t &ms) const
{
    const double whole = std::trunc(m_value);
    days = static_cast<std::int64_t>(whole);
    ms = std::llround(std::fabs(m_value - whole) * static_cast<double>(MsPerDay));
    // Rounding can reach a full day: 0.999999999 comes to 86400000 ms and becomes the next day at
    // 00:00.
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        ++days; // the time of day runs forwards on both sides of the epoch
    }
}

std::int64_t TDateTime::normalizedDays() const
{
    std::int64_t d = 0, ms = 0;
    split(d, ms);
    return d;
}

std::int64_t TDateTime::msOfDay() const
{
    std::int64_t d = 0, ms = 0;
    split(d, ms);
    return ms;
}

QDate TDateTime::date() const
{
    return dateTimeEpoch().addDays(normalizedDays());
}

QTime TDateTime::time() const
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msOfDay()));
}

QDateTime TDateTime::toDateTime() const
{
    return QDateTime(date(), time());
}

TDateTime TDateTime::addDays(std::int64_t n) const
{
    std::int64_t d = 0, ms = 0;
    split(d, ms);
    // Adding n to the double would go wrong across the epoch: -1.25 + 2 is 0.75, or 18:00, while
    // day 1 at 06:00 is 1.25.
    return fromDaysAndMs(d + n, ms);
}

TDateTime TDateTime::addMs(std::int64_t delta) const
{
    std::int64_t d = 0, ms = 0;
    split(d, ms);
    // Work on a continuous millisecond axis, then split again.
    std::int64_t total = d * MsPerDay + ms + delta;
    std::int64_t nd = total / MsPerDay;
    std::int64_t nms = total % MsPerDay;
    // Division truncates towards zero, so a negative total needs a step back: -64800000 ms gives
    // day 0 and -64800000, corrected to day -1 and 21600000, which is 06:00.
    if (nms < 0) {
        nms += MsPerDay;
        --nd;
    }
    return fromDaysAndMs(nd, nms);
}

TDateTime TDateTime::addMonths(int n) const
{
    // QDate keeps within a shorter month: 31 January plus one month is the last day of February.
    return compose(date().addMonths(n), time());
}

QString TDateTime::toIsoString() const
{
    return toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
