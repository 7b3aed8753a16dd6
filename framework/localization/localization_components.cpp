/*
 * Makes LocalizationLabel available to templates by name, tying the template fields "path" and
 * "key" to its members; the Has check makes a repeated call return before registering again.
 */
#include "framework/localization/localization_components.h"

#include "engine/templates/component_registry.h"
#include "framework/localization/localization_label.h"

namespace Halcyra::Localization {

void RegisterLocalizationComponents() {
    using engine::props::Field;
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    if (registry.Has("LocalizationLabel")) return;
    registry.Register<LocalizationLabel>(
        "LocalizationLabel",
        {{"path", Field(&LocalizationLabel::path)}, {"key", Field(&LocalizationLabel::key)}});
}

}  // namespace Halcyra::Localization
