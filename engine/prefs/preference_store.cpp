#include "engine/prefs/preference_store.h"

#include <sqlite3.h>

#include <limits>
#include <system_error>

#include "engine/base/log.h"
#include "engine/files/paths.h"

namespace engine {
namespace {

// Runs statements that return no rows; logs and returns false on failure.
bool Exec(sqlite3* db, const char* sql, const std::filesystem::path& file) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    Log::Error("Preference store " + file.string() + ": \"" + sql +
               "\" failed: " + (message ? message : sqlite3_errmsg(db)));
    sqlite3_free(message);
    return false;
}

struct Statement {
    sqlite3_stmt* statement = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) statement = nullptr;
    }
    ~Statement() { sqlite3_finalize(statement); }
    explicit operator bool() const { return statement != nullptr; }
};

int ClampToInt(std::int64_t value) {
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace

PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(const std::filesystem::path& file) : file_(file) {
    std::error_code error;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
    if (OpenDatabase() && LoadAll()) return;
    CloseDatabase();
    // Keep the unreadable file for inspection rather than overwrite it.
    std::filesystem::path aside = file_;
    aside += ".corrupt";
    Log::Error("Preference store " + file_.string() + " is unreadable; moved to " + aside.string() +
               " and starting empty");
    std::filesystem::rename(file_, aside, error);
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = file_;
        side += suffix;
        std::filesystem::remove(side, error);
    }
    values_.clear();
    if (OpenDatabase() && LoadAll()) return;
    CloseDatabase();
    Log::Error("Preference store " + file_.string() +
               " cannot be created; preferences are kept in memory only");
}

PreferenceStore::~PreferenceStore() {
    {
        std::lock_guard lock(mutex_);
        if (db_ != nullptr && (!changed_.empty() || cleared_)) SaveLocked();
    }
    CloseDatabase();
}

bool PreferenceStore::OpenDatabase() {
    if (sqlite3_open_v2(file_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        Log::Error("Preference store " + file_.string() +
                   " cannot be opened: " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    return Exec(db_, "PRAGMA journal_mode=WAL", file_) &&
           Exec(db_, "PRAGMA synchronous=FULL", file_) &&
           Exec(db_,
                "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)"
                " WITHOUT ROWID",
                file_);
}

bool PreferenceStore::LoadAll() {
    Statement select(db_, "SELECT key, value FROM prefs");
    if (!select) return false;
    while (true) {
        const int step = sqlite3_step(select.statement);
        if (step == SQLITE_DONE) return true;
        if (step != SQLITE_ROW) {
            Log::Error("Preference store " + file_.string() +
                       " read failed: " + sqlite3_errmsg(db_));
            return false;
        }
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.statement, 0));
        if (key == nullptr) continue;
        if (sqlite3_column_type(select.statement, 1) == SQLITE_INTEGER) {
            values_[key] = static_cast<std::int64_t>(sqlite3_column_int64(select.statement, 1));
        } else {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(select.statement, 1));
            const int size = sqlite3_column_bytes(select.statement, 1);
            values_[key] = std::string(text ? text : "", static_cast<std::size_t>(size));
        }
    }
}

void PreferenceStore::CloseDatabase() {
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
}

int PreferenceStore::GetInt(std::string_view key, int default_value) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return default_value;
    if (const auto* value = std::get_if<std::int64_t>(&it->second)) return ClampToInt(*value);
    return default_value;
}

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

void PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    changed_.emplace(key);
}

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
    return db_ != nullptr;
}

bool PreferenceStore::Save() {
    std::lock_guard lock(mutex_);
    return SaveLocked();
}

bool PreferenceStore::SaveLocked() {
    if (changed_.empty() && !cleared_) return true;
    if (db_ == nullptr) {
        Log::Error("Preference store is memory-only; changes are not saved");
        return false;
    }
    if (!Exec(db_, "BEGIN IMMEDIATE", file_)) return false;
    bool ok = !cleared_ || Exec(db_, "DELETE FROM prefs", file_);
    Statement upsert(db_,
                     "INSERT INTO prefs (key, value) VALUES (?1, ?2)"
                     " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    Statement remove(db_, "DELETE FROM prefs WHERE key = ?1");
    ok = ok && upsert && remove;
    for (auto key = changed_.begin(); ok && key != changed_.end(); ++key) {
        const auto it = values_.find(*key);
        sqlite3_stmt* statement = it == values_.end() ? remove.statement : upsert.statement;
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
        if (it != values_.end()) {
            if (const auto* number = std::get_if<std::int64_t>(&it->second)) {
                sqlite3_bind_int64(statement, 2, *number);
            } else {
                const auto& text = std::get<std::string>(it->second);
                sqlite3_bind_text(statement, 2, text.data(), static_cast<int>(text.size()),
                                  SQLITE_STATIC);
            }
        }
        ok = sqlite3_step(statement) == SQLITE_DONE;
    }
    if (!ok) {
        Log::Error("Preference store " + file_.string() + " save failed: " + sqlite3_errmsg(db_));
        Exec(db_, "ROLLBACK", file_);
        return false;  // the changes stay pending for the next save
    }
    if (!Exec(db_, "COMMIT", file_)) {
        Exec(db_, "ROLLBACK", file_);
        return false;
    }
    changed_.clear();
    cleared_ = false;
    return true;
}

PreferenceStore& Prefs() {
    // Never destroyed at exit on purpose: late writers during shutdown still
    // find it; the app saves explicitly at quit.
    static PreferenceStore* store = new PreferenceStore(Paths::DataFolder() / "prefs.sqlite");
    return *store;
}

}  // namespace engine
