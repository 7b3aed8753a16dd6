#pragma once
// The piles as the saved game and the rules model see them: the one place
// that turns card objects into values.

#include "cardtable/rules/board.h"

class BoardContext;
class SolitaireStart;

namespace cardtable::board {

// Writes the piles into the record as a save stores them: foundations (a
// claimed run counts as landed), columns bottom to top with face-down cards
// negated (a dragged card still counts in its column), and the stock.
void SavePilesInto(const BoardContext& context, SolitaireStart& record);

// Columns, stock (in its stored order) and foundations for the searches and
// the rules; `suit_number` is the game's suit count.
rules::Board Snapshot(const BoardContext& context, int suit_number = 1);

}  // namespace cardtable::board
