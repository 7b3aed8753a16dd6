/*
 * Turns normalized time into a share of the change through closed-form curves, keeping no state
 * between calls. EaseValue clamps the time, replaces an unusable period and picks a formula by
 * enum value. Bounce and elastic go through helpers built on the Out form: In is its mirror, 1 -
 * f(1 - t), and InOut puts both into half the time and half the height. The name lookup is
 * separate and depends on the enum's order alone.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi / 2.0f;

// Four pieces of one parabola, moved along t and lifted so that neighbours meet at 1. n is d
// squared, so the first piece reaches 1 at t = 1/d. The second is 0.5/d from its centre at both
// ends, giving 0.25 + 0.75 = 1. Changing one constant alone opens a jump between pieces.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Elastic with amplitude a (>= 1) and period p, in the classic form: the
// phase shift s makes the curve leave 0 and reach 1 exactly.
float OutElastic(float t, float a, float p) {
    if (t <= 0.0f) return 0.0f;
    // The formula still carries a tail of up to a / 1024 here, so the end is returned outright.
    if (t >= 1.0f) return 1.0f;
    // asin accepts at most 1, so smaller amplitudes are raised. With a = 1 the shift is a quarter
    // period: 0.075 for p = 0.3.
    a = std::max(a, 1.0f);
    const float s = p / (2.0f * kPi) * std::asin(1.0f / a);
    return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p) + 1.0f;
}

float InElastic(float t, float a, float p) {
    return 1.0f - OutElastic(1.0f - t, a, p);
}

}  // namespace

float EaseValue(Ease ease, float t, float overshoot, float amplitude, float period) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The negated comparison also catches NaN; OutElastic divides by the period.
    if (!(period > 0.0f)) period = kDefaultElasticPeriod;
    const float s = overshoot;
    switch (ease) {
        case Ease::Unset:
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1.0f - std::pow(1.0f - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: return 1.0f - std::pow(1.0f - t, 5.0f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16.0f * t * t * t * t * t
                            : 1.0f - std::pow(-2.0f * t + 2.0f, 5.0f) / 2.0f;
        // 2^-10 is about 0.001, not 0, so the start needs its own case. OutExpo has the same gap
        // at its end.
        case Ease::InExpo: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                            : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                            : (std::sqrt(1.0f - std::pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
        case Ease::InElastic: return InElastic(t, amplitude, period);
        case Ease::OutElastic: return OutElastic(t, amplitude, period);
        case Ease::InOutElastic:
            return t < 0.5f ? 0.5f * InElastic(2.0f * t, amplitude, period)
                            : 0.5f + 0.5f * OutElastic(2.0f * t - 1.0f, amplitude, period);
        case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
        case Ease::InOutBack: {
            // Halving the curve's height would halve its overshoot too, so s is raised. With s =
            // 1.70158, s2 is about 2.595 and the dip about 0.2 * 0.5 = 0.1, as deep as InBack's.
            const float s2 = s * 1.525f;
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return 0.5f * (u * u * ((s2 + 1.0f) * u - s2));
            }
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((s2 + 1.0f) * u + s2) + 2.0f);
        }
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                            : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // Reached by a value outside the enum, which then plays as linear.
    return t;
}

const char* EaseName(Ease ease) {
    static constexpr const char* kNames[] = {
        "Unset",      "Linear",       "InSine",  "OutSine",  "InOutSine",  "InQuad",
        "OutQuad",    "InOutQuad",    "InCubic", "OutCubic", "InOutCubic", "InQuart",
        "OutQuart",   "InOutQuart",   "InQuint", "OutQuint", "InOutQuint", "InExpo",
        "OutExpo",    "InOutExpo",    "InCirc",  "OutCirc",  "InOutCirc",  "InElastic",
        "OutElastic", "InOutElastic", "InBack",  "OutBack",  "InOutBack",  "InBounce",
        "OutBounce",  "InOutBounce",
    };
    // The enum value is the index, so a curve added to the enum needs its name at the same place
    // in the table.
    const auto i = static_cast<std::size_t>(ease);
    return i < std::size(kNames) ? kNames[i] : "Unknown";
}

}  // namespace engine
