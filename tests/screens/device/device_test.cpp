/*
 * Checks the device helpers for memory class, scene hiding, special models, platform strings and
 * sounds against small hand-made tables and the shipped content. The helpers keep their tables,
 * services and players in static state, so tests set what they need first, and several reset it at
 * the end. Fakes stand in for the scene stack, the remote service and the sound player, and record
 * or hold just what the checks read. The last test goes through the real lookup by file name,
 * using the temporary resources folder that the global test environment provides.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "../../support/temp_folders.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"
#include "screens/device/my_audio_helper.h"
#include "screens/device/platform_string_helper.h"
#include "screens/device/special_device_helper.h"
#include "screens/device/system_info_helper.h"
#include "services/firebase/firebase_helper.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// Root of the source tree, from which the shipped tables are read directly instead of through the
// resource lookup.
const std::filesystem::path kSource = VELMORA_SOURCE_DIR;

// Tests fill the empty resources folder; other lookups fall through to the
// built-in resources.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new test_support::TempFolders("device", test_support::TempFolders::Shipped::kEmpty));

// A file that cannot be read fails the test here, naming the path, and yields an empty text so the
// caller can carry on without a null check.
std::string ReadSource(const std::string& relative) {
    auto text = engine::Files::ReadText(kSource / relative);
    EXPECT_TRUE(text) << relative;
    return text.value_or("");
}

TEST(SystemInfoHelper, HighEndIsMoreThan3072MB) {
    // The bound is strict: 3072 is still not high-end, 3073 is. A memory size of 0 counts as low.
    const std::pair<int, bool> cases[] = {
        {0, false}, {2048, false}, {3072, false}, {3073, true}, {16384, true}};
    for (const auto& [memory, high_end] : cases) {
        SystemInfoHelper::ResetForTests();
        SystemInfoHelper::StartInitialized(memory);
        EXPECT_EQ(SystemInfoHelper::IsHighEquipment(), high_end) << memory << " MB";
    }
    SystemInfoHelper::ResetForTests();
}

// Holds one visibility flag and one redraw count per scene, so a test can see which scenes the
// helper touched. It starts with all scenes shown.
class FakeStack : public SceneStackView {
public:
    explicit FakeStack(int count) : visible(count, true), redrawn(count, 0) {}
    int SceneCount() const override { return static_cast<int>(visible.size()); }
    void UpdateVisable(int index, bool shown) override { visible[index] = shown; }
    void RefreshTexts(int index) override { ++redrawn[index]; }
    std::vector<bool> visible;  // index 0 = top
    std::vector<int> redrawn;
};

TEST(SystemInfoHelper, FullPageHidesTheScenesBelowAndRevertShowsAll) {
    auto stack = std::make_shared<FakeStack>(3);
    SystemInfoHelper::SetDefaultStack(stack);
    SystemInfoHelper::UpdateBackground(1);
    EXPECT_THAT(stack->visible, ElementsAre(true, false, false));
    // Going from 1 to 2 has to show the second scene again, so each call sets the state of the
    // scenes anew instead of only hiding more.
    SystemInfoHelper::UpdateBackground(2);
    EXPECT_THAT(stack->visible, ElementsAre(true, true, false));
    SystemInfoHelper::UpdateBackground(1);
    SystemInfoHelper::RevertBackground();
    EXPECT_THAT(stack->visible, ElementsAre(true, true, true));
    // Three background updates and one revert leave each count at 1, so texts are refreshed by the
    // revert alone, once per scene.
    EXPECT_THAT(stack->redrawn, ElementsAre(1, 1, 1));
    SystemInfoHelper::ResetForTests();
    SystemInfoHelper::UpdateBackground(1);  // no stack: nothing to do, no crash
}

TEST(SpecialDeviceHelper, ModelFragmentsFromTableOrBuiltInList) {
    // The blank line matters: an empty fragment is contained in every model name, so if it were
    // kept, the "moto g pure (2021)" row using this table would come out special.
    const std::string without_moto = "pixel 4a\n\nsm-a105\n";
    const std::string shipped =
        ReadSource("content/bundles/config.assetbundle/assets/builds/config/special_devices.csv");
    struct Case {
        const char* model;
        const std::string* table;  // null: no table asset
        bool special;
    };
    // A model is special when it contains one of the fragments: "samsung sm-a105f" matches
    // "sm-a105" in the middle of the name. With a null table the built-in list decides; with a
    // table only its lines count.
    const Case cases[] = {
        {"moto g pure (2021)", nullptr, true},
        {"motorola ellis", nullptr, true},
        {"MOTO G PURE", nullptr, false},  // case-sensitive
        {"Desktop", nullptr, false},
        {"moto g pure (2021)", &without_moto, false},  // the table replaces the list
        {"samsung sm-a105f", &without_moto, true},
        {"moto g pure", &shipped, true},
        {"Desktop", &shipped, false},
    };
    for (const Case& c : cases) {
        SpecialDeviceHelper::Load(c.model, c.table);
        EXPECT_EQ(SpecialDeviceHelper::special_device(), c.special)
            << c.model << (c.table ? " with a table" : " with the built-in list");
        EXPECT_EQ(SpecialDeviceHelper::string_deviceModel(), c.model);
    }
}

// The two tables put their key in different columns; each must read its own.
TEST(DeviceTables, ColumnLayoutsDiffer) {
    // Each line tests a rule: a header row, spaces around fields, CRLF endings, an extra column, a
    // line with too few columns, a repeated sound key and an empty line.
    const std::string text =
        "id,key,file\n"
        " bannerView , ca-1 \r\n"
        "1,button,button.wav\r\n"
        "2,hint, hint.wav ,extra\n"
        "short\n"
        "3,button,other.wav\n"
        "\n";
    // Key in the first column, value in the second. The header is read as an ordinary row, the
    // value is trimmed (" ca-1 \r" becomes "ca-1") but the key keeps its spaces, and "short" is
    // dropped for want of a value.
    EXPECT_THAT(PlatformStringHelper::ParseTable(text),
                UnorderedElementsAre(Pair("id", "key"), Pair(" bannerView ", "ca-1"),
                                     Pair("1", "button"), Pair("2", "hint"), Pair("3", "button")));
    // Key in the second column, file in the third, so the bannerView line has one column too few
    // and is dropped. For the repeated key "button" the first file wins, and button.wav is not
    // replaced by other.wav.
    EXPECT_THAT(MyAudioHelper::ParseTable(text),
                UnorderedElementsAre(Pair("key", "file"), Pair("button", "button.wav"),
                                     Pair("hint", "hint.wav")));
}

// Remote values as the facade's service holds them; nothing else is needed.
class FakeRemote : public services::AppPlatformService {
public:
    std::map<std::string, std::string, std::less<>> values;
    void CheckAndFixDependencies(std::function<void(services::DependencyStatus)>) override {}
    void InstallAttestationProvider() override {}
    void SetAnalyticsCollectionEnabled(bool) override {}
    void LogEvent(std::string_view, const std::vector<services::AnalyticsParameter>&) override {}
    void SetCrashCustomKey(std::string_view, std::string_view) override {}
    void SetReportUncaughtExceptionsAsFatal(bool) override {}
    void SetRemoteDefaults(const std::map<std::string, std::string, std::less<>>&) override {}
    void FetchRemote(std::function<void(services::FetchStatus)>) override {}
    bool ActivateRemote() override { return false; }
    std::optional<std::string> RemoteValue(std::string_view key) override {
        auto it = values.find(key);
        // A missing key gives nullopt and a stored empty text gives an empty string, so the test
        // can produce both cases.
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void RequestNotificationPermission() override {}
    void SetSustainedPerformanceMode(bool) override {}
    void RequestPushPermission(std::function<void(bool)>) override {}
    void GetPushToken(std::function<void(std::optional<std::string>)>) override {}
    void CallFunction(std::string_view, const engine::Json&) override {}
};

TEST(PlatformStringHelper, RemoteStringOverridesTheTableOnlyWhenNotEmpty) {
    auto remote = std::make_shared<FakeRemote>();
    FirebaseHelper::ResetForTests();
    FirebaseHelper::SetService(remote);
    ASSERT_TRUE(
        FirebaseHelper::LoadDefaults(ReadSource("content/resources/remote_config_defaults.json")));
    PlatformStringHelper::SetTable(PlatformStringHelper::ParseTable(ReadSource(
        "content/bundles/config.assetbundle/assets/builds/config/string_googleplay.csv")));

    // The shipped defaults leave the ad units to the table.
    for (const char* key :
         {"bannerView", "interstitial", "interstitialWithFirst", "AppOpenAd", "rewardedAd"}) {
        EXPECT_FALSE(PlatformStringHelper::GetString(key).empty()) << key;
    }
    // Read before a remote value exists, so this is the table's own string and the reference for
    // the fallback check below.
    const std::string table_id = PlatformStringHelper::GetString("interstitial");
    remote->values["interstitial"] = "remote-interstitial";
    EXPECT_EQ(PlatformStringHelper::GetString("interstitial"), "remote-interstitial");
    // An empty remote value counts as not set, so the lookup returns to the table rather than
    // handing out an empty id.
    remote->values["interstitial"] = "";
    EXPECT_EQ(PlatformStringHelper::GetString("interstitial"), table_id);
    EXPECT_EQ(PlatformStringHelper::GetString("not_a_key"), "");
    FirebaseHelper::ResetForTests();
}

// Turns each call into one line of text, so a test can compare the kind of call, the file, the
// loop count and the order in one go.
class RecordingPlayer : public SoundPlayer {
public:
    void Play(std::string_view file) override { calls.push_back("play " + std::string(file)); }
    engine::AudioSource* PlayLoop(std::string_view file, int count) override {
        calls.push_back("loop " + std::string(file) + " x" + std::to_string(count));
        // No audio source exists in this fake, so callers get null even for a loop that was
        // recorded.
        return nullptr;
    }
    void StopSound(std::string_view file) override { calls.push_back("stop " + std::string(file)); }
    void StopSounds() override { calls.push_back("stop all"); }
    std::vector<std::string> calls;
};

// Every key the game plays is in the shipped table and names a clip that the
// sound build renders.
TEST(MyAudioHelper, EveryGameSoundKeyPlaysARenderedClip) {
    auto player = std::make_shared<RecordingPlayer>();
    MyAudioHelper::SetPlayer(player);
    MyAudioHelper::SetTable(MyAudioHelper::ParseTable(
        ReadSource("content/bundles/common.assetbundle/assets/builds/common/sounds.csv")));
    const auto recipes = engine::Json::parse(ReadSource("content/sounds/sounds.json"));
    std::set<std::string> rendered;
    // Collects the file names the sound recipes produce, against which the table's files are
    // checked.
    for (const auto& sound : recipes["sounds"]) rendered.insert(sound["file"].get<std::string>());

    const char* keys[] = {"button",          "hint",
                          "get_magic",       "magic_fly",
                          "use_magic",       "collect_pre",
                          "move_card",       "dont_move_card",
                          "send_card",       "goal_completed",
                          "level_complete",  "victory_animation",
                          "victory",         "challenge_complete",
                          "zhang",           "get_trophy",
                          "coin_shengcheng", "daystreak",
                          "ice_freeze",      "rate_us"};
    for (const char* key : keys) {
        // Cleared for each key so that the size check and calls[0] concern this key only.
        player->calls.clear();
        MyAudioHelper::PlaySound(key);
        // An ASSERT, since calls[0] is read next and would not exist for a key that plays nothing.
        ASSERT_EQ(player->calls.size(), 1u) << key << " plays nothing";
        // Skips the five characters of "play ", so "play button.wav" leaves "button.wav".
        const std::string file = player->calls[0].substr(5);
        EXPECT_TRUE(rendered.contains(file)) << key << " -> " << file << " is not rendered";
    }
    // The player is static in the helper and would otherwise keep the recorder alive after the
    // test.
    MyAudioHelper::SetPlayer(nullptr);
}

TEST(MyAudioHelper, UnknownKeysDoNothing) {
    auto player = std::make_shared<RecordingPlayer>();
    MyAudioHelper::SetPlayer(player);
    MyAudioHelper::SetTable({{"victory_animation", "victory_animation.wav"}});
    MyAudioHelper::PlaySound("nope");
    EXPECT_EQ(MyAudioHelper::PlayLoop("nope", 3), nullptr);
    MyAudioHelper::StopSound("nope");
    // The recorder returns null from PlayLoop in any case, so it is the empty call list that
    // proves nothing was passed on for the unknown key.
    EXPECT_THAT(player->calls, IsEmpty());
    MyAudioHelper::PlayLoop("victory_animation", 2);
    MyAudioHelper::StopSound("victory_animation");
    EXPECT_THAT(player->calls,
                ElementsAre("loop victory_animation.wav x2", "stop victory_animation.wav"));
    MyAudioHelper::SetPlayer(nullptr);
}

// The helpers find their tables by the names the content ships under, and
// a missing table falls back as documented.
TEST(DeviceTables, LoadedByNameWithFallbacksWhenMissing) {
    // Both tables are filled beforehand to show how the fallbacks differ: with no file to load,
    // the sound table keeps its entries while the string table is emptied.
    MyAudioHelper::SetTable({{"kept", "kept.wav"}});
    PlatformStringHelper::SetTable({{"stale", "x"}});
    MyAudioHelper::Load();
    PlatformStringHelper::Load();
    SpecialDeviceHelper::Load();
    EXPECT_THAT(MyAudioHelper::play_sounds(), ElementsAre(Pair("kept", "kept.wav")));
    EXPECT_EQ(PlatformStringHelper::GetString("stale"), "");
    EXPECT_EQ(PlatformStringHelper::TableName(), "string_googleplay.csv");

    const auto resources = engine::Paths::ResourcesFolder();
    // Written only now, after the first round of loads has run without these files. The sound line
    // uses the three-column layout, the string line the two-column one.
    ASSERT_TRUE(engine::Files::WriteText(resources / "sounds.csv", "1,button,click.wav\n"));
    ASSERT_TRUE(engine::Files::WriteText(resources / "string_googleplay.csv", "bannerView,b1\n"));
    ASSERT_TRUE(engine::Files::WriteText(resources / "special_devices.csv", "Desk\n"));
    MyAudioHelper::Load();
    PlatformStringHelper::Load();
    SpecialDeviceHelper::Load();
    // A successful load replaces the table instead of adding to it, so "kept" is gone.
    EXPECT_THAT(MyAudioHelper::play_sounds(), ElementsAre(Pair("button", "click.wav")));
    EXPECT_EQ(PlatformStringHelper::GetString("bannerView"), "b1");
    // The file's only fragment is "Desk", which matches as a part of the model name.
    EXPECT_TRUE(SpecialDeviceHelper::special_device());  // the desktop model is "Desktop"
}

}  // namespace
