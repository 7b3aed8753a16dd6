/*
 * Loads string tables and shares them by region. Get joins the region with the current language's
 * file name, fills a new table through LoadJson and caches it. The cache key is the region alone,
 * so a language switch is seen only after Clear has emptied the cache. Callers share ownership, so
 * a table they still hold outlives Clear.
 */
#include "framework/localization/localization_helper.h"

#include <nlohmann/json.hpp>

#include "engine/assets/asset.h"
#include "engine/base/format.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "framework/assets/loader_helper.h"
#include "framework/localization/language_config.h"

namespace Halcyra::Localization {
namespace {

std::map<std::string, std::shared_ptr<LocalizationHelper>, std::less<>>& Instances() {
    static std::map<std::string, std::shared_ptr<LocalizationHelper>, std::less<>> instances;
    return instances;
}

}  // namespace

std::shared_ptr<LocalizationHelper> LocalizationHelper::Get(std::string_view path) {
    const std::string region(path.empty() ? kDefaultRegion : path);
    auto& instances = Instances();
    if (const auto it = instances.find(region); it != instances.end()) return it->second;

    const std::string file_name =
        engine::Format("{0}/{1}.json", region, LanguageConfig::GetLanguageFile());
    auto table = std::make_shared<LocalizationHelper>();
    const auto asset = Helpers::LoaderHelper::GetAssetByBroad<engine::TextAsset>(file_name);
    if (!asset) {
        engine::Log::Warning("String table '" + file_name + "' not found; texts show their keys");
        return table;
    }
    table->LoadJson(asset->Text(), file_name);
    instances.emplace(region, table);
    return table;
}

void LocalizationHelper::Clear() {
    // Emptied before the event is raised, so a listener that calls Get loads its table anew
    // instead of receiving the old one.
    Instances().clear();
    OnClear().Invoke();
}

engine::Event<>& LocalizationHelper::OnClear() {
    static engine::Event<> on_clear;
    return on_clear;
}

std::string LocalizationHelper::GetString(std::string_view key,
                                          std::string_view default_vault) const {
    if (key.empty()) return {};
    // A key that is present with an empty text gives that empty text, not the default.
    if (const auto it = dictionarys_.find(key); it != dictionarys_.end()) return it->second;
    return std::string(default_vault.empty() ? key : default_vault);
}

bool LocalizationHelper::LoadJson(std::string_view text, std::string_view source) {
    // A parse failure becomes a discarded value, so one test rejects both unparsable text and
    // valid JSON of another kind, such as an array.
    const nlohmann::json json =
        engine::ParseJsonMap(text, source).value_or(engine::JsonMap::value_t::discarded);
    if (json.is_discarded() || !json.is_object()) {
        engine::Log::Error("String table '" + std::string(source) +
                           "' is not a JSON object; its texts show their keys");
        return false;
    }
    for (const auto& [key, value] : json.items()) {
        // A number 5 is kept as "5" and null as "null". Loading into a filled table overwrites
        // equal keys and leaves the others.
        dictionarys_[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return true;
}

}  // namespace Halcyra::Localization
