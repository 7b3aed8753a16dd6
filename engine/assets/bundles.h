#pragma once
// Asset bundles: zip archives of content ("local.assetbundle",
// "config.assetbundle", ...), read with libzip, and the process-wide set of
// loaded bundles.
//
// Lookup rule, the one place it is defined:
//  - A name matches an entry when, ignoring ASCII case, it equals the entry's
//    full path inside the archive ("assets/builds/local/sounds.csv"), its file
//    name ("sounds.csv"), or its file name without the last extension
//    ("sounds"). A partial folder path ("local/sounds.csv") matches nothing
//    here; callers that want suffix matching walk AssetNames() themselves.
//  - Only entries whose kind answers the request are candidates (a request
//    for an audio clip "button" finds "button.ogg", not "button.png").
//  - Inside one bundle a full-path match wins over short-name matches;
//    among short-name matches the first in archive order wins.
//  - Across bundles, the most recently loaded bundle is asked first, so a
//    bundle loaded later overrides the same name in earlier ones (a
//    refreshed config bundle wins over the shipped one). Loaded() lists the
//    bundles in that order, newest first.
//
// Loading is by file; the bundle's name is its file name, and a second
// bundle of the same name is refused while the first is loaded.
//
// Ownership: each bundle caches the assets loaded from it (one decode per
// entry) and hands out shared references. FreeUnreferencedAssets() drops
// cached assets nobody else holds. Unload drops the bundle's references; with
// destroy_loaded_assets the assets are also marked destroyed (their data stays
// valid while held, see engine/assets/asset.h). A bundle object stays valid
// for whoever holds it; once unloaded it answers every lookup with nothing.
//
// Failures: a missing, unreadable or non-zip file gives no bundle and one
// logged error; an entry that fails to read or decode gives no asset and one
// logged error for the life of the bundle (later requests fail quietly); an
// entry whose size in the zip directory is past MaxEntryBytes for its kind is
// refused before anything is read; a missing asset gives nothing silently
// (callers have fallbacks). Main thread only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"

struct zip;

namespace engine {

// The largest entry of a kind that a bundle reads.
std::uint64_t MaxEntryBytes(AssetKind kind);

class AssetBundle {
public:
    // Opens the archive; nothing (with a logged error) when it is not a readable zip.
    static std::shared_ptr<AssetBundle> Open(const std::filesystem::path& file, std::string name);
    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    const std::string& Name() const { return name_; }
    const std::filesystem::path& File() const { return file_; }
    bool IsLoaded() const { return archive_ != nullptr; }

    // Full paths of the file entries, in archive order.
    const std::vector<std::string>& AssetNames() const { return names_; }
    // Some entry of any kind matches the name.
    bool Contains(std::string_view name) const;
    // The entry a request resolves to (see the rule above), as its full path.
    std::optional<std::string> Resolve(std::string_view name, AssetKind kind) const;

    std::shared_ptr<Asset> LoadAsset(std::string_view name, AssetKind kind);
    template <class T>
    std::shared_ptr<T> Load(std::string_view name) {
        return std::dynamic_pointer_cast<T>(LoadAsset(name, T::kKind));
    }
    // Every entry that answers the kind, in archive order (undecodable ones left out).
    std::vector<std::shared_ptr<Asset>> LoadAllAssets(AssetKind kind);
    // The raw bytes of an entry by its exact full path (case-insensitive).
    std::optional<std::vector<std::uint8_t>> ReadEntry(std::string_view full_path);

    std::size_t FreeUnreferenced();
    std::size_t CachedCount() const { return cache_.size(); }

private:
    friend class AssetBundles;
    struct Entry {
        std::string lower_path;
        std::string lower_file;
        std::string lower_stem;
        AssetKind kind;
        std::uint64_t index;  // in the archive
    };

    AssetBundle(const std::filesystem::path& file, std::string name, zip* archive);
    std::optional<std::size_t> FindEntry(std::string_view name,
                                         std::optional<AssetKind> kind) const;
    std::optional<std::size_t> FindExact(std::string_view lower_path) const;
    std::optional<std::vector<std::uint8_t>> ReadIndex(std::size_t entry);
    std::optional<std::vector<std::uint8_t>> ReadIndexOnce(std::size_t entry);
    std::shared_ptr<Asset> LoadEntry(std::size_t entry);
    void Close(bool destroy_loaded_assets);

    std::filesystem::path file_;
    std::string name_;
    zip* archive_ = nullptr;
    std::vector<std::string> names_;
    std::vector<Entry> entries_;
    std::map<std::size_t, std::shared_ptr<Asset>> cache_;
    std::set<std::size_t> failed_;  // entries that did not read or decode
};

class AssetBundles {
public:
    AssetBundles() = default;
    ~AssetBundles();
    AssetBundles(const AssetBundles&) = delete;
    AssetBundles& operator=(const AssetBundles&) = delete;

    // Loads under the file's name ("config.assetbundle"). Nothing, with a
    // logged error, when the file does not open as a zip or a bundle of that
    // name is already loaded.
    std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& file);
    // Newest first: the order every lookup across bundles uses.
    std::vector<std::shared_ptr<AssetBundle>> Loaded() const;
    // Exact name comparison.
    std::shared_ptr<AssetBundle> Find(std::string_view name) const;
    bool IsLoaded(std::string_view name) const { return Find(name) != nullptr; }
    // False when no bundle of that name is loaded.
    bool Unload(std::string_view name, bool destroy_loaded_assets);
    void UnloadAll(bool destroy_loaded_assets);

    std::shared_ptr<Asset> LoadAsset(std::string_view name, AssetKind kind);
    template <class T>
    std::shared_ptr<T> Load(std::string_view name) {
        return std::dynamic_pointer_cast<T>(LoadAsset(name, T::kKind));
    }
    // Every asset of the kind in every loaded bundle, newest bundle first.
    std::vector<std::shared_ptr<Asset>> LoadAllAssets(AssetKind kind);
    bool Contains(std::string_view name) const;

    std::size_t FreeUnreferencedAssets();

private:
    std::vector<std::shared_ptr<AssetBundle>> bundles_;  // load order, oldest first
};

// The process-wide set the game loads its bundles into.
AssetBundles& Bundles();

// Frees unreferenced assets in the process-wide bundles and built-in resources.
std::size_t FreeUnreferencedAssets();

}  // namespace engine
