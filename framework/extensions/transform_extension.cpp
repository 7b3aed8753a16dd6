/*
 * Lists child objects, maps points between widget and world space, centres scroll items and builds
 * scale and curve tweens. For centring, ParentScroll finds the scroll view,
 * CenterToSelectedNormalizedPosition compares item and viewport centres in that view's own space,
 * and CenterToSelected tweens towards the result. The breathing effects are step lists played by
 * Squash, and the curved move samples MathHelper's Beizer as its tween runs. The scroll and curve
 * callbacks hold handles, since their object may be destroyed in the meantime.
 */
#include "framework/extensions/transform_extension.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/scroll_rect.h"
#include "framework/extensions/math_helper.h"
#include "framework/extensions/tween_shortcuts.h"

namespace Halcyra::Extensions::TransformExtension {

using engine::Handle;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using TweenShortcuts::Axis;
using TweenShortcuts::ScaleAxisTo;

void DestroyChild(Object* transform) {
    // The children are copied into a list before the first Destroy, so the loop does not depend on
    // the child list staying unchanged.
    for (Object* child : GetChilds(transform)) Object::Destroy(child);
}

std::vector<Object*> GetChilds(Object* transform) {
    std::vector<Object*> children;
    if (!transform) return children;
    for (int i = 0; i < transform->ChildCount(); ++i) children.push_back(transform->Child(i));
    return children;
}

Vec2 GetWidgetWorldPoint(Object* target) {
    if (!target) return {};
    const engine::RectTransform& rect = target->Rect();
    const Vec2 size = rect.Size();
    // Moves from the pivot to the rectangle's centre: a pivot x of 0 with width 100 adds 50, a
    // pivot of 0.5 adds nothing.
    const Vec2 local =
        rect.PivotInParent() + Vec2{(0.5f - rect.pivot.x) * size.x, (0.5f - rect.pivot.y) * size.y};
    Object* parent = target->Parent();
    // The point is in the parent's space, so it is the parent's matrix, not the target's, that
    // takes it to world space.
    return parent ? parent->Rect().WorldMatrix().TransformPoint(local) : local;
}

Vec2 GetWorldPointInWidget(Object* target, Vec2 world_point) {
    if (!target) return world_point;
    return target->Rect().WorldMatrix().Inverse().TransformPoint(world_point);
}

namespace {

engine::ScrollRect* ParentScroll(Object* item) {
    if (!item || !item->Parent()) return nullptr;
    // The search starts at the parent, so an item that carries a ScrollRect itself is centred in
    // the one around it.
    return item->Parent()->GetComponentInParent<engine::ScrollRect>();
}

// One axis of the centring formula; `span` is content minus viewport size.
float CentredAxis(float current, float viewport_centre, float item_centre, float span) {
    // Content that fits the viewport cannot scroll: keep the position rather
    // than divide by zero (or flip the direction when it is smaller).
    if (!(span > 0)) return std::clamp(current, 0.0f, 1.0f);
    // With current 0.5, viewport centre 0, item centre 100 and span 400 this gives 0.5 + 100 / 400
    // = 0.75. The clamp stops items near either end from scrolling the content past its edge.
    return std::clamp(current - (viewport_centre - item_centre) / span, 0.0f, 1.0f);
}

}  // namespace

Vec2 CenterToSelectedNormalizedPosition(Object* rect_transform) {
    engine::ScrollRect* scroll = ParentScroll(rect_transform);
    if (!scroll) return {};
    Object* scroll_object = scroll->GetObject();
    Object* viewport = scroll->viewport.Get() ? scroll->viewport.Get() : scroll_object;
    Object* content = scroll->content.Get();
    // Both centres are brought into the scroll object's space, so their difference is in the same
    // units on both sides even when the view is scaled.
    const Vec2 item = GetWorldPointInWidget(scroll_object, GetWidgetWorldPoint(rect_transform));
    const Vec2 view = GetWorldPointInWidget(scroll_object, GetWidgetWorldPoint(viewport));
    const Vec2 current = scroll->NormalizedPosition();
    // Missing content counts as size zero, which leaves no positive span, so CentredAxis keeps the
    // current position.
    const Vec2 content_size = content ? content->Rect().Size() : Vec2{};
    const Vec2 view_size = viewport->Rect().Size();
    return {CentredAxis(current.x, view.x, item.x, content_size.x - view_size.x),
            CentredAxis(current.y, view.y, item.y, content_size.y - view_size.y)};
}

engine::Tween CenterToSelected(Object* rect_transform, float duration) {
    engine::ScrollRect* scroll = ParentScroll(rect_transform);
    if (!scroll) return {};
    return CenterToSelected(rect_transform, scroll->horizontal, scroll->vertical, duration);
}

engine::Tween CenterToSelected(Object* rect_transform, bool horizontal, bool vertical,
                               float duration) {
    engine::ScrollRect* scroll = ParentScroll(rect_transform);
    if (!scroll) return {};
    const Vec2 start = scroll->NormalizedPosition();
    const Vec2 goal = CenterToSelectedNormalizedPosition(rect_transform);
    // An axis that is switched off gets the same start and end, so the tween holds it where it
    // was.
    const Vec2 end{horizontal ? goal.x : start.x, vertical ? goal.y : start.y};
    Handle<engine::ScrollRect> handle = scroll->GetHandle<engine::ScrollRect>();
    return engine::Tween::Float(0, 1, duration,
                                [handle, start, end](float t) {
                                    if (engine::ScrollRect* s = handle.Get()) {
                                        s->SetNormalizedPosition(engine::Lerp(start, end, t));
                                    }
                                })
        .SetTarget(handle)
        .OnComplete([handle] {
            if (engine::ScrollRect* s = handle.Get()) s->StopMovement();
        });
}

namespace {

engine::Sequence Squash(Object* transform, const std::vector<Vec2>& steps, bool y_only) {
    engine::Sequence sequence = engine::Sequence::Create();
    if (!transform) return sequence;
    for (const Vec2& step : steps) {
        if (y_only) {
            sequence.Append(ScaleAxisTo(transform, Axis::Y, step.y, 0.1f));
        } else {
            sequence.Append(ScaleAxisTo(transform, Axis::X, step.x, 0.1f));
            // Join runs the Y change alongside the X change just appended, so a step takes 0.1 s
            // either way and a three-step breath 0.3 s.
            sequence.Join(ScaleAxisTo(transform, Axis::Y, step.y, 0.1f));
        }
    }
    return sequence.SetId(transform->InstanceId()).SetTarget(transform->GetHandle());
}

}  // namespace

engine::Sequence DOBreathe(Object* transform) {
    // The last step goes to scale 1 whatever the scale was before, so an object resting at another
    // size does not return to it.
    return Squash(transform, {{0.95f, 1.05f}, {1.05f, 0.95f}, {1, 1}}, false);
}

engine::Sequence DOBreatheY(Object* transform) {
    // Only the second number of each pair is used here, because y_only skips the X tweens.
    return Squash(transform, {{1, 1.05f}, {1, 0.95f}, {1, 1}}, true);
}

engine::Sequence DOScale(Object* transform, float start_scale, float middle_scale,
                         float middle_duration, float end_scale, float end_duration) {
    engine::Sequence sequence = engine::Sequence::Create();
    if (!transform) return sequence;
    // The start scale is applied during this call, before the sequence plays, so the object does
    // not show its old size first.
    transform->Rect().SetScaleXY(start_scale, start_scale);
    return sequence.Append(TweenShortcuts::ScaleTo(transform, middle_scale, middle_duration))
        .Append(TweenShortcuts::ScaleTo(transform, end_scale, end_duration))
        .SetTarget(transform->GetHandle());
}

engine::Tween DOLocalBeizer(Object* transform, Vec3 end_value, float duration) {
    if (!transform) return {};
    const Vec2 position = transform->Rect().anchored_position;
    const Vec3 start{position.x, position.y, 0};
    // The z of end_value is dropped: the move stays in the plane of the anchored position.
    const Vec3 end{end_value.x, end_value.y, start.z};
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // A level move keeps this default, since the branch below divides by dy.
    Vec3 side{0, -1, 0};
    if (dy != 0) {
        const Vec3 raw{-dx / dy, 1, 0};
        const float length = std::sqrt(raw.x * raw.x + raw.y * raw.y);
        side = raw * (1.0f / length);
    }
    // The middle control point lies a tenth of the distance from the halfway point: a move from
    // (0, 0) to (200, 0) puts it at (100, -20).
    const Vec3 middle = (start + end) * 0.5f + side * (distance * 0.1f);
    return DOLocalBeizer(transform, {start, middle, end}, duration, nullptr);
}

engine::Tween DOLocalBeizer(Object* transform, std::vector<Vec3> vectors, float duration,
                            std::function<void(Vec3)> callback) {
    if (!transform) return {};
    Handle<Object> handle = transform->GetHandle();
    return engine::Tween::Float(
               0, 1, duration,
               [handle, vectors = std::move(vectors), callback = std::move(callback)](float t) {
                   // The curve is pulled towards the inner control points without reaching them:
                   // for the points (0, 0), (100, -20) and (200, 0) it passes (100, -10) at t 0.5.
                   const Vec3 point = Helpers::MathHelper::Beizer(vectors, t);
                   // The callback receives the point before the object is moved to it, and does
                   // not depend on the handle still being valid.
                   if (callback) callback(point);
                   if (Object* o = handle.Get()) {
                       o->Rect().SetAnchoredPosition({point.x, point.y});
                   }
               })
        .SetEase(engine::Ease::InOutSine)
        .SetTarget(handle);
}

}  // namespace Halcyra::Extensions::TransformExtension
