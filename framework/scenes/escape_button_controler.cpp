#include "framework/scenes/escape_button_controler.h"

#include "engine/core/object.h"
#include "engine/ui/widgets.h"
#include "framework/scenes/base_scene.h"

namespace Halcyra::Helpers {

void EscapeButtonControler::Awake() {
    auto* button = GetObject()->GetComponent<engine::Button>();
    auto* scene = GetObject()->GetComponentInParent<ScenesManager::BaseScene>();
    if (!button || !scene) return;
    engine::Handle<engine::Button> handle = button->GetHandle<engine::Button>();
    scene->OnEscClick = [handle] {
        engine::Button* b = handle.Get();
        // The button's own flag, not its parents': a hidden row's button is
        // off even when the screen is showing.
        if (b && b->GetObject()->ActiveSelf() && b->Interactable()) b->on_click.Invoke();
    };
}

}  // namespace Halcyra::Helpers
