#include "app/desktop_boot.h"

#include <array>
#include <functional>
#include <string>

#include "app/desktop_ads.h"
#include "app/scripted_play.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/levels/level_records.h"
#include "cardtable/records/game_data.h"
#include "cardtable/records/solitaire_start.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "framework/dialogs/loading_scene.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/scenes/scene_effect.h"
#include "progression/completed/level_completed_scene.h"
#include "progression/popups/application_version_helper.h"
#include "progression/popups/deep_link_helper.h"
#include "progression/popups/my_stack_helper.h"
#include "progression/statistics/level_beat_helper.h"
#include "progression/statistics/statistics_helper.h"
#include "screens/device/my_audio_helper.h"
#include "screens/device/platform_string_helper.h"
#include "screens/device/special_device_helper.h"
#include "screens/device/system_info_helper.h"
#include "screens/layout/orientation_helper.h"
#include "screens/play/play_components.h"
#include "screens/play/play_scene.h"
#include "screens/play/resurrection_scene.h"
#include "screens/themes/theme_helper.h"
#include "services/ads/google_ad_helper.h"
#include "services/ads/my_ad_helper.h"
#include "services/attribution/attribution_helper.h"
#include "services/bundles/assetbundle_helper.h"
#include "services/firebase/firebase_helper.h"
#include "services/gameservices/game_center_helper.h"
#include "services/gameservices/local_game_services.h"

namespace {

// Loaded in this order at start, each from its downloaded copy when it has
// one (see AssetbundleHelper); the theme bundles are ThemeHelper's.
constexpr std::array kStartBundles = {
    "local.assetbundle",
    "config.assetbundle",
    "play_shader.assetbundle",
    "common.assetbundle",
};

// Counts a new random game in the player record.
SolitaireStart NewRandomGame() {
    GameData& data = GameData::Get();
    if (data.suit_number < 1 || data.suit_number > 4) data.suit_number = 1;
    SolitaireStart start = LevelRecords::RandomSolitaireStart();
    StatisticsHelper::LevelCreate(false, start);
    data.gameType = GameType::Random_Game;
    return start;
}

// The resumed game when one is saved (the board checks it and deals anew
// when it fails), else a new deal.
SolitaireStart GameToPlay() {
    const GameData& data = GameData::Get();
    if (data.string_play_data.empty()) return NewRandomGame();
    return SolitaireBoard::SavedGameOrNewDeal(data.string_play_data);
}

// The short restart after the player took the cloud copy: the game in
// progress is rebuilt from the replaced record.
engine::Routine ShortRestartRunning(engine::Handle<DesktopBoot> boot) {
    co_await engine::NextFrame();
    if (DesktopBoot* running = boot.Get()) running->RestartFromRecord();
}

}  // namespace

DesktopBoot::DesktopBoot() = default;
DesktopBoot::~DesktopBoot() = default;

void DesktopBoot::PlayFromInput() {
    scripted_ = std::make_unique<ScriptedPlay>();
}

void DesktopBoot::Update() {
    PlayScene* scene = scene_.Get();
    if (scripted_) scripted_->Frame(scene ? scene->Board() : nullptr);
}

void DesktopBoot::Begin() {
    StartRoutine(Running());
}

