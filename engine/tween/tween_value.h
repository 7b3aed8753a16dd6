#pragma once
// Tweened values are stored as up to four floats, so one record type serves
// floats, 2D and 3D vectors and colours without a template per value type.
// TweenTraits<T> converts a value to and from that form. Any type with float
// members x, y (and z) or r, g, b, a works without further code, so the
// kernel's Vec2, Vec3 and Color plug in as they are; another type can add its
// own TweenTraits specialization.

#include <concepts>
#include <cstddef>
#include <type_traits>

namespace engine {

struct TweenValue {
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

template <class T>
struct TweenTraits;

template <>
struct TweenTraits<float> {
    static constexpr std::size_t kComponents = 1;
    static TweenValue To(float value) { return {{value, 0.0f, 0.0f, 0.0f}}; }
    static float From(const TweenValue& value) { return value.v[0]; }
};

template <class T>
concept TweenXyz = requires(T t) {
    { t.x } -> std::convertible_to<float>;
    { t.y } -> std::convertible_to<float>;
    { t.z } -> std::convertible_to<float>;
};

template <class T>
concept TweenXy = !TweenXyz<T> && requires(T t) {
    { t.x } -> std::convertible_to<float>;
    { t.y } -> std::convertible_to<float>;
};

template <class T>
concept TweenRgba = requires(T t) {
    { t.r } -> std::convertible_to<float>;
    { t.g } -> std::convertible_to<float>;
    { t.b } -> std::convertible_to<float>;
    { t.a } -> std::convertible_to<float>;
};

template <TweenXy T>
struct TweenTraits<T> {
    static constexpr std::size_t kComponents = 2;
    static TweenValue To(const T& value) {
        return {{static_cast<float>(value.x), static_cast<float>(value.y), 0.0f, 0.0f}};
    }
    static T From(const TweenValue& value) {
        T out{};
        out.x = value.v[0];
        out.y = value.v[1];
        return out;
    }
};

template <TweenXyz T>
struct TweenTraits<T> {
    static constexpr std::size_t kComponents = 3;
    static TweenValue To(const T& value) {
        return {{static_cast<float>(value.x), static_cast<float>(value.y),
                 static_cast<float>(value.z), 0.0f}};
    }
    static T From(const TweenValue& value) {
        T out{};
        out.x = value.v[0];
        out.y = value.v[1];
        out.z = value.v[2];
        return out;
    }
};

template <TweenRgba T>
struct TweenTraits<T> {
    static constexpr std::size_t kComponents = 4;
    static TweenValue To(const T& value) {
        return {{static_cast<float>(value.r), static_cast<float>(value.g),
                 static_cast<float>(value.b), static_cast<float>(value.a)}};
    }
    static T From(const TweenValue& value) {
        T out{};
        out.r = value.v[0];
        out.g = value.v[1];
        out.b = value.v[2];
        out.a = value.v[3];
        return out;
    }
};

}  // namespace engine
