/*
 * Keeps preferences in an in-memory map and replays pending changes into an SQLite table as one
 * transaction. The constructor drives the open: TryOpen reads the schema, loads the rows, checks
 * the file and sets it up, and the outcome decides between using the file, setting it aside or
 * staying in memory. Getters and setters then work on the map, while changed_ and cleared_ record
 * what the next save must write. SaveLocked does that writing for Save, Checkpoint and the
 * destructor, with the mutex already held. It runs Setup first, so setup work that failed at open
 * is tried again.
 */
#include "engine/prefs/preference_store.h"

#include <sqlite3.h>

#include <ctime>
#include <limits>
#include <system_error>

#include "engine/base/log.h"
#include "engine/files/paths.h"

namespace engine {
namespace {

// The value column has no declared type, so SQLite keeps an integer as an integer and text as
// text. Under a TEXT type the number 5 would come back as "5" and GetInt would give its default.
// The table made by the rebuild in Setup has to match this one.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

// Owns one prepared statement for a scope. Being local, it is finalized before CloseDatabase runs,
// which matters because sqlite3_close refuses a handle that still has statements.
struct Statement {
    sqlite3_stmt* statement = nullptr;
    Statement(sqlite3* db, const char* sql) {
        // Failure is not reported here. Callers test the object and then ask the handle for the
        // error code, so no other call on that handle may come in between.
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) statement = nullptr;
    }
    ~Statement() { sqlite3_finalize(statement); }
    // A copy would finalize the same pointer twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return statement != nullptr; }
};

// Only these say the file itself is bad; everything else (busy, locked, full,
// I/O, out of memory, permissions) may pass and must not cost the file.
bool IsDamage(int code) {
    // Extended codes carry the primary code in their low byte. For example 267 is 256 + 11, so it
    // reduces to 11, SQLITE_CORRUPT, and still counts as damage.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Joins the general text for the code with the handle's own message, leaving the latter out when
// both say the same. The handle's message belongs to its latest call, so this must run before
// anything else uses the handle.
std::string Describe(sqlite3* db, int code) {
    std::string text = sqlite3_errstr(code);
    const std::string detail = db ? sqlite3_errmsg(db) : "";
    if (!detail.empty() && detail != text) text += " (" + detail + ")";
    return text;
}

// SetInt stores nothing wider than an int, but a file may hold any 64-bit value. 3000000000 gives
// 2147483647 here, where a bare cast would turn it into -1294967296.
int ClampToInt(std::int64_t value) {
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace

// Leaves db_ null and state_ at kMemoryOnly, so the getters and setters work but a save with
// pending changes returns false.
PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(const std::filesystem::path& file, PreferenceStoreOptions options)
    : file_(file), options_(std::move(options)) {
    // The error_code overload keeps a failed folder creation from throwing. The failure then shows
    // up as a failed open, which the code below already handles.
    std::error_code error;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
    // At least one attempt runs even when the option is zero or negative, so result and why come
    // from a real try.
    const int attempts = std::max(1, options_.open_attempts);
    std::string why;
    bool read = false;
    OpenResult result = OpenResult::kPassing;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        result = TryOpen(why, read);
        // Damage does not go away by trying again, and once the values are read a failed setup can
        // wait for a save. There is no pause in this loop; any waiting comes from SQLite's busy
        // timeout.
        if (result != OpenResult::kPassing || read) break;
        Log::Warning("Preference store " + file_.string() + " cannot be read now (" + why +
                     "), attempt " + std::to_string(attempt) + " of " + std::to_string(attempts));
    }
    if (result == OpenResult::kOk) {
        state_ = State::kReady;
        return;
    }
    if (result == OpenResult::kPassing) {
        if (read) {
            // The values are here; only writing is in the way. Saves retry.
            state_ = State::kReady;
            Log::Error("Preference store " + file_.string() + " cannot be written now (" + why +
                       "); saves will be retried");
            return;
        }
        CloseDatabase();
        // TryOpen may have loaded rows before its check failed for a passing reason. They are
        // dropped so that an unavailable store starts empty.
        values_.clear();
        state_ = State::kUnavailable;
        Log::Error("Preference store " + file_.string() + " cannot be read (" + why +
                   "); it is left as it is and nothing is saved over it this session");
        return;
    }
    Log::Error("Preference store " + file_.string() + " is damaged (" + why + ")");
    SetAside();
    values_.clear();
    // Taken out before the second TryOpen and merged after it, because TryOpen clears values_ at
    // its start. Only rows that loaded in full before the check failed are here; a failure inside
    // LoadAll leaves none.
    auto salvaged = std::move(salvaged_);
    salvaged_.clear();
    if (TryOpen(why, read) == OpenResult::kOk) {
        state_ = State::kReady;
        // What the damaged file still gave goes into the new one with the next save.
        for (auto& [key, value] : salvaged) {
            // Marking the key as changed is what gets the row written; without it the value would
            // live in memory alone and be missing at the next start.
            changed_.insert(key);
            values_.insert_or_assign(key, std::move(value));
        }
        return;
    }
    CloseDatabase();
    values_.clear();
    Log::Error("Preference store " + file_.string() + " cannot be created (" + why +
               "); preferences are kept in memory only");
}

// The db_ test skips memory-only and unavailable stores, which have no file to write to. The
// database is closed after the save, since SaveLocked needs the handle.
PreferenceStore::~PreferenceStore() {
    {
        std::lock_guard lock(mutex_);
        if (db_ != nullptr && (!changed_.empty() || cleared_)) SaveLocked();
    }
    CloseDatabase();
}

// Makes one complete attempt from a clean start, so it can be called repeatedly. On return, read
// tells whether values_ holds the full checked content, which lets the constructor tell "cannot
// read" from "cannot write" when the result is kPassing.
PreferenceStore::OpenResult PreferenceStore::TryOpen(std::string& why, bool& read) {
    CloseDatabase();
    values_.clear();
    read = false;
    const int opened = sqlite3_open_v2(
        file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        options_.vfs.empty() ? nullptr : options_.vfs.c_str());
    if (opened != SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails. It supplies the message
        // first and must then still be closed.
        why = Describe(db_, opened);
        CloseDatabase();
        return IsDamage(opened) ? OpenResult::kDamaged : OpenResult::kPassing;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Other processes may hold the file's lock; SQLite then keeps trying for this long before it
    // reports busy. A negative option is taken as zero, meaning no wait.
    sqlite3_busy_timeout(db_, std::max(0, options_.busy_timeout_ms));
    // Read everything before writing anything: a store that can be read is
    // never lost to a failure of the writes that follow.
    if (const OpenResult schema = ReadSchema(why); schema != OpenResult::kOk) return schema;
    if (has_table_) {
        if (const OpenResult loaded = LoadAll(why); loaded != OpenResult::kOk) return loaded;
    }
    // A file can give its rows and still be damaged where a write lands: the
    // save reports success and the next open cannot find it. Such a file is
    // set aside like any damaged one; the rows it gave are carried over.
    if (const OpenResult checked = QuickCheck(why); checked != OpenResult::kOk) {
        salvaged_ = values_;
        return checked;
    }
    // Set before Setup, so a failure there still reports the values as read and the store can run
    // on them.
    read = true;
    // Needed on every open, even for a complete file, because the synchronous setting belongs to
    // the connection and is not stored in the database.
    needs_setup_ = true;
    return Setup(why) ? OpenResult::kOk : OpenResult::kPassing;
}

PreferenceStore::OpenResult PreferenceStore::QuickCheck(std::string& why) {
    // The argument 1 stops the check at the first problem, which is enough to decide. The check
    // walks the database, so opening takes longer as the file grows.
    Statement check(db_, "PRAGMA quick_check(1)");
    if (!check) {
        const int code = sqlite3_extended_errcode(db_);
        why = Describe(db_, code);
        return IsDamage(code) ? OpenResult::kDamaged : OpenResult::kPassing;
    }
    const int step = sqlite3_step(check.statement);
    if (step != SQLITE_ROW) {
        why = Describe(db_, step);
        return IsDamage(step) ? OpenResult::kDamaged : OpenResult::kPassing;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.statement, 0));
    const std::string verdict = text ? text : "";
    if (verdict == "ok") return OpenResult::kOk;
    // The verdict ends up in a log line, so it is cut to 120 characters.
    why = "the file fails its check: " + verdict.substr(0, 120);
    return OpenResult::kDamaged;
}

// Finds out what Setup has to do without writing anything. Opening a file does not yet read its
// content, so a file that is no database typically shows itself at the first statement here.
PreferenceStore::OpenResult PreferenceStore::ReadSchema(std::string& why) {
    has_table_ = false;
    needs_rebuild_ = false;
    bool has_key = false;
    bool has_value = false;
    int primary_key_columns = 0;
    bool key_is_primary = false;
    {
        Statement info(db_, "SELECT name, pk FROM pragma_table_info('prefs')");
        if (!info) {
            const int code = sqlite3_extended_errcode(db_);
            why = Describe(db_, code);
            return IsDamage(code) ? OpenResult::kDamaged : OpenResult::kPassing;
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(info.statement)) == SQLITE_ROW) {
            // A missing table yields no rows rather than an error, so one row is proof that prefs
            // exists. A brand new file therefore leaves has_table_ false and passes as kOk.
            has_table_ = true;
            const auto* name =
                reinterpret_cast<const char*>(sqlite3_column_text(info.statement, 0));
            const std::string column = name ? name : "";
            // pk is the column's place in the primary key, counted from 1, and 0 for a column
            // outside it.
            const int pk = sqlite3_column_int(info.statement, 1);
            if (pk > 0) ++primary_key_columns;
            if (column == "key") {
                has_key = true;
                key_is_primary = pk > 0;
            }
            if (column == "value") has_value = true;
        }
        if (step != SQLITE_DONE) {
            why = Describe(db_, step);
            return IsDamage(step) ? OpenResult::kDamaged : OpenResult::kPassing;
        }
    }
    if (!has_table_) return OpenResult::kOk;
    if (!has_key || !has_value) {
        why = "the prefs table lacks its key or value column";
        return OpenResult::kDamaged;
    }
    // Key has to be unique by itself. With PRIMARY KEY (section, key) its pk is 2, but two columns
    // are counted, so the same key could occur in two rows and this is false.
    bool unique_key = key_is_primary && primary_key_columns == 1;
    if (!unique_key) {
        // A unique index on the key alone serves the upsert as well.
        Statement indexes(db_,
                          "SELECT count(*) FROM pragma_index_list('prefs') AS l"
                          " WHERE l.\"unique\" = 1 AND"
                          " (SELECT count(*) FROM pragma_index_info(l.name)) = 1 AND"
                          " (SELECT name FROM pragma_index_info(l.name)) = 'key'");
        if (!indexes || sqlite3_step(indexes.statement) != SQLITE_ROW) {
            const int code = sqlite3_extended_errcode(db_);
            why = Describe(db_, code);
            return IsDamage(code) ? OpenResult::kDamaged : OpenResult::kPassing;
        }
        unique_key = sqlite3_column_int(indexes.statement, 0) > 0;
    }
    needs_rebuild_ = !unique_key;
    return OpenResult::kOk;
}

// Fills values_ from the table. An error part way empties the map again, so a half-read store is
// not taken for a full one.
PreferenceStore::OpenResult PreferenceStore::LoadAll(std::string& why) {
    Statement select(db_, "SELECT key, value FROM prefs");
    if (!select) {
        const int code = sqlite3_extended_errcode(db_);
        why = Describe(db_, code);
        return IsDamage(code) ? OpenResult::kDamaged : OpenResult::kPassing;
    }
    while (true) {
        const int step = sqlite3_step(select.statement);
        if (step == SQLITE_DONE) return OpenResult::kOk;
        if (step != SQLITE_ROW) {
            why = Describe(db_, step);
            values_.clear();
            return IsDamage(step) ? OpenResult::kDamaged : OpenResult::kPassing;
        }
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.statement, 0));
        if (key == nullptr) continue;
        // Rows of a table without its key may repeat a key; the later row
        // wins, as the rebuild keeps it.
        switch (sqlite3_column_type(select.statement, 1)) {
            // The map has no null value, so such a row counts as an absent key and also removes
            // what an earlier row gave for it.
            case SQLITE_NULL: values_.erase(std::string(key)); break;
            case SQLITE_INTEGER:
                values_[key] = static_cast<std::int64_t>(sqlite3_column_int64(select.statement, 1));
                break;
            default: {
                const auto* text =
                    reinterpret_cast<const char*>(sqlite3_column_text(select.statement, 1));
                // Asked after sqlite3_column_text, so the size is that of the converted text. A
                // real number also takes this branch and becomes a string.
                const int size = sqlite3_column_bytes(select.statement, 1);
                values_[key] = std::string(text ? text : "", static_cast<std::size_t>(size));
            }
        }
    }
}

