#pragma once
// CircleTutorial: a circular hole that starts larger than the screen and
// closes in on the target, settling to half the target's diagonal.
//
// SetTarget opens the hole to 1920 at once, and 0.1 s later (when layouts
// have settled) measures the target: the settling radius `diameter` is half
// the target's diagonal in canvas units times localScale, and the shown
// radius `current` starts no smaller than the distance to the farthest
// canvas corner. A 0.5 s sine ease-out moves "_Silder" to `current`; every
// frame `current` is also smoothed towards `diameter` (critically damped,
// 0.2 s), which draws the hole down onto the target.

#include <memory>

#include "screens/spotlight/base_tutorial.h"
#include "screens/spotlight/spotlight_material.h"

class CircleTutorial : public BaseTutorial {
public:
    static constexpr float kOpenRadius = 1920;  // larger than any screen
    static constexpr float kMeasureDelay = 0.1f;
    static constexpr float kTweenSeconds = 0.5f;
    static constexpr float kSmoothTime = 0.2f;

    void SetTarget(engine::RectTransform* target_rect_transform, bool t, float localScale) override;
    void StartHightLight(engine::Vec2 position, engine::Vec2 size) override;
    bool IsRaycastLocationValid(engine::Vec2 sp) const override { return TakesTouch(target_, sp); }

    const std::shared_ptr<SpotlightMaterial>& Material() const { return material_; }
    engine::Object* Target() const { return target_.Get(); }
    float Diameter() const { return diameter_; }
    float Current() const { return current_; }

    // One critically damped step from `current` towards `target` (no speed
    // limit); `velocity` carries the state between steps. A step of zero
    // length changes nothing.
    static float SmoothDamp(float current, float target, float& velocity, float smooth_time,
                            float delta_time);
    // Equal within a relative 1e-6, and at least 8 times the smallest float.
    static bool Approximately(float a, float b);

protected:
    void Awake() override;
    void Update() override;

private:
    // The delayed half of SetTarget: measure the target and start the tween.
    void CloseIn(const engine::Handle<engine::Object>& target, float local_scale);

    engine::Handle<engine::Object> target_;
    MaterialVector center_;  // kept for overlay content that reads it; unused here
    float diameter_ = 0;
    float current_ = 0;
    engine::Vec2 corners_[4];
    float y_velocity_ = 0;
};
