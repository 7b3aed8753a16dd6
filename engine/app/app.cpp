/*
 * Drives the program frame by frame, with a window or headless. Init comes before Run: it sets up
 * signal handling and, unless headless, starts SDL and opens the window. Run measures the time
 * since the last frame and passes it to RunFrame, which walks a fixed series of phases; afterwards
 * it waits for the next deadline, or longer when IdleDelay finds nothing due. Hooks are added to a
 * waiting list and removed by zeroing their token, and BeginFrame applies both to the real lists,
 * so those stay put while a phase runs.
 */
#include "engine/app/app.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <string>
#include <thread>

#include "engine/app/input.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/core/hook_call.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween_manager.h"

namespace engine {
namespace {

// The App constructed last; each one remembers its predecessor in previous_ and puts it back when
// it is destroyed.
App* g_current_app = nullptr;
// Atomic because WakeFromAnyThread reads it from other threads; 0 means that no type has been
// registered yet.
std::atomic<Uint32> g_wake_event{0};  // the SDL event type that wakes a sleeping loop

// Whether presenting with vsync already holds frames to about the target
// rate (a display much faster than the target still needs our pacing).
bool VsyncPacesTarget(SDL_Window* window, int fps) {
    SDL_DisplayMode mode{};
    if (!window || SDL_GetWindowDisplayMode(window, &mode) != 0 || mode.refresh_rate <= 0) {
        return false;
    }
    // The tenth on top allows for displays slightly above the target: at 60 fps the limit is 66,
    // so 60 Hz counts as paced and 75 or 120 Hz does not. An unknown refresh rate has already
    // returned false.
    return mode.refresh_rate <= fps + fps / 10;
}

volatile std::sig_atomic_t g_quit_signal = 0;

// Only stores the number, since very little is allowed inside a signal handler. PhaseInput picks
// it up and does the actual quitting.
void OnQuitSignal(int signal_number) {
    g_quit_signal = signal_number;
}

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Once: a second signal finds the default action again.
    action.sa_flags = SA_RESETHAND;
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal_number, &action, nullptr);
    }
}

}  // namespace

std::string_view FramePhaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::Input: return "Input";
        case FramePhase::Update: return "Update";
        case FramePhase::LateUpdate: return "LateUpdate";
        case FramePhase::Routines: return "Routines";
        case FramePhase::Tweens: return "Tweens";
        case FramePhase::EndOfFrame: return "EndOfFrame";
        case FramePhase::Destroy: return "Destroy";
        case FramePhase::Render: return "Render";
    }
    return "?";
}

App::App(AppOptions options)
    : options_(std::move(options)),
      headless_screen_(static_cast<float>(options_.logical_width),
                       static_cast<float>(options_.logical_height)),
      previous_(g_current_app) {
    // previous_ was filled from this pointer in the initialiser list, so nested Apps must be
    // destroyed in reverse order for the chain to unwind.
    g_current_app = this;
    // Each App starts the engine clock and the input at zero, so one test's
    // time scale or stray pointer never leaks into the next App.
    FrameClock::Get().Reset();
    Input::Reset();
}

App::~App() {
    // The world goes first, while the hooks, the input, the window and Current() still work for
    // anything that runs during its teardown.
    world_.Clear();
    RoutineScheduler::StopAll();
    for (auto& list : hooks_) list.clear();
    pending_hooks_.clear();
    Input::Reset();
    // The window has to go before the SDL subsystems that own its driver. Both steps depend on how
    // far Init got, so this also cleans up after a failed Init.
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    if (g_current_app == this) g_current_app = previous_;
}

App* App::Current() {
    return g_current_app;
}

