#include "framework/prefs/player_prefs_helper.h"

#include <map>
#include <memory>
#include <mutex>

#include "engine/base/log.h"
#include "engine/crypto/base64.h"
#include "engine/prefs/preference_store.h"

namespace Halcyra::Helpers {

namespace {

engine::PreferenceStore& Store() {
    return engine::Prefs();
}

// One mutex per key, made on first use and kept for the process (the set of
// keys is small and fixed), so equal keys share a lock however they are spelt
// in memory.
std::mutex& KeyLock(std::string_view key) {
    static std::mutex table_mutex;
    static std::map<std::string, std::unique_ptr<std::mutex>, std::less<>> locks;
    std::lock_guard guard(table_mutex);
    auto it = locks.find(key);
    if (it == locks.end()) {
        it = locks.emplace(std::string(key), std::make_unique<std::mutex>()).first;
    }
    return *it->second;
}

}  // namespace

std::string PlayerPrefsHelper::GetString(std::string_view key) {
    std::lock_guard guard(KeyLock(key));
    const std::string stored = Store().GetString(key, "");
    if (stored.empty()) {
        return {};
    }
    auto text = engine::Base64DecodeToString(stored);
    if (!text) {
        engine::Log::Warning("Preference \"" + std::string(key) +
                             "\" is not valid Base64; reading it as empty");
        return {};
    }
    return std::move(*text);
}

std::optional<std::string> PlayerPrefsHelper::TryGetString(std::string_view key) {
    std::lock_guard guard(KeyLock(key));
    const std::string stored = Store().GetString(key, "");
    if (stored.empty()) return std::string();
    return engine::Base64DecodeToString(stored);
}

void PlayerPrefsHelper::SetString(std::string_view key, std::string_view vaule) {
    std::lock_guard guard(KeyLock(key));
    Store().SetString(key, vaule.empty() ? std::string() : engine::Base64Encode(vaule));
}

}  // namespace Halcyra::Helpers
