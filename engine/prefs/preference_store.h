#pragma once
// The key-value preference store: integers and strings under string keys,
// kept in one SQLite table in the data folder.
//
// Reads and writes work on an in-memory copy; nothing reaches the disk until
// Save(), which writes every change since the last save as one transaction.
// So a save is all or nothing, and a crash or kill at any moment leaves the
// store as of the last completed save (WAL journal, synchronous=FULL: a
// finished Save() survives even power loss). The owner saves at pause, quit
// and wherever the game asks; a store that is destroyed with unsaved changes
// saves them then, since that is the orderly quit path.
//
// A key holds one type at a time; SetInt over a string key replaces it, and
// GetInt of a string key gives the default (as GetString of an integer key).
//
// Failures: a store file that cannot be opened or read is moved aside to
// "<file>.corrupt" with a logged error and a fresh store begins, so start-up
// goes on; if even that fails the store runs in memory only and every Save()
// logs and returns false. Safe from any thread (one mutex).

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace engine {

class PreferenceStore {
public:
    // Opens (creating when missing) the store at this file; the folder is created too.
    explicit PreferenceStore(const std::filesystem::path& file);
    // A store that never touches the disk (tools, and the fallback above).
    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int GetInt(std::string_view key, int default_value = 0) const;
    void SetInt(std::string_view key, int value);
    std::string GetString(std::string_view key, std::string_view default_value = {}) const;
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the changes since the last save in one transaction. True when
    // they are on disk (or there was nothing to write).
    bool Save();
    bool HasUnsavedChanges() const;
    // False for a memory-only store.
    bool IsPersistent() const;
    const std::filesystem::path& File() const { return file_; }

private:
    using Value = std::variant<std::int64_t, std::string>;

    bool OpenDatabase();
    bool LoadAll();
    void CloseDatabase();
    bool SaveLocked();

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::map<std::string, Value, std::less<>> values_;
    std::set<std::string, std::less<>> changed_;  // keys written or deleted since the last save
    bool cleared_ = false;                        // DeleteAll since the last save
};

// The process-wide store at Paths::DataFolder()/"prefs.sqlite", opened on
// first use (so the app sets the data folder before anything asks).
PreferenceStore& Prefs();

}  // namespace engine
