#pragma once
// The tween manager: owns every running tween and sequence and advances them
// once per frame. The App calls Update in its Tweens phase with this frame's
// scaled and unscaled deltas.

namespace engine {

class TweenManager {
public:
    static void Update(float scaled_delta, float unscaled_delta);
};

}  // namespace engine
