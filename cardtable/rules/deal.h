#pragma once
// The deal: from a list of 104 card values to a fresh board.
//
// A deal line holds card values 1-based, or 0-based when it contains a 0; the
// values are shifted to 1-based, folded to the game's suit count, and 54 are
// dealt from the END of the list in rounds of ten (columns 0..3 get six cards,
// 4..9 five; the last entry is the bottom card of column 0). The first 50
// entries stay behind as the stock. In a fresh deal every table card is
// face-down except each column's top, which the deal animation turns.
//
// Only a list that can be played to the end is dealt: exactly 104 values, all
// in range, which fold into complete king-to-ace runs. Anything else is
// refused so that the caller falls back to a shuffle instead of dealing a
// shifted or unwinnable deck.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "cardtable/rules/board.h"

namespace cardtable::rules {

// The list after the shift and the fold, same order. Values are not checked.
std::array<int, kDeckSize> FoldDeck(int suit_count, std::span<const int, kDeckSize> values);

// 104 values in 0..104 (with a 0 present, in 0..103), folding at this suit count
// into cards that form complete runs (per suit, every number equally often).
bool IsDealableDeck(int suit_count, std::span<const int> values);

// The fresh board, or nothing when the list is not dealable.
std::optional<Board> DealBoard(int suit_count, std::span<const int> values);

// The column (0..9) that deck entry `index` lands on, or -1 for a stock entry.
int DealColumnOfEntry(int index);

// The numbers 0..103 in random order. The generator is passed in so that one
// seed gives one deal everywhere; it needs `Below(bound)` uniform in [0, bound).
template <class Random>
std::array<int, kDeckSize> ShuffledDeck(Random& random) {
    std::array<int, kDeckSize> deck{};
    for (int i = 0; i < kDeckSize; ++i) deck[i] = i;
    for (int i = kDeckSize - 1; i > 0; --i) {
        const auto j = static_cast<int>(random.Below(static_cast<std::uint64_t>(i) + 1));
        const int held = deck[i];
        deck[i] = deck[j];
        deck[j] = held;
    }
    return deck;
}

// A small seeded generator for deals (SplitMix64). Games may pass their own.
class DealRandom {
public:
    explicit DealRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    // Uniform in [0, bound), 0 for bound 0 (rejection, so no bias).
    std::uint64_t Below(std::uint64_t bound);

private:
    std::uint64_t state_;
};

}  // namespace cardtable::rules
