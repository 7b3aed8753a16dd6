#pragma once
// LevelGoal: the goals of one event level, read from its goal line, and the
// texts the goal panel shows for them.
//
// A goal line is one row of the event's goal table, fields split at ",":
// fields 0 and 1 name the level within the event, then the seconds limit, the
// move limit, the empty columns to reach and the filled foundations to reach.
// A line is used only with six or more fields after trimming. Each goal field
// is a whole number; one that is not counts as 0 (logged), and 0 or less means
// there is no such goal.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "cardtable/rules/board.h"

namespace cardtable::goals {

struct LevelGoal {
    std::string event_field;  // field 0, as written
    std::string level_field;  // field 1, as written
    int seconds_limit = 0;    // 0 = no time limit
    int move_limit = 0;       // 0 = no move limit
    int clear_stack = 0;      // empty columns that win the level; 0 = none
    int collect_stack = 0;    // filled foundations that win the level; 0 = none

    bool HasAnyGoal() const {
        return seconds_limit > 0 || move_limit > 0 || clear_stack > 0 || collect_stack > 0;
    }
    // The remaining moves or time box is shown only with a limit.
    bool HasLimit() const { return seconds_limit > 0 || move_limit > 0; }
    bool operator==(const LevelGoal&) const = default;
};

// The goal of a line, or nothing: an empty line is a level without goals; a
// line with too few fields is logged as a warning and gives no goal.
std::optional<LevelGoal> ParseGoalLine(std::string_view line);

// The goal panel's text: a localization key (region "normal_regions") and the
// values of its format, chosen in a fixed order (columns before foundations,
// moves before seconds). The seconds limit is a plain number of seconds here.
struct GoalText {
    std::string_view key;  // empty when the level has no goal
    std::array<int, 2> values{};
    int value_count = 0;
};
GoalText ChooseGoalText(const LevelGoal& goal);

// The remaining box: moves as a number, time as "mm:ss"; never below zero.
int RemainingMoves(const LevelGoal& goal, int moves);
int RemainingSeconds(const LevelGoal& goal, int seconds);
std::string RemainingTimeText(int remaining_seconds);
// What the box shows: the moves when there is a move limit (it decides the
// failure), else the time; empty without a limit.
std::string RemainText(const LevelGoal& goal, int moves, int seconds);

// The counts the early-win goals look at.
int CountEmptyColumns(const rules::Board& board);
int CountFilledFoundations(const rules::Board& board);

}  // namespace cardtable::goals
