#include "framework/assets/server_config.h"

#include "framework/assets/json_config.h"

namespace Halcyra::Configs {

std::optional<ServerConfig> ServerConfig::Get(std::string_view file_name) {
    return JsonConfig<ServerConfig>::Get(file_name);
}

}  // namespace Halcyra::Configs
