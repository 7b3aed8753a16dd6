#pragma once
// Calls into component hooks and frame hooks so that one failing piece of
// game code is logged and skipped instead of unwinding through the frame
// loop and ending the program. Internal to the engine.

#include <string_view>
#include <utility>

namespace engine {

class Component;

namespace detail {

// Logs the exception being handled (call only from a catch block).
void ReportHookFailure(const Component* component, std::string_view hook);

template <class F>
void CallHook(const Component* component, std::string_view hook, F&& call) {
    try {
        std::forward<F>(call)();
    } catch (...) {
        ReportHookFailure(component, hook);
    }
}

}  // namespace detail
}  // namespace engine
