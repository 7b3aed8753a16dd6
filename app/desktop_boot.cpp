#include "app/desktop_boot.h"

#include <array>
#include <string>

#include "app/board_wiring.h"
#include "app/desktop_ads.h"
#include "app/scripted_play.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/levels/level_records.h"
#include "cardtable/playaids/auto_hint_system.h"
#include "cardtable/playaids/goal_system.h"
#include "cardtable/playaids/hint_system.h"
#include "cardtable/playaids/resurrection_system.h"
#include "cardtable/records/game_data.h"
#include "cardtable/records/solitaire_start.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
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
#include "screens/themes/theme_helper.h"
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

// Ten columns 168.75 units apart span 1687.5 board units; the board is
// scaled to the design width.
constexpr float kBoardScale = 1080.0f / 1687.5f;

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
    if (scripted_) scripted_->Frame(board_.Get());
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

    engine::Object* canvas = engine::Object::Create("play_canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::CanvasScaler>();
    canvas->AddComponent<engine::GraphicRaycaster>();
    ThemeHelper::RegisterPokerRoot(canvas);

    canvas_ = canvas->GetHandle();
    StartGame(GameToPlay());
}

void DesktopBoot::StartGame(SolitaireStart record) {
    engine::Object* canvas = canvas_.Get();
    if (!canvas) return;
    if (SolitaireBoard* old = board_.Get()) engine::Object::Destroy(old->GetObject());
    engine::Object* board_object = engine::Object::Create("board", canvas);
    board_object->Rect().StretchToParent();
    board_object->Rect().SetLocalScale({kBoardScale, kBoardScale, 1});
    // The board finds its services on its own object when it starts.
    board_object->AddComponent<HintSystem>();
    board_object->AddComponent<AutoHintSystem>();
    board_object->AddComponent<GoalSystem>();
    board_object->AddComponent<ResurrectionSystem>();
    auto* board = board_object->AddComponent<SolitaireBoard>();
    ConnectBoard(*board);
    board->seams.schedule_cloud_upload = [] { GameCenterHelper::SaveGameDataWithEnumerator(); };
    const int suit_number = record.suit_number;
    board->level_start_event.AddListener([suit_number] {
        SolitaireStart counted;
        counted.suit_number = suit_number;
        StatisticsHelper::LevelStart(false, counted);
    });
    board->level_result_event.AddListener([this](const SolitaireResult& result) {
        if (result.level_completed) {
            ShowLevelCompleted(result);
        } else {
            StartRoutine(NextGameRunning());
        }
    });
    OrientationHelper::ShowBanner();
    ThemeHelper::InstallWinAnimation(*board);
    board_ = engine::Handle<SolitaireBoard>(board);
    board->StartRoutine(board->StartBoard(nullptr, std::move(record)));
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
    if (SolitaireBoard* board = board_.Get()) board->SaveBoard();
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
