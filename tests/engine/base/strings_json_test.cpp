#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/base/strings.h"

namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetConsoleLevel(engine::LogLevel::Error); }
    void TearDown() override { engine::Log::SetConsoleLevel(engine::LogLevel::Info); }
};

TEST_F(TextTest, SplittingKeepsEmptyFieldsAndStripsCarriageReturns) {
    EXPECT_EQ(engine::Split("a,,b,", ','), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(engine::Split("", ','), (std::vector<std::string>{""}));
    EXPECT_EQ(engine::SplitLines("x,1\r\ny,2\n"), (std::vector<std::string>{"x,1", "y,2", ""}));
    EXPECT_EQ(engine::SplitCsvLine("name, 3 ,x"), (std::vector<std::string>{"name", " 3 ", "x"}));
    EXPECT_EQ(engine::Trim(" \t v a \r\n"), "v a");
    EXPECT_TRUE(engine::EqualsIgnoreCase("Play_Scene.Prefab", "play_scene.prefab"));
    EXPECT_FALSE(engine::EqualsIgnoreCase("abc", "abd"));
    EXPECT_TRUE(engine::EndsWithIgnoreCase("card.PREFAB", ".prefab"));
    EXPECT_FALSE(engine::StartsWithIgnoreCase("ab", "abc"));
}

TEST_F(TextTest, IntegerParsing) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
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
    EXPECT_TRUE(engine::TryParseFloat("1e60", value));
    EXPECT_TRUE(std::isinf(value));
    EXPECT_TRUE(engine::TryParseFloat("-Infinity", value));
    EXPECT_TRUE(std::isinf(value) && value < 0);
}

TEST_F(TextTest, JsonMemberReadsFollowTheNumberRules) {
    const auto json = engine::ParseJson(R"({
        "whole": 7, "float_whole": 3.0, "fraction": 3.5, "text_number": " 12 ",
        "huge": 1e12, "negative_huge": -99999999999, "text": "hi", "flag": true,
        "one": 1, "nothing": null, "ticks": 638400000000000000, "ratio": "0.25"
    })");
    ASSERT_TRUE(json.has_value());
    const engine::Json& j = *json;
    EXPECT_EQ(engine::GetInt(j, "whole", -1), 7);
    EXPECT_EQ(engine::GetInt(j, "float_whole", -1), 3);
    EXPECT_EQ(engine::GetInt(j, "fraction", -1), -1);
    EXPECT_EQ(engine::GetInt(j, "text_number", -1), 12);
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
    EXPECT_FALSE(engine::GetBool(j, "one", false));
    EXPECT_EQ(engine::GetString(j, "text"), "hi");
    EXPECT_EQ(engine::GetString(j, "whole", "fallback"), "fallback");
    // Reads on something that is not an object fall back too.
    EXPECT_EQ(engine::GetInt(engine::Json::array({1, 2}), "whole", 5), 5);
}

TEST_F(TextTest, JsonParsingNeverThrows) {
    for (const char* text : {"", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}garbage"}) {
        EXPECT_FALSE(engine::ParseJson(text, "test").has_value()) << text;
    }
    const auto ordered = engine::ParseJson(R"({"b":1,"a":2})");
    ASSERT_TRUE(ordered.has_value());
    EXPECT_EQ(ordered->dump(), R"({"b":1,"a":2})") << "member order is kept";
}

}  // namespace
