// The cloud save on the manual clock: the download's verdicts, the conflict
// choice, the debounced and dropped uploads, and the popup as a person sees it.
#include <climits>
#include <filesystem>
#include <functional>

#include "cloud_save_fixture.h"
#include "engine/base/datetime.h"
#include "engine/device/device.h"
#include "engine/nrbf/nrbf.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "framework/scenes/my_scene_manager.h"
#include "services/gameservices/synchronize_scene.h"

namespace cloud_test {
namespace {

using Halcyra::ScenesManager::MySceneManager;

// Both paths start at the popup's own object: server_data holds the cloud copy's side, local_data
// this device's side.
constexpr const char* kCloudButton = "main_canvas/root/server_data/sure_button";
constexpr const char* kDeviceButton = "main_canvas/root/local_data/sure_button";

// The coins follow from the plays (15 plays give 115 coins, 3 give 103), so a test can tell that
// more than one field came from the same copy. The wins sit in a single one-suit result, and the
// fixed date keeps the bytes repeatable.
GameData Record(std::string device, std::string player, int plays, int wins) {
    GameData data;
    data.device_id = std::move(device);
    data.player_id = std::move(player);
    data.play_number = plays;
    data.booster_coins = 100 + plays;
    SolitaireResultPolymeric one;
    one.suit_number = 1;
    one.win_count = wins;
    data.polymeric_solitaire_results.push_back(one);
    data.data_ticks = engine::DateTime(2024, 3, 5, 10, 0, 0, 0).Ticks();
    return data;
}

std::vector<std::uint8_t> Bytes(const GameData& data) {
    return GameData::StreamOf(data);
}

std::string ThisDevice() {
    return engine::Device::UniqueIdentifier();
}

class CloudSave : public CloudSaveTest {
protected:
    void SetUp() override {
        CloudSaveTest::SetUp();
        // Must follow the base SetUp, which resets the record. The assignment changes only the
        // record in memory; nothing is written to the preference store here.
        GameData& local = GameData::Get();
        local = Record(ThisDevice(), "local-player", 3, 1);
    }
    SynchronizeScene* Popup() {
        for (auto* scene : MySceneManager::GetFront()->GetScenes()) {
            if (auto* sync = dynamic_cast<SynchronizeScene*>(scene)) return sync;
        }
        return nullptr;
    }
    // A failed ASSERT here leaves only this function, not the test that called it, so the checks
    // after a failed press still run and may fail as well.
    void Press(const char* path) {
        SynchronizeScene* popup = Popup();
        ASSERT_NE(popup, nullptr);
        auto* button = engine::FindComponent<engine::Button>(popup->GetObject(), path);
        ASSERT_NE(button, nullptr) << path;
        button->Press();
    }
    // Returns a marker instead of failing, so a comparison that goes wrong shows whether the popup
    // or just the label was not found.
    std::string Label(const char* path) {
        SynchronizeScene* popup = Popup();
        if (!popup) return "<no popup>";
        auto* text = engine::FindComponent<engine::Text>(popup->GetObject(), path);
        return text ? text->text : "<no label>";
    }
    void Download() {
        GameCenterHelper::DownloadGameData();
        Frames(4);
    }
    // A popup waiting for the player, from another device's copy.
    void OpenConflict() {
        SignIn();
        // Same player but another device, and 15 plays against the local 3: enough for the
        // download to ask the player instead of deciding by itself.
        service_->cloud_bytes = Bytes(Record("other-device", "local-player", 15, 9));
        Download();
        ASSERT_NE(Popup(), nullptr);
        Advance(1.0f);
    }
};

// Walks one download through each way it can end: refused sign-in, failed open, unusable bytes, a
// copy that is already this device's, and a real conflict. Only a conflict opens the popup, and it
// takes just one of device or player to differ.
TEST_F(CloudSave, DownloadVerdicts) {
    std::vector<std::uint8_t> count_of_2_31 = {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1,
                                               0, 0, 0, 0, 0, 0,    0,    0x0F, 1,    0,
                                               0, 0, 0, 0, 0, 0x80, 8,    0x0B};
    const std::vector<std::uint8_t> good = Bytes(Record("other-device", "p", 1, 1));
    engine::nrbf::GraphBuilder string_root;
    const auto root = string_root.String("GameData");
    // A well-formed stream whose root is a string with the text "GameData" and not an object of
    // that class, so reading succeeds at the format level and must fail at the type.
    const std::vector<std::uint8_t> wrong_root =
        *engine::nrbf::Write(std::move(string_root).Finish(root));
    struct Case {
        const char* what;
        std::function<void(ScriptedServices&)> script;
        const char* log;  // the line the verdict leaves ("" for none)
        bool popup;
    };
    const Case cases[] = {
        {"not signed in", [](ScriptedServices& s) { s.sign_in = false; }, "", false},
        {"open fails", [](ScriptedServices& s) { s.open_status = SavedGameStatus::TimeoutError; },
         "DownloadGameData open_status = TimeoutError.", false},
        {"no bytes", [](ScriptedServices& s) { s.cloud_bytes.clear(); },
         "DownloadGameData read_metadata.Length == 0", false},
        {"truncated",
         [&](ScriptedServices& s) { s.cloud_bytes.assign(good.begin(), good.begin() + 40); },
         "DownloadGameData server_data == null", false},
        {"wrong root class", [&](ScriptedServices& s) { s.cloud_bytes = wrong_root; },
         "DownloadGameData server_data == null", false},
        {"a length past the end",
         [](ScriptedServices& s) {
             s.cloud_bytes = {0, 1, 0, 0, 0,    0xFF, 0xFF, 0xFF, 0xFF, 1,    0,   0,   0,
                              0, 0, 0, 0, 0x06, 1,    0,    0,    0,    0x7F, 'x', 0x0B};
         },
         "DownloadGameData server_data == null", false},
        {"a count of 2^31", [&](ScriptedServices& s) { s.cloud_bytes = count_of_2_31; },
         "DownloadGameData server_data == null", false},
        {"no player_id",
         [](ScriptedServices& s) { s.cloud_bytes = Bytes(Record("other-device", "", 9, 9)); },
         "DownloadGameData server_data.player_id == null", false},
        {"same device and player",
         [](ScriptedServices& s) {
             s.cloud_bytes = Bytes(Record(ThisDevice(), "local-player", 9, 9));
         },
         "DownloadGameData server_data == local_data", false},
        {"another device",
         [](ScriptedServices& s) {
             s.cloud_bytes = Bytes(Record("other-device", "local-player", 9, 9));
         },
         "", true},
        {"same device, other player",
         [](ScriptedServices& s) {
             s.cloud_bytes = Bytes(Record(ThisDevice(), "someone-else", 9, 9));
         },
         "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from nothing: the helper's flags are reset and the front stack is
        // cleared, with two frames to let that happen. Without this the popup and the downloading
        // flag left by "another device" would make the next case pass by themselves. The new
        // service also starts its counters at zero.
        GameCenterHelper::ResetForTests();
        MySceneManager::GetFront()->Clear(nullptr);
        Frames(2);
        service_ = std::make_shared<ScriptedServices>();
        GameCenterHelper::SetService(service_);
        c.script(*service_);
        {
            std::lock_guard<std::mutex> lock(log_mutex_);
            // Four cases expect the same "server_data == null" line, so an old one left in the log
            // would hide a verdict that was never reached.
            log_.clear();
        }
        const std::string before = GameData::Get().ToJsonString();
        SignIn();
        Download();
        if (*c.log) {
            EXPECT_TRUE(Logged(c.log));
        }
        EXPECT_EQ(Popup() != nullptr, c.popup);
        // The download counts as running for as long as the popup waits for a choice, and the
        // local record must stay as it was until then.
        EXPECT_EQ(GameCenterHelper::downloading, c.popup);
        EXPECT_EQ(GameData::Get().ToJsonString(), before);
        EXPECT_EQ(service_->opens, service_->sign_in ? 1 : 0);
    }
}

TEST_F(CloudSave, AFailedReadRetriesAfterThirtySecondsAndHoldsUploadsMeanwhile) {
    SignIn();
    service_->read_status = SavedGameStatus::InternalError;
    // The failed read leaves the download open, and the upload asked for meanwhile is dropped. The
    // download and the three frames take 0.35 s, so 29.5 s more ends at 29.85 s with still one
    // read; the next second crosses the thirty-second mark and brings the second.
    Download();
    EXPECT_TRUE(Logged("DownloadGameData read_status = InternalError."));
    EXPECT_TRUE(GameCenterHelper::downloading);
    GameCenterHelper::SaveGameData();
    Frames(3);
    EXPECT_TRUE(service_->commits.empty());
    Advance(29.5f);
    EXPECT_EQ(service_->reads, 1);
    service_->read_status = SavedGameStatus::Success;
    service_->cloud_bytes = Bytes(Record(ThisDevice(), "local-player", 3, 1));
    Advance(1.0f);
    EXPECT_EQ(service_->reads, 2);
    EXPECT_FALSE(GameCenterHelper::downloading);
    GameCenterHelper::SaveGameData();
    Frames(4);
    EXPECT_EQ(service_->commits.size(), 1u);
}

TEST_F(CloudSave, TheLabelsShowBothCopies) {
    Halcyra::Helpers::MySystemHelper::SetDeviceClockForTests(
        [] { return engine::DateTime(2024, 3, 5, 16, 7, 9, 0); });
    SignIn();
    GameData cloud = Record("other-device", "local-player", 15, 9);
    // Counts are outside input: the sum must not wrap.
    SolitaireResultPolymeric two;
    two.suit_number = 2;
    two.win_count = INT_MAX;
    cloud.polymeric_solitaire_results.push_back(two);
    // Two results of INT_MAX wins add up to 4294967294, which a 32-bit signed sum could not hold,
    // so the label shows whether the total is kept in a wider type.
    cloud.polymeric_solitaire_results.front().win_count = INT_MAX;
    service_->cloud_bytes = Bytes(cloud);
    Download();
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Label("main_canvas/root/server_data/play_date_label"), "Tuesday, March 5, 2024");
    EXPECT_EQ(Label("main_canvas/root/server_data/play_number_label"), "Games played: 15");
    EXPECT_EQ(Label("main_canvas/root/server_data/won_number_label"), "Games won: 4294967294");
    EXPECT_EQ(Label("main_canvas/root/local_data/play_number_label"), "Games played: 3");
    EXPECT_EQ(Label("main_canvas/root/local_data/won_number_label"), "Games won: 1");
    // A key without a text is shown as the key itself, followed by the count.
    EXPECT_EQ(SynchronizeScene::CountLabel("missing_key", 7), "missing_key: 7");

    Advance(1.0f);
    Press(kDeviceButton);
    Frames(4);
    ASSERT_EQ(service_->descriptions.size(), 1u);
    // The time is the device clock set above, 16:07:09 written as 4:07:09 PM, not the record's
    // 10:00.
    EXPECT_EQ(service_->descriptions[0], "Saved at 3/5/2024 4:07:09 PM");
}

TEST_F(CloudSave, ChoosingTheCloudReplacesTheRecordRestartsOnceThenUploads) {
    GameData& record = GameData::Get();
    OpenConflict();
    Press(kCloudButton);
    Frames(4);
    // The cloud copy is written into the existing object, so references taken earlier, like record
    // here, stay valid and see the new values.
    EXPECT_EQ(&GameData::Get(), &record);
    EXPECT_EQ(record.play_number, 15);
    EXPECT_EQ(record.booster_coins, 115);
    EXPECT_EQ(restarts_, 1);
    // Flushed: a fresh read of the store holds the cloud copy.
    GameData::ResetForTests();
    EXPECT_EQ(GameData::Get().play_number, 15);
    ASSERT_EQ(service_->commits.size(), 1u);
    const auto uploaded = GameData::LoadBytes(service_->commits[0]);
    ASSERT_TRUE(uploaded);
    // The copy came from "other-device" but goes up under this device's identifier. The next
    // download of it would then match device and player and open no popup.
    EXPECT_EQ(uploaded->device_id, ThisDevice());
    EXPECT_EQ(uploaded->play_number, 15);
    EXPECT_FALSE(GameCenterHelper::downloading);
    Advance(1.0f);
    EXPECT_EQ(SceneCount(), 0);
    // A second press (the popup is gone or closing) does nothing more.
    EXPECT_EQ(restarts_, 1);
}

TEST_F(CloudSave, KeepingThisDeviceUploadsTheLocalRecord) {
    OpenConflict();
    Press(kDeviceButton);
    Frames(4);
    EXPECT_EQ(GameData::Get().play_number, 3);
    // The local record did not change, so no restart is needed; the upload follows without the
    // five-second wait.
    EXPECT_EQ(restarts_, 0);
    ASSERT_EQ(service_->commits.size(), 1u);
    const auto uploaded = GameData::LoadBytes(service_->commits[0]);
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(uploaded->play_number, 3);
    EXPECT_EQ(uploaded->device_id, ThisDevice());
}

TEST_F(CloudSave, APopupClosedWithoutAChoiceKeepsThisDeviceAndFreesUploads) {
    OpenConflict();
    // The short restart of some other path navigates the front stack.
    MySceneManager::GetFront()->Clear(nullptr);
    Advance(1.0f);
    // Closing without a choice must still end the download, or later uploads would be dropped for
    // good. It uploads nothing itself; the save asked for afterwards goes up once its five-second
    // wait is over.
    EXPECT_FALSE(GameCenterHelper::downloading);
    EXPECT_TRUE(service_->commits.empty());
    EXPECT_EQ(GameData::Get().play_number, 3);
    GameCenterHelper::SaveGameDataWithEnumerator();
    Advance(5.5f);
    EXPECT_EQ(service_->commits.size(), 1u);
}

TEST_F(CloudSave, ASecondPopupReplacesTheFirstAndKeepsTheDownloadOpen) {
    OpenConflict();
    SynchronizeScene* first = Popup();
    // A running download blocks uploads but not another download. The second popup takes the first
    // one's place, and the flag must stay set until the second is answered.
    Download();
    Advance(1.0f);
    SynchronizeScene* second = Popup();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(SceneCount(), 1);
    EXPECT_TRUE(GameCenterHelper::downloading);  // the first one's closing did not end it
    Press(kDeviceButton);
    Frames(4);
    EXPECT_FALSE(GameCenterHelper::downloading);
    EXPECT_EQ(service_->commits.size(), 1u);
}

TEST_F(CloudSave, TwentySavesASecondApartUploadOnceFiveSecondsAfterTheLast) {
    SignIn();
    for (int i = 0; i < 20; ++i) {
        // Each call starts the five-second wait again. When the loop ends the last call is 1 s
        // old; 3.8 s more makes 4.8 s and still no upload, and another 0.5 s makes 5.3 s and
        // brings the single one.
        GameCenterHelper::SaveGameDataWithEnumerator();
        Advance(1.0f);
    }
    EXPECT_TRUE(service_->commits.empty());
    Advance(3.8f);
    EXPECT_TRUE(service_->commits.empty());
    Advance(0.5f);
    EXPECT_EQ(service_->commits.size(), 1u);
    Advance(10.0f);
    EXPECT_EQ(service_->commits.size(), 1u);
}

TEST_F(CloudSave, UploadsAskedForDuringAnUploadOrADownloadAreDropped) {
    SignIn();
    service_->hold_commits = true;
    GameCenterHelper::SaveGameData();
    Frames(3);
    ASSERT_EQ(service_->commits.size(), 1u);
    EXPECT_TRUE(GameCenterHelper::uploading);
    // Dropped before the service is asked, hence opens stays at 1. It is not queued either: the
    // count is still 1 at the end of the test, well after the first upload was released.
    GameCenterHelper::SaveGameData();
    Frames(3);
    EXPECT_EQ(service_->commits.size(), 1u);
    EXPECT_EQ(service_->opens, 1);
    service_->ReleaseCommit();
    Frames(3);
    EXPECT_FALSE(GameCenterHelper::uploading);
    EXPECT_TRUE(Logged("SaveGameData saved_status = Success."));

    service_->hold_commits = false;
    // The flag is set by hand to stand for a running download, so no service call is involved.
    GameCenterHelper::downloading = true;
    GameCenterHelper::SaveGameData();
    Frames(3);
    EXPECT_EQ(service_->commits.size(), 1u);
}

TEST_F(CloudSave, ALateSignInBringsNoDownloadButUploadsWork) {
    GameCenterHelper::DownloadGameData();  // before the sign-in answered
    Frames(3);
    SignIn();
    EXPECT_TRUE(GameCenterHelper::login_google_play);
    // The early request was dropped, not remembered: signing in later does not open the saved
    // game. Uploads depend only on the sign-in having succeeded by the time they are asked for.
    EXPECT_EQ(service_->opens, 0);
    GameCenterHelper::SaveGameData();
    Frames(3);
    EXPECT_EQ(service_->commits.size(), 1u);
}

TEST_F(CloudSave, FailuresLeaveTheRecordAndSayWhy) {
    SignIn();
    const std::string stored = engine::Prefs().GetString(GameData::kPreferenceKey);
    service_->open_status = SavedGameStatus::AuthenticationError;
    GameCenterHelper::SaveGameData();
    Frames(3);
    EXPECT_TRUE(Logged("SaveGameData open_status = AuthenticationError."));
    // Either failure, at the open or at the commit, has to clear the uploading flag, or the next
    // save would be dropped. The second save below relies on this to get as far as its commit.
    EXPECT_FALSE(GameCenterHelper::uploading);
    service_->open_status = SavedGameStatus::Success;
    service_->commit_status = SavedGameStatus::TimeoutError;
    GameCenterHelper::SaveGameData();
    Frames(3);
    EXPECT_TRUE(Logged("SaveGameData saved_status = TimeoutError."));
    EXPECT_FALSE(GameCenterHelper::uploading);
    EXPECT_EQ(engine::Prefs().GetString(GameData::kPreferenceKey), stored);
}

// The popup drawn headless in both families, for a person to look at.
class CloudSavePicture : public CloudSave, public ::testing::WithParamInterface<const char*> {};

TEST_P(CloudSavePicture, ThePopupInItsFamily) {
    const bool landscape = std::string(GetParam()) == "horizontal";
    // SetUp has already built an app of 540 by 960, so it is replaced before any scene opens: UI
    // first, then app, then both again in SetUp's order. The local record and the scripted service
    // stay in place.
    ui_.reset();
    app_.reset();
    engine::AppOptions options = engine::AppOptions::Headless();
    options.logical_width = landscape ? 1280 : 720;
    options.logical_height = landscape ? 720 : 1280;
    app_ = std::make_unique<engine::App>(options);
    ui_ = engine::UiRuntime::Attach(*app_);
    LoomHelper::ResetForTests();
    LoomHelper::Initialize();
    const std::string family = GetParam();
    // Checks that the chosen size really selects the family, since otherwise the picture would be
    // saved under the wrong name.
    ASSERT_EQ(Halcyra::ScenesManager::OrientationString()(), family);
    OpenConflict();
    Advance(1.0f);
    const auto dir = std::filesystem::path(VELMORA_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const auto file = dir / ("synchronize_scene_" + family + ".png");
    // Only the saving is checked; the picture is not compared with anything.
    ASSERT_TRUE(app_->SaveFrame(file.string()));
}

INSTANTIATE_TEST_SUITE_P(Families, CloudSavePicture, ::testing::Values("vertical", "horizontal"));

}  // namespace
}  // namespace cloud_test
