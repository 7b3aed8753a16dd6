// Lookup and loading of bundles, and raw reads.
#include "services/bundles/assetbundle_helper.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"
#include "engine/files/safe_path.h"
#include "framework/assets/file_helper.h"
#include "framework/assets/platform_helper.h"
#include "framework/assets/stream_asset_helper.h"

namespace {

namespace fs = std::filesystem;
using Halcyra::Helpers::FileHelper;
using Halcyra::Helpers::StreamAssetHelper;

// Longest pause, in seconds, between a bundle's arrival and the next test in
// LoadingBundleWithAzure, frame time aside.
constexpr float kAzurePollSeconds = 5;

// A relative path below one of the two bundle roots, without the root: the
// shipped folder holds one copy for both.
std::string_view WithoutBundleRoot(std::string_view relative) {
    // The strings belong to the list, which lives as long as the loop. The returned view points
    // into `relative`, so it stays valid as long as the caller's text.
    for (const std::string& root :
         {Halcyra::Platform::PlatformHelper::GetBundleRootPathWithNormal(),
          Halcyra::Platform::PlatformHelper::GetBundleRootPathWithLowMemory()}) {
        // The size test keeps relative[root.size()] in range. The slash is required so that a
        // folder whose name merely starts with the root's name is not cut: "<root>/a.assetbundle"
        // becomes "a.assetbundle", but "<root>2/a.assetbundle" is returned unchanged.
        if (relative.size() > root.size() && relative.substr(0, root.size()) == root &&
            relative[root.size()] == '/') {
            return relative.substr(root.size() + 1);
        }
    }
    return relative;
}

// Compares whole path elements after resolving ".." and links, and not text, so for the folder
// /data/app the file /data/app/x is below it and /data/app2/x is not. An error while resolving
// either path counts as not below.
bool IsBelow(const fs::path& file, const fs::path& folder) {
    std::error_code error;
    const fs::path full = fs::weakly_canonical(file, error);
    if (error) return false;
    const fs::path root = fs::weakly_canonical(folder, error);
    if (error) return false;
    auto [in_root, in_full] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    // weakly_canonical may keep a trailing empty element for a folder.
    if (in_root != root.end() && !in_root->empty()) return false;
    // Something must be left of the file's path after the folder's elements, so a path equal to
    // the folder is refused.
    return in_full != full.end();
}

}  // namespace

// --- Paths ------------------------------------------------------------------

std::string AssetbundleHelper::BundleRoot() {
    return Halcyra::Platform::PlatformHelper::GetBundleRootPath();
}

std::optional<fs::path> AssetbundleHelper::DownloadedPath(std::string_view name) {
    if (!IsBundleName(name)) return std::nullopt;
    // Null also when SafeJoin refuses the joined path, so callers test the result even for a name
    // they have already checked.
    return engine::SafeJoin(engine::Paths::DataFolder(), BundleRoot() + "/" + std::string(name));
}

std::optional<fs::path> AssetbundleHelper::ShippedPath(std::string_view name) {
    if (!IsBundleName(name)) return std::nullopt;
    return engine::SafeJoinFileName(engine::Paths::ShippedFolder(), name);
}

bool AssetbundleHelper::IsAtLocal(std::string_view fileName) {
    // A path that is not a plain relative one skips the data folder and is only looked up among
    // the shipped files.
    if (engine::IsSafeRelativePath(fileName)) {
        const auto data = engine::SafeJoin(engine::Paths::DataFolder(), fileName);
        if (data && engine::Files::IsFile(*data)) return true;
    }
    return StreamAssetHelper::Get().IsAtStreamAsset(fileName);
}

bool AssetbundleHelper::IsAssetbundleAtLocal(std::string_view fileName) {
    if (!IsBundleName(fileName)) return false;
    // The bundle root is put in front here, so callers pass the bare bundle name.
    return IsAtLocal(BundleRoot() + "/" + std::string(fileName));
}

bool AssetbundleHelper::IsAssetBundleInMemory(std::string_view string_asset_bundle) {
    return engine::Bundles().Find(string_asset_bundle) != nullptr;
}

// Only picks a path. The shipped path is returned without a test that the file exists, so
// LoadBundleNow checks before opening it.
std::optional<fs::path> AssetbundleHelper::ChooseBundleFile(std::string_view name) {
    if (!IsBundleName(name)) return std::nullopt;
    if (!StreamAssetHelper::Get().IsAtLocal(name)) {
        const auto downloaded = DownloadedPath(name);
        if (downloaded && FileHelper::Exists(*downloaded)) return downloaded;
    }
    return ShippedPath(name);
}

