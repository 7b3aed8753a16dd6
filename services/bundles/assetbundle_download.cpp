// The download side of AssetbundleHelper: the update pass, on-demand
// fetches and the job that requests, downloads, verifies and installs.
#include <climits>
#include <functional>
#include <map>

#include "engine/assets/resources.h"
#include "engine/base/log.h"
#include "engine/files/files.h"
#include "framework/assets/asset_bundle_cache_helper.h"
#include "framework/assets/file_helper.h"
#include "framework/assets/server_config.h"
#include "framework/assets/stream_asset_helper.h"
#include "framework/core/analytics_helper.h"
#include "framework/tasks/content_task.h"
#include "services/bundles/assetbundle_helper.h"

namespace {

namespace fs = std::filesystem;
using Halcyra::Helpers::FileHelper;

// Not owned, and never deleted here. Null selects the shared client.
engine::WebClient* g_client = nullptr;
// Keeps repeated update passes from logging the missing server again; ResetForTests clears it.
bool g_no_server_logged = false;

// Running jobs per <root>/<name>. Leaked: routine frames may end after
// static destruction has begun.
std::map<std::string, int, std::less<>>& Jobs() {
    static auto* jobs = new std::map<std::string, int, std::less<>>();
    return *jobs;
}

// Marks a bundle's job as running for as long as the job's frame lives, so
// a job that is stopped with its host frees the bundle for the next one.
class JobSlot {
public:
    // A new key starts at 0 and is raised to 1. This is a count and not a flag, so if two jobs for
    // one bundle overlap (1, 2, then 1 again), the first to end does not mark the bundle as free.
    explicit JobSlot(std::string string_bundle) : key_(std::move(string_bundle)) { ++Jobs()[key_]; }
    ~JobSlot() {
        auto found = Jobs().find(key_);
        if (found != Jobs().end() && --found->second <= 0) Jobs().erase(found);
    }
    // A copy would lower the count a second time for a single increase, and free the bundle while
    // its job still runs.
    JobSlot(const JobSlot&) = delete;
    JobSlot& operator=(const JobSlot&) = delete;

private:
    std::string key_;
};

// Cancels a request whose waiting frame goes away before the answer.
struct CancelOnExit {
    // Stays 0 until Send has returned an id, so a frame that ends before that cancels nothing.
    engine::WebRequestId id = 0;
    std::shared_ptr<bool> done;
    ~CancelOnExit() {
        // *done is set by the answer's callback. Once it is true the request is over and there is
        // nothing left to cancel.
        if (id != 0 && done && !*done) AssetbundleHelper::Client().Cancel(id);
    }
};

// The service's base address; nothing when none is configured.
std::optional<std::string> ServerPath() {
    // An empty address counts as no configuration, so callers have one case to test instead of
    // two.
    const auto config = Halcyra::Configs::ServerConfig::GetDefault();
    if (!config || config->DownloadServerPath.empty()) return std::nullopt;
    return config->DownloadServerPath;
}

// "<root>/ui.assetbundle" gives "ui.assetbundle"; text without a slash comes back whole.
std::string FileNameOf(std::string_view string_bundle) {
    const auto slash = string_bundle.rfind('/');
    return std::string(slash == std::string_view::npos ? string_bundle
                                                       : string_bundle.substr(slash + 1));
}

// Unloads `bundle` when it is the loaded bundle of its name.
void UnloadIfLoaded(const std::shared_ptr<engine::AssetBundle>& bundle, bool destroy_objects) {
    // Compares the object and not just the name: if another copy has since been loaded under this
    // name, that newer copy is left alone. A null bundle is accepted and ignored.
    if (bundle && engine::Bundles().Find(bundle->Name()) == bundle) {
        engine::Bundles().Unload(bundle->Name(), destroy_objects);
    }
}

}  // namespace

// Change the client only while no request is waiting. CancelOnExit asks Client() again when it
// runs, so an id from the old client would be cancelled on the new one.
void AssetbundleHelper::SetWebClient(engine::WebClient* client) {
    g_client = client;
}

