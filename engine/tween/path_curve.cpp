/*
 * Builds a curve through control points and finds the point at a given share of its length. The
 * constructor settles the point list, samples the curve through AtParameter and stores the running
 * chord lengths. AtFraction searches that table to turn a length back into a parameter, then asks
 * AtParameter for the point. Both sides must use the same resolution, since a table index divided
 * by it is the curve parameter.
 */
#include "engine/tween/path_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

TweenValue Lerp(const TweenValue& a, const TweenValue& b, float t) {
    TweenValue out;
    for (int c = 0; c < 4; ++c) out.v[c] = a.v[c] + (b.v[c] - a.v[c]) * t;
    return out;
}

// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 shape only the tangents, (p2 - p0) / 2 at p1 and
// (p3 - p1) / 2 at p2. Adjacent segments share a tangent and so join without a corner.
TweenValue CatmullRom(const TweenValue& p0, const TweenValue& p1, const TweenValue& p2,
                      const TweenValue& p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    TweenValue out;
    for (int c = 0; c < 4; ++c) {
        out.v[c] = 0.5f * (2.0f * p1.v[c] + (-p0.v[c] + p2.v[c]) * t +
                           (2.0f * p0.v[c] - 5.0f * p1.v[c] + 4.0f * p2.v[c] - p3.v[c]) * t2 +
                           (-p0.v[c] + 3.0f * p1.v[c] - 3.0f * p2.v[c] + p3.v[c]) * t3);
    }
    return out;
}

}  // namespace

float PathCurve::Distance(const TweenValue& a, const TweenValue& b, std::size_t components) {
    float sum = 0.0f;
    for (std::size_t c = 0; c < components; ++c) {
        const float d = a.v[c] - b.v[c];
        sum += d * d;
    }
    return std::sqrt(sum);
}

PathCurve::PathCurve(std::vector<TweenValue> points, std::size_t components, PathType type,
                     bool closed, int resolution)
    : points_(std::move(points)),
      components_(std::clamp<std::size_t>(components, 1, 4)),
      type_(type),
      closed_(closed),
      resolution_(std::clamp(resolution, 1, 100)) {
    // Repeating the first point makes the closing stretch an ordinary segment.
    if (closed_ && points_.size() > 1) points_.push_back(points_.front());
    // lengths_ stays empty, which Length and AtFraction test for; AtParameter needs at least two
    // points.
    if (points_.size() < 2) return;
    const int segments = static_cast<int>(points_.size()) - 1;
    lengths_.reserve(static_cast<std::size_t>(segments * resolution_ + 1));
    lengths_.push_back(0.0f);
    TweenValue previous = points_[0];
    float total = 0.0f;
    for (int j = 0; j < segments; ++j) {
        for (int k = 1; k <= resolution_; ++k) {
            // Table entry j * resolution_ + k belongs to this u. Three points at resolution 10
            // give 21 entries, and entry 15 stands for u = 1.5.
            const float u = static_cast<float>(j) + static_cast<float>(k) / resolution_;
            const TweenValue point = AtParameter(u);
            total += Distance(previous, point, components_);
            lengths_.push_back(total);
            previous = point;
        }
    }
}

TweenValue PathCurve::AtParameter(float u) const {
    const auto& p = points_;
    const int segments = static_cast<int>(p.size()) - 1;
    // Points far enough apart to overflow the lengths give no usable
    // parameter; the start stands in rather than an undefined conversion.
    if (!std::isfinite(u)) u = 0.0f;
    u = std::clamp(u, 0.0f, static_cast<float>(segments));
    // The far end counts to the last segment: with three points, u = 2 gives j = 1 and t = 1
    // instead of reading past the last point.
    const int j = std::clamp(static_cast<int>(u), 0, segments - 1);
    const float t = std::clamp(u - static_cast<float>(j), 0.0f, 1.0f);
    if (type_ == PathType::Linear) return Lerp(p[j], p[j + 1], t);
    auto extrapolate = [](const TweenValue& a, const TweenValue& b) {
        TweenValue out;
        for (int c = 0; c < 4; ++c) out.v[c] = 2.0f * a.v[c] - b.v[c];
        return out;
    };
    // A closed curve repeats its first point at the end; the neighbours wrap.
    const TweenValue before = j > 0     ? p[j - 1]
                              : closed_ ? p[segments - 1 >= 0 ? segments - 1 : 0]
                                        : extrapolate(p[0], p[1]);
    const TweenValue after = j + 2 <= segments ? p[j + 2]
                             : closed_         ? p[std::min(1, segments)]
                                               : extrapolate(p[segments], p[segments - 1]);
    return CatmullRom(before, p[j], p[j + 1], after, t);
}

TweenValue PathCurve::AtFraction(float fraction) const {
    if (points_.empty()) return TweenValue{};
    if (points_.size() < 2 || lengths_.empty()) return points_.front();
    const float total = lengths_.back();
    // An overflowing length: paced by segment instead of by length.
    if (!std::isfinite(total)) {
        const float segments = static_cast<float>(points_.size() - 1);
        return AtParameter(std::clamp(fraction, 0.0f, 1.0f) * segments);
    }
    // All samples coincide, so there is no length to divide by.
    if (!(total > 0.0f)) return points_.back();
    const float wanted = std::clamp(fraction, 0.0f, 1.0f) * total;
    // Finds the first sample at or past the wanted length, then interpolates back to the one
    // before. On a straight 10-unit segment at resolution 10, wanted = 2.5 gives k = 3, f = 0.5
    // and u = 2.5 / 10 = 0.25.
    const auto it = std::lower_bound(lengths_.begin(), lengths_.end(), wanted);
    const auto k = static_cast<std::size_t>(it - lengths_.begin());
    if (k == 0) return points_.front();
    if (k >= lengths_.size()) return points_.back();
    const float l0 = lengths_[k - 1];
    const float l1 = lengths_[k];
    const float f = l1 > l0 ? (wanted - l0) / (l1 - l0) : 0.0f;
    return AtParameter((static_cast<float>(k - 1) + f) / static_cast<float>(resolution_));
}

}  // namespace engine
