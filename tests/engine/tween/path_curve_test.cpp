// The path curve on its own: the tween plays exactly the points it samples,
// its fractions are of the length, and points far apart stay defined.
#include "engine/tween/path_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/math.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace {

using engine::PathCurve;
using engine::PathType;
using engine::Vec2;

TEST(PathCurve, TheTweenPlaysTheSampledCurve) {
    const std::vector<Vec2> points = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (const PathType type : {PathType::CatmullRom, PathType::Linear}) {
        engine::TweenManager::Reset();
        const PathCurve curve = PathCurve::Of(points, type);
        Vec2 position = points.front();
        engine::Tween::Path<Vec2>([&] { return position; }, [&](const Vec2& v) { position = v; },
                                  points, 1.0f, {type, false, 10})
            .SetEase(engine::Ease::Linear);
        engine::TweenManager::Update(0.0f, 0.0f);
        for (int i = 1; i <= 10; ++i) {
            engine::TweenManager::Update(0.1f, 0.1f);
            const Vec2 sampled = curve.At<Vec2>(i / 10.0f);
            EXPECT_NEAR(position.x, sampled.x, 1e-3f) << i;
            EXPECT_NEAR(position.y, sampled.y, 1e-3f) << i;
        }
    }
    engine::TweenManager::Reset();
}

TEST(PathCurve, FractionsAreOfTheLength) {
    // Straight segments of 100 and 300: a quarter of the way is the corner.
    const PathCurve curve =
        PathCurve::Of(std::vector<Vec2>{{0, 0}, {100, 0}, {100, 300}}, PathType::Linear);
    EXPECT_NEAR(curve.Length(), 400, 1e-3f);
    struct Case {
        float fraction;
        Vec2 at;
    };
    for (const Case& c : {Case{0, {0, 0}}, Case{0.25f, {100, 0}}, Case{0.5f, {100, 100}},
                          Case{1, {100, 300}}, Case{-1, {0, 0}}, Case{2, {100, 300}}}) {
        const Vec2 at = curve.At<Vec2>(c.fraction);
        EXPECT_NEAR(at.x, c.at.x, 1e-3f) << c.fraction;
        EXPECT_NEAR(at.y, c.at.y, 1e-3f) << c.fraction;
    }
    // A closed curve comes back to its start.
    const PathCurve loop =
        PathCurve::Of(std::vector<Vec2>{{0, 0}, {100, 0}, {100, 100}}, PathType::Linear, true);
    EXPECT_NEAR(loop.At<Vec2>(1).x, 0, 1e-3f);
    EXPECT_NEAR(loop.At<Vec2>(1).y, 0, 1e-3f);
}

TEST(PathCurve, DegenerateAndOverflowingPoints) {
    EXPECT_EQ(PathCurve().At<Vec2>(0.5f).x, 0);
    const PathCurve one = PathCurve::Of(std::vector<Vec2>{{7, 8}}, PathType::CatmullRom);
    EXPECT_EQ(one.At<Vec2>(0.5f).x, 7);
    const PathCurve same = PathCurve::Of(std::vector<Vec2>{{7, 8}, {7, 8}}, PathType::CatmullRom);
    EXPECT_EQ(same.At<Vec2>(0.5f).y, 8);
    // Lengths overflow to infinity: the curve is paced by segment instead,
    // with no undefined conversion of an infinite parameter on the way (the
    // sanitizer build stops on one).
    const PathCurve huge =
        PathCurve::Of(std::vector<Vec2>{{0, 0}, {3e38f, 0}, {-3e38f, 0}}, PathType::CatmullRom);
    EXPECT_FALSE(std::isfinite(huge.Length()));
    EXPECT_EQ(huge.At<Vec2>(0).y, 0.0f);
    for (float f : {0.3f, 0.5f, 1.0f}) (void)huge.At<Vec2>(f);
}

}  // namespace
