#pragma once
// BoardContext: what the piles and the board services ask of the board that
// owns them.
//
// The card table is built in layers: cards, piles and services here; the
// board controller (start, save, win, failure) above them; hints, goals, the
// run collection and the screen's sounds and layout later still. The pieces
// here reach those later parts only through this class, whose virtual
// operations default to what a bare table needs (no hint, no goal, no sound),
// so a column plays correctly in a test with nothing else around it. The
// controller derives from it and overrides the
// operations it owns.
//
// Ownership: the context does not own the services or piles; they are
// components of the board's object tree and die with it. Pointers here are
// set once at the board's start and cleared by the owner before it goes.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

    // Later parts, defaulting to nothing.
    virtual void StopHint() {}       // the shown manual hint
    virtual void StartAutoHint() {}  // restart the idle hint
    virtual void PauseAutoHint(bool paused) { (void)paused; }
    virtual void StartCollect(NormalStack* stack) { (void)stack; }  // run collection
    virtual void GoalUpdateStep(int moves) { (void)moves; }
    virtual void GoalUpdateSeconds(int seconds) { (void)seconds; }
    virtual void GoalStartClearStack() {}
    // True while a run collection holds the board (its cards are in flight).
    virtual bool CollectionRunning() const { return false; }

    // Screen seams: a sound by key, an analytics event of the player's first
    // game, a title-bar label by path, the big-card setting.
    std::function<void(std::string_view key)> play_sound;
    std::function<void(const std::string& event_name)> log_event_with_first_play;
    std::function<engine::Text*(std::string_view path)> find_label;
    std::function<bool()> big_card;

    void PlaySound(std::string_view key) const {
        if (play_sound) play_sound(key);
    }
    void LogEventWithFirstPlay(const std::string& event_name) const {
        if (log_event_with_first_play) log_event_with_first_play(event_name);
    }
    engine::Text* FindLabel(std::string_view path) const {
        return find_label ? find_label(path) : nullptr;
    }
    bool BigCard() const { return big_card ? big_card() : false; }
};
