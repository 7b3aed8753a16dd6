/*
 * Turns pointer events into the state of buttons, toggles and sliders, and shows that state
 * through tints, sprites, checkmarks and anchors. Selectable keeps the pressed and hovered flags,
 * and its handlers call RefreshState after changing them. Toggles and their group call each other:
 * Apply stores the new state first, then has the group switch the others off. Slider values,
 * whether set by code or by the pointer, pass through Set, which limits the value, moves the
 * visuals and raises the event last.
 */
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace engine {

Graphic* Selectable::TargetGraphic() {
    if (Graphic* g = target_graphic.Get()) return g;
    return GetObject() ? GetObject()->GetComponent<Graphic>() : nullptr;
}

bool Selectable::Interactable() const {
    return interactable_ && GroupStateOf(GetObject()).interactable;
}

// Dropping the press here keeps a control that is disabled in mid-press from showing Pressed once
// it is enabled again.
void Selectable::SetInteractable(bool value) {
    interactable_ = value;
    if (!value) pressed_ = false;
    RefreshState();
}

// The order of the tests is the priority: Disabled hides both flags, and a control that is pressed
// and hovered shows Pressed.
Selectable::State Selectable::CurrentState() const {
    if (!Interactable()) return State::Disabled;
    if (pressed_) return State::Pressed;
    if (hovered_) return State::Highlighted;
    return State::Normal;
}

void Selectable::RefreshState() {
    Graphic* graphic = TargetGraphic();
    if (!graphic) return;
    const State state = CurrentState();
    if (transition == Transition::ColorTint) {
        switch (state) {
            case State::Normal: graphic->SetTransitionTint(colors.normal); break;
            case State::Highlighted: graphic->SetTransitionTint(colors.highlighted); break;
            case State::Pressed: graphic->SetTransitionTint(colors.pressed); break;
            case State::Disabled: graphic->SetTransitionTint(colors.disabled); break;
        }
    } else if (transition == Transition::SpriteSwap) {
        auto* image = dynamic_cast<Image*>(graphic);
        if (!image) return;
        // The normal sprite is saved once, before the first swap; saving it later could store a
        // highlighted or pressed sprite as the normal one.
        if (!have_normal_sprite_) {
            normal_sprite_ = image->sprite;
            have_normal_sprite_ = true;
        }
        std::shared_ptr<const Sprite> pick = normal_sprite_;
        if (state == State::Highlighted && sprites.highlighted) pick = sprites.highlighted;
        if (state == State::Pressed && sprites.pressed) pick = sprites.pressed;
        if (state == State::Disabled && sprites.disabled) pick = sprites.disabled;
        image->SetSprite(pick);
    }
}

void Selectable::OnDisable() {
    pressed_ = false;
    hovered_ = false;
    RefreshState();
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!Interactable()) return;
    pressed_ = true;
    RefreshState();
}

void Selectable::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    RefreshState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    hovered_ = true;
    RefreshState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    hovered_ = false;
    RefreshState();
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !Interactable()) return;
    on_click.Invoke();
}

ToggleGroup* Toggle::Group() const {
    return dynamic_cast<ToggleGroup*>(group_.Get());
}

// Leaves the old group before joining the new one. A toggle that joins while on wins: NotifyOn
// switches the others off.
void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = Group()) old->Unregister(this);
    group_ = group ? Handle<Component>(group) : Handle<Component>();
    if (group) {
        group->Register(this);
        if (is_on_) group->NotifyOn(this);
    }
}

void Toggle::OnDestroy() {
    if (ToggleGroup* group = Group()) group->Unregister(this);
}

// Refuses to switch off the only active toggle of a group that needs one, leaving state and event
// untouched. notify silences just this toggle's event; others switched off through NotifyOn still
// raise theirs.
void Toggle::Apply(bool on, bool notify) {
    ToggleGroup* group = Group();
    // The last toggle of a group that may not be empty stays on.
    if (!on && is_on_ && group && !group->allow_switch_off && group->ActiveToggles().size() <= 1) {
        return;
    }
    const bool changed = on != is_on_;
    is_on_ = on;
    if (Graphic* mark = checkmark.Get()) mark->SetEnabled(on);
    if (on && group) group->NotifyOn(this);
    if (changed && notify) on_value_changed.Invoke(on);
}

void Toggle::SetIsOn(bool on) {
    Apply(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Apply(on, false);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !Interactable()) return;
    SetIsOn(!is_on_);
}