engine::WebClient& AssetbundleHelper::Client() {
    return g_client ? *g_client : engine::WebClient::Shared();
}

void AssetbundleHelper::ResetForTests() {
    remote_hash_assetbundles.reset();
    asset_bundles_md5.clear();
    g_no_server_logged = false;
}

// The key is <root>/<name> as MakeJob builds it, not the bare bundle name. The map's transparent
// comparison lets a string_view be looked up without making a string.
bool AssetbundleHelper::IsJobInFlight(std::string_view string_bundle) {
    return Jobs().contains(string_bundle);
}

std::vector<std::pair<std::string, std::string>> AssetbundleHelper::ServiceHeaders(
    const AssetbundleConfig& config) {
    // Progress and error type describe the attempt before this one. A fresh job therefore sends 0
    // and an empty error.
    return Halcyra::Tasks::DownloadServiceHeaders(
        Halcyra::Helpers::AnalyticsHelper::GetDataHashCode(), config.progress, config.error_type);
}

std::shared_ptr<AssetbundleConfig> AssetbundleHelper::MakeJob(std::string_view name,
                                                              std::string string_hash) {
    const auto dest = DownloadedPath(name);
    if (!dest) return nullptr;
    auto config = std::make_shared<AssetbundleConfig>();
    // VerifyDownload compares hashes with a plain ==, so case is settled once here. An empty hash
    // stays empty and marks the job as the manifest's.
    config->string_hash = engine::LowerAscii(string_hash);
    config->string_bundle = BundleRoot() + "/" + std::string(name);
    config->dest_path = dest->string();
    // The temp file sits beside its destination, in the same folder, so installing it is a rename
    // within that folder.
    config->temp_path = config->dest_path + ".tmp";
    return config;
}

void AssetbundleHelper::ReadMD5Table() {
    const auto table = engine::Resources().Load<engine::TextAsset>(BundleRoot());
    // Replaces the whole table. A missing resource clears pairs from an earlier read instead of
    // keeping them.
    asset_bundles_md5 =
        table ? ParseMD5Table(table->Text()) : std::map<std::string, AssetBundleMD5, std::less<>>();
}

engine::Routine AssetbundleHelper::StartInitialized() {
    co_await StartMD5();
}

engine::Routine AssetbundleHelper::StartMD5() {
    ReadMD5Table();
    co_return;
}

// The callback holds result and done through shared pointers, so an answer that comes after this
// frame is gone still writes to live objects. It fills *result before setting *done, so a waiter
// that wakes finds the full answer.
engine::Routine AssetbundleHelper::Fetch(engine::WebRequest request,
                                         std::shared_ptr<engine::WebResult> result) {
    auto done = std::make_shared<bool>(false);
    CancelOnExit guard;
    guard.done = done;
    // If Send were to answer before returning, *done would already be true: the wait below would
    // have nothing to wait for and the guard would not cancel.
    guard.id = Client().Send(std::move(request), [result, done](const engine::WebResult& answer) {
        *result = answer;
        *done = true;
    });
    // Named, not a temporary in the co_await: the condition owns `done`.
    const std::function<bool()> is_done = [done] { return *done; };
    const engine::WaitInstruction answered = engine::WaitUntil(is_done);
    co_await answered;
}

engine::Routine AssetbundleHelper::AwaitJob(std::string string_bundle,
                                            std::shared_ptr<bool> waited) {
    *waited = false;
    // Tests once per frame. The outcome goes through *waited, which is reset on entry, so one flag
    // can serve a whole series of calls.
    while (IsJobInFlight(string_bundle)) {
        *waited = true;
        co_await engine::NextFrame();
    }
}

