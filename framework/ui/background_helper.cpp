/*
 * Builds a canvas with one transparent black image, then places and fades that image by what the
 * census reports. The census callback is shared by the whole class and asked afresh on each
 * UpdateLayer; until one is set, all counts read as 0 and the image fades out. Fades carry this
 * object's instance id, so a new fade, a clear or the destroy can stop the one before.
 */
#include "framework/ui/background_helper.h"

#include <string>

#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "framework/extensions/tween_shortcuts.h"

namespace Halcyra::UI {

namespace {

std::function<BackgroundHelper::Census()>& CensusSource() {
    static std::function<BackgroundHelper::Census()> source;
    return source;
}

}  // namespace

void BackgroundHelper::SetCensus(std::function<Census()> census) {
    CensusSource() = std::move(census);
}

void BackgroundHelper::Awake() {
    engine::Object* object = GetObject();
    auto* scaler = object->AddComponent<engine::CanvasScaler>();
    scaler->SetReferenceResolution({1080, 1920});
    scaler->SetMatchMode(engine::ScreenMatchMode::Expand);
    object->AddComponent<engine::Canvas>();
    object->AddComponent<engine::GraphicRaycaster>()->SetEnabled(false);
    // UICanvas::Awake looks up the Canvas and the raycaster on this same object, so both are added
    // before it.
    canvas_ = engine::Handle<UIs::UICanvas>(object->AddComponent<UIs::UICanvas>());
    engine::Object* background = engine::Object::Create("Background", object);
    background->Rect().StretchToParent();
    auto* image = background->AddComponent<engine::Image>();
    image->SetColor({0, 0, 0, 0});
    background_ = engine::Handle<engine::Image>(image);
}

void BackgroundHelper::OnDestroy() {
    engine::TweenManager::Kill(InstanceId());
    SingletonBehaviour<BackgroundHelper>::OnDestroy();
}

void BackgroundHelper::UpdateLayer(float grayColor) {
    const Census census = CensusSource() ? CensusSource()() : Census{};
    UIs::UICanvas* canvas = canvas_.Get();
    // Counts closing screens too, unlike the dimming below: with one screen stacked and one
    // closing, the raycaster stays on while the image fades out.
    if (canvas) canvas->SetGraphicRaycaster(census.scenes_in_hierarchy > 1);
    float target = 0;
    if (census.stacked_scenes >= 2) {
        // A highest layer of 100 puts the dimming at 60. With fewer than two screens the layer is
        // left alone, so the fade-out happens where the image was.
        if (canvas) canvas->UpdateLayer(census.highest_layer - 40);
        target = grayColor;
    }
    // Without this, an unfinished fade would go on writing the alpha against the new one.
    engine::TweenManager::Kill(InstanceId());
    Extensions::TweenShortcuts::AlphaTo(background_.Get(), target, 0.5f)
        .SetUpdate(true)
        .SetId(InstanceId());
}

void BackgroundHelper::ClearBackground() {
    engine::TweenManager::Kill(InstanceId());
    if (engine::Image* image = background_.Get()) image->SetColor({0, 0, 0, 0});
}

void BackgroundHelper::DisableBackground() {
    engine::Image* image = background_.Get();
    if (!image) return;
    image->SetEnabled(false);
    engine::Handle<engine::Image> handle = background_;
    // Only the enabled flag is switched, not the colour. The handle lets the callback do nothing
    // if the image is gone by then.
    engine::Tween::DelayedCall(0.25f, [handle] {
        if (engine::Image* i = handle.Get()) i->SetEnabled(true);
    }).SetTarget(handle);
}

}  // namespace Halcyra::UI
