#pragma once
// AssetbundleHelper: where a bundle is loaded from, loading it once, waiting
// for one that is still on its way, unloading, raw file reads; and the
// download side that keeps the device's bundles current while play goes on.
//
// Copies. A bundle n exists in up to two copies:
//   downloaded  Paths::DataFolder()/<root>/n, written only by the jobs below
//   shipped     Paths::ShippedFolder()/n (one shipped copy serves both roots)
// <root> is PlatformHelper::GetBundleRootPath(). A bundle on the shipped
// local-only list ("builds_local") always loads from its shipped copy and is
// never downloaded. A downloaded copy that does not open falls back to the
// shipped copy, with a logged error.
//
// Names. Bundle names come from content and from the network and become
// paths, so only `[a-z0-9_]+\.assetbundle` is accepted (IsBundleName); other
// names are logged and skipped, and every join goes through SafeJoin.
//
// Loading (for callers such as the theme system):
//   co_await AssetbundleHelper::LoadingBundle(name);          // once; no-op if loaded or absent
//   co_await AssetbundleHelper::LoadingBundleWithAzure(name); // waits until the bundle is on the
//   device AssetbundleHelper::IsAssetBundleInMemory(name);           // loaded now?
//   AssetbundleHelper::UnloadAssetBundles(names, destroy_objects);
//   co_await AssetbundleHelper::ReadyAssetBundle(names);      // fetch the missing ones first
// Assets are then found through LoaderHelper. Pass names as named strings
// (lvalues) into a co_await, never as temporaries (see engine/routine).
// Loading is synchronous inside the routine: a zip opens by reading its
// directory only, so the routine ends in the step it started.
//
// Raw reads (LoadingBytes, LoadingBytesWithFullPath) read local files
// directly, and only below the data or the shipped folder; only an address
// containing "://" goes to the web client, which accepts https only.
//
// Refresh. DownloadAssetbundles is the update pass: it compares the shipped
// manifest, the copies on the device and the remote manifest and fetches each
// changed bundle the device has, one job at a time; ReadyAssetBundle fetches
// bundles the device lacks. One job per bundle is in flight at a time: a
// second request for the same bundle waits for the first. A job fetches
// through the download service (a GET of <server>/<engine version>/<root>/n
// with the "___" headers, answered {"Url": "<https address>"}), writes the
// file to dest_path + ".tmp", verifies it (MD5 for bundles; for the manifest,
// that it opens) and renames it over dest_path: a cut-short or wrong file, or
// a manifest that does not open, never reaches dest_path and its ".tmp" is
// deleted. A bundle that was loaded is reloaded from its new copy; assets
// already handed out stay valid. Every failure waits GetWaitForSeconds and
// tries again without end:
//
//   failure                                    progress         error_type
//   service request failed, or empty reply     0                "connect error"
//   reply not an object, no non-empty "Url"    0                "shield user"
//   file download failed (non-https too)       its progress     its error text
//   temp file missing at verification          1                "file no exists"
//   wrong MD5, or the manifest does not open   1                "decompress error"
//
// With no download server configured the pass logs once and sets an empty
// remote table, so ReadyAssetBundle never waits for good.
//
// Main thread only; every routine runs on its caller's host.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/bundles.h"
#include "engine/routine/routine.h"
#include "engine/web/web_client.h"

// One accepted pair of the MD5 compatibility table: a device copy whose MD5
// is lower_md5 stands for the remote build newer_md5 (the bytes changed, the
// content did not).
struct AssetBundleMD5 {
    std::string lower_md5;
    std::string newer_md5;
};

// A bundle manifest: name -> lower-case MD5, in the manifest's line order.
struct BundleHashes {
    std::vector<std::pair<std::string, std::string>> entries;

    const std::string* Find(std::string_view name) const;
    bool empty() const { return entries.empty(); }
};

