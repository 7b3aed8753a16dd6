/*
 * Puts the process-wide helpers into a known state, builds an app and its UI on top, and takes
 * everything down again after each test. Time moves only when a test calls Run(), which steps the
 * app frame by frame. Hook marks and platform events go into the same list in the fake platform,
 * so their order can be compared. Several global hooks hold a pointer to the fixture, so TearDown
 * has to clear them before it is destroyed.
 */
#pragma once
// What the game-mode tests start from: a headless app with the main-thread
// queue, a fresh player record that lets events through, a fake app
// platform, the shipped config bundle (it holds "play_tutorial.json"), the
// screen templates from content/, and one log that events and the hooks
// of the parts not built here write into in the order they happen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../statistics/fake_platform.h"
#include "cardtable/records/game_data.h"
#include "engine/app/app.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/files/paths.h"
#include "engine/templates/template_library.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_runtime.h"
#include "engine/ui/widgets.h"
#include "framework/core/loom_helper.h"
#include "framework/dialogs/dialog_components.h"
#include "framework/dialogs/message_scene.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/ui/template_instancer.h"
#include "progression/completed/level_completed_scene.h"
#include "progression/modes/my_spider_helper.h"
#include "progression/popups/my_stack_helper.h"
#include "screens/device/my_audio_helper.h"
#include "screens/layout/orientation_helper.h"

