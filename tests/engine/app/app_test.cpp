/*
 * Drives a headless App by hand and checks what components, hooks and the static Time and Input
 * classes see. Tests push made-up SDL events through HandleEvent, then step the loop with RunFrame
 * and a chosen delta, or with Run and a frame limit, so most results do not depend on a real clock
 * or window. Pause and quit notices are seen at once, while pointer and key state is read after
 * the next frame. Clock and input state is global, so the shared fixture resets it around its
 * tests. The last test covers how long the loop may sleep between frames.
 */
#include "engine/app/app.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/input.h"
#include "engine/app/time.h"
#include "engine/core/frame_clock.h"
#include "engine/core/object.h"
#include "engine/routine/behaviour.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Log = std::vector<std::string>;

AppOptions HeadlessOptions() {
    AppOptions options;
    options.headless = true;
    return options;
}

// Writes the notices it receives to a log owned by the test. The pointer is not owned, so the log
// has to outlive the component.
class Notices : public Component {
public:
    explicit Notices(Log* log) : log_(log) {}

protected:
    void Update() override { log_->push_back("Update"); }
    void LateUpdate() override { log_->push_back("LateUpdate"); }
    void OnApplicationPause(bool paused) override { log_->push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { log_->push_back("quit"); }

private:
    Log* log_;
};

// The braces zero the whole event, so fields that a test does not set hold a known value. The
// builders further down do the same.
SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event TypedEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// Holds one headless App with two logs: log gets the component notices and events gets the app's
// own listeners, which lets a test compare both routes.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Clock and input are global and keep values from the test before. Frame counts and times
        // in these tests are counted from this reset.
        FrameClock::Get().Reset();
        Input::Reset();
        // The app member is built before SetUp runs, so this listener already takes part in the
        // first frame.
        Object::Create("listener")->AddComponent<Notices>(&log);
        app.PauseChanged().AddListener(
            [this](bool paused) { events.push_back(paused ? "event pause" : "event resume"); });
        app.Quitting().AddListener([this] { events.push_back("event quit"); });
    }
    void TearDown() override {
        FrameClock::Get().Reset();
        Input::Reset();
    }

    // Members are destroyed in reverse order, so both logs outlive the app. Keep app last: the
    // component holds a pointer to log and the listeners write to events.
    Log log;
    Log events;
    App app{HeadlessOptions()};
};

struct NoticeCase {
    const char* name;
    std::vector<SDL_Event> events;
    Log expected;  // notices seen by the component
};

class PauseAndQuit : public AppFixture, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(PauseAndQuit, NoticesFromSdlEvents) {
    for (const SDL_Event& e : GetParam().events) app.HandleEvent(e);
    EXPECT_THAT(log, ElementsAreArray(GetParam().expected));
    // The app's listeners add "event " to the text, so the expected "pause" becomes "event pause"
    // here. Order and number must agree as well as the names.
    Log expected_events;
    for (const std::string& n : GetParam().expected) expected_events.push_back("event " + n);
    EXPECT_THAT(events, ElementsAreArray(expected_events))
        << "app events match the component notices";
}