engine::Routine DesktopBoot::Running() {
    GameCenterHelper::SetService(services::LocalGameServices::InDataFolder());
    const engine::Handle<DesktopBoot> self = GetHandle<DesktopBoot>();
    GameCenterHelper::SetShortRestart([self] { return ShortRestartRunning(self); });
    StartRoutine(GameCenterHelper::StartInitialized());
    SystemInfoHelper::StartInitialized();
    services::AttributionHelper::Start();
    co_await OrientationHelper::StartInitialized();
    co_await AssetbundleHelper::StartInitialized();
    for (const char* start_bundle : kStartBundles) {
        const std::string name = start_bundle;  // named: passed into a co_await
        co_await AssetbundleHelper::LoadingBundle(name);
        if (!AssetbundleHelper::IsAssetBundleInMemory(name)) {
            engine::Log::Error("The bundle '" + name +
                               "' could not be loaded; its content will be missing");
        }
    }
    ShowLoading();
    co_await LevelRecords::DecryptStartInitialized();
    FirebaseHelper::Initialized();
    co_await PlatformStringHelper::StartInitialized();
    // The loading screen's notice that an ad is coming (named: passed into a co_await).
    std::function<void()> show_ad_panel = [loading = loading_] {
        if (LoadingScene* scene = loading.Get()) {
            if (engine::Object* panel = scene->AdPanel()) panel->SetActive(true);
        }
    };
    co_await desktop_ads::StartAds(show_ad_panel);
    co_await SpecialDeviceHelper::StartInitialized();
    co_await MyAudioHelper::StartInitialized();
    co_await LevelRecords::SolutionStartInitialized(FirebaseHelper::GetIntValue("vip_start_level"));
    co_await DeepLinkHelper::StartInitialized();
    co_await LevelBeatHelper::StartInitialized();
    co_await ThemeHelper::StartInitialized();
    StatisticsHelper::StartRepair();
    StatisticsHelper::NewDaily();
    co_await MyAdHelper::WaitForStartAd();
    // The board comes up behind the start ad, when there is one.
    MyAdHelper::ShowStartAd(nullptr);
    BuildTable();
    // Changed bundles are fetched while play goes on; the next load of a
    // bundle picks up its new copy.
    StartRoutine(AssetbundleHelper::DownloadAssetbundles());
    StartRoutine(GameCenterHelper::StartDownload());
    FinishLoading();
}

void DesktopBoot::RestartFromRecord() {
    StatisticsHelper::StartRepair();  // the replaced record's win count
    StartGame(GameToPlay());
}

void DesktopBoot::ShowLoading() {
    using Halcyra::ScenesManager::MySceneManager;
    MyStackHelper::ClearStack();
    auto* loading =
        MySceneManager::GetFront()->Navigation<LoadingScene>("loading_scene", nullptr, nullptr);
    if (!loading) return;  // logged by the stack; the boot goes on without it
    loading->StartBundle();
    if (engine::Object* ad_panel = loading->AdPanel()) ad_panel->SetActive(false);
    loading_ = loading->GetHandle<LoadingScene>();
}

void DesktopBoot::FinishLoading() {
    using Halcyra::ScenesManager::MySceneManager;
    engine::Handle<LoadingScene> handle = loading_;
    auto enter = [handle] {
        if (LoadingScene* scene = handle.Get()) {
            MySceneManager::GetFront()->Close(scene, nullptr, nullptr, nullptr);
        }
        ApplicationVersionHelper::OpenApplicationVersion(false);
        DeepLinkHelper::StartWithApplication();
        MyStackHelper::UpdateStack();
    };
    LoadingScene* loading = handle.Get();
    if (loading) {
        loading->StartLoading(enter);
    } else {
        enter();
    }
}

void DesktopBoot::BuildTable() {
    // The table background, card back and faces are the theme's.
    ThemeHelper::InstallPokerArt();
    RegisterPlayComponents();
    WirePlaySeams();
    // A change of template family (the window turned wider than tall, or the
    // developer key) rebuilds the play screen from the saved game.
    const engine::Handle<DesktopBoot> self = GetHandle<DesktopBoot>();
    OrientationHelper::SetJoinPlayScene([self] {
        if (DesktopBoot* boot = self.Get()) {
            boot->SaveAll();
            boot->RestartFromRecord();
        }
    });
    StartGame(GameToPlay());
}

// What the play screen reaches in other areas; the sheets and the puzzle
// are not in this build yet and answer with a logged line.
void DesktopBoot::WirePlaySeams() {
    PlayScene::Seams& seams = PlayScene::seams();
    seams.show_reward_video = [](std::function<void(bool)> answer) {
        MyAdHelper::ShowRewardVideoWithLoading(std::move(answer));
    };
    seams.open_settings = [](PlayScene&, SolitaireBoard&, std::function<void()>) {
        engine::Log::Info("Settings sheet: not in this build");
        return false;
    };
    seams.open_pause = [](PlayScene&, SolitaireBoard&, std::function<void()>) {
        engine::Log::Info("Pause sheet: not in this build");
        return false;
    };
    seams.open_puzzle = [](PlayScene&) { engine::Log::Info("Monthly puzzle: not in this build"); };
    seams.play_background_visable = [](bool visable) {
        ThemeHelper::UpdatePlayBackgroundVisable(visable);
    };
    seams.destroy_banner = [] { GoogleAdHelper::DestroyBanner(); };
    seams.theme_table = true;
    seams.attach_board = [](SolitaireBoard& board) {
        ThemeHelper::RegisterPokerRoot(board.GetObject());
        ThemeHelper::InstallWinAnimation(board);
    };
}

