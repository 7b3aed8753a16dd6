/*
 * Runs the boot and short-restart sequences and decides how the player enters the game, looking up
 * its outside steps in one process-wide hook table. Both sequences lead to JoinPlayScene(action),
 * which fills the loading bar if a hook does so and then calls EnterGame. EnterGame branches on
 * the saved GameData: a returning player goes on to JoinPlayScene(), which picks a launcher by
 * game type, and a new player goes to the install hook. An empty hook is passed over, so a sparse
 * table still reaches the end.
 */
#include "progression/startup/my_game_helper.h"

#include <optional>
#include <string>
#include <utility>

#include "cardtable/records/game_data.h"
#include "engine/app/time.h"
#include "progression/startup/startup_steps.h"

using startup_steps::Await;
using startup_steps::LoadBundle;
using startup_steps::Run;

namespace {

// A function-local static is built on first use, so static initialization order does not matter.
// Empty means that no table has been set yet.
std::optional<StartupHooks>& Table() {
    static std::optional<StartupHooks> table;
    return table;
}

// After the loading bar has ended (boot and short restart alike).
void EnterGame(std::function<void()> action) {
    StartupHooks& hooks = MyGameHelper::Hooks();
    if (action) action();
    Run(hooks.start_repair);
    Run(hooks.start_with_game_control);
    GameData& data = GameData::Get();
    // The flag is raised here but not cleared: a record with play_number 0 and return_player
    // already true still takes the returning branch.
    if (data.play_number > 0) data.return_player = true;
    if (data.return_player) {
        MyGameHelper::JoinPlayScene();
        Run(hooks.close_loading);
        Run(hooks.normal_network_activity);
        Run(hooks.append_daily_streak);
        Run(hooks.append_version_prompt);
        Run(hooks.append_monthly_intro);
        Run(hooks.append_deep_link);
        Run(hooks.open_next_monthly_activity);
    } else {
        Run(hooks.show_banner);
        if (hooks.play_background_visible) hooks.play_background_visible(true);
        Run(hooks.play_with_install);
        Run(hooks.close_loading);
    }
    // On the returning path JoinPlayScene() has flushed once already; this flush covers what the
    // hooks after it changed.
    Run(hooks.flush_record);
}

}  // namespace

namespace startup_steps {

void Run(const StartupHooks::Call& call) {
    if (call) call();
}

engine::Routine Await(StartupHooks::Awaited StartupHooks::*member) {
    // The copy lives in the coroutine frame, so the callable and its captures outlast the wait
    // even if SetHooks replaces the table meanwhile.
    const StartupHooks::Awaited step = MyGameHelper::Hooks().*member;
    if (!step) co_return;
    co_await step();
}

engine::Routine LoadBundle(const char* bundle) {
    const std::string name = bundle;
    const auto load = MyGameHelper::Hooks().loading_bundle;
    if (!load) co_return;
    co_await load(name);
}

}  // namespace startup_steps

StartupHooks& MyGameHelper::Hooks() {
    // Defaults come in only while no table is set; a table given to SetHooks is used as it is, and
    // its empty entries stay empty.
    if (!Table()) Table() = DefaultStartupHooks();
    return *Table();
}

void MyGameHelper::SetHooks(StartupHooks hooks) {
    Table() = std::move(hooks);
}