// Does the writes a store needs before its first save: the journal mode, the table and the
// rebuild. Flags are lowered as steps succeed, so a later call picks up what is left, and once
// everything is done it returns at once.
bool PreferenceStore::Setup(std::string& why) {
    if (!needs_setup_) return true;
    auto exec = [&](const char* sql) {
        char* message = nullptr;
        const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
        if (code == SQLITE_OK) return true;
        why = std::string(sqlite3_errstr(code)) + " (" + (message ? message : "") + ")";
        // SQLite allocated the message; why has its own copy by now.
        sqlite3_free(message);
        return false;
    };
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL")) return false;
    if (!has_table_) {
        if (!exec(kCreateTable)) return false;
        has_table_ = true;
    }
    if (needs_rebuild_) {
        Log::Warning("Preference store " + file_.string() +
                     ": the table has lost its unique key; rebuilding it with its rows");
        // The chain stops at the first failure, and the old table is dropped inside the same
        // transaction, so until COMMIT succeeds the file still has it with its rows. Only key and
        // value are copied; other columns go with the old table.
        const bool rebuilt =
            exec("BEGIN IMMEDIATE") && exec("DROP TABLE IF EXISTS prefs_rebuilt") &&
            exec(
                "CREATE TABLE prefs_rebuilt (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)"
                " WITHOUT ROWID") &&
            exec(
                "INSERT OR REPLACE INTO prefs_rebuilt (key, value) SELECT CAST(key AS TEXT),"
                " value FROM prefs WHERE key IS NOT NULL AND value IS NOT NULL") &&
            exec("DROP TABLE prefs") && exec("ALTER TABLE prefs_rebuilt RENAME TO prefs") &&
            exec("COMMIT");
        if (!rebuilt) {
            // The result is ignored: if BEGIN itself failed there is no transaction, and the
            // rollback merely returns an error.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        needs_rebuild_ = false;
    }
    needs_setup_ = false;
    return true;
}

// Moves the file under a new name so the next TryOpen creates a fresh one. If the move fails,
// set_aside_ stays empty and that TryOpen meets the same file again.
void PreferenceStore::SetAside() {
    // Closed first, so that the connection does not go on using files that are being renamed.
    CloseDatabase();
    std::error_code error;
    const std::string stamp = UtcStamp();
    std::filesystem::path aside;
    for (int n = 1;; ++n) {
        aside = file_;
        aside += ".corrupt-" + stamp + (n > 1 ? "-" + std::to_string(n) : "");
        std::filesystem::path aside_wal = aside;
        aside_wal += "-wal";
        // The WAL name has to be free too, since SQLite would pair a leftover WAL of that name
        // with the moved copy.
        if (!std::filesystem::exists(aside, error) && !std::filesystem::exists(aside_wal, error))
            break;
    }
    std::filesystem::rename(file_, aside, error);
    if (error) {
        Log::Error("Preference store " + file_.string() +
                   " cannot be moved aside: " + error.message());
        return;
    }
    set_aside_ = aside;
    // The WAL may hold the newest saves: it goes along, under the name SQLite
    // pairs with the copy. The shared-memory index is rebuilt from it.
    std::filesystem::path wal = file_;
    wal += "-wal";
    std::filesystem::path aside_wal = aside;
    aside_wal += "-wal";
    if (std::filesystem::exists(wal, error)) std::filesystem::rename(wal, aside_wal, error);
    std::filesystem::path shm = file_;
    shm += "-shm";
    std::filesystem::remove(shm, error);
    Log::Error("Preference store " + file_.string() + " moved to " + aside.string() +
               "; starting a fresh store");
}

void PreferenceStore::CloseDatabase() {
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
}

// A key that is missing and a key that holds a string both give the default; HasKey tells them
// apart.
int PreferenceStore::GetInt(std::string_view key, int default_value) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return default_value;
    if (const auto* value = std::get_if<std::int64_t>(&it->second)) return ClampToInt(*value);
    return default_value;
}

