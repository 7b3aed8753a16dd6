#pragma once
// App: the window, the event pump and the frame loop.
//
// One frame, in this fixed order (RunFrame):
//   Input       SDL events become pointer/back-key input and pause/quit
//               notices; hooks: the UI event system
//   Update      Start for components enabled since last frame, then Update
//   LateUpdate  LateUpdate of every component
//   Routines    step routines whose wait is over
//   Tweens      TweenManager::Update(scaled, unscaled)
//   EndOfFrame  routines waiting for the end of the frame; end-of-frame hooks
//   Destroy     deferred destroys of objects and components
//   Render      hooks: the renderer
// Each phase runs its own work, then the hooks added for it, in the order
// they were added. Hooks added during a phase run from the next frame on.
//
// Pause: minimising or hiding the window and the SDL background events
// send OnApplicationPause(true) to every component and PauseChanged(true);
// restoring or showing the window and the foreground events send false.
// Focus changes do not count, and a repeated notice is not passed on.
// SDL_QUIT (or Quit()) sends OnApplicationQuit and Quitting() once; the
// loop ends after that frame, and the App's destructor destroys the world.
//
// Pacing (windowed): a frame in which something is due runs at the target
// frame rate, each one aimed at its own deadline (the last deadline plus one
// frame), and without a sleep of ours when the renderer presented with vsync
// at about that rate. When nothing is due (IdleDelay: no tween, no routine
// to look at every frame, no busy check such as a UI change, no wake request)
// the loop sleeps in SDL_WaitEventTimeout until the earliest timed wait,
// wake request or kMaxIdleSleep, or until an event comes. The gap slept is
// delivered first as a frame of its own, without input, so whatever the
// waking event or due wait starts begins with a normal frame's delta while
// timers still see all the time that passed.
//
// Headless: no window and no SDL video; Run() steps frames with a fixed
// delta of 1 / TargetFrameRate without sleeping. Tests drive RunFrame with
// chosen deltas and inject SDL events through HandleEvent.
//
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/event.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

enum class FramePhase { Input, Update, LateUpdate, Routines, Tweens, EndOfFrame, Destroy, Render };
inline constexpr int kFramePhaseCount = 8;
std::string_view FramePhaseName(FramePhase phase);

struct AppOptions {
    bool headless = false;
    int logical_width = 1080;  // the design size; the window is scaled to fit the display
    int logical_height = 1920;
    std::string title = "Velmora Spider";
    std::filesystem::path data_dir;  // empty: engine::Paths' default
    // SIGTERM, SIGINT and SIGHUP end the loop through Quit() (the normal save
    // path), with or without a window. A second such signal, while quitting
    // hangs, ends the process the default way. Off for tests and tools,
    // which keep the default handling.
    bool quit_on_signals = false;
    // How the window is drawn: "auto", "gpu" or "software" (engine/render/renderer.h).
    std::string renderer = "auto";

    // The options tests and tools want: no window, everything else default.
    static AppOptions Headless() {
        AppOptions options;
        options.headless = true;
        return options;
    }
};

