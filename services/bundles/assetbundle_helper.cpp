// Lookup and loading of bundles, raw reads, and the table formats.
#include "services/bundles/assetbundle_helper.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/base/log.h"
#include "engine/base/version.h"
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

constexpr float kAzurePollSeconds = 5;

std::string_view TrimEnd(std::string_view text) {
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    return first == std::string_view::npos ? std::string_view() : TrimEnd(text.substr(first));
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

bool IsMd5(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// Lines split on "\n"; a "\r" before it belongs to the line's last field,
// which both formats trim.
std::vector<std::string_view> Lines(std::string_view text) {
    return Split(text, '\n');
}

// A relative path below one of the two bundle roots, without the root: the
// shipped folder holds one copy for both.
std::string_view WithoutBundleRoot(std::string_view relative) {
    for (const std::string& root :
         {Halcyra::Platform::PlatformHelper::GetBundleRootPathWithNormal(),
          Halcyra::Platform::PlatformHelper::GetBundleRootPathWithLowMemory()}) {
        if (relative.size() > root.size() && relative.substr(0, root.size()) == root &&
            relative[root.size()] == '/') {
            return relative.substr(root.size() + 1);
        }
    }
    return relative;
}

bool IsBelow(const fs::path& file, const fs::path& folder) {
    std::error_code error;
    const fs::path full = fs::weakly_canonical(file, error);
    if (error) return false;
    const fs::path root = fs::weakly_canonical(folder, error);
    if (error) return false;
    auto [in_root, in_full] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    // weakly_canonical may keep a trailing empty element for a folder.
    if (in_root != root.end() && !in_root->empty()) return false;
    return in_full != full.end();
}

}  // namespace

// --- Tables -----------------------------------------------------------------

const std::string* BundleHashes::Find(std::string_view name) const {
    for (const auto& [key, md5] : entries) {
        if (key == name) return &md5;
    }
    return nullptr;
}

bool AssetbundleHelper::IsBundleName(std::string_view name) {
    constexpr std::string_view kSuffix = ".assetbundle";
    if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix)) return false;
    const std::string_view stem = name.substr(0, name.size() - kSuffix.size());
    return std::all_of(stem.begin(), stem.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::map<std::string, AssetBundleMD5, std::less<>> AssetbundleHelper::ParseMD5Table(
    std::string_view text) {
    std::map<std::string, AssetBundleMD5, std::less<>> table;
    std::set<std::string, std::less<>> reported;
    for (const std::string_view line : Lines(text)) {
        const auto fields = Split(line, ',');
        if (fields.size() <= 2) continue;
        const std::string name(fields[0]);
        const std::string_view lower = fields[1];
        const std::string_view newer = Trim(fields[2]);
        if (!IsMd5(lower) || !IsMd5(newer)) {
            engine::Log::Error("AssetBundleMD5: " + name + " has an MD5 that is not 32 hex digits");
            continue;
        }
        if (table.contains(name)) {
            if (reported.insert(name).second) {
                engine::Log::Error("AssetBundleMD5: " + name +
                                   " already exists, please check the MD5 file.");
            }
            continue;
        }
        table.emplace(name, AssetBundleMD5{engine::LowerAscii(lower), engine::LowerAscii(newer)});
    }
    return table;
}

BundleHashes AssetbundleHelper::ParseManifest(std::string_view text) {
    BundleHashes hashes;
    for (const std::string_view line : Lines(text)) {
        if (line.find(',') == std::string_view::npos) continue;
        const auto fields = Split(line, ',');
        if (fields.size() != 2) continue;
        const std::string_view name = fields[0];
        const std::string_view md5 = TrimEnd(fields[1]);
        if (!IsBundleName(name)) {
            engine::Log::Error("Bundle manifest: '" + std::string(name) +
                               "' is not a bundle name; line skipped");
            continue;
        }
        if (!IsMd5(md5)) {
            engine::Log::Error("Bundle manifest: " + std::string(name) +
                               " has an MD5 that is not 32 hex digits; line skipped");
            continue;
        }
        if (hashes.Find(name)) continue;  // the first line stays
        hashes.entries.emplace_back(std::string(name), engine::LowerAscii(md5));
    }
    return hashes;
}

BundleHashes AssetbundleHelper::LoadHashFromAssetbundle(engine::AssetBundle& assetBundle) {
    const auto text = assetBundle.Load<engine::TextAsset>(kManifestTable);
    if (!text) return {};
    return ParseManifest(text->Text());
}

bool AssetbundleHelper::CompareMD5(std::string_view string_asset_bundle,
                                   std::string_view string_remote_md5,
                                   std::string_view string_local_md5) {
    const std::string remote = engine::LowerAscii(string_remote_md5);
    const std::string local = engine::LowerAscii(string_local_md5);
    if (remote == local) return true;
    const auto found = asset_bundles_md5.find(string_asset_bundle);
    return found != asset_bundles_md5.end() && found->second.newer_md5 == remote &&
           found->second.lower_md5 == local;
}

float AssetbundleHelper::GetWaitSeconds(int retry_number) {
    constexpr int kCap = 300;
    // 3^6 + 12 is past the cap; stopping there keeps the power from overflowing.
    const int exponent = std::clamp(retry_number, 0, 6);
    int power = 1;
    for (int i = 0; i < exponent; ++i) power *= 3;
    return static_cast<float>(std::min(power + 12, kCap));
}

engine::WaitInstruction AssetbundleHelper::GetWaitForSeconds(int retry_number) {
    return engine::WaitForSeconds(GetWaitSeconds(retry_number));
}

std::optional<std::string> AssetbundleHelper::ReadReplyUrl(std::string_view body) {
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    const auto url = json.find("Url");
    if (url == json.end() || !url->is_string()) return std::nullopt;
    std::string text = url->get<std::string>();
    if (text.empty()) return std::nullopt;
    return text;
}

std::string AssetbundleHelper::ServiceUrl(std::string_view server, std::string_view string_bundle) {
    while (!server.empty() && server.back() == '/') server.remove_suffix(1);
    while (!string_bundle.empty() && string_bundle.front() == '/') string_bundle.remove_prefix(1);
    return std::string(server) + "/" + std::string(engine::kEngineVersion) + "/" +
           std::string(string_bundle);
}

// --- Paths ------------------------------------------------------------------

std::string AssetbundleHelper::BundleRoot() {
    return Halcyra::Platform::PlatformHelper::GetBundleRootPath();
}

std::optional<fs::path> AssetbundleHelper::DownloadedPath(std::string_view name) {
    if (!IsBundleName(name)) return std::nullopt;
    return engine::SafeJoin(engine::Paths::DataFolder(), BundleRoot() + "/" + std::string(name));
}

std::optional<fs::path> AssetbundleHelper::ShippedPath(std::string_view name) {
    if (!IsBundleName(name)) return std::nullopt;
    return engine::SafeJoinFileName(engine::Paths::ShippedFolder(), name);
}

bool AssetbundleHelper::IsAtLocal(std::string_view fileName) {
    if (engine::IsSafeRelativePath(fileName)) {
        const auto data = engine::SafeJoin(engine::Paths::DataFolder(), fileName);
        if (data && engine::Files::IsFile(*data)) return true;
    }
    return StreamAssetHelper::Get().IsAtStreamAsset(fileName);
}

bool AssetbundleHelper::IsAssetbundleAtLocal(std::string_view fileName) {
    if (!IsBundleName(fileName)) return false;
    return IsAtLocal(BundleRoot() + "/" + std::string(fileName));
}

bool AssetbundleHelper::IsAssetBundleInMemory(std::string_view string_asset_bundle) {
    return engine::Bundles().Find(string_asset_bundle) != nullptr;
}

std::optional<fs::path> AssetbundleHelper::ChooseBundleFile(std::string_view name) {
    if (!IsBundleName(name)) return std::nullopt;
    if (!StreamAssetHelper::Get().IsAtLocal(name)) {
        const auto downloaded = DownloadedPath(name);
        if (downloaded && FileHelper::Exists(*downloaded)) return downloaded;
    }
    return ShippedPath(name);
}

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
        if (auto bundle = engine::Bundles().LoadFromFile(*file)) return bundle;
    }
    const auto shipped = ShippedPath(name);
    if (shipped && *shipped != *file && engine::Files::IsFile(*shipped)) {
        engine::Log::Error("[Assetbundle] the downloaded " + std::string(name) +
                           " does not open; the shipped copy is used");
        return engine::Bundles().LoadFromFile(*shipped);
    }
    return nullptr;
}

