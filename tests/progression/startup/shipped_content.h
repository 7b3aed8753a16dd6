#pragma once
// Every test here reads the built content: the built-in resources are
// indexed on first use, so the shipped folder is set before anything asks.
#include <filesystem>

#include "engine/files/paths.h"

inline const std::filesystem::path kShipped =
    std::filesystem::path(VELMORA_BINARY_DIR) / "app/shipped";

inline void UseShippedContent() {
    engine::Paths::SetShippedFolder(kShipped);
}
