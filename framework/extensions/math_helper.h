#pragma once
// MathHelper: the small maths behind the curved moves.
#include <vector>

#include "engine/core/math.h"

namespace Halcyra::Helpers::MathHelper {

// n! in 32-bit arithmetic (exact up to 12!); 0! = 1, negative n gives 1.
int Factorial(int n);
// g multiplied `count` times; 1 when count <= 0.
float Pow(float g, int count);
// n! / (m! (n - m)!) from Factorial; 0 when the divisor is 0.
int Combination(int m, int n);
// The Bézier curve through the control points at parameter gt; the origin
// for an empty list.
engine::Vec3 Beizer(const std::vector<engine::Vec3>& vectors, float gt);

}  // namespace Halcyra::Helpers::MathHelper
