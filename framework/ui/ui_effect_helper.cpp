#include "framework/ui/ui_effect_helper.h"

#include <map>

#include "engine/core/object.h"
#include "engine/ui/canvas.h"

namespace Halcyra::UI {

UIEffectHelper* UIEffectHelper::Get(std::int16_t orderLayer) {
    // Held by handle: an overlay destroyed with its scene (tests, a world
    // change) is made again instead of being handed out dangling.
    static std::map<std::int16_t, engine::Handle<UIEffectHelper>> helpers;
    if (UIEffectHelper* existing = helpers[orderLayer].Get();
        existing && !existing->IsDestroying()) {
        return existing;
    }
    engine::Object* object = engine::Object::Create("UIEffect");
    auto* helper = object->AddComponent<UIEffectHelper>();
    auto* scaler = object->AddComponent<engine::CanvasScaler>();
    scaler->SetScaleMode(engine::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080, 1920});
    scaler->SetMatchMode(engine::ScreenMatchMode::Expand);
    object->AddComponent<engine::Canvas>()->SetSortingOrder(orderLayer);
    object->AddComponent<engine::GraphicRaycaster>();
    helper->canvas_ = engine::Handle<UIs::UICanvas>(object->AddComponent<UIs::UICanvas>());
    helpers[orderLayer] = engine::Handle<UIEffectHelper>(helper);
    return helper;
}

}  // namespace Halcyra::UI