// Notices follow changes of state, not single events. In the background case three events in a row
// mean going away and three mean coming back, yet one pause and one resume are expected. Being
// shown without an earlier pause gives nothing, and a second request to quit adds no second
// notice.
INSTANTIATE_TEST_SUITE_P(
    Sdl, PauseAndQuit,
    ::testing::Values(
        NoticeCase{"MinimiseThenRestore",
                   {WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED)},
                   {"pause", "resume"}},
        NoticeCase{"HideThenShow",
                   {WindowEvent(SDL_WINDOWEVENT_HIDDEN), WindowEvent(SDL_WINDOWEVENT_SHOWN)},
                   {"pause", "resume"}},
        NoticeCase{"BackgroundEventsPassedOnOnce",
                   {WindowEvent(SDL_WINDOWEVENT_MINIMIZED), TypedEvent(SDL_APP_WILLENTERBACKGROUND),
                    TypedEvent(SDL_APP_DIDENTERBACKGROUND), TypedEvent(SDL_APP_WILLENTERFOREGROUND),
                    TypedEvent(SDL_APP_DIDENTERFOREGROUND), WindowEvent(SDL_WINDOWEVENT_RESTORED)},
                   {"pause", "resume"}},
        NoticeCase{
            "FocusLossIsNotAPause",
            {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
            {}},
        NoticeCase{"ShownAtStartUpIsIgnored", {WindowEvent(SDL_WINDOWEVENT_SHOWN)}, {}},
        NoticeCase{"QuitOnce", {TypedEvent(SDL_QUIT), TypedEvent(SDL_APP_TERMINATING)}, {"quit"}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// Builds its own App for each signal, because the signal handling is chosen in the options and the
// fixture's app does not ask for it.
TEST(AppSignals, TermIntAndHupQuitThroughTheQuitNotice) {
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        AppOptions options = AppOptions::Headless();
        // Without this option the test does not ask for signals to be turned into a quit, and
        // their default action would end the test process.
        options.quit_on_signals = true;
        App app(options);
        ASSERT_TRUE(app.Init());
        Log log;
        Object::Create("listener")->AddComponent<Notices>(&log);
        int frames = 0;
        // The signal is raised inside frame 2 and picked up as frame 3 starts. That frame still
        // counts, so Run returns 3, far below its limit of 100.
        app.AddPhaseHook(FramePhase::Update, [&] {
            if (++frames == 2) ::raise(signal_number);
        });
        EXPECT_EQ(app.Run(100), 3) << "the signal is seen at the next frame's start";
        EXPECT_EQ(std::count(log.begin(), log.end(), "quit"), 1);
        EXPECT_TRUE(app.QuitRequested());
    }
}

TEST_F(AppFixture, QuitEndsRunAfterThatFrame) {
    int frames_seen = 0;
    // Unlike a signal, Quit takes effect in the frame that calls it: the call in frame 3 makes Run
    // return 3. The limit of 100 keeps a broken quit from looping for ever.
    app.AddPhaseHook(FramePhase::Update, [&] {
        if (++frames_seen == 3) app.Quit();
    });
    EXPECT_EQ(app.Run(100), 3) << "quit in frame 3 ends the loop after that frame";
    EXPECT_TRUE(app.QuitRequested());
}

TEST_F(AppFixture, PhasesRunInOrderAndHooksJoinNextFrame) {
    Log phases;
    for (int i = 0; i < kFramePhaseCount; ++i) {
        const auto phase = static_cast<FramePhase>(i);
        // phase is copied into the hook, since the loop variable is gone by the time the frame
        // runs; phases is a reference because the test reads it afterwards.
        app.AddPhaseHook(
            phase, [&phases, phase] { phases.push_back(std::string(FramePhaseName(phase))); });
    }
    app.RunFrame(0.016f);
    // The component log has two entries for the eight phases: the frame sends no pause or quit
    // notice by itself.
    EXPECT_THAT(log, ElementsAre("Update", "LateUpdate"));
    EXPECT_THAT(phases, ElementsAre("Input", "Update", "LateUpdate", "Routines", "Tweens",
                                    "EndOfFrame", "Destroy", "Render"));
}

TEST_F(AppFixture, HookAddedDuringAFrameJoinsTheNextOne) {
    Log calls;
    // Render comes after Update, so a hook added here could still run in frame 1 if the app picked
    // it up at once. The missing "added f1" shows that it waits. The frame check keeps frame 2
    // from adding another.
    app.AddPhaseHook(FramePhase::Update, [&] {
        calls.push_back("outer f" + std::to_string(Time::FrameCount()));
        if (Time::FrameCount() == 1) {
            app.AddPhaseHook(FramePhase::Render, [&] {
                calls.push_back("added f" + std::to_string(Time::FrameCount()));
            });
        }
    });
    app.RunFrame(0.016f);
    app.RunFrame(0.016f);
    EXPECT_THAT(calls, ElementsAre("outer f1", "outer f2", "added f2"));
}

TEST_F(AppFixture, HookRemovedDuringAFrameStopsAtOnce) {
    Log calls;
    // Declared before the first hook, which captures it by reference, because the second hook's
    // token is known only after that hook is added.
    ListenerToken second = 0;
    app.AddPhaseHook(FramePhase::Update, [&] {
        calls.push_back("first");
        // In frame 1 this runs before the second hook gets its turn, so "second" is not logged at
        // all. In frame 2 the token is already gone, and removing it again must do no harm.
        app.RemovePhaseHook(second);
    });
    second = app.AddPhaseHook(FramePhase::Update, [&] { calls.push_back("second"); });
    app.RunFrame(0.016f);
    app.RunFrame(0.016f);
    EXPECT_THAT(calls, ElementsAre("first", "first"));
}

struct ClockCase {
    const char* name;
    float time_scale;
    std::vector<float> deltas;
    // delta and unscaled_delta belong to the last frame; the other three are totals over all the
    // frames of the case.
    float delta, unscaled_delta, time, unscaled_time, realtime;
};

class Clock : public AppFixture, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(Clock, ScaledCappedAndRealTime) {
    const ClockCase& k = GetParam();
    Time::SetTimeScale(k.time_scale);
    // The expected values are read after the last of these frames, so a case can show how a normal
    // frame and an odd one add up.
    for (float d : k.deltas) app.RunFrame(d);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), k.delta);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), k.unscaled_delta);
    EXPECT_FLOAT_EQ(Time::TimeSinceStart(), k.time);
    EXPECT_FLOAT_EQ(Time::UnscaledTime(), k.unscaled_time);
    EXPECT_FLOAT_EQ(Time::RealtimeSinceStartup(), k.realtime);
    EXPECT_EQ(Time::FrameCount(), static_cast<std::int64_t>(k.deltas.size()));
}

