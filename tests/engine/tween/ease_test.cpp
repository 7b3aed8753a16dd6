/*
 * Checks EaseValue at fixed points, at both ends of the time range and with an explicit overshoot.
 * A table pairs a curve and a time with a hand-computed result, a second test sweeps a range of
 * enum values for the rules they share, and a third compares curves with one another instead of
 * with constants. The tests share no state, so their order does not matter.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Ease;
using engine::EaseValue;

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

// Reference values worked out by hand from the closed forms of each curve.
TEST(EaseTest, KnownValues) {
    // InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125. InBack at 0.5 is 2.70158 * 0.125 - 1.70158 *
    // 0.25 = -0.0876975, so results below 0 or above 1 are legal between the ends.
    const std::vector<EaseCase> cases = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f},
        {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 0.1339746f},
        {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::InOutCirc, 0.25f, 0.0669873f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.25f, -0.0078125f},
    };
    for (const EaseCase& c : cases) {
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 2e-5f)
            << engine::EaseName(c.ease) << " at " << c.t;
    }
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneAndClampsTime) {
    // Walks the enum by integer value, so the enumerators from Linear to InOutBounce must stay
    // contiguous; one placed outside that range is not visited.
    for (int i = static_cast<int>(Ease::Linear); i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const Ease ease = static_cast<Ease>(i);
        EXPECT_NEAR(EaseValue(ease, 0.0f), 0.0f, 1e-5f) << engine::EaseName(ease);
        EXPECT_NEAR(EaseValue(ease, 1.0f), 1.0f, 1e-5f) << engine::EaseName(ease);
        // Times outside 0..1 give the end values instead of extrapolating the curve.
        EXPECT_NEAR(EaseValue(ease, -3.0f), 0.0f, 1e-5f) << engine::EaseName(ease);
        EXPECT_NEAR(EaseValue(ease, 7.0f), 1.0f, 1e-5f) << engine::EaseName(ease);
    }
}

TEST(EaseTest, OvershootShapesBack) {
    // With no overshoot OutBack is exactly the cubic curve; a larger one goes further past 1.
    EXPECT_NEAR(EaseValue(Ease::OutBack, 0.5f, 0.0f), EaseValue(Ease::OutCubic, 0.5f), 1e-6f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f, 3.0f), EaseValue(Ease::OutBack, 0.7f));
}

}  // namespace
