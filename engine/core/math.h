#pragma once
// Small value types shared by the whole engine: vectors, colours, rectangles
// and the 2D affine matrix that places every object on the canvas.
//
// Coordinates: Y points up and the canvas origin is its bottom-left corner,
// the way the game's layout numbers are written. Angles are in degrees.

#include <algorithm>
#include <cmath>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;

struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    constexpr Vec2& operator*=(float s) { return *this = *this * s; }
    friend constexpr bool operator==(Vec2, Vec2) = default;

    // Component-wise product (scales, anchor fractions).
    constexpr Vec2 Scaled(Vec2 o) const { return {x * o.x, y * o.y}; }
    float Length() const { return std::sqrt(x * x + y * y); }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
};

constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    friend constexpr bool operator==(Vec3, Vec3) = default;

    constexpr Vec2 XY() const { return {x, y}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
};

// Colour with float channels 0..1, straight (not premultiplied) alpha.
struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    friend constexpr bool operator==(Color, Color) = default;

    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // From 0..255 channels, as colours are usually written in templates.
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Axis-aligned rectangle: x, y is the bottom-left corner (Y up).
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    friend constexpr bool operator==(Rect, Rect) = default;

    constexpr Vec2 Min() const { return {x, y}; }
    constexpr Vec2 Max() const { return {x + width, y + height}; }
    constexpr Vec2 Size() const { return {width, height}; }
    constexpr Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Inclusive of the lower edges, exclusive of the upper ones, so two
    // touching rectangles never both claim a point on their shared edge.
    constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    static constexpr Rect FromMinMax(Vec2 min, Vec2 max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }
};

// 2D affine transform, column-vector convention:
//   | a c tx |   | x |
//   | b d ty | * | y |
//   | 0 0 1  |   | 1 |
struct Matrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Matrix Identity() { return {}; }
    static constexpr Matrix Translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Matrix Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Matrix Rotation(float degrees) {
        const float r = degrees * kDegToRad;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // Translate * Rotate * Scale: scale first, then rotate, then move.
    static Matrix TRS(Vec2 t, float degrees, Vec2 s) {
        Matrix m = Rotation(degrees);
        m.a *= s.x;
        m.b *= s.x;
        m.c *= s.y;
        m.d *= s.y;
        m.tx = t.x;
        m.ty = t.y;
        return m;
    }

    constexpr Matrix operator*(const Matrix& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr Vec2 TransformPoint(Vec2 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    constexpr Vec2 TransformVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    constexpr float Determinant() const { return a * d - b * c; }
    // A degenerate matrix (a card turned exactly edge-on, a zero scale) has
    // no inverse; it answers the identity so callers never divide by zero.
    Matrix Inverse() const {
        const float det = Determinant();
        if (std::fabs(det) < 1e-12f) return Identity();
        const float inv = 1.0f / det;
        return {
            d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    constexpr Vec2 Translation() const { return {tx, ty}; }
    constexpr bool IsInvertible() const {
        return Determinant() > 1e-12f || Determinant() < -1e-12f;
    }
};

constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
constexpr float Clamp01(float t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}
constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)};
}
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}
constexpr Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
// Lerp with t clamped to 0..1, for eased values that overshoot by mistake.
constexpr float LerpClamped(float a, float b, float t) {
    return Lerp(a, b, Clamp01(t));
}

}  // namespace engine
