#pragma once
// ButtonSound: the "button" sound for a click on its object. A button that
// is not interactable stays silent, so a greyed-out control does not sound
// as if it had done something.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/event_system.h"
#include "engine/ui/widgets.h"

class ButtonSound : public engine::Component, public engine::IPointerClickHandler {
public:
    static constexpr const char* kSoundKey = "button";

    engine::Handle<engine::Button> inner_button;  // on the same object; may be absent

    void OnPointerClick(engine::PointerEventData& data) override;

protected:
    void Awake() override;
};
