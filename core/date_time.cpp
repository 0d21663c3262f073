/*
 * Calendar arithmetic on a count of microseconds since 1970, read on the value's own clock. The
 * accessors split that count into days and time of day without using a time zone; only the two
 * conversions consult the zone, through the C library.
 */
#include "core/date_time.h"

#include <ctime>

namespace Vant::Games::Core {

namespace {
using namespace std::chrono;

sys_days DaysOf(DateTime::Ticks t) {
    // Rounds down rather than towards zero, so moments before 1970 work: -1 microsecond falls on
    // 31 December 1969, at 23:59:59.999999.
    return floor<days>(sys_time<DateTime::Ticks>(t));
}
year_month_day DateOf(DateTime::Ticks t) {
    return year_month_day(DaysOf(t));
}
hh_mm_ss<DateTime::Ticks> TimeOf(DateTime::Ticks t) {
    return hh_mm_ss<DateTime::Ticks>(sys_time<DateTime::Ticks>(t) - DaysOf(t));
}
// Also rounds down: -0.5 s gives -1, which leaves a positive fraction of 500000 microseconds.
std::int64_t FloorSeconds(DateTime::Ticks t) {
    return floor<seconds>(t).count();
}
}  // namespace

DateTime DateTime::FromCalendar(int year, int month, int day, int hour, int minute, int second,
                                Ticks fraction, DateTimeKind kind) {
    // A day past the end of its month runs on into the next: 30 February 2023 becomes 2 March.
    const sys_days date = std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
                          std::chrono::day(static_cast<unsigned>(day));
    const Ticks t = date.time_since_epoch() + hours(hour) + minutes(minute) + seconds(second) + fraction;
    return {t, kind};
}

DateTime DateTime::ToLocalTime() const {
    if (_kind == DateTimeKind::Local) {
        return *this;
    }
    const std::time_t t = static_cast<std::time_t>(FloorSeconds(_sinceEpoch));
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        return {_sinceEpoch, DateTimeKind::Local};
    }
    // tm_gmtoff is the offset east of UTC at that moment, daylight saving included: with 7200,
    // 12:00 becomes 14:00. Adding it to the full count keeps the fraction.
    return {_sinceEpoch + seconds(local.tm_gmtoff), DateTimeKind::Local};
}

DateTime DateTime::ToUniversalTime() const {
    if (_kind == DateTimeKind::Utc) {
        return *this;
    }
    const std::int64_t wall = FloorSeconds(_sinceEpoch);
    const Ticks fraction = _sinceEpoch - seconds(wall);
    const std::time_t wallTime = static_cast<std::time_t>(wall);
    std::tm fields{};
    // Only splits the wall reading into fields, with no zone applied; mktime then reads those
    // fields as local time.
    gmtime_r(&wallTime, &fields);
    fields.tm_isdst = -1;  // let the zone rules decide
    const std::time_t utc = std::mktime(&fields);
    if (utc == static_cast<std::time_t>(-1)) {
        return {_sinceEpoch, DateTimeKind::Utc};
    }
    return {seconds(utc) + fraction, DateTimeKind::Utc};
}

int DateTime::Year() const {
    return static_cast<int>(DateOf(_sinceEpoch).year());
}
int DateTime::Month() const {
    return static_cast<int>(static_cast<unsigned>(DateOf(_sinceEpoch).month()));
}
int DateTime::Day() const {
    return static_cast<int>(static_cast<unsigned>(DateOf(_sinceEpoch).day()));
}
int DateTime::DayOfYear() const {
    const sys_days d = DaysOf(_sinceEpoch);
    const sys_days first = year_month_day(d).year() / January / 1;
    // The added one makes 1 January day 1; 1 March 2024 is 60 days later, so day 61.
    return static_cast<int>((d - first).count()) + 1;
}
int DateTime::Hour() const {
    return static_cast<int>(TimeOf(_sinceEpoch).hours().count());
}
int DateTime::Minute() const {
    return static_cast<int>(TimeOf(_sinceEpoch).minutes().count());
}
int DateTime::Second() const {
    return static_cast<int>(TimeOf(_sinceEpoch).seconds().count());
}
DateTime::Ticks DateTime::Fraction() const {
    return TimeOf(_sinceEpoch).subseconds();
}

}  // namespace Vant::Games::Core
