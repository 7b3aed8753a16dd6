/*
 * Turns the stored preference, or else the device's locale, into one entry of the language list,
 * whose FileName then names the string tables to load. GetLanguageItemConfig gathers the list, the
 * device language and the preference and hands them to Choose, which matches them without reading
 * preferences or the device itself. LanguageNameForLocale supplies the device side by mapping a
 * locale tag to the spelling used as FileName. No choice is kept between calls, so a changed
 * preference counts from the next one.
 */
#include "framework/localization/language_config.h"

#include <array>
#include <utility>

#include "engine/assets/asset.h"
#include "engine/base/log.h"
#include "engine/device/device.h"
#include "engine/prefs/preference_store.h"
#include "framework/assets/json_config.h"

namespace Halcyra::Localization {

std::optional<LanguageConfig> LanguageConfig::GetLanguageConfig() {
    auto list = Configs::JsonConfig<LanguageConfig>::Get(kFileName);
    if (!list) engine::Log::Error("Language list 'languages.json' is missing or unreadable");
    return list;
}

LanguageItemConfig LanguageConfig::GetLanguageItemConfig() {
    std::optional<std::string> preference;
    engine::PreferenceStore& prefs = engine::Prefs();
    // HasKey is asked first so that an absent preference stays unset. A stored empty string still
    // counts as a choice and keeps the device language out.
    if (prefs.HasKey(kLanguagePreference)) preference = prefs.GetString(kLanguagePreference);
    return Choose(GetLanguageConfig(), DeviceLanguageName(), preference);
}

LanguageItemConfig LanguageConfig::Choose(const std::optional<LanguageConfig>& list,
                                          std::string_view device_language,
                                          const std::optional<std::string>& preference) {
    std::string wanted = preference ? *preference : std::string(device_language);
    // Only a device language is narrowed: a bare "zh" locale arrives as "Chinese" and becomes
    // "ChineseSimplified", while a stored "Chinese" is matched as it stands.
    if (!preference && wanted == "Chinese") wanted = "ChineseSimplified";
    if (list) {
        for (const auto& item : list->Configs) {
            if (item.FileName == wanted) return item;
        }
        // A second pass, so an English entry standing earlier in the list cannot win over the
        // wanted language. In both passes the first of two equal FileNames is taken.
        for (const auto& item : list->Configs) {
            if (item.FileName == "English") return item;
        }
        engine::Log::Error("Language list has no English entry; using the built-in English");
    }
    return BuiltInEnglish();
}

std::string LanguageConfig::DeviceLanguageName() {
    return LanguageNameForLocale(engine::Device::SystemLocale());
}

std::string LanguageConfig::LanguageNameForLocale(std::string_view locale) {
    // Older and newer codes share a name ("iw" and "he", "in" and "id"). The array size must
    // follow the rows: a spare slot would be an empty pair, and an empty locale would match it and
    // give "" instead of "Unknown".
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 44> kNames = {{
        {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},
        {"be", "Belarusian"},    {"bg", "Bulgarian"},     {"ca", "Catalan"},
        {"cs", "Czech"},         {"da", "Danish"},        {"nl", "Dutch"},
        {"en", "English"},       {"et", "Estonian"},      {"fo", "Faroese"},
        {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},
        {"el", "Greek"},         {"he", "Hebrew"},        {"iw", "Hebrew"},
        {"hu", "Hungarian"},     {"is", "Icelandic"},     {"id", "Indonesian"},
        {"in", "Indonesian"},    {"it", "Italian"},       {"ja", "Japanese"},
        {"ko", "Korean"},        {"lv", "Latvian"},       {"lt", "Lithuanian"},
        {"nb", "Norwegian"},     {"nn", "Norwegian"},     {"no", "Norwegian"},
        {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},
        {"ru", "Russian"},       {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"},
        {"hr", "SerboCroatian"}, {"sk", "Slovak"},        {"sl", "Slovenian"},
        {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},
        {"tr", "Turkish"},       {"uk", "Ukrainian"},
    }};
    const std::string lower = engine::LowerAscii(locale);
    // "pt_BR" is lowered to "pt_br" and cut at index 2 to "pt"; without a separator the whole
    // string is the language. The views point into `lower`, so it must outlive them.
    const std::string_view language = std::string_view(lower).substr(0, lower.find_first_of("-_"));
    if (language == "zh") {
        const std::string_view rest = std::string_view(lower).substr(language.size());
        if (rest.find("hant") != std::string_view::npos ||
            rest.find("tw") != std::string_view::npos ||
            rest.find("hk") != std::string_view::npos ||
            rest.find("mo") != std::string_view::npos) {
            return "ChineseTraditional";
        }
        if (rest.find("hans") != std::string_view::npos ||
            rest.find("cn") != std::string_view::npos ||
            rest.find("sg") != std::string_view::npos) {
            return "ChineseSimplified";
        }
        // A bare "zh" leaves `rest` empty, so neither script is found and the generic name is left
        // for Choose to narrow.
        return "Chinese";
    }
    if (language == "vi") return "Vietnamese";
    if (language == "hi") return "Hindi";
    for (const auto& [code, name] : kNames) {
        if (code == language) return std::string(name);
    }
    // Choose falls back to English on this name unless the list has an entry called "Unknown".
    return "Unknown";
}

}  // namespace Halcyra::Localization
