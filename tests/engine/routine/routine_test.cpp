/*
 * Runs coroutine routines inside a headless App that is stepped by hand, and compares what they
 * logged with the exact frames expected. StartRoutine runs a routine at once up to its first wait;
 * after that, RunFrame moves the clock on and resumes the routines whose wait is over. The
 * routines report through pointers to logs, counters and times owned by the test. The frame clock
 * is global, so the fixture resets it around each test. Parameterised suites cover the kinds of
 * wait, the length of consecutive waits and the ways a routine can be ended; single tests cover
 * nesting, exceptions and routines that stop themselves.
 */
#include "engine/routine/routine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/time.h"
#include "engine/core/frame_clock.h"
#include "engine/core/object.h"
#include "engine/routine/behaviour.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using Log = std::vector<std::string>;

// Adds nothing to Behaviour; it gives the tests a concrete component to start routines on.
class Host : public Behaviour {};

// Counts its own destruction: a routine frame that is never destroyed (a
// leak) or destroyed twice shows here, and under ASan.
struct Probe {
    explicit Probe(int* destroyed) : destroyed_(destroyed) {}
    // A copy would run its own destructor and count one routine frame twice.
    Probe(const Probe&) = delete;
    ~Probe() { ++*destroyed_; }
    int* destroyed_;
};

// Routines are free functions taking what they need by value.
Routine WaitThenNote(WaitInstruction wait, Log* log, std::string tag) {
    // Before the first RunFrame the count is 0, so a routine started there logs f0 and its resumed
    // number equals the frames it waited.
    log->push_back(tag + " start f" + std::to_string(Time::FrameCount()));
    co_await wait;
    log->push_back(tag + " resumed f" + std::to_string(Time::FrameCount()));
}

// Shares the counter with Outer, so a nested pair adds 2 once both coroutine frames are gone.
Routine Inner(Log* log, int* probes) {
    Probe probe(probes);
    log->push_back("inner start");
    co_await NextFrame();
    log->push_back("inner f" + std::to_string(Time::FrameCount()));
    co_await NextFrame();
    log->push_back("inner done f" + std::to_string(Time::FrameCount()));
}

Routine Outer(Log* log, int* probes) {
    Probe probe(probes);
    log->push_back("outer start");
    co_await Inner(log, probes);
    log->push_back("outer after f" + std::to_string(Time::FrameCount()));
    co_await NextFrame();
    log->push_back("outer done f" + std::to_string(Time::FrameCount()));
}

// Cannot finish by itself, so its probe counts only when the scheduler destroys the suspended
// frame.
Routine Forever(int* probes) {
    Probe probe(probes);
    while (true) co_await NextFrame();
}

// The wait comes first so that the exception is thrown while the scheduler resumes the routine,
// not inside StartRoutine.
Routine Throws(Log* log) {
    log->push_back("throws");
    co_await NextFrame();
    throw std::runtime_error("boom");
}

// There is no try block: the line after the await is reached only because the exception of the
// awaited routine is not passed on to its caller.
Routine AwaitsThrowing(Log* log) {
    co_await Throws(log);
    log->push_back("caller goes on");
}

AppOptions HeadlessOptions() {
    AppOptions options;
    options.headless = true;
    return options;
}

class RoutineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests assert on frame 0 and on absolute times, so the clock must not carry over from an
        // earlier test in the same process.
        FrameClock::Get().Reset();
        host = Object::Create("host")->AddComponent<Host>();
    }
    void TearDown() override { FrameClock::Get().Reset(); }
    // The default of 0.25 s is exact in binary, so four frames add up to exactly 1 s and a
    // one-second wait falls due in frame 4 without rounding trouble.
    void Frames(int n, float delta = 0.25f) {
        for (int i = 0; i < n; ++i) app.RunFrame(delta);
    }

    // Declared before app, so it is destroyed after it; routines and phase hooks hold pointers to
    // it.
    Log log;
    App app{HeadlessOptions()};
    // Not owned by the fixture. Some tests destroy the host, and the pointer must not be used
    // after that.
    Host* host = nullptr;
};

struct WaitCase {
    const char* name;
    // Builds the wait inside the test, because the flag it may watch is a local of the test body.
    std::function<WaitInstruction(bool* flag)> wait;
    float time_scale;
    int flag_frame;              // the Update phase of this frame sets *flag (0: never)
    std::int64_t resumed_frame;  // 0: must not resume within 8 frames
};

