#pragma once
// Canvases: the roots of UI trees, and the small components that shape how
// a subtree draws (scaler, group alpha, rectangular clipping).
//
// Every root canvas works in canvas units: its rectangle is the screen
// divided by the scaler's factor, so layouts written for the 1080 x 1920
// design resolution fit any window. Camera-space canvases are drawn exactly
// like overlay ones (there is no 3D camera); the mode is kept so templates
// round-trip. Canvases are drawn in ascending sorting order; a nested canvas
// with override_sorting leaves its parent's batch and takes its own place in
// the global order, which also holds particle emitters.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace engine {

enum class RenderMode {
    ScreenSpaceOverlay,  // drawn over everything, in screen space
    ScreenSpaceCamera,   // drawn as screen space as well; kept for templates
    WorldSpace,          // placed by its own rect transform, not resized to the screen
};

class Canvas : public Component {
public:
    RenderMode render_mode = RenderMode::ScreenSpaceOverlay;
    int sorting_order = 0;
    // Only for nested canvases: draw by our own sorting order rather than inline.
    bool override_sorting = false;
    // When set, this canvas draws into the texture instead of the screen; its
    // rectangle is the texture's size at scale 1.
    std::shared_ptr<RenderTarget> target;
    Color target_clear{0, 0, 0, 0};

    // Root canvas: screen pixels per canvas unit, set by its scaler (1 without one).
    float ScaleFactor() const { return scale_factor_; }
    void SetScaleFactor(float factor) { scale_factor_ = factor > 0 ? factor : 1; }
    bool IsRootCanvas() const;
    // The sorting order this canvas draws at (its own when root or
    // overriding, else its parent canvas's).
    int EffectiveSortingOrder() const;
    // Places a root canvas's rect over a screen of that size; called by the
    // UI system before each walk.
    void FitToScreen(float screen_width, float screen_height);

private:
    float scale_factor_ = 1;
};

enum class ScaleMode {
    ConstantPixelSize,   // factor = scale_factor
    ScaleWithScreenSize  // factor from the reference resolution and match mode
};
enum class ScreenMatchMode {
    MatchWidthOrHeight,  // log-interpolated between width and height ratios by `match`
    Expand,              // the whole reference area stays visible (smaller ratio)
    Shrink,              // the reference area fills the screen (larger ratio)
};

class CanvasScaler : public Component {
public:
    ScaleMode scale_mode = ScaleMode::ScaleWithScreenSize;
    Vec2 reference_resolution{1080, 1920};
    ScreenMatchMode match_mode = ScreenMatchMode::Expand;
    float match = 0;  // 0 width .. 1 height (MatchWidthOrHeight only)
    float scale_factor = 1;

    float FactorFor(float screen_width, float screen_height) const;
};

// Multiplies the alpha of everything below and can switch input off for it.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocks_raycasts = true;
    bool ignore_parent_groups = false;
};

// Clips the graphics below to this object's rectangle (axis-aligned on screen).
class RectMask2D : public Component {};

// The canvas group state that applies to an object (walking up to the
// nearest root group or one that ignores its parents).
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocks_raycasts = true;
};
GroupState GroupStateOf(const Object* object);

}  // namespace engine
