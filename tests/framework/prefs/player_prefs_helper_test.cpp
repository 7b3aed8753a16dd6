/*
 * Checks that PlayerPrefsHelper stores text as Base64 and returns the same text when read. The
 * tests write through the helper and inspect the raw store, or plant raw values and read them
 * through the helper. A last test has four threads write and read one shared key.
 */
#include "framework/prefs/player_prefs_helper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../../support/temp_folders.h"
#include "engine/files/paths.h"
#include "engine/prefs/preference_store.h"

using Halcyra::Helpers::PlayerPrefsHelper;

namespace {

// Registered during static initialisation, so the folders are set up before the first test runs;
// GoogleTest owns and deletes the object.
const auto* const kFolder =
    ::testing::AddGlobalTestEnvironment(new test_support::TempFolders("prefs"));

}  // namespace

TEST(PlayerPrefsHelper, TextRoundTripsThroughBase64) {
    for (const std::string& text : std::vector<std::string>{
             "plain", "{\"a\":[1,2]}", "Ünïcødé 日本語 🂡", std::string(5000, 'z')}) {
        PlayerPrefsHelper::SetString("k_round", text);
        EXPECT_EQ(PlayerPrefsHelper::GetString("k_round"), text);
        EXPECT_NE(engine::Prefs().GetString("k_round"), text);  // stored encoded, not as it stands
    }
    EXPECT_EQ(engine::Prefs().GetString("k_round").substr(0, 4), "enp6");  // Base64 of "zzz"
}

TEST(PlayerPrefsHelper, BrokenOrMissingValuesReadAsEmpty) {
    // "YWJj" alone would decode to "abc", so decoding is strict: a trailing newline, padding in
    // the middle or a missing character each yields empty text.
    for (const char* stored : {"", "not base64!", "YWJj\n", "YW=j", "YWJ"}) {
        engine::Prefs().SetString("k_broken", stored);
        EXPECT_EQ(PlayerPrefsHelper::GetString("k_broken"), "") << stored;
    }
    engine::Prefs().SetInt("k_int", 5);
    EXPECT_EQ(PlayerPrefsHelper::GetString("k_int"), "");
    EXPECT_EQ(PlayerPrefsHelper::GetString("k_never_set"), "");
    PlayerPrefsHelper::SetString("k_empty", "");
    EXPECT_EQ(engine::Prefs().GetString("k_empty", "x"), "");
}

TEST(PlayerPrefsHelper, ConcurrentWritersNeverTearAValue) {
    const std::string a(2000, 'a');
    const std::string b(3000, 'b');
    std::vector<std::thread> threads;
    std::atomic<int> bad{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // The two values differ in both letter and length, so a mixed or shortened read
                // equals neither.
                PlayerPrefsHelper::SetString("k_shared", (t + i) % 2 == 0 ? a : b);
                const std::string got = PlayerPrefsHelper::GetString("k_shared");
                if (got != a && got != b) {
                    ++bad;
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(bad.load(), 0);
}
