#pragma once
// LineLightScript: a decorative light ray that sways a little around its
// start angle and fades in and out at random strengths, for as long as its
// object is active. Each sway and fade is a tween on the object, so nothing
// outlives it.
#include <optional>

#include "engine/crypto/random.h"
#include "engine/routine/behaviour.h"

class LineLightScript : public engine::Behaviour {
public:
    float start_angle = 0;  // local z rotation when created, degrees

    engine::Routine UpdateLine();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void RotateTo(float angle, float duration);
    void FadeTo(float alpha, float duration);
    std::optional<engine::Random> random_;
};