// HalfSpeed runs two 0.2 s frames at scale 0.5: the last delta is 0.1, scaled time is 0.2 and
// unscaled time is 0.4. In LongStallCapped the 5 s frame counts as 1/3 s, so both game times reach
// about 0.433 while real time keeps the full 5.1. A negative delta adds nothing to any of them,
// and a scale of 0 stops scaled time alone.
INSTANTIATE_TEST_SUITE_P(
    Time, Clock,
    ::testing::Values(ClockCase{"Plain", 1, {0.1f, 0.2f}, 0.2f, 0.2f, 0.3f, 0.3f, 0.3f},
                      ClockCase{"Paused", 0, {0.1f, 0.2f}, 0, 0.2f, 0, 0.3f, 0.3f},
                      ClockCase{"HalfSpeed", 0.5f, {0.2f, 0.2f}, 0.1f, 0.2f, 0.2f, 0.4f, 0.4f},
                      ClockCase{"LongStallCapped",
                                1,
                                {0.1f, 5.0f},
                                1.0f / 3,
                                1.0f / 3,
                                0.1f + 1.0f / 3,
                                0.1f + 1.0f / 3,
                                5.1f},
                      ClockCase{
                          "BackwardsClockCountsAsZero", 1, {0.1f, -1.0f}, 0, 0, 0.1f, 0.1f, 0.1f}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST_F(AppFixture, TimeSettersRefuseNonsenseAndLevelTimeRestartsOnLoad) {
    // A refused value leaves the old one in place, so the scale still reads 1 and the frame rate
    // 60.
    Time::SetTimeScale(-2);
    EXPECT_EQ(Time::TimeScale(), 1);
    Time::SetTargetFrameRate(0);
    EXPECT_EQ(Time::TargetFrameRate(), 60);
    app.RunFrame(0.25f);
    // The load falls between two frames of 0.25 s. Level time counts only the second, while the
    // time since the start keeps both and reads 0.5.
    app.GetWorld().LoadScene();
    app.RunFrame(0.25f);
    EXPECT_FLOAT_EQ(Time::TimeSinceLevelLoad(), 0.25f);
    EXPECT_FLOAT_EQ(Time::TimeSinceStart(), 0.5f);
}

// Coordinates are window pixels with Y down, as SDL gives them. A which of 0 stands for an
// ordinary mouse; SDL_TOUCH_MOUSEID marks mouse events that SDL makes up from touches.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with Y down, not as pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// SDL sets repeat to a non-zero value on the key events it sends while a key is held down.
SDL_Event Key(SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// Turns events into short text such as "down 540,1440", so that a failed comparison is easy to
// read. The casts cut off fractions, so a position slightly below a whole pixel prints as the
// pixel before it.
std::vector<std::string> Describe(std::span<const PointerEvent> events) {
    std::vector<std::string> out;
    for (const PointerEvent& e : events) {
        const char* kind = e.kind == PointerEvent::Kind::Down   ? "down"
                           : e.kind == PointerEvent::Kind::Move ? "move"
                                                                : "up";
        out.push_back(std::string(kind) + " " +
                      std::to_string(static_cast<int>(e.screen_position.x)) + "," +
                      std::to_string(static_cast<int>(e.screen_position.y)));
    }
    return out;
}

struct PointerCase {
    const char* name;
    std::vector<SDL_Event> events;
    Log expected;  // screen pixels, Y up, on the 1080x1920 headless screen
};

class Pointer : public AppFixture, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(Pointer, SdlEventsBecomeOnePointer) {
    // The whole gesture is handed over before one frame runs, so that frame must deliver all its
    // events in order. The second frame gets no input and must show none.
    for (const SDL_Event& e : GetParam().events) app.HandleEvent(e);
    app.RunFrame(0.016f);
    EXPECT_THAT(Describe(Input::PointerEvents()), ElementsAreArray(GetParam().expected));
    app.RunFrame(0.016f);
    EXPECT_TRUE(Input::PointerEvents().empty()) << "events last one frame";
}

// Y is flipped against the height of 1920: a press at 1920 becomes 0, and 1900 becomes 20. Touch
// fractions are scaled too, so (0.5, 0.25) gives 540 and (1 - 0.25) * 1920 = 1440. The first
// finger down owns the pointer: finger 8 and the mouse are ignored until it lifts. Moves without a
// left button or finger down give no event, which is why the drag's first motion is missing from
// its result.
INSTANTIATE_TEST_SUITE_P(
    Input, Pointer,
    ::testing::Values(
        PointerCase{"MouseDragFlipsY",
                    {MouseMotion(5, 5), MouseButton(SDL_MOUSEBUTTONDOWN, 100, 1920),
                     MouseMotion(110, 1900), MouseButton(SDL_MOUSEBUTTONUP, 120, 0)},
                    {"down 100,0", "move 110,20", "up 120,1920"}},
        PointerCase{"RightButtonIgnored",
                    {MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT), MouseMotion(3, 3),
                     MouseButton(SDL_MOUSEBUTTONUP, 1, 1, SDL_BUTTON_RIGHT)},
                    {}},
        PointerCase{
            "TouchNormalisedAndSecondFingerIgnored",
            {Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f),
             Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f), Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f),
             Finger(SDL_FINGERUP, 8, 0.2f, 0.2f), Finger(SDL_FINGERUP, 7, 1.0f, 1.0f)},
            {"down 540,1440", "move 540,960", "up 1080,0"}},
        PointerCase{"MouseSynthesisedFromTouchIgnored",
                    {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                     MouseButton(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
                    {}},
        PointerCase{"MouseWhileFingerDownIgnored",
                    {Finger(SDL_FINGERDOWN, 1, 0, 1), MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10),
                     MouseMotion(20, 20), MouseButton(SDL_MOUSEBUTTONUP, 10, 10),
                     Finger(SDL_FINGERUP, 1, 0, 1)},
                    {"down 0,0", "up 0,0"}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST_F(AppFixture, HoverMovesThePointerWithoutEvents) {
    // With no button down, the move changes only the position: 1920 - 1910 = 10 in Y.
    app.HandleEvent(MouseMotion(30, 1910));
    app.RunFrame(0.016f);
    EXPECT_TRUE(Input::PointerEvents().empty());
    EXPECT_EQ(Input::PointerPosition(), Vec2(30, 10));
    EXPECT_FALSE(Input::PointerPressed());
}

TEST_F(AppFixture, BackKeyFromEscapeAndAndroidBackForOneFrame) {
    struct Case {
        SDL_Keycode sym;
        Uint8 repeat;
        bool back;
    };
    // Holding the key must not count as a new press, so the repeated Escape is expected to give
    // false, and Space shows that other keys are left alone.
    for (const Case& c : {Case{SDLK_ESCAPE, 0, true}, Case{SDLK_AC_BACK, 0, true},
                          Case{SDLK_ESCAPE, 1, false}, Case{SDLK_SPACE, 0, false}}) {
        app.HandleEvent(Key(c.sym, c.repeat));
        app.RunFrame(0.016f);
        EXPECT_EQ(Input::BackKeyDown(), c.back)
            << SDL_GetKeyName(c.sym) << " repeat " << int(c.repeat);
        // A second frame without input checks that the press lasts for one frame.
        app.RunFrame(0.016f);
        EXPECT_FALSE(Input::BackKeyDown());
    }
}

TEST_F(AppFixture, SaveFrameWithoutSaverFailsAndSaverIsCalled) {
    // No saver is set yet, so the call must report failure. The saver below only records the path,
    // so this test writes no image.
    EXPECT_FALSE(app.SaveFrame("/tmp/unused.png"));
    std::string asked;
    app.SetFrameSaver([&](const std::string& path) {
        asked = path;
        return true;
    });
    EXPECT_TRUE(app.SaveFrame("shot.png"));
    EXPECT_EQ(asked, "shot.png");
}

TEST_F(AppFixture, DeferredDestroyHappensInTheDestroyPhase) {
    Object* doomed = Object::Create("doomed");
    Handle<Object> handle = doomed->GetHandle();
    // Both flags start at the opposite of what is expected, so a hook that did not run would fail
    // the test.
    bool alive_at_end_of_frame = false;
    bool alive_at_render = true;
    // Destroying only marks the object. The handle is still valid in EndOfFrame and invalid by
    // Render, because the Destroy phase lies between the two.
    app.AddPhaseHook(FramePhase::Update, [&] { Object::Destroy(handle.Get()); });
    app.AddPhaseHook(FramePhase::EndOfFrame, [&] { alive_at_end_of_frame = handle.IsValid(); });
    app.AddPhaseHook(FramePhase::Render, [&] { alive_at_render = handle.IsValid(); });
    app.RunFrame(0.016f);
    EXPECT_TRUE(alive_at_end_of_frame);
    EXPECT_FALSE(alive_at_render);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Adds nothing to Behaviour; it is there so that the test has something to start routines on.
class Sleeper : public Behaviour {};

// The wait is taken by value, so the coroutine keeps its own copy. A reference would point to a
// temporary that is gone after the call.
Routine SleepFor(WaitInstruction wait) {
    co_await wait;
}

// What the windowed loop sleeps until: the earliest timed wait (in real
// seconds, through the time scale), a wake request, or the longest idle
// sleep; nothing at all while a tween runs, a routine checks a condition or
// a busy check holds.
TEST_F(AppFixture, IdleDelayIsTheNextDueWaitOrWakeRequest) {
    EXPECT_DOUBLE_EQ(app.IdleDelay(), App::kMaxIdleSleep) << "nothing due";
    auto* host = Object::Create("host")->AddComponent<Sleeper>();
    host->StartRoutine(SleepFor(WaitForSeconds(0.05f)));
    // No frame has run yet, so starting a routine must already carry it to its first wait.
    EXPECT_NEAR(app.IdleDelay(), 0.05, 1e-6);
    Time::SetTimeScale(0.5f);
    // At half speed 0.05 s of game time takes 0.05 / 0.5 = 0.1 s of real time, and the delay is
    // given in real time.
    EXPECT_NEAR(app.IdleDelay(), 0.1, 1e-6) << "scaled time passes at half speed";
    Time::SetTimeScale(1);
    host->StartRoutine(SleepFor(WaitForSecondsRealtime(0.02f)));
    // Two waits are pending, 0.05 s and 0.02 s, and the earlier one decides.
    EXPECT_NEAR(app.IdleDelay(), 0.02, 1e-6);
    app.RunFrame(0.03f);  // the real-time wait ends
    EXPECT_NEAR(app.IdleDelay(), 0.02, 1e-6) << "0.05 s wait, 0.03 s gone";
    // By the second short frame 0.032 s have passed, which leaves 0.018 s of the first wait, so
    // the request for 0.004 s is the nearer one. The hook stays registered and asks again in later
    // frames.
    app.AddPhaseHook(FramePhase::Update, [] { Time::WakeWithin(0.004); });
    app.RunFrame(0.001f);  // the hook joins
    app.RunFrame(0.001f);
    EXPECT_NEAR(app.IdleDelay(), 0.004, 1e-6) << "a wake request of this frame";

    bool busy = true;
    // The check is asked again on each IdleDelay call: clearing busy changes the answer without a
    // frame in between.
    const ListenerToken check = app.AddBusyCheck([&busy] { return busy; });
    EXPECT_EQ(app.IdleDelay(), 0);
    busy = false;
    EXPECT_GT(app.IdleDelay(), 0);
    // Tokens of busy checks are given back through the same call as those of phase hooks. The
    // check refers to the local busy, so it must be gone before the test returns.
    app.RemovePhaseHook(check);

    bool flag = false;
    host->StartRoutine(SleepFor(WaitUntil([&flag] { return flag; })));
    EXPECT_EQ(app.IdleDelay(), 0) << "a condition is looked at every frame";
    flag = true;
    // Setting the flag is not enough: the routine looks at its condition during a frame, and until
    // it has finished the delay stays at zero.
    app.RunFrame(0.001f);
    EXPECT_GT(app.IdleDelay(), 0);
    float value = 0;
    Tween::Float(0, 1, 1, [&value](float v) { value = v; });
    EXPECT_EQ(app.IdleDelay(), 0) << "a running tween";
    // The tween writes to the local value through a reference, so it is ended before that variable
    // goes out of scope.
    TweenManager::KillAll();
}

}  // namespace
}  // namespace engine
