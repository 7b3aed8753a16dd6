#pragma once
// Tweens of the values screens animate most: scale, anchored position and
// graphic alpha. Each holds its object by handle and has it as its target, so
// it ends silently when the object is destroyed mid-animation.
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"

namespace Halcyra::Extensions::TweenShortcuts {

enum class Axis { X, Y };

engine::Tween ScaleAxisTo(engine::Object* object, Axis axis, float end, float duration);
// Uniform scale (x and y) to `end`.
engine::Tween ScaleTo(engine::Object* object, float end, float duration);
engine::Tween AnchoredTo(engine::Object* object, Axis axis, float end, float duration);
engine::Tween AlphaTo(engine::Graphic* graphic, float end, float duration);

}  // namespace Halcyra::Extensions::TweenShortcuts
