/*
 * Moves the player's GameData record between this device and one cloud saved game. A download ends
 * in a popup when the two records differ in device or player, and an upload opens the saved game,
 * then commits the current record. Each service callback queues its work on the main thread, where
 * the flags are changed. `downloading` stays set from the open request until the popup is settled,
 * and SaveGameData refuses to run meanwhile, so the cloud copy is not overwritten before the
 * player has chosen. A service must be set and StartInitialized must have logged in before either
 * transfer does anything.
 */
#include "services/gameservices/game_center_helper.h"

#include <utility>

#include "cardtable/records/game_data.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/device/device.h"
#include "framework/core/loom_helper.h"
#include "framework/core/my_system_helper.h"
#include "framework/core/program.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/scenes/scene_effect.h"
#include "services/gameservices/synchronize_scene.h"

namespace {

using services::SavedGameMetadata;
using services::SavedGameStatus;
using services::StatusName;

std::shared_ptr<services::GameServices>& ServiceSlot() {
    static std::shared_ptr<services::GameServices> service;
    return service;
}

std::function<engine::Routine()>& RestartSlot() {
    static std::function<engine::Routine()> restart;
    return restart;
}

// The popup the current download waits on; a replaced one no longer speaks for it.
engine::Handle<SynchronizeScene>& CurrentPopup() {
    static engine::Handle<SynchronizeScene> popup;
    return popup;
}

// Stopping this routine during the wait cancels the upload. Once SaveGameData has been called, the
// upload continues through callbacks and no longer depends on it.
engine::Routine UploadLater() {
    co_await engine::WaitForSeconds(GameCenterHelper::kUploadDelaySeconds);
    GameCenterHelper::SaveGameData();
}

}  // namespace

// Replacing the service leaves the login and transfer flags as they are and does not authenticate
// again.
void GameCenterHelper::SetService(std::shared_ptr<services::GameServices> service) {
    ServiceSlot() = std::move(service);
}

// Null until a service is set. The open callbacks call this again instead of keeping the pointer,
// since the service may be swapped while a request is under way.
services::GameServices* GameCenterHelper::Service() {
    return ServiceSlot().get();
}

void GameCenterHelper::SetShortRestart(std::function<engine::Routine()> restart) {
    RestartSlot() = std::move(restart);
}

void GameCenterHelper::RunShortRestart() {
    if (!RestartSlot()) {
        engine::Log::Warning("GameCenterHelper: no short restart is set; the record was replaced");
        return;
    }
    // The stored function makes a new routine for each restart, and Program runs it.
    Halcyra::Program::Get()->StartRoutine(RestartSlot()());
}

engine::Routine GameCenterHelper::StartInitialized() {
    co_await engine::NextFrame();
    services::GameServices* service = Service();
    if (!service) {
        engine::Log::Info("GameCenterHelper: no game services; the record stays on this device");
        co_return;
    }
    service->Authenticate([](bool success) {
        // Until this queued assignment has run, uploads and downloads return without doing
        // anything.
        LoomHelper::QueueOnMainThread([success] { login_google_play = success; });
    });
}

// Makes one attempt a frame later. If the login has not been answered by then, the download is
// skipped and not tried again from here.
engine::Routine GameCenterHelper::StartDownload() {
    co_await engine::NextFrame();
    DownloadGameData();
}

// Does not test `downloading`, because the read retry calls it while that flag is still set; such
// a guard would block the retry and leave uploads refused.
void GameCenterHelper::DownloadGameData() {
    services::GameServices* service = Service();
    if (!login_google_play || !service) return;
    downloading = true;
    service->OpenSavedGame(
        std::string(kSavedGameName), [](SavedGameStatus status, SavedGameMetadata game) {
            // Status and metadata are captured by value, as the queued action runs after this
            // callback has returned.
            LoomHelper::QueueOnMainThread([status, game = std::move(game)] {
                services::GameServices* now = Service();
                if (status != SavedGameStatus::Success || !now) {
                    downloading = false;
                    engine::Log::Warning(
                        engine::Format("DownloadGameData open_status = {0}.", StatusName(status)));
                    return;
                }
                now->ReadSavedGame(game, [](SavedGameStatus read, std::vector<std::uint8_t> bytes) {
                    LoomHelper::QueueOnMainThread([read, bytes = std::move(bytes)]() mutable {
                        OnDownloadRead(read, std::move(bytes));
                    });
                });
            });
        });
}

void GameCenterHelper::OnDownloadRead(SavedGameStatus status, std::vector<std::uint8_t> bytes) {
    if (status != SavedGameStatus::Success) {
        engine::Log::Warning(
            engine::Format("DownloadGameData read_status = {0}.", StatusName(status)));
        // `downloading` stays set until the retry has its answer.
        LoomHelper::QueueOnMainThread([] { DownloadGameData(); }, kReadRetrySeconds);
        return;
    }
    // The exits below that offer no choice must go through this, or `downloading` would stay set
    // and SaveGameData would go on refusing.
    auto stop = [](const char* why) {
        engine::Log::Warning(why);
        downloading = false;
    };
    if (bytes.empty()) return stop("DownloadGameData read_metadata.Length == 0");
    std::optional<GameData> server_data = GameData::LoadBytes(bytes);
    if (!server_data) return stop("DownloadGameData server_data == null");
    if (server_data->player_id.empty())
        return stop("DownloadGameData server_data.player_id == null");
    const GameData& local_data = GameData::Get();
    // Both ids must match for the cloud copy to count as this device's own. The same player on
    // another device, or another player on this device, leads to the popup.
    if (server_data->device_id == engine::Device::UniqueIdentifier() &&
        server_data->player_id == local_data.player_id) {
        return stop("DownloadGameData server_data == local_data");
    }
    OpenConflict(std::move(*server_data));
}

