#pragma once
// The app-platform service as FirebaseHelper uses it: dependency check,
// remote configuration (defaults, fetch, activate, values as text),
// analytics events, crash-reporting settings, push permission and token,
// callable functions and app attestation.
//
// Every call that takes a `done` continuation answers asynchronously, on the
// main thread, in a later frame, never inside the call itself; callers may
// rely on that order (the facade finishes its own step before any answer
// runs). The rest answer at once. No call throws by contract, but the facade
// still guards the value reads, since a binding to a real SDK may.
//
// LocalAppPlatformService (local_app_platform_service.h) is the stand-in
// used on this platform.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/json.h"

namespace services {

enum class DependencyStatus {
    Available,            // everything needed is there; the service may be used
    UnavailableDisabled,  // present but switched off on this device
    UnavailableMissing,   // a needed component is missing
    UnavailableOther,     // any other failure of the check
};

enum class FetchStatus {
    Success,  // values were fetched; Activate makes them the active ones
    Failure,  // nothing was fetched; the values in force stay
    Pending,  // still running when the answer came (treated as not fetched)
};

struct AnalyticsParameter {
    std::string name;
    std::variant<std::int64_t, double, std::string> value;
};

class AppPlatformService {
public:
    virtual ~AppPlatformService() = default;

    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;

    virtual void InstallAttestationProvider() = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void LogEvent(std::string_view name,
                          const std::vector<AnalyticsParameter>& parameters) = 0;

    virtual void SetCrashCustomKey(std::string_view key, std::string_view value) = 0;
    // Uncaught exceptions (and fatal signals) end up in a crash report.
    virtual void SetReportUncaughtExceptionsAsFatal(bool fatal) = 0;

    // The service's own defaults, answered by RemoteValue until a fetched
    // value of the key is activated.
    virtual void SetRemoteDefaults(
        const std::map<std::string, std::string, std::less<>>& values) = 0;
    // Always asks the server (cache age zero).
    virtual void FetchRemote(std::function<void(FetchStatus)> done) = 0;
    // Makes the last successful fetch the active values; false when there
    // was nothing new to activate.
    virtual bool ActivateRemote() = 0;
    // The active value of a key as text: activated, else the service's
    // default, else nothing.
    virtual std::optional<std::string> RemoteValue(std::string_view key) = 0;

    // The Android runtime notification permission (not awaited).
    virtual void RequestNotificationPermission() = 0;
    virtual void SetSustainedPerformanceMode(bool on) = 0;
    // The push-messaging permission; done(false) when it failed.
    virtual void RequestPushPermission(std::function<void(bool)> done) = 0;
    // done(nothing) when no token could be had.
    virtual void GetPushToken(std::function<void(std::optional<std::string>)> done) = 0;
    // A callable cloud function; its answer is not needed by the game.
    virtual void CallFunction(std::string_view name, const engine::Json& data) = 0;
};

}  // namespace services
