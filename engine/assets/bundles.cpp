/*
 * Opens zip archives as bundles, indexes their file entries once, and turns entries into shared
 * assets on demand. A request by name is resolved to a position in the entry list, answered from
 * the cache when possible, and otherwise read in full, checked and handed to MakeAsset. The cache,
 * the set of failed entries and the archive handle are shared by the loading methods, and closing
 * a bundle ends its use of the archive for good. The set of bundles keeps load order and walks it
 * backwards when loading, so the newest bundle answers first.
 */
#include "engine/assets/bundles.h"

#include <zip.h>

#include <algorithm>

#include "engine/assets/resources.h"
#include "engine/base/log.h"

namespace engine {

// Limits are in uncompressed bytes: 32ull << 20 is 33,554,432 and 16ull << 20 is 16,777,216. An
// entry of exactly the limit is accepted.
std::uint64_t MaxEntryBytes(AssetKind kind) {
    switch (kind) {
        case AssetKind::Image: return 32ull << 20;
        case AssetKind::Font: return 32ull << 20;
        case AssetKind::AudioClip: return 16ull << 20;
        case AssetKind::Text:
        case AssetKind::Template: return 16ull << 20;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new kind lacks a case.
    return 16ull << 20;
}

namespace {

// Cuts only the last extension: "panel.sprite.json" gives "panel.sprite". A name whose only dot
// comes first, such as ".config", is kept whole, so a stem is empty only when the file name is.
std::string StemOf(const std::string& file) {
    const std::size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace

std::shared_ptr<AssetBundle> AssetBundle::Open(const std::filesystem::path& file,
                                               std::string name) {
    int error_code = 0;
    // ZIP_CHECKCONS makes libzip run extra consistency checks and refuse an archive that fails
    // them, so such a file gives no bundle at all.
    zip* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error_code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, error_code);
        Log::Error("[Assetbundle] " + file.string() +
                   " does not open as a bundle: " + zip_error_strerror(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_shared here. From this point the
    // bundle owns the archive handle and Close releases it.
    return std::shared_ptr<AssetBundle>(new AssetBundle(file, std::move(name), archive));
}

// Fills names_ and entries_ in step, so one position serves both, as well as cache_ and failed_.
// That position is not the archive index: with "ui/" at 0 and "ui/a.png" at 1, the image has
// position 0 and index 1.
AssetBundle::AssetBundle(const std::filesystem::path& file, std::string name, zip* archive)
    : file_(file), name_(std::move(name)), archive_(archive) {
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
        if (raw == nullptr) continue;
        std::string path(raw);
        if (path.empty() || path.back() == '/') continue;  // folder entries
        Entry entry;
        entry.lower_path = LowerAscii(path);
        const std::size_t slash = entry.lower_path.rfind('/');
        entry.lower_file =
            slash == std::string::npos ? entry.lower_path : entry.lower_path.substr(slash + 1);
        entry.lower_stem = StemOf(entry.lower_file);
        entry.kind = KindForPath(path);
        entry.index = static_cast<std::uint64_t>(i);
        entries_.push_back(std::move(entry));
        names_.push_back(std::move(path));
    }
}

AssetBundle::~AssetBundle() {
    Close(false);
}

// May run more than once, as after Unload and then the destructor: the second call finds an empty
// cache and a null archive. Assets are marked before the cache is cleared, since the cache is the
// way to reach them. names_ and entries_ stay filled, so a null archive_ is what tells lookups to
// answer nothing.
void AssetBundle::Close(bool destroy_loaded_assets) {
    if (destroy_loaded_assets) {
        for (auto& [index, asset] : cache_) asset->MarkDestroyed();
    }
    cache_.clear();
    if (archive_ != nullptr) zip_discard(archive_);
    archive_ = nullptr;
}

// Expects a name already in lower case, and looks at neither the kind nor whether the archive is
// open. Callers check both where it matters.
std::optional<std::size_t> AssetBundle::FindExact(std::string_view lower_path) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].lower_path == lower_path) return i;
    }
    return std::nullopt;
}

// A short-name match is only remembered, because a full-path match may still follow. With entries
// "ui/button.ogg" and "button.ogg", a request for "button.ogg" notes the first by file name, then
// returns the second by full path. The kind filter comes first, so even a full path misses when
// its kind does not answer.
std::optional<std::size_t> AssetBundle::FindEntry(std::string_view name,
                                                  std::optional<AssetKind> kind) const {
    if (archive_ == nullptr || name.empty()) return std::nullopt;
    const std::string lower = LowerAscii(name);
    std::optional<std::size_t> short_match;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (kind && !KindAnswers(entry.kind, *kind)) continue;
        if (entry.lower_path == lower) return i;
        if (!short_match && (entry.lower_file == lower || entry.lower_stem == lower)) {
            short_match = i;
        }
    }
    return short_match;
}

