/*
 * Looks a bundle up by name and, when one is found, has it free its unreferenced assets.
 */
#include "framework/assets/asset_bundle_cache_helper.h"

#include "engine/assets/bundles.h"

namespace Halcyra::Helpers {

void AssetBundleCacheHelper::CacheBundle(std::string_view assetbundle) {
    if (assetbundle.empty()) return;
    if (const auto bundle = engine::Bundles().Find(assetbundle)) bundle->FreeUnreferenced();
}

}  // namespace Halcyra::Helpers
