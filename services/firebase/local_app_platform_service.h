#pragma once
// The app-platform stand-in: the same calls and the same answer order as the
// real service, served from files in the data folder.
//
//   remote_config.json     the "server": one JSON object of key to value.
//                          A fetch reads it; ActivateRemote applies what the
//                          last successful fetch read. A missing, unreadable
//                          or non-object file fails the fetch (logged), as an
//                          offline device's fetch would, so the values in
//                          force stay.
//   analytics_events.jsonl every event the service receives, one line each:
//                          {"seq":1,"event":"level_create","params":{"value":3}}
//   function_calls.jsonl   every callable-function call:
//                          {"function":"scheduleNotification","data":{...}}
//                          with the push token masked (see below).
//   crash_reports/         crash reports (crash_reporter.h) once uncaught
//                          exceptions are made fatal.
//
// Switches (options, or the environment at construction):
//   fail_fetch             VELMORA_REMOTE_CONFIG_FETCH_FAIL=1: every fetch fails
//   dependency_status      VELMORA_APP_PLATFORM_UNAVAILABLE=1: the dependency
//                          check answers UnavailableOther
//   deny_push_permission   the push permission request fails
//
// Values of the remote file become text the way the service hands values to
// the game: a string is itself, a number its shortest JSON text ("3.5",
// "12"), true/false "true"/"false", null no value at all, and an array or
// object its compact JSON text.
//
// The push token is simulated ("desktop-" followed by a new GUID, one per
// process). It is never written in full: records and log lines carry it
// masked, since a real token addresses one device.
//
// Answers are posted through `post` (default: LoomHelper's main-thread
// queue), so they run on the main thread in a later frame, never inside the
// call. App attestation has nothing to attest on a desktop; the first
// InstallAttestationProvider says so in the log once.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "services/attribution/json_lines_log.h"
#include "services/firebase/app_platform_service.h"

namespace services {

// The text a JSON value stands for (see the top); nothing for null.
std::optional<std::string> RemoteValueText(const engine::Json& value);

// The key-to-text values of a remote configuration file's text; nothing
// (logged, naming `source`) when it is not one JSON object.
std::optional<std::map<std::string, std::string, std::less<>>> ParseRemoteValues(
    std::string_view text, std::string_view source);

struct LocalAppPlatformOptions {
    std::filesystem::path folder;  // the data folder the files live in
    DependencyStatus dependency_status = DependencyStatus::Available;
    bool fail_fetch = false;
    bool deny_push_permission = false;
    // Hands an answer to the main thread; empty means LoomHelper::QueueOnMainThread.
    std::function<void(std::function<void()>)> post;

    // Options for `folder` with the environment switches applied.
    static LocalAppPlatformOptions FromEnvironment(const std::filesystem::path& folder);
};

class LocalAppPlatformService : public AppPlatformService {
public:
    static constexpr const char* kRemoteFileName = "remote_config.json";
    static constexpr const char* kEventsFileName = "analytics_events.jsonl";
    static constexpr const char* kFunctionsFileName = "function_calls.jsonl";
    static constexpr const char* kCrashFolderName = "crash_reports";

    explicit LocalAppPlatformService(LocalAppPlatformOptions options);
    LocalAppPlatformService(const LocalAppPlatformService&) = delete;
    LocalAppPlatformService& operator=(const LocalAppPlatformService&) = delete;

    void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void InstallAttestationProvider() override;
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void LogEvent(std::string_view name,
                  const std::vector<AnalyticsParameter>& parameters) override;
    void SetCrashCustomKey(std::string_view key, std::string_view value) override;
    void SetReportUncaughtExceptionsAsFatal(bool fatal) override;
    void SetRemoteDefaults(const std::map<std::string, std::string, std::less<>>& values) override;
    void FetchRemote(std::function<void(FetchStatus)> done) override;
    bool ActivateRemote() override;
    std::optional<std::string> RemoteValue(std::string_view key) override;
    void RequestNotificationPermission() override;
    void SetSustainedPerformanceMode(bool on) override;
    void RequestPushPermission(std::function<void(bool)> done) override;
    void GetPushToken(std::function<void(std::optional<std::string>)> done) override;
    void CallFunction(std::string_view name, const engine::Json& data) override;

    // Switches that tests and the developer panel flip at run time.
    void SetFetchFails(bool fails) { options_.fail_fetch = fails; }
    void SetDependencyStatus(DependencyStatus status) { options_.dependency_status = status; }
    bool AnalyticsCollectionEnabled() const { return analytics_enabled_; }
    const std::filesystem::path& Folder() const { return options_.folder; }

private:
    void Post(std::function<void()> action);
    // Reads the remote file; nothing (logged) when it cannot stand for a server answer.
    std::optional<std::map<std::string, std::string, std::less<>>> ReadRemoteFile() const;

    LocalAppPlatformOptions options_;
    JsonLinesLog events_;
    JsonLinesLog functions_;
    std::map<std::string, std::string, std::less<>> defaults_;
    std::map<std::string, std::string, std::less<>> active_;
    std::optional<std::map<std::string, std::string, std::less<>>> fetched_;
    std::string push_token_;
    std::int64_t event_sequence_ = 0;
    bool analytics_enabled_ = false;
    bool attestation_noted_ = false;
    // Answers posted to the queue check this so none outlives the service.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace services
