#pragma once
// The short name of a type ("Halcyra::Program" -> "Program"), used to name the
// objects singletons create and the default config assets.

#include <string>
#include <typeinfo>

namespace Halcyra::Helpers {

// The demangled name without namespaces or template arguments.
std::string ShortTypeName(const std::type_info& type);

template <class T>
std::string ShortTypeName() {
    return ShortTypeName(typeid(T));
}

}  // namespace Halcyra::Helpers
