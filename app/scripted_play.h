#pragma once
// ScriptedPlay: the game driven line by line from standard input, for crash
// tests (velmora --headless --play-from-stdin).
//
// For every line read, the robot plays one action on the live board through
// the board's own input entry points (a column drag or the stock's deal).
// Once the board has saved the action, settled after it (no collection or
// deal in flight) and the frame's flush is done, the saved game is printed as one line
// "saved <json>" on standard output; "idle" when the robot had nothing to
// play. A board that has just become ready prints its "saved" line unasked,
// so a test can compare a resumed game with the one it killed.

#include "cardtable/assist/robot_player.h"
#include "engine/core/handle.h"
#include "engine/routine/behaviour.h"

class SolitaireBoard;

class ScriptedPlay {
public:
    // Once a frame, before the board's own work, with the live board or null.
    void Frame(SolitaireBoard* board);

private:
    // A whole line waiting on standard input (read without blocking).
    bool TakeLine();
    bool Play(SolitaireBoard& board);

    cardtable::assist::RobotPlayer robot_;
    engine::Handle<SolitaireBoard> announced_;
    bool answer_owed_ = false;
    static constexpr int kMaxRefusals = 120;  // frames a line may wait for the board
    int saves_before_ = 0;                    // the board's save count when the action began
    int refusals_ = 0;                        // frames the current line was refused
    bool input_open_ = true;
};

// Runs ScriptedPlay once a frame on the board of the play screen on the
// default stack (none while the game is loading or between screens). Put it
// on a persistent object made before the first scene's objects, so it runs
// before the board's own work.
class ScriptedPlayDriver : public engine::Behaviour {
protected:
    void Update() override;

private:
    ScriptedPlay play_;
};
