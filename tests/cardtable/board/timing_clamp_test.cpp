// A saved play time is outside input: a huge one must come back as a clamped
// number of seconds, never through an undefined float-to-int conversion (the
// sanitizer build traps on one).
#include <gtest/gtest.h>

#include <limits>

#include "cardtable/board/timing_system.h"
#include "engine/app/app.h"
#include "engine/core/object.h"

namespace {

TEST(TimingSystem, HugeSavedTimesAreClampedBeforeConversion) {
    engine::App app(engine::AppOptions::Headless());
    app.Init();
    auto* clock = engine::Object::Create("clock")->AddComponent<TimingSystem>();
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int saved;
        int shown;
    };
    const Case cases[] = {
        {0, 0}, {59, 59}, {-5, 0}, {kMax, 2147483520}, {kMax - 100, 2147483520},
    };
    for (const Case& c : cases) {
        clock->StartTiming(nullptr, c.saved);
        EXPECT_EQ(clock->play_second(), c.shown) << c.saved;
        // Running on from there stays within the int range.
        clock->ResumeTiming();
        clock->Tick(1000.0f);
        EXPECT_GE(clock->play_second(), c.shown) << c.saved;
        EXPECT_LE(clock->play_second(), 2147483520) << c.saved;
    }
}

}  // namespace