bool AssetBundle::Contains(std::string_view name) const {
    return FindEntry(name, std::nullopt).has_value();
}

std::optional<std::string> AssetBundle::Resolve(std::string_view name, AssetKind kind) const {
    const auto entry = FindEntry(name, kind);
    if (!entry) return std::nullopt;
    return names_[*entry];
}

// Needs an open archive. The bytes are not cached, so each successful call reads the entry again.
std::optional<std::vector<std::uint8_t>> AssetBundle::ReadIndex(std::size_t entry) {
    // An entry that failed once fails the same way again: say so once.
    if (failed_.contains(entry)) return std::nullopt;
    auto bytes = ReadIndexOnce(entry);
    if (!bytes) failed_.insert(entry);
    return bytes;
}

std::optional<std::vector<std::uint8_t>> AssetBundle::ReadIndexOnce(std::size_t entry) {
    const std::string& path = names_[entry];
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, entries_[entry].index, 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0) {
        Log::Error("[Assetbundle] " + name_ + ": cannot read the size of " + path);
        return std::nullopt;
    }
    // The size comes from the zip directory, so nothing is read or allocated
    // for an entry that would not fit.
    if (stat.size > MaxEntryBytes(entries_[entry].kind)) {
        Log::Error("[Assetbundle] " + name_ + ": " + path + " is too large (" +
                   std::to_string(stat.size) + " bytes, the limit for a " +
                   std::string(AssetKindName(entries_[entry].kind)) + " is " +
                   std::to_string(MaxEntryBytes(entries_[entry].kind)) + ")");
        return std::nullopt;
    }
    zip_file_t* handle = zip_fopen_index(archive_, entries_[entry].index, 0);
    if (handle == nullptr) {
        Log::Error("[Assetbundle] " + name_ + ": cannot open " + path + ": " +
                   zip_strerror(archive_));
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size));
    zip_uint64_t done = 0;
    // One read may deliver fewer bytes than asked for, so reading goes on until the size from the
    // directory is reached. An empty entry skips the loop and still goes through the final check.
    while (done < stat.size) {
        const zip_int64_t got = zip_fread(handle, bytes.data() + done, stat.size - done);
        if (got <= 0) break;
        done += static_cast<zip_uint64_t>(got);
    }
    // A final read reports the CRC check; a short or failed read is a broken archive.
    std::uint8_t probe = 0;
    const bool complete = done == stat.size && zip_fread(handle, &probe, 1) == 0;
    // The error text belongs to the handle, so it is copied before the handle is closed.
    const std::string reason = complete ? "" : zip_file_strerror(handle);
    zip_fclose(handle);
    if (!complete) {
        Log::Error("[Assetbundle] " + name_ + ": " + path + " is damaged: " + reason);
        return std::nullopt;
    }
    return bytes;
}

// Needs an open archive and a valid position. The cache is asked first, so repeated requests share
// one asset until it is freed.
std::shared_ptr<Asset> AssetBundle::LoadEntry(std::size_t entry) {
    if (const auto cached = cache_.find(entry); cached != cache_.end()) return cached->second;
    if (failed_.contains(entry)) return nullptr;
    auto bytes = ReadIndex(entry);
    if (!bytes) return nullptr;
    std::optional<std::vector<std::uint8_t>> sidecar_bytes;
    const Entry& info = entries_[entry];
    if (info.kind == AssetKind::Image) {
        const std::size_t slash = info.lower_path.rfind('/');
        const std::string folder =
            slash == std::string::npos ? "" : info.lower_path.substr(0, slash + 1);
        // For "ui/Panel.png" this looks up "ui/panel.sprite.json". A sidecar that is absent or
        // unreadable does not stop the image: MakeAsset then gets no sidecar text.
        if (const auto sidecar = FindExact(folder + info.lower_stem + ".sprite.json")) {
            sidecar_bytes = ReadIndex(*sidecar);
        }
    }
    std::optional<std::string_view> sidecar;
    if (sidecar_bytes) {
        // Only a view into sidecar_bytes, which therefore has to live until MakeAsset returns.
        sidecar = std::string_view(reinterpret_cast<const char*>(sidecar_bytes->data()),
                                   sidecar_bytes->size());
    }
    auto asset = MakeAsset(names_[entry], name_, info.kind, std::move(*bytes), sidecar);
    if (asset) {
        cache_[entry] = asset;
    } else {
        failed_.insert(entry);  // MakeAsset logged why it does not decode
    }
    return asset;
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name, AssetKind kind) {
    const auto entry = FindEntry(name, kind);
    if (!entry) return nullptr;
    return LoadEntry(*entry);
}