class Waits : public RoutineFixture, public ::testing::WithParamInterface<WaitCase> {};

// With frames of 0.25 s, a one-second wait ends in frame 4, at time scale 2 in frame 2, and at
// scale 0 not at all. A flag set in the Update phase of frame 3 is seen by the Routines phase of
// the same frame, so the expected frame is 3 and not 4.
TEST_P(Waits, ResumeInTheExpectedFrame) {
    const WaitCase& k = GetParam();
    bool flag = false;
    Time::SetTimeScale(k.time_scale);
    app.AddPhaseHook(FramePhase::Update, [&] {
        // The frame number matches once at most, so the toggle sets the flag a single time. The
        // hook first runs in frame 1, so a flag_frame of 0 never matches.
        if (Time::FrameCount() == k.flag_frame) flag = !flag;
    });
    host->StartRoutine(WaitThenNote(k.wait(&flag), &log, "r"));
    ASSERT_THAT(log, ElementsAre("r start f0")) << "runs at once up to its first wait";
    Frames(8);  // 0.25 s each: frame n ends at n/4 seconds
    if (k.resumed_frame == 0) {
        EXPECT_THAT(log, ElementsAre("r start f0"));
    } else {
        EXPECT_THAT(log,
                    ElementsAre("r start f0", "r resumed f" + std::to_string(k.resumed_frame)));
    }
}

