/*
 * Reads a table of device models and their screen sizes from JSON and caches it. GetConfig loads
 * and parses the bundled file on first use, SetConfig puts a ready table in its place, and
 * ResetForTests empties the cache so that the next GetConfig loads again. Parse does not fail as a
 * whole over one bad part: a broken document gives an empty table, while a bad entry or size is
 * skipped and the rest kept.
 */
#include "screens/layout/phone_safe_area.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "engine/assets/asset.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "framework/assets/loader_helper.h"

namespace {

// The optional tells "not loaded yet" from "loaded but empty", so an empty table does not cause
// another load.
std::optional<PhoneSafeArea>& Cached() {
    static std::optional<PhoneSafeArea> table;
    return table;
}

}  // namespace

PhoneSafeArea PhoneSafeArea::Parse(std::string_view json_text, std::string_view source) {
    PhoneSafeArea table;
    const std::string where(source);
    // Text that cannot be parsed becomes a discarded value, which the next check turns into an
    // empty table.
    const nlohmann::json root =
        engine::ParseJsonMap(json_text, where).value_or(engine::JsonMap::value_t::discarded);
    if (root.is_discarded() || !root.is_object()) {
        engine::Log::Error(where + " is not a JSON object; no safe-area table is used");
        return table;
    }
    // The key is tested before it is read because operator[] on a const JSON object must not be
    // given an absent key.
    if (!root.contains("all_info") || !root["all_info"].is_array()) {
        engine::Log::Error(where + " has no \"all_info\" list; no safe-area table is used");
        return table;
    }
    std::size_t i = 0;
    for (const nlohmann::json& entry : root["all_info"]) {
        // The index advances before any entry can be skipped, so log messages give the entry's
        // zero-based place in the file.
        const std::size_t index = i++;
        const std::string at = where + " all_info[" + std::to_string(index) + "]";
        if (!entry.is_object() || !entry.contains("deviceModel") ||
            !entry["deviceModel"].is_string()) {
            engine::Log::Warning(at + " has no \"deviceModel\" text; skipped");
            continue;
        }
        resolution model;
        model.deviceModel = entry["deviceModel"].get<std::string>();
        if (model.deviceModel.empty()) {
            // An empty name is contained in every model and would apply the
            // entry to every device.
            engine::Log::Warning(at + " has an empty \"deviceModel\"; skipped");
            continue;
        }
        // A missing or non-array size list is accepted: the model is still added, with no sizes.
        // The same happens when each of its sizes is skipped.
        if (entry.contains("device_info") && entry["device_info"].is_array()) {
            for (const nlohmann::json& size : entry["device_info"]) {
                if (!size.is_object() || !size.contains("width") || !size.contains("height") ||
                    !size["width"].is_number() || !size["height"].is_number()) {
                    engine::Log::Warning(at +
                                         " has a size without numeric width and height; "
                                         "skipped");
                    continue;
                }
                const float width = size["width"].get<float>();
                const float height = size["height"].get<float>();
                // Tested after the conversion to float, so a tiny number such as 1e-60, which
                // becomes 0, is dropped as well. The negated form also rejects NaN.
                if (!(width > 0) || !(height > 0)) {
                    engine::Log::Warning(at + " has a size that is not positive; skipped");
                    continue;
                }
                model.device_info.push_back({width, height});
            }
        }
        table.all_info.push_back(std::move(model));
    }
    return table;
}

const PhoneSafeArea& PhoneSafeArea::GetConfig() {
    auto& cached = Cached();
    if (!cached) {
        auto asset = Halcyra::Helpers::LoaderHelper::GetAsset<engine::TextAsset>(kFileName);
        if (!asset) {
            engine::Log::Warning(std::string(kFileName) +
                                 " is not in the loaded bundles; no device gets a table inset");
            // The empty table is cached, so a bundle loaded later goes unnoticed until the cache
            // is reset or replaced. The first call should therefore come after the bundle with the
            // file is loaded.
            cached.emplace();
        } else {
            cached = Parse(asset->Text(), kFileName);
        }
    }
    // The reference points into the cache: SetConfig changes the table behind it and ResetForTests
    // ends its life, so callers should not keep it across either.
    return *cached;
}

void PhoneSafeArea::SetConfig(PhoneSafeArea table) {
    Cached() = std::move(table);
}

void PhoneSafeArea::ResetForTests() {
    Cached().reset();
}