bool App::Init() {
    if (options_.quit_on_signals) {
        // Ours in every mode, so SDL's own (windowed only) stays out.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Cleared before the handlers go in: a number left from an earlier App would quit this one
        // at once, and clearing afterwards could lose a signal that had just arrived.
        g_quit_signal = 0;
        InstallQuitSignals();
    }
    // Headless runs get the signal handling above but no SDL, and sdl_started_ stays false, so
    // PhaseInput polls no events.
    if (options_.headless) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        Log::Error(std::string("Cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    sdl_started_ = true;
    // Registered once per process and reused by later Apps, as SDL has a limited range of user
    // event types. If none is left the value stays 0 and waking does nothing.
    if (g_wake_event.load() == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type != static_cast<Uint32>(-1)) g_wake_event.store(type);
    }
    // Portrait design size, scaled down (never up) to fit the usable display
    // area with a margin for the window frame.
    float scale = 1.0f;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // The smallest factor wins. A 1080x1920 design on a usable area of 1920x1040 gives 1.64
        // for the width and 0.498 for the height, so the window opens at 538x956.
        scale = std::min(
            {1.0f,
             0.92f * static_cast<float>(usable.w) / static_cast<float>(options_.logical_width),
             0.92f * static_cast<float>(usable.h) / static_cast<float>(options_.logical_height)});
    }
    const int width =
        std::max(1, static_cast<int>(static_cast<float>(options_.logical_width) * scale));
    const int height =
        std::max(1, static_cast<int>(static_cast<float>(options_.logical_height) * scale));
    window_ =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        Log::Error(std::string("Cannot open the window: ") + SDL_GetError());
        return false;
    }
    Log::Info("Window opened, " + std::to_string(width) + "x" + std::to_string(height));
    return true;
}

// --- The frame ---------------------------------------------------------------

void App::RunFrame(float real_delta) {
    BeginFrame(real_delta);  // advance the clock; hooks added last frame join
    PhaseInput();            // SDL events -> pointer, back key, pause and quit notices
    PhaseUpdate();           // Start for new components, then Update
    PhaseLateUpdate();       // LateUpdate
    PhaseRoutines();         // step routines whose wait is over
    PhaseTweens();           // tweens on scaled and unscaled time
    PhaseEndOfFrame();       // routines waiting for the end of the frame
    PhaseDestroy();          // deferred destroys
    PhaseRender();           // the renderer's hooks
}

void App::BeginFrame(float real_delta) {
    phase_ = FramePhase::Input;
    // Removed hooks are erased here because no phase is running through the lists at this point.
    if (hooks_dirty_) {
        for (auto& list : hooks_) {
            std::erase_if(list, [](const Hook& hook) { return hook.token == 0; });
        }
        hooks_dirty_ = false;
    }
    for (auto& [phase, hook] : pending_hooks_) {
        // A hook that was removed while still waiting has token 0 and never reaches its phase.
        if (hook.token != 0) hooks_[static_cast<int>(phase)].push_back(std::move(hook));
    }
    pending_hooks_.clear();
    FrameClock::Get().BeginFrame(real_delta);
}

void App::PhaseInput() {
    phase_ = FramePhase::Input;
    // The flag is reset so that one signal is handled once. Quit only marks the loop as ending, so
    // the rest of this frame still runs.
    if (const int signal_number = g_quit_signal; signal_number != 0 && options_.quit_on_signals) {
        g_quit_signal = 0;
        Log::Info("Signal " + std::to_string(signal_number) + " received; quitting");
        Quit();
    }
    // While input is held the events stay in SDL's queue, and the next frame without the hold
    // receives them in order.
    if (sdl_started_ && !input_held_) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleEvent(event);
    }
    Input::BeginFrame();
    RunHooks(FramePhase::Input);
}

void App::PhaseUpdate() {
    phase_ = FramePhase::Update;
    world_.RunUpdate();
    RunHooks(FramePhase::Update);
}

void App::PhaseLateUpdate() {
    phase_ = FramePhase::LateUpdate;
    world_.RunLateUpdate();
    RunHooks(FramePhase::LateUpdate);
}

void App::PhaseRoutines() {
    phase_ = FramePhase::Routines;
    RoutineScheduler::RunWaits();
    RunHooks(FramePhase::Routines);
}

