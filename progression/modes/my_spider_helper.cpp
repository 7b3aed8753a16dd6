/*
 * Takes random games and the install tutorial from deal to result, and leads from one game into
 * the next. The entry methods pick or build a SolitaireStart and hand it to the launcher together
 * with callbacks, which then drive the rest of the game. The callbacks of a random game share one
 * heap record; a win passes through statistics and an interstitial into a queue of popup steps
 * whose last step deals again. The tutorial ends in that same new-deal method. Launcher and hooks
 * are process-wide statics, so the launcher has to be set before a game is started.
 */
#include "progression/modes/my_spider_helper.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "cardtable/controller/solitaire_board.h"
#include "cardtable/levels/level_records.h"
#include "cardtable/records/game_data.h"
#include "engine/assets/asset.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/device/device.h"
#include "framework/assets/loader_helper.h"
#include "framework/core/loom_helper.h"
#include "framework/core/my_system_helper.h"
#include "framework/dialogs/message_scene.h"
#include "framework/localization/localization_helper.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/scenes/scene_effect.h"
#include "progression/completed/level_completed_scene.h"
#include "progression/popups/application_version_helper.h"
#include "progression/statistics/statistics_helper.h"
#include "screens/device/my_audio_helper.h"
#include "screens/device/system_info_helper.h"
#include "screens/layout/orientation_helper.h"
#include "services/ads/my_ad_helper.h"
#include "services/backend/azure_storage_helper.h"
#include "services/firebase/firebase_helper.h"
#include "services/gameservices/game_center_helper.h"

