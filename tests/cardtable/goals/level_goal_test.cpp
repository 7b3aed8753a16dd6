/*
 * Checks how a level's goal line becomes a LevelGoal and how that goal becomes text on screen. The
 * parsing tests feed raw lines to ParseGoalLine and count the warnings caught meanwhile, so a
 * refused or repaired line must also be reported the expected number of times. The text tests skip
 * parsing and build goals by hand, then check the string key with its values and the remaining
 * moves or time. In every table a limit or target of 0 means that the goal is not set.
 */
#include "cardtable/goals/level_goal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace cardtable::goals {
namespace {

// Collects the warnings written while it lives.
class WarningCatcher {
public:
    // The hook holds this object's address, so a catcher must stay where it was built; a copy or
    // move would leave the hook writing to the old object.
    WarningCatcher() {
        token_ = engine::Log::AddHook([this](engine::LogLevel level, std::string_view text) {
            // The text arrives as a view, so a string of its own is stored for reading after the
            // log call has returned.
            if (level == engine::LogLevel::Warning) lines_.emplace_back(text);
        });
    }
    // Without this the log would go on calling a lambda whose object is gone.
    ~WarningCatcher() { engine::Log::RemoveHook(token_); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    engine::Log::HookToken token_{};
    std::vector<std::string> lines_;
};

LevelGoal Goal(int seconds, int moves, int clear, int collect) {
    LevelGoal goal;
    goal.seconds_limit = seconds;
    goal.move_limit = moves;
    goal.clear_stack = clear;
    goal.collect_stack = collect;
    return goal;
}

TEST(GoalLine, ParseTable) {
    struct Case {
        const char* line;
        bool has_goal;
        int seconds, moves, clear, collect;
        int warnings;
    } cases[] = {
        {"3,2,0,0,2,0", true, 0, 0, 2, 0, 0},
        {"  3,2,120,30,0,4  ", true, 120, 30, 0, 4, 0},  // trimmed line
        {"3,2, 60 ,0,0,1", true, 60, 0, 0, 1, 0},        // white space around a number
        {"3,2,0,25,0,0,extra,fields", true, 0, 25, 0, 0, 0},
        {"3,2,-5,0,2,0", true, 0, 0, 2, 0, 0},             // 0 or less: no such goal
        {"3,2,abc,30,1.5,0", true, 0, 30, 0, 0, 2},        // not whole numbers count as 0
        {"3,2,99999999999,30,0,0", true, 0, 30, 0, 0, 1},  // overflow is no number
        {"3,2,0,0,2", false, 0, 0, 0, 0, 1},               // five fields: no goal
        {"garbage", false, 0, 0, 0, 0, 1},
        {"", false, 0, 0, 0, 0, 0},  // a level without goals
        {"   ", false, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A fresh catcher for each row starts the count at zero. In the row with "abc" and "1.5"
        // both fields warn, which gives 2, while the 30 between them still counts.
        WarningCatcher catcher;
        const std::optional<LevelGoal> goal = ParseGoalLine(c.line);
        EXPECT_EQ(goal.has_value(), c.has_goal) << c.line;
        EXPECT_EQ(static_cast<int>(catcher.Lines().size()), c.warnings) << c.line;
        // A refused line has no fields to compare.
        if (!goal) continue;
        EXPECT_EQ(goal->seconds_limit, c.seconds) << c.line;
        EXPECT_EQ(goal->move_limit, c.moves) << c.line;
        EXPECT_EQ(goal->clear_stack, c.clear) << c.line;
        EXPECT_EQ(goal->collect_stack, c.collect) << c.line;
    }
    // The first two fields stay text, so "march" is accepted where the rows above have a number,
    // and " 7 " loses its spaces.
    const auto named = ParseGoalLine("march, 7 ,0,0,2,0");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->event_field, "march");
    EXPECT_EQ(named->level_field, "7");
}

TEST(GoalLine, WarningNamesTheLine) {
    WarningCatcher catcher;
    EXPECT_FALSE(ParseGoalLine("1,2,3"));
    ASSERT_EQ(catcher.Lines().size(), 1u);
    EXPECT_NE(catcher.Lines()[0].find("\"1,2,3\""), std::string::npos) << catcher.Lines()[0];
}

TEST(GoalText, KeyAndValuesByGoals) {
    struct Case {
        LevelGoal goal;
        std::string_view key;
        std::vector<int> values;
    } cases[] = {
        {Goal(0, 30, 2, 0), "string_level_goal_step_clear_stack", {30, 2}},
        {Goal(90, 30, 2, 0), "string_level_goal_step_clear_stack", {30, 2}},
        {Goal(90, 0, 2, 0), "string_level_goal_seconds_clear_stack", {90, 2}},
        {Goal(0, 0, 2, 0), "string_level_goal_clear_stack", {2}},
        {Goal(0, 0, 2, 3), "string_level_goal_clear_stack", {2}},  // columns come first
        {Goal(0, 30, 0, 3), "string_level_goal_step_collect_stack", {30, 3}},
        {Goal(90, 0, 0, 3), "string_level_goal_seconds_collect_stack", {90, 3}},
        {Goal(0, 0, 0, 3), "string_level_goal_collect_stack", {3}},
        {Goal(90, 30, 0, 0), "string_level_goal_step", {30}},
        {Goal(90, 0, 0, 0), "string_level_goal_seconds", {90}},  // plain seconds
        {Goal(0, 0, 0, 0), "", {}},
    };
    for (const auto& c : cases) {
        const GoalText text = ChooseGoalText(c.goal);
        EXPECT_EQ(text.key, c.key);
        // Only the first value_count entries of values carry meaning, so the rest is cut off
        // before comparing.
        const std::vector<int> values(text.values.begin(), text.values.begin() + text.value_count);
        EXPECT_EQ(values, c.values) << c.key;
        // An empty key must go together with a goal that has nothing set.
        EXPECT_EQ(c.goal.HasAnyGoal(), !c.key.empty());
    }
    // Clearing columns is a target and not a limit; a single allowed move is already a limit.
    EXPECT_FALSE(Goal(0, 0, 2, 0).HasLimit());
    EXPECT_TRUE(Goal(0, 1, 2, 0).HasLimit());
}

TEST(GoalText, RemainingNeverBelowZero) {
    struct Case {
        LevelGoal goal;
        int moves, seconds;
        const char* text;
    } cases[] = {
        {Goal(0, 30, 0, 0), 12, 0, "18"},
        {Goal(0, 30, 0, 0), 31, 0, "0"},
        {Goal(125, 0, 0, 0), 0, 0, "02:05"},
        {Goal(125, 0, 0, 0), 0, 200, "00:00"},
        {Goal(6000, 0, 0, 0), 0, 0, "100:00"},
        {Goal(125, 30, 0, 0), 5, 100, "25"},  // the move limit decides, so it is shown
        {Goal(0, 0, 2, 0), 5, 100, ""},
    };
    for (const auto& c : cases) {
        // Moves come out as a plain number, 30 - 12 = 18, and time as minutes and seconds, 125 = 2
        // * 60 + 5. Overspending stops at zero, and minutes may grow to three digits, as 6000
        // seconds show.
        EXPECT_EQ(RemainText(c.goal, c.moves, c.seconds), c.text);
    }
}

}  // namespace
}  // namespace cardtable::goals
