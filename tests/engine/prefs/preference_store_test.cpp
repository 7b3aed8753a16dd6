/*
 * Exercises the preference store, mainly through real SQLite files. The usual path is to write
 * through one store, end it by scope or by killing its process, then open a second store on the
 * same path and check what that one reads. RawSql() and WriteDamage() plant files that a store has
 * to repair or replace, while LockHolder and FullDiskVfs make a sound file unusable for a time.
 * The two kinds of trouble must end differently: damage leads to a set-aside copy and a working
 * store, but a busy or full file stays where it is.
 */
#include "engine/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "full_disk_vfs.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, named after the process and the test, so that runs side by
// side do not share files. SetUp() clears the folder but does not create it: a test that plants a
// file creates it first, and the others leave that to the store.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("velmora_prefs_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        file_ = folder_ / "prefs.sqlite";
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
    fs::path file_;
};

TEST_F(PrefsTest, ValuesSurviveReopenWithTheirTypes) {
    {
        PreferenceStore store(file_);
        ASSERT_TRUE(store.IsPersistent());
        store.SetInt("___setting_mute_sound", 0);
        store.SetString("velmora_game_data", "eyJhIjoxfQ==");
        store.SetString("empty", "");
        store.SetInt("gone", 5);
        // This save puts "gone" into the file, so the next one has to remove a stored row. Without
        // it the key would only ever have lived in memory.
        ASSERT_TRUE(store.Save());
        store.DeleteKey("gone");
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store(file_);
    EXPECT_EQ(store.GetInt("___setting_mute_sound", 1), 0);
    EXPECT_EQ(store.GetString("velmora_game_data"), "eyJhIjoxfQ==");
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_FALSE(store.HasKey("gone"));
    // A key of the other type answers with the default.
    EXPECT_EQ(store.GetInt("velmora_game_data", -7), -7);
    EXPECT_EQ(store.GetString("___setting_mute_sound", "x"), "x");
    // Writing the other type replaces the value instead of adding a second one beside it, so the
    // integer read falls back to its default, 3.
    store.SetString("___setting_mute_sound", "now text");
    EXPECT_EQ(store.GetInt("___setting_mute_sound", 3), 3);
}

TEST_F(PrefsTest, SavedValuesSurviveAKillRightAfterTheSave) {
    // The child dies by SIGKILL, which runs no destructors, so whatever the parent finds in the
    // file was put there by Save() and not by a tidy shutdown.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PreferenceStore store(file_);
        // 204800 bytes fill many database pages, so a save that was only partly on disk would
        // show.
        store.SetString("velmora_game_data", std::string(200 * 1024, 'r'));
        store.SetInt("play_number", 42);
        const bool saved = store.Save();
        store.SetInt("unsaved", 1);  // written after the save: must not appear
        // Changes a saved key in memory: the parent must read 42, and 43 would mean that an
        // unsaved write had leaked into the file.
        store.SetInt("play_number", 43);
        // Exit code 3 lets the parent's message tell a failed save from a failed kill. _exit also
        // keeps the child from running the exit handlers it inherited from the test program.
        if (!saved) ::_exit(3);
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit status " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    PreferenceStore store(file_);
    EXPECT_EQ(store.GetInt("play_number"), 42);
    EXPECT_EQ(store.GetString("velmora_game_data").size(), 200u * 1024);
    EXPECT_FALSE(store.HasKey("unsaved"));
}

TEST_F(PrefsTest, DeleteAllThenSaveEmptiesTheFile) {
    {
        PreferenceStore store(file_);
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        ASSERT_TRUE(store.Save());
        store.DeleteAll();
        // Set after DeleteAll() and before the save, so the save must both drop the old rows and
        // keep this one.
        store.SetInt("c", 3);
        EXPECT_TRUE(store.HasUnsavedChanges());
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    PreferenceStore store(file_);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.GetInt("c"), 3);
}

// Runs SQL on the file through a connection of its own, as another program would.
void RawSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // A fatal assertion returns from this helper alone; the test that called it carries on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(code, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// Skips "-wal" companions so that one set-aside store counts once, and sorts because directory
// order is unspecified. The folder must exist, or the iterator throws.
std::vector<fs::path> SetAsideFiles(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".corrupt") != std::string::npos && !name.ends_with("-wal")) {
            out.push_back(entry.path());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string ReadAll(const fs::path& file) {
    // Sized from the file first, then cut to the bytes really read, so that zero bytes inside the
    // file are kept. A missing file makes file_size throw.
    std::string out(fs::file_size(file), '\0');
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) return {};
    out.resize(std::fread(out.data(), 1, out.size(), in));
    std::fclose(in);
    return out;
}

