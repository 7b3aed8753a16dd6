/*
 * Converts between calendar dates and a count of 100-nanosecond ticks since 0001-01-01, and
 * formats dates and spans as text. TryCreate turns checked parts into ticks through the cumulative
 * month tables, and Parts goes the other way for the getters, AddMonths and ToString. The Add
 * calls with fractional units round to whole milliseconds and then pass through AddTicks, which
 * clamps to the calendar. The parts constructor and the Add calls log a warning and use a clamped
 * or default value when the input does not fit; TryCreate returns nullopt instead.
 */
#include "engine/base/datetime.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>

#include "engine/base/log.h"

namespace engine {
namespace {

// Entry m - 1 is the number of days before month m and entry 12 the length of the year, so
// neighbouring entries differ by a month's length.
constexpr std::array<int, 13> kDaysToMonth365 = {0,   31,  59,  90,  120, 151, 181,
                                                 212, 243, 273, 304, 334, 365};
constexpr std::array<int, 13> kDaysToMonth366 = {0,   31,  60,  91,  121, 152, 182,
                                                 213, 244, 274, 305, 335, 366};
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

// Days from 0001-01-01 to January 1 of the year: 365 for each earlier year plus the leap days. For
// 2001 that is 730000 + 500 - 20 + 5 = 730485.
std::int64_t DaysBeforeYear(int year) {
    const std::int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

// Takes long double so that callers can pass a sum int64 could not hold; the range tests come
// before the cast back.
std::int64_t ClampTicks(long double ticks, const char* what) {
    if (std::isnan(ticks)) {
        Log::Warning(std::string("DateTime: ") + what + " of NaN; left unchanged");
        return 0;
    }
    if (ticks < static_cast<long double>(DateTime::kMinTicks)) {
        Log::Warning(std::string("DateTime: ") + what + " before 0001-01-01; clamped");
        return DateTime::kMinTicks;
    }
    if (ticks > static_cast<long double>(DateTime::kMaxTicks)) {
        Log::Warning(std::string("DateTime: ") + what + " after 9999-12-31; clamped");
        return DateTime::kMaxTicks;
    }
    return static_cast<std::int64_t>(ticks);
}

// Rounds a count of `unit` ticks to whole milliseconds, as the calendar's Add* calls do.
std::int64_t RoundedTicks(double value, std::int64_t unit_ticks, const char* what) {
    // NaN becomes zero, so an Add call leaves the date as it is.
    if (std::isnan(value)) {
        Log::Warning(std::string("DateTime: ") + what + " of NaN ignored");
        return 0;
    }
    const long double ms = static_cast<long double>(value) *
                           (static_cast<long double>(unit_ticks) / TimeSpan::kTicksPerMillisecond);
    const long double limit =
        static_cast<long double>(DateTime::kMaxTicks) / TimeSpan::kTicksPerMillisecond;
    // Checked before the cast below, which is undefined for a value int64 cannot hold. The limit
    // is the calendar's whole span, so a longer step would leave the calendar from any date.
    if (ms > limit || ms < -limit) {
        Log::Warning(std::string("DateTime: ") + what + " out of range; clamped");
        return ms > 0 ? DateTime::kMaxTicks : -DateTime::kMaxTicks;
    }
    // Adding half and truncating rounds halves away from zero: 2.5 gives 3, -2.5 gives -3, and 0.4
    // gives 0.
    const auto whole = static_cast<std::int64_t>(ms + (ms >= 0 ? 0.5L : -0.5L));
    return whole * TimeSpan::kTicksPerMillisecond;
}

TimeSpan SpanFrom(double value, std::int64_t unit_ticks, const char* what) {
    return TimeSpan(RoundedTicks(value, unit_ticks, what));
}

// The sign comes before the padding and is not counted: -5 with three digits is "-005". A longer
// number is written whole.
void AppendNumber(std::string& out, std::int64_t value, int min_digits) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    for (int i = static_cast<int>(digits.size()); i < min_digits; ++i) out += '0';
    out += digits;
}

}  // namespace

// ---- TimeSpan ----

TimeSpan TimeSpan::FromDays(double days) {
    return SpanFrom(days, kTicksPerDay, "FromDays");
}
TimeSpan TimeSpan::FromHours(double hours) {
    return SpanFrom(hours, kTicksPerHour, "FromHours");
}
TimeSpan TimeSpan::FromMinutes(double minutes) {
    return SpanFrom(minutes, kTicksPerMinute, "FromMinutes");
}
TimeSpan TimeSpan::FromSeconds(double seconds) {
    return SpanFrom(seconds, kTicksPerSecond, "FromSeconds");
}
TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
    return SpanFrom(milliseconds, kTicksPerMillisecond, "FromMilliseconds");
}

