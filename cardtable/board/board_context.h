#pragma once
// BoardContext: what the piles and the board services ask of the board that
// owns them.
//
// The piles and the four small services (locks, moves, score, clock) live in
// this library; the board that owns them (SolitaireBoard, in the controller)
// and what it holds (the undo history, the run collection, the hints, the
// goals) live above it. The piles reach all of that only through this class:
// its virtual operations, which the board overrides and which default to a
// bare table (no hint, no goal, no collection); the step recorder for undo;
// and the seams into the layers above the card table (BoardSeams).
//
// Ownership: the context does not own the services or piles; they are
// components of the board's object tree and die with it. Pointers here are
// set once at the board's start and cleared by the owner before it goes.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/routine/routine.h"

namespace engine {
class Object;
class Text;
}  // namespace engine

class DisableSystem;
class MovesSystem;
class ScoreSystem;
class TimingSystem;
class NormalPoker;
class NormalStack;
class NextStack;
class CollectStack;
class StepRecorder;

class BoardContext;

// What the layers above the card table lend the board: sounds, analytics,
// the screen's labels and layout panels, settings, the orientation lock,
// the missions, the cloud upload and the theme's win animation. The boot
// (and the play screen) fills them; each may stay unset and then does
// nothing, which is how the tests run a board with nothing around it.
struct BoardSeams {
    std::function<void(std::string_view key)> play_sound;  // a one-shot sound by key
    std::function<void(std::string_view key, int loops)> play_sound_loop;
    std::function<void(std::string_view key)> stop_sound;
    // An analytics event sent only in the player's first game.
    std::function<void(const std::string& event_name)> log_event_with_first_play;
    // A title-bar label by its path in the play screen.
    std::function<engine::Text*(std::string_view path)> find_label;
    std::function<bool()> big_card;               // the big-card setting
    std::function<void()> schedule_cloud_upload;  // after every full save
    std::function<void()> orientation_disable;    // take "default_fixed"
    std::function<void()> orientation_recover;    // give it back
    std::function<void(int card_number, int moves)> mission_card_open;
    std::function<void(int card_count, int moves)> mission_card_link;
    std::function<void()> update_layout_panels;  // the screen's layout panels
    std::function<void()> refresh_panel_labels;  // the finish panel's texts
    // The theme's flight of the win cards; the result follows its end.
    std::function<engine::Routine(BoardContext& board,
                                  std::vector<engine::Handle<NormalPoker>> cards)>
        win_animation;
};

class BoardContext {
public:
    // A board card's width and height in board units; the drop test uses them.
    static constexpr float POKER_SIZE_X = 165;
    static constexpr float POKER_SIZE_Y = 229;

    virtual ~BoardContext() = default;

    // Player input and saving are allowed: a game runs and its start
    // animation has ended.
    virtual bool Available() const = 0;
    // The sorting order cards in flight are drawn relative to.
    virtual int GetLayer() const { return 1; }
    // The object cards are re-parented to while they are dragged.
    virtual engine::Object* BoardObject() const = 0;

    DisableSystem* disable_system = nullptr;
    MovesSystem* moves_system = nullptr;
    ScoreSystem* score_system = nullptr;
    TimingSystem* timing_system = nullptr;
    // Where the piles write their undo records; null records nothing.
    StepRecorder* step_recorder = nullptr;

    // The piles in board order.
    std::vector<NormalStack*> normal_stacks;
    std::vector<CollectStack*> collect_stacks;
    NextStack* next_stack = nullptr;

    // Saves: after each action, and at every new played second.
    virtual void SaveBoard() {}
    virtual void SaveBoardWithPlayTime() {}
    // The first player action of a game (raises the level-start event once).
    virtual void PlayerStart() {}
    // A card turned face-up on a column or dealt from the stock (missions).
    virtual void OpenPoker(NormalPoker* poker) { (void)poker; }
    // Shows or hides the automatic-finish panel.
    virtual void LevelCompletedByAllPokerOpen() {}

    // Drop candidates for a dragged card: columns whose reference point (top
    // card, or the column itself when empty) lies less than a card's width
    // across and a card's height up or down, nearest first, ties in column
    // order.
    virtual std::vector<NormalStack*> GetNormalStacks(NormalPoker* poker);

    // The board services the controller owns (hints, collection, goals);
    // a bare table has none.
    virtual void StopHint() {}       // the shown manual hint
    virtual void StartAutoHint() {}  // restart the idle hint
    virtual void PauseAutoHint(bool paused) { (void)paused; }
    virtual void StartCollect(NormalStack* stack) { (void)stack; }  // run collection
    virtual void GoalUpdateStep(int moves) { (void)moves; }
    virtual void GoalUpdateSeconds(int seconds) { (void)seconds; }
    virtual void GoalStartClearStack() {}
    // True while a run collection holds the board (its cards are in flight).
    virtual bool CollectionRunning() const { return false; }

    // The board's one set of seams into the layers above the card table.
    BoardSeams seams;

    void PlaySound(std::string_view key) const {
        if (seams.play_sound) seams.play_sound(key);
    }
    void LogEventWithFirstPlay(const std::string& event_name) const {
        if (seams.log_event_with_first_play) seams.log_event_with_first_play(event_name);
    }
    engine::Text* FindLabel(std::string_view path) const {
        return seams.find_label ? seams.find_label(path) : nullptr;
    }
    bool BigCard() const { return seams.big_card ? seams.big_card() : false; }
};