engine::Routine AssetbundleHelper::Retry(std::shared_ptr<AssetbundleConfig> config, float progress,
                                         std::string_view error_type) {
    // The wait uses the count before it is raised. By the formula min(3^n + 12, 300), the first
    // failure waits 13 s, then 15, 21, 39, 93 and 255 s, and from the seventh on 300 s.
    const engine::WaitInstruction wait = GetWaitForSeconds(config->retry_number);
    co_await wait;
    // Retries never stop, so the count must not wrap.
    if (config->retry_number < INT_MAX) ++config->retry_number;
    // Written after the wait, in time for the next ServiceHeaders call, which reports this failure
    // to the service.
    config->progress = progress;
    config->error_type = std::string(error_type);
}

engine::Routine AssetbundleHelper::ExistsExcpotion(
    std::shared_ptr<AssetbundleConfig> asset_bundle_config) {
    // Progress is 1 because the transfer itself had ended; the failure came afterwards, at
    // verification.
    co_await Retry(asset_bundle_config, 1, "file no exists");
}

engine::Routine AssetbundleHelper::DecompressExcpotion(
    std::shared_ptr<AssetbundleConfig> asset_bundle_config) {
    co_await Retry(asset_bundle_config, 1, "decompress error");
}

// Each turn of the loop is one full attempt: ask the service for an address, download to the temp
// file, verify. A failed step waits in Retry and starts again from the service request, so a file
// address is never reused. Callers go through AwaitJob first, as this routine does not look for
// another running job itself.
engine::Routine AssetbundleHelper::DownloadFromAzure(
    std::shared_ptr<AssetbundleConfig> asset_bundle_config) {
    const std::shared_ptr<AssetbundleConfig> config = asset_bundle_config;
    if (!config) co_return;
    // Lives in this frame, so the bundle stays marked as busy through the retry waits too, until
    // the job ends or is stopped.
    const JobSlot slot(config->string_bundle);
    engine::Files::CreateFolders(fs::path(config->dest_path).parent_path());
    while (!config->installed) {
        // Read again for each attempt, so a job that keeps retrying picks up a changed server
        // address.
        const std::optional<std::string> server = ServerPath();
        const std::string url = ServiceUrl(server.value_or(""), config->string_bundle);
        engine::Log::Info("[Assetbundle] requesting " + config->string_bundle);
        Client().ClearCookies(url);
        engine::WebRequest service = engine::WebRequest::Get(url);
        service.headers = ServiceHeaders(*config);
        service.limits.max_reply_bytes = kServiceReplyBytes;
        auto reply = std::make_shared<engine::WebResult>();
        co_await Fetch(std::move(service), reply);

        if (!reply->Succeeded() || reply->body.empty()) {
            engine::Log::Warning("[Assetbundle] the download service did not answer for " +
                                 config->string_bundle +
                                 (reply->error.empty() ? "" : " (" + reply->error + ")"));
            co_await Retry(config, 0, "connect error");
            continue;
        }
        const std::optional<std::string> file_url = ReadReplyUrl(reply->body);
        if (!file_url) {
            engine::Log::Warning("[Assetbundle] the download service named no file for " +
                                 config->string_bundle);
            co_await Retry(config, 0, "shield user");
            continue;
        }

        // A stale temp file from an earlier run must never be verified.
        engine::Files::Delete(config->temp_path);
        Client().ClearCookies(*file_url);
        engine::WebRequest download = engine::WebRequest::GetToFile(*file_url, config->temp_path);
        // The file gets its own, larger limits: 256 << 20 is 268435456 bytes, and 600000 ms is ten
        // minutes for the whole transfer.
        download.limits.max_reply_bytes = kBundleBytes;
        download.limits.total_timeout_ms = kBundleTimeoutMs;
        auto file = std::make_shared<engine::WebResult>();
        co_await Fetch(std::move(download), file);
        if (!file->Succeeded()) {
            engine::Log::Warning("[Assetbundle] downloading " + config->string_bundle +
                                 " failed: " + file->error);
            // Gives the next request a non-empty error type. Retry takes it as a view, which stays
            // valid during the wait because this frame holds `file`.
            if (file->error.empty()) file->error = "download error";
            co_await Retry(config, file->progress, file->error);
            continue;
        }
        // Returns in either case. After a failed check it has already waited and recorded the
        // error, so the loop only needs to look at `installed`.
        co_await VerifyDownload(config);
    }
    engine::Log::Info("[Assetbundle] installed " + config->string_bundle);
}