// The hook that sets the flag is added before the first frame, so it joins
// in frame 1; the Update phase runs before the Routines phase.
INSTANTIATE_TEST_SUITE_P(
    Routine, Waits,
    ::testing::Values(
        WaitCase{"SecondsOnScaledTime", [](bool*) { return WaitForSeconds(1); }, 1, 0, 4},
        WaitCase{"SecondsAtDoubleSpeed", [](bool*) { return WaitForSeconds(1); }, 2, 0, 2},
        WaitCase{"SecondsNeverWhileTimeScaleIsZero", [](bool*) { return WaitForSeconds(1); }, 0, 0,
                 0},
        WaitCase{"ZeroSecondsStillWaitsAFrame", [](bool*) { return WaitForSeconds(0); }, 1, 0, 1},
        WaitCase{"RealtimeIgnoresTimeScaleZero", [](bool*) { return WaitForSecondsRealtime(1); }, 0,
                 0, 4},
        WaitCase{"NextFrame", [](bool*) { return NextFrame(); }, 1, 0, 1},
        WaitCase{"EndOfFrame", [](bool*) { return WaitForEndOfFrame(); }, 1, 0, 1},
        WaitCase{"UntilFlagSet", [](bool* f) { return WaitUntil([f] { return *f; }); }, 1, 3, 3},
        WaitCase{"WhileFlagClear", [](bool* f) { return WaitWhile([f] { return !*f; }); }, 1, 5, 5},
        WaitCase{"UntilNeverTrue", [](bool* f) { return WaitUntil([f] { return *f; }); }, 1, 0, 0}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// A deal: the same short wait many times in a row; notes the engine time
// it ended at.
Routine WaitsInARow(int count, float seconds, bool realtime, double* ended) {
    // Each wait after the first begins in the very step that ended the one before; this is the
    // case where overshoot must be carried on.
    for (int i = 0; i < count; ++i) {
        if (realtime) {
            co_await WaitForSecondsRealtime(seconds);
        } else {
            co_await WaitForSeconds(seconds);
        }
    }
    *ended = FrameClock::Get().time;
}

struct WaitRunCase {
    int hz;
    float seconds;
};

class WaitRuns : public RoutineFixture, public ::testing::WithParamInterface<WaitRunCase> {};

// Consecutive waits total their nominal time (within one frame), whatever
// the frame rate, on both clocks; none of them ends before it is due.
TEST_P(WaitRuns, ConsecutiveWaitsTotalTheirNominalTime) {
    // 54 waits of 0.02 s should take 1.08 s. At 30 Hz a frame lasts 33 ms, so if each wait cost at
    // least one frame the run would take 54 frames, or 1.8 s. To stay within one frame of 1.08 s,
    // several waits must be able to end in the same step.
    const WaitRunCase& k = GetParam();
    const float frame = 1.0f / static_cast<float>(k.hz);
    const double total = 54.0 * k.seconds;
    for (const bool realtime : {false, true}) {
        SCOPED_TRACE(realtime ? "realtime" : "scaled");
        double ended = -1;
        // The second pass goes on with the same clock, so the run is measured from here and not
        // from zero.
        const double started = FrameClock::Get().time;
        host->StartRoutine(WaitsInARow(54, k.seconds, realtime, &ended));
        // Stops after 40 s of engine time at any rate; the longest run needs 54 * 0.5 = 27 s. The
        // -1 in ended means not finished yet.
        for (int i = 0; i < 40 * k.hz && ended < 0; ++i) app.RunFrame(frame);
        ASSERT_GE(ended, 0) << "the run never finished";
        // The small tolerance covers rounding from adding up many float frame times.
        EXPECT_GE(ended - started, total - 1e-6) << "ended early";
        EXPECT_LE(ended - started, total + frame + 1e-6) << "lost time between waits";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Routine, WaitRuns,
    ::testing::Values(WaitRunCase{30, 0.005f}, WaitRunCase{30, 0.02f}, WaitRunCase{30, 0.5f},
                      WaitRunCase{60, 0.005f}, WaitRunCase{60, 0.02f}, WaitRunCase{60, 0.5f},
                      WaitRunCase{120, 0.005f}, WaitRunCase{120, 0.02f}, WaitRunCase{120, 0.5f}),
    [](const auto& test_info) {
        // gtest allows only letters, digits and underscores in these names, so the time is given
        // in whole milliseconds, as in 30Hz_5ms.
        return std::to_string(test_info.param.hz) + "Hz_" +
               std::to_string(static_cast<int>(std::lround(test_info.param.seconds * 1000))) + "ms";
    });

// The overshoot carries only into a wait begun in the step the last timed
// wait ended: a wait after a frame wait, or a routine's first wait, counts
// from now and lasts at least its time.
Routine WaitFrameThenSeconds(float seconds, double* began, double* ended) {
    // At 30 Hz this 0.02 s wait ends in frame 1, at 0.033 s, and leaves an overshoot that the
    // frame wait must discard.
    co_await WaitForSeconds(seconds);
    co_await NextFrame();
    *began = FrameClock::Get().time;
    // Begins in frame 2, at 0.067 s. Counted from the first wait's due time of 0.02 s it would be
    // due at 0.04 s, already past, and would end at once with began equal to ended.
    co_await WaitForSeconds(seconds);
    *ended = FrameClock::Get().time;
}

TEST_F(RoutineFixture, AWaitAfterAnotherKindOfWaitNeverEndsEarly) {
    double began = -1, ended = -1;
    host->StartRoutine(WaitFrameThenSeconds(0.02f, &began, &ended));
    for (int i = 0; i < 20 && ended < 0; ++i) app.RunFrame(1.0f / 30);
    ASSERT_GE(ended, 0);
    EXPECT_GE(ended - began, 0.02 - 1e-6);
}

// What the loop sleeps on: the earliest timed wait on each clock, and
// whether some routine must be looked at every frame.
TEST_F(RoutineFixture, NextDueNamesTheEarliestWaitOnEachClock) {
    Time::SetTimeScale(0.5f);
    host->StartRoutine(WaitThenNote(WaitForSeconds(2), &log, "a"));
    host->StartRoutine(WaitThenNote(WaitForSeconds(0.5f), &log, "b"));
    host->StartRoutine(WaitThenNote(WaitForSecondsRealtime(3), &log, "c"));
    RoutineScheduler::Due due = RoutineScheduler::NextDue();
    EXPECT_FALSE(due.next_frame);
    // Routine b is due at 0.5 on the scaled clock, before a at 2. The time scale of 0.5 does not
    // enter, since each value is in its own clock's time.
    EXPECT_DOUBLE_EQ(due.scaled, 0.5);
    EXPECT_DOUBLE_EQ(due.realtime, 3);
    Frames(5);  // 1.25 s real, 0.625 s scaled: b is over
    due = RoutineScheduler::NextDue();
    // Still 2, although 0.625 s of scaled time has passed: due times are points on the clock, not
    // time left.
    EXPECT_DOUBLE_EQ(due.scaled, 2);
    bool flag = false;
    host->StartRoutine(WaitThenNote(WaitUntil([&flag] { return flag; }), &log, "d"));
    EXPECT_TRUE(RoutineScheduler::NextDue().next_frame) << "a condition is checked every frame";
    host->GetObject()->SetActive(false);
    due = RoutineScheduler::NextDue();
    EXPECT_FALSE(due.next_frame) << "an inactive host's routines ended";
    // Infinity stands for no timed wait on that clock.
    EXPECT_TRUE(std::isinf(due.scaled));
}

TEST_F(RoutineFixture, EndOfFrameRunsAfterTweensAndBeforeDestroyAndRender) {
    app.AddPhaseHook(FramePhase::Tweens, [&] { log.push_back("tweens"); });
    app.AddPhaseHook(FramePhase::Render, [&] { log.push_back("render"); });
    app.RunFrame(0.1f);  // hooks join now
    // Drops whatever the joining frame logged. That was frame 1, so the two frames checked below
    // are 2 and 3.
    log.clear();
    Object* doomed = Object::Create("doomed");
    Handle<Object> doomed_handle = doomed->GetHandle();
    // Destruction is put off to a later phase of the frame, so the object is still there when the
    // end-of-frame wait resumes.
    Object::Destroy(doomed);
    // The lambda is a temporary that is gone once this statement ends, while the routine lives on.
    // Captures would be left dangling, so the log and the handle are passed as parameters, which
    // the coroutine frame keeps.
    host->StartRoutine([](Log* l, Handle<Object> h) -> Routine {
        co_await WaitForEndOfFrame();
        l->push_back(h ? "eof, doomed still there" : "eof, doomed gone");
        co_await WaitForEndOfFrame();  // awaited during the phase: the next frame's
        l->push_back("eof again f" + std::to_string(Time::FrameCount()));
    }(&log, doomed_handle));
    Frames(2);
    EXPECT_THAT(log, ElementsAre("tweens", "eof, doomed still there", "render", "tweens",
                                 "eof again f3", "render"));
}

// Inner waits through frames 1 and 2. When it finishes in frame 2, Outer continues in that same
// step, so both log f2; a caller resumed one frame later would log f3 there and finish in f4.
TEST_F(RoutineFixture, AwaitedRoutineRunsInlineAndCallerGoesOnInTheSameStep) {
    int probes = 0;
    host->StartRoutine(Outer(&log, &probes));
    EXPECT_THAT(log, ElementsAre("outer start", "inner start"));
    Frames(3);
    EXPECT_THAT(log, ElementsAre("outer start", "inner start", "inner f1", "inner done f2",
                                 "outer after f2", "outer done f3"));
    EXPECT_EQ(probes, 2);
    EXPECT_EQ(host->RunningRoutineCount(), 0);
}

struct EndCase {
    const char* name;
    std::function<void(Host&, RoutineHandle)> end;
    // Tells the test whether the host pointer may still be used after the routines were ended.
    bool host_survives;
};

class RoutineEnds : public RoutineFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RoutineEnds, FramesAreDestroyedAndNeverResumed) {
    int probes = 0;
    Log steps;
    // One handle stands for two coroutine frames, since Outer is suspended in its await of Inner;
    // with Forever that makes the three probes.
    const RoutineHandle nested = host->StartRoutine(Outer(&steps, &probes));
    const RoutineHandle forever = host->StartRoutine(Forever(&probes));
    ASSERT_TRUE(RoutineScheduler::IsRunning(nested));
    GetParam().end(*host, forever);
    // Gives a deferred destruction time to happen and would resume any routine that was wrongly
    // kept.
    Frames(4);
    EXPECT_EQ(probes, 3) << "outer, inner and forever frames each destroyed once";
    EXPECT_THAT(steps, ElementsAre("outer start", "inner start")) << "no step after the end";
    EXPECT_FALSE(RoutineScheduler::IsRunning(nested));
    EXPECT_FALSE(RoutineScheduler::IsRunning(forever));
    if (GetParam().host_survives) {
        EXPECT_EQ(host->RunningRoutineCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Routine, RoutineEnds,
    ::testing::Values(EndCase{"StopAll", [](Host& h, RoutineHandle) { h.StopAllRoutines(); }, true},
                      EndCase{"HostObjectDestroyed",
                              [](Host& h, RoutineHandle) { Object::Destroy(h.GetObject()); },
                              false},
                      EndCase{"HostComponentDestroyed",
                              [](Host& h, RoutineHandle) { Object::Destroy(&h); }, false},
                      EndCase{"HostDeactivated",
                              [](Host& h, RoutineHandle) { h.GetObject()->SetActive(false); },
                              true},
                      EndCase{"ParentDeactivated",
                              [](Host& h, RoutineHandle) {
                                  // The host's own active flag is not touched; it becomes inactive
                                  // through its new parent, and that must end its routines too.
                                  Object* parent = Object::Create("parent");
                                  h.GetObject()->SetParent(parent);
                                  parent->SetActive(false);
                              },
                              true}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// Unlike deactivating the object, which ends the routines, switching off the component leaves the
// pending wait in place.
TEST_F(RoutineFixture, DisablingOnlyTheComponentKeepsRoutinesRunning) {
    host->StartRoutine(WaitThenNote(NextFrame(), &log, "r"));
    host->SetEnabled(false);
    Frames(1);
    EXPECT_THAT(log, ElementsAre("r start f0", "r resumed f1"));
}

TEST_F(RoutineFixture, StopOneLeavesTheOthersAndStaleHandlesAreHarmless) {
    int probes = 0;
    const RoutineHandle a = host->StartRoutine(Forever(&probes));
    host->StartRoutine(WaitThenNote(NextFrame(), &log, "b"));
    host->StopRoutine(a);
    // No frame has run yet: stopping destroys the suspended coroutine frame at once.
    EXPECT_EQ(probes, 1);
    host->StopRoutine(a);  // stale now
    Host* other = Object::Create("other")->AddComponent<Host>();
    const RoutineHandle c = other->StartRoutine(Forever(&probes));
    // A host stops only its own routines, so the handle of another host's routine has no effect
    // here.
    host->StopRoutine(c);  // not this host's
    EXPECT_TRUE(RoutineScheduler::IsRunning(c));
    Frames(1);
    EXPECT_THAT(log, ElementsAre("b start f0", "b resumed f1"));
    other->StopAllRoutines();
    // One probe from the first routine and one from the other host's; a second stop that destroyed
    // again would make it 3.
    EXPECT_EQ(probes, 2);
}

TEST_F(RoutineFixture, RoutineThatDeactivatesItsOwnHostEndsAtThatWait) {
    int probes = 0;
    host->StartRoutine([](Host* h, Log* l, int* p) -> Routine {
        Probe probe(p);
        l->push_back("before");
        // A coroutine frame cannot be destroyed while its body is executing, so the routine runs
        // on to its next co_await and ends there.
        h->GetObject()->SetActive(false);  // stops this routine while it runs
        l->push_back("still in this step");
        co_await NextFrame();
        l->push_back("never");
    }(host, &log, &probes));
    EXPECT_EQ(probes, 1) << "ended at its first wait, frame destroyed";
    // Becoming active again does not bring ended routines back, so the log must stay at two
    // entries.
    host->GetObject()->SetActive(true);
    Frames(2);
    EXPECT_THAT(log, ElementsAre("before", "still in this step"));
}

TEST_F(RoutineFixture, StartOnInactiveHostDropsTheRoutineUnstarted) {
    int probes = 0;
    host->GetObject()->SetActive(false);
    // Calling Forever creates the coroutine, but its body does not begin until the scheduler runs
    // it. On an inactive host that never happens, and the returned handle tests false.
    const RoutineHandle h = host->StartRoutine(Forever(&probes));
    EXPECT_FALSE(h);
    EXPECT_EQ(host->RunningRoutineCount(), 0);
    EXPECT_EQ(probes, 0) << "never started, so the probe was never built";
}

TEST_F(RoutineFixture, ExceptionEndsOnlyTheThrowingRoutine) {
    host->StartRoutine(AwaitsThrowing(&log));
    // The exception is thrown in frame 1. It must not leave RunFrame, and the second frame shows
    // that the app keeps running.
    Frames(2);
    EXPECT_THAT(log, ElementsAre("throws", "caller goes on"));
    EXPECT_EQ(host->RunningRoutineCount(), 0);
}

TEST_F(RoutineFixture, ThrowingConditionEndsOnlyItsRoutine) {
    int probes = 0;
    host->StartRoutine([](int* p) -> Routine {
        Probe probe(p);
        // The exception comes from the scheduler's question, not from the routine body; the
        // routine must still be destroyed properly so that its probe counts.
        co_await WaitUntil([]() -> bool { throw std::runtime_error("no"); });
    }(&probes));
    // Started after the failing routine, so it shows that the pass over the routines goes on past
    // the exception.
    host->StartRoutine(WaitThenNote(NextFrame(), &log, "other"));
    Frames(2);
    EXPECT_EQ(probes, 1);
    EXPECT_THAT(log, ElementsAre("other start f0", "other resumed f1"));
    EXPECT_EQ(host->RunningRoutineCount(), 0);
}

TEST_F(RoutineFixture, ConditionThatStopsItsOwnRoutineAndStartsOthers) {
    int probes = 0;
    host->StartRoutine([](Host* h, int* p) -> Routine {
        Probe probe(p);
        co_await WaitUntil([h, p] {
            // Grows the routine table, then ends the routine being asked.
            for (int n = 0; n < 64; ++n) h->StartRoutine(Forever(p));
            // Destroys the coroutine that owns the condition now being asked. The true returned
            // next must not resume it, and the scheduler must not rely on references into a table
            // that has just grown.
            h->StopAllRoutines();
            return true;
        });
    }(host, &probes));
    Frames(2);
    // Its own probe plus 64 from the new routines, which ran up to their first wait when started.
    // Asking the condition a second time would start 64 more and raise the count.
    EXPECT_EQ(probes, 1 + 64);
    EXPECT_EQ(host->RunningRoutineCount(), 0);
}

TEST_F(RoutineFixture, ManyWaitingRoutinesStepEachFrame) {
    int steps = 0;
    for (int i = 0; i < 100; ++i) {
        host->StartRoutine([](int* s) -> Routine {
            for (int n = 0; n < 3; ++n) {
                co_await NextFrame();
                ++*s;
            }
        }(&steps));
    }
    Frames(5);
    // 100 routines with three steps each. They finish in frame 3, so the two spare frames would
    // reveal any extra step.
    EXPECT_EQ(steps, 300);
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {
namespace owning_conditions {

using routine_detail::kSafeCondition;

// A condition that owns its captures would be freed twice by g++ 12 if built
// in place inside a co_await, so only the forms that cannot be are accepted.
inline auto by_reference = [](int& n) { return [&n] { return n > 0; }; };
// The closure holds a shared_ptr, so destroying it twice would release the count twice. The
// closure above holds just a reference and has nothing to release.
inline auto owning = [](std::shared_ptr<int> p) { return [p] { return *p > 0; }; };
static_assert(kSafeCondition<decltype(by_reference(std::declval<int&>()))>);
// The unnamed closure is refused as a temporary, while the same type as a named object, the
// reference form two lines down, is accepted.
static_assert(!kSafeCondition<decltype(owning(nullptr))>);
static_assert(kSafeCondition<std::function<bool()>>);
static_assert(kSafeCondition<decltype(owning(nullptr))&>);

Routine WaitOnNamedOwningCondition(std::shared_ptr<int> counter, std::shared_ptr<bool> go) {
    // Being a named local, the condition lives in the coroutine frame for the whole wait and is
    // destroyed once with it.
    const std::function<bool()> ready = [go] { return *go; };
    co_await WaitUntil(ready);
    ++*counter;
}

}  // namespace owning_conditions

TEST_F(RoutineFixture, NamedOwningConditionKeepsItsCapturesAlive) {
    auto counter = std::make_shared<int>(0);
    auto go = std::make_shared<bool>(false);
    host->StartRoutine(owning_conditions::WaitOnNamedOwningCondition(counter, go));
    // The flag is still false, so two frames of asking must not let the routine past its wait.
    Frames(2);
    EXPECT_EQ(*counter, 0);
    *go = true;
    Frames(1);
    EXPECT_EQ(*counter, 1);
    // While waiting, the routine holds its own references through the parameter and the condition.
    // A count above 1 would mean that one was leaked.
    EXPECT_EQ(go.use_count(), 1);  // the ended routine let go of its capture exactly once
}

}  // namespace
}  // namespace engine
