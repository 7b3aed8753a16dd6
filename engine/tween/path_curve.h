#pragma once
// PathCurve: the curve a path tween follows, on its own, so that code which
// needs points along a path (a flight laid out along the same curve a
// pointer would travel) samples exactly what the tween would play.
//
// The curve passes through its control points in order: Catmull-Rom (with
// the end points extrapolated, or wrapped for a closed curve) or straight
// segments. Each segment is sampled `resolution` times and the samples'
// cumulative chord lengths give the arc length, so AtFraction(f) is the point
// a fraction f of the way along the curve's length, as an evenly paced tween
// reaches it at share f. Fewer than two points give no length: AtFraction
// answers the only point (or zero when there is none).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/tween/tween_value.h"

namespace engine {

enum class PathType : std::uint8_t {
    CatmullRom,  // a smooth curve through every point
    Linear,      // straight segments between the points
};

class PathCurve {
public:
    PathCurve() = default;
    // `components` (1..4) count in distances; `closed` returns to the first
    // point; `resolution` is clamped to 1..100.
    PathCurve(std::vector<TweenValue> points, std::size_t components, PathType type, bool closed,
              int resolution);

    // The point at that fraction (clamped to 0..1) of the curve's length.
    TweenValue AtFraction(float fraction) const;
    float Length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
    // The control points as the curve uses them (a closed curve repeats its first).
    const std::vector<TweenValue>& Points() const { return points_; }

    // Euclidean distance over the first `components` values.
    static float Distance(const TweenValue& a, const TweenValue& b, std::size_t components);

    // Vector convenience for types with TweenTraits (Vec2, Vec3).
    template <class T>
    static PathCurve Of(const std::vector<T>& points, PathType type, bool closed = false,
                        int resolution = 10) {
        std::vector<TweenValue> converted;
        converted.reserve(points.size());
        for (const T& point : points) converted.push_back(TweenTraits<T>::To(point));
        return PathCurve(std::move(converted), TweenTraits<T>::kComponents, type, closed,
                         resolution);
    }
    template <class T>
    T At(float fraction) const {
        return TweenTraits<T>::From(AtFraction(fraction));
    }

private:
    // The point at parameter u in [0, segments]: segment floor(u), local fraction.
    TweenValue AtParameter(float u) const;

    std::vector<TweenValue> points_;
    std::vector<float> lengths_;  // cumulative arc length per sample
    std::size_t components_ = 3;
    PathType type_ = PathType::CatmullRom;
    bool closed_ = false;
    int resolution_ = 10;
};

}  // namespace engine
