#pragma once
// The board controller's decisions that depend only on values: the deal
// order of the start animation, the automatic-finish condition, the time
// bonus and which won cards take part in the win animation. Kept apart from
// SolitaireBoard so each can be checked by a table without a board.

#include <cstdint>
#include <span>
#include <vector>

#include "cardtable/rules/board.h"

namespace cardtable::controller {

// One card of the deal animation: the card at `depth` (0 = bottom) of `column`.
struct DealSlot {
    int column = 0;
    int depth = 0;
    bool operator==(const DealSlot&) const = default;
};

// Round robin by depth: every column's bottom card (column 0 to the last),
// then every second card, and so on; shorter columns drop out.
std::vector<DealSlot> DealOrder(std::span<const int> column_heights);

// The automatic finish may be offered: the stock is empty and every column is
// one face-up run of one suit, each card one below the card under it (an
// empty column counts as such a run).
bool AutoFinishReady(const rules::Board& board);

// The score after the win's time bonus: 700000 / max(seconds, 1) in integer
// division added to the score, never below 0 (a negative play time from a
// damaged save counts as 0 seconds).
int ScoreWithTimeBonus(int score, int seconds);

// The win animation draws at most 52 cards: from 53 won cards on, only the
// cards whose value (1..52) is odd fly; the others are hidden. Returns, for
// each card value in order, whether it flies.
std::vector<bool> WinAnimationSelection(std::span<const int> card_values);

}  // namespace cardtable::controller
