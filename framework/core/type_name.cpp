/*
 * Demangles a type's name and trims it to its last part, starting from the raw name if demangling
 * fails.
 */
#include "framework/core/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Halcyra::Helpers {

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    // Drop template arguments, then everything up to the last "::".
    if (const auto angle = full.find('<'); angle != std::string::npos) full.resize(angle);
    // Template arguments must be gone by now, as they may contain "::" too: "a::Box<b::C>" becomes
    // "a::Box", then "Box".
    if (const auto colon = full.rfind("::"); colon != std::string::npos) {
        full.erase(0, colon + 2);
    }
    return full;
}

}  // namespace Halcyra::Helpers
