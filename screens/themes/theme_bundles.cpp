#include "screens/themes/theme_bundles.h"

#include <filesystem>
#include <system_error>

#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"
#include "engine/files/safe_path.h"
#include "screens/themes/theme_configs.h"

namespace {

bool IsFile(const std::optional<std::filesystem::path>& path) {
    std::error_code error;
    return path && std::filesystem::is_regular_file(*path, error);
}

// The copy a bundle loads from: downloaded first, then shipped.
std::optional<std::filesystem::path> BundleFile(std::string_view name) {
    if (!ThemeConfigs::IsBundleName(name)) return std::nullopt;
    auto downloaded = engine::SafeJoinFileName(engine::Paths::DataFolder(), name);
    if (IsFile(downloaded)) return downloaded;
    auto shipped = engine::SafeJoinFileName(engine::Paths::ShippedFolder(), name);
    if (IsFile(shipped)) return shipped;
    return std::nullopt;
}

void LoadNow(std::string_view name) {
    if (engine::Bundles().IsLoaded(name)) return;
    const auto file = BundleFile(name);
    if (!file) return;
    if (!engine::Bundles().LoadFromFile(*file)) {
        engine::Log::Error("Theme bundle '" + std::string(name) + "' could not be loaded");
    }
}

}  // namespace

bool LocalThemeBundles::IsAssetbundleAtLocal(std::string_view name) {
    return BundleFile(name).has_value();
}

bool LocalThemeBundles::IsAtLocal(std::string_view file_name) {
    return IsFile(engine::SafeJoin(engine::Paths::DataFolder(), file_name)) ||
           IsFile(engine::SafeJoin(engine::Paths::ShippedFolder(), file_name));
}

engine::Routine LocalThemeBundles::LoadingBundle(std::string name) {
    LoadNow(name);
    co_return;
}

engine::Routine LocalThemeBundles::LoadingBundleWithAzure(std::string name) {
    LoadNow(name);
    co_return;
}

engine::Routine LocalThemeBundles::LoadingBytes(std::string file_name,
                                                std::shared_ptr<Bytes> bytes) {
    for (const auto& root : {engine::Paths::DataFolder(), engine::Paths::ShippedFolder()}) {
        const auto path = engine::SafeJoin(root, file_name);
        if (!IsFile(path)) continue;
        if (bytes) *bytes = engine::Files::ReadBytes(*path);
        break;
    }
    co_return;
}

void LocalThemeBundles::UnloadAssetBundles(std::span<const std::string> names,
                                           bool destroy_objects) {
    for (const std::string& name : names) engine::Bundles().Unload(name, destroy_objects);
    engine::FreeUnreferencedAssets();
}

engine::Routine LocalThemeBundles::ReadyAssetBundle(std::vector<std::string> names) {
    (void)names;
    co_return;
}