void App::PhaseTweens() {
    phase_ = FramePhase::Tweens;
    const FrameClock& clock = FrameClock::Get();
    TweenManager::Update(clock.delta, clock.unscaled_delta);
    RunHooks(FramePhase::Tweens);
}

void App::PhaseEndOfFrame() {
    phase_ = FramePhase::EndOfFrame;
    RoutineScheduler::RunEndOfFrame();
    RunHooks(FramePhase::EndOfFrame);
}

void App::PhaseDestroy() {
    phase_ = FramePhase::Destroy;
    world_.FlushDestroyed();
    RunHooks(FramePhase::Destroy);
}

void App::PhaseRender() {
    phase_ = FramePhase::Render;
    RunHooks(FramePhase::Render);
}

void App::RunHooks(FramePhase phase) {
    // New hooks wait in pending_hooks_ until the next frame, so this list
    // neither grows nor moves while its hooks run.
    const auto& list = hooks_[static_cast<int>(phase)];
    for (const Hook& hook : list) {
        // The token is tested right before each call, so a hook removed by an earlier one in the
        // same pass no longer runs.
        if (hook.token != 0) detail::CallHook(nullptr, FramePhaseName(phase), hook.run);
    }
}

// Returns how many real seconds the loop may sleep, with 0 meaning that the next frame is needed
// at the normal rate. A running tween, a busy check or a routine waiting for the next frame forces
// 0; otherwise the nearest due time wins, up to kMaxIdleSleep.
double App::IdleDelay() const {
    if (quit_requested_ || TweenManager::ActiveCount() > 0) return 0;
    for (const BusyCheck& check : busy_checks_) {
        if (check.token != 0 && check.busy && check.busy()) return 0;
    }
    const FrameClock& clock = FrameClock::Get();
    const RoutineScheduler::Due due = RoutineScheduler::NextDue();
    if (due.next_frame) return 0;
    double delay = kMaxIdleSleep;
    if (clock.time_scale > 0 && std::isfinite(due.scaled)) {
        // Turns game time into real time: a wait due in 2 game seconds at time scale 0.5 is 4 real
        // seconds away. At scale 0 game time stands still, so such waits are left out, which also
        // avoids dividing by zero.
        delay = std::min(delay, (due.scaled - clock.time) / clock.time_scale);
    }
    if (std::isfinite(due.realtime)) delay = std::min(delay, due.realtime - clock.realtime);
    if (std::isfinite(clock.wake_realtime)) {
        delay = std::min(delay, clock.wake_realtime - clock.realtime);
    }
    // Something already overdue gives a negative delay, which becomes 0.
    return std::max(0.0, delay);
}

ListenerToken App::AddBusyCheck(std::function<bool()> busy) {
    // Uses the same counter as the phase hooks, so a token is unique across both and
    // RemovePhaseHook can take either kind.
    const ListenerToken token = next_hook_token_++;
    busy_checks_.push_back({token, std::move(busy)});
    return token;
}

void App::WakeFromAnyThread() {
    const Uint32 type = g_wake_event.load();
    if (type == 0) return;
    SDL_Event event{};
    event.type = type;
    // The event carries no data. Its arrival ends the wait in Run, and HandleEvent lets it fall
    // through to the default case.
    SDL_PushEvent(&event);
}

