#pragma once
// AssetBundleCacheHelper::CacheBundle: drops the cached versions of a bundle.
//
// Our bundles are read straight from their files (shipped or downloaded);
// the engine keeps no versioned download cache beside them. What a bundle
// caches is its decoded assets, so this frees the ones nobody holds any more
// in the loaded bundle of that name, which is what a caller replacing the
// bundle's file wants. Empty or unknown names do nothing.

#include <string_view>

namespace Halcyra::Helpers {

class AssetBundleCacheHelper {
public:
    static void CacheBundle(std::string_view assetbundle);
};

}  // namespace Halcyra::Helpers
