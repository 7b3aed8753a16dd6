/*
 * Drives tweens and sequences on a manual clock and checks the values they write, the callbacks
 * they fire and how long their handles stay active. A test builds tweens over local or fixture
 * variables, advances the static TweenManager by chosen frame lengths, then compares the variable
 * or a log of callback names. Because the manager is global, the fixture resets it around each
 * test, and table-driven tests reset it again between cases. Getters and setters capture variables
 * by reference, so those variables must outlive the updates that use them.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/tween/tween_manager.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Sequence;
using engine::Tween;
using engine::TweenManager;
using engine::Vec2;

class TweenTest : public ::testing::Test {
protected:
    // The console level is raised to Error so that warnings provoked on purpose do not clutter the
    // test output; the level is global and is put back in TearDown.
    void SetUp() override {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        TweenManager::Reset();
    }
    void TearDown() override {
        // Tweens left running hold lambdas that point into this fixture, so they are dropped
        // before it is destroyed.
        TweenManager::Reset();
        engine::Log::SetConsoleLevel(engine::LogLevel::Info);
    }

    // Steps the manual clock: `frames` updates of `delta` seconds each.
    static void Step(float delta, int frames = 1) {
        // Scaled and unscaled time advance together here; a test that needs them to differ calls
        // Update itself.
        for (int i = 0; i < frames; ++i) TweenManager::Update(delta, delta);
    }

    // Tweens the fixture's x to an end value. Linear is set explicitly because the library default
    // is OutQuad, and a linear curve lets expected values be read off as a plain fraction of the
    // distance.
    Tween MoveX(float end, float duration, Ease ease = Ease::Linear) {
        return Tween::To<float>([this] { return x; }, [this](const float& v) { x = v; }, end,
                                duration)
            .SetEase(ease);
    }

    float x = 0.0f;
    // Callback names in firing order; tests compare the whole list, so a missing, repeated or
    // misplaced call fails.
    std::vector<std::string> log;
};

TEST_F(TweenTest, StartValueIsReadWhenTheTweenBegins) {
    MoveX(10.0f, 1.0f);
    x = 4.0f;  // moved after creation but before the first update
    // The first update both reads the start and advances: from 4 to 10, halfway is 7. Had the
    // start been read at creation, x would be 5.
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 7.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 10.0f);
    // Finishing removes the tween from the manager, as automatic killing is on unless a tween
    // turns it off.
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndSettable) {
    Tween::To<float>([this] { return x; }, [this](const float& v) { x = v; }, 1.0f, 1.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.75f);

    // The first tween is only half done and would go on writing x, so it is dropped before the
    // second one is made.
    TweenManager::Reset();
    // The default is changed before the tween is created. InQuad gives 0.5 * 0.5 = 0.25 at half
    // time, where OutQuad gave 0.75, so the two cannot be confused.
    TweenManager::SetDefaultEase(Ease::InQuad);
    x = 0.0f;
    Tween::To<float>([this] { return x; }, [this](const float& v) { x = v; }, 1.0f, 1.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.25f);
}

TEST_F(TweenTest, DelayHoldsValueAndStartCallback) {
    MoveX(10.0f, 1.0f).SetDelay(0.5f).OnStart([this] { log.push_back("start"); });
    Step(0.25f);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_TRUE(log.empty());
    // The clock is now at 0.75 s, so the frame crosses the end of the delay and the 0.25 s left
    // over goes into the tween: x is 2.5 and not 0.
    Step(0.5f);  // 0.25 s into the tween itself
    EXPECT_EQ(log, std::vector<std::string>{"start"});
    EXPECT_FLOAT_EQ(x, 2.5f);
}

// (delay + duration) - delay can round to just below the duration in float;
// such tweens must still reach their end and complete, whatever the delay.
TEST_F(TweenTest, DelayedTweensAlwaysComplete) {
    int completed = 0;
    for (int i = 0; i < 40; ++i) {
        // Delays run from 0.9 to 2.265 s, so the last tween is due at 2.765 s; the 200 frames
        // below cover about 3.33 s and leave ample slack.
        const float delay = 0.9f + 0.035f * static_cast<float>(i);
        MoveX(1.0f, 0.5f).SetDelay(delay).OnComplete([&completed] { ++completed; });
    }
    Step(1.0f / 60, 200);
    EXPECT_EQ(completed, 40);
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, CallbacksFireInOrderOnce) {
    MoveX(1.0f, 1.0f)
        .SetLoops(2)
        .OnStart([this] { log.push_back("start"); })
        .OnStepComplete([this] { log.push_back("step"); })
        .OnComplete([this] { log.push_back("complete"); })
        .OnKill([this] { log.push_back("kill"); });
    // Frames end at 0.6, 1.2, 1.8, 2.4 and 3.0 s. The loops of 1 s end within the second and
    // fourth frames, and the fifth shows that nothing fires after the kill.
    Step(0.6f, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "step", "step", "complete", "kill"}));
}

// One looped tween from 0 to 10 over 1 s, sampled after a single update of `time` seconds; a loop
// count of -1 means endless.
struct LoopCase {
    LoopType type;
    int loops;
    float time;
    float expected;
};

TEST_F(TweenTest, LoopTypes) {
    // Yoyo at 1.25 is a quarter of the way back, 7.5, and ends at 0 after two loops but at 10
    // after three. Incremental at 1.5 has one full loop of 10 behind it plus half of the next, 15.
    const std::vector<LoopCase> cases = {
        {LoopType::Restart, 3, 1.25f, 2.5f},      {LoopType::Restart, 3, 5.0f, 10.0f},
        {LoopType::Yoyo, 2, 1.25f, 7.5f},         {LoopType::Yoyo, 2, 5.0f, 0.0f},
        {LoopType::Yoyo, 3, 5.0f, 10.0f},         {LoopType::Incremental, 3, 1.5f, 15.0f},
        {LoopType::Incremental, 3, 9.0f, 30.0f},  {LoopType::Restart, -1, 100.25f, 2.5f},
        {LoopType::Incremental, -1, 2.5f, 25.0f},
    };
    for (const LoopCase& c : cases) {
        TweenManager::Reset();
        x = 0.0f;
        const Tween tween = MoveX(10.0f, 1.0f).SetLoops(c.loops, c.type);
        Step(c.time);
        EXPECT_NEAR(x, c.expected, 1e-3f)
            << "type " << static_cast<int>(c.type) << " loops " << c.loops << " t " << c.time;
        // A loop lasts 1 s, so the loop count is also the total play time in seconds; an endless
        // tween stays active whatever the time.
        EXPECT_EQ(tween.IsActive(), c.loops < 0 || c.time < static_cast<float>(c.loops));
    }
}

TEST_F(TweenTest, StepCompleteCountsLoopsCrossedInOneLongFrame) {
    int steps = 0;
    MoveX(1.0f, 0.1f).SetLoops(-1).OnStepComplete([&] { ++steps; });
    // 0.35 s passes the loop ends at 0.1, 0.2 and 0.3. Stopping mid-loop keeps the count clear of
    // rounding at a boundary.
    Step(0.35f);
    EXPECT_EQ(steps, 3);
}

TEST_F(TweenTest, SequenceTimingWithJoinInsertIntervalsAndCallbacks) {
    float y = 0.0f;
    float z = 0.0f;
    auto tween_y = Tween::To<float>([&] { return y; }, [&](const float& v) { y = v; }, 1.0f, 0.5f)
                       .SetEase(Ease::Linear);
    auto tween_z = Tween::To<float>([&] { return z; }, [&](const float& v) { z = v; }, 1.0f, 1.0f)
                       .SetEase(Ease::Linear);
    // Timeline after the 0.5 s prepended interval:
    //   0.5..1.5 x, 0.5..1.0 y (joined), 1.5..2.0 nothing, 2.0 "end",
    //   z inserted at 0.25 (shifted to 0.75 by the prepend), "mid" at 1.0.
    Sequence seq = Sequence::Create()
                       .Append(MoveX(1.0f, 1.0f))
                       .Join(tween_y)
                       .AppendInterval(0.5f)
                       .AppendCallback([this] { log.push_back("end"); })
                       .Insert(0.25f, tween_z)
                       .InsertCallback(0.5f, [this] { log.push_back("mid"); })
                       .PrependInterval(0.5f)
                       .OnComplete([this] { log.push_back("complete"); });
    // The appended 1 s and 0.5 s make 1.5, and the prepended 0.5 makes 2.0. The inserted z ends at
    // 1.25 before the shift, so it does not extend the sequence.
    EXPECT_FLOAT_EQ(seq.Duration(), 2.0f);

    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.0f);
    Step(0.25f);  // 0.75
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    // z begins exactly at this moment and so has not moved yet.
    EXPECT_FLOAT_EQ(z, 0.0f);
    EXPECT_TRUE(log.empty());
    Step(0.25f);  // 1.0
    EXPECT_EQ(log, std::vector<std::string>{"mid"});
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_FLOAT_EQ(z, 0.25f);
    // Crosses the ends of x at 1.5 and z at 1.75. The log still holds one entry because "end"
    // waits for the interval to run out at 2.0.
    Step(0.75f);  // 1.75
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(z, 1.0f);
    EXPECT_EQ(log.size(), 1u);
    Step(0.25f);  // 2.0
    // A callback placed at the very end still fires, and does so before the sequence's own
    // completion callback.
    EXPECT_EQ(log, (std::vector<std::string>{"mid", "end", "complete"}));
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(tween_y.IsActive()) << "children die with their sequence";
}

// When appended items, joined tweens and callbacks begin, on a manual clock
// of 1/128 s frames (exact in binary, so the sums carry no rounding).
TEST_F(TweenTest, SequenceTimingTable) {
    constexpr float kFrame = 1.0f / 128;
    // One timeline: how to build it, its expected total length and the time at which each labelled
    // item should begin.
    struct Case {
        const char* name;
        // Builds the sequence; `mark(label)` gives a tween of `seconds` whose
        // start is recorded, `call(label)` a callback that records its time.
        std::function<Sequence(const std::function<Tween(const char*, float)>& mark,
                               const std::function<Tween::Callback(const char*)>& call)>
            build;
        float duration;
        std::vector<std::pair<std::string, float>> expected;  // label, time
    };
    const std::vector<Case> cases = {
        {"callback after a longer join waits for it",
         [](auto& mark, auto& call) {
             // The append position after a join is the later of the two ends, 0.3, and not the end
             // of the appended tween at 0.25.
             return Sequence::Create()
                 .Append(mark("x", 0.25f))
                 .Join(mark("y", 0.3f))
                 .AppendCallback(call("f"));
         },
         0.3f,
         {{"x", 0}, {"y", 0}, {"f", 0.3f}}},
        {"callback after a shorter join waits for the appended tween",
         [](auto& mark, auto& call) {
             return Sequence::Create()
                 .Append(mark("x", 0.3f))
                 .Join(mark("y", 0.1f))
                 .AppendCallback(call("f"));
         },
         0.3f,
         {{"x", 0}, {"y", 0}, {"f", 0.3f}}},
        {"two appended pairs: the second pair starts when the first ends",
         [](auto& mark, auto& call) {
             // The first pair ends at 0.3, the longer of 0.25 and 0.3. The second runs from there
             // and ends at 0.3 + 0.15 = 0.45.
             return Sequence::Create()
                 .Append(mark("a", 0.25f))
                 .Join(mark("b", 0.3f))
                 .Append(mark("c", 0.1f))
                 .Join(mark("d", 0.15f))
                 .AppendCallback(call("f"));
         },
         0.45f,
         {{"a", 0}, {"b", 0}, {"c", 0.3f}, {"d", 0.3f}, {"f", 0.45f}}},
        {"interval after a join counts from the longer tween",
         [](auto& mark, auto& call) {
             return Sequence::Create()
                 .Append(mark("x", 0.25f))
                 .Join(mark("y", 0.3f))
                 .AppendInterval(0.1f)
                 .AppendCallback(call("f"));
         },
         0.4f,
         {{"x", 0}, {"y", 0}, {"f", 0.4f}}},
        {"insert past the end moves the end",
         [](auto& mark, auto& call) {
             // The inserted tween ends at 0.5 + 0.25 = 0.75, beyond x's end at 0.2, so z starts at
             // 0.75. The callback inserted at 0.1 leaves the end alone.
             return Sequence::Create()
                 .Append(mark("x", 0.2f))
                 .Insert(0.5f, mark("i", 0.25f))
                 .InsertCallback(0.1f, call("early"))
                 .Append(mark("z", 0.1f))
                 .AppendCallback(call("f"));
         },
         0.85f,
         {{"x", 0}, {"early", 0.1f}, {"i", 0.5f}, {"z", 0.75f}, {"f", 0.85f}}},
        {"prepend shifts everything, inserted items included",
         [](auto& mark, auto& call) {
             // The insert leaves the first 0.5 s empty. Prepending 0.125 moves the inserted tween
             // to 0.625 and the end to 0.875.
             return Sequence::Create()
                 .Insert(0.5f, mark("i", 0.25f))
                 .Prepend(mark("p", 0.125f))
                 .AppendCallback(call("f"));
         },
         0.875f,
         {{"p", 0}, {"i", 0.625f}, {"f", 0.875f}}},
        {"nested sequence appended: its end is its longest child",
         [](auto& mark, auto& call) {
             // The inner sequence lasts 0.3 s, so the outer one ends at 0.125 + 0.3 = 0.425.
             Sequence inner = Sequence::Create().Append(mark("a", 0.25f)).Join(mark("b", 0.3f));
             return Sequence::Create()
                 .Append(mark("x", 0.125f))
                 .Append(inner)
                 .AppendCallback(call("f"));
         },
         0.425f,
         {{"x", 0}, {"a", 0.125f}, {"b", 0.125f}, {"f", 0.425f}}},
        {"nested sequence joined to a shorter tween",
         [](auto& mark, auto& call) {
             // An interval inside a nested sequence counts towards its length: 0.1 + 0.3 = 0.4.
             // Joined at 0, it outlasts x, so z starts at 0.4.
             Sequence inner = Sequence::Create().AppendInterval(0.1f).Append(mark("a", 0.3f));
             return Sequence::Create()
                 .Append(mark("x", 0.125f))
                 .Join(inner)
                 .Append(mark("z", 0.125f))
                 .AppendCallback(call("f"));
         },
         0.525f,
         {{"x", 0}, {"a", 0.1f}, {"z", 0.4f}, {"f", 0.525f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenManager::Reset();
        // Time as the recording lambdas see it; they hold it by reference, so it has to be
        // declared outside them and live through the whole case.
        float now = 0;
        std::vector<std::pair<std::string, float>> seen;
        // The setter does nothing, because only the moment OnStart fires is of interest. Labels
        // are string literals, so keeping the bare pointer is enough.
        auto mark = [&](const char* label, float seconds) {
            return Tween::Float(0, 1, seconds, [](float) {}).OnStart([&seen, &now, label] {
                seen.emplace_back(label, now);
            });
        };
        auto call = [&](const char* label) -> Tween::Callback {
            return [&seen, &now, label] { seen.emplace_back(label, now); };
        };
        bool completed = false;
        float completed_at = -1;
        const Sequence sequence = c.build(mark, call).OnComplete([&] {
            completed = true;
            completed_at = now;
        });
        // The length is known as soon as the sequence is built, before any update.
        EXPECT_NEAR(sequence.Duration(), c.duration, 1e-5f);
        // The first update starts the sequence at time 0.
        TweenManager::Update(0, 0);
        // The frame limit is 200 / 128 = 1.5625 s, beyond the longest case at 0.875 s, so a
        // sequence that never completes fails the test instead of hanging it.
        for (int frame = 0; frame < 200 && !completed; ++frame) {
            // Advanced before the update, so a callback firing in this frame records the time at
            // the frame's end.
            now += kFrame;
            Step(kFrame);
        }
        ASSERT_TRUE(completed);
        // Each event lands in the first frame at or after its time.
        EXPECT_GE(completed_at, c.duration - 1e-5f);
        // An event at 0.3 s falls at frame 38.4 and is seen in frame 39, at about 0.3047 s; being
        // a whole frame late would be an error.
        EXPECT_LT(completed_at, c.duration + kFrame);
        std::sort(seen.begin(), seen.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        // A fatal check, since the loop below indexes both lists by the same position.
        ASSERT_EQ(seen.size(), c.expected.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].first, c.expected[i].first);
            EXPECT_GE(seen[i].second, c.expected[i].second - 1e-5f) << seen[i].first;
            EXPECT_LT(seen[i].second, c.expected[i].second + kFrame) << seen[i].first;
        }
    }
}

TEST_F(TweenTest, SequenceChildrenReadTheirStartWhenReached) {
    // The breathing press: each step starts from where the previous one ended.
    Sequence::Create()
        .Append(MoveX(0.95f, 0.1f))
        .Append(MoveX(1.05f, 0.1f))
        .Append(MoveX(1.0f, 0.1f));
    // Set after building the sequence and before its first update, so a start read at creation
    // would show up as a wrong value.
    x = 1.0f;
    Step(0.05f);
    // Halfway from 1.0 to 0.95.
    EXPECT_NEAR(x, 0.975f, 1e-5f);
    Step(0.1f);
    EXPECT_NEAR(x, 1.0f, 1e-5f);  // halfway from 0.95 to 1.05
    Step(0.15f);
    EXPECT_NEAR(x, 1.0f, 1e-5f);
}

TEST_F(TweenTest, EndlessTickerSequenceFiresOncePerInterval) {
    int ticks = 0;
    Sequence::Create().AppendInterval(1.0f).AppendCallback([&] { ++ticks; }).SetLoops(-1);
    Step(0.5f, 7);  // 3.5 s
    EXPECT_EQ(ticks, 3);
    // The clock goes from 3.5 to 5.5 s and passes 4 and 5, so both ticks must come from one
    // update.
    Step(2.0f);  // one long frame crossing two ends
    EXPECT_EQ(ticks, 5);
}

TEST_F(TweenTest, YoyoSequencePlaysBackwards) {
    Sequence::Create().Append(MoveX(10.0f, 1.0f)).SetLoops(2, LoopType::Yoyo);
    // At 1.5 s the second loop is halfway back, so x is 5; at 2.0 s it is at the start again.
    Step(0.5f, 3);
    EXPECT_NEAR(x, 5.0f, 1e-4f);
    Step(0.5f);
    EXPECT_NEAR(x, 0.0f, 1e-4f);
}

// Settings a sequence cannot honour are refused with a warning instead of
// quietly playing as something else.
TEST_F(TweenTest, SequenceSettingsItCannotHonourAreRefused) {
    // One setting applied to a fresh sequence, the warning it should give and the behaviour that
    // shows whether it took effect.
    struct Case {
        const char* name;
        // Takes the handle by value; the copy refers to the same sequence, which is why the caller
        // sees the change in Duration.
        std::function<void(Sequence)> set;
        std::string warning;  // empty: accepted silently
        float duration;       // with all loops
        float x_at_half;      // x after 0.5 s: the child is linear over 1 s to 10
    };
    // A refused call leaves the sequence as it was: three incremental loops would make the
    // duration 3, but it stays 1. Yoyo is accepted, so its two loops make 2.
    const std::vector<Case> cases = {
        {"an ease", [](Sequence s) { s.SetEase(Ease::OutQuad); }, "SetEase ignored", 1, 5},
        {"an ease with overshoot", [](Sequence s) { s.SetEase(Ease::OutBack, 3); },
         "SetEase ignored", 1, 5},
        {"an elastic ease", [](Sequence s) { s.SetEase(Ease::OutElastic, 1, 0.3f); },
         "SetEase ignored", 1, 5},
        {"a custom curve", [](Sequence s) { s.SetEase([](float t) { return t * t; }); },
         "SetEase ignored", 1, 5},
        {"the linear ease", [](Sequence s) { s.SetEase(Ease::Linear); }, "", 1, 5},
        {"incremental loops", [](Sequence s) { s.SetLoops(3, LoopType::Incremental); },
         "cannot loop incrementally", 1, 5},
        {"yoyo loops", [](Sequence s) { s.SetLoops(2, LoopType::Yoyo); }, "", 2, 5},
    };
    std::vector<std::string> warnings;
    // Hooks receive warnings even though the fixture has raised the console level to Error. The
    // line arrives as a view and is stored as a string of its own.
    const auto token = engine::Log::AddHook([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Warning) warnings.emplace_back(line);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenManager::Reset();
        warnings.clear();
        x = 0;
        const Sequence sequence = Sequence::Create().Append(MoveX(10, 1));
        c.set(sequence);
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty());
        } else {
            // Fatal on a mismatch, because the next line reads the first entry. One refused call
            // must give one warning, not several.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        }
        EXPECT_FLOAT_EQ(sequence.Duration(), c.duration);
        Step(0.5f);
        EXPECT_NEAR(x, c.x_at_half, 1e-4f);
    }
    engine::Log::RemoveHook(token);

    // A single tween keeps every ease and loop type.
    TweenManager::Reset();
    warnings.clear();
    x = 0;
    // At 1.5 s one loop has added 10 and InQuad at half time adds 0.25 * 10, which makes 12.5.
    MoveX(10, 1).SetEase(Ease::InQuad).SetLoops(2, LoopType::Incremental);
    Step(1.5f);
    EXPECT_NEAR(x, 12.5f, 1e-4f);
}

// A yoyo sequence plays its timeline backwards on every other loop, and its
// callbacks fire again as the playhead passes them on the way back; at a
// turning point a callback fires once, not twice.
TEST_F(TweenTest, YoyoSequenceFiresCallbacksEachWayItPasses) {
    Sequence::Create()
        .AppendCallback([this] { log.push_back("start"); })
        .Append(MoveX(10.0f, 1.0f))
        .InsertCallback(0.5f, [this] { log.push_back("middle"); })
        .AppendCallback([this] { log.push_back("end"); })
        .OnStepComplete([this] { log.push_back("|"); })
        .SetLoops(3, LoopType::Yoyo);
    // Twelve frames of 0.25 s cover the three loops exactly, ending on a forward pass, so x
    // finishes at 10.
    Step(0.25f, 12);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "middle", "end", "|",  // forwards
                                             "middle", "start", "|",         // back
                                             "middle", "end", "|"}));        // forwards
    EXPECT_NEAR(x, 10.0f, 1e-4f);
}

TEST_F(TweenTest, RestartLoopedSequenceRewindsChildren) {
    int completes = 0;
    // The completion callback belongs to the child, not the sequence, so it fires once per loop.
    Sequence::Create().Append(MoveX(10.0f, 1.0f).OnComplete([&] { ++completes; })).SetLoops(3);
    Step(1.25f);
    // At 0.25 s into the second loop the child runs from 0 again; starting from the 10 it had
    // reached would leave x at 10.
    EXPECT_NEAR(x, 2.5f, 1e-4f);
    Step(2.0f);
    EXPECT_NEAR(x, 10.0f, 1e-4f);
    EXPECT_EQ(completes, 3);
}

// Whether Kill should finish the tween first, and the value and callbacks that follow from it.
struct KillCase {
    bool complete;
    float expected_x;
    std::vector<std::string> expected_log;
};

TEST_F(TweenTest, KillWithAndWithoutComplete) {
    const std::vector<KillCase> cases = {
        {false, 5.0f, {"kill"}},
        {true, 10.0f, {"complete", "kill"}},
    };
    for (const KillCase& c : cases) {
        TweenManager::Reset();
        x = 0.0f;
        log.clear();
        const Tween tween = MoveX(10.0f, 1.0f)
                                .SetId(42)
                                .OnComplete([this] { log.push_back("complete"); })
                                .OnKill([this] { log.push_back("kill"); });
        Step(0.5f);
        // Kill by id returns how many tweens it matched. With completion, x jumps to 10 and
        // "complete" comes before "kill"; without it, x stays at the 5 it had reached.
        EXPECT_EQ(TweenManager::Kill(42, c.complete), 1);
        EXPECT_FLOAT_EQ(x, c.expected_x);
        EXPECT_EQ(log, c.expected_log);
        EXPECT_FALSE(tween.IsActive());
        // Long enough for the tween to have finished, had it still been running.
        Step(0.5f);
        EXPECT_FLOAT_EQ(x, c.expected_x) << "a killed tween never moves again";
    }
}

TEST_F(TweenTest, IntAndStringIdsAreDistinct) {
    float y = 0.0f;
    MoveX(1.0f, 1.0f).SetId(5);
    Tween::To<float>([&] { return y; }, [&](const float& v) { y = v; }, 1.0f, 1.0f)
        .SetId("5")
        .SetEase(Ease::Linear);
    EXPECT_EQ(TweenManager::Kill("5"), 1);
    EXPECT_TRUE(TweenManager::IsTweening(5));
    EXPECT_FALSE(TweenManager::IsTweening("5"));
    // An id that matches nothing is not an error; the count is simply 0.
    EXPECT_EQ(TweenManager::Kill(std::string("______effect_7")), 0);
    Step(1.0f);
    EXPECT_FLOAT_EQ(x, 1.0f);
    // The string-named tween was killed before its first update, so y was never written.
    EXPECT_FLOAT_EQ(y, 0.0f);
}

TEST_F(TweenTest, CompleteByIdJumpsToTheEnd) {
    const Sequence seq = Sequence::Create()
                             .Append(MoveX(10.0f, 1.0f))
                             .AppendCallback([this] { log.push_back("cb"); })
                             .SetId("fx")
                             .OnComplete([this] { log.push_back("complete"); });
    Step(0.1f);
    // The jump from 0.1 s to the end passes the callback at 1 s, which must still fire, ahead of
    // the completion callback.
    EXPECT_EQ(TweenManager::Complete("fx"), 1);
    EXPECT_FLOAT_EQ(x, 10.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"cb", "complete"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, CompleteWithoutAutoKillKeepsTheTweenForRestart) {
    // With automatic killing off, a completed tween keeps its slot, so the handle can still be
    // queried and restarted.
    const Tween tween = MoveX(10.0f, 1.0f).SetAutoKill(false).SetLoops(-1);
    Step(0.3f);
    tween.Complete();  // an endless tween completes at the end of its current loop
    EXPECT_FLOAT_EQ(x, 10.0f);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_FALSE(tween.IsPlaying());
    tween.Restart();
    // Restart writes the start value at once, without an update. It is the 0 read at the first
    // start, not the 10 that x held just before.
    EXPECT_FLOAT_EQ(x, 0.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 5.0f);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheTimeScaleIsZero) {
    float y = 0.0f;
    MoveX(1.0f, 1.0f).SetUpdate(true);
    Tween::To<float>([&] { return y; }, [&](const float& v) { y = v; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear);
    // The first argument is scaled time and the second unscaled. SetUpdate(true) makes x follow
    // the second, while y sees no time pass.
    TweenManager::Update(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.0f);
}

// Deriving from Tracked lets a Handle notice that the object has been destroyed.
struct Target : engine::Tracked {
    float value = 0.0f;
};

TEST_F(TweenTest, DeadTargetEndsSilently) {
    auto target = std::make_unique<Target>();
    int setter_calls_after_death = 0;
    bool dead = false;
    // The getter and setter use the bare pointer, so once the target is gone neither may run; the
    // handle given to SetTarget is what stops them.
    Target* raw = target.get();
    const Tween tween = Tween::To<float>([raw] { return raw->value; },
                                         [&, raw](const float& v) {
                                             // After the target's death the setter counts the call
                                             // and leaves the pointer alone, so a stray call shows
                                             // as a failed check, not as a write to freed memory.
                                             if (dead)
                                                 ++setter_calls_after_death;
                                             else
                                                 raw->value = v;
                                         },
                                         10.0f, 1.0f)
                            .SetTarget(engine::Handle<engine::Tracked>(raw))
                            .OnComplete([this] { log.push_back("complete"); })
                            .OnKill([this] { log.push_back("kill"); });
    // The same target inside a sequence: the sequence ends silently too.
    const Sequence seq =
        Sequence::Create()
            .Append(Tween::Float(0.0f, 1.0f, 1.0f, [this](float) { log.push_back("float"); }))
            .SetTarget(engine::Handle<engine::Tracked>(raw))
            .OnKill([this] { log.push_back("seq kill"); });
    Step(0.5f);
    // Removes the "float" entries of the live phase; from here on, any entry means a callback ran
    // after the death.
    log.clear();
    target.reset();
    dead = true;
    // A further second would carry both to their normal end. The empty log shows that neither
    // completion nor kill callbacks run for a dead target.
    Step(0.25f, 4);
    EXPECT_EQ(setter_calls_after_death, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
}

TEST_F(TweenTest, KillingFromInsideCallbacksIsSafe) {
    // Declared empty first so that the OnUpdate lambda can capture it by reference and find the
    // real handle once it has been assigned.
    Tween self;
    Tween other = MoveX(100.0f, 1.0f).OnKill([this] { log.push_back("other kill"); });
    float y = 0.0f;
    self = Tween::To<float>([&] { return y; }, [&](const float& v) { y = v; }, 1.0f, 1.0f)
               .OnUpdate([&] {
                   log.push_back("update");
                   // The lambda goes on running after killing its own tween, so the callback and
                   // its captures must stay alive until it returns.
                   self.Kill();
                   other.Kill(true);
                   TweenManager::KillAll();
               })
               .OnKill([this] { log.push_back("self kill"); });
    Sequence seq = Sequence::Create();
    seq.AppendCallback([&] { seq.Kill(true); }).AppendInterval(1.0f).AppendCallback([this] {
        log.push_back("never");
    });
    Step(0.1f, 3);
    // The later KillAll adds no second kill entry for tweens that are already dead.
    EXPECT_EQ(log, (std::vector<std::string>{"update", "self kill", "other kill"}));
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
}

TEST_F(TweenTest, CompletingFromItsOwnCompletionCallbackDoesNotRecurse) {
    Sequence seq = Sequence::Create();
    int calls = 0;
    // The callback sits at 0 s and asks to complete the sequence that is firing it. The nested
    // request must be absorbed, or each call would trigger the next.
    seq.AppendCallback([&] {
           ++calls;
           seq.Kill(true);
       })
        .AppendInterval(1.0f);
    // Completing fires the callback at 0 s, which asks for completion again.
    seq.Kill(true);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
}

TEST_F(TweenTest, TweensCreatedInCallbacksStartOnTheNextUpdate) {
    float y = 0.0f;
    std::vector<Tween> created;
    MoveX(1.0f, 0.5f).OnComplete([&] {
        // Enough new tweens to grow the table while the caller is mid-update.
        created.push_back(
            Tween::To<float>([&] { return y; }, [&](const float& v) { y = v; }, 1.0f, 1.0f)
                .SetEase(Ease::Linear));
        // These have no setter at all, which is allowed; they are there for their number.
        for (int i = 1; i < 600; ++i) created.push_back(Tween::Float(0.0f, 1.0f, 1.0f, nullptr));
    });
    Step(0.5f);
    EXPECT_EQ(created.size(), 600u);
    // The new tweens exist but get none of the time of the update that created them; half of y's
    // second passes in the next one.
    EXPECT_FLOAT_EQ(y, 0.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(y, 0.5f);
}

TEST_F(TweenTest, DeadHandlesStayDeadAfterSlotReuse) {
    const Tween first = MoveX(1.0f, 1.0f);
    first.Kill();
    const Tween second = MoveX(2.0f, 1.0f);
    // Both handles carry the same index, so the index alone cannot tell a live tween from a dead
    // one.
    EXPECT_EQ(first.Index(), second.Index()) << "the slot is reused";
    EXPECT_FALSE(first.IsActive());
    // Calls through a dead handle do nothing. If they went by index alone, they would loop and
    // then kill the second tween.
    first.SetLoops(-1);
    first.Kill();
    EXPECT_TRUE(second.IsActive());
    Step(1.0f);
    EXPECT_FLOAT_EQ(x, 2.0f);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    x = 3.0f;
    MoveX(2.0f, 1.0f).SetRelative();
    Step(1.0f);
    // The end value 2 is added to the start: 3 + 2 = 5.
    EXPECT_FLOAT_EQ(x, 5.0f);
}

TEST_F(TweenTest, PathPassesThroughEveryPoint) {
    struct PathCase {
        bool closed;
        engine::PathType type;
    };
    // The starting position (0, 0) is not listed; the path begins wherever the getter says.
    const std::vector<Vec2> points = {{100.0f, 0.0f}, {100.0f, 100.0f}, {0.0f, 100.0f}};
    for (const PathCase c : {PathCase{false, engine::PathType::CatmullRom},
                             PathCase{true, engine::PathType::CatmullRom},
                             PathCase{false, engine::PathType::Linear}}) {
        TweenManager::Reset();
        Vec2 position{0.0f, 0.0f};
        // Smallest distance seen so far to each point, starting from a value far larger than any
        // distance on this path.
        std::vector<float> nearest(points.size(), 1e9f);
        Tween::Path<Vec2>([&] { return position; },
                          [&](const Vec2& v) {
                              position = v;
                              for (std::size_t i = 0; i < points.size(); ++i) {
                                  const float d = std::hypot(v.x - points[i].x, v.y - points[i].y);
                                  nearest[i] = std::min(nearest[i], d);
                              }
                          },
                          points, 1.0f, {c.type, c.closed, 10})
            .SetEase(Ease::Linear);
        // A path of about 300 to 400 units in 1000 frames moves well under 1 unit per frame, so
        // passing through a point always leaves a sample within the limit of 1.
        Step(0.001f, 1000);
        // A thousand float additions of 0.001 may fall just short of 1, so one more step makes
        // sure the end is reached.
        Step(0.01f);
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_LT(nearest[i], 1.0f) << "point " << i << " closed " << c.closed;
        }
        // A closed path returns to its starting position, an open one stops at the last point.
        const Vec2 end = c.closed ? Vec2{0.0f, 0.0f} : points.back();
        EXPECT_NEAR(position.x, end.x, 1e-3f);
        EXPECT_NEAR(position.y, end.y, 1e-3f);
    }
}

TEST_F(TweenTest, PunchSwingsOutAndReturnsToStart) {
    Vec2 position{5.0f, 5.0f};
    float furthest = 0.0f;
    Tween::Punch<Vec2>([&] { return position; },
                       [&](const Vec2& v) {
                           position = v;
                           furthest = std::max(furthest, std::hypot(v.x - 5.0f, v.y - 5.0f));
                       },
                       Vec2{10.0f, 10.0f}, 0.5f, 10, 1.0f);
    // 0.6 s in total, past the 0.5 s duration, so the return to the start can be checked exactly.
    Step(0.01f, 60);
    EXPECT_FLOAT_EQ(position.x, 5.0f);
    EXPECT_FLOAT_EQ(position.y, 5.0f);
    // The swing should reach about the full length of the punch, hypot(10, 10) or 14.14, measured
    // from the start at (5, 5).
    EXPECT_NEAR(furthest, std::hypot(10.0f, 10.0f), 0.5f);
}

TEST_F(TweenTest, ShakeIsSeededStaysInsideItsStrengthAndEndsAtStart) {
    // Plays one shake to its end and returns the positions it wrote. The 25 frames of 0.05 s
    // outlast the 1 s duration, so the tween is over before the locals it refers to go away.
    auto run = [&](std::uint32_t seed) {
        Vec2 position{0.0f, 0.0f};
        std::vector<Vec2> samples;
        Tween::Shake<Vec2>([&] { return position; },
                           [&](const Vec2& v) {
                               position = v;
                               samples.push_back(v);
                           },
                           1.0f, Vec2{10.0f, 10.0f}, {20, 90.0f, true, false, seed});
        Step(0.05f, 25);
        EXPECT_FLOAT_EQ(position.x, 0.0f);
        EXPECT_FLOAT_EQ(position.y, 0.0f);
        return samples;
    };
    const auto a = run(7);
    const auto b = run(7);
    const auto c = run(8);
    ASSERT_EQ(a.size(), b.size());
    bool moved = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Compared exactly: the same seed must repeat the same samples bit for bit, not merely
        // come close.
        EXPECT_EQ(a[i], b[i]);
        // The strength limits the length of the offset; two independent axes of 10 could reach
        // 14.14.
        EXPECT_LE(std::hypot(a[i].x, a[i].y), 10.0f + 1e-3f);
        moved = moved || std::hypot(a[i].x, a[i].y) > 1.0f;
    }
    // Without this, a shake that never left the start would pass the checks above.
    EXPECT_TRUE(moved);
    EXPECT_NE(a, c);
}

TEST_F(TweenTest, ColorTweensEveryChannel) {
    engine::Color color{0.0f, 0.0f, 0.0f, 0.0f};
    Tween::To<engine::Color>([&] { return color; }, [&](const engine::Color& v) { color = v; },
                             engine::Color{1.0f, 0.5f, 0.25f, 0.8f}, 1.0f)
        .SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_FLOAT_EQ(color.r, 0.5f);
    EXPECT_FLOAT_EQ(color.g, 0.25f);
    EXPECT_FLOAT_EQ(color.b, 0.125f);
    // Alpha is interpolated like the other channels: half of 0.8.
    EXPECT_FLOAT_EQ(color.a, 0.4f);
}

TEST_F(TweenTest, DelayedCallPauseAndGoto) {
    int calls = 0;
    const Tween call = Tween::DelayedCall(1.0f, [&] { ++calls; });
    const Tween move = MoveX(10.0f, 1.0f);
    move.Pause();
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FALSE(move.IsPlaying());
    // Goto writes the value for that time straight away, even while the tween is paused.
    move.Goto(0.25f);
    EXPECT_FLOAT_EQ(x, 2.5f);
    move.Play();
    Step(0.5f);
    // Play resumes from the time set by Goto, so 0.25 + 0.5 = 0.75 s. The pause did not hold back
    // the delayed call, which has now had its full second.
    EXPECT_FLOAT_EQ(x, 7.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(call.IsActive());
}

TEST_F(TweenTest, SequenceRefusesChangesOnceStartedAndSharedChildren) {
    const Tween child = MoveX(1.0f, 1.0f);
    const Sequence first = Sequence::Create().Append(child);
    const Sequence second = Sequence::Create().Append(child);  // already owned: refused
    // The refused child adds no length, so the second sequence stays empty.
    EXPECT_FLOAT_EQ(second.Duration(), 0.0f);
    Step(0.1f);
    // The first update has started the sequence, so its timeline is fixed and the extra 5 s are
    // not added.
    first.AppendInterval(5.0f);
    EXPECT_FLOAT_EQ(first.Duration(), 1.0f);
    // A default id matches nothing, not even the tweens here that were never given one.
    EXPECT_EQ(TweenManager::Kill(engine::TweenId{}), 0);
}

}  // namespace
