#pragma once
// The hint searches: which move the hint button and the idle hint point at.
//
// Both run the same three passes and stop at the first move found; each pass
// walks the targets in target order (column_run.h) and, for each target, the
// other nine columns as sources in board order:
//   1. same-suit join: part of a source run onto a target of its suit, when the
//      source's base is lower than the target's base. A split of the source run
//      is proposed only when it completes a King-to-Ace run, since otherwise
//      it merely trades places with an equal run;
//   2. whole run onto another suit: the run onto a card one higher of another
//      suit, unless it already lies on such a link (StartLink);
//   3. whole run into an empty column: never a run that already fills its
//      column or lies on a link, since that gains nothing.
// The search has no memory: the same board always gives the same hint.
//
// With no move, the manual hint blinks the stock while it holds cards and
// otherwise ends the game as stuck (a result neither won nor failed). The idle
// hint never ends the game: it points at the first empty column, else the
// stock, else at nothing.

#include <cstdint>
#include <optional>

#include "cardtable/rules/board.h"

namespace cardtable::assist {

enum class HintPass : std::uint8_t {
    kSameSuit = 1,     // pass 1: onto a target of the run's suit
    kOtherSuit = 2,    // pass 2: the whole run onto a card of another suit
    kEmptyColumn = 3,  // pass 3: the whole run into an empty column
};

struct HintMove {
    int from = 0;       // source column
    int run_start = 0;  // index in the source of the first (lowest-listed) moved card
    int count = 0;      // cards moved: run_start up to the source's top
    int to = 0;         // target column
    HintPass pass = HintPass::kSameSuit;

    rules::Move ToMove() const { return rules::Move::Run(from, count, to); }
    bool operator==(const HintMove&) const = default;
};

// The three passes; nothing when no pass finds a move.
std::optional<HintMove> FindHintMove(const rules::Board& board);

// What the hint button shows.
struct ManualHint {
    enum class Kind : std::uint8_t {
        kMove,        // fly ghost copies of `move`'s cards to its target
        kStockBlink,  // no move, but the stock holds cards: blink the stock
        kStuck,       // no move and an empty stock: the game ends, neither won nor failed
    };
    Kind kind = Kind::kStuck;
    HintMove move;  // only for kMove
};
ManualHint FindManualHint(const rules::Board& board);

// What the idle hint points at.
struct IdleHint {
    enum class Kind : std::uint8_t {
        kMove,         // the cards of `move`, the arrow at its top card
        kEmptyColumn,  // the empty column `column` (the first in board order)
        kStock,        // the stock's top card
        kNothing,      // no move, no empty column, no stock: nothing is shown
    };
    Kind kind = Kind::kNothing;
    HintMove move;    // only for kMove
    int column = -1;  // only for kEmptyColumn
};
IdleHint FindIdleHint(const rules::Board& board);

}  // namespace cardtable::assist