void WriteDamage(const fs::path& file, std::string_view kind) {
    // In the second round the file is the healthy store left by the first, where CREATE TABLE
    // would fail because the table already exists.
    fs::remove(file);
    if (kind == "garbage") {
        std::ofstream(file, std::ios::binary) << std::string(8192, '\x5a');
    } else if (kind == "no value column") {
        // A sound database with the wrong columns: SQLite itself has no complaint here, so the
        // store has to notice the schema.
        RawSql(file, "CREATE TABLE prefs (key TEXT PRIMARY KEY)");
    } else if (kind == "torn page") {
        RawSql(file,
               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
               "INSERT INTO prefs VALUES ('a', 1)");
        // Scribble over the table's page (the second), keeping the header.
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        // Pages are numbered from 1 and are 4096 bytes by default, so this offset is the start of
        // page 2. Opening with both in and out keeps the rest of the file as it was.
        out.seekp(4096 + 0);
        out << std::string(64, '\xff');
    }
}

TEST_F(PrefsTest, DamagedFilesAreSetAsideWithoutOverwritingAnEarlierCopy) {
    for (const char* kind : {"garbage", "no value column", "torn page"}) {
        SCOPED_TRACE(kind);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        std::vector<std::string> damaged;
        for (int round = 0; round < 2; ++round) {
            WriteDamage(file_, kind);
            damaged.push_back(ReadAll(file_));
            int errors = 0;
            // The hook writes to the local counter by reference, so it has to be removed before
            // the counter goes out of scope at the end of the round.
            const auto token = Log::AddHook(
                [&](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });
            {
                PreferenceStore store(file_, {.busy_timeout_ms = 0, .open_attempts = 1, .vfs = {}});
                EXPECT_EQ(store.GetState(), PreferenceStore::State::kReady);
                EXPECT_FALSE(store.SetAsidePath().empty());
                store.SetInt("fresh", round);
                EXPECT_TRUE(store.Save());
            }
            Log::RemoveHook(token);
            EXPECT_GE(errors, 1);
            // Reads back 0 in the first round and 1 in the second, while -1 would mean a missing
            // key. This shows that the replacement store holds data after a reopen.
            EXPECT_EQ(PreferenceStore(file_).GetInt("fresh", -1), round);
        }
        // Two starts on two damaged files: two copies, each as it was.
        const auto copies = SetAsideFiles(folder_);
        // The count matters for "garbage", whose two rounds have identical bytes: comparing
        // contents alone could not show that the second copy had replaced the first.
        ASSERT_EQ(copies.size(), 2u);
        std::vector<std::string> kept = {ReadAll(copies[0]), ReadAll(copies[1])};
        // The copies' names need not follow the order of the rounds, so both lists are sorted and
        // compared as unordered sets of contents.
        std::sort(kept.begin(), kept.end());
        std::sort(damaged.begin(), damaged.end());
        EXPECT_EQ(kept, damaged);
    }
}

