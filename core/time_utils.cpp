/*
 * Turns moments into Unix timestamps and back, and compares calendar days. The current moment
 * comes from CurrentGetTimeMethod, or the platform clock when that is empty; it is converted to
 * UTC, measured from Epoch in ticks, rounded, shifted by DeltaTime and, for 32-bit results,
 * clamped. The static offsets and the time source are shared by all callers and read without a
 * lock.
 */
#include "core/time_utils.h"

#include <chrono>
#include <limits>

namespace Vant::Games::Core {

DateTime TimeUtils::Epoch{};
TimeUtils::TimeSpan TimeUtils::ServerDeltaTime{0};
TimeUtils::GetTimeMethod TimeUtils::CurrentGetTimeMethod = &TimeUtils::GetNow;
std::int32_t TimeUtils::DeltaTime = 0;

namespace {
using Ticks = DateTime::Ticks;
// One tick is a microsecond; these factors must match DateTime::Ticks, since raw tick counts are
// divided by them.
constexpr std::int64_t kTicksPerSecond = 1'000'000;
constexpr std::int64_t kTicksPerMillisecond = 1'000;

// x / unit rounded to the nearest integer, halves to the even one.
std::int64_t RoundHalfEven(std::int64_t x, std::int64_t unit) {
    std::int64_t q = x / unit;
    std::int64_t r = x % unit;
    // C++ division truncates toward zero, so a negative remainder is moved to the floor: -1500 /
    // 1000 gives q = -1, r = -500, which becomes q = -2, r = 500.
    if (r < 0) {
        --q;
        r += unit;
    }
    // With r now in [0, unit), 2500 / 1000 is a tie at the even 2 and stays, while 3500 / 1000 is
    // a tie at 3 and goes up to 4.
    if (2 * r > unit || (2 * r == unit && (q % 2) != 0)) {
        ++q;
    }
    return q;
}

// The limits are tested in 64 bits before the cast: 1,700,000,000,000 ms becomes 2,147,483,647
// instead of wrapping.
std::int32_t Saturate(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(v);
}

// Both operands are brought to UTC first, so a local date does not carry its zone offset into the
// difference.
Ticks SinceEpoch(const DateTime& moment) {
    return moment.ToUniversalTime() - TimeUtils::Epoch.ToUniversalTime();
}

std::int64_t Stamp(Ticks elapsed, std::string_view type) {
    if (type == "ms") {
        // DeltaTime is whole seconds and joins after rounding. It is widened first because
        // 3,000,000 * 1000 would overflow 32 bits.
        return RoundHalfEven(elapsed.count(), kTicksPerMillisecond) +
               std::int64_t{TimeUtils::DeltaTime} * 1000;
    }
    return RoundHalfEven(elapsed.count(), kTicksPerSecond) + TimeUtils::DeltaTime;
}

DateTime EpochPlusSeconds(std::int64_t seconds) {
    return TimeUtils::Epoch.ToUniversalTime() + std::chrono::seconds(seconds);
}

bool SameDay(const DateTime& a, const DateTime& b) {
    // The day of the year alone repeats annually, so the year has to match as well.
    return a.Year() == b.Year() && a.DayOfYear() == b.DayOfYear();
}
}  // namespace

DateTime TimeUtils::GetNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return DateTime(std::chrono::duration_cast<Ticks>(now), DateTimeKind::Utc);
}

DateTime TimeUtils::UtcNow() {
    return CurrentGetTimeMethod ? CurrentGetTimeMethod().ToUniversalTime() : GetNow();
}

DateTime TimeUtils::Now() {
    // Always local: without a time source the platform clock is converted too, so callers that compare
    // local days never get a UTC reading by surprise.
    return (CurrentGetTimeMethod ? CurrentGetTimeMethod() : GetNow()).ToLocalTime();
}

std::int32_t TimeUtils::GetTimestamp(std::string_view type) {
    return Saturate(Stamp(SinceEpoch(UtcNow()), type));
}

std::int32_t TimeUtils::GetTimestamp(const DateTime& date) {
    return Saturate(Stamp(SinceEpoch(date), "s"));
}

double TimeUtils::GetTimestampDouble(std::string_view type) {
    // Keeps the fraction: 1,500,000 ticks give 1.5 seconds here, where GetTimestamp rounds to 2.
    const double elapsed = static_cast<double>(SinceEpoch(UtcNow()).count());
    if (type == "ms") {
        return elapsed / kTicksPerMillisecond + DeltaTime * 1000.0;
    }
    return elapsed / kTicksPerSecond + DeltaTime;
}

std::int32_t TimeUtils::GetServerTimestamp(std::string_view type) {
    return Saturate(GetServerTimestampLong(type));
}

std::int64_t TimeUtils::GetServerTimestampLong(std::string_view type) {
    // The server offset is added before rounding, so 10.4 s plus 0.3 s gives 11, not 10.
    return Stamp(SinceEpoch(UtcNow() + ServerDeltaTime), type);
}

DateTime TimeUtils::GetDateTime(std::int32_t timestamp) {
    return EpochPlusSeconds(timestamp).ToLocalTime();
}

DateTime TimeUtils::GetDateTime(double timestamp) {
    // Rounds to the nearest tick, where a plain duration cast would drop the fraction of a tick.
    const auto ticks = std::chrono::round<Ticks>(std::chrono::duration<double>(timestamp));
    return Epoch.ToUniversalTime() + ticks;
}

DateTime TimeUtils::GetDateTimeUTC(std::int32_t timestamp) {
    return EpochPlusSeconds(timestamp);
}

float TimeUtils::GetDelta(double timestamp) {
    const double now = static_cast<double>(SinceEpoch(UtcNow()).count()) / kTicksPerSecond;
    return static_cast<float>(now - timestamp + DeltaTime);
}

bool TimeUtils::IsSameDayLocal(const DateTime& date0, const DateTime& date1) {
    return SameDay(date0.ToLocalTime(), date1.ToLocalTime());
}

bool TimeUtils::IsSameDayLocal(std::int32_t timestamp, const DateTime& date1) {
    return IsSameDayLocal(GetDateTime(timestamp), date1);
}

bool TimeUtils::IsSameDayUTC(const DateTime& date0, const DateTime& date1) {
    return SameDay(date0.ToUniversalTime(), date1.ToUniversalTime());
}

bool TimeUtils::IsSameDayUTC(std::int32_t timestamp, const DateTime& date1) {
    return IsSameDayUTC(GetDateTimeUTC(timestamp), date1);
}

DateTime TimeUtils::ClearTime(const DateTime& time) {
    // Subtracting the parts turns 13:05:07.25 into 00:00:00.25.
    return time - std::chrono::hours(time.Hour()) - std::chrono::minutes(time.Minute()) -
           std::chrono::seconds(time.Second());
}

std::string TimeUtils::OrdinalNumber(int num) {
    // The tens digit decides the teens: 112 has tens 1 and stays "112th", while 122 has tens 2 and
    // becomes "122nd". A negative number has a negative units digit, which matches no case and
    // keeps "th".
    const int tens = (num / 10) % 10;
    const int units = num % 10;
    const char* suffix = "th";
    if (tens != 1) {
        if (units == 1) {
            suffix = "st";
        } else if (units == 2) {
            suffix = "nd";
        } else if (units == 3) {
            suffix = "rd";
        }
    }
    return std::to_string(num) + suffix;
}

}  // namespace Vant::Games::Core
