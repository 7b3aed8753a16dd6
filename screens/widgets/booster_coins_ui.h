#pragma once
// BoosterCoinsUI: the coin balance label. It never shows a number the player
// does not have for long: a rise counts up over about a second (so a reward
// is seen arriving), a drop jumps at once (a purchase must not look undone).
//
// The balance is read from GameData every frame rather than through a
// notice, because many places change booster_coins and none of them knows
// which labels are on screen.
#include "engine/core/handle.h"
#include "engine/routine/behaviour.h"
#include "engine/ui/text.h"

class BoosterCoinsUI : public engine::Behaviour {
public:
    engine::Handle<engine::Text> booster_coins_label;  // the child "label"
    int running_booster_coins = 0;                     // the number shown
    int last_booster_coins = 0;                        // the balance last seen

    // Counts the shown number towards the balance of now: after `delay`
    // seconds, in steps of (difference / 100 + 1) spread over `duration`.
    engine::Routine UpdateBoosterNumberRunning(float delay, float duration);

protected:
    void Awake() override;
    void Update() override;

private:
    void ShowNumber();
};
