#pragma once
// The magic: one whole suit, Ace to King, taken from wherever its cards lie
// (face-down cards and the stock included) onto an empty foundation; and the
// foundation choice it shares with the run collection.
//
// Card search order, per number: the tableau layer by layer from the top
// (depth 0 is every column's top card in board order, depth 1 the cards just
// below the tops, and so on down to the tallest column), then the stock in its
// stored order, which puts the card that would be dealt last first. Each card
// leaves its pile before the next search, so a column whose top was taken is
// searched from its new top. The first Ace found fixes the suit.
//
// Why the rules model can carry a partial magic: a suit on the table is always
// complete in a real game (each foundation holds a whole run), so a magic that
// finds its Ace finds all thirteen; only a board already missing cards stops
// early, and its foundation is then marked with the suit because a foundation
// holding any card is no longer free.

#include <array>
#include <cstdint>
#include <optional>

#include "cardtable/rules/board.h"

namespace cardtable::assist {

// Where a card lies.
struct CardPlace {
    enum class Pile : std::uint8_t { kColumn, kStock };
    Pile pile = Pile::kColumn;
    int column = -1;  // 0..9 for a column, -1 for the stock
    int index = 0;    // in the column (0 = bottom) or in the stock's stored order
    int depth = 0;    // layers below the column's top (0 = the top); 0 in the stock
    int value = 0;    // the card, positive
    bool operator==(const CardPlace&) const = default;
};

// The match rule: the same number (1 Ace .. 13 King) and, unless `suit` is 0
// or less, the same suit.
bool MatchesMagicCard(int value, int suit, int number);

// The first card in search order that matches, or nothing.
std::optional<CardPlace> FindMagicCard(const rules::Board& board, int suit, int number);

// Foundations taken by collections whose cards are still in flight: bit i for
// foundation i. The view keeps this; the rules model collects at once.
using FoundationMask = std::uint8_t;

// The first foundation in board order that holds no card and is not taken by
// a collection in flight; -1 when every one is full or taken.
int ChooseFoundation(const rules::Board& board, FoundationMask in_flight);

struct MagicPlan {
    int foundation = -1;  // the chosen foundation, -1 when none was free (nothing moves)
    int suit = 0;         // the suit taken, 0 when no Ace was found
    std::array<CardPlace, rules::kRunLength> cards{};  // in the order taken, Ace first;
                                                       // each place is as the board stood then
    int card_count = 0;                                // cards taken; each counts one move
    int turned_cards = 0;  // face-down cards turned face-up after a top card left (10 points each)
    rules::Board board;    // the board afterwards

    bool Complete() const { return card_count == rules::kRunLength; }
};

// The whole magic on a board. No free foundation, or no Ace anywhere, moves
// nothing. The moved cards are not checked for finished runs left behind:
// the magic only tidies the columns (turns face-down tops).
MagicPlan PlanMagic(const rules::Board& board, FoundationMask in_flight = 0);

}  // namespace cardtable::assist
