/*
 * Keeps two numbers apart: the one on the label and the balance last seen. Update compares only
 * the latter with GameData, so a count in progress is not restarted every frame; on a change it
 * replaces the running count with a new routine, which moves the shown number and writes it
 * through ShowNumber.
 */
#include "screens/widgets/booster_coins_ui.h"

#include <algorithm>

#include "cardtable/records/game_data.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "framework/extensions/string_extension.h"

void BoosterCoinsUI::Awake() {
    engine::Object* label = GetObject()->Find("label");
    booster_coins_label =
        engine::Handle<engine::Text>(label ? label->GetComponent<engine::Text>() : nullptr);
    if (!booster_coins_label.Get()) {
        engine::Log::Warning("BoosterCoinsUI on \"" + GetObject()->Name() +
                             "\" has no child \"label\" with a text; the balance is not shown");
    }
    running_booster_coins = GameData::Get().booster_coins;
    last_booster_coins = running_booster_coins;
    ShowNumber();
}

void BoosterCoinsUI::Update() {
    const int balance = GameData::Get().booster_coins;
    if (balance == last_booster_coins) return;
    last_booster_coins = balance;
    // Two counts would both advance running_booster_coins; the new one goes on from the number
    // reached so far.
    StopAllRoutines();
    StartRoutine(UpdateBoosterNumberRunning(0, 1));
}

engine::Routine BoosterCoinsUI::UpdateBoosterNumberRunning(float delay, float duration) {
    const int target = GameData::Get().booster_coins;
    if (running_booster_coins >= target) {
        running_booster_coins = target;
        ShowNumber();
        co_return;
    }
    co_await engine::WaitForSeconds(delay);
    // The difference is taken after the delay: the shown number may have
    // been set meanwhile by another count.
    const long long difference = static_cast<long long>(target) - running_booster_coins;
    if (difference <= 0) co_return;
    // The + 1 keeps the step above zero for a difference below 100. A rise of 1000 gives step 11
    // and steps 90; those reach 990, and the min below trims one more step to the target.
    const long long step = difference / 100 + 1;
    const long long steps = std::max<long long>(difference / step, 1);
    const float wait = duration / static_cast<float>(steps);
    while (running_booster_coins < target) {
        co_await engine::WaitForSeconds(wait);
        running_booster_coins =
            static_cast<int>(std::min<long long>(running_booster_coins + step, target));
        ShowNumber();
    }
}

void BoosterCoinsUI::ShowNumber() {
    if (engine::Text* text = booster_coins_label.Get()) {
        text->SetText(Halcyra::Extensions::StringExtension::ToLongString(running_booster_coins));
    }
}