void GameCenterHelper::OpenConflict(GameData server_data) {
    using Halcyra::ScenesManager::MySceneManager;
    using Halcyra::ScenesManager::SceneEffects;
    MySceneManager* front = MySceneManager::GetFront();
    // The new popup takes over the download: the old one's closing must not end it.
    if (SynchronizeScene* old = CurrentPopup().Get()) old->OnClosedWithoutChoice = nullptr;
    front->Close<SynchronizeScene>(&SceneEffects::DownFadeOutEffect, nullptr, nullptr);
    auto* scene =
        front->Popup<SynchronizeScene>(SynchronizeScene::kTemplate, &SceneEffects::DownFadeInEffect,
                                       nullptr, nullptr, MySceneManager::kGrayColor);
    if (!scene) {
        downloading = false;  // no template: the choice can't be offered; keep this device
        return;
    }
    CurrentPopup() = scene->GetHandle<SynchronizeScene>();
    // Closing without a choice allows uploads again but starts none, unlike the callback given to
    // StartSynchronize.
    scene->OnClosedWithoutChoice = [] {
        CurrentPopup() = {};
        downloading = false;
    };
    scene->StartSynchronize(server_data, GameData::Get(), [] {
        CurrentPopup() = {};
        // Cleared before SaveGameData, which would otherwise return at once and leave the chosen
        // record without an upload.
        downloading = false;
        SaveGameData();
    });
}

// A refused call is dropped, not queued. Changes made while the saved game is still being opened
// are included all the same, because the record is turned into bytes only in OnUploadOpened.
void GameCenterHelper::SaveGameData() {
    services::GameServices* service = Service();
    if (!login_google_play || uploading || downloading || !service) return;
    uploading = true;
    service->OpenSavedGame(
        std::string(kSavedGameName), [](SavedGameStatus status, SavedGameMetadata game) {
            LoomHelper::QueueOnMainThread([status, game = std::move(game)]() mutable {
                OnUploadOpened(status, std::move(game));
            });
        });
}

void GameCenterHelper::OnUploadOpened(SavedGameStatus status, SavedGameMetadata game) {
    services::GameServices* service = Service();
    if (status != SavedGameStatus::Success || !service) {
        uploading = false;
        engine::Log::Warning(engine::Format("SaveGameData open_status = {0}.", StatusName(status)));
        return;
    }
    GameData& data = GameData::Get();
    // Runs before GetBytes so that whatever it changes in the record is part of the upload.
    data.UpdateData();
    std::vector<std::uint8_t> bytes = data.GetBytes();
    if (bytes.empty()) {
        // Committing nothing would wipe the cloud copy.
        uploading = false;
        engine::Log::Warning("SaveGameData: the record could not be written; nothing uploaded");
        return;
    }
    const std::string description =
        "Saved at " + Halcyra::Helpers::MySystemHelper::Now().ToString();
    service->CommitSavedGame(game, std::move(bytes), description, [](SavedGameStatus saved) {
        LoomHelper::QueueOnMainThread([saved] {
            engine::Log::Info(
                engine::Format("SaveGameData saved_status = {0}.", StatusName(saved)));
            // Cleared whatever the commit's status is. A failed commit is logged but not retried
            // here; the next SaveGameData call starts a new upload.
            uploading = false;
        });
    });
}

// Restarts the delay at each call, so calls closer together than kUploadDelaySeconds end in one
// upload, timed from the last of them. The host object that runs the wait is created on first use
// and again when its handle no longer resolves.
void GameCenterHelper::SaveGameDataWithEnumerator() {
    BehaviourScript* host = behaviour_script.Get();
    if (!host) {
        engine::Object* object = engine::Object::Create(std::string(kHostName));
        host = object->AddComponent<BehaviourScript>();
        behaviour_script = host->GetHandle<BehaviourScript>();
    }
    // Cancels the wait begun by an earlier call; without it each call would lead to its own
    // SaveGameData.
    host->StopAllRoutines();
    host->StartRoutine(UploadLater());
}

// Does not empty LoomHelper's queue, so an action queued earlier can still run afterwards and
// change the flags.
void GameCenterHelper::ResetForTests() {
    login_google_play = false;
    uploading = false;
    downloading = false;
    if (BehaviourScript* host = behaviour_script.Get()) engine::Object::Destroy(host->GetObject());
    behaviour_script = {};
    CurrentPopup() = {};
    ServiceSlot().reset();
    RestartSlot() = nullptr;
}
