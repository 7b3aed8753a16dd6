/*
 * Gives each test a running headless app and a fake game service whose answers and stored bytes
 * the test sets beforehand. A test signs in, calls the helper, then runs frames by hand, since the
 * service may answer off the main thread and effects are looked for only after some frames. It
 * then reads back what the service recorded, the captured log and the restart count. Much of this
 * state belongs to the whole process, so SetUp clears it before building the app and the UI
 * attached to it.
 */
#pragma once
// A headless app with the shipped bundles (templates, sprites, fonts, texts),
// the scene stacks, the main-thread queue and a scripted game service that
// answers from another thread, as a platform SDK may.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../support/temp_folders.h"
#include "cardtable/records/game_data.h"
#include "engine/app/app.h"
#include "engine/app/input.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/core/object.h"
#include "engine/files/paths.h"
#include "engine/prefs/preference_store.h"
#include "engine/templates/template_library.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_runtime.h"
#include "framework/core/loom_helper.h"
#include "framework/core/my_system_helper.h"
#include "framework/localization/localization_components.h"
#include "framework/localization/localization_helper.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/scenes/scene_components.h"
#include "framework/ui/ui_components.h"
#include "services/gameservices/game_center_helper.h"
#include "services/gameservices/game_services.h"

namespace cloud_test {

using services::SavedGameMetadata;
using services::SavedGameStatus;

// Answers every call at once, from a thread of its own.
class ScriptedServices : public services::GameServices {
public:
    bool sign_in = true;
    SavedGameStatus open_status = SavedGameStatus::Success;
    SavedGameStatus read_status = SavedGameStatus::Success;
    SavedGameStatus commit_status = SavedGameStatus::Success;
    std::vector<std::uint8_t> cloud_bytes;
    // Holds commit answers until ReleaseCommit (an upload in flight).
    bool hold_commits = false;

    // Counted before the answer is chosen, so failed calls count too. An upload that was dropped
    // early shows up as opens staying unchanged.
    int opens = 0, reads = 0;
    std::vector<std::vector<std::uint8_t>> commits;
    std::vector<std::string> descriptions;