// Records only the key as changed; the save looks up the value. Ten calls for one key between two
// saves therefore cost one write.
void PreferenceStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), Value(static_cast<std::int64_t>(value)));
    changed_.emplace(key);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view default_value) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return std::string(default_value);
    if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
    return std::string(default_value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), Value(std::string(value)));
    changed_.emplace(key);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

// An absent key needs no mark: if a row for it is still on disk, its removal is already pending
// through changed_ or cleared_.
void PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    changed_.emplace(key);
}

// Earlier key changes are forgotten because emptying the table covers them. Keys set afterwards
// enter changed_ again, and the save writes them after the delete.
void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
    changed_.clear();
    cleared_ = true;
}

bool PreferenceStore::HasUnsavedChanges() const {
    std::lock_guard lock(mutex_);
    return !changed_.empty() || cleared_;
}

bool PreferenceStore::IsPersistent() const {
    std::lock_guard lock(mutex_);
    return state_ == State::kReady;
}

PreferenceStore::State PreferenceStore::GetState() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool PreferenceStore::Save() {
    std::lock_guard lock(mutex_);
    return SaveLocked();
}

bool PreferenceStore::Checkpoint() {
    std::lock_guard lock(mutex_);
    // Calls SaveLocked rather than Save, because the mutex is already held and std::mutex cannot
    // be locked twice by one thread.
    if (!SaveLocked()) return false;
    // Reached without a handle when nothing was pending, where SaveLocked reports success. The
    // result is false for memory-only and unavailable stores, so Checkpoint can fail where Save
    // returns true.
    if (db_ == nullptr) return state_ == State::kReady;
    int wal_frames = 0;
    int moved = 0;
    const int code =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &wal_frames, &moved);
    if (code != SQLITE_OK) {
        Log::Error("Preference store " + file_.string() +
                   " checkpoint failed: " + Describe(db_, code));
        return false;
    }
    return true;
}

