#pragma once
// StartupHooks: every call the start-up makes into another helper, as one
// table of replaceable functions. The splash, the boot routine, the short
// restart, the resume by game type and the app object's lifecycle hooks run
// their steps through this table in a fixed order; what each step does
// belongs to its own helper.
//
// Why a table: several of those helpers (the play screen and its game modes,
// the ad layer, the theme catalogue, the daily missions, the monthly event)
// are wired in at start-up from higher up, and tests replace every entry
// with a recorder to pin the order. An empty entry is skipped: an empty
// awaited step counts as finished at once, an empty call does nothing.
// DefaultStartupHooks() fills the entries this layer can reach itself.
//
// Main thread only.
#include <functional>
#include <string>

#include "engine/routine/routine.h"

struct StartupHooks {
    using Call = std::function<void()>;
    using Awaited = std::function<engine::Routine()>;
    using Then = std::function<void(std::function<void()>)>;

    // --- the splash -------------------------------------------------------
    Call set_culture;           // "en-US" for numbers and dates
    Call system_info_start;     // SystemInfoHelper::StartInitialized
    Call attribution_start;     // install attribution; nothing waits for it
    Awaited orientation_start;  // OrientationHelper::StartInitialized (first record read)
    Awaited assetbundle_start;  // AssetbundleHelper::StartInitialized
    std::function<engine::Routine(std::string)> loading_bundle;  // AssetbundleHelper::LoadingBundle
    Awaited decrypt_start;                                       // the level-line key
    Call create_app_object;  // instantiates "SoliatireApp.prefab" (the splash's cached action)

    // --- the boot's first, unawaited step ---------------------------------
    Call remove_notifications;  // MyNotificationHelper::RemoveNotifications
    Call firebase_initialized;  // remote configuration, analytics, crash reports, push
    Call overlay_canvas;        // the top overlay canvas at sorting order 32767
    std::function<int()> display_refresh_rate;  // Hz; empty or 0 counts as 60
    Call keep_screen_awake;
    Call single_touch;
    Call clear_popup_queue;    // MyStackHelper::ClearStack
    Call clear_default_stack;  // the default scene stack, no effects

    // --- the loading screen ("loading_scene" on the front stack) ----------
    Call open_loading;           // opens it, starts its bar, hides its ad panel
    Call show_loading_ad_panel;  // the start ad is being fetched
    Then finish_loading;         // fills the bar, then runs the action (exactly once)
    Call close_loading;          // closes it, no effects

    // --- the boot's awaited steps, in their order -------------------------
    Awaited platform_string_start;  // ad-unit string table
    Awaited google_ad_start;        // ads SDK and consent; may wait without limit
    Then request_start_ad;          // MyAdHelper::RequestStartAd(show ad panel); not awaited
    Awaited special_device_start;
    Awaited game_center_start;  // sign-in, not awaited inside
    Awaited achievement_start;
    Awaited platform_start;  // store and support link table
    Awaited audio_start;     // sound keys
    Awaited solution_start;  // level lists (after the key)
    Awaited monthly_start;
    Awaited level_beat_start;
    Awaited deep_link_start;
    Awaited theme_start;  // also the short restart's one awaited step
    Awaited mission_start;
    Awaited game_center_download;  // starts the cloud read
    Awaited wait_for_start_ad;     // MyAdHelper::WaitForStartAd
    Call new_daily;                // StatisticsHelper::NewDaily
    Then show_start_ad;  // MyAdHelper::ShowStartAd(continuation): runs it when the ad closes, or at
                         // once

    // --- entering the game ------------------------------------------------
    Call start_repair;             // StatisticsHelper::StartRepair
    Call start_with_game_control;  // a monthly save that can no longer be played becomes random
    Call show_banner;              // OrientationHelper::ShowBanner
    std::function<void(bool)> play_background_visible;  // ThemeHelper::UpdatePlayBackgroundVisable
    Call play_random_with_recover;                      // MySpiderHelper::PlaySolitaireWithRecover
    Call play_challenges_with_recover;  // MyChallengesHelper::PlaySolitaireWithRecover
    Call play_monthly_with_recover;     // MonthlyActivityHelper::PlaySolitaireWithRecover
    Call play_with_install;             // MySpiderHelper::PlaySolitaireWithInstall
    Call normal_network_activity;       // background content refresh, on the app object
    // The returning player's popup-queue steps, appended in this order; each
    // helper appends its own step, which decides itself whether it is due.
    Call append_daily_streak;         // DailyStreakHelper::OpenDailyStreak
    Call append_version_prompt;       // ApplicationVersionHelper::OpenApplicationVersion(false)
    Call append_monthly_intro;        // MonthlyActivityHelper::OpenMonthlyActivity
    Call append_deep_link;            // DeepLinkHelper::StartWithApplication
    Call open_next_monthly_activity;  // monthly-event content refresh when none runs
    Call flush_record;  // GameData::FlushData, after every path that may have changed the record

    // --- the app object's return from the background ----------------------
    std::function<float()> open_ad_intervals;  // remote float "openAdWithIntervals"
    Call show_app_open_ad;                     // MyAdHelper::ShowAppOpenAd
    Call raise_app_active;                     // "AppActive" on the top scene of the default stack
};

// The entries this layer reaches on its own: every helper below it that
// exists (device tables, bundles, the level key and lists, the ad service,
// the themes, game services, statistics, level beat, deep link, update
// prompt), the loading screen, the popup queue, the record, the notification
// and the app template, the random game's launchers. ConnectStartup()
// (startup_wiring.h) fills play_challenges_with_recover,
// play_monthly_with_recover and normal_network_activity. Still empty:
// set_culture (the engine formats en-US already), single_touch (the engine
// folds input into one pointer), and the steps of helpers that do not exist
// yet: achievement_start, monthly_start, mission_start,
// start_with_game_control, append_daily_streak, append_monthly_intro and
// open_next_monthly_activity.
StartupHooks DefaultStartupHooks();
