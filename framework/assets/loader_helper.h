#pragma once
// Halcyra's asset access: every asset (templates, text tables, sprites,
// sounds) is found by name among the bundles loaded at the moment, with the
// built-in resources as the fallback.
//
// Lookup order of GetAsset<T>(name):
//   1. null or "" gives nothing;
//   2. a template name without extension gets ".prefab" appended;
//   3. the loaded bundles, newest first (engine::Bundles().Loaded()): the
//      first bundle whose own lookup resolves the name for T's kind loads it
//      (full path, file name or file name without extension; see
//      engine/assets/bundles.h);
//   4. else the built-in resources at the name without its extension, folder
//      part included (names that would leave the resources folder are refused
//      there, with a logged error).
// GetAssetByBroad adds to step 3 a suffix match per bundle (FileHelper::IsSameFile
// against the bundle's full entry paths), which is how "vertical/play_scene"
// or "normal_regions/English.json" find their long paths. The bundle-scoped
// GetAsset looks only in the bundles whose name matches and has no fallback.
//
// T is one of engine's asset types (TextAsset, TemplateAsset, ImageAsset,
// AudioClipAsset, FontAsset). Missing assets give null without a log line;
// callers have the fallbacks. Main thread only.

#include <memory>
#include <string_view>

#include "engine/assets/asset.h"

namespace Halcyra::Helpers {

class LoaderHelper {
public:
    template <class T>
    static std::shared_ptr<T> GetAsset(std::string_view file_name) {
        return std::dynamic_pointer_cast<T>(GetAsset(file_name, T::kKind));
    }
    template <class T>
    static std::shared_ptr<T> GetAssetByBroad(std::string_view file_name) {
        return std::dynamic_pointer_cast<T>(GetAssetByBroad(file_name, T::kKind));
    }
    template <class T>
    static std::shared_ptr<T> GetAsset(std::string_view asset_bundle, std::string_view file_name) {
        return std::dynamic_pointer_cast<T>(GetAssetInBundle(asset_bundle, file_name, T::kKind));
    }
    // Some loaded bundle has an entry of that name, or a built-in resource
    // has it without extension (no ".prefab" rule).
    static bool IsAssetInMemory(std::string_view file_name);

    static std::shared_ptr<engine::Asset> GetAsset(std::string_view file_name,
                                                   engine::AssetKind kind);
    static std::shared_ptr<engine::Asset> GetAssetByBroad(std::string_view file_name,
                                                          engine::AssetKind kind);
    static std::shared_ptr<engine::Asset> GetAssetInBundle(std::string_view asset_bundle,
                                                           std::string_view file_name,
                                                           engine::AssetKind kind);
};

}  // namespace Halcyra::Helpers
