/*
 * Judges one event level from the counts reported to it and settles on a single verdict.
 * UpdateStep and UpdateSeconds store a count and arm a countdown, which Step runs down before it
 * judges. StartClearStack and StartCollectStack judge at once. Both routes go through Settle,
 * which keeps the first verdict other than kNone.
 */
#include "cardtable/goals/goal_tracker.h"

namespace cardtable::goals {

GoalVerdict JudgeGoal(const LevelGoal& goal, const GoalCounters& counters, bool settling) {
    const bool cleared = goal.clear_stack > 0 && counters.empty_columns >= goal.clear_stack;
    const bool collected =
        goal.collect_stack > 0 && counters.filled_foundations >= goal.collect_stack;
    // Tested before the limits, so the last allowed move can still win: move_limit 10, moves 10,
    // clear_stack 1 and empty_columns 1 give kReached.
    if (cleared || collected) return GoalVerdict::kReached;
    if (settling) return GoalVerdict::kNone;
    if (goal.move_limit > 0) {
        // Using up the limit already fails: with move_limit 20, move 19 leaves 1 and gives kNone,
        // move 20 leaves 0 and gives kFailed.
        return goal.move_limit - counters.moves > 0 ? GoalVerdict::kNone : GoalVerdict::kFailed;
    }
    if (goal.seconds_limit > 0) {
        return goal.seconds_limit - counters.seconds > 0 ? GoalVerdict::kNone
                                                         : GoalVerdict::kFailed;
    }
    return GoalVerdict::kNone;
}

GoalVerdict GoalTracker::Settle(GoalVerdict verdict) {
    if (verdict_ != GoalVerdict::kNone) return GoalVerdict::kNone;
    verdict_ = verdict;
    return verdict;
}

void GoalTracker::UpdateStep(int moves) {
    counters_.moves = moves;
    if (goal_.move_limit > 0) move_check_ = kCheckDelay;
}

void GoalTracker::UpdateSeconds(int seconds) {
    counters_.seconds = seconds;
    if (goal_.seconds_limit > 0) time_check_ = kCheckDelay;
}

GoalVerdict GoalTracker::StartClearStack(int empty_columns, bool playing) {
    counters_.empty_columns = empty_columns;
    if (goal_.clear_stack <= 0 || !playing || Ended()) return GoalVerdict::kNone;
    const GoalVerdict verdict = JudgeGoal(goal_, counters_, /*settling=*/true);
    return verdict == GoalVerdict::kReached ? Settle(verdict) : GoalVerdict::kNone;
}

GoalVerdict GoalTracker::StartCollectStack(int filled_foundations, bool playing) {
    counters_.filled_foundations = filled_foundations;
    if (goal_.collect_stack <= 0 || !playing || Ended()) return GoalVerdict::kNone;
    const GoalVerdict verdict = JudgeGoal(goal_, counters_, /*settling=*/true);
    return verdict == GoalVerdict::kReached ? Settle(verdict) : GoalVerdict::kNone;
}

GoalVerdict GoalTracker::Step(double delta, bool playing, bool settling) {
    if (delta < 0.0) delta = 0.0;
    bool due = false;
    for (double* check : {&move_check_, &time_check_}) {
        if (*check < 0.0) continue;
        *check = *check > delta ? *check - delta : 0.0;
        if (*check == 0.0 && !settling) {
            *check = -1.0;
            due = true;
        }
    }
    if (!due || !playing || Ended()) return GoalVerdict::kNone;
    return Settle(JudgeGoal(goal_, counters_, settling));
}

}  // namespace cardtable::goals
