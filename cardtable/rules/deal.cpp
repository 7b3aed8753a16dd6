/*
 * Turns a list of 104 numbers into a starting board and supplies random numbers. DealBoard accepts
 * a list only after IsDealableDeck, then folds it with FoldDeck and places each entry through
 * DealColumnOfEntry. DealRandom stands apart: its state moves on with each draw, so the same
 * starting state repeats the same sequence.
 */
#include "cardtable/rules/deal.h"

#include <algorithm>

namespace cardtable::rules {

std::array<int, kDeckSize> FoldDeck(int suit_count, std::span<const int, kDeckSize> values) {
    const int modulus = kRunLength * ClampSuitCount(suit_count);
    const bool zero_based = std::find(values.begin(), values.end(), 0) != values.end();
    std::array<int, kDeckSize> folded{};
    for (int i = 0; i < kDeckSize; ++i) {
        const int v = values[i] + (zero_based ? 1 : 0);
        // Truncating remainder, as the deal has always folded; only in-range
        // values reach this from a checked list, so it is never negative there.
        folded[i] = (v - 1) % modulus + 1;
    }
    return folded;
}

bool IsDealableDeck(int suit_count, std::span<const int> values) {
    if (values.size() != static_cast<std::size_t>(kDeckSize)) return false;
    bool has_zero = false;
    for (int v : values) {
        if (v < 0 || v > kDeckSize) return false;
        has_zero = has_zero || v == 0;
    }
    // A list with both 0 and 104 fits neither numbering; shifted by one, 104 would become 105.
    if (has_zero && std::find(values.begin(), values.end(), kDeckSize) != values.end())
        return false;
    const auto folded = FoldDeck(suit_count, values.first<kDeckSize>());
    // Each suit must hold whole runs: every number of that suit equally often.
    std::array<std::array<int, kRunLength>, kMaxSuitCount> counts{};
    // Suits are judged separately because three suits fold unevenly: 104 = 2 x 39 + 26, so suits 1
    // and 2 appear three times and suit 3 twice.
    for (int v : folded) ++counts[CardSuit(v) - 1][CardNumber(v) - 1];
    return std::all_of(counts.begin(), counts.end(), [](const auto& suit) {
        return std::all_of(suit.begin(), suit.end(), [&](int n) { return n == suit[0]; });
    });
}

// Entry 103 goes to column 0, 94 to column 9 and 50 to column 3.
int DealColumnOfEntry(int index) {
    if (index < kStockSize || index >= kDeckSize) return -1;
    return (kDeckSize - 1 - index) % kColumnCount;
}

std::optional<Board> DealBoard(int suit_count, std::span<const int> values) {
    if (!IsDealableDeck(suit_count, values)) return std::nullopt;
    const auto folded = FoldDeck(suit_count, values.first<kDeckSize>());
    Board board;
    board.suit_count = static_cast<std::int8_t>(ClampSuitCount(suit_count));
    for (int index = kDeckSize - 1; index >= kStockSize; --index) {
        Column& column = board.columns[DealColumnOfEntry(index)];
        column.cards[column.count++] = static_cast<std::int8_t>(-folded[index]);
    }
    // Every column has at least five cards here, so count - 1 is a valid index.
    for (Column& column : board.columns) {
        column.cards[column.count - 1] = static_cast<std::int8_t>(-column.cards[column.count - 1]);
    }
    for (int i = 0; i < kStockSize; ++i) board.stock[i] = static_cast<std::int8_t>(folded[i]);
    board.stock_count = kStockSize;
    return board;
}

std::uint64_t DealRandom::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t DealRandom::Below(std::uint64_t bound) {
    if (bound == 0) return 0;
    // The largest multiple of bound that fits; draws from it upwards are repeated, so every
    // remainder is equally likely. For bound 10 that rejects the top six values.
    const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % bound);
    std::uint64_t x = Next();
    while (x >= limit) x = Next();
    return x % bound;
}

}  // namespace cardtable::rules
