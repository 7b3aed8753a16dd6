/*
 * Drives the idle hint timer on a manual clock and checks when it reports that a pointing starts
 * and ends. Configure picks the first delay, Restart begins the wait, and each Step takes the
 * elapsed time and a gate and returns the events that fell due. The cycle under test is a delay, a
 * pointing of 5.35 s and a rest of 5 s, then the next pointing. Most tests go through StepClock,
 * which stamps events with the time at the end of their frame.
 */
#include "cardtable/assist/idle_hint_timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace cardtable::assist {
namespace {

constexpr double kFrame = 0.125;  // exact in binary, so times add up without drift
// Both conditions hold: the board is in play and the play screen is ready.
constexpr IdleHintGate kOpen{true, true};

struct Seen {
    IdleHintEvent event;
    double time;
};

// Steps the timer frame by frame on a manual clock from `start` to `end`.
std::vector<Seen> StepClock(IdleHintTimer& timer, double start, double end,
                            IdleHintGate gate = kOpen) {
    // The timer sees only deltas, so consecutive calls must continue from the previous end time to
    // keep the stamps true. Start and end should be multiples of the frame, or the last frame runs
    // past the end.
    std::vector<Seen> seen;
    for (double now = start; now < end;) {
        now += kFrame;
        const IdleHintSteps steps = timer.Step(kFrame, gate);
        for (int i = 0; i < steps.count; ++i) seen.push_back({steps.events[i], now});
    }
    return seen;
}

TEST(IdleHintTimer, FirstGameShowsAfterFifteenSecondsThenEveryRest) {
    IdleHintTimer timer;
    timer.Configure(/*auto_hint_system=*/true, /*tutorial_level=*/false);
    timer.Restart();
    const auto seen = StepClock(timer, 0.0, 40.0);
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0].event, IdleHintEvent::kShowStarted);
    EXPECT_DOUBLE_EQ(seen[0].time, 15.0);
    EXPECT_EQ(seen[1].event, IdleHintEvent::kShowEnded);
    // The end is due at 20.35, between two frames, and is seen at 20.375; hence a tolerance of one
    // frame.
    EXPECT_NEAR(seen[1].time, 15.0 + IdleHintTimer::kShowSeconds, kFrame);
    EXPECT_EQ(seen[2].event, IdleHintEvent::kShowStarted);
    EXPECT_NEAR(seen[2].time, 15.0 + 5.35 + 5.0, kFrame);
    EXPECT_EQ(seen[3].event, IdleHintEvent::kShowEnded);
}

TEST(IdleHintTimer, DelayByGameKind) {
    struct Case {
        bool auto_hint_system;
        bool tutorial;
        // The tutorial delay of 3 s wins when both flags are set.
        double first_show;  // < 0: never
    } cases[] = {
        {true, false, 15.0},
        {false, true, 3.0},
        {true, true, 3.0},
        {false, false, -1.0},  // a later random game, a daily or an event level
    };
    for (const auto& c : cases) {
        IdleHintTimer timer;
        timer.Configure(c.auto_hint_system, c.tutorial);
        timer.Restart();
        const auto seen = StepClock(timer, 0.0, 30.0);
        if (c.first_show < 0) {
            EXPECT_TRUE(seen.empty());
            // With neither flag set, even Restart leaves the timer stopped.
            EXPECT_EQ(timer.CurrentPhase(), IdleHintTimer::Phase::kStopped);
        } else {
            ASSERT_FALSE(seen.empty());
            EXPECT_DOUBLE_EQ(seen[0].time, c.first_show) << c.tutorial;
        }
    }
}

