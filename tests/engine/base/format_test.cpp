/*
 * Compares the output of Format with expected text for numbers, strings, dates and spans.
 * Placeholders name an argument by index and may add a width and a format. A pattern that cannot
 * be applied is returned whole and logs one warning, so the tests check the warning count next to
 * the text.
 */
#include "engine/base/format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"

namespace {

using engine::Format;

// Counts warnings through a log hook, which still receives them while the console is limited to
// errors. The hook captures this, so it is removed before the fixture is destroyed.
class FormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        hook_ = engine::Log::AddHook([this](engine::LogLevel level, std::string_view) {
            if (level == engine::LogLevel::Warning) ++warnings_;
        });
    }
    void TearDown() override {
        engine::Log::RemoveHook(hook_);
        engine::Log::SetConsoleLevel(engine::LogLevel::Info);
    }
    int warnings_ = 0;
    engine::Log::HookToken hook_ = 0;
};

// The text is formatted while the table is being built, so the warning count read after the loop
// covers every row.
struct Case {
    std::string got;
    const char* expected;
};

TEST_F(FormatTest, Numbers) {
    // Midpoints round away from zero: 2.5 gives 3 and -2.5 gives -3. A negative value that rounds
    // to zero loses its sign. D counts digits and not the sign, so -5 with D2 is "-05". P
    // multiplies by 100 first. A float prints its own short form, "0.1", and not the longer digits
    // it would have as a double.
    const std::vector<Case> cases = {
        {Format("{0}-{1:D2}-{2:D2}", 2026, 3, 7), "2026-03-07"},
        {Format("{0:D2}:{1:D2}:{2:D2}", 1, 2, 3), "01:02:03"},
        {Format("{0:D3}", 7), "007"},
        {Format("{0:D2}", -5), "-05"},
        {Format("{0:D2}", 123), "123"},
        {Format("{0:N0}", 1234567), "1,234,567"},
        {Format("{0:N0}", -1234), "-1,234"},
        {Format("{0:N0}", 999), "999"},
        {Format("{0:N2}", 1234.5), "1,234.50"},
        {Format("{0:N}", 1000), "1,000.00"},
        {Format("{0:F2}", 3.14159), "3.14"},
        {Format("{0:F1}", 0.05), "0.1"},
        {Format("{0:F0}", 2.5), "3"},
        {Format("{0:F0}", -2.5), "-3"},
        {Format("{0:F2}", 1.005), "1.00"},  // the binary value lies below the midpoint
        {Format("{0:F2}", -0.001), "0.00"},
        {Format("{0:F2}", 7), "7.00"},
        {Format("{0:P1}", 0.125), "12.5%"},
        {Format("{0:X}", 255), "FF"},
        {Format("{0:x4}", 255), "00ff"},
        {Format("{0:0.0}", 3.25), "3.3"},
        {Format("{0:0.0}", 3), "3.0"},
        {Format("{0:#,##0}", 1234567.8), "1,234,568"},
        {Format("{0:00.##}", 5.1), "05.1"},
        {Format("{0:0.00x}", 1.5), "1.50x"},
        {Format("{0}", 0.1f), "0.1"},
        {Format("{0}", 0.1), "0.1"},
        {Format("{0}", 2.5), "2.5"},
        {Format("{0}", 100.0), "100"},
        {Format("{0}", 1e20), "1E+20"},
        {Format("{0}", 0.00001), "1E-05"},
        {Format("{0}", 0.0001), "0.0001"},
        {Format("{0}", -7LL), "-7"},
        {Format("{0}", 18446744073709551615ULL), "18446744073709551615"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(warnings_, 0);
}

TEST_F(FormatTest, TextsAlignmentAndEscapes) {
    const std::string name = "Ann";
    // A positive width pads on the left, a negative one on the right, and text longer than the
    // width is not cut. In "{{{0}}}" the outer pairs are escaped braces around an ordinary
    // placeholder.
    const std::vector<Case> cases = {
        {Format("{0}_Scene_Effect", 42), "42_Scene_Effect"},
        {Format("______effect_{0}", -17), "______effect_-17"},
        {Format("Hi {0}, {1}!", name, "you"), "Hi Ann, you!"},
        {Format("{1}{0}{1}", 'a', std::string_view("b")), "bab"},
        {Format("{0} {1}", true, false), "True False"},
        {Format("[{0,5}]", 42), "[   42]"},
        {Format("[{0,-5}]", "ab"), "[ab   ]"},
        {Format("[{0,2}]", "abcd"), "[abcd]"},
        {Format("{{{0}}}", 1), "{1}"},
        {Format("}}{{"), "}{"},
        {Format("no placeholders"), "no placeholders"},
        {Format("{ 0 }", 9), "9"},
        {Format("{0:MMMM yyyy}", engine::DateTime(2026, 12, 26)), "December 2026"},
        {Format("{0}", engine::DateTime(2026, 12, 26, 19, 5, 9)), "12/26/2026 7:05:09 PM"},
        {Format("{0}", engine::TimeSpan(1, 2, 3)), "01:02:03"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(warnings_, 0);
}

TEST_F(FormatTest, MalformedPatternsComeBackUnchangedWithOneWarning) {
    // An excessive width or precision, as in "{0,99999}" and "{0:F999}", is refused like a syntax
    // error.
    const std::vector<std::string> bad = {
        "{0",     "{0} {1}", "oops }",  "{x}",       "{-1}",     "{}",
        "{0:D2}", "{0:Q}",   "{0,abc}", "{0,99999}", "{0:F999}",
    };
    for (const std::string& pattern : bad) {
        warnings_ = 0;
        // One argument: "{0} {1}" misses the second, "{0:D2}" gets a float.
        const std::string got = Format(pattern, 1.5);
        // Nothing is filled in halfway: "{0} {1}" keeps its {0} although that argument exists.
        EXPECT_EQ(got, pattern);
        EXPECT_EQ(warnings_, 1) << pattern;
    }
    warnings_ = 0;
    // A number format on text or on a bool is refused too. The count is not reset between the two
    // calls, hence 2.
    EXPECT_EQ(Format("{0:N0}", "text"), "{0:N0}");
    EXPECT_EQ(Format("{0:D2}", true), "{0:D2}");
    EXPECT_EQ(warnings_, 2);
}

}  // namespace
