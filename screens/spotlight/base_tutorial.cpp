/*
 * Shared geometry and binding for the spotlight overlays. Points go from an object's local
 * rectangle to the screen through its screen matrix, and back through the inverse, which serves
 * both placing the hole and filtering touches. Bind finds the canvas and shares the image's
 * material, and Mat repeats that lookup before handing the material out.
 */
#include "screens/spotlight/base_tutorial.h"

#include "engine/base/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "screens/spotlight/spotlight_image.h"

void BaseTutorial::GetWorldCorners(const engine::Object& object, engine::Vec2 corners[4]) {
    const engine::Matrix m = engine::UiSystem::ScreenMatrixOf(&object);
    const engine::Rect r = object.Rect().LocalRect();
    corners[0] = m.TransformPoint(r.Min());
    corners[1] = m.TransformPoint({r.x, r.y + r.height});
    corners[2] = m.TransformPoint(r.Max());
    corners[3] = m.TransformPoint({r.x + r.width, r.y});
}

engine::Vec2 BaseTutorial::WordToCanvasPos(const engine::Canvas* canvas, engine::Vec2 world) {
    if (!canvas) return world;
    const engine::Matrix m = engine::UiSystem::ScreenMatrixOf(canvas->GetObject());
    // A matrix flattened by a zero scale has no inverse, so the point comes back unconverted.
    if (!m.IsInvertible()) return world;
    return m.Inverse().TransformPoint(world);
}

bool BaseTutorial::TakesTouch(const engine::Handle<engine::Object>& target, engine::Vec2 sp) {
    const engine::Object* object = target.Get();
    // With no usable target the overlay blocks everything rather than letting touches reach the
    // screen below.
    if (!object || object->IsDestroying() || !object->ActiveInHierarchy()) return true;
    const engine::Matrix m = engine::UiSystem::ScreenMatrixOf(object);
    if (!m.IsInvertible()) return true;
    // Testing in the target's own units keeps the answer right for a scaled or rotated control,
    // where a box drawn around its screen corners would be too large.
    return !object->Rect().LocalRect().Contains(m.Inverse().TransformPoint(sp));
}

void BaseTutorial::Bind(SpotlightShape shape) {
    if (!canvas_.Get()) {
        if (engine::Canvas* canvas = GetObject()->GetComponentInParent<engine::Canvas>()) {
            canvas_ = canvas->GetHandle<engine::Canvas>();
        }
    }
    if (!material_) {
        if (SpotlightImage* image = GetObject()->GetComponent<SpotlightImage>()) {
            image->shape = shape;
            engine::SceneChanges::Mark();
            // Shared, not copied: values the overlay writes later land in the material the image
            // holds.
            material_ = image->material;
        }
    }
}

SpotlightMaterial& BaseTutorial::Mat(SpotlightShape shape) {
    Bind(shape);
    if (!material_) {
        engine::Log::Warning("Spotlight overlay '" + GetObject()->Name() +
                             "' has no SpotlightImage; its hole is not drawn");
        material_ = std::make_shared<SpotlightMaterial>();
    }
    return *material_;
}