void ToggleGroup::Register(Toggle* toggle) {
    Unregister(toggle);
    toggles_.push_back(Handle<Component>(toggle));
}

void ToggleGroup::Unregister(Toggle* toggle) {
    std::erase_if(toggles_,
                  [&](const Handle<Component>& h) { return !h.Get() || h.Get() == toggle; });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (const auto& h : toggles_) {
        if (auto* t = dynamic_cast<Toggle*>(h.Get()); t && t->IsOn()) on.push_back(t);
    }
    return on;
}

// Walks a copy of the list, since a listener may change group membership while its event runs.
// Writes is_on_ directly, which bypasses Apply and its rule about the last toggle.
void ToggleGroup::NotifyOn(Toggle* toggle) {
    for (const auto& h : std::vector<Handle<Component>>(toggles_)) {
        auto* t = dynamic_cast<Toggle*>(h.Get());
        if (t && t != toggle && t->IsOn()) {
            t->is_on_ = false;
            if (Graphic* mark = t->checkmark.Get()) mark->SetEnabled(false);
            t->on_value_changed.Invoke(false);
        }
    }
}

// Lifts the group's rule for the loop, as Apply would otherwise refuse to switch off the last
// active toggle, then restores it.
void ToggleGroup::SetAllTogglesOff() {
    const bool allow = allow_switch_off;
    allow_switch_off = true;
    for (Toggle* t : ActiveToggles()) t->SetIsOn(false);
    allow_switch_off = allow;
}

// Also works for a range that runs downwards: min 10, max 0 and value 4 give -6 / -10 = 0.6. Equal
// limits give 0 instead of a division by zero.
float Slider::NormalizedValue() const {
    if (max_value == min_value) return 0;
    return std::clamp((value_ - min_value) / (max_value - min_value), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(min_value + (max_value - min_value) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::SetValue(float value) {
    Set(value, true);
}
void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

// std::clamp needs ordered limits, hence lo and hi; NaN and infinity become lo. The visuals are
// refreshed even when the value stays the same, as the limits may have changed.
void Slider::Set(float value, bool notify) {
    const float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
    float v = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
    if (whole_numbers) v = std::round(v);
    const bool changed = v != value_;
    value_ = v;
    UpdateVisuals();
    if (changed && notify) on_value_changed.Invoke(v);
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    const bool horizontal =
        direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const bool reversed =
        direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // The fill spans from the start edge to the value: t = 0.25 gives anchors 0 to 0.25 along the
    // axis, or 0.75 to 1 when reversed.
    if (Object* fill = fill_rect.Get()) {
        RectTransform& r = fill->Rect();
        Vec2 lo{0, 0}, hi{1, 1};
        if (horizontal) {
            if (reversed)
                lo.x = 1 - t;
            else
                hi.x = t;
        } else {
            if (reversed)
                lo.y = 1 - t;
            else
                hi.y = t;
        }
        r.SetAnchors(lo, hi);
    }
    if (Object* handle = handle_rect.Get()) {
        RectTransform& r = handle->Rect();
        const float at = reversed ? 1 - t : t;
        // Both anchors meet at the value along the slider's axis; those across it keep their
        // setting.
        Vec2 lo = r.anchor_min, hi = r.anchor_max;
        if (horizontal) {
            lo.x = hi.x = at;
        } else {
            lo.y = hi.y = at;
        }
        r.SetAnchors(lo, hi);
    }
}

// Maps the pointer into the slider's own rectangle. With r.x = -50, width 200 and local.x = 0, t
// is 50 / 200 = 0.25, or 0.75 when reversed. A matrix without an inverse leaves the value alone.
void Slider::SetFromPointer(Vec2 screen) {
    const Matrix m = UiSystem::ScreenMatrixOf(GetObject());
    if (!m.IsInvertible()) return;
    const Vec2 local = m.Inverse().TransformPoint(screen);
    const engine::Rect r = Rect().LocalRect();
    const bool horizontal =
        direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const bool reversed =
        direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    float t = horizontal ? (r.width > 0 ? (local.x - r.x) / r.width : 0)
                         : (r.height > 0 ? (local.y - r.y) / r.height : 0);
    if (reversed) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (Interactable()) SetFromPointer(data.position);
}

void Slider::OnDrag(PointerEventData& data) {
    if (Interactable()) SetFromPointer(data.position);
}

}  // namespace engine
