/*
 * Connects the start-up sequence's hooks to the real helpers and services. The hooks are callables
 * that run later, when the holder of the table calls them, so filling the table starts none of
 * this work. The loading hooks share one handle to the loading screen, set when it opens and
 * emptied when it closes, and they cope with there being no screen. Several other hooks only
 * append popup-queue steps, which wait for a later queue pass.
 */
#include <string>

#include "cardtable/levels/level_records.h"
#include "cardtable/records/game_data.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/device/device.h"
#include "framework/assets/platform_helper.h"
#include "framework/dialogs/loading_scene.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/ui/template_instancer.h"
#include "framework/ui/ui_effect_helper.h"
#include "progression/modes/my_spider_helper.h"
#include "progression/popups/application_version_helper.h"
#include "progression/popups/deep_link_helper.h"
#include "progression/popups/my_stack_helper.h"
#include "progression/startup/my_notification_helper.h"
#include "progression/startup/solitaire_splash.h"
#include "progression/startup/startup_hooks.h"
#include "progression/statistics/level_beat_helper.h"
#include "progression/statistics/statistics_helper.h"
#include "screens/device/default_stack_view.h"
#include "screens/device/my_audio_helper.h"
#include "screens/device/platform_string_helper.h"
#include "screens/device/special_device_helper.h"
#include "screens/device/system_info_helper.h"
#include "screens/layout/orientation_helper.h"
#include "screens/themes/theme_helper.h"
#include "services/ads/google_ad_helper.h"
#include "services/ads/my_ad_helper.h"
#include "services/attribution/attribution_helper.h"
#include "services/bundles/assetbundle_helper.h"
#include "services/firebase/firebase_helper.h"
#include "services/gameservices/game_center_helper.h"

namespace {

using Halcyra::ScenesManager::MySceneManager;

// The loading screen the boot or the restart opened; the boot keeps it for
// its lifetime.
engine::Handle<LoadingScene>& Loading() {
    static engine::Handle<LoadingScene> loading;
    return loading;
}

void OpenLoading() {
    auto* loading =
        MySceneManager::GetFront()->Navigation<LoadingScene>("loading_scene", nullptr, nullptr);
    // Written even when the screen did not open, so a handle from an earlier start cannot be taken
    // for the current one.
    Loading() = loading ? loading->GetHandle<LoadingScene>() : engine::Handle<LoadingScene>();
    if (!loading) return;  // logged by the stack; start-up goes on without it
    loading->StartBundle();
    // The panel stays hidden until ShowLoadingAdPanel turns it on; a loading screen without a
    // panel is accepted.
    if (engine::Object* ad_panel = loading->AdPanel()) ad_panel->SetActive(false);
}

void ShowLoadingAdPanel() {
    if (LoadingScene* loading = Loading().Get()) {
        if (engine::Object* ad_panel = loading->AdPanel()) ad_panel->SetActive(true);
    }
}

// With a loading screen, the continuation is handed to it. Without one it runs at once, since
// start-up would otherwise wait for a call that nobody makes. An empty continuation is skipped in
// that second case.
void FinishLoading(std::function<void()> then) {
    if (LoadingScene* loading = Loading().Get()) {
        loading->StartLoading(std::move(then));
    } else if (then) {
        then();
    }
}

void CloseLoading() {
    if (LoadingScene* loading = Loading().Get()) {
        // Closed on the front stack, where OpenLoading put it, and by its pointer, so that this
        // scene is the one meant whatever else is on the stack.
        MySceneManager::GetFront()->Close(loading, nullptr, nullptr, nullptr);
    }
    // Emptied even when the screen was already gone, so a later FinishLoading goes straight to its
    // continuation.
    Loading().Reset();
}

void CreateAppObject() {
    engine::Object* app =
        Halcyra::UI::TemplateInstancer::Instantiate(SolitaireSplash::kAppTemplate);
    if (app) app->SetPersistent(true);
}

// When the top scene is the one bound by MyStackHelper::BanndingScene, this event starts the short
// input hold and then a queue pass if the scene is in its shown state. That gives steps queued in
// the meantime, such as a deep link, their turn. With no scene on the default stack nothing
// happens.
void RaiseAppActive() {
    if (auto* top = MySceneManager::GetDefault()->GetTopScene()) top->EventInvoke("AppActive");
}

}  // namespace