void DesktopBoot::StartGame(SolitaireStart record) {
    using Halcyra::ScenesManager::MySceneManager;
    auto* scene =
        MySceneManager::GetDefault()->Navigation<PlayScene>(PlayScene::kTemplate, nullptr, nullptr);
    if (!scene) return;  // logged by the stack
    OrientationHelper::ShowBanner();
    const engine::Handle<DesktopBoot> self = GetHandle<DesktopBoot>();
    const int suit_number = record.suit_number;
    scene->StartPlay(
        std::move(record), nullptr,
        [suit_number] {
            SolitaireStart counted;
            counted.suit_number = suit_number;
            StatisticsHelper::LevelStart(false, counted);
        },
        nullptr,
        [self](SolitaireBoard* board, const SolitaireResult& result) {
            DesktopBoot* boot = self.Get();
            if (!boot) return;
            if (result.level_completed) {
                boot->ShowLevelCompleted(result);
            } else if (result.level_faild || !board) {
                boot->StartRoutine(boot->NextGameRunning());
            } else {
                boot->OfferMagic(*board);
            }
        });
    scene_ = scene->GetHandle<PlayScene>();
}

// A game with no move left: the magic is offered; a closed offer gives the
// board back (the play screen frees its hold when it shows again).
void DesktopBoot::OfferMagic(SolitaireBoard& board) {
    using Halcyra::ScenesManager::MySceneManager;
    using Halcyra::ScenesManager::SceneEffects;
    auto* popup = MySceneManager::GetDefault()->Popup<ResurrectionScene>(
        ResurrectionScene::kResurrectionTemplate, SceneEffects::ScaleFadeInEffect, nullptr, nullptr,
        MySceneManager::kGrayColor);
    if (!popup) {
        board.ReleaseResultHold();
        return;
    }
    const engine::Handle<SolitaireBoard> handle = board.GetHandle<SolitaireBoard>();
    popup->StartResurrection(&board, [handle](bool granted) {
        SolitaireBoard* still = handle.Get();
        if (granted && still) still->Resurrection();
    });
}

void DesktopBoot::ShowLevelCompleted(SolitaireResult result) {
    StatisticsHelper::LevelCompleted(false, SolitaireStart(), result);
    // The between-games interstitial comes first, behind its waiting popup.
    const engine::Handle<DesktopBoot> boot = GetHandle<DesktopBoot>();
    MyAdHelper::ShowInterstitialAdWithLoading([boot, result] {
        if (DesktopBoot* running = boot.Get()) running->OpenLevelCompleted(result);
    });
}

void DesktopBoot::OpenLevelCompleted(SolitaireResult result) {
    const engine::Handle<DesktopBoot> self = GetHandle<DesktopBoot>();
    auto* scene = LevelCompletedScene::Popup(LevelCompletedScene::kTemplate, GameType::Random_Game,
                                             result, [self](LevelCompletedScene* completed) {
                                                 using Halcyra::ScenesManager::MySceneManager;
                                                 using Halcyra::ScenesManager::SceneEffects;
                                                 GameCenterHelper::SaveGameData();
                                                 MySceneManager::GetDefault()->Close(
                                                     completed, &SceneEffects::ScaleFadeOutEffect,
                                                     nullptr, nullptr);
                                                 StatisticsHelper::NewDaily();
                                                 if (DesktopBoot* boot = self.Get())
                                                     boot->StartGame(NewRandomGame());
                                             });
    // Without the screen's template the game still goes on.
    if (!scene) StartRoutine(NextGameRunning());
}

engine::Routine DesktopBoot::NextGameRunning() {
    co_await engine::WaitForSeconds(3.0f);
    StartGame(NewRandomGame());
}

void DesktopBoot::SaveAll() {
    PlayScene* scene = scene_.Get();
    if (SolitaireBoard* board = scene ? scene->Board() : nullptr) board->SaveBoard();
    GameData::Get().FlushData();
    engine::Prefs().Checkpoint();
}

void DesktopBoot::OnApplicationPause(bool paused) {
    if (paused) {
        SaveAll();
        desktop_ads::WentToBackground();
    } else {
        desktop_ads::CameBack();
    }
}

void DesktopBoot::OnApplicationQuit() {
    SaveAll();
}
