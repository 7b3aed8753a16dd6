#include "progression/startup/startup_wiring.h"

#include <functional>
#include <memory>
#include <string>

#include "cardtable/controller/solitaire_board.h"
#include "engine/base/log.h"
#include "framework/core/program.h"
#include "progression/modes/my_spider_helper.h"
#include "progression/modes/play_scene_launcher.h"
#include "progression/startup/my_game_helper.h"
#include "progression/startup/solitaire_app.h"
#include "progression/startup/solitaire_splash.h"
#include "screens/layout/orientation_helper.h"
#include "screens/play/play_components.h"
#include "screens/play/play_scene.h"
#include "screens/themes/theme_helper.h"
#include "services/ads/google_ad_helper.h"
#include "services/ads/my_ad_helper.h"
#include "services/bundles/assetbundle_helper.h"
#include "services/gameservices/game_center_helper.h"

namespace {

// What the play screen reaches in other areas; the sheets and the puzzle
// are not in this build yet and answer with a logged line.
void ConnectPlayScreen() {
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

// Until the daily challenges and the monthly event can resume their own
// games, their saved game is played on as a random game: the cards, score,
// moves and undo history come back instead of being dealt over.
void ResumeAsRandomGame(const char* mode) {
    engine::Log::Info(std::string(mode) +
                      " are not in this build; the saved game goes on as a random game");
    MySpiderHelper::PlaySolitaireWithRecover();
}

}  // namespace

void ConnectStartup() {
    SolitaireSplash::RegisterComponents();
    SolitaireApp::RegisterComponents();
    RegisterPlayComponents();
    // The table background, card back and faces are the theme's.
    ThemeHelper::InstallPokerArt();
    ConnectPlayScreen();
    MySpiderHelper::SetPlayLauncher(std::make_shared<PlaySceneLauncher>());
    OrientationHelper::SetJoinPlayScene([] { MyGameHelper::JoinPlayScene(); });
    GameCenterHelper::SetShortRestart([] { return MyGameHelper::ApplicationStart(); });

    StartupHooks& hooks = MyGameHelper::Hooks();
    hooks.play_challenges_with_recover = [] { ResumeAsRandomGame("Daily challenges"); };
    hooks.play_monthly_with_recover = [] { ResumeAsRandomGame("Monthly events"); };
    // Changed bundles are fetched while play goes on; the next load of a
    // bundle picks up its new copy. The rest of the refresh (links, themes,
    // the monthly event) joins it once those refreshes exist.
    hooks.normal_network_activity = [] {
        Halcyra::Program::Get()->StartRoutine(AssetbundleHelper::DownloadAssetbundles());
    };
}
