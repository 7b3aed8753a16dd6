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
#include "engine/core/scene_changes.h"
#include "engine/render/renderer.h"

namespace engine {

enum class RenderMode {
    ScreenSpaceOverlay,  // drawn over everything, in screen space
    ScreenSpaceCamera,   // drawn as screen space as well; kept for templates
    WorldSpace,          // placed by its own rect transform, not resized to the screen
};

class Canvas : public Component {
public:
    const RenderMode& render_mode = render_mode_;
    void SetRenderMode(RenderMode value) { SceneChanges::Assign(render_mode_, std::move(value)); }
    const int& sorting_order = sorting_order_;
    void SetSortingOrder(int value) { SceneChanges::Assign(sorting_order_, std::move(value)); }
    // Only for nested canvases: draw by our own sorting order rather than inline.
    const bool& override_sorting = override_sorting_;
    void SetOverrideSorting(bool value) {
        SceneChanges::Assign(override_sorting_, std::move(value));
    }
    // When set, this canvas draws into the texture instead of the screen; its
    // rectangle is the texture's size at scale 1.
    const std::shared_ptr<RenderTarget>& target = target_;
    void SetTarget(std::shared_ptr<RenderTarget> value) {
        SceneChanges::Assign(target_, std::move(value));
    }
    const Color& target_clear = target_clear_;
    void SetTargetClear(Color value) { SceneChanges::Assign(target_clear_, std::move(value)); }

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
    RenderMode render_mode_ = RenderMode::ScreenSpaceOverlay;
    int sorting_order_ = 0;
    bool override_sorting_ = false;
    std::shared_ptr<RenderTarget> target_;
    Color target_clear_{0, 0, 0, 0};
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
    const ScaleMode& scale_mode = scale_mode_;
    void SetScaleMode(ScaleMode value) { SceneChanges::Assign(scale_mode_, std::move(value)); }
    const Vec2& reference_resolution = reference_resolution_;
    void SetReferenceResolution(Vec2 value) {
        SceneChanges::Assign(reference_resolution_, std::move(value));
    }
    const ScreenMatchMode& match_mode = match_mode_;
    void SetMatchMode(ScreenMatchMode value) {
        SceneChanges::Assign(match_mode_, std::move(value));
    }
    const float& match = match_;  // 0 width .. 1 height (MatchWidthOrHeight only)
    void SetMatch(float value) { SceneChanges::Assign(match_, std::move(value)); }
    const float& scale_factor = scale_factor_;
    void SetScaleFactor(float value) { SceneChanges::Assign(scale_factor_, std::move(value)); }

    float FactorFor(float screen_width, float screen_height) const;

private:
    ScaleMode scale_mode_ = ScaleMode::ScaleWithScreenSize;
    Vec2 reference_resolution_{1080, 1920};
    ScreenMatchMode match_mode_ = ScreenMatchMode::Expand;
    float match_ = 0;
    float scale_factor_ = 1;
};

// Multiplies the alpha of everything below and can switch input off for it.
class CanvasGroup : public Component {
public:
    const float& alpha = alpha_;
    void SetAlpha(float value) { SceneChanges::Assign(alpha_, std::move(value)); }
    bool interactable = true;
    const bool& blocks_raycasts = blocks_raycasts_;
    void SetBlocksRaycasts(bool value) { SceneChanges::Assign(blocks_raycasts_, value); }
    const bool& ignore_parent_groups = ignore_parent_groups_;
    void SetIgnoreParentGroups(bool value) {
        SceneChanges::Assign(ignore_parent_groups_, std::move(value));
    }

private:
    float alpha_ = 1;
    bool ignore_parent_groups_ = false;
    bool blocks_raycasts_ = true;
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
