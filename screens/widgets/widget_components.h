#pragma once
// Registers the game's widgets by name for screen templates:
//   BehaviourScript, BoosterCoinsUI, ButtonSound, LineLightScript,
//   PanelComplexButton {"rectTransform": path, "complexs": [{"complex": path,
//     "button": path, "rectTransform": path, "banding_panel": path}, ...]},
//   ScrollCenterRect (every key of ScrollRect).
// Paths are from the template's root, like every reference in a template.
// Safe to call more than once.
void RegisterWidgetComponents();
