/*
 * An endless routine picks a duration, an angle and a strength for each round and hands them to
 * RotateTo and FadeTo, which start tweens; its own waits, not the tweens' completion, set the
 * pace. Awake has to run first, because it reads the rest angle and fills random_, which the
 * routine dereferences.
 */
#include "screens/widgets/line_light_script.h"

#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "framework/extensions/ui_extensions.h"

void LineLightScript::Awake() {
    start_angle = Rect().local_euler.z;
    random_.emplace(engine::Random::FromEntropy());
}

void LineLightScript::OnEnable() {
    StartRoutine(UpdateLine());
}

void LineLightScript::OnDisable() {
    // The routine ends with the object; its tweens must not keep turning a
    // hidden ray that starts again from a fresh fade when shown.
    engine::TweenManager::KillTarget(GetObject()->GetHandle());
}

void LineLightScript::RotateTo(float angle, float duration) {
    engine::Handle<engine::Object> self = GetObject()->GetHandle();
    // The tween holds a handle, so it does nothing once the object is gone. It replaces z alone
    // and takes x and y from the live rotation.
    engine::Tween::To<float>(
        [self] { return self.Get() ? self.Get()->Rect().local_euler.z : 0.0f; },
        [self](const float& z) {
            if (engine::Object* o = self.Get()) {
                engine::Vec3 euler = o->Rect().local_euler;
                euler.z = z;
                o->Rect().SetLocalEuler(euler);
            }
        },
        angle, duration)
        .SetTarget(self);
}

void LineLightScript::FadeTo(float alpha, float duration) {
    Halcyra::Extensions::UIExtensions::DOGraphicFade(GetObject(), alpha, duration);
}

engine::Routine LineLightScript::UpdateLine() {
    FadeTo(0, 0.05f);
    co_await engine::WaitForSeconds(0.05f);
    while (true) {
        // For d = 4 each fade lasts 1.2 s. The first two waits are 1.6 s and the last two 1.2 s,
        // so a round takes 5.6 s.
        const float d = random_->Range(2.0f, 5.0f);
        const float a = static_cast<float>(random_->Range(-15, 15));
        const float c = random_->Range(0.15f, 0.85f);
        RotateTo(start_angle + a, d);
        FadeTo(c, 0.3f * d);
        co_await engine::WaitForSeconds(0.4f * d);
        FadeTo(0, 0.3f * d);
        co_await engine::WaitForSeconds(0.4f * d);
        RotateTo(start_angle - a, d);
        FadeTo(c, 0.3f * d);
        co_await engine::WaitForSeconds(0.3f * d);
        FadeTo(0, 0.3f * d);
        co_await engine::WaitForSeconds(0.3f * d);
    }
}
