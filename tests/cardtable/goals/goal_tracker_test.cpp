/*
 * Checks how a level's goal is judged against its limits, first through the stateless JudgeGoal
 * and then through GoalTracker, which adds timing. Move and second counts go in through UpdateStep
 * and UpdateSeconds, and Step advances the clock and gives a failure once a pending check is due
 * and the board has settled. StartClearStack and StartCollectStack take the new counts of empty
 * columns and foundations and can give the win at once. The tests drive time by hand through Step,
 * so no board or real clock is needed.
 */
#include "cardtable/goals/goal_tracker.h"

#include <gtest/gtest.h>

namespace cardtable::goals {
namespace {

constexpr bool kPlaying = true;
// The flag answers "is the board still settling?", so the settled state is false.
constexpr bool kSettled = false;
constexpr bool kSettling = true;

// A zero switches that limit or target off: with all four at zero, 500 moves and 5000 seconds
// still give no verdict. Seconds come before moves here, while the counters in the cases below
// list moves first.
LevelGoal Goal(int seconds, int moves, int clear, int collect) {
    LevelGoal goal;
    goal.seconds_limit = seconds;
    goal.move_limit = moves;
    goal.clear_stack = clear;
    goal.collect_stack = collect;
    return goal;
}

TEST(JudgeGoal, ReachedFirstFailureOnlyWhenSettled) {
    struct Case {
        LevelGoal goal;
        GoalCounters counters;
        bool settling;
        GoalVerdict expected;
    } cases[] = {
        {Goal(0, 30, 0, 2), {30, 0, 0, 1}, kSettled, GoalVerdict::kFailed},
        {Goal(0, 30, 0, 2), {30, 0, 0, 1}, kSettling, GoalVerdict::kNone},
        {Goal(0, 30, 0, 2), {30, 0, 0, 2}, kSettling, GoalVerdict::kReached},
        {Goal(0, 30, 0, 2), {29, 0, 0, 1}, kSettled, GoalVerdict::kNone},
        {Goal(0, 30, 2, 0), {35, 0, 2, 0}, kSettled, GoalVerdict::kReached},  // reached beats out
        {Goal(60, 0, 2, 0), {0, 60, 1, 0}, kSettled, GoalVerdict::kFailed},
        {Goal(60, 30, 2, 0), {10, 90, 1, 0}, kSettled, GoalVerdict::kNone},  // moves decide
        {Goal(0, 0, 0, 0), {500, 5000, 0, 0}, kSettled, GoalVerdict::kNone},
    };
    // The first two rows differ only in the settling flag: 30 of 30 moves with one foundation of
    // two fails on a settled board but gives nothing while cards may still land.
    for (const auto& c : cases) {
        EXPECT_EQ(JudgeGoal(c.goal, c.counters, c.settling), c.expected)
            << c.counters.moves << " " << c.counters.seconds << " " << c.settling;
    }
}

TEST(GoalTracker, MoveLimitFailsHalfASecondAfterTheLastMove) {
    GoalTracker tracker(Goal(0, 30, 2, 0));
    tracker.UpdateStep(29);
    EXPECT_EQ(tracker.Step(0.5, kPlaying, kSettled), GoalVerdict::kNone);
    tracker.UpdateStep(30);
    EXPECT_EQ(tracker.RemainText(), "0");
    EXPECT_EQ(tracker.Step(0.25, kPlaying, kSettled), GoalVerdict::kNone);
    // The two quarters add up to exactly 0.5, so this also pins that the wait ends at the half
    // second, not after it.
    EXPECT_EQ(tracker.Step(0.25, kPlaying, kSettled), GoalVerdict::kFailed);
    EXPECT_TRUE(tracker.Ended());
    tracker.UpdateStep(31);
    EXPECT_EQ(tracker.Step(1.0, kPlaying, kSettled), GoalVerdict::kNone) << "one verdict only";
}

TEST(GoalTracker, TwoQuickMovesGiveOneLaterCheck) {
    GoalTracker tracker(Goal(0, 30, 0, 1));
    tracker.UpdateStep(30);
    EXPECT_EQ(tracker.Step(0.3, kPlaying, kSettled), GoalVerdict::kNone);
    tracker.UpdateStep(30);  // an undo-and-move pair inside the half second
    // 0.6 s have passed since the first update but only 0.3 s since the second, which restarted
    // the wait. Without the restart this step would already fail the level.
    EXPECT_EQ(tracker.Step(0.3, kPlaying, kSettled), GoalVerdict::kNone);
    EXPECT_TRUE(tracker.HasPendingCheck());
    EXPECT_EQ(tracker.Step(0.2, kPlaying, kSettled), GoalVerdict::kFailed);
}

TEST(GoalTracker, LastMoveCompletingARunWaitsForItsCollection) {
    // The 30th move is a stock deal that completes a run; the deal's landing
    // and the collection take longer than the half second.
    struct Case {
        const char* why;
        int foundations_after;
        GoalVerdict expected;
    } cases[] = {
        {"the collection reaches the goal: won", 2, GoalVerdict::kReached},
        {"the collection falls short: failed after it", 1, GoalVerdict::kFailed},
    };
    for (const auto& c : cases) {
        GoalTracker tracker(Goal(0, 30, 0, 2));
        EXPECT_EQ(tracker.StartCollectStack(1, kPlaying), GoalVerdict::kNone);
        tracker.UpdateStep(30);
        EXPECT_EQ(tracker.StartClearStack(0, kPlaying), GoalVerdict::kNone)
            << "a column losing cards never fails the level: its move may still collect";
        // Sixty frames of 1/30 s make 2 s, four times the wait, so only the settling flag is
        // holding the verdict back.
        for (int frame = 0; frame < 60; ++frame) {
            ASSERT_EQ(tracker.Step(1.0 / 30, kPlaying, kSettling), GoalVerdict::kNone) << c.why;
        }
        EXPECT_TRUE(tracker.HasPendingCheck());
        // The foundation count must arrive before the settled Step. With 2 the win comes from this
        // call; with 1 it gives nothing, and the check still pending fails the level on the next
        // frame.
        GoalVerdict verdict = tracker.StartCollectStack(c.foundations_after, kPlaying);
        if (verdict == GoalVerdict::kNone) verdict = tracker.Step(1.0 / 30, kPlaying, kSettled);
        EXPECT_EQ(verdict, c.expected) << c.why;
    }
}

TEST(GoalTracker, EarlyWinAtOnce) {
    struct Case {
        LevelGoal goal;
        int empty_columns, foundations;
        bool playing;
        GoalVerdict expected;
    } cases[] = {
        {Goal(0, 0, 2, 0), 2, 0, kPlaying, GoalVerdict::kReached},
        {Goal(0, 0, 2, 0), 1, 0, kPlaying, GoalVerdict::kNone},
        {Goal(0, 0, 2, 0), 3, 0, !kPlaying, GoalVerdict::kNone},  // the game is over already
        {Goal(0, 0, 0, 3), 0, 3, kPlaying, GoalVerdict::kReached},
        {Goal(0, 0, 0, 3), 5, 2, kPlaying, GoalVerdict::kNone},
        {Goal(0, 0, 0, 0), 10, 8, kPlaying, GoalVerdict::kNone},  // no goal: never judged
    };
    for (const auto& c : cases) {
        GoalTracker tracker(c.goal);
        GoalVerdict verdict = tracker.StartClearStack(c.empty_columns, c.playing);
        // Step is not called here, so a win has to come straight from one of the two reports. Five
        // empty columns do nothing for a goal of three foundations.
        if (verdict == GoalVerdict::kNone) {
            verdict = tracker.StartCollectStack(c.foundations, c.playing);
        }
        EXPECT_EQ(verdict, c.expected) << c.empty_columns << " " << c.foundations;
    }
}

TEST(GoalTracker, TimeLimitAndPrecedence) {
    GoalTracker timed(Goal(60, 0, 2, 0));
    timed.UpdateSeconds(59);
    EXPECT_EQ(timed.Step(0.5, kPlaying, kSettled), GoalVerdict::kNone);
    EXPECT_EQ(timed.RemainText(), "00:01");
    timed.UpdateSeconds(60);
    EXPECT_EQ(timed.Step(0.5, kPlaying, kSettled), GoalVerdict::kFailed);

    // With both limits only the moves can fail the level.
    GoalTracker both(Goal(60, 30, 2, 0));
    both.UpdateStep(10);
    both.UpdateSeconds(61);
    // 61 seconds are past the limit of 60, yet 10 of 30 moves leave the level open, and the
    // remaining text counts moves (30 - 10 = 20) rather than time.
    EXPECT_EQ(both.Step(0.5, kPlaying, kSettled), GoalVerdict::kNone);
    EXPECT_EQ(both.RemainText(), "20");
    both.UpdateStep(30);
    EXPECT_EQ(both.Step(0.5, kPlaying, kSettled), GoalVerdict::kFailed);
}

TEST(GoalTracker, NotPlayingDropsTheCheck) {
    GoalTracker tracker(Goal(0, 5, 1, 0));
    tracker.UpdateStep(5);
    // The wait has run its full length here, so a tracker that ignored the playing flag would fail
    // the level.
    EXPECT_EQ(tracker.Step(0.5, !kPlaying, kSettled), GoalVerdict::kNone);
    EXPECT_FALSE(tracker.HasPendingCheck());
    EXPECT_FALSE(tracker.Ended());
    // The next move count after a continue brings a new check.
    tracker.UpdateStep(6);
    // Six moves against a limit of five: the limit must be compared as "at least", since a
    // continued game can go past it.
    EXPECT_EQ(tracker.Step(0.5, kPlaying, kSettled), GoalVerdict::kFailed);
}

}  // namespace
}  // namespace cardtable::goals
