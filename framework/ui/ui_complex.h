#pragma once
// Two-state widgets: UIComplex shows its "default" (plain) or "light"
// (selected) object; UIToggle flips a UIComplex with the button on the same
// object; the rating row UIRateStar lights its UIRateStarItem children.
#include <functional>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/routine/behaviour.h"
#include "engine/ui/widgets.h"
#include "framework/ui/ui_types.h"

namespace Halcyra::UI::UIs {

class UIPointerHandler;

class UIComplex : public engine::Behaviour {
public:
    Types::BoolEvent onChanged;
    engine::Handle<engine::Object> DefaultObject;  // from the template
    engine::Handle<engine::Object> LightObject;    // from the template
    bool IsDefault = true;                         // from the template

    // Shows the matching object; raises onChanged only when the value changed.
    void SetState(bool isDefault);

protected:
    void Awake() override;

private:
    void ShowObjects(bool isDefault);
};

class UIToggle : public engine::Behaviour {
public:
    engine::Handle<engine::Button> button;
    engine::Handle<UIComplex> uIComplex;

    // Sets the state; `action` (when given) joins onChanged's listeners,
    // which accumulate over calls.
    void SetState(bool isDefault, std::function<void(bool)> action);
    void UpdateState(bool isDefault);
    // Not interactable, plain look.
    void Disable();

private:
    void Initialize();
    bool initialized_ = false;
};

class UIRateStarItem : public engine::Behaviour {
public:
    engine::Handle<UIPointerHandler> button;
    engine::Handle<UIComplex> uIComplex;

    // Only the first call wires the click to `action`.
    void Initialized(std::function<void()> action);
    void SetState(bool isDefault);

private:
    bool initialized_ = false;
};

class UIRateStar : public engine::Behaviour {
public:
    // Tapping star i lights stars 1..i+1 and reports i + 1.
    void OnStart(std::function<void(int)> action);
    // Lights the first `star` items without reporting.
    void UpdateNumber(int star);

private:
    std::vector<UIRateStarItem*> Items() const;
};

}  // namespace Halcyra::UI::UIs