class App {
public:
    // Resets the engine clock (time, frame count, time scale and the other
    // Time settings) and the input state: set them after constructing.
    explicit App(AppOptions options = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The live App (null when none).
    static App* Current();

    // Starts SDL and opens the window (nothing to open when headless).
    // False, with a logged error, when SDL video cannot start.
    bool Init();

    // One frame that lasted real_delta seconds.
    void RunFrame(float real_delta);
    // Runs frames until Quit() or SDL_QUIT, or max_frames frames when above
    // 0. Returns the number of frames run.
    std::int64_t Run(std::int64_t max_frames = 0);
    // Sends the quit notice now (once); the loop ends after this frame.
    void Quit();
    bool QuitRequested() const { return quit_requested_; }
    bool IsPaused() const { return paused_; }

    // The longest idle sleep: behaviour that keeps time in Update without a
    // wake request still gets a frame this often.
    static constexpr double kMaxIdleSleep = 0.1;
    // How long the loop may sleep after the frame just run before the next
    // one is due, in real seconds; 0: the next frame runs at the frame rate.
    double IdleDelay() const;
    // A check that keeps frames coming at the frame rate while it says true
    // (the UI while its scene changes); removed with RemovePhaseHook's token.
    ListenerToken AddBusyCheck(std::function<bool()> busy);
    // The renderer tells whether this frame's present waited for vsync.
    void NotePresent(bool waited_for_vsync) { vsync_presented_ = waited_for_vsync; }
    // Wakes a sleeping loop from any thread (the main-thread queue posts).
    static void WakeFromAnyThread();

    ListenerToken AddPhaseHook(FramePhase phase, std::function<void()> hook);
    void RemovePhaseHook(ListenerToken token);
    void RemovePhaseHook(FramePhase phase, ListenerToken token) {
        (void)phase;
        RemovePhaseHook(token);
    }
    // The phase running now (Input before the first frame).
    FramePhase CurrentPhase() const { return phase_; }

    // true: went to the background; false: came back.
    Event<bool>& PauseChanged() { return pause_changed_; }
    Event<>& Quitting() { return quitting_; }
    // The window's contents were lost (uncovered, resized): redraw in full.
    Event<>& Exposed() { return exposed_; }

    // The renderer registers how to write the last rendered frame as PNG.
    void SetFrameSaver(std::function<bool(const std::string& png_path)> saver);
    // False, with a logged error, when no saver is registered or it failed.
    bool SaveFrame(const std::string& png_path);

    // Translates one SDL event (pointer, back key, pause, quit).
    void HandleEvent(const SDL_Event& event);

    SDL_Window* Window() const { return window_; }
    bool Headless() const { return options_.headless; }
    const AppOptions& Options() const { return options_; }
    // Drawable size in pixels (the logical size when headless).
    Vec2 ScreenSize() const;
    // Headless only: pretend the screen has this size (screen adaptation tests).
    void SetScreenSize(Vec2 size) { headless_screen_ = size; }
    World& GetWorld() { return world_; }

private:
    struct Hook {
        ListenerToken token;  // 0: removed, awaiting compaction
        std::function<void()> run;
    };

    void BeginFrame(float real_delta);
    void PhaseInput();
    void PhaseUpdate();
    void PhaseLateUpdate();
    void PhaseRoutines();
    void PhaseTweens();
    void PhaseEndOfFrame();
    void PhaseDestroy();
    void PhaseRender();
    void RunHooks(FramePhase phase);
    void SetPaused(bool paused);
    Vec2 ToScreen(float window_x, float window_y) const;
    Vec2 FingerToScreen(float x, float y) const;

    AppOptions options_;
    World world_;
    std::vector<Hook> hooks_[kFramePhaseCount];
    std::vector<std::pair<FramePhase, Hook>> pending_hooks_;  // join at the next frame's start
    struct BusyCheck {
        ListenerToken token;
        std::function<bool()> busy;
    };
    std::vector<BusyCheck> busy_checks_;
    bool vsync_presented_ = false;
    bool input_held_ = false;  // the catch-up frame after an idle sleep leaves events queued
    ListenerToken next_hook_token_ = 1;
    bool hooks_dirty_ = false;
    Event<bool> pause_changed_;
    Event<> quitting_;
    Event<> exposed_;
    std::function<bool(const std::string&)> frame_saver_;
    SDL_Window* window_ = nullptr;
    bool sdl_started_ = false;
    Vec2 headless_screen_;
    FramePhase phase_ = FramePhase::Input;
    bool paused_ = false;
    bool quit_requested_ = false;
    bool pointer_down_ = false;
    bool pointer_is_finger_ = false;
    std::int64_t finger_id_ = 0;
    App* previous_ = nullptr;
};

}  // namespace engine
