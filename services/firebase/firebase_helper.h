#pragma once
// FirebaseHelper: the one way the game talks to the app-platform service:
// remote configuration, analytics, crash reporting and push registration.
//
// Remote values are read at each use through the three getters and never
// cached; a value activated while the game runs is seen by the next read.
// A getter never fails and never waits:
//   GetStringValue  the service's value unless it is missing or empty, else
//                   the built-in default, else nothing (null)
//   GetIntValue     that text as a 32-bit decimal integer (en-US, so "3.5"
//                   is not one); 0 when null or unparsable
//   GetFloatValue   that text as a single-precision number ("." decimal
//                   point); 0 when null or unparsable
// The built-in defaults come from the resource "remote_config_defaults"
// (docs/remote_config.md lists every key), loaded by Initialized; before
// that, no key has a default.
//
// Analytics: nothing at all happens unless GameData::Get().firebase_player
// is set. Then the event goes to the service only once the dependency check
// has answered "available" (earlier events are lost, as with the real
// service), while the trace line "<color=red>[FirebaseAnalytics]</color> "
// + name (+ "," + value) is logged as a warning either way. The parameter
// list form sends without a trace line. LogEventWithFirstPlay sends only
// while GameData::Get().play_number is exactly 1.
//
// Initialized() is the start-up step, called once and not awaited. In order:
// the defaults load synchronously; the dependency check is asked; on
// "available": attestation provider, analytics on, the initialised flag,
// crash key "debug" = "false" and fatal uncaught exceptions, then the remote
// configuration (defaults handed over, one fetch with cache age zero,
// activated only on success) and the push chain (notification permission,
// system language line, sustained performance, push permission, token,
// attribution push token, then the callable "scheduleNotification" with
// "token", "title", "messageBody", "delayInMinutes" 60). Any other answer
// leaves the service unused: getters answer from the defaults and nothing is
// sent or registered.
//
// Main thread only; the service answers on the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/firebase/app_platform_service.h"

class FirebaseHelper {
public:
    using Defaults = std::map<std::string, std::string, std::less<>>;
    // (key, region, default) -> localized text.
    using TextSource =
        std::function<std::string(std::string_view, std::string_view, std::string_view)>;

    static constexpr std::string_view kDefaultsResource = "remote_config_defaults";
    static constexpr std::string_view kTracePrefix = "<color=red>[FirebaseAnalytics]</color> ";
    static constexpr std::string_view kScheduleFunction = "scheduleNotification";
    static constexpr int kReminderDelayMinutes = 60;

    static void Initialized();
    static void LocalConfigInitialized();
    static void RemoteConfigInitialized();
    static void MessageInitialized();

    static std::optional<std::string> GetStringValue(std::string_view key);
    static int GetIntValue(std::string_view key);
    static float GetFloatValue(std::string_view key);

    static void LogEvent(std::string_view name);
    static void LogEvent(std::string_view name, std::int64_t parameter_value);
    static void LogEvent(std::string_view name,
                         const std::vector<services::AnalyticsParameter>& parameters);
    static void LogEventWithFirstPlay(std::string_view name);

    static bool fire_base_initialized();
    static const Defaults& remote_config_defaults();
    // Fills the defaults table from the JSON text of the defaults resource;
    // false (logged) when it is not a JSON object, leaving the table as it was.
    static bool LoadDefaults(std::string_view json_text);

    // The service behind the facade; the local stand-in over the data folder
    // unless SetService chose another before Initialized.
    static services::AppPlatformService& Service();
    static void SetService(std::shared_ptr<services::AppPlatformService> service);
    // Where the reminder texts come from; unset, the "normal_regions" table
    // of LocalizationHelper.
    static void SetTextSource(TextSource source);

    // "English" for "en", and so on; "Unknow" when the code is not known.
    static std::string LanguageDisplayName(std::string_view iso_code);

    // Class-load state again: no defaults, not initialised, no service (tests).
    static void ResetForTests();
};
