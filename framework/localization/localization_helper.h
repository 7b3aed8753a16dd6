#pragma once
// LocalizationHelper: one region's string table in the current language,
// cached per region until Clear().
//
// Get(region) loads the text asset "<region>/<FileName>.json" of the chosen
// language with LoaderHelper::GetAssetByBroad. A table that is missing is
// not cached (an empty table is returned and the next Get tries again); a
// table that is not a JSON object is logged once and cached as empty until
// Clear(), since the same bundle would give the same broken text. Lookups
// never fail: a missing key gives the caller's default, or the key itself.
//
// Texts used as format patterns go through engine::Format, which shows a
// malformed pattern as itself instead of failing.
//
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/event.h"

namespace Halcyra::Localization {

class LocalizationHelper {
public:
    static constexpr std::string_view kDefaultRegion = "normal_regions";

    // The table of `path` ("normal_regions" when empty). Never null.
    static std::shared_ptr<LocalizationHelper> Get(std::string_view path = {});
    // Drops every cached table and raises OnClear (the language dialog calls
    // it after storing a new "Language", then refreshes the labels).
    static void Clear();
    static engine::Event<>& OnClear();

    // "" for an empty key; the table's text when present; else the default,
    // or the key itself when the default is empty.
    std::string GetString(std::string_view key, std::string_view default_vault = {}) const;
    // The culture the table names for dates (entry "CultureInfo", "en-US" when absent).
    std::string GetCultureInfo() const { return GetString("CultureInfo", "en-US"); }

    // Fills a table from JSON text; false (with an error naming `source`)
    // when it is not a JSON object. Non-text values are kept as their JSON text.
    bool LoadJson(std::string_view text, std::string_view source);
    std::size_t Count() const { return dictionarys_.size(); }

private:
    std::map<std::string, std::string, std::less<>> dictionarys_;
};

}  // namespace Halcyra::Localization
