#pragma once
// Makes the overlay parts nameable in screen templates: "SpotlightImage"
// (keys "color", "raycast_target", "shape": "Circle" or "Rectangle"),
// "CircleTutorial" and "RectangleTutorial". Put the image before the
// behaviour on the object; a behaviour listed first finds the image when
// it is first used.

namespace engine {
class ComponentRegistry;
}

void RegisterSpotlightComponents(engine::ComponentRegistry& registry);