std::string TimeSpan::ToString() const {
    std::string out;
    if (ticks_ < 0) out += '-';
    // Work on the magnitude; the minimum value has no positive twin, so use unsigned.
    const std::uint64_t t =
        ticks_ < 0 ? 0 - static_cast<std::uint64_t>(ticks_) : static_cast<std::uint64_t>(ticks_);
    const std::uint64_t days = t / kTicksPerDay;
    if (days > 0) {
        out += std::to_string(days);
        out += '.';
    }
    AppendNumber(out, static_cast<std::int64_t>((t / kTicksPerHour) % 24), 2);
    out += ':';
    AppendNumber(out, static_cast<std::int64_t>((t / kTicksPerMinute) % 60), 2);
    out += ':';
    AppendNumber(out, static_cast<std::int64_t>((t / kTicksPerSecond) % 60), 2);
    const std::uint64_t fraction = t % kTicksPerSecond;
    if (fraction != 0) {
        out += '.';
        AppendNumber(out, static_cast<std::int64_t>(fraction), 7);
    }
    return out;
}

// ---- DateTime ----

DateTime::DateTime(std::int64_t ticks)
    : ticks_(ClampTicks(static_cast<long double>(ticks), "ticks")) {}

// Invalid parts are logged and give the minimum date; a caller that must tell them apart uses
// TryCreate.
DateTime::DateTime(int year, int month, int day, int hour, int minute, int second,
                   int millisecond) {
    if (auto made = TryCreate(year, month, day, hour, minute, second, millisecond)) {
        ticks_ = made->ticks_;
    } else {
        Log::Warning("DateTime: invalid date " + std::to_string(year) + "-" +
                     std::to_string(month) + "-" + std::to_string(day) + " " +
                     std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                     std::to_string(second) + "; using 0001-01-01");
        ticks_ = kMinTicks;
    }
}

std::optional<DateTime> DateTime::TryCreate(int year, int month, int day, int hour, int minute,
                                            int second, int millisecond) {
    // DaysInMonth is 0 for a year or month out of range, so testing it also guards the month - 1
    // index below.
    const int days_in_month = DaysInMonth(year, month);
    if (days_in_month == 0 || day < 1 || day > days_in_month || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999) {
        return std::nullopt;
    }
    const auto& to_month = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    // For 2024-03-01: 738885 days before the year, plus 60 before March, plus 1 - 1, is day
    // 738945, counted from 0.
    const std::int64_t days = DaysBeforeYear(year) + to_month[month - 1] + day - 1;
    return DateTime(Raw{days * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour +
                        minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond +
                        millisecond * TimeSpan::kTicksPerMillisecond});
}

DateTime DateTime::UtcNow() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
            since_epoch)
            .count();
    return DateTime(kUnixEpochTicks + ticks);
}

DateTime DateTime::Now() {
    const DateTime utc = UtcNow();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return utc;
    // The offset is the one in force now, daylight saving included, and shifting the UTC value
    // keeps its fraction of a second.
    return utc.AddTicks(static_cast<std::int64_t>(local.tm_gmtoff) * TimeSpan::kTicksPerSecond);
}

DateTime DateTime::Today() {
    return Now().Date();
}

bool DateTime::IsLeapYear(int year) {
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

int DateTime::DaysInMonth(int year, int month) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return 0;
    const auto& to_month = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    return to_month[month] - to_month[month - 1];
}

// Null pointers are skipped, which lets Year, Month and Day ask for one part each.
void DateTime::Parts(int* year, int* month, int* day) const {
    // Split the day number into 400-, 100-, 4- and 1-year cycles.
    std::int64_t n = ticks_ / TimeSpan::kTicksPerDay;
    const std::int64_t y400 = n / 146097;
    n -= y400 * 146097;
    std::int64_t y100 = n / 36524;
    // The extra leap day makes the quotient one too high. 2000-12-31 is day 730484: after four
    // 400-year cycles 146096 days remain, and 146096 / 36524 = 4 would start a fifth century. With
    // 3, the remaining 36524 days give y4 = 24 and then y1 = 4, also lowered to 3: 1600 + 300 + 96
    // + 3 + 1 = 2000.
    if (y100 == 4) y100 = 3;  // the last day of a 400-year cycle
    n -= y100 * 36524;
    const std::int64_t y4 = n / 1461;
    n -= y4 * 1461;
    std::int64_t y1 = n / 365;
    if (y1 == 4) y1 = 3;  // the last day of a leap year
    n -= y1 * 365;
    const int y = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    if (year) *year = y;
    const auto& to_month = IsLeapYear(y) ? kDaysToMonth366 : kDaysToMonth365;
    // n is now the zero-based day of the year. In a leap year n = 59 stops at m = 2 and gives day
    // 59 - 31 + 1 = 29; in a common year it goes on to March 1.
    int m = 1;
    while (m < 12 && n >= to_month[m]) ++m;
    if (month) *month = m;
    if (day) *day = static_cast<int>(n - to_month[m - 1] + 1);
}

