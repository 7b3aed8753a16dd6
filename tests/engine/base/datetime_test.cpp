/*
 * Checks calendar arithmetic and text output against fixed, known answers. A DateTime is a count
 * of ticks from the start of year 1, and a TimeSpan is a signed count of the same ticks; one day
 * is 864,000,000,000 of them, which makes a tick 100 nanoseconds. Calendar parts are turned into
 * ticks and back, and subtracting two dates gives a span. Input outside the calendar does not
 * throw: it gives an empty result, a zero or the nearest end of the range, depending on the call.
 */
#include "engine/base/datetime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"

namespace {

using engine::DateTime;
using engine::DayOfWeek;
using engine::TimeSpan;

// The console level belongs to Log and not to the fixture, so it is set back to Info after each
// test.
class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetConsoleLevel(engine::LogLevel::Error); }
    void TearDown() override { engine::Log::SetConsoleLevel(engine::LogLevel::Info); }
};

// A date at midnight with the ticks and derived parts it must give.
struct CalendarCase {
    int year, month, day;
    std::int64_t ticks;
    DayOfWeek day_of_week;
    int day_of_year;
};

TEST_F(DateTimeTest, KnownDatesRoundTripThroughTicks) {
    // 1970-01-01 is 719,162 days after 0001-01-01, and 719,162 x 864,000,000,000 gives its ticks.
    // Day 60 appears twice on purpose of the leap rule: 31 + 29 for February 29, 2000, but 31 + 28
    // + 1 for March 1, 1900, which had no leap day.
    const std::vector<CalendarCase> cases = {
        {1, 1, 1, 0, DayOfWeek::Monday, 1},
        {1970, 1, 1, 621355968000000000, DayOfWeek::Thursday, 1},
        {2000, 2, 29, 630873792000000000, DayOfWeek::Tuesday, 60},
        {2000, 12, 31, 631138176000000000, DayOfWeek::Sunday, 366},
        {1900, 3, 1, 599317056000000000, DayOfWeek::Thursday, 60},
        {2026, 12, 26, 639338400000000000, DayOfWeek::Saturday, 360},
        {9999, 12, 31, 3155378112000000000, DayOfWeek::Friday, 365},
    };
    for (const CalendarCase& c : cases) {
        const DateTime date(c.year, c.month, c.day);
        EXPECT_EQ(date.Ticks(), c.ticks) << c.year << "-" << c.month << "-" << c.day;
        // Built from the table's ticks and not from date, so an error in one direction cannot
        // cancel out an error in the other.
        const DateTime back(c.ticks);
        EXPECT_EQ(back.Year(), c.year);
        EXPECT_EQ(back.Month(), c.month);
        EXPECT_EQ(back.Day(), c.day);
        EXPECT_EQ(back.DayOfWeek(), c.day_of_week);
        EXPECT_EQ(back.DayOfYear(), c.day_of_year);
    }
    // The last tick of the last day: the ticks of 9999-12-31 plus one day, less one.
    EXPECT_EQ(DateTime::MaxValue().Ticks(), 3155378975999999999);
    EXPECT_EQ(DateTime::MaxValue().Date(), DateTime(9999, 12, 31));
    EXPECT_EQ(DateTime::MaxValue().Millisecond(), 999);
}

// A year divisible by 4 is a leap year, except a century not divisible by 400: 2000 is one, 1900
// and 2100 are not. A month or year outside the calendar has 0 days, which a caller dividing or
// looping by the result must expect.
TEST_F(DateTimeTest, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_TRUE(DateTime::IsLeapYear(2024));
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    EXPECT_FALSE(DateTime::IsLeapYear(2023));
    EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(2100, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 13), 0);
    EXPECT_EQ(DateTime::DaysInMonth(0, 1), 0);
}

// TryCreate reports bad parts with an empty optional. The constructors have no way to report them
// and fall back to MinValue, so code that must tell a bad date from a real one needs TryCreate.
TEST_F(DateTimeTest, InvalidPartsAreRefusedWithoutThrowing) {
    EXPECT_FALSE(DateTime::TryCreate(2023, 2, 29).has_value());
    EXPECT_FALSE(DateTime::TryCreate(2023, 0, 1).has_value());
    EXPECT_FALSE(DateTime::TryCreate(10000, 1, 1).has_value());
    EXPECT_FALSE(DateTime::TryCreate(2023, 1, 1, 24).has_value());
    EXPECT_EQ(DateTime(2023, 2, 30), DateTime::MinValue());
    EXPECT_EQ(DateTime(-5), DateTime::MinValue());
}

// The lambdas in the table capture nothing, which is what lets them convert to this plain function
// pointer.
struct AddCase {
    DateTime start;
    DateTime (*add)(const DateTime&);
    DateTime expected;
};

