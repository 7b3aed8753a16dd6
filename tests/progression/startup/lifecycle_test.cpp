// The app object's lifecycle: flushes on leaving and quitting, and what a
// return from the background does after a given time away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "progression/startup/solitaire_app.h"
#include "startup_fixture.h"

namespace {

using Trace = std::vector<std::string>;

// Puts a started app object into the world and drives it with pause broadcasts and frames. The
// recorder's trace lists the hook calls in order, so a test clears it at the point it cares about
// and compares what follows. Time away is simulated by the length of a frame, so hours pass at
// once.
class Lifecycle : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        recorder_.hold_loading = false;
        GameData::Get().play_number = 2;
        app_object_ = engine::Object::Create("SoliatireApp");
        app_object_->AddComponent<SolitaireApp>();
        // One frame runs before the test body, so a pause broadcast meets an app that has already
        // started.
        Frame(0.25f);  // OnAppStart
    }
    // Leaves, stays away `seconds` (a binary fraction, so the time away is exact), comes back.
    void AwayFor(float seconds) {
        app_->GetWorld().BroadcastPause(true);
        // Leaving flushes the record; clearing here drops that entry, so the trace holds only what
        // the absence and the return add.
        recorder_.trace.clear();
        // The whole absence is a single frame of this length.
        Frame(seconds);
        app_->GetWorld().BroadcastPause(false);
    }
    engine::Object* app_object_ = nullptr;
};

// Leaving and quitting must each flush exactly once. The trace is cleared between them because the
// return adds entries of its own, such as the removal of notifications.
TEST_F(Lifecycle, LeavingAndQuittingFlushTheRecord) {
    app_->GetWorld().BroadcastPause(true);
    EXPECT_EQ(recorder_.trace, Trace{"flush_record"});
    app_->GetWorld().BroadcastPause(false);
    recorder_.trace.clear();
    app_->Quit();
    EXPECT_EQ(recorder_.trace, Trace{"flush_record"});
}

// One return and what it should trace. `at_return` is compared whole, whereas `after_frames` is
// only the expected beginning of what the next frames trace; when it is empty, those frames must
// trace nothing at all.
struct ReturnCase {
    const char* name;
    float seconds_away;
    float open_ad_intervals;
    bool busy;
    Trace at_return;     // traced by the return itself
    Trace after_frames;  // traced by the frames that follow
    bool warned;
};

const Trace kRestart = {"open_loading", "theme_start"};

class ReturnFromBackground : public Lifecycle, public ::testing::WithParamInterface<ReturnCase> {};

// Splits the trace into two phases: what the resume broadcast does on the spot, and what the four
// frames after it do. That shows, for instance, that app-active is raised during a later frame and
// not inside the broadcast.
TEST_P(ReturnFromBackground, RemovesTriesTheAdThenRestartsOrRaisesAppActive) {
    const ReturnCase& c = GetParam();
    recorder_.open_ad_intervals = c.open_ad_intervals;
    std::string busy_token;
    if (c.busy) BlockHelper::AppendBusy(busy_token);
    int warnings = 0;
    // Counts only warnings whose text equals kBusyWarning, so unrelated log lines do not matter.
    // The hook is in place before the absence because the warning may come from the return or from
    // a later frame.
    const auto token =
        engine::Log::AddHook([&warnings](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Warning && line == SolitaireApp::kBusyWarning)
                ++warnings;
        });
    AwayFor(c.seconds_away);
    // A copy is needed, since the recorder's trace is cleared next to make room for the second
    // phase.
    const Trace at_return = recorder_.trace;
    recorder_.trace.clear();
    for (int i = 0; i < 4; ++i) Frame();
    // The hook refers to the local `warnings`, so it has to be removed before this function
    // returns.
    engine::Log::RemoveHook(token);

    EXPECT_EQ(at_return, c.at_return);
    // The restart goes on to resume the game; only its start matters here.
    const Trace after(
        recorder_.trace.begin(),
        recorder_.trace.begin() +
            static_cast<std::ptrdiff_t>(std::min(recorder_.trace.size(), c.after_frames.size())));
    // The trace is cut to the expected length, or to its own if shorter, so a missing entry shows
    // up as a mismatch instead of a read past the end. A restart that traces more than its two
    // expected entries is judged on the first two.
    EXPECT_EQ(after, c.after_frames);
    // An empty expectation would match any trace once cut to zero entries, so this case needs its
    // own check.
    if (c.after_frames.empty()) {
        EXPECT_TRUE(recorder_.trace.empty());
    }
    EXPECT_EQ(warnings, c.warned ? 1 : 0);
}