StartupHooks DefaultStartupHooks() {
    StartupHooks hooks;
    hooks.system_info_start = [] {
        // The view is handed over first, so it is already in place when StartInitialized runs.
        SystemInfoHelper::SetDefaultStack(MakeDefaultStackView());
        SystemInfoHelper::StartInitialized();
    };
    hooks.attribution_start = [] { services::AttributionHelper::Start(); };
    hooks.orientation_start = [] { return OrientationHelper::StartInitialized(); };
    hooks.assetbundle_start = [] { return AssetbundleHelper::StartInitialized(); };
    hooks.loading_bundle = [](std::string name) {
        return AssetbundleHelper::LoadingBundle(std::move(name));
    };
    hooks.decrypt_start = [] { return LevelRecords::DecryptStartInitialized(); };
    hooks.create_app_object = CreateAppObject;

    hooks.remove_notifications = [] { MyNotificationHelper::RemoveNotifications(); };
    hooks.firebase_initialized = [] { FirebaseHelper::Initialized(); };
    hooks.overlay_canvas = [] {
        Halcyra::UI::UIEffectHelper::Get(Halcyra::UI::UIEffectHelper::kTopOverlay);
    };
    hooks.display_refresh_rate = [] { return engine::Device::RefreshRate(); };
    hooks.keep_screen_awake = [] { engine::Device::SetKeepScreenAwake(true); };
    // Throws away queued steps and hold tokens, so it has to run before append_version_prompt and
    // append_deep_link, whose steps would be lost otherwise.
    hooks.clear_popup_queue = [] { MyStackHelper::ClearStack(); };
    // Acts on the default stack only; the loading screen is opened on the front stack.
    hooks.clear_default_stack = [] { MySceneManager::GetDefault()->Clear(nullptr); };

    hooks.open_loading = OpenLoading;
    hooks.show_loading_ad_panel = ShowLoadingAdPanel;
    hooks.finish_loading = FinishLoading;
    hooks.close_loading = CloseLoading;

    hooks.platform_string_start = [] { return PlatformStringHelper::StartInitialized(); };
    // The ads SDK and the ad service's seams are handed in by the app first.
    hooks.google_ad_start = [] { return GoogleAdHelper::StartInitialized(); };
    hooks.request_start_ad = [](std::function<void()> show_panel) {
        MyAdHelper::RequestStartAd(std::move(show_panel));
    };
    hooks.special_device_start = [] { return SpecialDeviceHelper::StartInitialized(); };
    hooks.game_center_start = [] { return GameCenterHelper::StartInitialized(); };
    hooks.platform_start = [] { return Halcyra::Platform::PlatformHelper::StartInitialized(); };
    hooks.audio_start = [] { return MyAudioHelper::StartInitialized(); };
    // The start level is asked for inside the lambda, so it is read when the hook runs and not
    // while the table is being filled, before firebase_initialized can have been called through
    // it.
    hooks.solution_start = [] {
        return LevelRecords::SolutionStartInitialized(
            FirebaseHelper::GetIntValue("vip_start_level"));
    };
    hooks.level_beat_start = [] { return LevelBeatHelper::StartInitialized(); };
    // Passes the routine on so that the caller can wait for it. This covers links that arrive
    // while the app runs; the link the app was launched with is left to append_deep_link.
    hooks.deep_link_start = [] { return DeepLinkHelper::StartInitialized(); };
    hooks.theme_start = [] { return ThemeHelper::StartInitialized(); };
    hooks.game_center_download = [] { return GameCenterHelper::StartDownload(); };
    hooks.wait_for_start_ad = [] { return MyAdHelper::WaitForStartAd(); };
    hooks.new_daily = [] { StatisticsHelper::NewDaily(); };
    hooks.show_start_ad = [](std::function<void()> continuation) {
        MyAdHelper::ShowStartAd(std::move(continuation));
    };

    hooks.start_repair = [] { StatisticsHelper::StartRepair(); };
    hooks.show_banner = [] { OrientationHelper::ShowBanner(); };
    hooks.play_background_visible = [](bool visible) {
        ThemeHelper::UpdatePlayBackgroundVisable(visible);
    };
    hooks.play_random_with_recover = [] { MySpiderHelper::PlaySolitaireWithRecover(); };
    hooks.play_with_install = [] { MySpiderHelper::PlaySolitaireWithInstall(); };
    // False marks a launch, where a newer version is offered even if the running one is still
    // supported. The queue keeps the order of appending, so whichever of this hook and the next is
    // called first has its step run first.
    hooks.append_version_prompt = [] { ApplicationVersionHelper::OpenApplicationVersion(false); };
    hooks.append_deep_link = [] { DeepLinkHelper::StartWithApplication(); };
    hooks.flush_record = [] { GameData::Get().FlushData(); };

    // Asked for again on each call, so no copy of the interval is kept here.
    hooks.open_ad_intervals = [] { return FirebaseHelper::GetFloatValue("openAdWithIntervals"); };
    hooks.show_app_open_ad = [] { MyAdHelper::ShowAppOpenAd(); };
    hooks.raise_app_active = RaiseAppActive;
    return hooks;
}
