/*
 * Turns the exception being handled into one log line that names the hook and, when known, the
 * object.
 */
#include "engine/core/hook_call.h"

#include <exception>
#include <string>

#include "engine/base/log.h"
#include "engine/core/object.h"

namespace engine::detail {

void ReportHookFailure(const Component* component, std::string_view hook) {
    std::string where = std::string(hook);
    if (component && component->GetObject())
        where += " of '" + component->GetObject()->Name() + "'";
    try {
        // Rethrows the current exception to sort it by type; with none active this would end the
        // program.
        throw;
    } catch (const std::exception& e) {
        Log::Error(where + " failed: " + e.what());
    } catch (...) {
        Log::Error(where + " failed with an unknown exception");
    }
}

}  // namespace engine::detail
