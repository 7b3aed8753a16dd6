#pragma once
// The automatic move: what the automatic finish and the robot play next.
//
// Targets in target order (column_run.h), sources the other columns in board
// order. The first pass looks at every target before the second starts:
//   1. an empty target takes a whole run that does not already fill its
//      column; a non-empty target takes, from a source of its top's suit whose
//      base is lower than its own base, the source's card one below its top
//      and every card above it. Unlike the hint, any split is played: the
//      finish only needs the cards to reach their runs;
//   2. the whole run onto a card one higher of another suit, unless the run
//      already lies on such a link.
// The target column then collects a finished run (the rules model does so as
// part of the move). With no move, a stock deal when the stock holds cards.
//
// The automatic finish starts only on a won-out position (CanFinishAutomatically);
// there every column is one run lying at its bottom, so the passes join the
// runs suit by suit until the foundations are full.

#include <cstdint>
#include <optional>
#include <vector>

#include "cardtable/rules/board.h"

namespace cardtable::assist {

struct AutoMove {
    rules::Move move;  // a run move
    int pass = 1;      // the pass that found it (1 or 2)
    bool operator==(const AutoMove&) const = default;
};

// The next run move of the two passes, or nothing.
std::optional<AutoMove> FindAutoMove(const rules::Board& board);

// The won-out position the automatic finish starts from: an empty stock and
// every tableau card face-up and in its column's movable run (each column one
// same-suit descending run; empty columns count as fine).
bool CanFinishAutomatically(const rules::Board& board);

struct AutoFinishPlan {
    std::vector<rules::Move> moves;  // in the order played; each run move counts one move
    bool won = false;                // every card reached a foundation
};

// Plays automatic moves (dealing when the stock holds cards) until the board
// is won. The game's loop would retry forever on a board the passes cannot
// finish; this stops when no move exists or after `max_moves`, and says so
// with `won` false.
AutoFinishPlan PlanAutoFinish(const rules::Board& board, int max_moves = 1000);

}  // namespace cardtable::assist