// One download job. Created by the routine that needs it; the job routine
// carries it from attempt to attempt.
struct AssetbundleConfig {
    // The loaded copy found at verification, later the copy loaded after it.
    std::shared_ptr<engine::AssetBundle> asset_bundle;
    std::string string_hash;    // expected MD5; "" for the manifest, verified by opening it
    std::string string_bundle;  // <root>/<name>
    bool keep_loaded = false;   // load the new copy even if none was loaded before
    bool start_loaded = false;  // a copy was loaded when verification began
    std::string error_type;     // the last failure, sent with the next request
    float progress = 0;         // the last attempt's progress, sent with the next request
    int retry_number = 0;       // failures so far; never wraps
    std::string dest_path;
    std::string temp_path;   // dest_path + ".tmp"
    bool installed = false;  // the job ended with its file in place
};

class AssetbundleHelper {
public:
    // What a raw read delivers. The caller creates it, hands it to a read,
    // uses the bytes and disposes it.
    class DownloadConfig {
    public:
        // Nothing until a read has finished, and after a failed one.
        std::optional<std::vector<std::uint8_t>> download_bytes;
        // How the read ended (for a local file: done and status 200 on success).
        std::shared_ptr<const engine::WebResult> download_request;

        // Zeroes and drops the bytes, drops the result, frees unreferenced assets.
        void Dispose();
    };

    // Web limits: the download service answers with a small JSON object;
    // a bundle file is at most a few hundred entries of bounded size.
    static constexpr std::size_t kServiceReplyBytes = 64 * 1024;
    static constexpr std::size_t kBundleBytes = std::size_t{256} << 20;
    static constexpr long kBundleTimeoutMs = 600'000;

    static constexpr std::string_view kManifestName = "asset_bundles.assetbundle";
    static constexpr std::string_view kManifestTable = "asset_bundles.txt";

    // --- Lookup and loading -------------------------------------------------

    // The data folder holds `fileName` (a path below it), or it ships.
    static bool IsAtLocal(std::string_view fileName);
    // The bundle is on the device in one copy or the other.
    static bool IsAssetbundleAtLocal(std::string_view fileName);
    // A loaded bundle has exactly this name.
    static bool IsAssetBundleInMemory(std::string_view string_asset_bundle);
    static engine::Routine LoadingBundle(std::string string_asset_bundle);
    // Tests every 5 s of game time until the bundle is on the device, then loads it.
    static engine::Routine LoadingBundleWithAzure(std::string string_asset_bundle);
    // Unloads each loaded bundle named exactly in file_names, then frees
    // unreferenced assets. With unloadAllLoadedObjects its assets are also
    // marked destroyed.
    static void UnloadAssetBundles(std::span<const std::string> file_names,
                                   bool unloadAllLoadedObjects);
    // Reads a path below the data folder (preferred) or the shipped folder;
    // nothing when neither has it.
    static engine::Routine LoadingBytes(std::string file_name,
                                        std::shared_ptr<DownloadConfig> download_config);
    // An address with "://" is fetched; anything else is a local file, read
    // only when it lies below the data or the shipped folder.
    static engine::Routine LoadingBytesWithFullPath(
        std::string local_path, std::shared_ptr<DownloadConfig> download_config);

    // `[a-z0-9_]+\.assetbundle`.
    static bool IsBundleName(std::string_view name);
    static std::string BundleRoot();
    // <root>/<name> below the data folder; nothing for a refused name.
    static std::optional<std::filesystem::path> DownloadedPath(std::string_view name);
    static std::optional<std::filesystem::path> ShippedPath(std::string_view name);
    // The file LoadingBundle opens first: the downloaded copy unless the
    // bundle is local-only or has none, else the shipped copy.
    static std::optional<std::filesystem::path> ChooseBundleFile(std::string_view name);
    // LoadingBundle's work, done now; the loaded (or already loaded) bundle.
    static std::shared_ptr<engine::AssetBundle> LoadBundleNow(std::string_view name);

    // --- Download and verification ------------------------------------------

