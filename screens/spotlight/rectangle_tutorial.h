#pragma once
// RectangleTutorial: a rectangular hole that shrinks from the whole screen
// to the target's rectangle in 0.5 s (width on the default ease, height on
// a sine ease-out).

#include <memory>

#include "screens/spotlight/base_tutorial.h"
#include "screens/spotlight/spotlight_material.h"

class RectangleTutorial : public BaseTutorial {
public:
    static constexpr float kTweenSeconds = 0.5f;

    void SetTarget(engine::RectTransform* target_rect_transform, bool t, float localScale) override;
    void StartHightLight(engine::Vec2 position, engine::Vec2 size) override;
    bool IsRaycastLocationValid(engine::Vec2 sp) const override {
        return TakesTouch(target_rect_transform_, sp);
    }

    const std::shared_ptr<SpotlightMaterial>& Material() const { return material_; }
    engine::Object* Target() const { return target_rect_transform_.Get(); }

protected:
    void Awake() override;

private:
    engine::Handle<engine::Object> target_rect_transform_;
};
