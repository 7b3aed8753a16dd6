#pragma once
// ScrollRect: drags and scrolls its content inside a viewport.
//
// The content must be a direct child of the viewport (or of the scroll
// rect's own object when no viewport is set). Movement is clamped, elastic
// (pulled back by a damped spring over `elasticity` seconds) or
// unrestricted; after a drag the content coasts with its last velocity,
// decaying by deceleration_rate per second. Normalized positions run 0..1:
// 0 left / bottom, 1 right / top. Time steps use the unscaled frame delta.

#include "engine/base/event.h"
#include "engine/core/handle.h"
#include "engine/ui/event_system.h"

namespace engine {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Handle<Object> content;
    Handle<Object> viewport;  // null: this object
    bool horizontal = true;
    bool vertical = true;
    MovementType movement_type = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float deceleration_rate = 0.135f;
    float scroll_sensitivity = 1;
    Event<Vec2> on_value_changed;  // the normalized position

    Vec2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {0, 0}; }
    Vec2 NormalizedPosition();
    void SetNormalizedPosition(Vec2 position);
    float HorizontalNormalizedPosition() { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x) {
        SetNormalizedPosition({x, NormalizedPosition().y});
    }
    void SetVerticalNormalizedPosition(float y) {
        SetNormalizedPosition({NormalizedPosition().x, y});
    }
    bool IsDragging() const { return dragging_; }

    // One step of elasticity and inertia; LateUpdate calls it every frame.
    void Tick(float dt);

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

protected:
    void LateUpdate() override;

private:
    Object* ViewObject();
    // Content and view bounds in the viewport's space.
    bool Bounds(engine::Rect& content_bounds, engine::Rect& view_bounds);
    Vec2 Offset(Vec2 delta);
    void SetContentPosition(Vec2 position);
    Vec2 ScreenToViewVector(Vec2 screen_delta);

    bool dragging_ = false;
    Vec2 velocity_;
    Vec2 drag_start_content_;
    Vec2 drag_start_pointer_;  // in view space
    Vec2 prev_position_;
    bool have_prev_ = false;
    Vec2 last_reported_{-1, -1};
};

}  // namespace engine
