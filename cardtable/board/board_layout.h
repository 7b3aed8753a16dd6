#pragma once
// The piles and services of a board, found under its object or built there.
//
// A play-screen template places the ten columns, eight foundations and the
// stock itself; a board started without one (tests, the benchmark, the
// desktop boot) gets this default layout, in board units: cards of 165 x 229,
// ten columns 168.75 apart (1687.5 units, which the board's scale fits to the
// 1080-unit design width), foundations fanned at the bottom left and the
// stock with its five row markers at the bottom right.

#include "cardtable/board/board_context.h"

namespace engine {
class Object;
}

namespace cardtable::board {

// Adds whichever of the four board services the object lacks, finds the
// piles below it, builds the default layout for the kinds it lacks, and
// fills the context's service and pile fields.
void FindOrBuildTable(engine::Object* board, BoardContext& context);

}  // namespace cardtable::board
