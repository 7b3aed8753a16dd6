#pragma once
// The key-value preference store: integers and strings under string keys,
// kept in one SQLite table in the data folder.
//
// Reads and writes work on an in-memory copy; nothing reaches the disk until
// Save(), which writes every change since the last save as one transaction.
// So a save is all or nothing, and a crash or kill at any moment leaves the
// store as of the last completed save. The journal is a WAL with
// synchronous=NORMAL: a commit is a WAL append without an fsync, so saving
// after every move stays cheap and still survives a crash or kill of the
// process; Checkpoint() (pause and quit) folds the WAL into the store file
// and syncs it, which also covers a power loss. A store that is destroyed with
// unsaved changes saves them then, since that is the orderly quit path.
//
// A key holds one type at a time; SetInt over a string key replaces it, and
// GetInt of a string key gives the default (as GetString of an integer key).
//
// Failures at open are told apart, because treating them alike loses data:
// - Passing (the file is locked by another process, the disk is full, an I/O
//   error): the open is retried a few times and the failure reported. When
//   the values could be read the store runs on them and a failed Save()
//   keeps its changes for the next one. When they could not be read the
//   store is Unavailable: it runs in memory and refuses every Save() for the
//   rest of the session, so a fresh record never overwrites the stored one;
//   the next start reads it again.
// - Damage (not a database, a corrupt page, a table without its key or value
//   column): the file and its WAL are moved aside to
//   "<file>.corrupt-<UTC time>" (with "-2", "-3"... when that name is taken,
//   so an earlier copy is never overwritten) and a fresh store begins.
// - A table that lost its unique key is rebuilt in place with its rows.
// If even a fresh store cannot be made the store runs in memory only.
// Safe from any thread (one mutex).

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

struct PreferenceStoreOptions {
    // How long one attempt waits for another process's lock.
    int busy_timeout_ms = 1000;
    // Attempts at opening before a passing failure is accepted.
    int open_attempts = 3;
    // The SQLite VFS to open through; empty for the default. Tests register
    // fault-injecting ones (a full disk) under a name.
    std::string vfs;
};

class PreferenceStore {
public:
    enum class State {
        kReady,        // on disk; saves write (and report their failures)
        kUnavailable,  // the file could not be read; saves are refused
        kMemoryOnly,   // no file at all
    };

    // Opens (creating when missing) the store at this file; the folder is created too.
    explicit PreferenceStore(const std::filesystem::path& file,
                             PreferenceStoreOptions options = {});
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
    // Save(), then folds the WAL into the store file and syncs it, so the
    // file alone is current. True when both worked.
    bool Checkpoint();
    bool HasUnsavedChanges() const;
    // True when saves reach a file (State() is kReady).
    bool IsPersistent() const;
    State GetState() const;
    const std::filesystem::path& File() const { return file_; }
    // Where a damaged file was moved at open; empty when none was.
    const std::filesystem::path& SetAsidePath() const { return set_aside_; }

private:
    using Value = std::variant<std::int64_t, std::string>;
    enum class OpenResult { kOk, kPassing, kDamaged };

    OpenResult TryOpen(std::string& why, bool& read);
    OpenResult ReadSchema(std::string& why);
    OpenResult LoadAll(std::string& why);
    OpenResult QuickCheck(std::string& why);
    bool Setup(std::string& why);
    void SetAside();
    void CloseDatabase();
    bool SaveLocked();

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    PreferenceStoreOptions options_;
    sqlite3* db_ = nullptr;
    State state_ = State::kMemoryOnly;
    // Setup still to do because it failed for a passing reason: the WAL
    // journal, the table, or the rebuild of a table without its key.
    bool needs_setup_ = false;
    bool has_table_ = false;
    bool needs_rebuild_ = false;
    bool refused_logged_ = false;
    std::filesystem::path set_aside_;
    std::map<std::string, Value, std::less<>> values_;
    // Rows read from a file that then failed its check, kept for the new file.
    std::map<std::string, Value, std::less<>> salvaged_;
    std::set<std::string, std::less<>> changed_;  // keys written or deleted since the last save
    bool cleared_ = false;                        // DeleteAll since the last save
};

// The process-wide store at Paths::DataFolder()/"prefs.sqlite", opened on
// first use (so the app sets the data folder before anything asks).
PreferenceStore& Prefs();

}  // namespace engine
