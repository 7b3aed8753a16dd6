/*
 * Pins down how text from outside is turned into values: splitting and trimming, strict number
 * parsing, and JSON reads with fallbacks and size limits. The number tables and the JSON member
 * reads belong together, because a JSON string holding a number is read as that number. JSON is
 * parsed in two forms, one that keeps member order and one that is a map, and the same inputs run
 * through both to show where their limits differ. Bad input is reported by the return value, not
 * by an exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/base/strings.h"

namespace {

// Keeps console output below the error level quiet while bad input is fed in on purpose, then
// restores the level for other tests.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetConsoleLevel(engine::LogLevel::Error); }
    void TearDown() override { engine::Log::SetConsoleLevel(engine::LogLevel::Info); }
};

TEST_F(TextTest, SplittingKeepsEmptyFieldsAndStripsCarriageReturns) {
    // Three separators always give four fields, so a trailing comma yields an empty last one and
    // column positions hold.
    EXPECT_EQ(engine::Split("a,,b,", ','), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(engine::Split("", ','), (std::vector<std::string>{""}));
    // The final newline likewise leaves an empty last line, which callers have to expect.
    EXPECT_EQ(engine::SplitLines("x,1\r\ny,2\n"), (std::vector<std::string>{"x,1", "y,2", ""}));
    // Spaces around a CSV field are part of its value; nothing is trimmed here.
    EXPECT_EQ(engine::SplitCsvLine("name, 3 ,x"), (std::vector<std::string>{"name", " 3 ", "x"}));
    EXPECT_EQ(engine::Trim(" \t v a \r\n"), "v a");
    EXPECT_TRUE(engine::EqualsIgnoreCase("Play_Scene.Prefab", "play_scene.prefab"));
    EXPECT_FALSE(engine::EqualsIgnoreCase("abc", "abd"));
    EXPECT_TRUE(engine::EndsWithIgnoreCase("card.PREFAB", ".prefab"));
    // A prefix longer than the text is a plain mismatch.
    EXPECT_FALSE(engine::StartsWithIgnoreCase("ab", "abc"));
}

TEST_F(TextTest, IntegerParsing) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Outer spaces and one sign are accepted, but the rest must be digits only. 2147483648 is one
    // past the largest int and fails instead of wrapping round.
    const std::vector<Case> cases = {
        {"42", true, 42},
        {"  -7 ", true, -7},
        {"+3", true, 3},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"2147483648", false, 0},
        {"", false, 0},
        {"  ", false, 0},
        {"12abc", false, 0},
        {"1.0", false, 0},
        {"1,000", false, 0},
        {"- 1", false, 0},
        {"0x10", false, 0},
        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        // Starts from a value no case expects, which proves that a failed parse writes 0 and does
        // not leave the old content.
        int value = 99;
        EXPECT_EQ(engine::TryParseInt(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
    std::int64_t big = 0;
    EXPECT_TRUE(engine::TryParseLong("638400000000000000", big));
    EXPECT_EQ(big, 638400000000000000);
}

TEST_F(TextTest, FloatParsing) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // A comma after a digit of the whole part is dropped wherever it stands, so "1,5" reads as 15
    // and not 1.5. A leading comma or one behind the decimal point fails.
    const std::vector<Case> cases = {
        {"1.5", true, 1.5f},   {" -0.25 ", true, -0.25f}, {".5", true, 0.5f},
        {"5.", true, 5.0f},    {"1e3", true, 1000.0f},    {"1,000.5", true, 1000.5f},
        {"3", true, 3.0f},     {"1,5", true, 15.0f},      {"abc", false, 0.0f},
        {"1.5f", false, 0.0f}, {"", false, 0.0f},         {"1.2.3", false, 0.0f},
        {",5", false, 0.0f},   {"0.5,", false, 0.0f},
    };
    for (const Case& c : cases) {
        float value = 99.0f;
        EXPECT_EQ(engine::TryParseFloat(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(value, c.value) << '"' << c.text << '"';
    }
    float value = 0.0f;
    // Too large for a float is not a failure, unlike with integers: the result is infinity.
    EXPECT_TRUE(engine::TryParseFloat("1e60", value));
    EXPECT_TRUE(std::isinf(value));
    EXPECT_TRUE(engine::TryParseFloat("-Infinity", value));
    EXPECT_TRUE(std::isinf(value) && value < 0);
}

TEST_F(TextTest, JsonMemberReadsFollowTheNumberRules) {
    // Each member stands for one rule: a whole float, a fraction, a number in a string, values
    // beyond int, and types that do not convert.
    const auto json = engine::ParseJson(R"({
        "whole": 7, "float_whole": 3.0, "fraction": 3.5, "text_number": " 12 ",
        "huge": 1e12, "negative_huge": -99999999999, "text": "hi", "flag": true,
        "one": 1, "nothing": null, "ticks": 638400000000000000, "ratio": "0.25"
    })");
    ASSERT_TRUE(json.has_value());
    const engine::Json& j = *json;
    EXPECT_EQ(engine::GetInt(j, "whole", -1), 7);
    EXPECT_EQ(engine::GetInt(j, "float_whole", -1), 3);
    // A fraction is not rounded: 3.5 gives the fallback, while 3.0 above counts as 3.
    EXPECT_EQ(engine::GetInt(j, "fraction", -1), -1);
    EXPECT_EQ(engine::GetInt(j, "text_number", -1), 12);
    // Numbers outside int are clamped to its ends. TryParseInt differs here, as it rejects such
    // text.
    EXPECT_EQ(engine::GetInt(j, "huge", -1), std::numeric_limits<int>::max());
    EXPECT_EQ(engine::GetInt(j, "negative_huge", -1), std::numeric_limits<int>::min());
    EXPECT_EQ(engine::GetInt(j, "text", -1), -1);
    EXPECT_EQ(engine::GetInt(j, "missing", -1), -1);
    EXPECT_EQ(engine::GetInt(j, "nothing", -1), -1);
    EXPECT_EQ(engine::GetLong(j, "ticks"), 638400000000000000);
    EXPECT_FLOAT_EQ(engine::GetFloat(j, "fraction"), 3.5f);
    EXPECT_FLOAT_EQ(engine::GetFloat(j, "ratio"), 0.25f);
    EXPECT_FLOAT_EQ(engine::GetFloat(j, "text", 2.0f), 2.0f);
    EXPECT_TRUE(engine::GetBool(j, "flag"));
    // The number 1 does not count as true.
    EXPECT_FALSE(engine::GetBool(j, "one", false));
    EXPECT_EQ(engine::GetString(j, "text"), "hi");
    // Numbers are not turned into text either.
    EXPECT_EQ(engine::GetString(j, "whole", "fallback"), "fallback");
    // Reads on something that is not an object fall back too.
    EXPECT_EQ(engine::GetInt(engine::Json::array({1, 2}), "whole", 5), 5);
}

TEST_F(TextTest, JsonParsingNeverThrows) {
    // Covers empty, cut-off and misspelt input, and valid JSON with trailing text, which is
    // refused as a whole.
    for (const char* text : {"", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}garbage"}) {
        EXPECT_FALSE(engine::ParseJson(text, "test").has_value()) << text;
    }
    const auto ordered = engine::ParseJson(R"({"b":1,"a":2})");
    ASSERT_TRUE(ordered.has_value());
    EXPECT_EQ(ordered->dump(), R"({"b":1,"a":2})") << "member order is kept";
}

// Nested(3) is "[[[]]]": the depth counts the innermost, empty array too.
std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// Wide(2) is {"k0":0,"k1":1}, so the highest key is one below the member count.
std::string Wide(int members) {
    std::string text = "{";
    for (int i = 0; i < members; ++i) {
        if (i > 0) text += ',';
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

// The first element is written up front, so the loop starts at 1 and the array has count elements.
std::string LongArray(int count) {
    std::string text = "[0";
    for (int i = 1; i < count; ++i) text += ",0";
    return text + "]";
}

TEST_F(TextTest, JsonOverTheLimitsIsRefusedBeforeItIsBuilt) {
    struct Case {
        const char* name;
        std::string text;
        // Expected outcome of ParseJson, the form that keeps member order.
        bool ordered_reads;
        // Expected outcome of ParseJsonMap, which has no cap at 1024 members.
        bool map_reads;
        const char* reason;  // in the refusal, when one is expected
    };
    const std::string deep_object = [] {
        std::string text;
        for (int i = 0; i < 80000; ++i) text += "{\"a\":";
        return text + "1" + std::string(80000, '}');
    }();
    // Pairs at 64 and 65 levels fix the exact depth limit, and 1024 members must still pass. The
    // last text is 8,388,610 bytes with its quotes.
    const std::vector<Case> cases = {
        {"nested 80,000 deep (overflowed the stack)", Nested(80000), false, false,
         "deeper than 64"},
        {"objects nested 80,000 deep", deep_object, false, false, "deeper than 64"},
        {"nested exactly at the limit", Nested(64), true, true, nullptr},
        {"one level past the limit", Nested(65), false, false, "deeper than 64"},
        {"deep text inside a string is only text", "\"" + std::string(100, '[') + "\"", true, true,
         nullptr},
        {"10,000 members (quadratic in the ordered form)", Wide(10000), false, true,
         "more than 1024 members"},
        {"members at the ordered cap", Wide(1024), true, true, nullptr},
        {"arrays have no member cap", LongArray(20000), true, true, nullptr},
        {"over both size limits", "\"" + std::string(std::size_t{8} << 20, 'x') + "\"", false,
         false, "over the limit"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::ParseJson(c.text, c.name).has_value(), c.ordered_reads) << c.name;
        EXPECT_EQ(engine::ParseJsonMap(c.text, c.name).has_value(), c.map_reads) << c.name;
        // Default limits include the member cap, so 10,000 members are reported here although the
        // map form reads them.
        const auto broken = engine::CheckJsonLimits(c.text, {});
        if (c.reason == nullptr) {
            EXPECT_FALSE(broken.has_value()) << c.name << ": " << broken.value_or("");
        } else {
            // An assert, because the next line dereferences the reason.
            ASSERT_TRUE(broken.has_value()) << c.name;
            EXPECT_NE(broken->find(c.reason), std::string::npos) << c.name << ": " << *broken;
        }
    }
    // 100,000 members (a 10-14 s stall in the ordered form) read in the map
    // form, every member kept.
    const auto wide = engine::ParseJsonMap(Wide(100000), "wide");
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->size(), 100000u);
    // The last key written is still there, so nothing was dropped on the way.
    EXPECT_EQ(wide->at("k99999"), 99999);
}

TEST_F(TextTest, JsonRefusalsAreLoggedWithTheLimit) {
    std::vector<std::string> lines;
    const auto token = engine::Log::AddHook(
        [&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    // 100 levels exceed the limit of 64. The name passed in must show up in the logged line, so a
    // reader can tell which input was refused.
    EXPECT_FALSE(engine::ParseJson(Nested(100), "remote_config.json").has_value());
    engine::Log::RemoveHook(token);
    // One refusal makes one line, not one for each level too deep.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "JSON: remote_config.json is refused: it nests deeper than 64 levels");
}

}  // namespace
