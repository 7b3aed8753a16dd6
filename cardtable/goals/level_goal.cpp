/*
 * Reads a level's goals from one line of text and derives what is shown or counted for them.
 * ParseGoalLine checks the number of fields, then has ReadGoalField turn fields 2 to 5 into limits
 * and targets that are never negative. The text functions rely on that by treating a value above 0
 * as a goal that is present. The two count functions take their numbers from the rules board.
 */
#include "cardtable/goals/level_goal.h"

#include <algorithm>
#include <string>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/strings.h"

namespace cardtable::goals {
namespace {

// ParseGoalLine reads indexes 0 to 5, so this minimum keeps each of them in range; further fields
// are ignored.
constexpr std::size_t kMinimumFields = 6;

// The index must lie within the fields, since it is not checked here. A bad number costs only its
// own goal, and the rest of the line still counts.
int ReadGoalField(const std::vector<std::string>& fields, std::size_t index,
                  std::string_view line) {
    int value = 0;
    if (!engine::TryParseInt(fields[index], value)) {
        engine::Log::Warning(engine::Format(
            "Goal line \"{0}\": field {1} (\"{2}\") is not a whole number; counted as 0 (no such "
            "goal).",
            line, index, fields[index]));
        return 0;
    }
    return std::max(value, 0);
}

}  // namespace

std::optional<LevelGoal> ParseGoalLine(std::string_view line) {
    const std::string_view trimmed = engine::Trim(line);
    if (trimmed.empty()) return std::nullopt;
    const std::vector<std::string> fields = engine::Split(trimmed, ',');
    if (fields.size() < kMinimumFields) {
        engine::Log::Warning(engine::Format(
            "Goal line \"{0}\" has {1} fields, needs at least {2}; the level is played without "
            "goals.",
            trimmed, fields.size(), kMinimumFields));
        return std::nullopt;
    }
    LevelGoal goal;
    goal.event_field = std::string(engine::Trim(fields[0]));
    goal.level_field = std::string(engine::Trim(fields[1]));
    goal.seconds_limit = ReadGoalField(fields, 2, trimmed);
    goal.move_limit = ReadGoalField(fields, 3, trimmed);
    goal.clear_stack = ReadGoalField(fields, 4, trimmed);
    goal.collect_stack = ReadGoalField(fields, 5, trimmed);
    return goal;
}

// At most one target and one limit make it into the text. With clear_stack 2, move_limit 30 and
// seconds_limit 120 the key is "string_level_goal_step_clear_stack" with the values 30 and 2, and
// the seconds are left out.
GoalText ChooseGoalText(const LevelGoal& goal) {
    const auto make = [](std::string_view key, int a, int b, int count) {
        GoalText text;
        // GoalText holds only a view of the key, which stays valid because each call below passes
        // a string literal.
        text.key = key;
        text.values = {a, b};
        text.value_count = count;
        return text;
    };
    const bool moves = goal.move_limit > 0;
    const bool seconds = goal.seconds_limit > 0;
    if (goal.clear_stack > 0) {
        if (moves)
            return make("string_level_goal_step_clear_stack", goal.move_limit, goal.clear_stack, 2);
        if (seconds) {
            return make("string_level_goal_seconds_clear_stack", goal.seconds_limit,
                        goal.clear_stack, 2);
        }
        return make("string_level_goal_clear_stack", goal.clear_stack, 0, 1);
    }
    if (goal.collect_stack > 0) {
        if (moves) {
            return make("string_level_goal_step_collect_stack", goal.move_limit, goal.collect_stack,
                        2);
        }
        if (seconds) {
            return make("string_level_goal_seconds_collect_stack", goal.seconds_limit,
                        goal.collect_stack, 2);
        }
        return make("string_level_goal_collect_stack", goal.collect_stack, 0, 1);
    }
    if (moves) return make("string_level_goal_step", goal.move_limit, 0, 1);
    if (seconds) return make("string_level_goal_seconds", goal.seconds_limit, 0, 1);
    return GoalText{};
}

// Without a move limit this gives 0 as well, so a caller has to test move_limit first, as
// RemainText does, to tell "no limit" from "none left".
int RemainingMoves(const LevelGoal& goal, int moves) {
    return std::max(0, goal.move_limit - moves);
}

int RemainingSeconds(const LevelGoal& goal, int seconds) {
    return std::max(0, goal.seconds_limit - seconds);
}

std::string RemainingTimeText(int remaining_seconds) {
    remaining_seconds = std::max(0, remaining_seconds);
    // Minutes are not carried into hours: 125 seconds give "02:05" and 3600 give "60:00".
    return engine::Format("{0:D2}:{1:D2}", remaining_seconds / 60, remaining_seconds % 60);
}

std::string RemainText(const LevelGoal& goal, int moves, int seconds) {
    if (goal.move_limit > 0) return std::to_string(RemainingMoves(goal, moves));
    if (goal.seconds_limit > 0) return RemainingTimeText(RemainingSeconds(goal, seconds));
    return {};
}

int CountEmptyColumns(const rules::Board& board) {
    // A board without columns counts as 0.
    return static_cast<int>(std::count_if(board.columns.begin(), board.columns.end(),
                                          [](const rules::Column& c) { return c.Empty(); }));
}

int CountFilledFoundations(const rules::Board& board) {
    return board.CollectedRuns();
}

}  // namespace cardtable::goals
