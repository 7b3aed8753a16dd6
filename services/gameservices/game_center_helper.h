#pragma once
// GameCenterHelper: the cloud copy of the player record, one saved game
// "velmora_2024_data" holding GameData's cloud stream.
//
// - Sign-in once at start-up; nothing waits for it.
// - One read per start (StartDownload). A copy written by another device or
//   belonging to another player opens SynchronizeScene, where the player keeps
//   this device's record or takes the cloud's. Cloud bytes are outside input:
//   only GameData::LoadBytes decodes them, and nothing but the player's
//   "cloud" choice replaces the local record.
// - Uploads after each finished level (SaveGameData) and, debounced, 5 s of
//   game time after the last board save (SaveGameDataWithEnumerator). An
//   upload asked for while signed out, uploading or downloading is dropped;
//   the next save asks again.
//
// `downloading` covers the read and the whole time the choice waits; it ends
// with the player's choice or with the popup closing any other way (which
// keeps this device's record and uploads nothing).
//
// Every answer of the service is handled on the main thread (LoomHelper), so
// the record and these flags are only touched there.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/routine/routine.h"
#include "framework/core/behaviour_script.h"
#include "services/gameservices/game_services.h"

class GameData;

class GameCenterHelper {
public:
    static constexpr std::string_view kSavedGameName = "velmora_2024_data";
    static constexpr std::string_view kHostName = "Save Game";
    static constexpr float kUploadDelaySeconds = 5.0f;
    static constexpr float kReadRetrySeconds = 30.0f;

    static inline bool login_google_play = false;
    static inline bool uploading = false;
    static inline bool downloading = false;
    // Hosts the debounced upload; made on first use.
    static inline engine::Handle<BehaviourScript> behaviour_script;

    // The game services to talk to (the boot hands in the stand-in); none
    // means signed out for good.
    static void SetService(std::shared_ptr<services::GameServices> service);
    static services::GameServices* Service();
    // The short restart that rebuilds the game from the record after the
    // player took the cloud copy; started as a routine on the app object.
    // Unset: logged, and the record is still replaced.
    static void SetShortRestart(std::function<engine::Routine()> restart);
    static void RunShortRestart();

    static engine::Routine StartInitialized();
    static engine::Routine StartDownload();
    static void DownloadGameData();
    static void SaveGameData();
    static void SaveGameDataWithEnumerator();

    // The game keeps no leaderboards.
    static void ShowLeaderboard() {}
    static void ReportScore(std::int64_t play_score, std::string_view string_board) {
        (void)play_score;
        (void)string_board;
    }
    static bool Available() { return false; }

    // Signed out, idle, no service, no restart, no host (tests, between cases).
    static void ResetForTests();

private:
    static void OnDownloadRead(services::SavedGameStatus status, std::vector<std::uint8_t> bytes);
    static void OpenConflict(GameData server_data);
    static void OnUploadOpened(services::SavedGameStatus status, services::SavedGameMetadata game);
};
