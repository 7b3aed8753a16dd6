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
#include "progression/modes/my_spider_helper.h"
#include "progression/modes/play_scene_launcher.h"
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

// The first game of this run: a fresh install gets the tutorial (by the
// remote "tutorial_style"); a game left in the tutorial is not resumed;
// everything else resumes the saved random game or deals a new one.
void LaunchGame() {
    GameData& data = GameData::Get();
    if (data.gameType == GameType::Tutorial_Game) {
        data.string_play_data.clear();
        MySpiderHelper::PlayNormalSoltaireLevel();
        return;
    }
    if (data.play_number == 0 && data.string_play_data.empty() && data.gameType == GameType::None) {
        MySpiderHelper::PlaySolitaireWithInstall();
        return;
    }
    MySpiderHelper::PlaySolitaireWithRecover();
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
    if (scripted_) scripted_->Frame(Board());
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
    LaunchGame();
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
    MySpiderHelper::SetPlayLauncher(std::make_shared<PlaySceneLauncher>());
    LaunchGame();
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

SolitaireBoard* DesktopBoot::Board() const {
    using Halcyra::ScenesManager::MySceneManager;
    for (auto* scene : MySceneManager::GetDefault()->GetScenes()) {
        if (auto* play = dynamic_cast<PlayScene*>(scene)) return play->Board();
    }
    return nullptr;
}

void DesktopBoot::SaveAll() {
    if (SolitaireBoard* board = Board()) board->SaveBoard();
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
