/*
 * Checks timestamps, date conversions, same-day comparisons and ordinal text. TimeUtils keeps its
 * epoch, its two offsets and its time source in static variables, so the fixture points the source
 * at g_now and each case sets g_now and the offsets before calling. Tearing down restores those
 * statics, because they would otherwise carry over into the next case. Results that depend on the
 * time zone are pinned by setting TZ for a scope, with UTC as the fixture's base.
 */
#include "core/time_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace Vant::Games::Core {

// Readable failures: "2024-02-28 23:59:00.000000 UTC".
[[maybe_unused]] static void PrintTo(const DateTime& t, std::ostream* out) {
    // GoogleTest finds PrintTo by argument-dependent lookup, so the function has to stand in the
    // namespace of DateTime and not in the unnamed one below.
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06lld %s", t.Year(), t.Month(), t.Day(),
                  t.Hour(), t.Minute(), t.Second(), static_cast<long long>(t.Fraction().count()),
                  t.Kind() == DateTimeKind::Utc ? "UTC" : "local");
    *out << text;
}

namespace {

using std::chrono::milliseconds;
using Ticks = DateTime::Ticks;

// Sets the process's time zone for the test's lifetime.
class ScopedTimeZone {
  public:
    // tzset makes the C library read TZ again; without it local conversions could go on using the
    // earlier zone.
    explicit ScopedTimeZone(const char* zone) : _tz("TZ", zone, tzset) {}

  private:
    testsupport::ScopedEnv _tz;
};

// The time source is called without arguments, so the wanted time reaches it through this global.
DateTime g_now;
DateTime FixedNow() {
    return g_now;
}

// Every test starts from the values the process starts with, and a clock that reads g_now.
class TimeUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TimeUtils::CurrentGetTimeMethod = &FixedNow;
        g_now = DateTime();
    }
    // SetUp leaves the epoch and the offsets alone, so each case relies on this having run after
    // the one before it.
    void TearDown() override {
        TimeUtils::Epoch = DateTime();
        TimeUtils::ServerDeltaTime = Ticks::zero();
        TimeUtils::CurrentGetTimeMethod = &TimeUtils::GetNow;
        TimeUtils::DeltaTime = 0;
    }
    // Rounds to the nearest tick instead of truncating. A value such as 1.0005 has no exact double
    // and may lie just below, and losing a tick would turn an exact half into less than a half.
    static DateTime At(double seconds) {
        return DateTime(std::chrono::round<Ticks>(std::chrono::duration<double>(seconds)), DateTimeKind::Utc);
    }
    ScopedTimeZone _zone{"UTC"};
};

TEST_F(TimeUtilsTest, TimestampsRoundHalfToEven) {
    struct Case {
        double now;  // seconds after 1970-01-01 00:00 UTC
        const char* type;
        int deltaTime;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {1.5, "s", 0, 2},        {2.5, "s", 0, 2},          {2.6, "s", 0, 3},   {0.5, "s", 0, 0},
        {3.5, "s", 0, 4},        {2.4999, "s", 0, 2},       {-1.5, "s", 0, -2}, {-2.5, "s", 0, -2},
        {2.5, "S", 0, 2},                                  // any text but "ms" means seconds
        {2.5, "", 0, 2},         {1.0005, "ms", 0, 1000},  // 1000.5 ms
        {1.0015, "ms", 0, 1002},                           // 1001.5 ms
        {1.5, "s", 10, 12},      {1.0015, "ms", 10, 11002}, {1.5, "s", -5, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.now) + " " + c.type + " delta " + std::to_string(c.deltaTime));
        g_now = At(c.now);
        TimeUtils::DeltaTime = c.deltaTime;
        EXPECT_EQ(TimeUtils::GetTimestamp(c.type), c.expected);
        EXPECT_EQ(TimeUtils::GetServerTimestamp(c.type), c.expected);
        EXPECT_EQ(TimeUtils::GetServerTimestampLong(c.type), c.expected);
        // The overload that takes a date counts seconds whatever the row's type is, so millisecond
        // rows are compared with the seconds form.
        EXPECT_EQ(TimeUtils::GetTimestamp(g_now),
                  std::string(c.type) == "ms" ? TimeUtils::GetTimestamp("s") : c.expected);
    }
}

