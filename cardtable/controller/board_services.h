#pragma once
// The board services the board finds on its object: the manual hint, the
// idle hint, the event-level goals, the magic (with the automatic finish) and
// the tutorial demonstration. The hints, goals and magic are implemented in
// cardtable/playaids; nothing implements the tutorial's yet. The board knows
// only these bases.
//
// Each is a component on the board's object that derives from one of these
// bases; SolitaireBoard looks them up at its start and calls them in its
// fixed order. A board without one simply lacks that service: no hint, no
// goal, no tutorial. Nothing here pretends to do the work: the automatic
// finish in particular needs a MagicService, and without one the finish
// button is refused with a logged line rather than winning a game whose cards
// never moved.

#include <string>

#include "engine/routine/behaviour.h"

class SolitaireBoard;

// The hint the player asked for (its blinking cards).
class HintService : public engine::Behaviour {
public:
    virtual void StopHint() = 0;
};

// The hint that shows itself after a while without input.
class AutoHintService : public engine::Behaviour {
public:
    virtual void StartSystem(SolitaireBoard& board) = 0;
    virtual void StopAutoHint() = 0;
    // Starts the idle wait anew.
    virtual void StartHint() = 0;
    // While paused the idle wait does not count (a drag or a collection runs).
    virtual void SetPaused(bool paused) = 0;
};

// The event-level goals.
class GoalService : public engine::Behaviour {
public:
    virtual void StartGoalSystem(SolitaireBoard& board, const std::string& string_goal) = 0;
    // Runs when a game is won, before the time bonus. Returns true when it
    // raised the result itself (a goal panel's own sequence), which ends the
    // board's win sequence there.
    virtual engine::Routine LevelCompleted(SolitaireBoard& board, bool& raised_result) = 0;
    // Goal checks wait while a collection runs.
    virtual void SetGameWaiting(bool waiting) = 0;
    virtual void StartCollectStack() = 0;
    virtual void StartClearStack() = 0;
    virtual void UpdateStep(int moves) = 0;
    virtual void UpdateSeconds(int seconds) = 0;
};

// The magic: one whole suit collected on request, and the automatic finish.
class MagicService : public engine::Behaviour {
public:
    // Stops any magic still running from an earlier game.
    virtual void StopRunning() = 0;
    // Collects one whole suit.
    virtual void Resurrection(SolitaireBoard& board) = 0;
    // Moves every remaining card to the foundations.
    virtual engine::Routine LevelCompleted(SolitaireBoard& board) = 0;
};

// The tutorial demonstration board.
class TutorialService : public engine::Behaviour {
public:
    virtual void StartTutorialSystem(SolitaireBoard& board) = 0;
};