TEST_F(DateTimeTest, AddingFollowsCalendarRules) {
    // A day missing from the target month becomes that month's last day, and the time of day is
    // kept. Months carry into years: December 2023 plus 14 is month index 11 + 14 = 25, which is
    // two years and index 1, February 2025. Two billion years are 24 billion months, more than a
    // 32-bit int holds, so the sum has to be clamped without overflowing on the way.
    const std::vector<AddCase> cases = {
        {DateTime(2024, 1, 31), [](const DateTime& d) { return d.AddMonths(1); },
         DateTime(2024, 2, 29)},
        {DateTime(2023, 1, 31), [](const DateTime& d) { return d.AddMonths(1); },
         DateTime(2023, 2, 28)},
        {DateTime(2023, 3, 31, 10, 30, 0), [](const DateTime& d) { return d.AddMonths(-1); },
         DateTime(2023, 2, 28, 10, 30, 0)},
        {DateTime(2023, 12, 15), [](const DateTime& d) { return d.AddMonths(14); },
         DateTime(2025, 2, 15)},
        {DateTime(2024, 2, 29), [](const DateTime& d) { return d.AddYears(1); },
         DateTime(2025, 2, 28)},
        {DateTime(2024, 12, 31, 23, 0, 0), [](const DateTime& d) { return d.AddHours(1.5); },
         DateTime(2025, 1, 1, 0, 30, 0)},
        {DateTime(2024, 3, 1), [](const DateTime& d) { return d.AddDays(-1); },
         DateTime(2024, 2, 29)},
        // Fractions round to the nearest millisecond.
        {DateTime(2024, 1, 1), [](const DateTime& d) { return d.AddSeconds(0.0004); },
         DateTime(2024, 1, 1)},
        {DateTime(2024, 1, 1), [](const DateTime& d) { return d.AddSeconds(0.0006); },
         DateTime(2024, 1, 1, 0, 0, 0, 1)},
        // Leaving the calendar clamps instead of throwing.
        {DateTime(9999, 12, 1), [](const DateTime& d) { return d.AddMonths(1); },
         DateTime::MaxValue()},
        {DateTime(1, 1, 1), [](const DateTime& d) { return d.AddDays(-1); }, DateTime::MinValue()},
        {DateTime(5000, 1, 1), [](const DateTime& d) { return d.AddYears(2000000000); },
         DateTime::MaxValue()},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].add(cases[i].start), cases[i].expected)
            << "case " << i << ": got " << cases[i].add(cases[i].start).ToString("s");
    }
}

TEST_F(DateTimeTest, DifferencesAndSpanComponents) {
    // February 28 to March 2 is three days because 2024 has a February 29.
    const TimeSpan span = DateTime(2024, 3, 2, 5, 6, 7) - DateTime(2024, 2, 28);
    EXPECT_EQ(span.Days(), 3);
    EXPECT_EQ(span.Hours(), 5);
    EXPECT_EQ(span.Minutes(), 6);
    EXPECT_EQ(span.Seconds(), 7);
    EXPECT_DOUBLE_EQ(span.TotalHours(), 3 * 24 + 5 + 6 / 60.0 + 7 / 3600.0);
    // Each component carries the sign of the whole span, while the text shows a single minus in
    // front.
    const TimeSpan negative = -span;
    EXPECT_EQ(negative.Days(), -3);
    EXPECT_EQ(negative.Hours(), -5);
    EXPECT_EQ(negative.ToString(), "-3.05:06:07");
    // The fraction has seven digits because a second is 10,000,000 ticks.
    EXPECT_EQ(TimeSpan::FromMilliseconds(1500).ToString(), "00:00:01.5000000");
    EXPECT_EQ(TimeSpan::FromDays(1).Ticks(), 864000000000);
    EXPECT_EQ(TimeSpan::FromHours(0.5) + TimeSpan::FromMinutes(30), TimeSpan::FromHours(1));
    EXPECT_LT(DateTime(2024, 1, 1), DateTime(2024, 1, 1).AddTicks(1));
}

TEST_F(DateTimeTest, EnglishTextForms) {
    const DateTime morning(2026, 12, 26, 7, 5, 9, 42);
    // Midnight, which a 12-hour clock shows as 12:00:00 AM.
    const DateTime evening(2026, 1, 3, 0, 0, 0);
    struct Case {
        DateTime date;
        const char* format;
        const char* expected;
    };
    // A single letter alone names a whole standard pattern, so "d" prints the full short date and
    // "%d" just the day. In "%dd" the percent sign takes one d and the other stands by itself, so
    // 26 is printed twice. Quoted text is copied as it is.
    const std::vector<Case> cases = {
        {morning, "G", "12/26/2026 7:05:09 AM"},
        {morning, "D", "Saturday, December 26, 2026"},
        {morning, "d", "12/26/2026"},
        {morning, "T", "7:05:09 AM"},
        {morning, "s", "2026-12-26T07:05:09"},
        {morning, "MMMM", "December"},
        {morning, "MMMM yyyy", "December 2026"},
        {morning, "ddd MMM dd yy HH:mm:ss.fff", "Sat Dec 26 26 07:05:09.042"},
        {morning, "'day' d", "day 26"},
        // '%' makes one letter a custom pattern of its own, and prints nothing.
        {morning, "%d", "26"},
        {morning, "%M", "12"},
        {morning, "%h", "7"},
        {morning, "%y", "26"},
        {morning, "%dd", "2626"},
        {evening, "G", "1/3/2026 12:00:00 AM"},
        {DateTime(2026, 1, 3, 13, 0, 0), "h tt", "1 PM"},
        {DateTime(5, 6, 7), "yyyy-MM-dd", "0005-06-07"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.date.ToString(c.format), c.expected) << c.format;
    // No format means "G".
    EXPECT_EQ(morning.ToString(), "12/26/2026 7:05:09 AM");
}

TEST_F(DateTimeTest, NowIsLocalAndNearUtc) {
    const DateTime now = DateTime::Now();
    const DateTime utc = DateTime::UtcNow();
    // No time zone is more than 14 hours from UTC.
    EXPECT_LE((now - utc).Duration(), TimeSpan::FromHours(14.5));
    EXPECT_EQ(DateTime::Today(), DateTime::Today().Date());
}

}  // namespace
