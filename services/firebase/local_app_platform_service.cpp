/*
 * Answers the app-platform calls from memory and from files in one folder. Remote values pass
 * through two stages: a fetch parses the file into a pending set, and activation moves that set
 * into force, where it takes precedence over the defaults. Events and function calls are appended
 * as JSON records. Calls that take a callback settle their result at once and deliver it through
 * Post, so the order of answers follows the order in which the queue runs them.
 */
#include "services/firebase/local_app_platform_service.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/crypto/guid.h"
#include "engine/files/files.h"
#include "framework/core/loom_helper.h"
#include "services/firebase/crash_reporter.h"

namespace services {
namespace {

// The match is exact and case-sensitive: "1" and "true" switch on, while "TRUE", "yes" or an empty
// value count as off.
bool EnvironmentSwitch(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
}

// Keeps the parameter's own type, so a number is recorded as a number and not as text. Every
// alternative of the variant must be convertible to Json for this to compile.
engine::Json ParameterJson(const AnalyticsParameter& parameter) {
    return std::visit([](const auto& value) { return engine::Json(value); }, parameter.value);
}

}  // namespace

std::optional<std::string> RemoteValueText(const engine::Json& value) {
    if (value.is_null()) return std::nullopt;
    // Strings are taken before the dump below, which would put quotes around them.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    // An indent of -1 keeps the text on one line, and the replace handler swaps invalid UTF-8 for
    // a replacement character where dump would otherwise throw.
    return value.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
}

LocalAppPlatformOptions LocalAppPlatformOptions::FromEnvironment(
    const std::filesystem::path& folder) {
    LocalAppPlatformOptions options;
    options.folder = folder;
    options.fail_fetch = EnvironmentSwitch("VELMORA_REMOTE_CONFIG_FETCH_FAIL");
    if (EnvironmentSwitch("VELMORA_APP_PLATFORM_UNAVAILABLE")) {
        options.dependency_status = DependencyStatus::UnavailableOther;
    }
    return options;
}

// The log paths are built from options_, which must therefore stay declared before events_ and
// functions_ in the class.
LocalAppPlatformService::LocalAppPlatformService(LocalAppPlatformOptions options)
    : options_(std::move(options)),
      events_(options_.folder / kEventsFileName),
      functions_(options_.folder / kFunctionsFileName) {}

// The queued action holds a weak reference instead of the service itself. If the service is
// destroyed first, the answer is dropped and the caller's callback does not run.
void LocalAppPlatformService::Post(std::function<void()> action) {
    std::weak_ptr<bool> alive = alive_;
    auto guarded = [alive, action = std::move(action)] {
        if (alive.lock()) action();
    };
    if (options_.post) {
        options_.post(std::move(guarded));
    } else {
        LoomHelper::QueueOnMainThread(std::move(guarded));
    }
}

void LocalAppPlatformService::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
    // Copied now, so a SetDependencyStatus call made before the answer is delivered does not
    // change it.
    const DependencyStatus status = options_.dependency_status;
    Post([done = std::move(done), status] { done(status); });
}

void LocalAppPlatformService::InstallAttestationProvider() {
    if (attestation_noted_) return;
    attestation_noted_ = true;
    engine::Log::Info(
        "[AppCheck] nothing to attest on a desktop: there is no device integrity service, so "
        "requests to the platform's backends go unattested");
}

void LocalAppPlatformService::SetAnalyticsCollectionEnabled(bool enabled) {
    analytics_enabled_ = enabled;
}

void LocalAppPlatformService::LogEvent(std::string_view name,
                                       const std::vector<AnalyticsParameter>& parameters) {
    // With collection off the real service drops events; so does the record.
    if (!analytics_enabled_) return;
    engine::Json params = engine::Json::object();
    for (const AnalyticsParameter& parameter : parameters) {
        // When two parameters share a name, the later one replaces the earlier.
        params[parameter.name] = ParameterJson(parameter);
    }
    // The number goes up for recorded events only, so dropped ones leave no gap. It starts again
    // at 1 with each new service object.
    events_.Append({{"seq", ++event_sequence_}, {"event", name}, {"params", std::move(params)}});
}

void LocalAppPlatformService::SetCrashCustomKey(std::string_view key, std::string_view value) {
    CrashReporter::SetCustomKey(key, value);
}

