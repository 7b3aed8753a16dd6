// A stored preference text as the string preferences read it: the Base64
// decoder must never crash, accept only canonical text (which encodes back to
// itself) and give the stored bytes back through the preference helper.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/crypto/base64.h"
#include "engine/files/paths.h"
#include "engine/prefs/preference_store.h"
#include "framework/prefs/player_prefs_helper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        engine::Paths::SetDataFolder("/tmp/velmora_fuzz_preference_base64");
        return true;
    }();
    (void)quiet;
    using Halcyra::Helpers::PlayerPrefsHelper;
    const std::string_view stored(reinterpret_cast<const char*>(data), size);
    const auto decoded = engine::Base64DecodeToString(stored);
    if (decoded && engine::Base64Encode(*decoded) != stored) __builtin_trap();
    // The same text as the store holds it, read the two ways the game reads it.
    engine::Prefs().SetString("fuzz_value", stored);
    const auto tried = PlayerPrefsHelper::TryGetString("fuzz_value");
    const std::string plain = PlayerPrefsHelper::GetString("fuzz_value");
    if (tried.has_value() != (decoded.has_value() || stored.empty())) __builtin_trap();
    if (plain != tried.value_or(std::string())) __builtin_trap();
    // And what the helper writes reads back as it was.
    PlayerPrefsHelper::SetString("fuzz_value", stored);
    if (PlayerPrefsHelper::GetString("fuzz_value") != stored) __builtin_trap();
    return 0;
}
