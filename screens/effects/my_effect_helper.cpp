/*
 * Plays the coin reward as one routine: take the input hold, wait, make the coins around the
 * start, send them to the goal, then release the hold. Both public FlyRewardCoins forms only check
 * the target and start that routine. Coins, start and target are held by handle because each may
 * be destroyed during the waits. The hooks for the hold and the theme label are shared static
 * state, set from outside and looked up when needed.
 */
#include "screens/effects/my_effect_helper.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/base/log.h"
#include "engine/crypto/random.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "framework/ui/template_instancer.h"
#include "framework/ui/ui_effect_helper.h"
#include "screens/device/my_audio_helper.h"

namespace {

// An empty function here means the feature is off; callers test each one before calling it.
struct EffectSeams {
    std::function<std::string()> append_hold;
    std::function<void(const std::string&)> release_hold;
    std::function<engine::Object*()> theme_coin_target;
};

EffectSeams& Seams() {
    static EffectSeams seams;
    return seams;
}

// The flight's distances were set in camera units of a screen ten units
// tall; here the world is the screen in pixels.
float WorldUnit(engine::Object* overlay) {
    const float height = overlay ? overlay->Rect().Size().y * overlay->Rect().local_scale.y : 0;
    // An overlay 1920 pixels tall gives 192 pixels a unit, the same as the fallback used when
    // there is no overlay or its height is not positive.
    return height > 0 ? height / 10.0f : 192.0f;
}

// Moves a coin to the goal in 0.2 s after the delay. The position is read and written through the
// handle, so a coin destroyed on the way is left alone. With destroy set, arrival ends the coin;
// otherwise the move is eased and the coin stays.
void MoveTo(engine::Handle<engine::Object> coin, engine::Vec2 goal, float delay, bool destroy) {
    engine::Tween tween =
        engine::Tween::To<engine::Vec2>(
            [coin] { return coin.Get() ? coin.Get()->Rect().WorldPosition() : engine::Vec2{}; },
            [coin](const engine::Vec2& p) {
                if (engine::Object* o = coin.Get()) o->Rect().SetWorldPosition(p);
            },
            goal, 0.2f)
            .SetDelay(delay)
            .SetUpdate(true)
            .SetTarget(coin);
    if (destroy) {
        tween.OnComplete([coin] { engine::Object::Destroy(coin.Get()); });
    } else {
        tween.SetEase(engine::Ease::InOutCirc);
    }
}

}  // namespace

void MyEffectHelper::SetInputHold(std::function<std::string()> append,
                                  std::function<void(const std::string&)> release) {
    Seams().append_hold = std::move(append);
    Seams().release_hold = std::move(release);
}

void MyEffectHelper::SetThemeCoinTarget(std::function<engine::Object*()> target) {
    Seams().theme_coin_target = std::move(target);
}

void MyEffectHelper::FlyRewardCoins(engine::Object* start_transform,
                                    engine::Object* limit_transform, float wait_seconds) {
    if (!limit_transform) {
        engine::Log::Warning("FlyRewardCoins without a target; no coins fly");
        return;
    }
    StartRoutine(FlyRewardCoinsRoutine(
        start_transform ? start_transform->GetHandle() : engine::Handle<engine::Object>(),
        limit_transform->GetHandle(), wait_seconds));
}

void MyEffectHelper::FlyRewardCoins() {
    // Without a hook, or when the hook gives no label, nothing starts and no hold is taken.
    const auto& target = Seams().theme_coin_target;
    engine::Object* label = target ? target() : nullptr;
    if (!label) return;
    StartRoutine(FlyRewardCoinsRoutine({}, label->GetHandle(), 0));
}

