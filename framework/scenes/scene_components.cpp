/*
 * Makes the scene and input components known to the template registry by name, and turns a path
 * string in a template into a scene's canvas handle once that path can be resolved.
 */
#include "framework/scenes/scene_components.h"

#include <nlohmann/json.hpp>

#include "engine/templates/component_registry.h"
#include "framework/input/mouse_helpers.h"
#include "framework/scenes/base_scene.h"
#include "framework/scenes/escape_button_controler.h"
#include "framework/ui/ui_components.h"

namespace Halcyra::ScenesManager {

namespace {

engine::Property CanvasRef(engine::Handle<UI::UIs::UICanvas> BaseScene::*member) {
    return {[member](engine::Component& c, const nlohmann::json& v, engine::TemplateContext& ctx) {
                if (!v.is_string()) return false;
                // The lookup runs later, so it holds a handle and not the component's reference.
                // The cast to BaseScene lets the same property serve subclasses, and a null result
                // skips the assignment.
                engine::Handle<engine::Component> self(&c);
                ctx.ResolveLater(v.get<std::string>(), [self, member](engine::Object* target) {
                    if (auto* scene = dynamic_cast<BaseScene*>(self.Get())) {
                        scene->*member = engine::Handle<UI::UIs::UICanvas>(
                            target->GetComponent<UI::UIs::UICanvas>());
                    }
                });
                return true;
            },
            {}};
}

}  // namespace

std::map<std::string, engine::Property> SceneProperties() {
    return {{"UICanvas", CanvasRef(&BaseScene::UICanvas)},
            {"BackgroundCanvasUI", CanvasRef(&BaseScene::BackgroundCanvasUI)}};
}

void RegisterSceneComponents() {
    UI::RegisterUiComponents();
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    // "BaseScene" stands for the whole set below: once it is present, a repeat call stops here.
    if (registry.Has("BaseScene")) return;
    Helpers::RegisterInputComponents();
    registry.Register<BaseScene>("BaseScene", SceneProperties());
    registry.Register<Helpers::EscapeButtonControler>("EscapeButtonControler", {});
}

}  // namespace Halcyra::ScenesManager
