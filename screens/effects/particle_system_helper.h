#pragma once
// ParticleSystemHelper: effects made from named templates, drawn at a given
// sorting order, that destroy themselves once their particles are done
// (0.5 s after the longest emitter; never for looping or particle-less ones).
//
// UpdateLayer lifts an object onto a canvas layer of its own (a card being
// moved or collected draws above everything); the timed form drops the layer
// again after a while. The timer is a tween whose id is the object's
// instance id, so a second request on the same object replaces the first
// timer instead of cutting the new lift short.
//
// A missing template logs "asset <name> no find!" and gives null; callers go
// on without the effect.
#include <cstdint>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"

class ParticleSystemHelper {
public:
    static engine::Object* Instantiate(std::string_view name, engine::Object* parent,
                                       std::int16_t sortingOrder);
    // Made at the root, then moved under `parent` keeping its world placement
    // and put at the world `position`.
    static engine::Object* Instantiate(std::string_view name, engine::Object* parent,
                                       engine::Vec3 position, std::int16_t sortingOrder);

    static void UpdateLayer(engine::Object* object, std::int16_t sortingOrder);
    static void UpdateLayer(engine::Object* object, float duation, std::int16_t sortingOrder);
    static void DestroyLayer(engine::Object* object);
};