void LocalAppPlatformService::SetReportUncaughtExceptionsAsFatal(bool fatal) {
    // Passing false does nothing; it does not undo an earlier install.
    if (fatal) CrashReporter::Install(options_.folder / kCrashFolderName);
}

void LocalAppPlatformService::SetRemoteDefaults(
    const std::map<std::string, std::string, std::less<>>& values) {
    // Replaces the whole table, so a key absent from the new values loses its earlier default.
    defaults_ = values;
}

std::optional<std::map<std::string, std::string, std::less<>>>
LocalAppPlatformService::ReadRemoteFile() const {
    const auto path = options_.folder / kRemoteFileName;
    if (!engine::Files::IsFile(path)) {
        engine::Log::Info("[RemoteConfig] no " + path.string() + "; the fetch fails as offline");
        return std::nullopt;
    }
    auto text = engine::Files::ReadText(path, engine::JsonLimits{}.max_bytes);
    if (!text) return std::nullopt;  // Files logged why
    return ParseRemoteValues(*text, path.string());
}

// Null members are left out, so such a key falls back to its default: {"a":3.5,"b":null} gives
// just a = "3.5". An empty object is a valid result with no values, not a failure.
std::optional<std::map<std::string, std::string, std::less<>>> ParseRemoteValues(
    std::string_view text, std::string_view source) {
    auto json = engine::ParseJson(text, source);
    if (!json) return std::nullopt;  // ParseJson logged why
    if (!json->is_object()) {
        engine::Log::Error("[RemoteConfig] " + std::string(source) +
                           " must hold one JSON object of key to value; the fetch fails");
        return std::nullopt;
    }
    std::map<std::string, std::string, std::less<>> values;
    for (const auto& [key, value] : json->items()) {
        if (auto value_text = RemoteValueText(value)) values[key] = *value_text;
    }
    return values;
}

// The file is read inside the call and the pending set is stored before the answer is posted, so
// ActivateRemote can be called from that answer. A failed fetch leaves an earlier pending set
// untouched.
void LocalAppPlatformService::FetchRemote(std::function<void(FetchStatus)> done) {
    FetchStatus status = FetchStatus::Failure;
    if (options_.fail_fetch) {
        engine::Log::Info("[RemoteConfig] fetch failed (switched to fail)");
    } else if (auto values = ReadRemoteFile()) {
        fetched_ = std::move(values);
        status = FetchStatus::Success;
    }
    Post([done = std::move(done), status] { done(status); });
}

bool LocalAppPlatformService::ActivateRemote() {
    if (!fetched_) return false;
    // The whole set is replaced, not merged: a key gone from the file goes back to its default.
    active_ = std::move(*fetched_);
    // Moving the map out leaves the optional engaged, so without this reset a second call would
    // activate the moved-from map.
    fetched_.reset();
    return true;
}

// An active value wins even when it is empty; FirebaseHelper::GetStringValue is what treats an
// empty text as missing.
std::optional<std::string> LocalAppPlatformService::RemoteValue(std::string_view key) {
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return std::nullopt;
}

void LocalAppPlatformService::RequestNotificationPermission() {
    // Desktop notifications need no runtime permission.
}

void LocalAppPlatformService::SetSustainedPerformanceMode(bool on) {
    (void)on;  // no such mode on a desktop; the frame rate cap does the same job
}

void LocalAppPlatformService::RequestPushPermission(std::function<void(bool)> done) {
    const bool granted = !options_.deny_push_permission;
    Post([done = std::move(done), granted] { done(granted); });
}

void LocalAppPlatformService::GetPushToken(std::function<void(std::optional<std::string>)> done) {
    // Made at the first request and kept in memory, so later requests to the same service object
    // get the same token.
    if (push_token_.empty()) push_token_ = "desktop-" + engine::NewGuid();
    std::optional<std::string> token = push_token_;
    Post([done = std::move(done), token] { done(token); });
}

void LocalAppPlatformService::CallFunction(std::string_view name, const engine::Json& data) {
    // Masking is done on a copy because the caller's data must keep its real token. It covers a
    // top-level string member named "token".
    engine::Json recorded = data;
    if (auto it = recorded.find("token"); it != recorded.end() && it->is_string()) {
        *it = MaskSecret(it->get<std::string>());
    }
    functions_.Append({{"function", name}, {"data", std::move(recorded)}});
}

}  // namespace services
