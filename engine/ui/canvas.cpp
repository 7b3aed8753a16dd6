/*
 * Fits root canvases to a screen, works out a scaler's pixels-per-unit factor, and folds the
 * canvas groups above an object into one state. Nesting is found by walking parents at each call,
 * so reparenting needs no refresh. FitToScreen uses the factor last stored by SetScaleFactor, so
 * store a new one first.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"

namespace engine {

bool Canvas::IsRootCanvas() const {
    const Object* parent = GetObject() ? GetObject()->Parent() : nullptr;
    return !parent || !parent->GetComponentInParent<Canvas>();
}

int Canvas::EffectiveSortingOrder() const {
    if (IsRootCanvas() || override_sorting) return sorting_order;
    return GetObject()->Parent()->GetComponentInParent<Canvas>()->EffectiveSortingOrder();
}

void Canvas::FitToScreen(float screen_width, float screen_height) {
    if (render_mode == RenderMode::WorldSpace && !target) return;
    RectTransform& rect = Rect();
    const float s = target ? 1.0f : scale_factor_;
    rect.SetAnchorMin({0.5f, 0.5f});
    rect.SetAnchorMax({0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    // With s = 0.5 a 540 x 960 screen gives a 1080 x 1920 rect, which the local scale brings back
    // to 540 x 960 pixels.
    rect.SetSizeDelta({screen_width / s, screen_height / s});
    rect.SetAnchoredPosition({screen_width * 0.5f, screen_height * 0.5f});
    rect.SetLocalScale({s, s, 1});
    rect.SetLocalEuler({0, 0, 0});
}

float CanvasScaler::FactorFor(float screen_width, float screen_height) const {
    if (scale_mode == ScaleMode::ConstantPixelSize) return scale_factor > 0 ? scale_factor : 1;
    // The negated tests also catch NaN, and keep zero out of the divisions and logarithms below.
    if (!(reference_resolution.x > 0) || !(reference_resolution.y > 0) || !(screen_width > 0) ||
        !(screen_height > 0)) {
        return 1;
    }
    const float wr = screen_width / reference_resolution.x;
    const float hr = screen_height / reference_resolution.y;
    switch (match_mode) {
        case ScreenMatchMode::Expand: return std::min(wr, hr);
        case ScreenMatchMode::Shrink: return std::max(wr, hr);
        case ScreenMatchMode::MatchWidthOrHeight: {
            const float t = std::clamp(match, 0.0f, 1.0f);
            // Ratios 2 and 0.5 at t = 0.5 cancel to a factor of 1, where a plain average would
            // give 1.25.
            return std::pow(2.0f, std::log2(wr) * (1 - t) + std::log2(hr) * t);
        }
    }
    return 1;
}

GroupState GroupStateOf(const Object* object) {
    GroupState state;
    for (const Object* o = object; o; o = o->Parent()) {
        const CanvasGroup* group = o->GetComponent<CanvasGroup>();
        if (!group || !group->Enabled()) continue;
        state.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
        state.interactable = state.interactable && group->interactable;
        state.blocks_raycasts = state.blocks_raycasts && group->blocks_raycasts;
        // Leaving only after the merge keeps this group's own values in the result.
        if (group->ignore_parent_groups) break;
    }
    return state;
}

}  // namespace engine
