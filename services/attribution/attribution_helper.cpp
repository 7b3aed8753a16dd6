/*
 * Picks a well-formed app token and passes it to one process-wide attribution service. Start()
 * resolves the token through AppToken(), then calls Service(), which builds a local service on
 * first use if the slot is empty. SetService() and ResetForTests() change that same slot, and one
 * mutex guards each access to it.
 */
#include "services/attribution/attribution_helper.h"

#include <cstdlib>
#include <mutex>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"
#include "services/attribution/local_attribution_service.h"

namespace services {
namespace {

// A function-local static is built on first use, so the lock works even for callers that run
// during static initialisation.
std::mutex& ServiceMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<AttributionService>& ServiceSlot() {
    static std::shared_ptr<AttributionService> service;
    return service;
}

}  // namespace

bool AttributionHelper::IsValidAppToken(std::string_view token) {
    if (token.size() != 12) return false;
    for (char c : token) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

std::string AttributionHelper::AppToken() {
    // A variable that is set but empty counts as unset and gives no warning.
    if (const char* env = std::getenv(kTokenEnvironmentVariable); env != nullptr && *env != 0) {
        if (IsValidAppToken(env)) return env;
        engine::Log::Warning(std::string("[Attribution] ") + kTokenEnvironmentVariable +
                             " is not 12 lower-case letters and digits; ignored");
    }
    const auto settings_path = engine::Paths::DataFolder() / kSettingsFileName;
    if (engine::Files::IsFile(settings_path)) {
        // The size cap bounds how much is read. A file that cannot be read or parsed falls through
        // to the default token.
        if (auto text = engine::Files::ReadText(settings_path, engine::JsonLimits{}.max_bytes)) {
            if (auto json = engine::ParseJson(*text, settings_path.string());
                json && json->is_object()) {
                const std::string token = engine::GetString(*json, "app_token");
                if (IsValidAppToken(token)) return token;
                if (!token.empty()) {
                    engine::Log::Warning("[Attribution] " + settings_path.string() +
                                         ": \"app_token\" is not 12 lower-case letters and "
                                         "digits; the default is used");
                }
            } else if (json) {
                engine::Log::Warning("[Attribution] " + settings_path.string() +
                                     " is not a JSON object; the default app token is used");
            }
        }
    }
    return std::string(kDefaultAppToken);
}

void AttributionHelper::Start() {
    AttributionConfig config;
    config.app_token = AppToken();
    Service().Start(config);
}

AttributionService& AttributionHelper::Service() {
    std::lock_guard<std::mutex> lock(ServiceMutex());
    auto& slot = ServiceSlot();
    // Creation happens under the lock, so two threads making the first call get the same instance.
    if (!slot) slot = std::make_shared<LocalAttributionService>(engine::Paths::DataFolder());
    return *slot;
}

// Service() hands out a plain reference that does not keep the object alive, so swap before anyone
// holds one.
void AttributionHelper::SetService(std::shared_ptr<AttributionService> service) {
    std::lock_guard<std::mutex> lock(ServiceMutex());
    ServiceSlot() = std::move(service);
}

void AttributionHelper::ResetForTests() {
    SetService(nullptr);
}

}  // namespace services