bool PreferenceStore::SaveLocked() {
    // Comes before the state checks, so a store that cannot save still reports success while it
    // has nothing to save.
    if (changed_.empty() && !cleared_) return true;
    if (state_ == State::kUnavailable) {
        if (!refused_logged_) {
            Log::Error("Preference store " + file_.string() +
                       " could not be read at start; changes stay in memory so they cannot"
                       " overwrite it");
            refused_logged_ = true;
        }
        return false;
    }
    if (db_ == nullptr) {
        Log::Error("Preference store is memory-only; changes are not saved");
        return false;
    }
    std::string why;
    if (!Setup(why)) {
        Log::Error("Preference store " + file_.string() + " save failed: " + why);
        return false;
    }
    auto fail = [&](int code) {
        // The message is built before the rollback, which would replace the handle's error text.
        Log::Error("Preference store " + file_.string() + " save failed: " + Describe(db_, code));
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;  // the changes stay pending for the next save
    };
    // IMMEDIATE takes the write lock at the start, so a lock held by another process is met here
    // rather than midway through the changes.
    if (const int code = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        code != SQLITE_OK) {
        return fail(code);
    }
    // Has to precede the key changes, or it would wipe values set after DeleteAll.
    if (cleared_) {
        if (const int code = sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
            code != SQLITE_OK) {
            return fail(code);
        }
    }
    // ON CONFLICT(key) can be prepared only when key alone is unique, which is what the schema
    // check and the rebuild in Setup provide.
    Statement upsert(db_,
                     "INSERT INTO prefs (key, value) VALUES (?1, ?2)"
                     " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (!upsert) return fail(sqlite3_extended_errcode(db_));
    Statement remove(db_, "DELETE FROM prefs WHERE key = ?1");
    if (!remove) return fail(sqlite3_extended_errcode(db_));
    for (const std::string& key : changed_) {
        const auto it = values_.find(key);
        // The map decides the action. With "a" and "b" in changed_ and only "a" in values_, "a" is
        // upserted and "b" is deleted. Deleting a key that was set and removed between two saves
        // matches no row and does no harm.
        sqlite3_stmt* statement = it == values_.end() ? remove.statement : upsert.statement;
        // Both statements are reused across keys, and a statement that has been stepped must be
        // reset before it takes new bindings.
        sqlite3_reset(statement);
        // SQLITE_STATIC makes SQLite use these bytes without copying them. They belong to changed_
        // and values_, which cannot change while the mutex is held.
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != values_.end()) {
            if (const auto* number = std::get_if<std::int64_t>(&it->second)) {
                sqlite3_bind_int64(statement, 2, *number);
            } else {
                const auto& text = std::get<std::string>(it->second);
                sqlite3_bind_text(statement, 2, text.data(), static_cast<int>(text.size()),
                                  SQLITE_STATIC);
            }
        }
        if (const int code = sqlite3_step(statement); code != SQLITE_DONE) return fail(code);
    }
    if (const int code = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        code != SQLITE_OK) {
        return fail(code);
    }
    // Cleared only after COMMIT succeeded; doing it earlier would lose the changes if the commit
    // failed.
    changed_.clear();
    cleared_ = false;
    return true;
}

// The first call opens the store on the caller's thread and so may wait for its attempts. Other
// threads calling meanwhile wait for that same initialization.
PreferenceStore& Prefs() {
    // Never destroyed at exit on purpose: late writers during shutdown still
    // find it; the app saves and checkpoints explicitly at quit.
    static PreferenceStore* store = new PreferenceStore(Paths::DataFolder() / "prefs.sqlite");
    return *store;
}

}  // namespace engine