engine::Routine MyGameHelper::ApplicationStartWithInitSDK(std::function<void()> action) {
    {
        StartupHooks& hooks = Hooks();
        Run(hooks.remove_notifications);
        Run(hooks.firebase_initialized);
        Run(hooks.overlay_canvas);
        const int refresh = hooks.display_refresh_rate ? hooks.display_refresh_rate() : 0;
        // A missing hook, 0 or a negative rate counts as 60. The test is strict: 50 Hz gives 30
        // frames per second, while 60 Hz gives 120.
        const int hz = refresh > 0 ? refresh : kHighRefreshRate;
        engine::Time::SetTargetFrameRate(hz < kHighRefreshRate ? kLowFrameRate : kHighFrameRate);
        Run(hooks.keep_screen_awake);
        Run(hooks.single_touch);
        Run(hooks.clear_popup_queue);
        Run(hooks.clear_default_stack);
        Run(hooks.open_loading);
    }
    // The table is read again after every wait: a step may have replaced it.
    co_await Await(&StartupHooks::platform_string_start);
    co_await Await(&StartupHooks::google_ad_start);
    co_await engine::WaitForSeconds(kAfterAdSdkSeconds);
    // Not awaited: the steps below go on while the ad is requested, and wait_for_start_ad is where
    // the boot waits for it.
    if (Hooks().request_start_ad) {
        Hooks().request_start_ad([] { Run(MyGameHelper::Hooks().show_loading_ad_panel); });
    }
    co_await LoadBundle("common.assetbundle");
    co_await LoadBundle("config.assetbundle");
    co_await Await(&StartupHooks::special_device_start);
    co_await Await(&StartupHooks::game_center_start);
    co_await Await(&StartupHooks::achievement_start);
    co_await Await(&StartupHooks::platform_start);
    co_await Await(&StartupHooks::audio_start);
    co_await engine::WaitForSeconds(kAfterAudioSeconds);
    co_await Await(&StartupHooks::solution_start);
    co_await Await(&StartupHooks::monthly_start);
    co_await Await(&StartupHooks::level_beat_start);
    co_await Await(&StartupHooks::deep_link_start);
    co_await Await(&StartupHooks::theme_start);
    co_await Await(&StartupHooks::mission_start);
    co_await Await(&StartupHooks::game_center_download);
    co_await Await(&StartupHooks::wait_for_start_ad);
    Run(Hooks().new_daily);
    // The continuation owns the action, because the ad hook may call it after this coroutine has
    // ended.
    std::function<void()> continuation = [action = std::move(action)] {
        MyGameHelper::JoinPlayScene(action);
    };
    if (Hooks().show_start_ad) {
        Hooks().show_start_ad(std::move(continuation));
    } else {
        continuation();
    }
}

void MyGameHelper::JoinPlayScene(std::function<void()> action) {
    std::function<void()> enter = [action = std::move(action)] { EnterGame(action); };
    if (Hooks().finish_loading) {
        Hooks().finish_loading(std::move(enter));
    } else {
        enter();
    }
}

void MyGameHelper::JoinPlayScene() {
    StartupHooks& hooks = Hooks();
    Run(hooks.show_banner);
    if (hooks.play_background_visible) hooks.play_background_visible(true);
    GameData& data = GameData::Get();
    // Without play data there is nothing to resume, so a Daily_Challenges record with an empty
    // string falls to None and takes the random launcher.
    if (data.string_play_data.empty()) data.gameType = GameType::None;
    switch (data.gameType) {
        case GameType::None:
        case GameType::Random_Game: Run(hooks.play_random_with_recover); break;
        case GameType::Daily_Challenges: Run(hooks.play_challenges_with_recover); break;
        case GameType::Monthly_Game: Run(hooks.play_monthly_with_recover); break;
        default:
            // A type no launcher resumes: its save cannot be entered again,
            // so it is set aside in the store (never erased) and a new
            // random game is dealt.
            data.SetAsideSavedGame("game type " + std::to_string(static_cast<int>(data.gameType)) +
                                   " is not resumed");
            Run(hooks.play_random_with_recover);
            break;
    }
    Run(hooks.flush_record);
}

engine::Routine MyGameHelper::ApplicationStart() {
    Run(Hooks().open_loading);
    co_await Await(&StartupHooks::theme_start);
    // The nullptr selects the overload that takes an action. The one without arguments would skip
    // the loading bar and EnterGame.
    JoinPlayScene(nullptr);
}
