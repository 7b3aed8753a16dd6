/*
 * Reads the install id from a preference store, and makes, stores and saves a new one when no
 * usable id is there.
 */
#include "framework/core/analytics_helper.h"

#include "engine/base/log.h"
#include "engine/crypto/guid.h"
#include "engine/prefs/preference_store.h"

namespace Halcyra::Helpers {

std::string AnalyticsHelper::GetDataHashCode() {
    return GetDataHashCode(engine::Prefs());
}

std::string AnalyticsHelper::GetDataHashCode(engine::PreferenceStore& prefs) {
    if (prefs.HasKey(kDeviceIdKey)) {
        std::string stored = prefs.GetString(kDeviceIdKey);
        // The length check holds the result to 36 characters, whatever other spellings IsGuid may
        // accept.
        if (engine::IsGuid(stored) && stored.size() == 36) return stored;
        engine::Log::Warning("The stored install id is not a GUID; a new one replaces it");
    }
    std::string id = engine::NewGuid();
    prefs.SetString(kDeviceIdKey, id);
    if (!prefs.Save()) engine::Log::Error("Could not save the new install id");
    return id;
}

}  // namespace Halcyra::Helpers
