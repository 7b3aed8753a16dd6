#pragma once
// Registers the layout components by name for screen templates: the inset
// components (no keys), LayoutFixPannel, BandingCanvas
// {"normal_banding_canvas": path, "bigger_banding_canvas": path} (paths to
// objects carrying the preset CanvasScaler) and BandingTransform with its
// four marker paths. Safe to call more than once.
void RegisterLayoutComponents();
