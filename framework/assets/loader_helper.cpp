/*
 * Finds assets by name in the loaded bundles, walking them in the order Loaded() gives. Each
 * lookup refuses empty names, completes template names and stops at the first bundle with a match.
 * They differ in how a bundle is matched and in whether the built-in resources are asked last.
 */
#include "framework/assets/loader_helper.h"

#include <string>

#include "engine/assets/bundles.h"
#include "engine/assets/resources.h"
#include "framework/assets/file_helper.h"

namespace Halcyra::Helpers {
namespace {

// Only a dot after the last slash counts: "v1.2/hero" has no extension.
bool HasExtension(std::string_view name) {
    const auto slash = name.rfind('/');
    const auto dot = name.rfind('.');
    return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

// ".prefab" appended to a template name that has no extension.
std::string RequestName(std::string_view file_name, engine::AssetKind kind) {
    std::string name(file_name);
    if (kind == engine::AssetKind::Template && !HasExtension(name)) name += ".prefab";
    return name;
}

// Cutting the extension also undoes RequestName's addition: "ui/hero" arrives as "ui/hero.prefab"
// and is looked up as "ui/hero".
std::shared_ptr<engine::Asset> FromResources(std::string_view name, engine::AssetKind kind) {
    return engine::Resources().Load(FileHelper::GetFileNameWithoutExtension(name), kind);
}

// The first entry of the bundle whose full path IsSameFile-matches the name
// and whose kind answers the request.
std::optional<std::string> SuffixMatch(const engine::AssetBundle& bundle, std::string_view name,
                                       engine::AssetKind kind) {
    for (const std::string& entry : bundle.AssetNames()) {
        // Checking the kind first keeps an entry of another kind with a matching path from ending
        // the search.
        if (!engine::KindAnswers(engine::KindForPath(entry), kind)) continue;
        if (FileHelper::IsSameFile(entry, name)) return entry;
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<engine::Asset> LoaderHelper::GetAsset(std::string_view file_name,
                                                      engine::AssetKind kind) {
    if (file_name.empty()) return nullptr;
    const std::string name = RequestName(file_name, kind);
    for (const auto& bundle : engine::Bundles().Loaded()) {
        // The load's result is final: if it is null, neither later bundles nor the resources are
        // tried.
        if (const auto path = bundle->Resolve(name, kind)) return bundle->LoadAsset(*path, kind);
    }
    return FromResources(name, kind);
}

std::shared_ptr<engine::Asset> LoaderHelper::GetAssetByBroad(std::string_view file_name,
                                                             engine::AssetKind kind) {
    if (file_name.empty()) return nullptr;
    const std::string name = RequestName(file_name, kind);
    for (const auto& bundle : engine::Bundles().Loaded()) {
        if (const auto path = bundle->Resolve(name, kind)) return bundle->LoadAsset(*path, kind);
        // Runs before the next bundle is asked, so a suffix match here wins over a direct match in
        // a later bundle.
        if (const auto path = SuffixMatch(*bundle, name, kind)) {
            return bundle->LoadAsset(*path, kind);
        }
    }
    return FromResources(name, kind);
}

std::shared_ptr<engine::Asset> LoaderHelper::GetAssetInBundle(std::string_view asset_bundle,
                                                              std::string_view file_name,
                                                              engine::AssetKind kind) {
    if (file_name.empty() || asset_bundle.empty()) return nullptr;
    std::string name(file_name);
    // Stricter than RequestName: "hero.v2" becomes "hero.v2.prefab" here, while RequestName takes
    // ".v2" for an extension and leaves it.
    if (kind == engine::AssetKind::Template && !name.ends_with(".prefab")) name += ".prefab";
    for (const auto& bundle : engine::Bundles().Loaded()) {
        // A bundle of the right name without a matching entry does not end the search; another
        // whose name matches may still answer.
        if (!FileHelper::IsSameFile(bundle->Name(), asset_bundle)) continue;
        if (const auto path = SuffixMatch(*bundle, name, kind)) {
            return bundle->LoadAsset(*path, kind);
        }
    }
    return nullptr;
}

bool LoaderHelper::IsAssetInMemory(std::string_view file_name) {
    if (file_name.empty()) return false;
    if (engine::Bundles().Contains(file_name)) return true;
    return engine::Resources().Contains(FileHelper::GetFileNameWithoutExtension(file_name));
}

}  // namespace Halcyra::Helpers
