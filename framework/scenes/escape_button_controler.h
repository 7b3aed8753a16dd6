#pragma once
// EscapeButtonControler: put on a button of a screen template, it makes the
// back key press that button while the screen is on top. The button counts
// only when its own object is active and it is interactable; otherwise the
// key is still taken by the stack and nothing happens.
#include "engine/core/component.h"

namespace Halcyra::Helpers {

class EscapeButtonControler : public engine::Component {
protected:
    void Awake() override;
};

}  // namespace Halcyra::Helpers
