#pragma once
// Registers the scene and input components by name for templates
// ("BaseScene", "EscapeButtonControler", the widgets of framework/ui, ...).
// Idempotent.
#include <map>
#include <string>

#include "engine/templates/component_registry.h"

namespace Halcyra::ScenesManager {

void RegisterSceneComponents();

// The template keys every scene type takes ("UICanvas", "BackgroundCanvasUI":
// paths to the scene's canvases), for registering a BaseScene subclass.
std::map<std::string, engine::Property> SceneProperties();

}  // namespace Halcyra::ScenesManager
