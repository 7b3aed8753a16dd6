#pragma once
// CollectSystem: takes a finished king-to-ace run off its column and flies
// it onto a foundation.
//
// The column asks for a collection after cards land on it; the automatic
// finish and the robot player ask after each of their moves. Each collection
// holds the board's input under its own key ("collect_system_{guid}") for its
// whole length, so several may run at once (one stock deal can finish runs in
// several columns) and each releases only its own hold.
//
// The claim changes the game whole, in one frame: the run is listed on the
// first free foundation, its 130 points are in the score, the card it
// uncovers is face-up with its 10 points, and every undo record is written.
// The flights and the counting label only show it afterwards, so a save, an
// undo or the win check at any frame of the animation reads a finished
// collection. A second collection deciding while the first one's cards are
// still in the air takes the next foundation. With no foundation free the run
// stays where it is.
//
// Undo: the claim adds its records (10 points, then the card's move, for each
// card Ace first, then the uncovered card's points and turn) to the user step
// that finished the run, without a marker of its own, so one undo takes back
// that move and the collection.
//
// A game saved between the move that finished a run and its claim (the
// cards settle for a quarter second first) holds the run in its column; the
// board claims such runs at once when it restores the game.

#include <functional>
#include <vector>

#include "cardtable/rules/card.h"
#include "engine/routine/behaviour.h"

class CollectStack;
class NormalPoker;
class NormalStack;
class SolitaireBoard;

class CollectSystem : public engine::Behaviour {
public:
    static constexpr int kRunLength = cardtable::rules::kRunLength;

    bool collect_system_running = false;

    // Starts the collection of this column and returns at once. The column and
    // the robot player pass 0 s, the automatic finish 0.25 s.
    void StartCollect(SolitaireBoard& board, NormalStack& stack, float duration);
    // Every column in board order, each collection to its end before the next.
    engine::Routine StartCollect(SolitaireBoard& board);
    // A finished run lies on top of the column.
    static bool NextLinkCards(const NormalStack& stack);
    bool Running() const { return collect_system_running; }
    // The claim (see above); `flying` leaves the cards to an animation,
    // otherwise they are placed on the foundation at once. Returns the card
    // it turned face-up, or null.
    static NormalPoker* ClaimRun(SolitaireBoard& board, NormalStack& stack,
                                 CollectStack& foundation, const std::vector<NormalPoker*>& run,
                                 bool flying);
    // Claims, without animation, every finished run lying in a column.
    static void ClaimFinishedRuns(SolitaireBoard& board);
    // Collections started and not yet past their animation.
    int InFlight() const { return in_flight_; }

    // Picks which of the three animations a collection plays (an index in
    // [0, count)); the default draws uniformly. Tests fix it.
    std::function<int(int count)> choose_animation;

private:
    engine::Routine StartCollectRunning(SolitaireBoard& board, NormalStack& stack, float duration);
    int in_flight_ = 0;
};
