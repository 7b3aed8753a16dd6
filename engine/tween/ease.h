#pragma once
// Easing curves: map the normalized time of one tween loop (0..1) to the
// share of the change applied at that time. The set is the classic family
// (sine, power, exponential, circular, back, elastic, bounce), each with In,
// Out and InOut forms, so the game's numbers ("out-circular", "in-out sine")
// name a curve directly.

#include <cstdint>

namespace engine {

enum class Ease : std::uint8_t {
    Unset,  // take the manager's default ease when the tween starts
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr float kDefaultOvershoot = 1.70158f;  // Back: about 10 % past the end
inline constexpr float kDefaultElasticPeriod = 0.3f;  // Elastic: period as a share of the loop

inline constexpr float kDefaultElasticAmplitude = 1.0f;

// t is clamped to [0, 1]. `overshoot` drives Back (how far past the end);
// `amplitude` (at least 1) and `period` drive Elastic. Unset is treated as
// Linear here: the manager resolves Unset to its default first.
float EaseValue(Ease ease, float t, float overshoot = kDefaultOvershoot,
                float amplitude = kDefaultElasticAmplitude, float period = kDefaultElasticPeriod);

// The name used in logs and in the developer panel ("OutQuad").
const char* EaseName(Ease ease);

}  // namespace engine