std::int64_t App::Run(std::int64_t max_frames) {
    using Clock = std::chrono::steady_clock;
    std::int64_t frames = 0;
    Clock::time_point last = Clock::now();
    Clock::time_point deadline = last;
    bool slept = false;
    // A max_frames of 0 or less means no limit.
    while (!quit_requested_ && (max_frames <= 0 || frames < max_frames)) {
        // A target below 1 would otherwise lead to a division by zero or a negative frame time.
        const int fps = std::max(1, FrameClock::Get().target_frame_rate);
        const double frame_seconds = 1.0 / fps;
        const Clock::time_point start = Clock::now();
        double delta = frame_seconds;
        // Headless frames always advance by exactly one frame time, whatever the real clock says,
        // so their results do not depend on machine speed. The first windowed frame does the same,
        // having no earlier frame to measure from.
        if (!options_.headless && frames > 0) {
            delta = std::chrono::duration<double>(start - last).count();
        }
        last = start;
        // After a 2 second sleep at 60 fps, one frame takes about 1.983 s with input held, then
        // the normal frame takes 0.017 s and reads the events. In a single frame, a tween started
        // by the click that ended the sleep would jump ahead by the full 2 seconds. The extra
        // frame is not counted in `frames`.
        if (slept && delta > frame_seconds * 1.5) {
            // The idle gap first, as a frame of its own without input.
            input_held_ = true;
            RunFrame(static_cast<float>(delta - frame_seconds));
            input_held_ = false;
            delta = frame_seconds;
        }
        slept = false;
        // Cleared after the idle-gap frame, so only a present made in the frame below can stand in
        // for the sleep at the end of the loop.
        vsync_presented_ = false;
        RunFrame(static_cast<float>(delta));
        ++frames;
        if (options_.headless) continue;
        const auto frame = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(frame_seconds));
        // The next frame's deadline: one frame after this one's, or one
        // frame from now when the loop fell behind (no burst to catch up).
        deadline += frame;
        // The upper bound matters when vsync does the waiting: at 66 Hz with a 60 fps target the
        // deadline gains about 1.5 ms per frame on the clock, and without the bound a later sleep
        // would last for the whole sum.
        if (deadline < start || deadline > start + 2 * frame) deadline = start + frame;
        const double idle = IdleDelay();
        if (idle > frame_seconds) {
            // The delay counts from the start of the frame, so the time this frame has already
            // used is taken off.
            const double left = idle - std::chrono::duration<double>(Clock::now() - start).count();
            if (left > 0) {
                // With a null event SDL leaves what woke it in the queue, where the next
                // PhaseInput finds it. Rounding up to whole milliseconds keeps the loop from
                // waking just before the due time and running a frame for nothing.
                SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(left * 1000.0)));
                slept = true;
            }
            // The old deadline lies in the past after a sleep, so pacing starts again from the
            // moment of waking.
            deadline = Clock::now();
            continue;
        }
        if (vsync_presented_ && VsyncPacesTarget(window_, fps)) continue;  // present waited
        std::this_thread::sleep_until(deadline);
    }
    return frames;
}

void App::Quit() {
    if (quit_requested_) return;
    // Set before the notices go out, so a listener that calls Quit again returns at once instead
    // of starting a second round.
    quit_requested_ = true;
    world_.BroadcastQuit();
    quitting_.Invoke();
}

void App::SetPaused(bool paused) {
    // SDL reports one change through several events, such as will-enter and did-enter background;
    // listeners hear of it once.
    if (paused == paused_) return;
    paused_ = paused;
    world_.BroadcastPause(paused);
    pause_changed_.Invoke(paused);
}

// --- Hooks and saver ---------------------------------------------------------

ListenerToken App::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
    const ListenerToken token = next_hook_token_++;
    if (!hook) return token;  // nothing to run; the token is still unique
    pending_hooks_.push_back({phase, Hook{token, std::move(hook)}});
    return token;
}

void App::RemovePhaseHook(ListenerToken token) {
    if (token == 0) return;
    std::erase_if(busy_checks_, [token](const BusyCheck& c) { return c.token == token; });
    for (auto& list : hooks_) {
        for (Hook& hook : list) {
            if (hook.token == token) {
                // Only marked, not erased, because a hook may remove itself or another while
                // RunHooks walks the list. The function object stays alive until the next
                // BeginFrame.
                hook.token = 0;
                hooks_dirty_ = true;
            }
        }
    }
    for (auto& [phase, hook] : pending_hooks_) {
        if (hook.token == token) hook.token = 0;
    }
}

void App::SetFrameSaver(std::function<bool(const std::string&)> saver) {
    frame_saver_ = std::move(saver);
}

