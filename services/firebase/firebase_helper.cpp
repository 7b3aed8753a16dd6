/*
 * Routes the game's remote-configuration, analytics and push calls to one AppPlatformService and
 * keeps the state they share in a single static object. Start-up runs as a chain of callbacks: the
 * defaults table is filled, the dependency check is asked, and an Available answer sets the flag
 * that lets events through, then starts the fetch and the push steps. Reads don't depend on that
 * chain, since a getter asks the service and falls back to the defaults table. A service has to be
 * set before the first use it should serve, because Service() fills an empty slot with a local
 * one.
 */
#include "services/firebase/firebase_helper.h"

#include <exception>

#include "cardtable/records/game_data.h"
#include "engine/assets/resources.h"
#include "engine/base/format.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/base/strings.h"
#include "engine/device/device.h"
#include "engine/files/paths.h"
#include "framework/localization/localization_helper.h"
#include "services/attribution/attribution_helper.h"
#include "services/firebase/local_app_platform_service.h"

namespace {

struct FacadeState {
    bool initialized = false;  // the dependency check answered "available"
    FirebaseHelper::Defaults defaults;
    std::shared_ptr<services::AppPlatformService> service;
    FirebaseHelper::TextSource text_source;
};

FacadeState& State() {
    static FacadeState state;
    return state;
}

std::string LocalizedText(std::string_view key) {
    const auto& source = State().text_source;
    if (source) return source(key, "normal_regions", "");
    return Halcyra::Localization::LocalizationHelper::Get("normal_regions")->GetString(key, "");
}

}  // namespace

// The environment switches are read when the local service is built here, so a variable changed
// later has no effect on it. The state owns the object; don't keep the reference across SetService
// or ResetForTests.
services::AppPlatformService& FirebaseHelper::Service() {
    auto& service = State().service;
    if (!service) {
        service = std::make_shared<services::LocalAppPlatformService>(
            services::LocalAppPlatformOptions::FromEnvironment(engine::Paths::DataFolder()));
    }
    return *service;
}

// Swapping the service does not repeat the start-up steps: the new one gets no defaults and no
// collection setting from here, while the initialised flag keeps its value.
void FirebaseHelper::SetService(std::shared_ptr<services::AppPlatformService> service) {
    State().service = std::move(service);
}

void FirebaseHelper::SetTextSource(TextSource source) {
    State().text_source = std::move(source);
}

// Also drops the text source. The reader that Initialized gave to GameData stays installed and
// goes on calling GetIntValue.
void FirebaseHelper::ResetForTests() {
    State() = FacadeState{};
}

bool FirebaseHelper::fire_base_initialized() {
    return State().initialized;
}

const FirebaseHelper::Defaults& FirebaseHelper::remote_config_defaults() {
    return State().defaults;
}

// Merges into the table and does not clear it first. With a = "1" in the table, the text
// {"a":2,"b":null} makes a "2" and adds no b; a null for a key already present leaves its old
// text.
bool FirebaseHelper::LoadDefaults(std::string_view json_text) {
    auto json = engine::ParseJson(json_text, kDefaultsResource);
    if (!json) return false;
    if (!json->is_object()) {
        engine::Log::Error(std::string("[RemoteConfig] built-in resource \"") +
                           std::string(kDefaultsResource) +
                           "\" is not a JSON object; no key has a built-in default");
        return false;
    }
    for (const auto& [key, value] : json->items()) {
        // Members are meant to be strings; a number or bool written bare is
        // taken as its text rather than lost.
        if (auto text = services::RemoteValueText(value)) State().defaults[key] = *text;
    }
    return true;
}

void FirebaseHelper::LocalConfigInitialized() {
    auto asset = engine::Resources().Load<engine::TextAsset>(kDefaultsResource);
    if (!asset) {
        engine::Log::Error(std::string("[RemoteConfig] built-in resource \"") +
                           std::string(kDefaultsResource) +
                           "\" is missing; remote keys without a fetched value read as null or 0");
        return;
    }
    LoadDefaults(asset->Text());
}

// The defaults are loaded before the check is asked because its answer may lead straight to
// RemoteConfigInitialized, which copies them to the service.
void FirebaseHelper::Initialized() {
    LocalConfigInitialized();
    // New player records read their remote flags through the facade from now on.
    GameData::SetRemoteIntSource([](std::string_view key) { return GetIntValue(key); });
    // Covers what is thrown before CheckAndFixDependencies returns; an answer that is posted for
    // later runs outside this block.
    try {
        Service().CheckAndFixDependencies([](services::DependencyStatus status) {
            if (status != services::DependencyStatus::Available) {
                engine::Log::Warning(
                    "[FirebaseAnalytics] the app-platform service is not available; remote values "
                    "come from the built-in defaults and no event is sent");
                return;
            }
            // Looked up again when the answer arrives, so these steps go to the service in place
            // at that moment.
            auto& service = Service();
            service.InstallAttestationProvider();
            service.SetAnalyticsCollectionEnabled(true);
            // Set after collection is switched on: LocalAppPlatformService drops events while
            // collection is off, so the flag must not let them through earlier.
            State().initialized = true;
            service.SetCrashCustomKey("debug", "false");
            service.SetReportUncaughtExceptionsAsFatal(true);
            RemoteConfigInitialized();
            MessageInitialized();
        });
    } catch (const std::exception& e) {
        // A service binding that throws here leaves the game on the defaults.
        engine::Log::Warning(std::string("[FirebaseAnalytics] dependency check failed: ") +
                             e.what());
    }
}

