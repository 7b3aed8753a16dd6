#pragma once
// AttributionHelper: the game's one way to the install-attribution service.
//
// Start() is the start-up step: it reads the app token setting and starts
// the service in the production environment with the SDK's logging
// suppressed and cost data switched on; nothing waits for it.
//
// The app token is a setting, not a constant of the code. Its value comes
// from, first to last:
//   1. the environment variable VELMORA_ATTRIBUTION_APP_TOKEN;
//   2. the member "app_token" of DataFolder()/attribution_settings.json;
//   3. the default kDefaultAppToken.
// A value that is not 12 lower-case letters and digits is refused with a
// logged warning and the next source is used, so a typo in a settings file
// cannot start attribution under a malformed token.
//
// The service is the local stand-in (records in the data folder) unless
// SetService chose another before the first use. Service() may be called
// from any thread once start-up has made it (the ad-revenue path).

#include <memory>
#include <string>
#include <string_view>

#include "services/attribution/attribution_service.h"

namespace services {

class AttributionHelper {
public:
    static constexpr std::string_view kDefaultAppToken = "k4pz81qtrw0n";
    static constexpr const char* kTokenEnvironmentVariable = "VELMORA_ATTRIBUTION_APP_TOKEN";
    static constexpr const char* kSettingsFileName = "attribution_settings.json";

    static void Start();
    static std::string AppToken();
    static bool IsValidAppToken(std::string_view token);

    static AttributionService& Service();
    // Replaces the service (tests, or a real SDK binding). Main thread, before use.
    static void SetService(std::shared_ptr<AttributionService> service);
    // Drops the service so the next use makes a new stand-in (tests).
    static void ResetForTests();
};

}  // namespace services
