#pragma once
// Card values shared by every pile, by the level lines and by the undo history.
//
// A card is an integer 1..52: suit = (value - 1) / 13 + 1 (1 spades, 2 hearts,
// 3 clubs, 4 diamonds), number = (value - 1) % 13 + 1 (1 ace .. 13 king). A game
// of n suits folds its 104 cards into the first 13 * n values, so a one-suit
// game holds eight sets of spades. Saved tableau columns store a face-down card
// negated; this module uses the same signed form inside its columns so that
// converting to and from a saved record is a plain copy.

namespace cardtable::rules {

inline constexpr int kColumnCount = 10;
inline constexpr int kFoundationCount = 8;
inline constexpr int kDeckSize = 104;
inline constexpr int kTableauDealCount = 54;                      // cards dealt onto the columns
inline constexpr int kStockSize = kDeckSize - kTableauDealCount;  // five rows of ten
inline constexpr int kRunLength = 13;                             // king down to ace
inline constexpr int kMaxSuitCount = 4;

constexpr bool IsCardValue(int value) {
    return value >= 1 && value <= 52;
}
constexpr int CardSuit(int value) {
    return (value - 1) / 13 + 1;
}
constexpr int CardNumber(int value) {
    return (value - 1) % 13 + 1;
}
constexpr int MakeCard(int suit, int number) {
    return (suit - 1) * 13 + number;
}

// The suit count a game really uses: below 2 is one suit, above 4 is four
// (more would fold card values past 52, onto cards that do not exist).
constexpr int ClampSuitCount(int suit_count) {
    return suit_count < 1 ? 1 : (suit_count > kMaxSuitCount ? kMaxSuitCount : suit_count);
}

}  // namespace cardtable::rules
