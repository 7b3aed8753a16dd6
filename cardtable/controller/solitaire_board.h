#pragma once
// SolitaireBoard: the play board, one game from the deal to the result.
//
// It rebuilds the piles from a SolitaireStart, starts the board services in
// a fixed order (locks, hints, goals, clock, score, moves, magic, collection,
// tutorial), plays the deal animation (or shows a restored game at once),
// saves the game into the player record after every action and every played
// second, offers the automatic finish, detects the win, runs the win sequence
// with its time bonus and reports the end of the game through four events.
//
// Key decisions:
// - Every record is checked before anything is built from it: a saved game
//   that fails the check is dropped (logged; the player record forgets it)
//   and a new game is dealt, since a board half built from a broken save
//   could neither play nor be left.
// - The result is raised once per game whatever path ends it (collection,
//   automatic finish, goal sequence, skip button); a failure report after a
//   win does nothing.
// - Screen pieces (the play screen's panels and buttons) are optional: a
//   board without a screen around it plays, saves and wins the same way,
//   which is how the tests drive it.
// - What lives in higher layers (orientation lock, sounds, missions, cloud
//   upload, layout panels, the theme's win animation) is reached through the
//   board's seams (BoardSeams); an unset seam does nothing.
//
// Lifetime: created with a new play screen for every game and destroyed with
// it; its routines, the piles and their cards go with it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cardtable/board/board_context.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/controller/board_services.h"
#include "cardtable/controller/solitaire_events.h"
#include "cardtable/records/game_type.h"
#include "cardtable/records/solitaire_start.h"
#include "cardtable/rules/board.h"
#include "engine/core/handle.h"
#include "engine/routine/behaviour.h"
#include "framework/scenes/base_scene.h"

class CollectSystem;
class StepBufferSystem;

class SolitaireBoard : public engine::Behaviour, public BoardContext {
public:
    using BaseScene = Halcyra::ScenesManager::BaseScene;

    // The raycast lock the deal animation holds on the play screen.
    static constexpr const char* kDealLockKey = "solitaire_board_deal";
    // The input hold of the automatic finish: never released, the board ends
    // with its screen.
    static constexpr const char* kCompletedHold = "running_completed";
    // The input hold from a result that is not a win until the mode answers.
    static constexpr const char* kResultHold = "solitaire_result_hold";
    // Logged once per start, when the dealt or resumed board first takes
    // input (the log line's "[N ms]" prefix dates it from process start).
    static constexpr const char* kPlayableDealt = "Board playable (dealt)";
    static constexpr const char* kPlayableResumed = "Board playable (resumed)";

    SolitaireBoard();
    ~SolitaireBoard() override;

    int total_poker = 0;
    BoolEvent level_ready_event;  // true for a restored game
    engine::Event<> level_completed_event;
    engine::Event<> level_start_event;
    SolitaireResultEvent level_result_event;

    // The undo history (made anew at every start); the piles see it as their
    // step recorder.
    StepBufferSystem* step_buffer_system = nullptr;

    // The services found on the board's object; null when it lacks them.
    HintService* hint_system = nullptr;
    AutoHintService* auto_hint_system = nullptr;
    GoalService* goal_system = nullptr;
    MagicService* resurrection_system = nullptr;
    TutorialService* tutorial_system = nullptr;
    CollectSystem* collect_system = nullptr;

    SolitaireStart solitaire_start;
    bool solitaire_playing = false;        // from the start until the win
    bool solitaire_start_playing = false;  // the start animation has ended
    bool solitaire_completed = false;      // the won result has been raised
    bool visable_level_completed = false;  // the automatic-finish panel shows
    bool result_hold = false;              // a not-won result waits for its answer

    // The start: a step routine the play screen awaits. Validates the record
    // (see the header comment), rebuilds the piles, starts the services and
    // the history, then leaves the deal or restore animation running on the
    // board; the events come later.
    engine::Routine StartBoard(BaseScene* play_scene, SolitaireStart record);

    // A saved game as text, checked; a failing one is dropped from the player
    // record (logged) and a new random game is dealt in its place.
    static SolitaireStart SavedGameOrNewDeal(std::string_view saved_text);

    bool Available() const override { return solitaire_playing && solitaire_start_playing; }
    int GetLayer() const override;
    engine::Object* BoardObject() const override;
    BaseScene* PlayScene() const { return play_scene_.Get(); }

    void SaveBoard() override;
    void SaveBoardWithPlayTime() override;
    void PlayerStart() override;
    void OpenPoker(NormalPoker* poker) override;
    void LinkCards(const std::vector<NormalPoker*>& start_pokers);

    void LevelCompletedByAllPokerOpen() override;
    void LevelCompletedByAllPokerCollect();
    // The automatic finish (the panel's "btn_skip").
    void LevelCompleted();
    // A result that is not a win. The game stays on the table: from here
    // until the mode answers the board takes no input and raises no other
    // result (the hold). A magic (Resurrection) continues the game;
    // ReleaseResultHold gives the unfinished board back, where the next stuck
    // hint raises one new result.
    void LevelFaild(bool level_faild);
    void ReleaseResultHold();
    void Resurrection();
    void UpdateLayouts();
    // The result, once per game.
    void LevelCompletedWithLogic(const std::vector<NormalPoker*>& running_pokers);

    void StartCollect(NormalStack* stack) override;
    bool CollectionRunning() const override;
    void StopHint() override;
    void StartAutoHint() override;
    void PauseAutoHint(bool paused) override;
    void GoalUpdateStep(int moves) override;
    void GoalUpdateSeconds(int seconds) override;
    void GoalStartClearStack() override;

    // Cards on the foundations, in foundation order (the win cards).
    std::vector<NormalPoker*> FoundationPokers() const;
    // Writes piles, history, time, moves and score into `record`: what
    // every save stores.
    void SaveInto(SolitaireStart& record) const;
    // The piles as the rules model sees them (hints, magic, goals, tests).
    cardtable::rules::Board Snapshot() const;
    // Saves made (each schedules a cloud upload).
    int save_count = 0;
    // The cards of the last win animation that were hidden rather than flown.
    int hidden_win_cards = 0;

private:
    void BeginBoard(BaseScene* play_scene, SolitaireStart record);
    void BuildTable();
    void FindScreenParts();
    engine::Routine StartBoardRunning(bool restored);
    engine::Routine UpdateLayoutsRunning();
    engine::Routine LevelCompletedByAllPokerCollectRunning();
    // `resume_type` is the game type to give back if the finish cannot end the game.
    engine::Routine LevelCompletedRunning(GameType resume_type);
    engine::Routine LevelCompletedAnimationRunning();
    engine::Routine SkipAniamtion(PokerHandles running_pokers);
    void CreateSkipBackground();
    void DestroySkipBackground();
    void ClearGameFromRecord();
    engine::Object* ScreenPart(std::string_view path) const;

    engine::Handle<BaseScene> play_scene_;
    engine::Handle<engine::Object> skip_animation_background_;
    engine::Handle<engine::Object> skip_background_;
    engine::Handle<engine::Object> disable_game_pannel_;
    std::unique_ptr<StepBufferSystem> history_;
    PokerHandles win_pokers_;
    std::uint64_t record_generation_ = 0;  // GameData::Generation() when the game began
};
