/*
 * Adds the language dialog to the global component registry, after the framework's own dialogs, so
 * that templates can create it and fill its two row template names.
 */
#include "screens/dialogs/dialog_components.h"

#include "engine/templates/component_registry.h"
#include "framework/dialogs/dialog_components.h"
#include "screens/dialogs/language_scene.h"

void RegisterScreenDialogComponents() {
    using engine::props::Field;
    Halcyra::Dialogs::RegisterDialogComponents();
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    // The framework's registration above runs on each call; this check covers only the scene
    // registered here.
    if (registry.Has("LanguageScene")) return;
    registry.Register<LanguageScene>(
        "LanguageScene",
        {{"first_language_template", Field(&LanguageScene::first_language_template)},
         {"second_language_template", Field(&LanguageScene::second_language_template)}});
}
