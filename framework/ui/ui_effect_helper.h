#pragma once
// UIEffectHelper: overlay canvases above every screen, one per sorting order,
// created on first request. 32767 is the top overlay (toasts, the loading
// veil); each overlay scales like the screens (1080 x 1920, expand).
#include <cstdint>

#include "engine/core/handle.h"
#include "engine/routine/behaviour.h"
#include "framework/ui/ui_canvas.h"

namespace Halcyra::UI {

class UIEffectHelper : public engine::Behaviour {
public:
    static constexpr std::int16_t kTopOverlay = 32767;

    static UIEffectHelper* Get(std::int16_t orderLayer);
    UIs::UICanvas* Canvas() { return canvas_.Get(); }

private:
    engine::Handle<UIs::UICanvas> canvas_;
};

}  // namespace Halcyra::UI
