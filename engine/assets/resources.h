#pragma once
// Built-in resources: loose files shipped in Paths::ResourcesFolder()
// ("tarsk_cfg.txt", "remote_config_defaults.json", "builds_local.txt", ...),
// the fallback when no loaded bundle has an asset.
//
// A resource is named by its path below the folder without the extension,
// folder part included ("tarsk_cfg", "Android/special.asset" would be
// "Android/special"). The name is validated (engine/files/safe_path.h) before
// any file is touched; the extension then picks the kind, and when several
// files share the stem the first in name order whose kind answers the
// request is used. Stems compare exactly (file names in the shipped folder
// are chosen by us, so no case folding).
//
// Loaded resources are cached like bundle assets and freed by
// FreeUnreferenced(). Main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"

namespace engine {

class BuiltInResources {
public:
    explicit BuiltInResources(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& Folder() const { return folder_; }
    std::shared_ptr<Asset> Load(std::string_view name, AssetKind kind);
    template <class T>
    std::shared_ptr<T> Load(std::string_view name) {
        return std::dynamic_pointer_cast<T>(Load(name, T::kKind));
    }
    // Some file of any kind has that name.
    bool Contains(std::string_view name) const;
    std::size_t FreeUnreferenced();

private:
    std::optional<std::filesystem::path> Find(std::string_view name,
                                              std::optional<AssetKind> kind) const;

    std::filesystem::path folder_;
    std::map<std::filesystem::path, std::shared_ptr<Asset>> cache_;
};

// The process-wide resources in Paths::ResourcesFolder(), made on first use.
BuiltInResources& Resources();

}  // namespace engine
