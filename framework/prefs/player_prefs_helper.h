#pragma once
// String preferences kept as the Base64 of their UTF-8 bytes, so any text
// (the player record's JSON included) survives the store unchanged.
//
// Both calls may come from any thread: each takes a lock for its key, so
// readers and writers of one key are serialised while other keys proceed.
// Neither asks the store to save; it persists at its own time or when some
// caller saves it. The store is engine::Prefs().

#include <optional>
#include <string>
#include <string_view>

namespace Halcyra::Helpers {

class PlayerPrefsHelper {
public:
    // The stored text; "" when the key is missing, empty or its value is not
    // canonical Base64 (a damaged value is logged once per read, never thrown).
    static std::string GetString(std::string_view key);
    // As GetString, but nothing (and no log) when the value is not canonical
    // Base64, so the caller can keep the stored text aside.
    static std::optional<std::string> TryGetString(std::string_view key);
    // Stores the Base64 of the UTF-8 bytes of `vaule`; "" for an empty value.
    static void SetString(std::string_view key, std::string_view vaule);
};

}  // namespace Halcyra::Helpers
