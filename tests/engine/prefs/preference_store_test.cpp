#include "engine/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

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
    store.SetString("___setting_mute_sound", "now text");
    EXPECT_EQ(store.GetInt("___setting_mute_sound", 3), 3);
}

TEST_F(PrefsTest, SavedValuesSurviveAKillRightAfterTheSave) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PreferenceStore store(file_);
        store.SetString("velmora_game_data", std::string(200 * 1024, 'r'));
        store.SetInt("play_number", 42);
        const bool saved = store.Save();
        store.SetInt("unsaved", 1);  // written after the save: must not appear
        store.SetInt("play_number", 43);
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

TEST_F(PrefsTest, UnreadableFileIsSetAsideAndAFreshStoreStarts) {
    fs::create_directories(folder_);
    std::ofstream(file_, std::ios::binary) << std::string(8192, '\x5a');
    int errors = 0;
    const auto token =
        Log::AddHook([&](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });
    {
        PreferenceStore store(file_);
        EXPECT_TRUE(store.IsPersistent());
        store.SetInt("fresh", 1);
        EXPECT_TRUE(store.Save());
    }
    Log::RemoveHook(token);
    EXPECT_GE(errors, 1);
    fs::path aside = file_;
    aside += ".corrupt";
    EXPECT_TRUE(fs::exists(aside));
    EXPECT_EQ(PreferenceStore(file_).GetInt("fresh"), 1);
}

TEST_F(PrefsTest, MemoryOnlyStoreWorksButReportsSaveFailure) {
    PreferenceStore store;
    store.SetInt("x", 9);
    EXPECT_EQ(store.GetInt("x"), 9);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_FALSE(store.Save());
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
            ASSERT_EQ(store.GetInt("k" + std::to_string(t) + "_" + std::to_string(i), -1), i);
        }
    }
}

}  // namespace
}  // namespace engine