engine::Routine AssetbundleHelper::VerifyDownload(
    std::shared_ptr<AssetbundleConfig> asset_bundle_config) {
    const std::shared_ptr<AssetbundleConfig> config = asset_bundle_config;
    const std::string name = FileNameOf(config->string_bundle);
    // Searched afresh on each attempt, since bundles may have been loaded or unloaded while the
    // last download or wait went on.
    config->asset_bundle = nullptr;
    for (const auto& loaded : engine::Bundles().Loaded()) {
        if (FileHelper::IsSameFile(loaded->Name(), config->string_bundle)) {
            config->asset_bundle = loaded;
            break;
        }
    }
    // Remembered because the final step reloads only a bundle that was in use at this point, or
    // one whose job asks for it.
    config->start_loaded = config->asset_bundle != nullptr;

    if (!engine::Files::IsFile(config->temp_path)) {
        engine::Log::Warning("[Assetbundle] " + config->temp_path + " is missing");
        co_await ExistsExcpotion(config);
        co_return;
    }

    bool verified = false;
    if (config->string_hash.empty()) {
        // The manifest: opened under its real name, outside the loaded set.
        verified = engine::AssetBundle::Open(config->temp_path, name) != nullptr;
    } else {
        const std::string md5 = FileHelper::GetMD5HashFromFile(config->temp_path);
        verified = md5 == config->string_hash;
        if (!verified) {
            engine::Log::Warning("[Assetbundle] " + config->string_bundle + " arrived with MD5 " +
                                 md5 + ", not " + config->string_hash);
        }
    }
    // Rename over the old copy: at every moment dest_path holds a whole file.
    if (!verified || !engine::Files::Move(config->temp_path, config->dest_path)) {
        engine::Files::Delete(config->temp_path);
        co_await DecompressExcpotion(config);
        co_return;
    }
    // Set before the reload, so the job ends once the file is in place, even if loading it
    // afterwards gives nothing.
    config->installed = true;
    if (config->string_hash.empty()) {
        Halcyra::Helpers::AssetBundleCacheHelper::CacheBundle(name);
        engine::FreeUnreferencedAssets();
    } else {
        // Gives up a frame between hashing and renaming the file and reloading it, so the work is
        // not done in one step.
        co_await engine::NextFrame();
    }

    // A bundle nobody had loaded is only replaced on disk, and asset_bundle stays null.
    if (!config->start_loaded && !config->keep_loaded) co_return;
    // The old copy leaves the loaded set before the new one is loaded. Passing false leaves assets
    // already handed out undestroyed.
    UnloadIfLoaded(config->asset_bundle, false);
    config->asset_bundle = engine::Bundles().LoadFromFile(config->dest_path);
}

