#pragma once
// GoalTracker: the event level's judge, as pure state over the counters the
// board reports and the deltas of its frames.
//
// An early win comes at once when the empty columns or the filled
// foundations reach their goal. A failure by moves or time is decided only by
// the delayed check that follows each new move count or played second: 0.5 s
// later, and only once the board has settled (no run collection in flight and
// no input lock held). A new count within the 0.5 s replaces the pending check,
// so two quick moves give one check.
//
// Why the settle wait and why the immediate checks never fail: the last
// allowed move may complete a run (a stock deal, a move onto a King-to-Ace
// run) whose collection starts only after the cards have landed, later than
// 0.5 s and after the column has already reported losing cards. Judging then
// would fail a level whose goal is about to be reached.
//
// A move limit takes precedence: with one, the seconds never fail the level.
// After its verdict the tracker gives no other.

#include <cstdint>
#include <string>
#include <utility>

#include "cardtable/goals/level_goal.h"

namespace cardtable::goals {

enum class GoalVerdict : std::uint8_t {
    kNone,     // nothing to do (yet)
    kReached,  // play the goal-reached sequence: the level is won
    kFailed,   // the moves or the time ran out: the level is failed
};

// The board's counters (inputs).
struct GoalCounters {
    int moves = 0;               // moves so far
    int seconds = 0;             // played seconds so far
    int empty_columns = 0;       // tableau columns without a card
    int filled_foundations = 0;  // foundations holding cards
};

// The judgment itself. `settling`: a collection or the board's input lock is
// in flight, so no failure verdict yet (a reached goal still counts).
GoalVerdict JudgeGoal(const LevelGoal& goal, const GoalCounters& counters, bool settling);

class GoalTracker {
public:
    static constexpr double kCheckDelay = 0.5;  // seconds after a new move count or second

    explicit GoalTracker(LevelGoal goal = {}) : goal_(std::move(goal)) {}

    const LevelGoal& Goal() const { return goal_; }
    const GoalCounters& Counters() const { return counters_; }

    // A new move count (after a move or an undo): with a move limit, restarts
    // the pending move check.
    void UpdateStep(int moves);
    // A new played second: with a seconds limit, restarts the pending time check.
    void UpdateSeconds(int seconds);
    // A column lost cards / a collection or magic ended: counts and, with the
    // matching goal, checks at once (reached only). `playing`: the board's game runs.
    GoalVerdict StartClearStack(int empty_columns, bool playing);
    GoalVerdict StartCollectStack(int filled_foundations, bool playing);

    // Runs the pending checks that are due. A due check waits while `settling`;
    // a check that comes due while the board is not playing is dropped.
    GoalVerdict Step(double delta, bool playing, bool settling);

    bool Ended() const { return verdict_ != GoalVerdict::kNone; }
    GoalVerdict Verdict() const { return verdict_; }
    bool HasPendingCheck() const { return move_check_ >= 0.0 || time_check_ >= 0.0; }
    std::string RemainText() const {
        return goals::RemainText(goal_, counters_.moves, counters_.seconds);
    }

private:
    GoalVerdict Settle(GoalVerdict verdict);

    LevelGoal goal_;
    GoalCounters counters_;
    double move_check_ = -1.0;  // seconds until the pending move check; -1 = none
    double time_check_ = -1.0;  // the same for the time check
    GoalVerdict verdict_ = GoalVerdict::kNone;
};

}  // namespace cardtable::goals
