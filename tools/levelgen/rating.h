#pragma once
// Rating one deal: solve it folded to one, two and four suits and keep what
// the search measured.
//
// A deal line is played at whatever suit count the player chose, because the
// game folds the same 104 values to that count; so a line is rated at each
// count. Folding to fewer suits only adds moves (every two-suit move is legal
// at one suit), which is why the searches stop at the first count that fails.
//
// Difficulty classes, disjoint (thresholds are constants in rating.cpp):
// - normal: won at one and at two suits, the two-suit search expanding at
//   most kNormalTwoSuitNodes boards. The pool for players marked easy.
// - hard: won at one and at two suits with a longer two-suit search. The
//   pool for everyone else.
// - simple: won at one suit on the solver's first line of play (no dead end:
//   boards expanded within kSimpleSlackNodes of the solution length) but not
//   won at two suits within the budget. The daily challenges, which are
//   one-suit games.
// - none: anything else; such a deal is never shipped. So every shipped line
//   is proven winnable at one suit, and the two random pools at two suits.
// Four suits are tried only when a budget is given (for the report).

#include <array>
#include <cstdint>
#include <string>

#include "cardtable/rules/card.h"

namespace levelgen {

struct SuitRating {
    bool tried = false;
    bool won = false;
    std::int64_t nodes = 0;  // boards the solver expanded
    int moves = 0;           // moves of the solution found
    int stock_deals = 0;     // stock deals in that solution
};

enum class Difficulty : std::uint8_t { kNone, kSimple, kNormal, kHard };
const char* DifficultyName(Difficulty difficulty);

struct DealRating {
    std::uint64_t seed = 0;
    std::array<int, cardtable::rules::kDeckSize> deck{};  // the line's values, 1..104
    SuitRating one_suit, two_suits, four_suits;
    Difficulty difficulty = Difficulty::kNone;
};

struct RatingBudget {
    std::int64_t one_suit_nodes = 60000;
    std::int64_t two_suit_nodes = 150000;
    std::int64_t four_suit_nodes = 0;  // 0 = do not try four suits
};

// The deck a seed deals (a shuffle of 1..104 from the seed).
std::array<int, cardtable::rules::kDeckSize> DeckForSeed(std::uint64_t seed);

DealRating RateDeal(std::uint64_t seed, const RatingBudget& budget);
Difficulty Classify(const DealRating& rating);

// One cache line per rating: seed and measurements, so a rebuild rates nothing twice.
std::string FormatRating(const DealRating& rating);
bool ParseRating(const std::string& line, DealRating& rating);

}  // namespace levelgen
