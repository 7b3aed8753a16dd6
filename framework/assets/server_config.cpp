/*
 * Finds one ServerConfig record, trying the data folder's file before the asset of the same name;
 * the first record read is returned whole, and the two sources are never merged.
 */
#include "framework/assets/server_config.h"

#include "engine/base/json.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"
#include "framework/assets/json_config.h"

namespace Halcyra::Configs {

std::optional<ServerConfig> ServerConfig::Get(std::string_view file_name) {
    return JsonConfig<ServerConfig>::Get(file_name);
}

std::optional<ServerConfig> ServerConfig::GetDefault() {
    const auto setting = engine::Paths::DataFolder() / kFileName;
    if (engine::Files::IsFile(setting)) {
        if (const auto text = engine::Files::ReadText(setting, engine::kJsonMapLimits.max_bytes)) {
            // Returns only when a record was read; otherwise control falls through to the asset.
            if (auto config = ReadJsonRecord<ServerConfig>(*text, setting.string())) return config;
        }
    }
    return Get(kFileName);
}

}  // namespace Halcyra::Configs