engine::Routine AssetbundleHelper::DownloadAssetbundles() {
    if (!ServerPath()) {
        if (!g_no_server_logged) {
            engine::Log::Warning(
                "[Assetbundle] no download server is configured; the shipped bundles are used");
            g_no_server_logged = true;
        }
        // An empty table is different from none: it ends the wait in ReadyAssetBundle, which then
        // finds no bundle listed and fetches nothing.
        remote_hash_assetbundles = BundleHashes{};
        co_return;
    }
    const auto shipped_file = ShippedPath(kManifestName);
    const auto shipped = shipped_file
                             ? engine::AssetBundle::Open(*shipped_file, std::string(kManifestName))
                             : nullptr;
    if (!shipped) {
        engine::Log::Error("[Assetbundle] the shipped manifest does not open; no update pass");
        co_return;
    }
    // Kept for the loop below, where it supplies the MD5 of bundles that have no downloaded copy.
    const BundleHashes shipped_hashes = LoadHashFromAssetbundle(*shipped);

    const std::shared_ptr<AssetbundleConfig> manifest = MakeJob(kManifestName, "");
    // The pass reads the manifest through asset_bundle, which would stay null for a manifest that
    // was not loaded before.
    manifest->keep_loaded = true;
    auto waited = std::make_shared<bool>(false);
    // Unlike the bundles below, the manifest is downloaded even after a wait: another job fills
    // its own config, and this pass needs the loaded bundle in its own.
    co_await AwaitJob(manifest->string_bundle, waited);
    co_await DownloadFromAzure(manifest);
    if (!manifest->asset_bundle) co_return;
    const BundleHashes remote = LoadHashFromAssetbundle(*manifest->asset_bundle);
    // Published before the bundles are compared, so ReadyAssetBundle can start while this pass
    // goes on. The loop walks the local copy, which a later pass can't replace under it.
    remote_hash_assetbundles = remote;

    for (const auto& [name, remote_md5] : remote.entries) {
        // Bundles on the shipped local-only list are left alone, and so are those the device
        // lacks, which ReadyAssetBundle fetches when they are asked for.
        if (Halcyra::Helpers::StreamAssetHelper::Get().IsAtLocal(name)) continue;
        if (!IsAssetbundleAtLocal(name)) continue;
        const auto downloaded = DownloadedPath(name);
        std::string local = downloaded ? FileHelper::GetMD5HashFromFile(*downloaded) : "";
        // With no downloaded hash, the device uses the shipped copy, so its MD5 stands in. If the
        // shipped manifest doesn't list the name either, the comparison gets an empty string.
        if (local.empty()) {
            if (const std::string* md5 = shipped_hashes.Find(name)) local = *md5;
        }
        // A differing hash is not enough for a download: if the device has A, the remote lists B,
        // and the compatibility table pairs A with B for this bundle, the copy is kept.
        if (!CompareMD5(name, remote_md5, local)) {
            const std::shared_ptr<AssetbundleConfig> job = MakeJob(name, remote_md5);
            co_await AwaitJob(job->string_bundle, waited);
            // A job that was already running fetched the same bundle.
            if (!*waited) co_await DownloadFromAzure(job);
        }
        co_await engine::NextFrame();
    }
    // The hashes were copied out above, so the manifest and its objects can be destroyed.
    UnloadIfLoaded(manifest->asset_bundle, true);
}

engine::Routine AssetbundleHelper::ReadyAssetBundle(std::vector<std::string> string_asset_bundles) {
    while (!remote_hash_assetbundles) co_await engine::NextFrame();
    auto waited = std::make_shared<bool>(false);
    for (const std::string& name : string_asset_bundles) {
        if (!IsBundleName(name)) {
            engine::Log::Error("[Assetbundle] '" + name + "' is not a bundle name; not fetched");
            continue;
        }
        // Being present is enough here; whether the copy is current is the update pass's concern.
        if (IsAssetbundleAtLocal(name)) {
            co_await engine::NextFrame();
            continue;
        }
        // Copied: a later pass may replace the table while this job runs.
        const std::string* listed =
            remote_hash_assetbundles ? remote_hash_assetbundles->Find(name) : nullptr;
        // Covers a name the remote manifest doesn't list, and a table that was reset during an
        // earlier wait. The name is skipped without a log line.
        if (!listed) continue;
        const std::shared_ptr<AssetbundleConfig> job = MakeJob(name, *listed);
        co_await AwaitJob(job->string_bundle, waited);
        // Having waited does not prove the bundle arrived, as the other job may have been stopped
        // with its host. Only a bundle now on the device is skipped; otherwise this routine
        // downloads it.
        if (*waited && IsAssetbundleAtLocal(name)) continue;
        co_await DownloadFromAzure(job);
    }
}
