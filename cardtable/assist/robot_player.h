#pragma once
// The robot player (a developer tool) and the developer finish: policies
// that choose the next action from the board and what is in flight, and a
// headless game loop over the rules model.
//
// The robot plays the automatic move (auto_move.h); when none exists it deals
// while the stock holds cards, else uses the magic. A magic never starts while
// a collection or another magic is still in flight: both change the board
// under it, and the magic chooses its foundation and its cards from the board
// as it stands.
//
// Why RobotPlayer remembers positions: in a game of two or more suits, the
// first pass moves a run that lies on a link into an empty column, and the
// second pass moves it straight back onto its link, forever. The robot treats
// a move that leads back to a position seen since its last deal or magic as no
// move, so it falls through to the deal or the magic and the game goes on.

#include <cstdint>
#include <unordered_set>

#include "cardtable/assist/magic_search.h"
#include "cardtable/rules/board.h"

namespace cardtable::assist {

// What the board reports as still running (inputs).
struct InFlight {
    bool collection = false;  // a run collection's cards are still flying
    bool magic = false;       // a magic is under way
};

struct RobotAction {
    enum class Kind : std::uint8_t {
        kMove,       // play `move` (a run move), then collect on its target
        kDealStock,  // deal one row from the stock
        kMagic,      // use the magic
        kWait,       // nothing now: a collection or magic must end first
        kDone,       // the board is won
    };
    Kind kind = Kind::kWait;
    rules::Move move;  // only for kMove
};

// One robot move without memory, as the game's loop asks for it.
RobotAction NextRobotAction(const rules::Board& board, const InFlight& in_flight);

// The developer finish: magics until every card lies on a foundation.
RobotAction NextDeveloperFinishAction(const rules::Board& board, const InFlight& in_flight);

// A 64-bit hash of a board's columns, stock and foundations.
std::uint64_t HashBoard(const rules::Board& board);

// The robot with its position memory (see above). Call Next, perform the
// action, then Played with the board as it stands afterwards.
class RobotPlayer {
public:
    RobotAction Next(const rules::Board& board, const InFlight& in_flight);
    void Played(const RobotAction& action, const rules::Board& after);

private:
    std::unordered_set<std::uint64_t> seen_;
};

struct RobotGameResult {
    bool won = false;
    int actions = 0;  // every action played
    int moves = 0;    // run moves (the robot counts none in the game's move counter)
    int deals = 0;
    int magics = 0;
    rules::Board board;  // where the game stopped
};

// Plays a whole game headlessly: collections and magics are instant here, so
// nothing is ever in flight. Stops when won or after `max_actions`.
RobotGameResult PlayRobotGame(const rules::Board& board, int max_actions = 5000);

}  // namespace cardtable::assist