// The other program holds the store's lock until the pipe closes.
struct LockHolder {
    pid_t pid = -1;
    int release = -1;
    // Returns once the child has the lock or has failed to get it, in which case pid is -1. The
    // file must already contain the prefs table, since the child takes the lock by inserting a
    // row. One pipe reports readiness, the other tells the child when to stop.
    LockHolder(const fs::path& file) {
        int ready[2];
        int hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            sqlite3* db = nullptr;
            if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) ::_exit(2);
            // Exclusive locking: the lock taken by the write is kept until close.
            if (sqlite3_exec(db,
                             "PRAGMA locking_mode=EXCLUSIVE; BEGIN IMMEDIATE;"
                             " INSERT INTO prefs VALUES ('other', 1)"
                             " ON CONFLICT(key) DO UPDATE SET value = 1; COMMIT",
                             nullptr, nullptr, nullptr) != SQLITE_OK) {
                ::_exit(3);
            }
            char c = 'r';
            if (::write(ready[1], &c, 1) != 1) ::_exit(4);
            // Blocks until the parent closes its end, when read returns 0. The child closed its
            // own copy of that end above; otherwise the pipe would never report its end.
            while (::read(hold[0], &c, 1) > 0) {
            }
            sqlite3_close(db);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        release = hold[1];
        char c = 0;
        // If the child exits early its end closes and this read returns 0. That works because the
        // parent has already closed its own copy of the write end.
        if (::read(ready[0], &c, 1) != 1) pid = -1;
        ::close(ready[0]);
    }
    ~LockHolder() { Release(); }
    // Waits for the child to exit, so the lock is gone when this returns. Resetting both members
    // makes a second call, such as the destructor's, do nothing.
    void Release() {
        if (release >= 0) ::close(release);
        release = -1;
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

TEST_F(PrefsTest, AFileThatReadsButFailsItsCheckIsSetAsideAndItsRowsKept) {
    // Found by fuzzing: a store whose rows read fine while its page map is
    // damaged took a save, reported success, and the next open could not
    // find what was saved.
    fs::create_directories(folder_);
    fs::copy_file(fs::path(VELMORA_SOURCE_DIR) /
                      "tests/fuzz/seeds/preference_store_file/damaged_root_page.sqlite",
                  file_, fs::copy_options::overwrite_existing);
    std::string set_aside;
    {
        PreferenceStore store(file_);
        ASSERT_EQ(store.GetState(), PreferenceStore::State::kReady);
        set_aside = store.SetAsidePath().string();
        EXPECT_FALSE(set_aside.empty());
        EXPECT_TRUE(fs::exists(set_aside));
        store.SetInt("written_after", 7);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore again(file_);
    EXPECT_EQ(again.GetInt("written_after", -1), 7);
    // No set-aside path on the second open shows that the replacement passes the check which the
    // planted file failed.
    EXPECT_TRUE(again.SetAsidePath().empty());
}

TEST_F(PrefsTest, ABusyOrFullStoreIsKeptAndNeverOverwrittenByAFreshRecord) {
    testing::FullDiskVfs::Register();
    for (const bool full_disk : {false, true}) {
        SCOPED_TRACE(full_disk ? "full disk" : "lock held by another process");
        fs::remove_all(folder_);
        {
            PreferenceStore store(file_);
            store.SetString("velmora_game_data", "coins 12345");
            // Leaves a sound record behind, and with it the table that LockHolder inserts into.
            ASSERT_TRUE(store.Checkpoint());
        }
        std::optional<LockHolder> holder;
        if (full_disk) {
            testing::FullDiskVfs::SetFull(true);
        } else {
            // Built in place, because the destructor of a temporary LockHolder would release the
            // lock.
            holder.emplace(file_);
            ASSERT_GT(holder->pid, 0);
        }
        PreferenceStoreOptions options{.busy_timeout_ms = 0, .open_attempts = 2, .vfs = {}};
        if (full_disk) options.vfs = testing::FullDiskVfs::kName;
        {
            PreferenceStore store(file_, options);
            if (full_disk) {
                // Reading works: the game runs on the real record, and saves
                // are retried until the disk has room again.
                EXPECT_EQ(store.GetState(), PreferenceStore::State::kReady);
                EXPECT_EQ(store.GetString("velmora_game_data"), "coins 12345");
            } else {
                EXPECT_EQ(store.GetState(), PreferenceStore::State::kUnavailable);
                EXPECT_FALSE(store.IsPersistent());
            }
            store.SetString("velmora_game_data", "coins 0");
            EXPECT_FALSE(store.Save());
            EXPECT_FALSE(store.Checkpoint());
            EXPECT_TRUE(store.HasUnsavedChanges());
            // Neither condition is damage, so the file must not be moved out of the way.
            EXPECT_TRUE(store.SetAsidePath().empty());
            // Lifted while the store is still alive, to show how the cases differ: one store
            // recovers, the other stays unable to save.
            testing::FullDiskVfs::SetFull(false);
            if (holder) holder->Release();
            if (full_disk) {
                EXPECT_TRUE(store.Save());  // the retry after the disk has room
                // Puts the first value back, so the check after the branch is the same for both
                // cases.
                store.SetString("velmora_game_data", "coins 12345");
                EXPECT_TRUE(store.Save());
            } else {
                EXPECT_FALSE(store.Save());  // this session never writes over it
            }
        }
        EXPECT_TRUE(SetAsideFiles(folder_).empty());
        PreferenceStore again(file_);
        EXPECT_EQ(again.GetString("velmora_game_data"), "coins 12345");
    }
}

TEST_F(PrefsTest, ATableWithoutItsUniqueKeyIsRebuiltKeepingItsRows) {
    fs::create_directories(folder_);
    // The key "a" appears twice and the later row, 2, must win. The rows with a null key or a null
    // value cannot be preferences, and "n" must read as missing.
    RawSql(file_,
           "CREATE TABLE prefs (key TEXT, value);"
           "INSERT INTO prefs VALUES ('a', 1), ('b', 'text'), ('a', 2), (NULL, 5), ('n', NULL)");
    std::vector<std::string> lines;
    const auto token =
        Log::AddHook([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    {
        PreferenceStore store(file_);
        EXPECT_EQ(store.GetState(), PreferenceStore::State::kReady);
        EXPECT_EQ(store.GetInt("a"), 2);
        EXPECT_EQ(store.GetString("b"), "text");
        EXPECT_FALSE(store.HasKey("n"));
        store.SetInt("a", 3);
        store.SetInt("c", 4);
        EXPECT_TRUE(store.Save());
    }
    Log::RemoveHook(token);
    // "not an error" is SQLite's text for SQLITE_OK; in a log line it would mean that a problem
    // was reported with the wrong code.
    for (const std::string& line : lines) EXPECT_EQ(line.find("not an error"), std::string::npos);
    EXPECT_TRUE(SetAsideFiles(folder_).empty());
    PreferenceStore store(file_);
    EXPECT_EQ(store.GetInt("a"), 3);
    EXPECT_EQ(store.GetString("b"), "text");
    EXPECT_EQ(store.GetInt("c"), 4);
}

TEST_F(PrefsTest, ACheckpointLeavesTheStoreFileAloneCurrent) {
    // Stays open while the file is copied. SQLite checkpoints when the last connection closes, so
    // closing first would hide a Checkpoint() that did nothing.
    PreferenceStore store(file_);
    store.SetInt("coins", 12345);
    ASSERT_TRUE(store.Save());
    ASSERT_TRUE(store.Checkpoint());
    // Only the main file travels: without the WAL it must hold the save.
    const fs::path copy = folder_ / "copy" / "prefs.sqlite";
    fs::create_directories(copy.parent_path());
    fs::copy_file(file_, copy);
    EXPECT_EQ(PreferenceStore(copy).GetInt("coins"), 12345);
}

TEST_F(PrefsTest, MemoryOnlyStoreWorksButReportsSaveFailure) {
    PreferenceStore store;
    store.SetInt("x", 9);
    EXPECT_EQ(store.GetInt("x"), 9);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_FALSE(store.Save());
    // A save that fails must leave the changes marked as unsaved.
    EXPECT_TRUE(store.HasUnsavedChanges());
}

TEST_F(PrefsTest, WritersOnManyThreadsLoseNothing) {
    {
        PreferenceStore store(file_);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&store, t] {
                for (int i = 0; i < 200; ++i) {
                    store.SetInt("k" + std::to_string(t) + "_" + std::to_string(i), i);
                    // Runs at i = 0, 50, 100 and 150, so 16 saves overlap with the writes of other
                    // threads. The results are ignored; the save after the joins has to cover
                    // whatever these missed.
                    if (i % 50 == 0) store.Save();
                }
            });
        }
        for (auto& thread : threads) thread.join();
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store(file_);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 200; ++i) {
            // Stored values run from 0 to 199, so -1 can only mean a lost key. The fatal assertion
            // stops at the first loss instead of reporting up to 800.
            ASSERT_EQ(store.GetInt("k" + std::to_string(t) + "_" + std::to_string(i), -1), i);
        }
    }
}

}  // namespace
}  // namespace engine
