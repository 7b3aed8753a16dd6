#pragma once
// MyStackHelper: the popup queue. After a game, at launch and after a new
// deal several prompts may be due (streak reward, level result, update
// prompt, rate prompt, event intro, deep link, the next game); they appear
// one at a time, each after the previous one has closed.
//
// A step (StackMethod) returns true when it opened a screen (or otherwise
// wants the pass to stop) and false when it had nothing to show. A drain
// pass (UpdateStack):
//   1. does nothing while any hold token is held (not even the default steps);
//   2. runs the default steps in order; one returning true ends the pass and
//      leaves the queue untouched;
//   3. takes a snapshot of the queue and, for each step in order, removes
//      its first occurrence, runs it, and ends the pass when it returned
//      true. A false step is gone; steps appended during the pass wait for
//      the next one.
// The pass runs again each time the bound play screen (BanndingScene) is
// shown again: on its "Showed" and "AppActive" state events the queue holds
// input for 0.4 s of unscaled time and then drains when the screen is still
// "Showed" (so an "Opened" screen that was never covered does not drain on
// "AppActive", and a screen covered again within the 0.4 s does not drain).
//
// Default steps are registered by their owners (the daily streak's freeze
// step) with AppendDefaultStack and survive ClearStack.
//
// Input holds (AppendInputBusy) register one token with both the back-key
// chain and the pointer lock; the interval is a tween in unscaled time bound
// to no object, so it runs at time scale 0 and no destroyed screen can keep
// input locked. The token is released when the interval completes or is
// killed.
//
// Process-wide, main thread only; the lists are plain lists.
#include <functional>
#include <string>
#include <vector>

#include "framework/scenes/base_scene.h"

class MyStackHelper {
public:
    using StackMethod = std::function<bool()>;
    static constexpr float kBanndingHoldSeconds = 0.4f;

    static void AppendStack(StackMethod method);
    // Adds a hold token: passes do nothing while one is held.
    static void AppendStack(const std::string& stack);
    // Removes the token's first occurrence.
    static void DeleteStack(const std::string& stack);
    // Empties the queue and the hold tokens; the default steps stay.
    static void ClearStack();
    static void UpdateStack();

    // Binds the queue to a scene (the new play screen), replacing every
    // listener of its state event, then runs a pass at once.
    static void BanndingScene(Halcyra::ScenesManager::BaseScene* base_scene);

    // Appends a step that holds the queue for `duration` and then drains.
    static void AppendDelayStack(float duration);
    // Holds the queue and input for `duration`, then runs `action`.
    static void DelayStack(float duration, std::function<void()> action);
    // Blocks the back key and all touches for `duration` seconds of
    // unscaled time, then runs `action` (may be null).
    static void AppendInputBusy(float duration, std::function<void()> action);
    // Registers a new input-busy token and hands it out.
    static void AppendInputBusy(std::string& raycaster);
    static void DeleteInputBusy(const std::string& raycaster);

    // A step every pass runs first; never removed.
    static void AppendDefaultStack(StackMethod method);

    static std::size_t StackCount();
    static const std::vector<std::string>& HoldTokens();
    // Empty queue, no hold tokens, no default steps.
    static void ResetForTests();
};
