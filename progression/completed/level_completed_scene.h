#pragma once
// LevelCompletedScene: the result screen after every won random game, daily
// challenge and monthly-event level.
//
// StartLevelCompleted pays the level reward (remote int "level_reward") and
// clears GameData::level_easy at once, then runs five routines side by side
// on the screen: the main reveal, the fireworks, the leaderboard report, the
// title animation and the level-beat figure. Timeline of the main reveal,
// from the start (a row the template lacks is skipped with its wait):
//
//   1.00 s   reward box scales up (0.25 s)
//   1.25 s   time row  "mm:ss" (minutes uncapped: 6005 s is "100:05")
//   1.50 s   moves row, plain digits
//   1.75 s   score row, grouped digits; the coin flight starts towards the
//            reward label
//   2.00 s   button
//   2.25 s   "+0" counts up to "+reward" over 1 s
//
// Each row's "record" mark shows the result's new-best flag. Fireworks: five
// effects "effect_firework_1..5.prefab" in random order at the five points
// "fireworks_point_1..5" in random order, each point jittered by up to half
// a scene unit (kSceneUnit) either way, 0.5 s apart from 0.5 s, drawn one
// layer below the screen and scaled to 0.6. The title: the family's
// "<family>_level_completed.prefab" under "title_background", playing "play"
// once, then "idle_henfu" looping. The level-beat box shows the figure for the
// play time and wobbles its icon; with no level-beat band it is hidden.
//
// Children it reads, below "main_canvas/root/": "default_layouts/play_time",
// ".../play_moves", ".../play_score" (each optional, with "label" and
// "record"), "reward_booster_coins" ("icon", "label"), "quit_game_button"
// ("label"), "level_beat_background" (optional; "label", "icon"),
// "title_background" (optional), "fireworks_point_1".."5".
//
// The screen never closes itself: the button runs the close action with the
// screen, and the caller closes it there.
#include <cstdint>
#include <functional>
#include <string_view>

#include "cardtable/records/game_type.h"
#include "cardtable/records/solitaire_result.h"
#include "engine/routine/routine.h"
#include "framework/scenes/base_scene.h"

class LevelCompletedScene : public Halcyra::ScenesManager::BaseScene {
public:
    using CloseAction = std::function<void(LevelCompletedScene*)>;
    using ReportScore = std::function<void(std::int64_t score, std::string_view leaderboard_id)>;

    static constexpr const char* kTemplate = "level_completed_scene";
    static constexpr const char* kMonthlyTemplate = "level_completed_scene_monthly";
    static constexpr const char* kLeaderboardId = "spider_play_win_number";
    static constexpr const char* kRewardKey = "level_reward";
    static constexpr const char* kCoinsEvent = "booster_coins";
    static constexpr const char* kVictorySound = "victory";
    static constexpr int kFireworkCount = 5;
    // Canvas units per scene unit: a tenth of the 1920-unit design height.
    static constexpr float kSceneUnit = 192.0f;

    void StartLevelCompleted(GameType gameType, const SolitaireResult& solitaire_result,
                             CloseAction close_action);

    // Pops the screen up on the default stack (scale-fade-in, dimming 0.8)
    // from kTemplate or kMonthlyTemplate and starts it; null (logged by the
    // stack) when the template is missing.
    static LevelCompletedScene* Popup(std::string_view template_name, GameType gameType,
                                      const SolitaireResult& solitaire_result,
                                      CloseAction close_action);

    // Where the games-won count is reported; unset, the game services'
    // leaderboard (GameCenterHelper::ReportScore). Tests listen here.
    static void SetReportScore(ReportScore report_score);

    // The time row's text: "{0:D2}:{1:D2}" of whole minutes and seconds.
    static std::string TimeLabel(int play_second);

    // Registers "LevelCompletedScene" (keys "UICanvas", "BackgroundCanvasUI").
    static void RegisterComponents();

private:
    engine::Routine MainRunning(GameType gameType, SolitaireResult result, int reward);
    engine::Routine FireworksRunning(float spacing);
    engine::Routine ReportRunning();
    void StartTitle();
    engine::Routine LevelBeatRunning(int play_second);
    engine::Object* Child(std::string_view path) const;

    CloseAction close_action_;
};
