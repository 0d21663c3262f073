#pragma once
// A calendar moment with a kind: a UTC reading or a reading of the device's local clock. Converting
// between kinds applies or removes the device's time zone (the process's TZ setting); converting to the
// kind a value already has leaves it unchanged. Resolution: one microsecond.

#include <chrono>
#include <cstdint>

namespace Vant::Games::Core {

enum class DateTimeKind : std::uint8_t { Utc, Local };

class DateTime {
  public:
    using Ticks = std::chrono::microseconds;

    constexpr DateTime() = default;  // 1970-01-01 00:00:00 UTC
    constexpr DateTime(Ticks sinceEpoch, DateTimeKind kind) : _sinceEpoch(sinceEpoch), _kind(kind) {}
    // A reading of the given kind; month 1-12, day 1-31.
    static DateTime FromCalendar(int year, int month, int day, int hour, int minute, int second,
                                 Ticks fraction, DateTimeKind kind);
    static DateTime Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        Ticks fraction = Ticks::zero()) {
        return FromCalendar(year, month, day, hour, minute, second, fraction, DateTimeKind::Utc);
    }
    static DateTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                          Ticks fraction = Ticks::zero()) {
        return FromCalendar(year, month, day, hour, minute, second, fraction, DateTimeKind::Local);
    }

    // The clock reading of this value's kind, counted from 1970-01-01 00:00 of that clock.
    Ticks SinceEpoch() const { return _sinceEpoch; }
    DateTimeKind Kind() const { return _kind; }

    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    int Year() const;
    int Month() const;
    int Day() const;
    int DayOfYear() const;  // 1-366
    int Hour() const;
    int Minute() const;
    int Second() const;
    Ticks Fraction() const;  // below one second

    DateTime operator+(Ticks span) const { return {_sinceEpoch + span, _kind}; }
    DateTime operator-(Ticks span) const { return {_sinceEpoch - span, _kind}; }
    // The difference of the two readings; both are taken as they are, whatever their kinds.
    Ticks operator-(const DateTime& other) const { return _sinceEpoch - other._sinceEpoch; }
    friend bool operator==(const DateTime&, const DateTime&) = default;

  private:
    Ticks _sinceEpoch{0};
    DateTimeKind _kind = DateTimeKind::Utc;
};

}  // namespace Vant::Games::Core