// The rows pin both limits. The ad interval is inclusive: with 30 s set, 29.75 s away tries no ad
// and 30 s does. The restart limit is exclusive: 10800 s, which is 3 × 60 × 60, still raises
// app-active, and 10800.5 s restarts. A busy token blocks restart and app-active with one warning,
// but notifications are still removed and, after 20000 s, the ad is still tried.
INSTANTIATE_TEST_SUITE_P(Cases, ReturnFromBackground,
                         ::testing::Values(ReturnCase{"ShortAbsenceRaisesAppActiveAtTheFrameEnd",
                                                      12.5f,
                                                      30,
                                                      false,
                                                      {"remove_notifications"},
                                                      {"raise_app_active"},
                                                      false},
                                           ReturnCase{"ExactlyTheAdIntervalTriesTheAd",
                                                      30,
                                                      30,
                                                      false,
                                                      {"remove_notifications", "show_app_open_ad"},
                                                      {"raise_app_active"},
                                                      false},
                                           ReturnCase{"JustUnderTheAdIntervalDoesNot",
                                                      29.75f,
                                                      30,
                                                      false,
                                                      {"remove_notifications"},
                                                      {"raise_app_active"},
                                                      false},
                                           ReturnCase{"ExactlyThreeHoursDoesNotRestart",
                                                      10800,
                                                      30,
                                                      false,
                                                      {"remove_notifications", "show_app_open_ad"},
                                                      {"raise_app_active"},
                                                      false},
                                           ReturnCase{
                                               "JustOverThreeHoursRestarts",
                                               10800.5f,
                                               30,
                                               false,
                                               Trace{"remove_notifications", "show_app_open_ad",
                                                     "open_loading", "theme_start"},
                                               {"finish_loading", "start_repair"},
                                               false},
                                           ReturnCase{"BusyTokenVetoesRestartAndAppActive",
                                                      20000,
                                                      30,
                                                      true,
                                                      {"remove_notifications", "show_app_open_ad"},
                                                      {},
                                                      true},
                                           ReturnCase{"BusyTokenVetoesAppActiveAfterAShortAbsence",
                                                      5,
                                                      30,
                                                      true,
                                                      {"remove_notifications"},
                                                      {},
                                                      true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Destroys the app object while the restart is waiting for the theme, and expects the rest of the
// restart never to run.
TEST_F(Lifecycle, TheRestartRunsOnTheAppObjectAndDiesWithIt) {
    MyGameHelper::Hooks().theme_start = [this]() -> engine::Routine {
        recorder_.Note("theme_start");
        // The recorder is passed as a parameter because a coroutine keeps its parameters in its
        // own frame. A capture would live in the temporary lambda, which is gone by the time the
        // routine resumes.
        return [](Recorder* r) -> engine::Routine {
            for (int i = 0; i < 3; ++i) co_await engine::NextFrame();
            r->Note("theme ready");
        }(&recorder_);
    };
    // One second past the limit of 10800, so the restart begins and waits in the theme routine.
    AwayFor(10801);
    engine::Object::Destroy(app_object_);
    // Six frames are more than the three the theme routine waits for, so a missing "theme ready"
    // means that it was stopped, not that it needed more time.
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_FALSE(Traced("theme ready"));
    EXPECT_FALSE(Traced("finish_loading"));
}

}  // namespace
