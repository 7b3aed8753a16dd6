/*
 * Builds scene transitions as tween sequences that share one shape: a wait, optional movement of
 * the canvas root, then a closing callback. Begin gives the sequence its id and target, the effect
 * appends its tweens, and End must come last because its callback marks the end of the transition.
 * A scene without a canvas gets no movement but still waits and completes. The fade-out effects
 * also deactivate the scene's object.
 */
#include "engine/base/format.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "framework/extensions/tween_shortcuts.h"
#include "framework/extensions/ui_extensions.h"
#include "framework/scenes/base_scene.h"
#include "framework/scenes/scene_effect.h"

namespace Halcyra::ScenesManager {

using Extensions::TweenShortcuts::AnchoredTo;
using Extensions::TweenShortcuts::Axis;
using Extensions::TweenShortcuts::ScaleAxisTo;

engine::TweenId EffectId(const BaseScene& scene) {
    // The instance id keeps scenes apart: instance 42 gives "______effect_42", so finishing one
    // scene's transition leaves the others running.
    return engine::TweenId(engine::Format("______effect_{0}", scene.InstanceId()));
}

namespace {

struct Parts {
    engine::Object* root = nullptr;
    // Used when the canvas or its scaler is absent, so a slide still has a distance to travel.
    engine::Vec2 reference{1080, 1920};
};

Parts PartsOf(BaseScene* scene) {
    Parts parts;
    UI::UIs::UICanvas* canvas = scene->UICanvas.Get();
    if (!canvas) return parts;
    parts.root = canvas->Root();
    if (engine::CanvasScaler* scaler = canvas->GetCanvasScaler()) {
        parts.reference = scaler->reference_resolution;
    }
    return parts;
}

// The sequence every transition is built on: id, target and the wait of
// `duration` before it moves.
engine::Sequence Begin(BaseScene* scene, float wait) {
    return engine::Sequence::Create()
        .AppendInterval(wait)
        .SetId(EffectId(*scene))
        .SetTarget(scene->GetHandle<BaseScene>());
}

// The action runs before the object is deactivated. It may destroy the scene, so the object is
// reached through a handle that is checked again afterwards. An empty action is allowed.
void End(BaseScene* scene, engine::Sequence sequence, std::function<void()> action,
         bool deactivate) {
    engine::Handle<engine::Object> object = scene->GetObject()->GetHandle();
    sequence.AppendCallback([action = std::move(action), object, deactivate] {
        if (action) action();
        if (deactivate) {
            if (engine::Object* o = object.Get()) o->SetActive(false);
        }
    });
}

// Slides the root along one axis between 0 and an off-screen offset. With a 1080 x 1920 reference,
// X uses +1080 and Y uses -1920: sliding in on Y goes from -1920 to 0, sliding out goes from the
// current place to -1920.
void Slide(BaseScene* scene, float duration, std::function<void()> action, Axis axis, bool in) {
    if (!scene) return;
    const Parts parts = PartsOf(scene);
    const float away = axis == Axis::X ? parts.reference.x : -parts.reference.y;
    // Placed at once, not as a step of the sequence, so the root is already off-screen while the
    // wait of `duration` passes.
    if (in && parts.root) {
        if (axis == Axis::X) {
            parts.root->Rect().SetAnchoredX(away);
        } else {
            parts.root->Rect().SetAnchoredY(away);
        }
    }
    engine::Sequence sequence = Begin(scene, duration);
    if (parts.root) sequence.Append(AnchoredTo(parts.root, axis, in ? 0 : away, 0.25f));
    End(scene, sequence, std::move(action), !in);
}

}  // namespace

void SceneEffects::DelayEffect(BaseScene* baseScene, float duration, std::function<void()> action) {
    if (!baseScene) return;
    End(baseScene, Begin(baseScene, duration + 0.02f), std::move(action), false);
}

void SceneEffects::DownFadeInEffect(BaseScene* baseScene, float duration,
                                    std::function<void()> action) {
    Slide(baseScene, duration, std::move(action), Axis::Y, true);
}

void SceneEffects::DownFadeOutEffect(BaseScene* baseScene, float duration,
                                     std::function<void()> action) {
    Slide(baseScene, duration, std::move(action), Axis::Y, false);
}

void SceneEffects::RightFadeInEffect(BaseScene* baseScene, float duration,
                                     std::function<void()> action) {
    Slide(baseScene, duration, std::move(action), Axis::X, true);
}

void SceneEffects::RightFadeOutEffect(BaseScene* baseScene, float duration,
                                      std::function<void()> action) {
    Slide(baseScene, duration, std::move(action), Axis::X, false);
}

void SceneEffects::ScaleFadeInEffect(BaseScene* baseScene, float duration,
                                     std::function<void()> action) {
    if (!baseScene) return;
    engine::Object* root = PartsOf(baseScene).root;
    engine::Sequence sequence = Begin(baseScene, duration);
    if (root) {
        // The starting scale is set before the wait, so the first tween grows from 0.85 whatever
        // scale an earlier transition left.
        root->Rect().SetLocalScale({0.85f, 0.85f, 1});
        // Y takes slightly longer than X in both stages, which gives the pop its wobble. The
        // longest tweens set the length: 0.3 s up to 1.1, then 0.15 s back to 1, 0.45 s after the
        // wait.
        sequence.Append(ScaleAxisTo(root, Axis::X, 1.1f, 0.25f))
            .Join(ScaleAxisTo(root, Axis::Y, 1.1f, 0.3f))
            .Join(Extensions::UIExtensions::DOGraphicFade(baseScene->GetObject(), 1, 0.2f))
            .Append(ScaleAxisTo(root, Axis::X, 1, 0.1f))
            .Join(ScaleAxisTo(root, Axis::Y, 1, 0.15f));
    }
    End(baseScene, sequence, std::move(action), false);
}

void SceneEffects::ScaleFadeOutEffect(BaseScene* baseScene, float duration,
                                      std::function<void()> action) {
    if (!baseScene) return;
    engine::Object* root = PartsOf(baseScene).root;
    engine::Sequence sequence = Begin(baseScene, duration);
    if (root) {
        // Mirrors the opening without setting a start scale, so it continues from the current one:
        // 0.15 s up to 1.1, then 0.25 s down to 0.85 with the fade inside this second stage.
        sequence.Append(ScaleAxisTo(root, Axis::X, 1.1f, 0.1f))
            .Join(ScaleAxisTo(root, Axis::Y, 1.1f, 0.15f))
            .Append(ScaleAxisTo(root, Axis::X, 0.85f, 0.2f))
            .Join(ScaleAxisTo(root, Axis::Y, 0.85f, 0.25f))
            .Join(Extensions::UIExtensions::DOGraphicFade(baseScene->GetObject(), 0, 0.2f));
    }
    End(baseScene, sequence, std::move(action), true);
}

}  // namespace Halcyra::ScenesManager