engine::Routine AssetbundleHelper::LoadingBundle(std::string string_asset_bundle) {
    LoadBundleNow(string_asset_bundle);
    co_return;
}

engine::Routine AssetbundleHelper::LoadingBundleWithAzure(std::string string_asset_bundle) {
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
    engine::FreeUnreferencedAssets();
}

// --- Raw reads --------------------------------------------------------------

void AssetbundleHelper::DownloadConfig::Dispose() {
    if (download_bytes) {
        std::fill(download_bytes->begin(), download_bytes->end(), std::uint8_t{0});
        download_bytes.reset();
    }
    download_request.reset();
    engine::FreeUnreferencedAssets();
}

engine::Routine AssetbundleHelper::LoadingBytes(std::string file_name,
                                                std::shared_ptr<DownloadConfig> download_config) {
    if (!IsAtLocal(file_name)) co_return;
    std::optional<fs::path> file = engine::SafeJoin(engine::Paths::DataFolder(), file_name);
    if (!file || !engine::Files::IsFile(*file)) {
        file = engine::SafeJoin(engine::Paths::ShippedFolder(), WithoutBundleRoot(file_name));
    }
    if (!file) co_return;
    std::string path = file->string();
    co_await LoadingBytesWithFullPath(path, download_config);
}

engine::Routine AssetbundleHelper::LoadingBytesWithFullPath(
    std::string local_path, std::shared_ptr<DownloadConfig> download_config) {
    if (!download_config) co_return;
    if (local_path.find("://") != std::string::npos) {
        auto result = std::make_shared<engine::WebResult>();
        engine::WebRequest request = engine::WebRequest::Get(local_path);
        co_await Fetch(std::move(request), result);
        if (result->Succeeded()) {
            download_config->download_bytes.emplace(result->body.begin(), result->body.end());
        }
        download_config->download_request = result;
        co_return;
    }
    auto result = std::make_shared<engine::WebResult>();
    result->file_path = local_path;
    if (!IsBelow(local_path, engine::Paths::DataFolder()) &&
        !IsBelow(local_path, engine::Paths::ShippedFolder())) {
        result->error = "not below the data or the shipped folder";
        engine::Log::Error("[Assetbundle] " + local_path + " was not read: " + result->error);
    } else if (auto bytes = engine::Files::ReadBytes(local_path)) {
        result->done = true;
        result->status = 200;
        result->progress = 1;
        download_config->download_bytes = std::move(*bytes);
    } else {
        result->error = "cannot be read";
    }
    download_config->download_request = result;
}