    void Authenticate(std::function<void(bool)> done) override {
        // The answer is copied before the thread starts, and the join means done has already run
        // when this returns. The callback thus sees a foreign thread, yet the test is blocked
        // meanwhile and the outcome does not depend on timing.
        const bool answer = sign_in;
        std::thread([done = std::move(done), answer] { done(answer); }).join();
    }
    void OpenSavedGame(std::string name,
                       std::function<void(SavedGameStatus, SavedGameMetadata)> done) override {
        ++opens;
        SavedGameMetadata game;
        game.name = std::move(name);
        const SavedGameStatus status = open_status;
        std::thread([done = std::move(done), status, game] { done(status, game); }).join();
    }
    void ReadSavedGame(
        const SavedGameMetadata&,
        std::function<void(SavedGameStatus, std::vector<std::uint8_t>)> done) override {
        ++reads;
        const SavedGameStatus status = read_status;
        std::vector<std::uint8_t> bytes =
            status == SavedGameStatus::Success ? cloud_bytes : std::vector<std::uint8_t>{};
        std::thread([done = std::move(done), status, bytes] { done(status, bytes); }).join();
    }
    void CommitSavedGame(const SavedGameMetadata&, std::vector<std::uint8_t> bytes,
                         std::string description,
                         std::function<void(SavedGameStatus)> done) override {
        // Recorded before the status is looked at, so a held or failed upload is in commits as
        // well: its size counts attempts, not successes.
        commits.push_back(std::move(bytes));
        descriptions.push_back(std::move(description));
        if (hold_commits) {
            held_ = std::move(done);
            return;
        }
        const SavedGameStatus status = commit_status;
        std::thread([done = std::move(done), status] { done(status); }).join();
    }
    void ReleaseCommit() {
        // Runs the held answer on the calling thread, unlike the other answers, and with
        // commit_status as it stands now, not as it was when the upload began.
        if (auto done = std::move(held_)) done(commit_status);
    }

private:
    std::function<void(SavedGameStatus)> held_;
};

class CloudSaveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        suite_folder_ = test_support::FreshDataFolder("cloud");
        const auto shipped = std::filesystem::path(VELMORA_BINARY_DIR) / "app/shipped";
        for (const char* name : {"local.assetbundle", "common.assetbundle"}) {
            // gtest calls this once for each suite built on the fixture, while loaded bundles stay
            // with the process, so a later suite must not load them again.
            if (!engine::Bundles().Find(name)) engine::Bundles().LoadFromFile(shipped / name);
        }
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(suite_folder_); }
    static inline std::filesystem::path suite_folder_;

    void SetUp() override {
        engine::FrameClock::Get().Reset();
        engine::TweenManager::Reset();
        engine::Input::Reset();
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        if (!engine::ComponentRegistry::Global().Has("Canvas")) {
            engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
        }
        Halcyra::UI::RegisterUiComponents();
        Halcyra::ScenesManager::RegisterSceneComponents();
        Halcyra::Localization::RegisterLocalizationComponents();
        engine::AppOptions options = engine::AppOptions::Headless();
        options.logical_width = 540;
        options.logical_height = 960;
        app_ = std::make_unique<engine::App>(options);
        ui_ = engine::UiRuntime::Attach(*app_);
        LoomHelper::ResetForTests();
        LoomHelper::Initialize();
        // The store is emptied before the record is reset, so the next GameData::Get() cannot read
        // back an earlier test's save.
        engine::Prefs().DeleteAll();
        GameData::ResetForTests();
        GameCenterHelper::ResetForTests();
        service_ = std::make_shared<ScriptedServices>();
        GameCenterHelper::SetService(service_);
        // A counter takes the place of the restart, so a test can check how often one was asked
        // for and carry on afterwards.
        GameCenterHelper::SetShortRestart([this] { return CountRestart(); });
        // The hook captures this and must be removed before the fixture goes. The lock is needed
        // because lines may come from the service's threads.
        log_token_ = engine::Log::AddHook([this](engine::LogLevel, std::string_view line) {
            std::lock_guard<std::mutex> lock(log_mutex_);
            log_.emplace_back(line);
        });
    }

    void TearDown() override {
        engine::Log::RemoveHook(log_token_);
        GameCenterHelper::ResetForTests();
        Halcyra::ScenesManager::MySceneManager::DisposeAll();
        // One more frame runs after the scenes are disposed, while app and UI still exist; the UI
        // then goes before the app it is attached to.
        app_->RunFrame(0.01f);
        ui_.reset();
        app_.reset();
        LoomHelper::ResetForTests();
        engine::TweenManager::Reset();
        // The clock is static state: one set by a test would otherwise carry over into the next.
        Halcyra::Helpers::MySystemHelper::SetDeviceClockForTests(nullptr);
    }

    engine::Routine CountRestart() {
        ++restarts_;
        co_return;
    }

    void Frames(int count, float delta = 0.05f) {
        for (int i = 0; i < count; ++i) app_->RunFrame(delta);
    }
    // Frames of `delta` game seconds until `seconds` have passed.
    void Advance(float seconds, float delta = 0.1f) {
        // The margin of 1e-4 keeps rounding in the running sum from adding a frame: Advance(1.0f)
        // runs ten frames of 0.1, not eleven.
        for (float t = 0; t < seconds - 1e-4f; t += delta) app_->RunFrame(delta);
    }
    BehaviourScript* Host() {
        if (!host_.Get()) {
            host_ = engine::Object::Create("test_host")
                        ->AddComponent<BehaviourScript>()
                        ->GetHandle<BehaviourScript>();
        }
        return host_.Get();
    }
    void SignIn() {
        // The sign-in is a routine, so it needs a live host and a few frames to take in the
        // answer, which may also be a refusal.
        Host()->StartRoutine(GameCenterHelper::StartInitialized());
        Frames(3);
    }
    bool Logged(std::string_view part) {
        std::lock_guard<std::mutex> lock(log_mutex_);
        for (const std::string& line : log_) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    int SceneCount() { return Halcyra::ScenesManager::MySceneManager::GetFront()->SceneCount(); }

    std::unique_ptr<engine::App> app_;
    std::unique_ptr<engine::UiRuntime> ui_;
    std::shared_ptr<ScriptedServices> service_;
    engine::Handle<BehaviourScript> host_;
    int restarts_ = 0;
    std::mutex log_mutex_;
    std::vector<std::string> log_;
    engine::Log::HookToken log_token_ = 0;
};

}  // namespace cloud_test
