/*
 * Evaluates Bézier curves as a weighted sum of control points. Each weight comes from Combination
 * and Pow, and Combination rests on Factorial, so its 32-bit limit makes weights exact only up to
 * 13 points.
 */
#include "framework/extensions/math_helper.h"

#include <cstdint>

namespace Halcyra::Helpers::MathHelper {

int Factorial(int n) {
    // Wrapping 32-bit product, as the callers' tables were computed; unsigned
    // so that overflow past 12! is defined.
    std::uint32_t result = 1;
    for (int i = 2; i <= n; ++i) result *= static_cast<std::uint32_t>(i);
    return static_cast<int>(result);
}

float Pow(float g, int count) {
    float result = 1;
    for (int i = 0; i < count; ++i) result *= g;
    return result;
}

int Combination(int m, int n) {
    // Widened to 64 bits so the product itself cannot overflow. A wrapped factorial can still be
    // 0, as 34! is, hence the test below.
    const std::int64_t divisor = static_cast<std::int64_t>(Factorial(m)) * Factorial(n - m);
    if (divisor == 0) return 0;
    return static_cast<int>(Factorial(n) / divisor);
}

engine::Vec3 Beizer(const std::vector<engine::Vec3>& vectors, float gt) {
    engine::Vec3 point{0, 0, 0};
    const int k = static_cast<int>(vectors.size());
    for (int i = 0; i < k; ++i) {
        // Three points at gt 0.5 get the weights 0.25, 0.5 and 0.25.
        const float weight =
            static_cast<float>(Combination(i, k - 1)) * Pow(1 - gt, k - 1 - i) * Pow(gt, i);
        point.x += vectors[static_cast<std::size_t>(i)].x * weight;
        point.y += vectors[static_cast<std::size_t>(i)].y * weight;
        point.z += vectors[static_cast<std::size_t>(i)].z * weight;
    }
    return point;
}

}  // namespace Halcyra::Helpers::MathHelper
