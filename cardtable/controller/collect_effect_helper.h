#pragma once
// CollectEffectHelper: the three animations of a run collection.
//
// Each hands the run's cards (Ace first) to the foundation one by one. The
// collection has already put them on the foundation with their points and
// undo records; the animations only fly them in, and skip a card an undo
// has taken back meanwhile. They hold the cards by handle: a win that ends
// the game mid-flight destroys them. They differ only in how the cards travel:
//   DefaultRunning   one after another, 0.03 s apart, the foundation's own fly-in
//   SnakeRunning     one after another, 0.05 s apart, on a curling path
//   TogetherRunning  the run first gathers on its Ace, then the cards fly in
//                    0.035 s apart, straight
// An animation ends after its last card has been handed over; the last
// fly-ins may still be running.

#include <functional>
#include <vector>

#include "cardtable/board/normal_poker.h"
#include "engine/core/math.h"
#include "engine/routine/routine.h"

class CollectStack;
class NormalPoker;
class NormalStack;
class SolitaireBoard;

namespace CollectEffectHelper {

using CollectAnimationRunning =
    std::function<engine::Routine(SolitaireBoard& board, CollectStack& collect_stack,
                                  NormalStack& normal_stack, PokerHandles run)>;

// The three animations, in this order: default, snake, together.
const std::vector<CollectAnimationRunning>& Enumerators();

// Runs the animation at `index` (clamped into the list) to its end.
engine::Routine CollectRunning(SolitaireBoard& board, CollectStack& collect_stack,
                               NormalStack& normal_stack, PokerHandles run, int index);

engine::Routine DefaultRunning(SolitaireBoard& board, CollectStack& collect_stack,
                               NormalStack& normal_stack, PokerHandles run);
engine::Routine SnakeRunning(SolitaireBoard& board, CollectStack& collect_stack,
                             NormalStack& normal_stack, PokerHandles run);
engine::Routine TogetherRunning(SolitaireBoard& board, CollectStack& collect_stack,
                                NormalStack& normal_stack, PokerHandles run);

// The fly-ins handed to the foundation; each calls `call_back` on arrival.
void AnimationSnake(NormalPoker* normal_poker, std::function<void()> call_back);
void AnimationTogether(NormalPoker* normal_poker, std::function<void()> call_back);

// The snake's path from offset (x, y) to the foundation, and the together
// path, as the fly-ins use them.
std::vector<engine::Vec2> SnakePath(engine::Vec2 from);

}  // namespace CollectEffectHelper
