/*
 * Registers the dialog components by name in the global registry, after running the scene and
 * localization registrations.
 */
#include "framework/dialogs/dialog_components.h"

#include "engine/templates/component_registry.h"
#include "framework/dialogs/loading_scene.h"
#include "framework/dialogs/message_scene.h"
#include "framework/localization/localization_components.h"
#include "framework/scenes/scene_components.h"

namespace Halcyra::Dialogs {

void RegisterDialogComponents() {
    ScenesManager::RegisterSceneComponents();
    Localization::RegisterLocalizationComponents();
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    // This one name stands for both entries below, so a repeated call adds neither again; the two
    // calls above still run each time.
    if (registry.Has("MessageScene")) return;
    registry.Register<MessageScene>("MessageScene", {});
    registry.Register<LoadingScene>("LoadingScene", {});
}

}  // namespace Halcyra::Dialogs
