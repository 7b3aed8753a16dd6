/*
 * Drives a rectangular hole through a centre, a width and a height stored in the material.
 * SetTarget measures the target immediately, opens the hole to the screen size and starts a
 * separate tween for each dimension. StartHightLight writes a given rectangle without animating.
 * Touch filtering depends on the stored target handle, not on the hole being drawn.
 */
#include "screens/spotlight/rectangle_tutorial.h"

#include "engine/app/app.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"
#include "screens/spotlight/spotlight_image.h"

namespace {

// The screen in pixels: the UI's when it runs, else the app's.
engine::Vec2 ScreenPixels() {
    if (const engine::UiSystem* ui = engine::UiSystem::Current()) return ui->ScreenSize();
    if (const engine::App* app = engine::App::Current()) return app->ScreenSize();
    // A fixed portrait size, used when neither the UI nor the app is running.
    return {1080, 1920};
}

// The lambdas share ownership of the material, so it outlives the call. The name is held as a
// view, so its characters must stay valid until the tween ends.
engine::Tween TweenFloat(const std::shared_ptr<SpotlightMaterial>& material, std::string_view name,
                         float end, float seconds) {
    return engine::Tween::To<float>(
        [material, name] { return material->GetFloat(name); },
        [material, name](const float& value) { material->SetFloat(name, value); }, end, seconds);
}

}  // namespace

void RectangleTutorial::Awake() {
    Bind(SpotlightShape::Rectangle);
}

void RectangleTutorial::SetTarget(engine::RectTransform* target_rect_transform, bool t,
                                  float localScale) {
    std::shared_ptr<SpotlightMaterial> material = Mat(SpotlightShape::Rectangle).shared_from_this();
    if (!target_rect_transform || !target_rect_transform->Owner()) {
        // A hole without width or height is closed; returning here also leaves the stored touch
        // target unchanged.
        material->SetFloat(SpotlightMaterial::kWidth, 0);
        material->SetFloat(SpotlightMaterial::kHeight, 0);
        return;
    }
    engine::Object* object = target_rect_transform->Owner();
    if (t) target_rect_transform_ = object->GetHandle();
    const engine::Canvas* canvas = canvas_.Get();
    engine::Vec2 corners[4];
    GetWorldCorners(*object, corners);
    // The top edge gives the width and the left edge the height, each measured after conversion to
    // canvas units. A target of 300 by 100 with a localScale of 1.1 ends as a hole of 330 by 110.
    const float width = engine::Vec2::Distance(WordToCanvasPos(canvas, corners[1]),
                                               WordToCanvasPos(canvas, corners[2])) *
                        localScale;
    const float height = engine::Vec2::Distance(WordToCanvasPos(canvas, corners[0]),
                                                WordToCanvasPos(canvas, corners[1])) *
                         localScale;
    // The middle of an upright rectangle, taken on screen and converted afterwards.
    const engine::Vec2 middle{corners[0].x + (corners[3].x - corners[0].x) / 2,
                              corners[0].y + (corners[1].y - corners[0].y) / 2};
    const engine::Vec2 center = WordToCanvasPos(canvas, middle);
    material->SetVector(SpotlightMaterial::kCenter, {center.x, center.y, 0, 0});
    const engine::Vec2 screen = ScreenPixels();
    // Must come before the tweens: they read their starting value from the material, and without
    // this the hole would shrink or grow from its previous size.
    material->SetFloat(SpotlightMaterial::kWidth, screen.x);
    material->SetFloat(SpotlightMaterial::kHeight, screen.y);
    const engine::Handle<engine::Tracked> self = GetHandle<engine::Tracked>();
    TweenFloat(material, SpotlightMaterial::kWidth, width, kTweenSeconds).SetTarget(self);
    TweenFloat(material, SpotlightMaterial::kHeight, height, kTweenSeconds)
        .SetEase(engine::Ease::OutSine)
        .SetTarget(self);
}

// Does not set a touch target. If none was set earlier, the overlay takes touches inside the hole
// too.
void RectangleTutorial::StartHightLight(engine::Vec2 position, engine::Vec2 size) {
    SpotlightMaterial& material = Mat(SpotlightShape::Rectangle);
    material.SetVector(SpotlightMaterial::kCenter, {position.x, position.y, 0, 0});
    material.SetFloat(SpotlightMaterial::kWidth, size.x);
    material.SetFloat(SpotlightMaterial::kHeight, size.y);
}
