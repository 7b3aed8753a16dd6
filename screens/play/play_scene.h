#pragma once
// PlayScene: the screen that hosts one game.
//
// Every game mode navigates the default stack to "play_scene.prefab" and
// hands StartPlay the record and four callbacks. The screen builds the board
// behind a hidden screen, wires the button bar (settings, puzzle, pause,
// hint, undo, magic, missions) with its gates and fades, forwards the
// board's four events, polls the screen size while a game is in play, shows
// the mode notice of daily and event games and offers the quit dialog on the
// back key. It also wires the board's hooks into this layer (orientation
// lock, sounds, labels, cloud upload), so every mode plays on one board.
//
// Key decisions:
// - The board's events are bound before the board can raise them: StartBoard
//   only builds, the deal runs on as the board's own routine and ends with
//   the ready event.
// - A stored magic is spent only when a magic really starts (board in play,
//   no magic running); any other tap on the magic button does nothing.
// - A not-won result holds the board (see SolitaireBoard::LevelFaild); the
//   screen frees the hold when it shows again, i.e. when the result popup
//   above it closes without a magic.
// - Sheets and services of other areas (settings, pause, puzzle, missions,
//   the rewarded video, the theme's table) are reached through Seams; an
//   unset seam logs once per use and does nothing.
//
// Lifetime: one screen per game; the board, its routines, the size poll and
// the magic flight die with it.

#include <functional>
#include <string>

#include "cardtable/records/solitaire_start.h"
#include "engine/base/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "framework/scenes/base_scene.h"

class SolitaireBoard;
struct SolitaireResult;

namespace engine {
class Button;
class Object;
}  // namespace engine

class PlayScene : public Halcyra::ScenesManager::BaseScene {
public:
    using ReadyCall = std::function<void()>;
    using GameCall = std::function<void(SolitaireBoard* board, const SolitaireResult& result)>;

    static constexpr const char* kTemplate = "play_scene.prefab";
    static constexpr const char* kBoardPath = "background_canvas";
    static constexpr const char* kTableFelt = "background_canvas/play_background";
    static constexpr const char* kVisableButton = "background_canvas/visable_button";
    static constexpr const char* kMainCanvas = "main_canvas";
    static constexpr const char* kButtons = "main_canvas/layout_buttons";
    static constexpr const char* kPauseButton = "main_canvas/layout_buttons/button_pause";
    static constexpr const char* kHintButton = "main_canvas/layout_buttons/button_hint";
    static constexpr const char* kUndoButton = "main_canvas/layout_buttons/button_undo";
    static constexpr const char* kSettingsButton = "main_canvas/layout_buttons/button_settings";
    static constexpr const char* kPuzzleButton = "main_canvas/layout_buttons/button_puzzle";
    static constexpr const char* kMagicButton = "main_canvas/layout_buttons/layouts/button_magic";
    static constexpr const char* kMagicLabel =
        "main_canvas/layout_buttons/layouts/button_magic/background/label";
    static constexpr const char* kMissionButton =
        "main_canvas/layout_buttons/layouts/button_mission";
    static constexpr const char* kGetMagicTemplate = "get_magic_scene.prefab";
    static constexpr const char* kNoticeTemplate = "toast_mode_message_ui.prefab";
    static constexpr const char* kFlyMagicTemplate = "fly_magic.prefab";
    static constexpr const char* kQuitTemplate = "message_cancel_scene.prefab";
    static constexpr const char* kFlightLockKey = "play_scene_fly_magic";

    static constexpr float kFadeSeconds = 0.15f;
    static constexpr float kDisabledAlpha = 0.5f;
    static constexpr float kPollSeconds = 0.5f;
    static constexpr float kRelayoutSeconds = 0.15f;
    static constexpr float kQuitSeconds = 0.5f;

    // Sheets and services this screen opens that live in other areas. Each
    // may stay unset (logged, nothing happens).
    struct Seams {
        // The settings sheet; `close` must run when it closes. False when
        // nothing opened.
        std::function<bool(PlayScene& scene, SolitaireBoard& board, std::function<void()> close)>
            open_settings;
        std::function<bool(PlayScene& scene, SolitaireBoard& board, ReadyCall replay)> open_pause;
        std::function<void(PlayScene& scene)> open_puzzle;
        // Binds the missions button; unset hides it.
        std::function<void(engine::Button* button)> mission_button;
        // The rewarded video; answers whether the reward was earned.
        std::function<void(std::function<void(bool earned)> answer)> show_reward_video;
        // The theme's table behind the board (hidden while a full page covers it).
        std::function<void(bool visable)> play_background_visable;
        std::function<void()> destroy_banner;
        // What the quit dialog's confirm does (unset: the app goes to the background).
        std::function<void()> application_quit;
        // The theme draws the table behind the screen, so the template's own
        // felt ("background_canvas/play_background") stays hidden.
        bool theme_table = false;
        // Called with each new board before it starts (the theme's card
        // refresh and win flight).
        std::function<void(SolitaireBoard& board)> attach_board;
    };
    static Seams& seams();

    // Raised when the app comes back from the background.
    engine::Event<> application_resume;
    bool showing = false;  // a mode notice is on screen

    // Starts the set-up routine and returns at once. Any callback may be null.
    void StartPlay(SolitaireStart solitaire_start, ReadyCall ready_call, ReadyCall start_call,
                   ReadyCall replay_call, GameCall game_call);
    // The magic count label: "+" for none, else the count.
    void UpdateBoosterMagic();
    // The mode notice of daily and event games; the record is not read.
    void ShowMessage(const SolitaireStart& solitaire_start);

    SolitaireBoard* Board() const;
    // The set-up routine has shown the screen.
    bool PlayReady() const { return play_ready_; }
    // The quit dialog (the back action once the screen is shown).
    void OpenQuitDialog();

    // The button actions, as the bar's buttons run them.
    void OnSettingsClick();
    void OnPuzzleClick();
    void OnPauseClick();
    void OnHintClick();
    void OnUndoClick();
    void OnMagicClick();

    // The label "+" or the count.
    static std::string MagicLabelText(int booster_magic);

protected:
    void OnApplicationPause(bool paused) override;

private:
    engine::Routine StartPlayRunning(SolitaireStart solitaire_start);
    void WireBoardHooks(SolitaireBoard& board);
    void BindButton(const char* path, void (PlayScene::*action)());
    void SetInteractable(const char* path, bool interactable);
    void RefreshUndo();
    void OnReady();
    bool BoardFree() const;
    bool MagicCanStart() const;
    void OpenGetMagic();
    engine::Routine FlyMagicRunning(engine::Handle<engine::Object> fly);
    engine::Routine ScreenSizeRunning();
    engine::Routine QuitRunning(bool sure);
    void OpenFullPage();
    engine::Object* Part(const char* path) const;

    engine::Handle<SolitaireBoard> board_;
    ReadyCall ready_call_;
    ReadyCall start_call_;
    ReadyCall replay_call_;
    GameCall game_call_;
    bool play_ready_ = false;
    bool panels_visable_ = false;
    int screen_width_ = 0;
    int screen_height_ = 0;
    engine::ListenerToken state_token_ = 0;
};
