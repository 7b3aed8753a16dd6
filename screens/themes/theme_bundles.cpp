/*
 * Passes theme bundle requests on to the static calls of AssetbundleHelper and holds no state of
 * its own. The routines finish only after the helper's routine has finished; reading bytes also
 * copies the result out of a temporary download config.
 */
#include "screens/themes/theme_bundles.h"

#include "services/bundles/assetbundle_helper.h"

bool AssetbundleThemeBundles::IsAssetbundleAtLocal(std::string_view name) {
    return AssetbundleHelper::IsAssetbundleAtLocal(name);
}

bool AssetbundleThemeBundles::IsAtLocal(std::string_view file_name) {
    return AssetbundleHelper::IsAtLocal(file_name);
}

engine::Routine AssetbundleThemeBundles::LoadingBundle(std::string name) {
    co_await AssetbundleHelper::LoadingBundle(name);
}

engine::Routine AssetbundleThemeBundles::LoadingBundleWithAzure(std::string name) {
    co_await AssetbundleHelper::LoadingBundleWithAzure(name);
}

engine::Routine AssetbundleThemeBundles::LoadingBytes(std::string file_name,
                                                      std::shared_ptr<Bytes> bytes) {
    auto config = std::make_shared<AssetbundleHelper::DownloadConfig>();
    co_await AssetbundleHelper::LoadingBytes(file_name, config);
    // The copy has to come before Dispose. With a null pointer the file is still loaded but its
    // bytes are not handed out.
    if (bytes) *bytes = config->download_bytes;
    config->Dispose();
}

void AssetbundleThemeBundles::UnloadAssetBundles(std::span<const std::string> names,
                                                 bool destroy_objects) {
    AssetbundleHelper::UnloadAssetBundles(names, destroy_objects);
}

engine::Routine AssetbundleThemeBundles::ReadyAssetBundle(std::vector<std::string> names) {
    co_await AssetbundleHelper::ReadyAssetBundle(names);
}