bool App::SaveFrame(const std::string& png_path) {
    if (!frame_saver_) {
        Log::Error("Cannot save the frame to '" + png_path +
                   "': no renderer registered a frame saver");
        return false;
    }
    if (!frame_saver_(png_path)) {
        Log::Error("Saving the frame to '" + png_path + "' failed");
        return false;
    }
    return true;
}

// --- Events ------------------------------------------------------------------

Vec2 App::ScreenSize() const {
    if (!window_) return headless_screen_;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 App::ToScreen(float window_x, float window_y) const {
    const Vec2 pixels = ScreenSize();
    float ratio_x = 1, ratio_y = 1;
    if (window_) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (w > 0 && h > 0) {
            ratio_x = pixels.x / static_cast<float>(w);
            ratio_y = pixels.y / static_cast<float>(h);
        }
    }
    // Scales window units to pixels, which differ on high-DPI displays, and flips y so that 0 is
    // at the bottom. With a 400x800 window of 800x1600 pixels, (100, 200) becomes (200, 1200).
    return {window_x * ratio_x, pixels.y - window_y * ratio_y};
}

Vec2 App::FingerToScreen(float x, float y) const {
    const Vec2 pixels = ScreenSize();
    // SDL gives finger positions as fractions of the window from the top left, so (0.25, 0.25) on
    // 800x1600 pixels is also (200, 1200).
    return {x * pixels.x, (1.0f - y) * pixels.y};
}

// Turns SDL events into a single pointer: whichever of the left mouse button or a finger goes down
// first owns it until it is released, and other presses in between are ignored. Mouse events that
// SDL makes up from touches are dropped, as the finger events already report them.
void App::HandleEvent(const SDL_Event& event) {
    using Kind = PointerEvent::Kind;
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: Quit(); break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: SetPaused(true); break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND: SetPaused(false); break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: SetPaused(true); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED: SetPaused(false); break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED: exposed_.Invoke(); break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                pointer_down_) {
                break;
            }
            pointer_down_ = true;
            pointer_is_finger_ = false;
            Input::InjectPointer(Kind::Down, ToScreen(static_cast<float>(event.button.x),
                                                      static_cast<float>(event.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || pointer_is_finger_) break;
            // Without a press, motion is reported as hover, so a Move always belongs to an earlier
            // Down.
            if (!pointer_down_) {
                Input::InjectHover(ToScreen(static_cast<float>(event.motion.x),
                                            static_cast<float>(event.motion.y)));
                break;
            }
            Input::InjectPointer(Kind::Move, ToScreen(static_cast<float>(event.motion.x),
                                                      static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !pointer_down_ || pointer_is_finger_) {
                break;
            }
            pointer_down_ = false;
            Input::InjectPointer(Kind::Up, ToScreen(static_cast<float>(event.button.x),
                                                    static_cast<float>(event.button.y)));
            break;
        case SDL_FINGERDOWN:
            if (pointer_down_) break;
            pointer_down_ = true;
            pointer_is_finger_ = true;
            finger_id_ = event.tfinger.fingerId;
            Input::InjectPointer(Kind::Down, FingerToScreen(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            // Another finger's motion must not drag the pointer, so the id has to match the one
            // stored at the press.
            if (!pointer_down_ || !pointer_is_finger_ || event.tfinger.fingerId != finger_id_)
                break;
            Input::InjectPointer(Kind::Move, FingerToScreen(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (!pointer_down_ || !pointer_is_finger_ || event.tfinger.fingerId != finger_id_)
                break;
            pointer_down_ = false;
            Input::InjectPointer(Kind::Up, FingerToScreen(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_KEYDOWN:
            // Key repeats are ignored, so holding the key sends one back action and not a stream
            // of them.
            if (event.key.repeat == 0 &&
                (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)) {
                Input::InjectBackKey();
            }
            if (event.key.repeat == 0 && event.key.keysym.sym == SDLK_F8) Input::InjectRotateKey();
            break;
        default: break;
    }
}

}  // namespace engine
