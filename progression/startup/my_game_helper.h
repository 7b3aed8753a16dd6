#pragma once
// MyGameHelper: the boot routine proper, the short restart and the way a
// saved game is entered again.
//
//   ApplicationStartWithInitSDK(action)  once per process, from the splash:
//       an unawaited first step (notification removed, app platform started,
//       top overlay canvas, frame rate 30 below 60 Hz else 120, screen kept
//       awake, single touch, popup queue and default stack cleared, the
//       loading screen opened with its ad panel hidden), then every service
//       awaited in turn with a 0.25 s wait after the ads SDK and 0.1 s after
//       the sound keys, the new-day check, and the start ad, which hands over
//       to JoinPlayScene(loading, action) when it closes or at once.
//   JoinPlayScene(loading, action)  fills the loading bar, runs the action
//       (at boot: the app object is created), repairs the counters, marks a
//       player who has played before as returning, then enters the saved
//       game with the four start-up prompts queued, or a new player's first
//       game.
//   JoinPlayScene()  resumes the saved game by its type; a type that cannot
//       be resumed loses its save and a new random game is dealt. Also run
//       after the layout switched between portrait and landscape.
//   ApplicationStart()  the short restart (long absence, cloud copy taken,
//       developer panel): the loading screen, the theme catalogue, then
//       JoinPlayScene(loading, no action). It starts no outside service, no
//       start ad and no second app object, and keeps the popup queue and the
//       default stack (the resumed game's navigation replaces its scenes).
//
// Every outside call goes through StartupHooks (startup_hooks.h); the order
// lives here. The record is flushed after each path that may have changed
// it, so a process killed after start-up never loses the dispatch's work.
//
// Main thread only.
#include <functional>

#include "engine/routine/routine.h"
#include "progression/startup/startup_hooks.h"

class MyGameHelper {
public:
    static constexpr float kAfterAdSdkSeconds = 0.25f;
    static constexpr float kAfterAudioSeconds = 0.1f;
    static constexpr int kLowFrameRate = 30;
    static constexpr int kHighFrameRate = 120;
    static constexpr int kHighRefreshRate = 60;

    static engine::Routine ApplicationStartWithInitSDK(std::function<void()> action);
    static void JoinPlayScene(std::function<void()> action);
    static void JoinPlayScene();
    static engine::Routine ApplicationStart();

    // The table every step goes through; DefaultStartupHooks() until replaced.
    static StartupHooks& Hooks();
    static void SetHooks(StartupHooks hooks);
};
