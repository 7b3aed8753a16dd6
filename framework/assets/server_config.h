#pragma once
// ServerConfig: the download server's base address, from "server_config.json".

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace Halcyra::Configs {

struct ServerConfig {
    std::string DownloadServerPath;

    // Nothing when the asset is missing or unreadable (see json_config.h).
    static std::optional<ServerConfig> Get(std::string_view file_name);
    static std::optional<ServerConfig> GetDefault() { return Get("server_config.json"); }
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ServerConfig, DownloadServerPath)

}  // namespace Halcyra::Configs