    // The remote manifest: nothing until the first update pass of the process
    // has read it (or found no server), then replaced by each later pass.
    static inline std::optional<BundleHashes> remote_hash_assetbundles;
    // The MD5 compatibility table, read once at start-up.
    static inline std::map<std::string, AssetBundleMD5, std::less<>> asset_bundles_md5;

    // Start-up step: reads the compatibility table (StartMD5).
    static engine::Routine StartInitialized();
    static engine::Routine StartMD5();
    // The built-in text resource named <root>; an absent one leaves it empty.
    static void ReadMD5Table();
    // The update pass.
    static engine::Routine DownloadAssetbundles();
    // Fetches, one after another, each named bundle the device lacks and the
    // remote manifest lists; waits first until a remote manifest is known.
    static engine::Routine ReadyAssetBundle(std::vector<std::string> string_asset_bundles);
    // One job, retried until its file is installed.
    static engine::Routine DownloadFromAzure(
        std::shared_ptr<AssetbundleConfig> asset_bundle_config);
    // Checks and installs the temp file; sets `installed` or records the failure.
    static engine::Routine VerifyDownload(std::shared_ptr<AssetbundleConfig> asset_bundle_config);
    static engine::Routine ExistsExcpotion(std::shared_ptr<AssetbundleConfig> asset_bundle_config);
    static engine::Routine DecompressExcpotion(
        std::shared_ptr<AssetbundleConfig> asset_bundle_config);

    // Equal ignoring case, or a compatibility pair (local, remote) for the bundle.
    static bool CompareMD5(std::string_view string_asset_bundle, std::string_view string_remote_md5,
                           std::string_view string_local_md5);
    // "asset_bundles.txt" of an opened manifest; empty without it.
    static BundleHashes LoadHashFromAssetbundle(engine::AssetBundle& assetBundle);
    // min(3^n + 12, 300) seconds; n below 0 counts as 0.
    static float GetWaitSeconds(int retry_number);
    static engine::WaitInstruction GetWaitForSeconds(int retry_number);

    // Compatibility table text: "name,device md5,remote md5" per line.
    static std::map<std::string, AssetBundleMD5, std::less<>> ParseMD5Table(std::string_view text);
    // Manifest text: "name,md5" per line.
    static BundleHashes ParseManifest(std::string_view text);
    // The address a reply body names, or nothing ("shield user").
    static std::optional<std::string> ReadReplyUrl(std::string_view body);
    // <server>/<engine version>/<string_bundle>.
    static std::string ServiceUrl(std::string_view server, std::string_view string_bundle);
    // The download service's headers for the job's next attempt, in order.
    static std::vector<std::pair<std::string, std::string>> ServiceHeaders(
        const AssetbundleConfig& config);
    // A job for <root>/<name> with its paths set; nothing for a refused name.
    static std::shared_ptr<AssetbundleConfig> MakeJob(std::string_view name,
                                                      std::string string_hash);
    // A job for that <root>/<name> is running.
    static bool IsJobInFlight(std::string_view string_bundle);

    // The client requests go through (null: WebClient::Shared()).
    static void SetWebClient(engine::WebClient* client);
    static engine::WebClient& Client();
    // Forgets the tables, the jobs and the one-time log.
    static void ResetForTests();

private:
    // Sends one GET and waits for its answer in *result.
    static engine::Routine Fetch(engine::WebRequest request,
                                 std::shared_ptr<engine::WebResult> result);
    // Waits while another job for the bundle runs; true when it had to wait.
    static engine::Routine AwaitJob(std::string string_bundle, std::shared_ptr<bool> waited);
    // Waits GetWaitForSeconds, then counts the failure and records it for
    // the next attempt. `error_type` must outlive the wait (a literal, or
    // text the awaiting frame holds): a view, because a std::string made as
    // a temporary in a co_await is destroyed twice by g++ 12.
    static engine::Routine Retry(std::shared_ptr<AssetbundleConfig> config, float progress,
                                 std::string_view error_type);
};
