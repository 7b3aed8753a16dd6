#pragma once
// MyEffectHelper: the coin reward. Twelve coins burst out near the start,
// then fly (newest first, 0.1 s apart) to the coin balance and vanish. The
// popup queue's input is held from the start until 1.6 s after the last
// coin set off, so no queued popup opens over the flying coins.
//
// The popup queue lives in a later layer: it hands in how to hold and
// release its input (SetInputHold); unset, nothing is held. Likewise the
// theme screen's coin label for the no-argument form (SetThemeCoinTarget).
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "framework/core/singleton_behaviour.h"

class MyEffectHelper : public Halcyra::Helpers::SingletonBehaviour<MyEffectHelper> {
public:
    static constexpr const char* kCoinTemplate = "reward_fly_coins_ui.prefab";
    static constexpr const char* kCoinSound = "coin_shengcheng";
    static constexpr int kCoinCount = 12;

    // Starts the flight on the singleton; start may be null (world origin).
    void FlyRewardCoins(engine::Object* start_transform, engine::Object* limit_transform,
                        float wait_seconds);
    // From the world origin to the theme screen's coin label, when one is open.
    void FlyRewardCoins();

    engine::Routine FlyRewardCoinsRoutine(engine::Handle<engine::Object> start,
                                          engine::Handle<engine::Object> limit, float wait_seconds);

    // append returns the held key; release takes it back.
    static void SetInputHold(std::function<std::string()> append,
                             std::function<void(const std::string&)> release);
    static void SetThemeCoinTarget(std::function<engine::Object*()> target);
};
