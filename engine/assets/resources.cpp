/*
 * Turns a resource name into a file below one folder, and that file into a shared asset. Load asks
 * Find for the path on each call, then looks in the cache under that full path, and reads the
 * bytes and builds the asset only on a miss. Two files with one stem but different extensions are
 * therefore cached apart.
 */
#include "engine/assets/resources.h"

#include "engine/base/log.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"
#include "engine/files/safe_path.h"

namespace engine {

std::optional<std::filesystem::path> BuiltInResources::Find(std::string_view name,
                                                            std::optional<AssetKind> kind) const {
    if (name.empty()) return std::nullopt;
    const auto joined = SafeJoin(folder_, name);
    if (!joined) return std::nullopt;
    const std::string stem = joined->filename().string();
    for (const auto& file : Files::ListFiles(joined->parent_path())) {
        // The whole last part of the name is compared with the stem, so "a.b" finds "a.b.txt".
        if (file.stem().string() != stem || file.extension() == ".tmp") continue;
        if (kind && !KindAnswers(KindForPath(file.filename().string()), *kind)) continue;
        return file;
    }
    return std::nullopt;
}

bool BuiltInResources::Contains(std::string_view name) const {
    return Find(name, std::nullopt).has_value();
}

std::shared_ptr<Asset> BuiltInResources::Load(std::string_view name, AssetKind kind) {
    const auto file = Find(name, kind);
    if (!file) return nullptr;
    if (const auto cached = cache_.find(*file); cached != cache_.end()) return cached->second;
    auto bytes = Files::ReadBytes(*file);
    if (!bytes) {
        Log::Error("Built-in resource " + file->string() + " cannot be read");
        return nullptr;
    }
    std::optional<std::string> sidecar;
    const AssetKind stored = KindForPath(file->filename().string());
    if (stored == AssetKind::Image) {
        // For "icon.png" this is "icon.sprite.json" in the same folder.
        sidecar = Files::ReadText(file->parent_path() / (file->stem().string() + ".sprite.json"));
    }
    const std::string relative = std::filesystem::relative(*file, folder_).generic_string();
    auto asset = MakeAsset(relative, "", stored, std::move(*bytes),
                           sidecar ? std::optional<std::string_view>(*sidecar) : std::nullopt);
    // A failed asset is not stored, so the next Load tries again.
    if (asset) cache_[*file] = asset;
    return asset;
}

std::size_t BuiltInResources::FreeUnreferenced() {
    // A count of one means that only the cache still holds the asset.
    return std::erase_if(cache_, [](const auto& item) { return item.second.use_count() == 1; });
}

BuiltInResources& Resources() {
    static BuiltInResources* resources = new BuiltInResources(Paths::ResourcesFolder());
    return *resources;
}

}  // namespace engine
