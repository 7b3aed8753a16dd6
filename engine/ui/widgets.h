#pragma once
// Interactive controls: Button, Toggle with ToggleGroup, and Slider, all
// built on Selectable, which owns the interactable flag and the visual
// transition between normal, highlighted, pressed and disabled looks.
//
// A control is interactable only when its own flag is set and every canvas
// group above it allows interaction. Events are raised after the control's
// state is final.

#include <memory>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/core/handle.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class Transition { None, ColorTint, SpriteSwap };

struct ColorBlock {
    Color normal = Color::White();
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

struct SpriteState {
    std::shared_ptr<const Sprite> highlighted, pressed, disabled;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState sprites;
    // Defaults to the graphic on the same object when not set.
    Handle<Graphic> target_graphic;

    bool Interactable() const;
    void SetInteractable(bool value);
    bool InteractableSelf() const { return interactable_; }
    State CurrentState() const;
    // Re-applies the look (after changing interactable in a canvas group).
    void RefreshState();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

protected:
    void OnEnable() override { RefreshState(); }
    void OnDisable() override;
    void LateUpdate() override { RefreshState(); }
    Graphic* TargetGraphic();

private:
    bool interactable_ = true;
    bool pressed_ = false;
    bool hovered_ = false;
    std::shared_ptr<const Sprite> normal_sprite_;
    bool have_normal_sprite_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> on_click;
    void OnPointerClick(PointerEventData& data) override;
    // What a click does, for code paths that act without a pointer.
    void Press();
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    // Shown while on; hidden while off.
    Handle<Graphic> checkmark;
    Event<bool> on_value_changed;

    bool IsOn() const { return is_on_; }
    void SetIsOn(bool on);
    // Without raising the event (restoring saved settings).
    void SetIsOnWithoutNotify(bool on);
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const;
    void OnPointerClick(PointerEventData& data) override;

protected:
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void Apply(bool on, bool notify);
    bool is_on_ = true;
    Handle<Component> group_;
};

// At most one toggle of the group is on (exactly one unless allow_switch_off).
class ToggleGroup : public Component {
public:
    bool allow_switch_off = false;
    std::vector<Toggle*> ActiveToggles() const;
    bool AnyTogglesOn() const { return !ActiveToggles().empty(); }
    void SetAllTogglesOff();

private:
    friend class Toggle;
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);
    void NotifyOn(Toggle* toggle);
    std::vector<Handle<Component>> toggles_;
};

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Direction direction = Direction::LeftToRight;
    float min_value = 0, max_value = 1;
    bool whole_numbers = false;
    Handle<Object> fill_rect;    // stretched from the start to the value
    Handle<Object> handle_rect;  // placed at the value
    Event<float> on_value_changed;

    float Value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override { (void)data; }

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void SetFromPointer(Vec2 screen);
    float value_ = 0;
};

}  // namespace engine
