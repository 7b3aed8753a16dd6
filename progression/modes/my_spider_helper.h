#pragma once
// MySpiderHelper: the two game modes that are not events, the random game
// and the install tutorial.
//
// A random game is a new deal, a resumed saved game or a replay of the same
// deal. Each opens a new play screen through the launcher (which replaces
// the default stack's scenes), frees the assets nothing holds any more and
// binds the popup queue to the new screen on the next frame. The callbacks:
//
//   creation  (new deals only) "play_spider", missions, achievements, the
//             deal, its replay snapshot, the statistics' LevelCreate,
//             "level_vip_create" for a fixed level
//   start     missions, achievements, "level_vip_start", "start_suit", the
//             statistics' LevelStart, the start telemetry row
//   replay    the same deal from its snapshot; no creation calls, so
//             play_number stays and a game already started stays started
//             (no second start event, no second start row)
//   won       achievements, the win telemetry row, "level_vip_completed",
//             missions, the statistics' LevelCompleted (new-best flags),
//             then the interstitial, whose continuation builds the
//             post-game chain in the popup queue:
//               clear; streak reward step; level-completed step; streak
//               start step; update prompt; rate step; event intro step;
//               (the monthly refresh, not a step); new-deal step; one drain
//               pass, then the one-time content refresh
//             The level-completed step stops the drain; closing the screen
//             uploads the player record, frees assets, counts the day, and
//             the play screen shown again drains on to the next deal.
//   not won   the resurrection offer; a granted magic runs on the board,
//             a refusal leaves the unfinished game on the table
//
// The tutorial (a new player's first game, chosen by the remote string
// "tutorial_style") takes the orientation lock "play_tutorial", plays the
// authored deal "play_tutorial.json" and ends, won or not, with
// "completed_tutorial" and a new random deal; a win first plays "victory"
// and shows the completion box, whose answer releases the lock and deals.
// A tutorial file that fails the saved-game check is logged and a random
// deal starts instead.
//
// Telemetry: with the remote int "level_upload" above 0 and a dealt deck in
// the record, one compact JSON row per moment goes to the backend table
// "VelmoraLevels"; nothing waits for it and its outcome is ignored. The
// tutorial and the event modes send none.
//
// The parts of the game that are not built into this layer yet (missions,
// achievements, streak, rate prompt, monthly event, content refresh,
// how-to-play pages) are reached through Hooks; each unset hook does
// nothing, so the chains keep their order whichever of them are wired.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cardtable/records/game_type.h"
#include "cardtable/records/solitaire_result.h"
#include "cardtable/records/solitaire_start.h"
#include "progression/modes/spider_play_launcher.h"
#include "progression/popups/my_stack_helper.h"

class MySpiderHelper {
public:
    using StackMethod = MyStackHelper::StackMethod;

    static constexpr const char* kTutorialFile = "play_tutorial.json";
    static constexpr const char* kTutorialScene = "tutorial_scene.prefab";
    static constexpr const char* kTutorialCompletedScene = "play_tutorial_completed.prefab";
    static constexpr const char* kTutorialStyleKey = "tutorial_style";
    static constexpr const char* kLevelUploadKey = "level_upload";
    static constexpr const char* kVictorySound = "victory";

    struct Hooks {
        // Missions.
        std::function<void()> mission_level_create;
        std::function<void()> mission_level_start;
        std::function<void(const SolitaireStart&, const SolitaireResult&)>
            mission_update_with_win_level;
        // Achievements.
        std::function<void()> achievement_level_create;
        std::function<void()> achievement_level_start;
        std::function<void(GameType, const SolitaireStart&, const SolitaireResult&)>
            achievement_level_completed;
        // In place of the interstitial between games (MyAdHelper); `then`
        // runs once it is over.
        std::function<void(std::function<void()> then)> show_interstitial;
        // Post-game chain pieces; the streak and event ones append their own
        // steps when due.
        std::function<void()> daily_streak_level_completed;
        std::function<void()> open_daily_streak;
        StackMethod rate_application;  // appended as a step when set
        std::function<void()> open_monthly_activity;
        std::function<void()> open_next_monthly_activity;
        std::function<void()> network_activity_once;
        // The how-to-play pages over the tutorial; `on_close` when they close.
        std::function<void(std::function<void()> on_close)> open_tutorial_pages;
        // Where telemetry rows go; unset, AzureStorageHelper::UploadToAzure
        // with no callback.
        std::function<void(std::string_view table, const std::vector<std::string>& rows)>
            upload_rows;
    };

    static Hooks& hooks();
    // The play screen; unset, no game can start (logged).
    static void SetPlayLauncher(std::shared_ptr<SpiderPlayLauncher> launcher);
    static SpiderPlayLauncher* PlayLauncher();

    // Resumes the saved random game; a new deal when there is none or it
    // fails the saved-game check (then it is dropped from the player record).
    static void PlaySolitaireWithRecover();
    static void PlayNormalSoltaireLevel();
    static void PlayNormalSoltaireLevel(SolitaireStart solitaire_start);
    static void PlaySolitaireWithInstall();
    static void PlaySolitaireTutorial(bool tutorial_skip);

    static void LevelStart(const SolitaireStart& solitaire_start);
    static void LevelCompleted(const SolitaireStart& solitaire_start,
                               const SolitaireResult& solitaire_result);

    // The telemetry rows for a moment of `ticks` on the device `device_id`.
    static std::string LevelStartRow(const SolitaireStart& solitaire_start, std::int64_t ticks,
                                     std::string_view device_id);
    static std::string LevelCompletedRow(const SolitaireStart& solitaire_start,
                                         const SolitaireResult& solitaire_result,
                                         std::int64_t ticks, std::string_view device_id);

    // The tutorial deal from the text of kTutorialFile: through the
    // saved-game check, with at least one card on the table; nothing
    // (logged) otherwise.
    static std::optional<SolitaireStart> TutorialFromText(std::string_view text);

    // The post-game chain of a won random game (after the interstitial).
    static void BuildPostGameChain(const SolitaireResult& solitaire_result);

    // No launcher, no hooks.
    static void ResetForTests();
};
