#pragma once
// AnalyticsHelper::GetDataHashCode: the per-install id, a random GUID kept in
// the preference "_DeviceId_OnceInstall" as plain 36-character text.
//
// Made and saved at once on first call; the same text afterwards, across
// restarts over the same store. A stored value that is not a GUID (a damaged
// store) is replaced by a new one with a logged warning: the id travels as a
// request header, so it must never carry arbitrary text.
//
// Main thread only.

#include <string>
#include <string_view>

namespace engine {
class PreferenceStore;
}

namespace Halcyra::Helpers {

class AnalyticsHelper {
public:
    static constexpr std::string_view kDeviceIdKey = "_DeviceId_OnceInstall";

    static std::string GetDataHashCode();  // in engine::Prefs()
    static std::string GetDataHashCode(engine::PreferenceStore& prefs);
};

}  // namespace Halcyra::Helpers
