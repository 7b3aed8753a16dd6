#pragma once
// Calendar time the way the game's saved records store it: ticks of 100 ns
// counted from 0001-01-01 00:00 in the proleptic Gregorian calendar, so a day
// is 864,000,000,000 ticks and a record's "ticks" field round-trips exactly.
//
// DateTime is local wall time as this device's clock shows it (there is no
// time-zone kind: every value the game keeps is local). Results that would
// leave 0001-01-01 .. 9999-12-31 are clamped to those ends and logged, never
// thrown. Text forms follow the en-US culture: "G" is "12/26/2026 7:05:09 AM",
// "D" is "Saturday, December 26, 2026".

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class DayOfWeek : int {
    Sunday = 0,
    Monday = 1,
    Tuesday = 2,
    Wednesday = 3,
    Thursday = 4,
    Friday = 5,
    Saturday = 6,
};

class TimeSpan {
public:
    static constexpr std::int64_t kTicksPerMillisecond = 10'000;
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerMinute = 600'000'000;
    static constexpr std::int64_t kTicksPerHour = 36'000'000'000;
    static constexpr std::int64_t kTicksPerDay = 864'000'000'000;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
    constexpr TimeSpan(int hours, int minutes, int seconds)
        : TimeSpan(0, hours, minutes, seconds, 0) {}
    constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0)
        : ticks_(days * kTicksPerDay + hours * kTicksPerHour + minutes * kTicksPerMinute +
                 seconds * kTicksPerSecond + milliseconds * kTicksPerMillisecond) {}

    // Fractions are rounded to the nearest millisecond; NaN gives zero and
    // out-of-range values are clamped (both logged).
    static TimeSpan FromDays(double days);
    static TimeSpan FromHours(double hours);
    static TimeSpan FromMinutes(double minutes);
    static TimeSpan FromSeconds(double seconds);
    static TimeSpan FromMilliseconds(double milliseconds);
    static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }
    static constexpr TimeSpan Zero() { return TimeSpan(0); }

    constexpr std::int64_t Ticks() const { return ticks_; }
    // Components: whole days, then what is left (sign follows the span).
    constexpr int Days() const { return static_cast<int>(ticks_ / kTicksPerDay); }
    constexpr int Hours() const { return static_cast<int>((ticks_ / kTicksPerHour) % 24); }
    constexpr int Minutes() const { return static_cast<int>((ticks_ / kTicksPerMinute) % 60); }
    constexpr int Seconds() const { return static_cast<int>((ticks_ / kTicksPerSecond) % 60); }
    constexpr int Milliseconds() const {
        return static_cast<int>((ticks_ / kTicksPerMillisecond) % 1000);
    }
    constexpr double TotalDays() const { return static_cast<double>(ticks_) / kTicksPerDay; }
    constexpr double TotalHours() const { return static_cast<double>(ticks_) / kTicksPerHour; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks_) / kTicksPerMinute; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks_) / kTicksPerSecond; }
    constexpr double TotalMilliseconds() const {
        return static_cast<double>(ticks_) / kTicksPerMillisecond;
    }

    constexpr TimeSpan Duration() const { return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_); }
    constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }
    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks_ + o.ticks_); }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks_ - o.ticks_); }
    constexpr TimeSpan& operator+=(TimeSpan o) { return *this = *this + o; }
    constexpr TimeSpan& operator-=(TimeSpan o) { return *this = *this - o; }
    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;

    // The constant form "[-][d.]hh:mm:ss[.fffffff]".
    std::string ToString() const;

private:
    std::int64_t ticks_ = 0;
};

class DateTime {
public:
    static constexpr std::int64_t kMinTicks = 0;
    static constexpr std::int64_t kMaxTicks =
        3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01

    constexpr DateTime() = default;
    // Ticks outside the calendar are clamped to its ends (logged).
    explicit DateTime(std::int64_t ticks);
    // Invalid components (month 13, February 30, hour 24...) give MinValue,
    // logged; use TryCreate where the parts come from outside.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int millisecond = 0);
    static std::optional<DateTime> TryCreate(int year, int month, int day, int hour = 0,
                                             int minute = 0, int second = 0, int millisecond = 0);

    static DateTime Now();  // the device's local wall time
    static DateTime Today();
    static DateTime UtcNow();
    static constexpr DateTime MinValue() { return DateTime(Raw{kMinTicks}); }
    static constexpr DateTime MaxValue() { return DateTime(Raw{kMaxTicks}); }

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);  // 0 for a month or year out of range

    constexpr std::int64_t Ticks() const { return ticks_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((ticks_ / TimeSpan::kTicksPerHour) % 24); }
    int Minute() const { return static_cast<int>((ticks_ / TimeSpan::kTicksPerMinute) % 60); }
    int Second() const { return static_cast<int>((ticks_ / TimeSpan::kTicksPerSecond) % 60); }
    int Millisecond() const {
        return static_cast<int>((ticks_ / TimeSpan::kTicksPerMillisecond) % 1000);
    }
    engine::DayOfWeek DayOfWeek() const;
    int DayOfYear() const;  // 1..366
    DateTime Date() const;  // midnight of the same day
    TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::kTicksPerDay); }

    // Fractions are rounded to the nearest millisecond. AddMonths and AddYears
    // keep the day unless the new month is shorter, then take its last day
    // (Jan 31 + 1 month = Feb 28/29; Feb 29 + 1 year = Feb 28).
    DateTime AddTicks(std::int64_t ticks) const;
    DateTime Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
    DateTime AddDays(double days) const;
    DateTime AddHours(double hours) const;
    DateTime AddMinutes(double minutes) const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddMilliseconds(double milliseconds) const;
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;

    DateTime operator+(TimeSpan span) const { return Add(span); }
    DateTime operator-(TimeSpan span) const { return AddTicks(-span.Ticks()); }
    TimeSpan operator-(DateTime other) const { return TimeSpan(ticks_ - other.ticks_); }
    friend constexpr auto operator<=>(DateTime, DateTime) = default;

    // "G" form.
    std::string ToString() const;
    // A standard form ("d", "D", "f", "F", "g", "G", "m"/"M", "s", "t", "T",
    // "y"/"Y") or a custom pattern of yyyy yy y MMMM MMM MM M dddd ddd dd d
    // HH H hh h mm m ss s fff ff f tt t, with '...' or "..." quoted literals
    // and \ escaping one character; anything else is copied as it is.
    std::string ToString(std::string_view format) const;

    static std::string_view MonthName(int month);            // "January"; "" out of range
    static std::string_view DayName(engine::DayOfWeek day);  // "Sunday"

private:
    struct Raw {
        std::int64_t ticks;
    };
    constexpr explicit DateTime(Raw raw) : ticks_(raw.ticks) {}
    void Parts(int* year, int* month, int* day) const;

    std::int64_t ticks_ = 0;
};

}  // namespace engine
