#pragma once
// Spotlight overlays: the screen dimmed except for a hole around one target
// control, with touches let through only inside that control.
//
// An overlay object carries a SpotlightImage (the dimming, drawn around the
// hole described by its SpotlightMaterial) and one overlay behaviour, which
// works out the hole from the target's corners and animates it:
// CircleTutorial (a circle that closes in on the target) or
// RectangleTutorial (a rectangle shrinking from the whole screen to the
// target). The image asks the behaviour about every touch on it
// (IsRaycastLocationValid), so a touch inside the target falls through to
// the control below and every other touch is swallowed.
//
// Positions: "world" points are screen pixels (y up); the hole lives in the
// local units of the canvas above the overlay. Targets are held by handle:
// a target that is destroyed or deactivated stops letting touches through.
//
// Main thread only.

#include <memory>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/routine/behaviour.h"
#include "engine/ui/canvas.h"

class SpotlightMaterial;
enum class SpotlightShape;

class BaseTutorial : public engine::Behaviour {
public:
    // Points the hole at `target`; with `t` the target also becomes the one
    // touches pass through to. `localScale` scales the hole's size. A null
    // target closes the hole.
    virtual void SetTarget(engine::RectTransform* target, bool t, float localScale) {
        (void)target;
        (void)t;
        (void)localScale;
    }
    // Shows a hole of `size` at `position` (canvas units) without a target.
    virtual void StartHightLight(engine::Vec2 position, engine::Vec2 size) {
        (void)position;
        (void)size;
    }
    // True when the overlay takes the touch at screen point `sp`; false lets
    // it through to whatever lies below.
    virtual bool IsRaycastLocationValid(engine::Vec2 sp) const {
        (void)sp;
        return true;
    }

    // The four screen corners of a rect: 0 bottom-left, 1 top-left,
    // 2 top-right, 3 bottom-right.
    static void GetWorldCorners(const engine::Object& object, engine::Vec2 corners[4]);
    // A screen point in the local units of the canvas's rectangle (the
    // point itself when there is no canvas).
    static engine::Vec2 WordToCanvasPos(const engine::Canvas* canvas, engine::Vec2 world);

protected:
    // Finds the canvas above and the material of the SpotlightImage on this
    // object (giving the image this overlay's shape). Called on creation and
    // again while either is missing, so the image may be added after us.
    void Bind(SpotlightShape shape);
    // The bound material; without a SpotlightImage a private one (logged),
    // so the overlay's state still works out though nothing draws it.
    SpotlightMaterial& Mat(SpotlightShape shape);
    std::shared_ptr<SpotlightMaterial> material_;
    engine::Handle<engine::Canvas> canvas_;

    // The shared touch filter: every touch is taken unless the target is
    // alive and active and the point lies inside its rectangle.
    static bool TakesTouch(const engine::Handle<engine::Object>& target, engine::Vec2 sp);
};
