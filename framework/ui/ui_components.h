#pragma once
// Registers the framework's widgets by name so screen templates can carry
// them ("UIComplex", "UIToggle", "UIRateStar", ...). Call once at start-up
// (idempotent).
namespace Halcyra::UI {

void RegisterUiComponents();

}  // namespace Halcyra::UI
