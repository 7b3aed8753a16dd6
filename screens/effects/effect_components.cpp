/*
 * Makes the two effect components available to templates; finding the first name is taken to mean
 * that both are registered, so a repeated call changes nothing.
 */
#include "screens/effects/effect_components.h"

#include "engine/templates/component_registry.h"
#include "screens/effects/my_delay_helper.h"
#include "screens/effects/my_effect_helper.h"

void RegisterEffectComponents() {
    engine::ComponentRegistry& r = engine::ComponentRegistry::Global();
    if (r.Has("MyEffectHelper")) return;
    r.Register<MyEffectHelper>("MyEffectHelper", {});
    r.Register<MyDelayHelper>("MyDelayHelper", {});
}
