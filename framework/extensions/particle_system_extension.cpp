/*
 * Handles all particle emitters under an object together, either to time the object's destruction
 * or to set their draw order.
 */
#include "framework/extensions/particle_system_extension.h"

#include <algorithm>

#include "engine/tween/tween.h"
#include "engine/ui/particles.h"

namespace Halcyra::Extensions::ParticleSystemExtension {

void DestoryParticleSystem(engine::Object* transform) {
    if (!transform) return;
    const auto emitters = transform->GetComponentsInChildren<engine::ParticleEmitter>(true);
    if (emitters.empty()) return;
    float longest = 0;
    for (const engine::ParticleEmitter* emitter : emitters) {
        if (emitter->looping) return;
        longest = std::max(longest, emitter->duration);
    }
    engine::Handle<engine::Object> handle = transform->GetHandle();
    // Emitters of 1 s and 2 s give a delay of 2.5 s. The callback holds a handle, not the pointer,
    // because other code may destroy the object before then.
    engine::Tween::DelayedCall(longest + 0.5f, [handle] {
        engine::Object::Destroy(handle.Get());
    }).SetTarget(handle);
}

void UpdateSortingOrderLayer(engine::Object* transform, int sortingOrder) {
    if (!transform) return;
    for (engine::ParticleEmitter* emitter :
         transform->GetComponentsInChildren<engine::ParticleEmitter>(true)) {
        emitter->sorting_order = sortingOrder;
    }
}

}  // namespace Halcyra::Extensions::ParticleSystemExtension
