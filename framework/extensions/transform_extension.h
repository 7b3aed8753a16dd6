#pragma once
// TransformExtension: how screens find their controls, plus child lists,
// scroll centring and the press-feedback tweens.
//
// FindType resolves a slash path from the given object down (never a search
// of the whole tree): "main_canvas/title/moves_label" names the first child
// called "main_canvas", its first child "title", and so on.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace Halcyra::Extensions::TransformExtension {

// The component T of the child at `path`; false with null when the object,
// the child or the component is missing.
template <class T>
bool FindType(engine::Object* transform, std::string_view path, T*& result) {
    result = nullptr;
    if (!transform) return false;
    engine::Object* child = transform->Find(path);
    if (!child) return false;
    result = child->GetComponent<T>();
    return result != nullptr;
}

// The component T on `transform` itself; false with null when missing.
template <class T>
bool FindType(engine::Object* transform, T*& result) {
    result = transform ? transform->GetComponent<T>() : nullptr;
    return result != nullptr;
}

// Calls `action` with the child's component T when both exist. Returns
// whether the CHILD exists, not whether it had the component: screens use
// the answer to tell a broken template from an optional control.
template <class T>
bool FindType(engine::Object* transform, std::string_view path,
              const std::function<void(T*)>& action) {
    if (!transform) return false;
    engine::Object* child = transform->Find(path);
    if (!child) return false;
    if (T* component = child->GetComponent<T>(); component && action) action(component);
    return true;
}

// Calls `action` with the component T on `transform` when present.
template <class T>
bool FindType(engine::Object* transform, const std::function<void(T*)>& action) {
    T* component = transform ? transform->GetComponent<T>() : nullptr;
    if (!component) return false;
    if (action) action(component);
    return true;
}

// Destroys every direct child (gone at the end of the frame).
void DestroyChild(engine::Object* transform);
// The direct children in order.
std::vector<engine::Object*> GetChilds(engine::Object* transform);

// The centre of the object's rectangle in world space.
engine::Vec2 GetWidgetWorldPoint(engine::Object* target);
// A world point in the object's own space.
engine::Vec2 GetWorldPointInWidget(engine::Object* target, engine::Vec2 world_point);

// The normalized position of the nearest parent scroll view that brings the
// item's centre to the viewport's centre, clamped to 0..1. On an axis where
// the content is not larger than the viewport nothing can scroll, so that
// axis keeps its current position. Without a scroll view: (0, 0).
engine::Vec2 CenterToSelectedNormalizedPosition(engine::Object* rect_transform);
// Tweens the scroll view there on its enabled axes, then stops its inertia.
engine::Tween CenterToSelected(engine::Object* rect_transform, float duration);
engine::Tween CenterToSelected(engine::Object* rect_transform, bool horizontal, bool vertical,
                               float duration);

// Press feedback: a squash and stretch of 0.3 s; tween id = the object's
// instance id, so callers can kill it with the object's id.
engine::Sequence DOBreathe(engine::Object* transform);
engine::Sequence DOBreatheY(engine::Object* transform);
// Uniform scale set to start_scale now, then to middle and end.
engine::Sequence DOScale(engine::Object* transform, float start_scale, float middle_scale,
                         float middle_duration, float end_scale, float end_duration);
// A curved move of the anchored position to `end_value` (z is kept).
engine::Tween DOLocalBeizer(engine::Object* transform, engine::Vec3 end_value, float duration);
// Moves along the Bézier curve of `vectors` with an in-out sine ease; the
// callback (may be null) sees each point before it is applied.
engine::Tween DOLocalBeizer(engine::Object* transform, std::vector<engine::Vec3> vectors,
                            float duration, std::function<void(engine::Vec3)> callback);

}  // namespace Halcyra::Extensions::TransformExtension