TEST(IdleHintTimer, ActionRestartsTheFullDelay) {
    IdleHintTimer timer;
    timer.Configure(true, false);
    timer.Restart();
    EXPECT_TRUE(StepClock(timer, 0.0, 10.0).empty());
    timer.Restart();  // a move at 10 s
    const auto seen = StepClock(timer, 10.0, 26.0);
    ASSERT_FALSE(seen.empty());
    // The 10 s already waited are lost: 10 + 15 = 25.
    EXPECT_DOUBLE_EQ(seen[0].time, 25.0);

    // An action during a pointing drops it and waits a full delay again.
    timer.Restart();
    EXPECT_EQ(timer.CurrentPhase(), IdleHintTimer::Phase::kWaiting);
    const auto after = StepClock(timer, 26.0, 42.0);
    ASSERT_FALSE(after.empty());
    // The pointing that began at 25 was dropped at 26 without an end event, so the first event is
    // the new start at 26 + 15 = 41.
    EXPECT_EQ(after[0].event, IdleHintEvent::kShowStarted);
    EXPECT_DOUBLE_EQ(after[0].time, 41.0);
}

TEST(IdleHintTimer, ClosedGateOrPauseChecksAgainEverySecond) {
    struct Case {
        const char* why;
        IdleHintGate closed;
        bool paused;
    } cases[] = {
        {"board not in play", {false, true}, false},
        {"play screen not opened or showed", {true, false}, false},
        {"hint paused", kOpen, true},
    };
    for (const auto& c : cases) {
        IdleHintTimer timer;
        timer.Configure(true, false);
        timer.Restart();
        if (c.paused) timer.Pause();
        // Stops at 17.5, between two checks, to show below that opening the gate does not trigger
        // a pointing at once.
        EXPECT_TRUE(StepClock(timer, 0.0, 17.5, c.closed).empty()) << c.why;
        timer.Resume();
        // Checks fell at 15, 16, 17; the next is at 18.
        const auto seen = StepClock(timer, 17.5, 19.0);
        ASSERT_FALSE(seen.empty()) << c.why;
        EXPECT_DOUBLE_EQ(seen[0].time, 18.0) << c.why;
    }
}

TEST(IdleHintTimer, StopAndFinishShow) {
    IdleHintTimer timer;
    timer.Configure(false, true);
    timer.Restart();
    // Only the start at 3 s, the tutorial delay.
    ASSERT_EQ(StepClock(timer, 0.0, 3.0).size(), 1u);
    // Nothing to point at: the rest starts at once.
    timer.FinishShow();
    const auto seen = StepClock(timer, 3.0, 9.0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].event, IdleHintEvent::kShowStarted);
    // The rest counts from the early finish, 3 + 5 = 8, and no end event is reported for the
    // pointing cut short.
    EXPECT_DOUBLE_EQ(seen[0].time, 8.0);

    // The second pointing is still running at 9 s; stopping also suppresses its end event.
    timer.Stop();
    EXPECT_TRUE(StepClock(timer, 9.0, 60.0).empty());
}

TEST(IdleHintTimer, LongDeltaKeepsEventOrderAndBoundsAStall) {
    IdleHintTimer timer;
    timer.Configure(true, false);
    timer.Restart();
    // A single step crosses several phases, and the time left over from each carries into the
    // next.
    const IdleHintSteps steps = timer.Step(30.0, kOpen);
    ASSERT_EQ(steps.count, 3);  // start at 15, end at 20.35, start at 25.35
    EXPECT_EQ(steps.events[0], IdleHintEvent::kShowStarted);
    EXPECT_EQ(steps.events[1], IdleHintEvent::kShowEnded);
    EXPECT_EQ(steps.events[2], IdleHintEvent::kShowStarted);
    EXPECT_EQ(timer.CurrentPhase(), IdleHintTimer::Phase::kShowing);
    // The second pointing would end at 30.7, so 0.7 s remain.
    EXPECT_NEAR(timer.TimeLeft(), 25.35 + 5.35 - 30.0, 1e-9);

    // An hour-long stall yields a bounded list and a sound state.
    const IdleHintSteps stall = timer.Step(3600.0, kOpen);
    // An hour holds hundreds of cycles of 10.35 s, far more events than the list can take.
    EXPECT_EQ(stall.count, IdleHintSteps::kCapacity);
    EXPECT_GT(timer.TimeLeft(), 0.0);
    // A negative delta yields no events.
    EXPECT_EQ(timer.Step(-1.0, kOpen).count, 0);
}

}  // namespace
}  // namespace cardtable::assist