engine::Routine MyEffectHelper::FlyRewardCoinsRoutine(engine::Handle<engine::Object> start,
                                                      engine::Handle<engine::Object> limit,
                                                      float wait_seconds) {
    // The goal is read once, before any wait, so the coins do not follow a target that moves
    // later, and the flight still has a goal if the target is destroyed.
    const engine::Vec2 goal = limit.Get() ? limit.Get()->Rect().WorldPosition() : engine::Vec2{};
    std::string hold_key;
    // Taken before the first wait, so the input is already held during wait_seconds.
    if (Seams().append_hold) hold_key = Seams().append_hold();
    co_await engine::WaitForSeconds(wait_seconds);

    auto* overlay_helper =
        Halcyra::UI::UIEffectHelper::Get(Halcyra::UI::UIEffectHelper::kTopOverlay);
    engine::Object* overlay = overlay_helper ? overlay_helper->GetObject() : nullptr;
    const float unit = WorldUnit(overlay);
    MyAudioHelper::PlaySound(kCoinSound);
    engine::Random random = engine::Random::FromEntropy();
    std::vector<engine::Handle<engine::Object>> coins;
    for (int i = 0; i < kCoinCount; ++i) {
        // The coins appear 0.02 s apart, about 0.22 s for all twelve. The pause comes before the
        // creation, so a coin that fails to be made still takes its slot.
        if (i > 0) co_await engine::WaitForSeconds(0.02f);
        engine::Object* coin = Halcyra::UI::TemplateInstancer::Instantiate(kCoinTemplate, overlay);
        if (!coin) continue;  // logged by the instancer; the hold still runs its course
        auto* group = coin->AddComponent<engine::CanvasGroup>();
        group->SetAlpha(0);
        engine::Handle<engine::CanvasGroup> fade = group->GetHandle<engine::CanvasGroup>();
        engine::Tween::Float(0, 1, 0.15f, [fade](float a) {
            if (auto* g = fade.Get()) g->SetAlpha(a);
        }).SetTarget(fade);
        // Read again for each coin, unlike the goal, so the burst follows a moving start; if the
        // start is gone, the remaining coins appear around the world origin.
        const engine::Vec2 origin =
            start.Get() ? start.Get()->Rect().WorldPosition() : engine::Vec2{};
        const float angle = random.Range(0.0f, 2.0f * std::numbers::pi_v<float>);
        // The square root spreads the coins evenly over the area; a plain random radius would
        // crowd them at the centre. With 192 pixels a unit the burst is an ellipse reaching 38.4
        // pixels sideways and 24 up and down.
        const float radius = std::sqrt(random.NextFloat());
        coin->Rect().SetWorldPosition({origin.x + std::cos(angle) * radius * 0.2f * unit,
                                       origin.y + std::sin(angle) * radius * 0.125f * unit});
        // Inserting at the front puts the last coin made at index 0, which is what lets the loop
        // below send the newest first.
        coins.insert(coins.begin(), coin->GetHandle());
    }
    co_await engine::WaitForSeconds(0.15f);

    // Coin k sets off k x 0.1 s after the first; the routine paces them
    // rather than one long tween delay each, so a coin destroyed meanwhile
    // simply drops out.
    for (std::size_t k = 0; k < coins.size(); ++k) {
        if (k > 0) co_await engine::WaitForSecondsRealtime(0.1f);
        engine::Object* coin = coins[k].Get();
        if (!coin) continue;
        const engine::Vec2 p = coin->Rect().WorldPosition();
        const engine::Vec2 away{p.x - goal.x, p.y - goal.y};
        const float length = std::sqrt(away.x * away.x + away.y * away.y);
        engine::Vec2 back_off = p;
        // A coin practically on the goal has no direction to back off in, and dividing by its
        // length could divide by zero; it then stays at p for the first move. Otherwise it backs
        // off 0.8 units straight away from the goal, 153.6 pixels at 192 a unit.
        if (length > 0.00001f * unit) {
            back_off = {p.x + away.x / length * 0.8f * unit, p.y + away.y / length * 0.8f * unit};
        }
        MoveTo(coins[k], back_off, 0, false);
        // The 0.2 s delay equals the length of the back-off, so the flight to the goal begins as
        // the back-off ends and the coin vanishes 0.4 s after setting off.
        MoveTo(coins[k], goal, 0.2f, true);
    }
    // The pauses already spent are taken off, so the hold ends about 1.6 s after the first coin
    // sets off. Twelve coins spend 1.1 s, leaving 1.2 + 0.4 - 1.1 = 0.5 s; with no coins the full
    // 1.6 s is waited. The empty case is tested because size() - 1 is unsigned and would wrap.
    const float paced = 0.1f * static_cast<float>(coins.empty() ? 0 : coins.size() - 1);
    co_await engine::WaitForSeconds(kCoinCount * 0.1f + 0.4f - paced);
    // An empty key means no hold was taken, so there is nothing to give back.
    if (!hold_key.empty() && Seams().release_hold) Seams().release_hold(hold_key);
}