namespace {

using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;
using Halcyra::ScenesManager::SceneEffects;
using Json = nlohmann::ordered_json;

// Returned by reference so that SetPlayLauncher and ResetForTests can replace the one shared
// owner. The static is built on first use, which avoids depending on initialization order between
// source files.
std::shared_ptr<SpiderPlayLauncher>& Launcher() {
    static std::shared_ptr<SpiderPlayLauncher> launcher;
    return launcher;
}

// Calling an empty std::function throws std::bad_function_call, so an unset hook is skipped here.
// Hooks that take arguments do not fit this signature and are tested where they are called.
void Run(const std::function<void()>& hook) {
    if (hook) hook();
}

void ReleaseUnusedAssets() {
    engine::FreeUnreferencedAssets();
}

// The queue is bound once the new screen has run its first frame.
void BindQueueNextFrame(BaseScene* play_scene) {
    if (!play_scene) return;
    // The queued call may run after the scene is gone. A handle then yields null and the binding
    // is dropped, where a captured raw pointer would dangle.
    const engine::Handle<BaseScene> handle = play_scene->GetHandle<BaseScene>();
    LoomHelper::QueueOnMainThread([handle] {
        if (BaseScene* scene = handle.Get()) MyStackHelper::BanndingScene(scene);
    });
}

void Upload(const std::string& row) {
    const std::vector<std::string> rows{row};
    if (const auto& upload = MySpiderHelper::hooks().upload_rows) {
        upload(Ondrel::AzureStorageHelper::kLevelTable, rows);
        return;
    }
    Ondrel::AzureStorageHelper::UploadToAzure(Ondrel::AzureStorageHelper::kLevelTable, rows,
                                              nullptr);
}

// All three conditions must hold: the remote switch is above 0, the record carries its deck, and
// it is not a tutorial. A record with an empty random_pokers sends nothing even with the switch
// on.
bool TelemetryWanted(const SolitaireStart& solitaire_start) {
    return FirebaseHelper::GetIntValue(MySpiderHelper::kLevelUploadKey) > 0 &&
           !solitaire_start.random_pokers.empty() && !solitaire_start.level_tutorial;
}

std::int64_t NowTicks() {
    return Halcyra::Helpers::MySystemHelper::Now().Ticks();
}

// Builds the keys both row kinds share. The deck becomes one comma-separated string, so cards 3,
// 0, 12 give "3,0,12" with no trailing comma. Ticks 100 on device "abc" give PartitionKey
// "100_abc" and RowKey "abc". Json is ordered_json, so keys are written in the order they are
// assigned here and in the callers.
Json RowHead(const SolitaireStart& solitaire_start, std::int64_t ticks,
             std::string_view device_id) {
    std::string deck;
    for (std::size_t i = 0; i < solitaire_start.random_pokers.size(); ++i) {
        if (i > 0) deck += ',';
        deck += std::to_string(solitaire_start.random_pokers[i]);
    }
    Json row = Json::object();
    row["PartitionKey"] = std::to_string(ticks) + "_" + std::string(device_id);
    row["RowKey"] = std::string(device_id);
    row["play_level"] = deck;
    return row;
}

// Indent -1 keeps the row on one line. The replace handler swaps invalid UTF-8 for the replacement
// character; the default handler would throw out of the game callback that is sending the row.
std::string Dump(const Json& row) {
    return row.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The game's record as the board now holds it (its counters grow during
// play); the launch's copy when the board is gone.
const SolitaireStart& LiveRecord(SolitaireBoard* board, const SolitaireStart& launched) {
    return board ? board->solitaire_start : launched;
}

// What one launch keeps for the lifetime of its callbacks. The start marks
// the record started as the board does, so a replay keeps the game started.
struct RandomLaunch {
    SolitaireStart solitaire_start;
};

void OnRandomStart(RandomLaunch& launch) {
    // A reference, not a copy: the player_start mark must land in the shared launch, because the
    // replay callback later calls ReplayStart() on that same record.
    SolitaireStart& record = launch.solitaire_start;
    record.player_start = true;
    const auto& hooks = MySpiderHelper::hooks();
    Run(hooks.mission_level_start);
    Run(hooks.achievement_level_start);
    if (record.play_level > 0) FirebaseHelper::LogEvent("level_vip_start", record.play_level);
    FirebaseHelper::LogEvent("start_suit", record.suit_number);
    StatisticsHelper::LevelStart(false, record);
    MySpiderHelper::LevelStart(record);
}

void OfferResurrection(SolitaireBoard* board) {
    SpiderPlayLauncher* launcher = MySpiderHelper::PlayLauncher();
    if (!launcher || !board) return;
    // The answer arrives through a callback, and the board may be gone by then. The handle turns a
    // late grant into a no-op instead of a call on a destroyed board.
    const engine::Handle<SolitaireBoard> handle = board->GetHandle<SolitaireBoard>();
    const bool opened = launcher->StartResurrection(board, [handle](bool granted) {
        if (!granted) return;
        if (SolitaireBoard* live = handle.Get()) live->Resurrection();
    });
    if (!opened) engine::Log::Warning("MySpiderHelper: the resurrection offer could not open");
}

// The result is taken by value, giving this function its own copy to pass through the win steps.
// An unfinished game leaves at the first check, so nothing below it, telemetry and statistics
// included, runs for a game that was not won.
void OnRandomGameEnd(const RandomLaunch& launch, SolitaireBoard* board,
                     SolitaireResult solitaire_result) {
    if (!solitaire_result.level_completed) {
        OfferResurrection(board);
        return;
    }
    // Copied out of the board, since LiveRecord returns a reference into it. The hooks, telemetry
    // and statistics below all see this one snapshot, with the hint, magic and undo counts reached
    // during play.
    const SolitaireStart record = LiveRecord(board, launch.solitaire_start);
    const auto& hooks = MySpiderHelper::hooks();
    if (hooks.achievement_level_completed) {
        hooks.achievement_level_completed(GameType::Random_Game, record, solitaire_result);
    }
    MySpiderHelper::LevelCompleted(record, solitaire_result);
    if (record.play_level > 0) FirebaseHelper::LogEvent("level_vip_completed", record.play_level);
    if (hooks.mission_update_with_win_level) {
        hooks.mission_update_with_win_level(record, solitaire_result);
    }
    StatisticsHelper::LevelCompleted(false, record, solitaire_result);
    // The lambda captures a copy because the interstitial may end after this function has
    // returned. It is created after the statistics call so that the new-best flags set there
    // travel with the result to the completed screen; capturing earlier would lose them.
    auto chain = [solitaire_result] { MySpiderHelper::BuildPostGameChain(solitaire_result); };
    if (hooks.show_interstitial) {
        hooks.show_interstitial(std::move(chain));
    } else {
        MyAdHelper::ShowInterstitialAdWithLoading(std::move(chain));
    }
}

// The level-completed step: opens the result screen and stops the drain.
bool LevelCompletedStep(const SolitaireResult& solitaire_result) {
    auto* scene = LevelCompletedScene::Popup(LevelCompletedScene::kTemplate, GameType::Random_Game,
                                             solitaire_result, [](LevelCompletedScene* completed) {
                                                 // The screen does not close itself, so this action
                                                 // has to. Assets are released after the close call,
                                                 // when the screen is on its way out.
                                                 GameCenterHelper::SaveGameData();
                                                 MySceneManager::GetDefault()->Close(
                                                     completed, &SceneEffects::ScaleFadeOutEffect,
                                                     nullptr, nullptr);
                                                 ReleaseUnusedAssets();
                                                 StatisticsHelper::NewDaily();
                                             });
    // Without its template the chain goes on to the next deal.
    if (!scene) return false;
    SystemInfoHelper::UpdateBackground(1);
    return true;
}

// A missing file and a text that fails the check both come back as nullopt, so the caller has a
// single fallback path. Each case logs its own error.
std::optional<SolitaireStart> ReadTutorial() {
    auto asset =
        Halcyra::Helpers::LoaderHelper::GetAsset<engine::TextAsset>(MySpiderHelper::kTutorialFile);
    if (!asset) {
        engine::Log::Error(std::string("MySpiderHelper: \"") + MySpiderHelper::kTutorialFile +
                           "\" is missing; a random deal starts instead");
        return std::nullopt;
    }
    return MySpiderHelper::TutorialFromText(asset->Text());
}

// The counterpart of the orientation lock taken in PlaySolitaireTutorial. Every way out of the
// tutorial has to pass through here, under the same key, or the lock would outlast the tutorial
// and hold during random games.
void EndTutorialWithNewDeal() {
    OrientationHelper::OrientationRecover(OrientationHelper::kPlayTutorial);
    MySpiderHelper::PlayNormalSoltaireLevel();
}

// The return_player flag is cleared for a win and a loss alike. A loss deals at once; a win deals
// from the box's answer, or immediately if the box could not open.
void OnTutorialEnd(const SolitaireResult& solitaire_result) {
    FirebaseHelper::LogEvent("completed_tutorial");
    GameData::Get().return_player = false;
    const auto& hooks = MySpiderHelper::hooks();
    if (!solitaire_result.level_completed) {
        EndTutorialWithNewDeal();
        Run(hooks.network_activity_once);
        return;
    }
    MyAudioHelper::PlaySound(MySpiderHelper::kVictorySound);
    auto* box = MySceneManager::GetDefault()->Popup<MessageScene>(
        MySpiderHelper::kTutorialCompletedScene, &SceneEffects::ScaleFadeInEffect, nullptr, nullptr,
        MySceneManager::kGrayColor);
    if (box) {
        auto texts = Halcyra::Localization::LocalizationHelper::Get("normal_regions");
        box->StartMessage(texts->GetString("play_tutorial_completed_title", ""),
                          texts->GetString("play_tutorial_completed_message", ""),
                          texts->GetString("button_ok", ""), [](bool) {
                              // The box is closed before the deal, because the launcher replaces
                              // the scenes on the default stack. The answer's bool is ignored:
                              // either value leads to the new deal.
                              MySceneManager::GetDefault()->Close(&SceneEffects::ScaleFadeOutEffect,
                                                                  nullptr, nullptr,
                                                                  MySceneManager::kGrayColor);
                              EndTutorialWithNewDeal();
                          });
    } else {
        // Logged by the stack; the player is not left on a finished board.
        EndTutorialWithNewDeal();
    }
    // With the box open this runs while the player is still reading it, before the next deal. On
    // the losing path above, the same hook runs after the deal.
    Run(hooks.network_activity_once);
}

}  // namespace

MySpiderHelper::Hooks& MySpiderHelper::hooks() {
    static Hooks hooks;
    return hooks;
}

// Replacing the launcher drops this class's share of the old one. PlayLauncher hands out a plain
// non-owning pointer, so fetch it anew for each use rather than keeping it across a call to this
// method.
void MySpiderHelper::SetPlayLauncher(std::shared_ptr<SpiderPlayLauncher> launcher) {
    Launcher() = std::move(launcher);
}

SpiderPlayLauncher* MySpiderHelper::PlayLauncher() {
    return Launcher().get();
}

void MySpiderHelper::PlaySolitaireWithRecover() {
    GameData& data = GameData::Get();
    if (data.string_play_data.empty()) {
        PlayNormalSoltaireLevel();
        return;
    }
    std::optional<SolitaireStart> saved = SolitaireStart::FromSavedGame(data.string_play_data);
    if (!saved) {
        // Logged by the check; the broken text is not kept to fail again.
        data.string_play_data.clear();
        PlayNormalSoltaireLevel();
        return;
    }
    // A resumed game goes directly to the overload that takes a record, which skips the creation
    // events, hooks and statistics of a new deal.
    PlayNormalSoltaireLevel(std::move(*saved));
}

void MySpiderHelper::PlayNormalSoltaireLevel() {
    const Hooks& h = hooks();
    FirebaseHelper::LogEvent("play_spider");
    Run(h.mission_level_create);
    Run(h.achievement_level_create);
    GameData& data = GameData::Get();
    // Out-of-range values are reset to 1, not clamped to the nearest bound: 0 and 5 both become 1,
    // while 4 stays. This precedes the deal so that it is made with a valid setting in the player
    // data.
    if (data.suit_number < 1 || data.suit_number > 4) data.suit_number = 1;
    SolitaireStart record = LevelRecords::RandomSolitaireStart();
    // The snapshot is taken while the deal is untouched, before the record is handed on. The
    // replay callback rebuilds the game from it through ReplayStart().
    record.RecordWithReplayStart();
    StatisticsHelper::LevelCreate(false, record);
    if (record.play_level > 0) FirebaseHelper::LogEvent("level_vip_create", record.play_level);
    PlayNormalSoltaireLevel(std::move(record));
}

// Common path for new, resumed and replayed games. The game type is set before the launcher check,
// so it reads Random_Game even when no launcher is set and the method returns without a screen.
void MySpiderHelper::PlayNormalSoltaireLevel(SolitaireStart solitaire_start) {
    GameData::Get().gameType = GameType::Random_Game;
    OrientationHelper::ShowBanner();
    SpiderPlayLauncher* launcher = PlayLauncher();
    if (!launcher) {
        engine::Log::Error("MySpiderHelper: no play screen to launch the game on");
        return;
    }
    // Shared ownership keeps the record alive for as long as any callback exists, well past the
    // end of this method. Start, replay and end must see the same object, as the start callback
    // changes it.
    auto launch = std::make_shared<RandomLaunch>();
    launch->solitaire_start = std::move(solitaire_start);
    // The null second argument is the ready callback, which only the tutorial uses. Replay calls
    // this method again with a record derived from the old one, so the replayed game gets its own
    // RandomLaunch.
    BaseScene* play_scene = launcher->StartPlay(
        launch->solitaire_start, nullptr, [launch] { OnRandomStart(*launch); },
        [launch] { PlayNormalSoltaireLevel(launch->solitaire_start.ReplayStart()); },
        [launch](SolitaireBoard* board, const SolitaireResult& result) {
            OnRandomGameEnd(*launch, board, result);
        });
    // Released after StartPlay, so assets the new screen already holds stay loaded; releasing
    // first could free ones that both screens use and force a reload.
    ReleaseUnusedAssets();
    BindQueueNextFrame(play_scene);
}

// Columns {}, {}, {5} pass because one card is enough, while {}, {} is refused. A record that
// failed the check short-circuits to false before its columns are touched, so both failures share
// the error below.
std::optional<SolitaireStart> MySpiderHelper::TutorialFromText(std::string_view text) {
    std::optional<SolitaireStart> record = SolitaireStart::FromSavedGame(text);
    // The check accepts a table without cards; such a game could not be played.
    const bool has_cards =
        record && std::any_of(record->normal_pokers.begin(), record->normal_pokers.end(),
                              [](const std::vector<int>& column) { return !column.empty(); });
    if (!has_cards) {
        engine::Log::Error(std::string("MySpiderHelper: \"") + kTutorialFile +
                           "\" is not a game that can start; a random deal starts instead");
        return std::nullopt;
    }
    return record;
}

void MySpiderHelper::BuildPostGameChain(const SolitaireResult& solitaire_result) {
    const Hooks& h = hooks();
    // Clearing comes first so that steps left over from an earlier chain cannot mix with this one.
    // The streak hook must follow it, since a step it appended beforehand would be wiped.
    MyStackHelper::ClearStack();
    Run(h.daily_streak_level_completed);
    // Steps run in the order they are appended, so the order of these calls is the order the
    // player sees. The result is captured by value because the step can run after this method
    // returns.
    MyStackHelper::AppendStack([solitaire_result] { return LevelCompletedStep(solitaire_result); });
    Run(h.open_daily_streak);
    ApplicationVersionHelper::OpenApplicationVersion(true);
    // Tested before appending, so that an unset hook does not put an empty function in the queue.
    if (h.rate_application) MyStackHelper::AppendStack(h.rate_application);
    Run(h.open_monthly_activity);
    Run(h.open_next_monthly_activity);
    MyStackHelper::AppendStack([] {
        PlayNormalSoltaireLevel();
        return true;
    });
    // Draining starts once the whole chain is queued. If the result screen opens, the pass stops
    // there and the later steps, the new deal among them, wait for a further drain.
    MyStackHelper::UpdateStack();
    Run(h.network_activity_once);
}

// Logged values are 2 for "play_level", 1 for "tutorial_skip" and 0 for the full tutorial. A
// missing or unknown style matches neither name and gets the full tutorial. Skipping still plays
// the tutorial deal; it leaves out the how-to-play pages.
void MySpiderHelper::PlaySolitaireWithInstall() {
    const std::string style = FirebaseHelper::GetStringValue(kTutorialStyleKey).value_or("");
    if (style == "play_level") {
        FirebaseHelper::LogEvent(kTutorialStyleKey, 2);
        GameData::Get().return_player = false;
        PlayNormalSoltaireLevel();
        return;
    }
    const bool skip = style == "tutorial_skip";
    FirebaseHelper::LogEvent(kTutorialStyleKey, skip ? 1 : 0);
    PlaySolitaireTutorial(skip);
}

void MySpiderHelper::PlaySolitaireTutorial(bool tutorial_skip) {
    GameData::Get().gameType = GameType::Tutorial_Game;
    OrientationHelper::OrientationDisable(OrientationHelper::kPlayTutorial);
    FirebaseHelper::LogEvent("play_tutorial");
    std::optional<SolitaireStart> record = ReadTutorial();
    SpiderPlayLauncher* launcher = PlayLauncher();
    // The lock is already taken at this point, so the fallback goes through EndTutorialWithNewDeal
    // to release it. OnTutorialEnd will not run on this path, hence return_player is cleared here.
    if (!record || !launcher) {
        if (!launcher) engine::Log::Error("MySpiderHelper: no play screen for the tutorial");
        GameData::Get().return_player = false;
        EndTutorialWithNewDeal();
        return;
    }
    // Has to be set before the record is moved into StartPlay. TelemetryWanted refuses records
    // that carry this mark.
    record->level_tutorial = true;
    auto ready = [tutorial_skip] {
        if (tutorial_skip) return;
        FirebaseHelper::LogEvent("tutorial_start");
        if (const auto& pages = hooks().open_tutorial_pages) {
            pages([] { FirebaseHelper::LogEvent("tutorial_close"); });
        }
    };
    // Start and replay callbacks are null, so the tutorial triggers none of the random game's
    // start hooks or statistics and offers no replay from here. The end callback needs just the
    // result, so no shared launch record is kept.
    BaseScene* play_scene = launcher->StartPlay(
        std::move(*record), ready, nullptr, nullptr,
        [](SolitaireBoard*, const SolitaireResult& result) { OnTutorialEnd(result); });
    BindQueueNextFrame(play_scene);
    ReleaseUnusedAssets();
}

void MySpiderHelper::LevelStart(const SolitaireStart& solitaire_start) {
    if (!TelemetryWanted(solitaire_start)) return;
    Upload(LevelStartRow(solitaire_start, NowTicks(), engine::Device::UniqueIdentifier()));
}

void MySpiderHelper::LevelCompleted(const SolitaireStart& solitaire_start,
                                    const SolitaireResult& solitaire_result) {
    if (!TelemetryWanted(solitaire_start)) return;
    Upload(LevelCompletedRow(solitaire_start, solitaire_result, NowTicks(),
                             engine::Device::UniqueIdentifier()));
}

// Time and device are parameters, so equal inputs give an equal row. Deck 3, 0, 12 with two suits
// at ticks 100 on "abc" gives
// {"PartitionKey":"100_abc","RowKey":"abc","play_level":"3,0,12","suit_number":2}.
std::string MySpiderHelper::LevelStartRow(const SolitaireStart& solitaire_start, std::int64_t ticks,
                                          std::string_view device_id) {
    Json row = RowHead(solitaire_start, ticks, device_id);
    row["suit_number"] = solitaire_start.suit_number;
    return Dump(row);
}

std::string MySpiderHelper::LevelCompletedRow(const SolitaireStart& solitaire_start,
                                              const SolitaireResult& solitaire_result,
                                              std::int64_t ticks, std::string_view device_id) {
    // Help counters come from the record and the outcome from the result, so the caller must pass
    // the record as played, not as launched, for the counters to be current.
    Json row = RowHead(solitaire_start, ticks, device_id);
    row["hint_number"] = solitaire_start.hint_number;
    row["magic_number"] = solitaire_start.magic_number;
    row["suit_number"] = solitaire_start.suit_number;
    row["undo_number"] = solitaire_start.undo_number;
    row["play_second"] = solitaire_result.play_second;
    row["play_moves"] = solitaire_result.play_moves;
    row["play_score"] = solitaire_result.play_score;
    row["level_completed"] = solitaire_result.level_completed;
    return Dump(row);
}

void MySpiderHelper::ResetForTests() {
    // Pointers obtained earlier from PlayLauncher dangle if this was the last owner. The hooks
    // object is overwritten in place, so references to it stay valid and see the hooks unset.
    Launcher().reset();
    hooks() = Hooks();
}