namespace modes_test {

// A file that can't be opened gives an empty string and no error, so a wrong path shows up only
// where the text is used.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline const std::filesystem::path kSource = VELMORA_SOURCE_DIR;
// Shipped bundles are read from the build folder, so they have to be built before these tests run.
inline const std::filesystem::path kShipped =
    std::filesystem::path(VELMORA_BINARY_DIR) / "app/shipped";

// Sounds by key, in the order asked for.
class RecordingSounds : public SoundPlayer {
public:
    std::vector<std::string> played;
    // The view is copied into a string, so the entry stays valid after the caller's text is gone.
    // Loops and stops leave no trace in the list.
    void Play(std::string_view file_name) override { played.emplace_back(file_name); }
    engine::AudioSource* PlayLoop(std::string_view, int) override { return nullptr; }
    void StopSound(std::string_view) override {}
    void StopSounds() override {}
};

class ModesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        // The device id and the preferences go to a scratch folder, never the player's.
        struct Scratch {
            // The process id keeps test processes that run at the same time apart, for example
            // "velmora_modes_4711".
            std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                           ("velmora_modes_" + std::to_string(::getpid()));
            ~Scratch() { std::filesystem::remove_all(folder); }
        };
        // Static, so all tests of one process share the folder and it is removed when the process
        // ends, not after each test.
        static const Scratch scratch;
        engine::Paths::SetDataFolder(scratch.folder);
        engine::FrameClock::Get().Reset();
        engine::TweenManager::Reset();
        // The registry is global and outlives a test, so the engine's components are registered
        // only by the first test that finds them missing.
        if (!engine::ComponentRegistry::Global().Has("Canvas")) {
            engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
        }
        Halcyra::Dialogs::RegisterDialogComponents();
        LevelCompletedScene::RegisterComponents();
        // Has to agree with the "vertical" folders the templates are read from below.
        Halcyra::ScenesManager::OrientationString() = [] { return std::string("vertical"); };
        GameData::ResetForTests();
        GameData::Get() = GameData();
        GameData::Get().firebase_player = true;
        GameData::Get().suit_number = 1;
        platform_ = FakePlatform::Install();
        platform_->remote["level_reward"] = "20";
        MyStackHelper::ResetForTests();
        MySpiderHelper::ResetForTests();
        OrientationHelper::ResetForTests();
        sounds_ = std::make_shared<RecordingSounds>();
        // A table of one sound. Its last field is the file name that ends up in
        // RecordingSounds::played, so a win shows as "victory.ogg".
        MyAudioHelper::SetTable(MyAudioHelper::ParseTable("1,victory,victory.ogg\n"));
        MyAudioHelper::SetPlayer(sounds_);
        app_ = std::make_unique<engine::App>(engine::AppOptions::Headless());
        ui_ = engine::UiRuntime::Attach(*app_);
        LoomHelper::ResetForTests();
        LoomHelper::Initialize();
        ASSERT_NE(engine::Bundles().LoadFromFile(kShipped / "config.assetbundle"), nullptr);
        templates_["level_completed_scene"] =
            ReadFile(kSource / "content/screens/vertical/level_completed_scene.prefab");
        const std::filesystem::path dialogs =
            kSource / "content/bundles/local.assetbundle/assets/builds/local/vertical";
        for (const char* name : {"play_tutorial_completed.prefab", "message_cancel_scene.prefab"}) {
            templates_[name] = ReadFile(dialogs / name);
        }
        // A name matches when it ends with a key, so any folder in front is accepted:
        // "vertical/message_cancel_scene.prefab" finds "message_cancel_scene.prefab". An unknown
        // name returns false and leaves text untouched.
        Halcyra::UI::TemplateInstancer::SetSource([this](std::string_view name, std::string& text) {
            for (const auto& [key, value] : templates_) {
                if (name.ends_with(key)) {
                    text = value;
                    return true;
                }
            }
            return false;
        });
        // Scores go nowhere during the tests.
        LevelCompletedScene::SetReportScore([](std::int64_t, std::string_view) {});
    }
    void TearDown() override {
        // Goes first because the hooks capture this fixture and must not fire while the rest is
        // taken apart.
        MySpiderHelper::ResetForTests();
        // The scenes go while the UI and the app still exist; the UI is attached to the app, so it
        // is released before it.
        Halcyra::ScenesManager::MySceneManager::DisposeAll();
        ui_.reset();
        app_.reset();
        LoomHelper::ResetForTests();
        engine::TweenManager::Reset();
        MyStackHelper::ResetForTests();
        OrientationHelper::ResetForTests();
        MyAudioHelper::SetPlayer(nullptr);
        MyAudioHelper::SetTable({});
        LevelCompletedScene::SetReportScore(nullptr);
        // The source captures this fixture and reads templates_, so it must not outlive the test.
        Halcyra::UI::TemplateInstancer::SetSource(nullptr);
        Halcyra::ScenesManager::OrientationString() = nullptr;
        engine::Bundles().UnloadAll(true);
        FirebaseHelper::ResetForTests();
    }

    void Run(float seconds, float delta = 0.02f) {
        // The small margin absorbs rounding in the summed float time, which could otherwise add a
        // frame. Run(0.05f, 0.05f) is exactly one frame and Run(0.35f, 0.05f) seven. The delta
        // must be above zero or the loop never ends.
        for (float t = 0; t < seconds - 1e-4f; t += delta) app_->RunFrame(delta);
    }

    // Every hook writes "[Name]" into the event log; the chain's step hooks
    // append steps that log "<name> step" and open nothing.
    void WireHooks() {
        auto& h = MySpiderHelper::hooks();
        auto mark = [this](std::string name) { return [this, name] { Mark(name); }; };
        // Logs twice: the plain name when the hook is called, and the name with " step" when the
        // stack reaches the appended step. That shows the order of the calls apart from the order
        // of the steps.
        auto step = [this](std::string name) {
            return [this, name] {
                Mark(name);
                MyStackHelper::AppendStack([this, name] {
                    Mark(name + " step");
                    return false;
                });
            };
        };
        h.mission_level_create = mark("MissionHelper.LevelCreate");
        h.mission_level_start = mark("MissionHelper.LevelStart");
        h.mission_update_with_win_level = [this](const SolitaireStart&, const SolitaireResult&) {
            Mark("MissionHelper.UpdateMissionWithWinLevel");
        };
        h.achievement_level_create = mark("AchievementHelper.LevelCreate");
        h.achievement_level_start = mark("AchievementHelper.LevelStart");
        h.achievement_level_completed = [this](GameType type, const SolitaireStart&,
                                               const SolitaireResult&) {
            Mark(type == GameType::Random_Game ? "AchievementHelper.LevelCompleted"
                                               : "AchievementHelper.LevelCompleted(other)");
        };
        h.show_interstitial = [this](std::function<void()> then) {
            Mark("MyAdHelper.ShowInterstitialAdWithLoading");
            // Goes on at once, as if the ad had already been closed.
            then();
        };
        h.daily_streak_level_completed = step("DailyStreakHelper.LevelCompleted");
        h.open_daily_streak = step("DailyStreakHelper.OpenDailyStreak");
        // This hook is itself the step and returns its result directly, so it logs only the step
        // mark.
        h.rate_application = [this] {
            Mark("MyRateHelper.RateApplication step");
            return false;
        };
        h.open_monthly_activity = step("MonthlyActivityHelper.OpenMonthlyActivity");
        h.open_next_monthly_activity = mark("MonthlyActivityHelper.OpenNextMonthlyActivity");
        h.network_activity_once = mark("NetworkActivityHelper.NetworkActivityOnce");
        h.open_tutorial_pages = [this](std::function<void()> on_close) {
            Mark("TutorialScene.StartTutorial");
            // Kept and not called, so the test decides when the tutorial pages close.
            tutorial_close_ = std::move(on_close);
        };
        h.upload_rows = [this](std::string_view table, const std::vector<std::string>& rows) {
            Mark("Upload " + std::string(table));
            // Rows of all tables land in one flat list; only the mark in the log tells which table
            // they were for.
            uploads_.insert(uploads_.end(), rows.begin(), rows.end());
        };
    }
    void Mark(const std::string& name) { platform_->events.push_back({"[" + name + "]", {}}); }
    std::vector<std::string> Log() const { return platform_->Names(); }
    // Clears events and hook marks alike, but leaves uploads_ and the played sounds.
    void ClearLog() { platform_->events.clear(); }

    static bool TutorialLocked() {
        for (const std::string& lock : OrientationHelper::screen_fixeds()) {
            if (lock == OrientationHelper::kPlayTutorial) return true;
        }
        return false;
    }
    static Halcyra::ScenesManager::BaseScene* TopScene() {
        return Halcyra::ScenesManager::MySceneManager::GetDefault()->GetTopScene();
    }
    // Presses a button of the top scene by its path below the scene.
    static bool PressOnTop(const std::string& path) {
        auto* top = TopScene();
        if (!top) return false;
        engine::Object* object = top->GetObject()->Find(path);
        // The press goes straight to the button without a pointer or raycast, so it doesn't show
        // that the button can be reached on screen. A missing scene, object or button gives false,
        // which is why callers assert the result.
        auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
        if (!button) return false;
        button->Press();
        return true;
    }

    std::shared_ptr<FakePlatform> platform_;
    std::shared_ptr<RecordingSounds> sounds_;
    // Declared before ui_, so that even without TearDown the UI, destroyed first as the later
    // member, never outlives its app.
    std::unique_ptr<engine::App> app_;
    std::unique_ptr<engine::UiRuntime> ui_;
    std::map<std::string, std::string> templates_;
    std::vector<std::string> uploads_;
    std::function<void()> tutorial_close_;
};

}  // namespace modes_test
