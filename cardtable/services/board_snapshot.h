#pragma once
// The play board as the rules model sees it, so the searches in assist run
// over exactly the cards the player sees.

#include "cardtable/rules/board.h"

class SolitaireBoard;

namespace cardtable::services {

// Columns, stock (in its stored order) and foundations (a foundation with a
// claim in flight counts as taken, since its run is already decided).
rules::Board BoardSnapshot(const SolitaireBoard& board);

}  // namespace cardtable::services