// Goes around FindEntry, so it checks for a closed archive itself. A request for text also returns
// templates.
std::vector<std::shared_ptr<Asset>> AssetBundle::LoadAllAssets(AssetKind kind) {
    std::vector<std::shared_ptr<Asset>> assets;
    if (archive_ == nullptr) return assets;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!KindAnswers(entries_[i].kind, kind)) continue;
        if (auto asset = LoadEntry(i)) assets.push_back(std::move(asset));
    }
    return assets;
}

std::optional<std::vector<std::uint8_t>> AssetBundle::ReadEntry(std::string_view full_path) {
    if (archive_ == nullptr) return std::nullopt;
    const auto entry = FindExact(LowerAscii(full_path));
    if (!entry) return std::nullopt;
    return ReadIndex(*entry);
}

// A count of one means the cache is the sole owner. A freed entry is read and decoded anew on its
// next request.
std::size_t AssetBundle::FreeUnreferenced() {
    return std::erase_if(cache_, [](const auto& item) { return item.second.use_count() == 1; });
}

AssetBundles::~AssetBundles() {
    UnloadAll(false);
}

std::shared_ptr<AssetBundle> AssetBundles::LoadFromFile(const std::filesystem::path& file) {
    std::string name = file.filename().string();
    // Checked before opening, by file name alone: "a/config.assetbundle" and
    // "b/config.assetbundle" collide.
    if (Find(name)) {
        Log::Error("[Assetbundle] " + name + " is already loaded; " + file.string() +
                   " was not loaded again");
        return nullptr;
    }
    auto bundle = AssetBundle::Open(file, std::move(name));
    if (bundle) bundles_.push_back(bundle);
    return bundle;
}

// Returns a copy that holds references, so bundles may be unloaded while a caller walks it.
std::vector<std::shared_ptr<AssetBundle>> AssetBundles::Loaded() const {
    return {bundles_.rbegin(), bundles_.rend()};
}

std::shared_ptr<AssetBundle> AssetBundles::Find(std::string_view name) const {
    for (const auto& bundle : bundles_) {
        if (bundle->Name() == name) return bundle;
    }
    return nullptr;
}

// Closes before erasing because others may still hold the bundle, and erasing alone would then
// leave its archive open.
bool AssetBundles::Unload(std::string_view name, bool destroy_loaded_assets) {
    const auto it = std::find_if(bundles_.begin(), bundles_.end(),
                                 [&](const auto& bundle) { return bundle->Name() == name; });
    if (it == bundles_.end()) return false;
    (*it)->Close(destroy_loaded_assets);
    bundles_.erase(it);
    return true;
}

void AssetBundles::UnloadAll(bool destroy_loaded_assets) {
    for (auto& bundle : bundles_) bundle->Close(destroy_loaded_assets);
    bundles_.clear();
}

// Moves on to an older bundle both when the name is missing and when the entry found does not
// load, so a damaged override falls back to the earlier copy.
std::shared_ptr<Asset> AssetBundles::LoadAsset(std::string_view name, AssetKind kind) {
    for (auto it = bundles_.rbegin(); it != bundles_.rend(); ++it) {
        if (auto asset = (*it)->LoadAsset(name, kind)) return asset;
    }
    return nullptr;
}

// Names are not merged: an entry present in two bundles appears twice, the newer one first.
std::vector<std::shared_ptr<Asset>> AssetBundles::LoadAllAssets(AssetKind kind) {
    std::vector<std::shared_ptr<Asset>> assets;
    for (auto it = bundles_.rbegin(); it != bundles_.rend(); ++it) {
        auto some = (*it)->LoadAllAssets(kind);
        assets.insert(assets.end(), some.begin(), some.end());
    }
    return assets;
}

// Tells only that an entry matches by name. It may still fail to load.
bool AssetBundles::Contains(std::string_view name) const {
    return std::any_of(bundles_.begin(), bundles_.end(),
                       [&](const auto& bundle) { return bundle->Contains(name); });
}

std::size_t AssetBundles::FreeUnreferencedAssets() {
    std::size_t freed = 0;
    for (auto& bundle : bundles_) freed += bundle->FreeUnreferenced();
    return freed;
}

AssetBundles& Bundles() {
    static AssetBundles* bundles = new AssetBundles();  // assets may be held past exit
    return *bundles;
}

std::size_t FreeUnreferencedAssets() {
    return Bundles().FreeUnreferencedAssets() + Resources().FreeUnreferenced();
}

}  // namespace engine