// Presence is tested first, then the loaded set, and only then is a file opened, so a second
// request for a bundle gets the object already loaded. Null means a refused name, an absent bundle
// or one that would not open.
std::shared_ptr<engine::AssetBundle> AssetbundleHelper::LoadBundleNow(std::string_view name) {
    if (!IsBundleName(name)) {
        engine::Log::Error("[Assetbundle] '" + std::string(name) +
                           "' is not a bundle name; not loaded");
        return nullptr;
    }
    if (!IsAssetbundleAtLocal(name)) return nullptr;
    for (const auto& loaded : engine::Bundles().Loaded()) {
        if (FileHelper::IsSameFile(loaded->Name(), name)) return loaded;
    }
    const auto file = ChooseBundleFile(name);
    if (!file) return nullptr;
    if (engine::Files::IsFile(*file)) {
        // A file that is there but does not open falls through to the shipped copy instead of
        // ending the call.
        if (auto bundle = engine::Bundles().LoadFromFile(*file)) return bundle;
    }
    const auto shipped = ShippedPath(name);
    // When the first choice was already the shipped copy the paths are equal, and opening the same
    // file again would gain nothing.
    if (shipped && *shipped != *file && engine::Files::IsFile(*shipped)) {
        engine::Log::Error("[Assetbundle] the downloaded " + std::string(name) +
                           " does not open; the shipped copy is used");
        return engine::Bundles().LoadFromFile(*shipped);
    }
    return nullptr;
}

engine::Routine AssetbundleHelper::LoadingBundle(std::string string_asset_bundle) {
    // The bundle is not handed back; callers find it through the loaded set.
    LoadBundleNow(string_asset_bundle);
    co_return;
}

engine::Routine AssetbundleHelper::LoadingBundleWithAzure(std::string string_asset_bundle) {
    // Starts no download itself; it only watches for a file that a job installs. The first test
    // comes before any wait, so a bundle already present is loaded at once. Pass only names
    // IsBundleName accepts, since the test is false for others.
    while (!IsAssetbundleAtLocal(string_asset_bundle)) {
        const engine::WaitInstruction poll = engine::WaitForSeconds(kAzurePollSeconds);
        co_await poll;
    }
    LoadBundleNow(string_asset_bundle);
}

void AssetbundleHelper::UnloadAssetBundles(std::span<const std::string> file_names,
                                           bool unloadAllLoadedObjects) {
    for (const std::string& name : file_names) {
        engine::Bundles().Unload(name, unloadAllLoadedObjects);
    }
    // Done once after the loop, so a single sweep covers the assets of the whole list.
    engine::FreeUnreferencedAssets();
}

// --- Raw reads --------------------------------------------------------------

void AssetbundleHelper::DownloadConfig::Dispose() {
    if (download_bytes) {
        // The bytes are overwritten while the vector still owns them, since reset releases the
        // memory. A second call finds no bytes and skips this.
        std::fill(download_bytes->begin(), download_bytes->end(), std::uint8_t{0});
        download_bytes.reset();
    }
    download_request.reset();
    engine::FreeUnreferencedAssets();
}

engine::Routine AssetbundleHelper::LoadingBytes(std::string file_name,
                                                std::shared_ptr<DownloadConfig> download_config) {
    // Leaves the config untouched, so download_request stays null if the config was new. A caller
    // has to allow for that before reading the result.
    if (!IsAtLocal(file_name)) co_return;
    std::optional<fs::path> file = engine::SafeJoin(engine::Paths::DataFolder(), file_name);
    if (!file || !engine::Files::IsFile(*file)) {
        // The data folder keeps bundles under their root and the shipped folder does not:
        // "<root>/a.assetbundle" is looked for there as "a.assetbundle".
        file = engine::SafeJoin(engine::Paths::ShippedFolder(), WithoutBundleRoot(file_name));
    }
    if (!file) co_return;
    // A named string, because a temporary must not be passed into a co_await.
    std::string path = file->string();
    co_await LoadingBytesWithFullPath(path, download_config);
}

engine::Routine AssetbundleHelper::LoadingBytesWithFullPath(
    std::string local_path, std::shared_ptr<DownloadConfig> download_config) {
    if (!download_config) co_return;
    // The marker may stand anywhere in the text. Such an address goes to the web client and skips
    // the folder test below, which is for local files.
    if (local_path.find("://") != std::string::npos) {
        auto result = std::make_shared<engine::WebResult>();
        engine::WebRequest request = engine::WebRequest::Get(local_path);
        request.limits.max_reply_bytes = kBundleBytes;
        request.limits.total_timeout_ms = kBundleTimeoutMs;
        co_await Fetch(std::move(request), result);
        if (result->Succeeded()) {
            download_config->download_bytes.emplace(result->body.begin(), result->body.end());
        }
        // Stored on failure too, so the caller can read the error when there are no bytes.
        download_config->download_request = result;
        co_return;
    }
    auto result = std::make_shared<engine::WebResult>();
    result->file_path = local_path;
    // The folder test comes before the read, so a file outside both folders is never opened.
    // LoadingBytes builds its paths from these folders, but other callers may pass any path.
    if (!IsBelow(local_path, engine::Paths::DataFolder()) &&
        !IsBelow(local_path, engine::Paths::ShippedFolder())) {
        result->error = "not below the data or the shipped folder";
        engine::Log::Error("[Assetbundle] " + local_path + " was not read: " + result->error);
    } else if (auto bytes = engine::Files::ReadBytes(local_path)) {
        // Fills in a result as a web answer would have it, so callers can judge local and fetched
        // reads in the same way.
        result->done = true;
        result->status = 200;
        result->progress = 1;
        download_config->download_bytes = std::move(*bytes);
    } else {
        result->error = "cannot be read";
    }
    download_config->download_request = result;
}
