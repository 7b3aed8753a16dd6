#pragma once
// HintSystem: the hint button's service on the board.
//
// A press searches the board (FindManualHint) and shows the outcome: ghost
// copies of the run fly from their column to the target column and fade, or
// the stock blinks when no move exists but cards remain, or, with neither,
// the game ends as stuck through the board's failure report with
// "not failed" (a result neither won nor failed).
//
// At most one hint runs; a second press meanwhile is ignored. StopHint (the
// board calls it before every move, deal, undo, layout change and start)
// ends a running hint at once and leaves no ghost behind. The ghosts are
// copies: the real cards never move, so a cut-short hint cannot misplace one.

#include "cardtable/assist/hint_search.h"
#include "cardtable/controller/board_services.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {
class Object;
}

class HintSystem : public HintService {
public:
    static constexpr const char* string_hint_game_object = "hint_clone_object";
    static constexpr float kFlightSeconds = 0.9f;
    static constexpr float kFlightHoldSeconds = 1.1f;  // from the start of the flight
    static constexpr float kFadeSeconds = 0.2f;
    static constexpr float kFadeAlpha = 0.2f;
    static constexpr float kAfterSeconds = 0.15f;
    static constexpr float kBlinkHalfSeconds = 0.5f;
    static constexpr int kBlinkCount = 3;
    // The dimmer behind the ghosts, a child of the board; a tap on it (or on
    // a ghost, which lets touches through) stops the hint.
    static constexpr const char* kBackgroundButton = "background_button";
    static constexpr const char* kHintFrame = "normal_poker_hint.prefab";

    bool hint_running = false;
    // What the last hint showed (tests and the play screen's counters look).
    cardtable::assist::ManualHint last_hint;

    // The hint button. Ignored while a hint runs or the board is not in play.
    void StartHint(SolitaireBoard& board);
    void StopHint() override;
    // Show or hide the dimmer (shown only while a manual hint runs).
    void StartHintBackground();
    void StopHintBackground();
    engine::Object* BackgroundButton() { return FindBackgroundButton(); }

    // The ghost object while one exists.
    engine::Object* HintObject() const { return hint_object_.Get(); }

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine StartHintRunning(engine::Handle<SolitaireBoard> board);
    engine::Routine HintPoker(SolitaireBoard& board, cardtable::assist::HintMove move);
    engine::Routine BlinkStock(SolitaireBoard& board);
    void DestroyHintObject();
    void KillTweens();
    engine::Object* FindBackgroundButton();

    engine::Handle<engine::Object> hint_object_;
    engine::Handle<engine::Object> background_button_;
};
