#pragma once
// ServerConfig: the download server's base address.
//
// GetDefault reads, in this order: the setting "server_config.json" in the
// data folder, which names the server a build talks to; else the text asset
// "server_config.json" (the shipped one names none, so a build without the
// setting uses its shipped content only). A data-folder file that is not a
// readable record is logged and skipped. The web client accepts only https
// addresses, whichever file names them.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace Halcyra::Configs {

struct ServerConfig {
    static constexpr std::string_view kFileName = "server_config.json";

    std::string DownloadServerPath;

    // Nothing when the asset is missing or unreadable (see json_config.h).
    static std::optional<ServerConfig> Get(std::string_view file_name);
    static std::optional<ServerConfig> GetDefault();
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ServerConfig, DownloadServerPath)

}  // namespace Halcyra::Configs