int DateTime::Year() const {
    int y = 0;
    Parts(&y, nullptr, nullptr);
    return y;
}

int DateTime::Month() const {
    int m = 0;
    Parts(nullptr, &m, nullptr);
    return m;
}

int DateTime::Day() const {
    int d = 0;
    Parts(nullptr, nullptr, &d);
    return d;
}

// Sunday is 0, as in kDayNames, so day 0 gives (0 + 1) % 7 = 1, Monday. The type is written
// engine::DayOfWeek because the method hides its name inside the class.
engine::DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<engine::DayOfWeek>((ticks_ / TimeSpan::kTicksPerDay + 1) % 7);
}

int DateTime::DayOfYear() const {
    const int y = Year();
    return static_cast<int>(ticks_ / TimeSpan::kTicksPerDay - DaysBeforeYear(y)) + 1;
}

DateTime DateTime::Date() const {
    return DateTime(Raw{ticks_ - ticks_ % TimeSpan::kTicksPerDay});
}

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    return DateTime(Raw{ClampTicks(static_cast<long double>(ticks_) + ticks, "AddTicks")});
}

DateTime DateTime::AddDays(double days) const {
    return AddTicks(RoundedTicks(days, TimeSpan::kTicksPerDay, "AddDays"));
}
DateTime DateTime::AddHours(double hours) const {
    return AddTicks(RoundedTicks(hours, TimeSpan::kTicksPerHour, "AddHours"));
}
DateTime DateTime::AddMinutes(double minutes) const {
    return AddTicks(RoundedTicks(minutes, TimeSpan::kTicksPerMinute, "AddMinutes"));
}
DateTime DateTime::AddSeconds(double seconds) const {
    return AddTicks(RoundedTicks(seconds, TimeSpan::kTicksPerSecond, "AddSeconds"));
}
DateTime DateTime::AddMilliseconds(double milliseconds) const {
    return AddTicks(RoundedTicks(milliseconds, TimeSpan::kTicksPerMillisecond, "AddMilliseconds"));
}

DateTime DateTime::AddMonths(int months) const {
    int y = 0;
    int m = 0;
    int d = 0;
    Parts(&y, &m, &d);
    // Months counted from year 0, so January of year 1 is 12 and December 9999 is 9999 * 12 + 11.
    // 2024-01-31 plus 1 gives 24288 + 0 + 1 = 24289, which splits into year 2024 and month 2.
    const std::int64_t total = static_cast<std::int64_t>(y) * 12 + (m - 1) + months;
    if (total < 12 || total > 9999LL * 12 + 11) {
        Log::Warning("DateTime: AddMonths(" + std::to_string(months) +
                     ") leaves the calendar; clamped");
        return total < 12 ? MinValue() : MaxValue();
    }
    const int new_year = static_cast<int>(total / 12);
    const int new_month = static_cast<int>(total % 12) + 1;
    // A day the new month lacks becomes its last: January 31 plus one month is February 29 in
    // 2024. Going back a month then gives January 29, not 31.
    const int new_day = std::min(d, DaysInMonth(new_year, new_month));
    const DateTime date = *TryCreate(new_year, new_month, new_day);
    return DateTime(Raw{date.ticks_ + ticks_ % TimeSpan::kTicksPerDay});
}

DateTime DateTime::AddYears(int years) const {
    // Tested first so that years * 12 cannot overflow int; AddMonths does the exact range check.
    if (years > 10000 || years < -10000) {
        Log::Warning("DateTime: AddYears(" + std::to_string(years) +
                     ") leaves the calendar; clamped");
        return years > 0 ? MaxValue() : MinValue();
    }
    return AddMonths(years * 12);
}

std::string_view DateTime::MonthName(int month) {
    return month >= 1 && month <= 12 ? kMonthNames[static_cast<std::size_t>(month - 1)] : "";
}

std::string_view DateTime::DayName(engine::DayOfWeek day) {
    const int i = static_cast<int>(day);
    return i >= 0 && i < 7 ? kDayNames[static_cast<std::size_t>(i)] : "";
}

