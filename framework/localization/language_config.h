#pragma once
// Halcyra's localization: every text shown to the player comes from a string
// table of the current language. A region is a folder of JSON tables, one
// per language ("normal_regions/English.json"); the language is the player's
// choice (preference "Language"), else the device language, else English.
//
// LanguageConfig is the list of languages in "languages.json"
// ({"Configs":[{"Title":..., "FileName":...}]}), read anew on every call so a
// refreshed bundle is seen. When the list is missing, unreadable or has no
// English entry, the built-in English entry stands in (logged), so a region
// can still load its English table and start-up goes on.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halcyra::Localization {

struct LanguageItemConfig {
    std::string Title;     // the language's own name, as the language list shows it
    std::string FileName;  // the table file name and language id ("English")
    friend bool operator==(const LanguageItemConfig&, const LanguageItemConfig&) = default;
};

struct LanguageConfig {
    std::vector<LanguageItemConfig> Configs;

    static constexpr std::string_view kFileName = "languages.json";
    static constexpr std::string_view kLanguagePreference = "Language";

    // The list from "languages.json"; nothing when missing or unreadable.
    static std::optional<LanguageConfig> GetLanguageConfig();
    // The chosen entry (see Choose).
    static LanguageItemConfig GetLanguageItemConfig();
    static std::string GetLanguageFile() { return GetLanguageItemConfig().FileName; }

    // The entry whose FileName equals `preference` when set, else the device
    // language (generic "Chinese" read as "ChineseSimplified"); else the
    // English entry; else the built-in English entry. Exact, case-sensitive.
    static LanguageItemConfig Choose(const std::optional<LanguageConfig>& list,
                                     std::string_view device_language,
                                     const std::optional<std::string>& preference);
    static LanguageItemConfig BuiltInEnglish() { return {"English", "English"}; }

    // The device's language as a table file name ("English", "ChineseTraditional",
    // "Unknown"), from the system locale.
    static std::string DeviceLanguageName();
    static std::string LanguageNameForLocale(std::string_view locale);
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LanguageItemConfig, Title, FileName)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LanguageConfig, Configs)

}  // namespace Halcyra::Localization
