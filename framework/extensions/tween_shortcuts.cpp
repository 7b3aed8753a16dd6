/*
 * Builds tweens that carry an object's scale, one axis of its anchored position or a graphic's
 * alpha from the present value to an end value. A null argument gives an empty tween. Otherwise
 * the function captures a handle, not the raw pointer, and hands Tween::To a getter and a setter
 * that both resolve it again at each call, so a destroyed object is neither read nor written. The
 * same handle becomes the tween's target.
 */
#include "framework/extensions/tween_shortcuts.h"

namespace Halcyra::Extensions::TweenShortcuts {

using engine::Handle;
using engine::Object;
using engine::Tween;

Tween ScaleAxisTo(Object* object, Axis axis, float end, float duration) {
    if (!object) return {};
    Handle<Object> handle = object->GetHandle();
    return Tween::To<float>(
               [handle, axis] {
                   Object* o = handle.Get();
                   if (!o) return 0.0f;
                   return axis == Axis::X ? o->Rect().local_scale.x : o->Rect().local_scale.y;
               },
               [handle, axis](const float& v) {
                   if (Object* o = handle.Get()) {
                       // SetScaleXY takes both axes, so the other one is read at this step and
                       // written back. With scale (1, 2), axis X and v = 0.5 the result is (0.5,
                       // 2), and an X and a Y tween can run together without undoing each other.
                       const engine::Vec3 s = o->Rect().local_scale;
                       o->Rect().SetScaleXY(axis == Axis::X ? v : s.x, axis == Axis::X ? s.y : v);
                   }
               },
               end, duration)
        .SetTarget(handle);
}

Tween ScaleTo(Object* object, float end, float duration) {
    if (!object) return {};
    Handle<Object> handle = object->GetHandle();
    // x and y are tweened as a pair, each from its own value: (0.5, 1) going to 1 passes (0.75, 1)
    // at the halfway value, so a stretched object becomes uniform only at the end.
    return Tween::To<engine::Vec2>(
               [handle] {
                   Object* o = handle.Get();
                   return o ? engine::Vec2{o->Rect().local_scale.x, o->Rect().local_scale.y}
                            : engine::Vec2{};
               },
               [handle](const engine::Vec2& v) {
                   if (Object* o = handle.Get()) {
                       o->Rect().SetScaleXY(v.x, v.y);
                   }
               },
               engine::Vec2{end, end}, duration)
        .SetTarget(handle);
}

Tween AnchoredTo(Object* object, Axis axis, float end, float duration) {
    if (!object) return {};
    Handle<Object> handle = object->GetHandle();
    return Tween::To<float>(
               [handle, axis] {
                   Object* o = handle.Get();
                   if (!o) return 0.0f;
                   return axis == Axis::X ? o->Rect().anchored_position.x
                                          : o->Rect().anchored_position.y;
               },
               [handle, axis](const float& v) {
                   if (Object* o = handle.Get()) {
                       if (axis == Axis::X) {
                           o->Rect().SetAnchoredX(v);
                       } else {
                           o->Rect().SetAnchoredY(v);
                       }
                   }
               },
               end, duration)
        .SetTarget(handle);
}

Tween AlphaTo(engine::Graphic* graphic, float end, float duration) {
    if (!graphic) return {};
    Handle<engine::Graphic> handle = graphic->GetHandle<engine::Graphic>();
    return Tween::To<float>(
               [handle] {
                   engine::Graphic* g = handle.Get();
                   return g ? g->color.a : 0.0f;
               },
               [handle](const float& v) {
                   if (engine::Graphic* g = handle.Get()) g->SetColorAlpha(v);
               },
               end, duration)
        .SetTarget(handle);
}

}  // namespace Halcyra::Extensions::TweenShortcuts
