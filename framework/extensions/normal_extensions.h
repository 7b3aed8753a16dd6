#pragma once
// Halcyra's extension helpers: small static operations shared by every screen.
//
//   NormalExtensions     call-if-present and a random pick
//   TransformExtension   typed lookup of a screen's controls by child path, child
//                        lists, scroll centring and the press-feedback tweens
//   UIExtensions         fades, counting labels and countdown labels
//   StringExtension      shortening, Base64 and grouped numbers
//   DateTimeExtensions   the start of a Sunday week
//   ParticleSystemExtension, SpriteExtension   effect clean-up, image compositing
//   MathHelper           factorials and Bézier curves
//
// "Transform" in these names is an engine::Object: every object carries its
// rectangle transform. The helpers are namespaces of free functions so that
// layers above (framework/ui) can add the operations that need their widgets.
#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/crypto/random.h"

namespace Halcyra::Extensions::NormalExtensions {

namespace detail {
template <class T>
struct IsNullable : std::is_pointer<T> {};
template <class T>
struct IsNullable<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsNullable<std::function<T>> : std::true_type {};

// The plain presence test: a pointer to an object that is being destroyed
// still counts as present; a value type always does.
template <class T>
bool IsPresent(const T& value) {
    if constexpr (IsNullable<T>::value) {
        return value != nullptr;
    } else {
        return true;
    }
}
}  // namespace detail

// Calls `action` with the value when it is present and an action is given;
// returns whether the value is present.
template <class T>
bool IfNoNull(const T& defaultT, const std::function<void(const T&)>& action) {
    if (!detail::IsPresent(defaultT)) return false;
    if (action) action(defaultT);
    return true;
}

template <class T, class F>
requires std::is_invocable_v<F, const T&>
bool IfNoNull(const T& defaultT, F&& action) {
    if (!detail::IsPresent(defaultT)) return false;
    action(defaultT);
    return true;
}

// Copies the value out; returns whether it is present.
template <class T>
bool IfNoNull(const T& defaultT, T& result) {
    result = defaultT;
    return detail::IsPresent(defaultT);
}

// The process-wide source for picks that need not replay (seeded from entropy).
engine::Random& SharedRandom();

// A uniformly drawn element; the default value for an empty sequence.
template <class T>
T RandomOne(const std::vector<T>& arrays, engine::Random& random = SharedRandom()) {
    if (arrays.empty()) return T{};
    const int index = random.Range(0, static_cast<int>(arrays.size()));
    return arrays[static_cast<std::size_t>(index)];
}

}  // namespace Halcyra::Extensions::NormalExtensions
