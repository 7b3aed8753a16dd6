#pragma once
// What the field visitors of the two stored forms have in common.

#include <concepts>
#include <string_view>

// A nested record: a type with a name for the cloud stream and a field list.
template <class T>
concept NestedRecord = requires {
    { T::kTypeName } -> std::convertible_to<std::string_view>;
};
