#pragma once
// Configuration records read from JSON text assets.
//
// JsonConfig<T>::Get(name) finds the text asset with LoaderHelper::GetAsset and
// reads it into T through T's nlohmann from_json (declare it with
// NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT so missing members keep
// their defaults, as the record reader the content was written for does).
// Nothing when the asset is missing (silently, callers fall back) or when
// it is not valid JSON or a member has the wrong type (logged with the name).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "framework/assets/loader_helper.h"
#include "framework/core/type_name.h"

namespace Halcyra::Configs {

// Parses a record from text; `source` names it in the error message.
template <class T>
std::optional<T> ReadJsonRecord(std::string_view text, std::string_view source) {
    const nlohmann::json json =
        engine::ParseJsonMap(text, source).value_or(engine::JsonMap::value_t::discarded);
    if (json.is_discarded() || !json.is_object()) {
        engine::Log::Error("Config '" + std::string(source) + "' is not a JSON object; ignored");
        return std::nullopt;
    }
    try {
        return json.get<T>();
    } catch (const nlohmann::json::exception& e) {
        engine::Log::Error("Config '" + std::string(source) + "' has a member of the wrong type (" +
                           e.what() + "); ignored");
        return std::nullopt;
    }
}

template <class T>
class JsonConfig {
public:
    static std::optional<T> Get(std::string_view file_name) {
        const auto asset = Helpers::LoaderHelper::GetAsset<engine::TextAsset>(file_name);
        if (!asset) return std::nullopt;
        return ReadJsonRecord<T>(asset->Text(), file_name);
    }
};

// Data assets by type name: nothing in the game uses them, kept for tools.
template <class T>
class ScriptConfig {
public:
    static std::optional<T> Get(std::string_view file_name) {
        return JsonConfig<T>::Get(file_name);
    }
    static std::optional<T> GetDefault() { return Get(Helpers::ShortTypeName<T>() + ".asset"); }
    static std::optional<T> GetPlatformDefault() {
        return Get("Android/" + Helpers::ShortTypeName<T>() + ".asset");
    }
};

}  // namespace Halcyra::Configs
