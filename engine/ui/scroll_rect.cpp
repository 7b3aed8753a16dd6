/*
 * Moves a content object behind a view by drag, wheel and coasting, and reports the scroll
 * position when it changes. Bounds brings the content into the view's local space and Offset turns
 * that into the correction needed to cover the view again; dragging, clamping and the spring all
 * build on these two. The pointer handlers set the position directly, while Tick, run late in each
 * frame, springs or coasts when no drag is on and measures velocity during one.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_clock.h"
#include "engine/core/object.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Pull beyond the edge feels heavier the further it goes.
float RubberDelta(float over, float view_size) {
    // The result approaches view_size but never reaches it: a pull of 100 in a view of 200 gives
    // about 43.
    if (view_size <= 0) return 0;
    return (1 - 1 / (std::fabs(over) * 0.55f / view_size + 1)) * view_size *
           (over < 0 ? -1.0f : 1.0f);
}

// Critically damped spring towards `target` (the standard closed form).
float SmoothDamp(float current, float target, float& velocity, float smooth_time, float dt) {
    // The floor avoids dividing by zero. The caller must pass dt above zero, because the snap
    // below divides by it.
    smooth_time = std::max(0.0001f, smooth_time);
    const float omega = 2 / smooth_time;
    const float x = omega * dt;
    const float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // If the step would pass the target, it lands exactly on it and the velocity becomes zero, so
    // the spring can't oscillate.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = (out - target) / dt;
    }
    return out;
}

}  // namespace

Object* ScrollRect::ViewObject() {
    if (Object* v = viewport.Get()) return v;
    return GetObject();
}

// Returns false, with both outputs untouched, when there is no content to measure.
bool ScrollRect::Bounds(engine::Rect& content_bounds, engine::Rect& view_bounds) {
    Object* c = content.Get();
    Object* v = ViewObject();
    if (!c || !v) return false;
    view_bounds = v->Rect().LocalRect();
    // Goes from content to screen and back into the view, so the two need not be parent and child.
    const Matrix to_view = UiSystem::ScreenMatrixOf(v).Inverse() * UiSystem::ScreenMatrixOf(c);
    const engine::Rect r = c->Rect().LocalRect();
    // Starts inside out so the first corner sets both ends. All four corners are mapped because a
    // rotated content's extremes can come from any of them.
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (Vec2 p : {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y}, Vec2{r.x, r.y + r.height},
                   Vec2{r.x + r.width, r.y + r.height}}) {
        const Vec2 q = to_view.TransformPoint(p);
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
    // Content smaller than the view behaves as if it filled the view,
    // pinned by its pivot (a top-pivoted list stays at the top).
    const Vec2 pivot = c->Rect().pivot;
    for (int axis = 0; axis < 2; ++axis) {
        float& clo = axis == 0 ? lo.x : lo.y;
        float& chi = axis == 0 ? hi.x : hi.y;
        const float view = axis == 0 ? view_bounds.width : view_bounds.height;
        const float size = chi - clo;
        if (size < view) {
            const float p = axis == 0 ? pivot.x : pivot.y;
            // Content 60 high in a view of 100 with pivot y 1 gets all 40 missing units at the
            // bottom; with a centred pivot it gets 20 at each end.
            const float diff = view - size;
            clo -= diff * p;
            chi += diff * (1 - p);
        }
    }
    content_bounds = engine::Rect::FromMinMax(lo, hi);
    return true;
}

// Returns what must be added after moving by delta so that the content covers the view again, or
// zero if it still does. With the view at 0 to 100 and the content at 0 to 300, a delta of +20
// opens a gap on the left and gives -20. The small tolerance stops rounding errors from counting
// as a gap.
Vec2 ScrollRect::Offset(Vec2 delta) {
    Vec2 offset;
    if (movement_type == MovementType::Unrestricted) return offset;
    engine::Rect cb, vb;
    if (!Bounds(cb, vb)) return offset;
    if (horizontal) {
        const float min_off = vb.x - (cb.x + delta.x);
        const float max_off = vb.Max().x - (cb.Max().x + delta.x);
        if (min_off < -0.001f)
            offset.x = min_off;
        else if (max_off > 0.001f)
            offset.x = max_off;
    }
    if (vertical) {
        const float min_off = vb.y - (cb.y + delta.y);
        const float max_off = vb.Max().y - (cb.Max().y + delta.y);
        if (max_off > 0.001f)
            offset.y = max_off;
        else if (min_off < -0.001f)
            offset.y = min_off;
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vec2 position) {
    Object* c = content.Get();
    if (!c) return;
    // An axis that isn't scrollable keeps its current value, so callers can pass a full position.
    Vec2 p = c->Rect().anchored_position;
    if (horizontal) p.x = position.x;
    if (vertical) p.y = position.y;
    c->Rect().SetAnchoredPosition(p);
}

// Transforms a vector, so only scale and rotation count and the view's position doesn't. A view
// that can't be inverted, such as one scaled to zero, gives no movement.
Vec2 ScrollRect::ScreenToViewVector(Vec2 screen_delta) {
    const Matrix m = UiSystem::ScreenMatrixOf(ViewObject());
    return m.IsInvertible() ? m.Inverse().TransformVector(screen_delta) : Vec2{};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    // Pressing stops coasting content at once, before any drag has begun.
    velocity_ = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    Object* c = content.Get();
    if (!c || !IsActiveAndEnabled()) return;
    dragging_ = true;
    drag_start_content_ = c->Rect().anchored_position;
    const Matrix m = UiSystem::ScreenMatrixOf(ViewObject());
    // From the press, not from where the threshold was crossed, so the
    // content stays under the finger.
    drag_start_pointer_ = m.Inverse().TransformPoint(data.press_position);
}

void ScrollRect::OnDrag(PointerEventData& data) {
    Object* c = content.Get();
    if (!dragging_ || !c) return;
    const Matrix m = UiSystem::ScreenMatrixOf(ViewObject());
    const Vec2 pointer = m.Inverse().TransformPoint(data.position);
    // Always computed from the stored start and not added up step by step, so the content meets
    // the finger again after being held at an edge.
    Vec2 position = drag_start_content_ + (pointer - drag_start_pointer_);
    const Vec2 now = c->Rect().anchored_position;
    // Bounds measures the content where it is now, so Offset needs the change from the current
    // position, not from the start of the drag.
    const Vec2 offset = Offset(position - now);
    position += offset;
    // Past the edge an elastic view follows the finger less and less.
    if (movement_type == MovementType::Elastic) {
        engine::Rect cb, vb;
        if (Bounds(cb, vb)) {
            // The full correction has already put the content on the edge; this gives back a
            // damped part of the pull. For an offset of -100 in a view of 200, subtracting about
            // -43 leaves the content 43 past the edge.
            if (offset.x != 0) position.x -= RubberDelta(offset.x, vb.width);
            if (offset.y != 0) position.y -= RubberDelta(offset.y, vb.height);
        }
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // The velocity is left as it is, and Tick coasts on with it when inertia is on.
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
    Object* c = content.Get();
    if (!c) return;
    Vec2 delta = data.scroll_delta * scroll_sensitivity;
    // A view that scrolls one way takes the stronger wheel axis, so a sideways wheel of (3, 1)
    // scrolls a vertical list by 3.
    if (vertical && !horizontal)
        delta = {0, std::fabs(delta.x) > std::fabs(delta.y) ? delta.x : delta.y};
    if (horizontal && !vertical)
        delta = {std::fabs(delta.y) > std::fabs(delta.x) ? delta.y : delta.x, 0};
    // Wheel up (positive y) shows what is above: the content moves down.
    Vec2 position = c->Rect().anchored_position + Vec2{-delta.x, -delta.y};
    // Only the clamped mode corrects here; an elastic view may pass the edge and is pulled back by
    // the spring in Tick.
    if (movement_type == MovementType::Clamped)
        position += Offset(position - c->Rect().anchored_position);
    SetContentPosition(position);
}

void ScrollRect::LateUpdate() {
    Tick(FrameClock::Get().unscaled_delta);
}

void ScrollRect::Tick(float dt) {
    Object* c = content.Get();
    if (!c) return;
    // Everything that divides by dt sits inside this test, while the change report below runs even
    // on a zero step.
    if (dt > 0) {
        const Vec2 offset = Offset({0, 0});
        Vec2 position = c->Rect().anchored_position;
        if (!dragging_ &&
            (offset.x != 0 || offset.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
            for (int axis = 0; axis < 2; ++axis) {
                float& p = axis == 0 ? position.x : position.y;
                float& v = axis == 0 ? velocity_.x : velocity_.y;
                const float off = axis == 0 ? offset.x : offset.y;
                if (movement_type == MovementType::Elastic && off != 0) {
                    // The target p + off is the edge itself. The spring works whether or not
                    // inertia is on, and takes over any velocity left from the drag.
                    p = SmoothDamp(p, p + off, v, elasticity, dt);
                    if (std::fabs(v) < 1) v = 0;
                } else if (inertia) {
                    // Raising the rate to dt makes the slowdown independent of the frame rate: a
                    // rate of 0.25 leaves half the speed after 0.5 s. Speeds under 1 unit per
                    // second are cut so the content comes to rest.
                    v *= std::pow(deceleration_rate, dt);
                    if (std::fabs(v) < 1) v = 0;
                    p += v * dt;
                } else {
                    v = 0;
                }
            }
            if (movement_type == MovementType::Clamped) {
                const Vec2 fix = Offset(position - c->Rect().anchored_position);
                position += fix;
            }
            SetContentPosition(position);
        }
        if (dragging_ && inertia && have_prev_) {
            const Vec2 now = (position - prev_position_) / dt;
            // Smooths the speed over several frames so one uneven frame doesn't decide the throw.
            // A step of 0.02 s weighs the new speed at 0.2; from 0.1 s on it replaces the old one.
            velocity_ = Lerp(velocity_, now, std::min(1.0f, dt * 10));
        }
        // Stored on every positive step, dragging or not, so the first measured frame of a drag
        // compares with a recent position.
        prev_position_ = c->Rect().anchored_position;
        have_prev_ = true;
    }
    const Vec2 normalized = NormalizedPosition();
    if (normalized != last_reported_) {
        // Stored before the callback, so a listener that scrolls again has its change reported by
        // the next Tick.
        last_reported_ = normalized;
        on_value_changed.Invoke(normalized);
    }
}

Vec2 ScrollRect::NormalizedPosition() {
    engine::Rect cb, vb;
    if (!Bounds(cb, vb)) return {0, 0};
    Vec2 n;
    const float free_x = cb.width - vb.width;
    const float free_y = cb.height - vb.height;
    // Zero means the left or bottom edges meet, one the right or top edges. Content 300 wide
    // starting at -50 in a view of 100 gives 50 / 200 = 0.25. The result isn't clamped, so an
    // elastic pull can go below 0 or above 1.
    n.x = free_x > 0.001f ? (vb.x - cb.x) / free_x : 0;
    n.y = free_y > 0.001f ? (vb.y - cb.y) / free_y : 0;
    return n;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    Object* c = content.Get();
    engine::Rect cb, vb;
    if (!c || !Bounds(cb, vb)) return;
    Vec2 p = c->Rect().anchored_position;
    const float free_x = cb.width - vb.width;
    const float free_y = cb.height - vb.height;
    if (horizontal && free_x > 0)
        p.x += (vb.x - cb.x) - std::clamp(position.x, 0.0f, 1.0f) * free_x;
    if (vertical && free_y > 0) p.y += (vb.y - cb.y) - std::clamp(position.y, 0.0f, 1.0f) * free_y;
    c->Rect().SetAnchoredPosition(p);
    // Without this, leftover coasting would carry the content away from the position just set.
    velocity_ = {0, 0};
}

}  // namespace engine
