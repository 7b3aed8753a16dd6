/*
 * Animates a round hole through one material value, kSilder, which is its radius. SetTarget opens
 * the hole wide and schedules CloseIn, which measures the target, sets diameter_ as the goal and
 * current_ as the starting radius, and starts a tween. Update meanwhile moves current_ towards
 * diameter_ and writes it to the same value. StartHightLight skips the measuring and tweens
 * straight to a given size.
 */
#include "screens/spotlight/circle_tutorial.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/app/time.h"
#include "engine/tween/tween.h"
#include "screens/spotlight/spotlight_image.h"

// The velocity is read and written back, so the caller must keep it between steps. With
// smooth_time 0.2 and a step of 0.02, omega is 10, x is 0.2 and decay about 0.819; going from 100
// to 0 at rest, temp is 20, the result about 98.3 and the velocity about -164.
float CircleTutorial::SmoothDamp(float current, float target, float& velocity, float smooth_time,
                                 float delta_time) {
    // Written as a negation so that NaN is refused along with zero and negative steps; the
    // division by delta_time further down relies on it.
    if (!(delta_time > 0)) return current;
    smooth_time = std::max(0.0001f, smooth_time);
    const float omega = 2.0f / smooth_time;
    const float x = omega * delta_time;
    // A close fit of exp(-x) that stays stable for large steps.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * delta_time;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        // The output was just set to the target, so this yields zero and the next step starts at
        // rest.
        velocity = (output - target) / delta_time;
    }
    return output;
}

bool CircleTutorial::Approximately(float a, float b) {
    // The floor matters at zero: for two zeros the relative part is 0, and the strict comparison
    // below would call them different.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     std::numeric_limits<float>::denorm_min() * 8.0f);
    return std::fabs(b - a) < tolerance;
}

void CircleTutorial::Awake() {
    Bind(SpotlightShape::Circle);
}

void CircleTutorial::Update() {
    const float next =
        SmoothDamp(current_, diameter_, y_velocity_, kSmoothTime, engine::Time::DeltaTime());
    // Compares with the previous radius, not the goal, so writing stops once a step becomes
    // negligible. Before the first measurement both radii are 0, and the material is left as
    // SetTarget or StartHightLight set it.
    if (Approximately(next, current_)) return;
    current_ = next;
    Mat(SpotlightShape::Circle).SetFloat(SpotlightMaterial::kSilder, current_);
}

void CircleTutorial::SetTarget(engine::RectTransform* target_rect_transform, bool t,
                               float localScale) {
    SpotlightMaterial& material = Mat(SpotlightShape::Circle);
    if (!target_rect_transform || !target_rect_transform->Owner()) {
        material.SetFloat(SpotlightMaterial::kSilder, 0);
        return;
    }
    const engine::Handle<engine::Object> target = target_rect_transform->Owner()->GetHandle();
    // Without `t` an earlier touch target stays in force while the hole moves elsewhere.
    if (t) target_ = target;
    material.SetFloat(SpotlightMaterial::kSilder, kOpenRadius);
    // Both the overlay and the target may be destroyed during the delay, so the callback holds
    // handles and resolves them when it runs.
    const engine::Handle<CircleTutorial> self = GetHandle<CircleTutorial>();
    engine::Sequence::Create()
        .AppendInterval(kMeasureDelay)
        .AppendCallback([self, target, localScale] {
            if (CircleTutorial* overlay = self.Get()) overlay->CloseIn(target, localScale);
        })
        .SetTarget(GetHandle<engine::Tracked>());
}

void CircleTutorial::CloseIn(const engine::Handle<engine::Object>& target, float local_scale) {
    const engine::Object* object = target.Get();
    if (!object) return;  // gone during the delay: the hole stays open
    const engine::Canvas* canvas = canvas_.Get();
    GetWorldCorners(*object, corners_);
    // Corners 0 and 2 are opposite, so a target of 300 by 400 canvas units has a diagonal of 500
    // and gives 250, or 300 with a local_scale of 1.2.
    diameter_ = engine::Vec2::Distance(WordToCanvasPos(canvas, corners_[0]),
                                       WordToCanvasPos(canvas, corners_[2])) /
                2.0f * local_scale;
    // Half the bottom edge across and half the left edge up: the middle of an upright rectangle.
    const engine::Vec2 middle{corners_[0].x + (corners_[3].x - corners_[0].x) / 2,
                              corners_[0].y + (corners_[1].y - corners_[0].y) / 2};
    const engine::Vec2 center = WordToCanvasPos(canvas, middle);
    std::shared_ptr<SpotlightMaterial> material = Mat(SpotlightShape::Circle).shared_from_this();
    material->SetVector(SpotlightMaterial::kCenter, {center.x, center.y, 0, 0});
    if (canvas) {
        // Reuses corners_ for the canvas, so the target's radius and middle must be worked out
        // before this.
        GetWorldCorners(*canvas->GetObject(), corners_);
        for (const engine::Vec2& corner : corners_) {
            // Takes the farthest corner so that the circle covers the whole canvas. With corners
            // at ±540 and ±960 and the centre at 0, 0 this gives about 1101; a larger current_ is
            // kept.
            current_ =
                std::max(current_, engine::Vec2::Distance(WordToCanvasPos(canvas, corner), center));
        }
    }
    engine::Tween::To<float>(
        [material] { return material->GetFloat(SpotlightMaterial::kSilder); },
        [material](const float& value) { material->SetFloat(SpotlightMaterial::kSilder, value); },
        current_, kTweenSeconds)
        .SetEase(engine::Ease::OutSine)
        .SetTarget(GetHandle<engine::Tracked>());
}

void CircleTutorial::StartHightLight(engine::Vec2 position, engine::Vec2 size) {
    std::shared_ptr<SpotlightMaterial> material = Mat(SpotlightShape::Circle).shared_from_this();
    material->SetVector(SpotlightMaterial::kCenter, {position.x, position.y, 0, 0});
    material->SetFloat(SpotlightMaterial::kSilder, kOpenRadius);
    engine::Tween::To<float>(
        [material] { return material->GetFloat(SpotlightMaterial::kSilder); },
        [material](const float& value) { material->SetFloat(SpotlightMaterial::kSilder, value); },
        std::max(size.x, size.y), kTweenSeconds)
        .SetEase(engine::Ease::OutSine)
        .SetTarget(GetHandle<engine::Tracked>());
}
