#pragma once
// Pure rules of the tableau column's view: its layout spacings and where a
// tapped run goes. Values in, values out; the column view calls these and the
// tests read them as tables.

#include "cardtable/rules/board.h"

namespace cardtable::board {

inline constexpr float MAX_STACK = 60;        // largest spacing between two cards
inline constexpr float MIN_STACK = 18;        // face-down spacing; least folded face-up spacing
inline constexpr float REDUCE_STACK = 0.45f;  // share of the spacing a gray card gets when folded

struct ColumnSpacing {
    float light = MAX_STACK;       // a card of the movable run
    float gray = MAX_STACK;        // a face-up card outside it
    float background = MIN_STACK;  // a face-down card
    bool super_stack = true;       // the layout used (folded columns may unfold)
};

// a face-down, b face-up, c in the movable run, H the height available.
// A folded column unfolds by itself while fewer than 4 face-up cards are gray.
// With one face-up card (or none) there is no gap to share: the spacing is the
// largest, never a division by zero; any non-finite result also falls back
// to it, so no NaN reaches a card's position.
ColumnSpacing ComputeSpacing(int face_down, int face_up, int run, float height, bool super_stack);

// The number of the deepest card of the column's movable run (the run's
// start); 0 when the column has none (empty, or a face-down top).
int RunStartNumber(const rules::Column& column);

// The column a tap on the top `count` cards of column `from` moves them to,
// or -1: columns ordered by RunStartNumber, highest first (ties in column
// order); first a same-suit top one higher or an empty column (empties sort
// last, so a same-suit target wins), else a top one higher of another suit.
int ChooseTapTarget(const rules::Board& board, int from, int count);

}  // namespace cardtable::board
