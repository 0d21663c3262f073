#pragma once
// The framework's clock: Unix timestamps from a replaceable time source, day comparisons and ordinal
// numbers. Whole seconds and milliseconds are rounded to the nearest integer, halves to the even
// neighbour, so a seconds timestamp may name a second up to half a second ahead.
//
// 32-bit results that do not fit (any present-day count of milliseconds) saturate at the 32-bit limits;
// the 64-bit and floating forms carry milliseconds.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "engine/base/delegate.h"

namespace Vant::Games::Core {

class TimeUtils {
  public:
    using GetTimeMethod = engine::Delegate<DateTime()>;
    using TimeSpan = DateTime::Ticks;

    // Process-wide and writable; nothing in the program changes them after start.
    static DateTime Epoch;                      // 1970-01-01 00:00:00 UTC
    static TimeSpan ServerDeltaTime;            // added to now by the server timestamps only
    static GetTimeMethod CurrentGetTimeMethod;  // the time source; GetNow, may be none
    static std::int32_t DeltaTime;              // seconds added to every timestamp

    static DateTime GetNow();  // the platform clock, UTC
    static DateTime UtcNow();  // the time source as UTC (GetNow when there is none)
    static DateTime Now();     // the time source as local time (GetNow as local time when there is none)

    // "ms": milliseconds plus DeltaTime * 1000; any other text: seconds plus DeltaTime.
    static std::int32_t GetTimestamp(std::string_view type);
    static std::int32_t GetTimestamp(const DateTime& date);  // seconds to date, plus DeltaTime
    static double GetTimestampDouble(std::string_view type);
    static std::int32_t GetServerTimestamp(std::string_view type);
    static std::int64_t GetServerTimestampLong(std::string_view type);

    static DateTime GetDateTime(std::int32_t timestamp);  // local time
    static DateTime GetDateTime(double timestamp);        // UTC
    static DateTime GetDateTimeUTC(std::int32_t timestamp);
    // Seconds from timestamp to now, plus DeltaTime.
    static float GetDelta(double timestamp);

    static bool IsSameDayLocal(const DateTime& date0, const DateTime& date1);
    static bool IsSameDayLocal(std::int32_t timestamp, const DateTime& date1);
    static bool IsSameDayUTC(const DateTime& date0, const DateTime& date1);
    static bool IsSameDayUTC(std::int32_t timestamp, const DateTime& date1);

    // The time of day removed down to the second; the fraction of a second remains.
    static DateTime ClearTime(const DateTime& time);
    // "1st", "2nd", "3rd", "4th", "11th", "21st", "-1th".
    static std::string OrdinalNumber(int num);
};

}  // namespace Vant::Games::Core