std::string DateTime::ToString() const {
    return ToString("G");
}

// A known single letter is replaced by a full pattern. The loop then reads the pattern in runs of
// one repeated letter, whose length picks the form: 2024-03-01 is "3/1/2024" with "M/d/yyyy" and
// "Mar 01" with "MMM dd".
std::string DateTime::ToString(std::string_view format) const {
    if (format.empty()) format = "G";
    if (format.size() == 1) {
        switch (format[0]) {
            case 'd': format = "M/d/yyyy"; break;
            case 'D': format = "dddd, MMMM d, yyyy"; break;
            case 'f': format = "dddd, MMMM d, yyyy h:mm tt"; break;
            case 'F': format = "dddd, MMMM d, yyyy h:mm:ss tt"; break;
            case 'g': format = "M/d/yyyy h:mm tt"; break;
            case 'G': format = "M/d/yyyy h:mm:ss tt"; break;
            case 'm':
            case 'M': format = "MMMM d"; break;
            case 's': format = "yyyy'-'MM'-'dd'T'HH':'mm':'ss"; break;
            case 't': format = "h:mm tt"; break;
            case 'T': format = "h:mm:ss tt"; break;
            case 'y':
            case 'Y': format = "MMMM yyyy"; break;
            default:
                // A one-letter custom pattern ("d" is taken above) as its own specifier.
                break;
        }
    }
    int year = 0;
    int month = 0;
    int day = 0;
    Parts(&year, &month, &day);
    const int hour = Hour();
    std::string out;
    std::size_t i = 0;
    bool single = false;  // the letter after a '%' stands alone: "%d" is the day
    while (i < format.size()) {
        const char c = format[i];
        std::size_t run = 1;
        if (!single) {
            while (i + run < format.size() && format[i + run] == c) ++run;
        }
        single = false;
        // The '%' is dropped and the next letter is read alone, since a bare "d" would mean the
        // short date. A '%' at the end or before another one is copied as text.
        if (c == '%' && i + 1 < format.size() && format[i + 1] != '%') {
            single = true;
            ++i;
            continue;
        }
        switch (c) {
            case 'y':
                // "y" and "yy" are the year of the century; longer runs pad the full year.
                AppendNumber(out, run <= 2 ? year % 100 : year, static_cast<int>(run));
                break;
            case 'M':
                if (run >= 4)
                    out += MonthName(month);
                else if (run == 3)
                    out += MonthName(month).substr(0, 3);
                else
                    AppendNumber(out, month, static_cast<int>(run));
                break;
            case 'd':
                if (run >= 4)
                    out += DayName(DayOfWeek());
                else if (run == 3)
                    out += DayName(DayOfWeek()).substr(0, 3);
                else
                    AppendNumber(out, day, static_cast<int>(run));
                break;
            case 'H': AppendNumber(out, hour, run >= 2 ? 2 : 1); break;
            // Hours 0 and 12 show as 12, hour 13 as 1.
            case 'h': AppendNumber(out, hour % 12 == 0 ? 12 : hour % 12, run >= 2 ? 2 : 1); break;
            case 'm': AppendNumber(out, Minute(), run >= 2 ? 2 : 1); break;
            case 's': AppendNumber(out, Second(), run >= 2 ? 2 : 1); break;
            case 'f': {
                const std::size_t digits = std::min<std::size_t>(run, 7);
                std::int64_t fraction = ticks_ % TimeSpan::kTicksPerSecond;
                // Drops digits instead of rounding: 1234567 ticks with "fff" are divided by ten
                // four times, to 123. Runs over seven letters still print seven digits.
                for (std::size_t k = digits; k < 7; ++k) fraction /= 10;
                AppendNumber(out, fraction, static_cast<int>(digits));
                break;
            }
            case 't':
                if (run == 1)
                    out += hour < 12 ? 'A' : 'P';
                else
                    out += hour < 12 ? "AM" : "PM";
                break;
            case '\'':
            case '"': {
                // Quoted text is copied without its quotes, and a quote left open reaches to the
                // end of the format. i is moved here, so continue skips the step by run.
                const std::size_t close = format.find(c, i + 1);
                const std::size_t end = close == std::string_view::npos ? format.size() : close;
                out += format.substr(i + 1, end - i - 1);
                i = close == std::string_view::npos ? format.size() : close + 1;
                continue;
            }
            case '\\':
                // The next character is copied as it is; a backslash at the very end writes
                // nothing.
                if (i + 1 < format.size()) out += format[i + 1];
                i += 2;
                continue;
            default: out.append(run, c); break;
        }
        i += run;
    }
    return out;
}

}  // namespace engine