// The millisecond count 1715941815250 is far above 2147483647, so the 32-bit forms stop at the
// limit instead of wrapping, while the 64-bit and double forms keep the full value. A date in 1900
// reaches the lower limit the same way.
TEST_F(TimeUtilsTest, PresentDayCountsOfMillisecondsSaturateIn32Bits) {
    g_now = DateTime::Utc(2024, 5, 17, 10, 30, 15, milliseconds(250));
    const std::int64_t seconds = 1715941815;
    EXPECT_EQ(TimeUtils::GetTimestamp("s"), seconds);
    EXPECT_EQ(TimeUtils::GetTimestamp("ms"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(TimeUtils::GetServerTimestamp("ms"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(TimeUtils::GetServerTimestampLong("ms"), seconds * 1000 + 250);
    EXPECT_DOUBLE_EQ(TimeUtils::GetTimestampDouble("ms"), seconds * 1000.0 + 250.0);
    g_now = DateTime::Utc(1900, 1, 1);
    EXPECT_EQ(TimeUtils::GetTimestamp("ms"), std::numeric_limits<std::int32_t>::min());
}

TEST_F(TimeUtilsTest, UnroundedAndServerForms) {
    g_now = At(1.5);
    TimeUtils::DeltaTime = 2;
    // The unrounded form keeps the half: 1.5 + 2 = 3.5 seconds, or 3500 milliseconds.
    EXPECT_DOUBLE_EQ(TimeUtils::GetTimestampDouble("s"), 3.5);
    EXPECT_DOUBLE_EQ(TimeUtils::GetTimestampDouble("ms"), 3500.0);
    TimeUtils::DeltaTime = 0;
    TimeUtils::ServerDeltaTime = milliseconds(1100);   // only the server forms see it
    EXPECT_EQ(TimeUtils::GetServerTimestamp("s"), 3);  // 2.6
    EXPECT_EQ(TimeUtils::GetServerTimestampLong("ms"), 2600);
    EXPECT_EQ(TimeUtils::GetTimestamp("s"), 2);
    // The delta is the current time minus the argument, 1.5 - 0.5 = 1. DeltaTime is added to it,
    // which makes it 4 below, and ServerDeltaTime plays no part.
    EXPECT_FLOAT_EQ(TimeUtils::GetDelta(0.5), 1.0f);
    TimeUtils::DeltaTime = 3;
    EXPECT_FLOAT_EQ(TimeUtils::GetDelta(0.5), 4.0f);
}

TEST_F(TimeUtilsTest, TimestampOfADateConvertsItToUtcFirst) {
    // POSIX zone strings count westwards, so -5 after the name means five hours ahead of UTC.
    // Local 05:00:10 is therefore 00:00:10 UTC, or 10 seconds.
    ScopedTimeZone plusFive("<+05>-5");
    const DateTime local = DateTime::Local(1970, 1, 1, 5, 0, 10);
    EXPECT_EQ(TimeUtils::GetTimestamp(local), 10);
    EXPECT_EQ(TimeUtils::GetTimestamp(DateTime::Utc(1970, 1, 1, 0, 0, 10, milliseconds(500))), 10);
    TimeUtils::DeltaTime = 7;
    // 11.5 rounds to 12 and then 7 is added. Adding first would give 18.5, which rounds to 18.
    EXPECT_EQ(TimeUtils::GetTimestamp(DateTime::Utc(1970, 1, 1, 0, 0, 11, milliseconds(500))), 19);
}

TEST_F(TimeUtilsTest, TimeSourceAndKinds) {
    ScopedTimeZone plusFive("<+05>-5");
    g_now = DateTime::Local(2024, 3, 1, 10, 0, 0);  // the source may answer in local time
    EXPECT_EQ(TimeUtils::UtcNow(), DateTime::Utc(2024, 3, 1, 5, 0, 0));
    EXPECT_EQ(TimeUtils::Now(), g_now);

    TimeUtils::CurrentGetTimeMethod = TimeUtils::GetTimeMethod();  // none: the platform clock
    // Taken before the calls so that it is a lower bound. The check below cuts it to ticks, as a
    // finer system clock could otherwise exceed a reading made in the same tick.
    const auto before = std::chrono::system_clock::now();
    const DateTime utc = TimeUtils::UtcNow();
    const DateTime local = TimeUtils::Now();
    EXPECT_EQ(utc.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_GE(utc.SinceEpoch(), std::chrono::duration_cast<Ticks>(before.time_since_epoch()));
    // Subtraction works on the displayed clock values, not on the instants, so the difference is
    // the zone's five hours. The tolerance covers the gap between the two readings.
    EXPECT_NEAR(std::chrono::duration<double>(local - utc).count(), 5 * 3600.0, 5.0);
    EXPECT_EQ(TimeUtils::GetNow().Kind(), DateTimeKind::Utc);
}

TEST_F(TimeUtilsTest, DatesFromTimestamps) {
    ScopedTimeZone plusFive("<+05>-5");
    // 86400 + 3661 is one day, one hour, one minute and one second. The integer form of
    // GetDateTime shifts this to local time, 06:01:01, while the floating-point form stays in UTC.
    EXPECT_EQ(TimeUtils::GetDateTimeUTC(86400 + 3661), DateTime::Utc(1970, 1, 2, 1, 1, 1));
    EXPECT_EQ(TimeUtils::GetDateTime(86400 + 3661), DateTime::Local(1970, 1, 2, 6, 1, 1));
    EXPECT_EQ(TimeUtils::GetDateTime(1.25), DateTime::Utc(1970, 1, 1, 0, 0, 1, milliseconds(250)));
    // Half a second before the epoch borrows from the previous second, so the fraction stays
    // positive.
    EXPECT_EQ(TimeUtils::GetDateTime(-0.5), DateTime::Utc(1969, 12, 31, 23, 59, 59, milliseconds(500)));
}

TEST_F(TimeUtilsTest, SameDayComparisons) {
    // Two minutes apart across midnight UTC. At +05 they read 04:59 and 05:01 on the 29th, at -03
    // 20:59 and 21:01 on the 28th. The date a year later has the same month and day, so the year
    // must be compared too.
    const DateTime lateEvening = DateTime::Utc(2024, 2, 28, 23, 59);
    const DateTime earlyMorning = DateTime::Utc(2024, 2, 29, 0, 1);
    const DateTime nextYear = DateTime::Utc(2025, 2, 28, 23, 59);
    struct Case {
        const char* zone;
        bool localSameDay;
    };
    for (const auto& c :
         {Case{"UTC", false}, Case{"<+05>-5", true}, Case{"<-03>3", true}, Case{"<-10>10", true}}) {
        SCOPED_TRACE(c.zone);
        ScopedTimeZone zone(c.zone);
        EXPECT_FALSE(TimeUtils::IsSameDayUTC(lateEvening, earlyMorning));
        EXPECT_EQ(TimeUtils::IsSameDayLocal(lateEvening, earlyMorning), c.localSameDay);
        EXPECT_FALSE(TimeUtils::IsSameDayUTC(lateEvening, nextYear));
        EXPECT_FALSE(TimeUtils::IsSameDayLocal(lateEvening, nextYear));
        EXPECT_TRUE(TimeUtils::IsSameDayUTC(lateEvening, lateEvening.ToLocalTime()));
        // The time has no fraction and DeltaTime is zero, so the integer overloads see the same
        // instant.
        const std::int32_t stamp = TimeUtils::GetTimestamp(lateEvening);
        EXPECT_FALSE(TimeUtils::IsSameDayUTC(stamp, earlyMorning));
        EXPECT_EQ(TimeUtils::IsSameDayLocal(stamp, earlyMorning), c.localSameDay);
    }
}

// Only hours, minutes and seconds are removed. The 250 ms remain, so two cleared times of one day
// can still differ.
TEST_F(TimeUtilsTest, ClearTimeKeepsTheFractionAndTheDay) {
    const DateTime t = DateTime::Utc(2024, 7, 9, 14, 35, 20, milliseconds(250));
    EXPECT_EQ(TimeUtils::ClearTime(t), DateTime::Utc(2024, 7, 9, 0, 0, 0, milliseconds(250)));
    const DateTime local = DateTime::Local(2024, 7, 9, 23, 59, 59);
    EXPECT_EQ(TimeUtils::ClearTime(local), DateTime::Local(2024, 7, 9));
}

TEST(DateTimeTest, CalendarFieldsAndConversions) {
    ScopedTimeZone zone("<+0530>-5:30");
    const DateTime t = DateTime::Utc(2024, 12, 31, 20, 45, 7, milliseconds(5));
    EXPECT_EQ(t.Year(), 2024);
    EXPECT_EQ(t.Month(), 12);
    EXPECT_EQ(t.Day(), 31);
    EXPECT_EQ(t.DayOfYear(), 366);
    EXPECT_EQ(t.Hour(), 20);
    EXPECT_EQ(t.Minute(), 45);
    EXPECT_EQ(t.Second(), 7);
    EXPECT_EQ(t.Fraction(), milliseconds(5));
    const DateTime local = t.ToLocalTime();
    // 20:45:07 plus 5:30 passes midnight, which moves the day, the month and the year together.
    EXPECT_EQ(local, DateTime::Local(2025, 1, 1, 2, 15, 7, milliseconds(5)));
    EXPECT_EQ(local.DayOfYear(), 1);
    EXPECT_EQ(local.ToLocalTime(), local);
    EXPECT_EQ(local.ToUniversalTime(), t);
    EXPECT_EQ(t.ToUniversalTime(), t);
    // This instant is negative relative to the epoch, so the hour needs rounding down; plain
    // truncation would not give 23.
    EXPECT_EQ(DateTime::Utc(1969, 12, 31, 23, 0).Hour(), 23);
}

// 11, 12 and 13 take "th", also as the last two digits of 111 or 1013, while 21 and 101 follow
// their last digit. Negative numbers take "th" throughout this table; in C++ -21 % 10 is -1, not
// 1.
TEST(TimeUtilsOrdinal, Suffixes) {
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "1st"},     {2, "2nd"},       {3, "3rd"},   {4, "4th"},   {11, "11th"},   {12, "12th"},
        {13, "13th"},   {21, "21st"},     {22, "22nd"}, {23, "23rd"}, {101, "101st"}, {111, "111th"},
        {112, "112th"}, {1013, "1013th"}, {0, "0th"},   {-1, "-1th"}, {-21, "-21th"}, {-11, "-11th"},
    };
    for (const auto& [num, text] : cases) {
        EXPECT_EQ(TimeUtils::OrdinalNumber(num), text) << num;
    }
}

}  // namespace
}  // namespace Vant::Games::Core