void FirebaseHelper::RemoteConfigInitialized() {
    auto& service = Service();
    service.SetRemoteDefaults(State().defaults);
    service.FetchRemote([](services::FetchStatus status) {
        if (status != services::FetchStatus::Success) {
            engine::Log::Info("[RemoteConfig] fetch did not succeed; the values in force stay");
            return;
        }
        // Fetching alone changes no value the game reads; this step puts the fetched set in force.
        Service().ActivateRemote();
    });
}

// Each step of the push chain starts inside the answer to the one before, so a refusal or a
// missing token means that nothing is scheduled. The notification permission gives no answer here
// and holds nothing up.
void FirebaseHelper::MessageInitialized() {
    auto& service = Service();
    service.RequestNotificationPermission();
    engine::Log::Warning("systemLanguage = " +
                         LanguageDisplayName(engine::Device::SystemLanguage()));
    service.SetSustainedPerformanceMode(true);
    service.RequestPushPermission([](bool granted) {
        if (!granted) return;  // the push chain stops, unreported
        Service().GetPushToken([](std::optional<std::string> token) {
            if (!token || token->empty()) return;
            services::AttributionHelper::Service().SetPushToken(*token);
            engine::Json data = engine::Json::object();
            data["token"] = *token;
            // The texts are looked up when the token has arrived, not when the chain starts, so
            // they come from the text source in place by then.
            data["title"] = LocalizedText("title_notification_daily");
            data["messageBody"] = LocalizedText("message_notification_daily");
            data["delayInMinutes"] = kReminderDelayMinutes;
            Service().CallFunction(kScheduleFunction, data);
        });
    });
}

// With a built-in "5", a remote "8" gives "8", while a remote "" or a failing read gives "5". A
// built-in default that is itself empty is returned as an empty string, not as null.
std::optional<std::string> FirebaseHelper::GetStringValue(std::string_view key) {
    std::optional<std::string> built_in;
    if (auto it = State().defaults.find(key); it != State().defaults.end()) built_in = it->second;
    std::optional<std::string> remote;
    try {
        // LocalAppPlatformService also answers from the defaults handed to it; the copy kept here
        // matters before that handover, or when the dependency check never allows it.
        remote = Service().RemoteValue(key);
    } catch (const std::exception&) {
        remote.reset();  // a failing read counts as no remote value
    }
    if (remote && !remote->empty()) return remote;
    return built_in;
}

// The parse result is not checked, so the 0 set beforehand is the answer when there is no text.
// Callers can't tell a missing key from one set to "0".
int FirebaseHelper::GetIntValue(std::string_view key) {
    int value = 0;
    if (auto text = GetStringValue(key)) engine::TryParseInt(*text, value);
    return value;
}

float FirebaseHelper::GetFloatValue(std::string_view key) {
    float value = 0;
    if (auto text = GetStringValue(key)) engine::TryParseFloat(*text, value);
    return value;
}

void FirebaseHelper::LogEvent(std::string_view name) {
    if (!GameData::Get().firebase_player) return;
    if (State().initialized) Service().LogEvent(name, {});
    engine::Log::Warning(std::string(kTracePrefix) + std::string(name));
}

void FirebaseHelper::LogEvent(std::string_view name, std::int64_t parameter_value) {
    if (!GameData::Get().firebase_player) return;
    // The number travels under the fixed parameter name "value", so LogEvent("level_create", 3) is
    // sent with value = 3.
    if (State().initialized) Service().LogEvent(name, {{"value", parameter_value}});
    engine::Log::Warning(engine::Format("<color=red>[FirebaseAnalytics]</color> {0},{1}",
                                        std::string(name), parameter_value));
}

void FirebaseHelper::LogEvent(std::string_view name,
                              const std::vector<services::AnalyticsParameter>& parameters) {
    if (!GameData::Get().firebase_player) return;
    if (State().initialized) Service().LogEvent(name, parameters);
}

// Goes through LogEvent, so the player and initialisation checks still apply.
void FirebaseHelper::LogEventWithFirstPlay(std::string_view name) {
    if (GameData::Get().play_number == 1) LogEvent(name);
}

// Lower-cases the code and compares it whole, so "EN" gives "English" and "fil" is not taken for
// "fi", but a code with a region such as "en-US" is not found.
std::string FirebaseHelper::LanguageDisplayName(std::string_view iso_code) {
    // The languages the game is localised for and those of its larger
    // markets; the line only helps reading logs, so a short table does.
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"ar", "Arabic"},     {"bn", "Bangla"},    {"cs", "Czech"},
        {"da", "Danish"},     {"de", "German"},    {"el", "Greek"},
        {"en", "English"},    {"es", "Spanish"},   {"fa", "Persian"},
        {"fi", "Finnish"},    {"fil", "Filipino"}, {"fr", "French"},
        {"he", "Hebrew"},     {"hi", "Hindi"},     {"hu", "Hungarian"},
        {"id", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},
        {"ko", "Korean"},     {"ms", "Malay"},     {"nb", "Norwegian Bokmål"},
        {"nl", "Dutch"},      {"no", "Norwegian"}, {"pl", "Polish"},
        {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},
        {"sk", "Slovak"},     {"sv", "Swedish"},   {"th", "Thai"},
        {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"ur", "Urdu"},
        {"vi", "Vietnamese"}, {"zh", "Chinese"},
    };
    const std::string code = engine::ToLower(iso_code);
    for (const auto& [known, name] : kNames) {
        if (code == known) return std::string(name);
    }
    return "Unknow";
}
