#pragma once
// Registers the scene and input components by name for templates
// ("BaseScene", "EscapeButtonControler", the widgets of framework/ui, ...).
// Idempotent.
namespace Halcyra::ScenesManager {

void RegisterSceneComponents();

}  // namespace Halcyra::ScenesManager
