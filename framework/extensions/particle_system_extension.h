#pragma once
#include "engine/core/object.h"

namespace Halcyra::Extensions::ParticleSystemExtension {

// Destroys a one-shot effect once its longest emitter has finished, plus
// 0.5 s for the last particles. An effect with no emitter or with a looping
// one is left alone: it has no end to wait for.
void DestoryParticleSystem(engine::Object* transform);
// Every emitter below, inactive ones included, draws at that sorting order.
void UpdateSortingOrderLayer(engine::Object* transform, int sortingOrder);

}  // namespace Halcyra::Extensions::ParticleSystemExtension
