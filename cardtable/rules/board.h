#pragma once
// The Spider board as a value, and the moves that change it.
//
// Why a value: the play board, the hints, the magic, the robot and the level
// generator's solver must agree on every rule, and only a model that never
// touches the engine can be shared by all of them and tested by tables. A
// board is a few fixed arrays (about 1.2 KB, no heap), so the solver copies it
// per search node and the view copies it per action without allocating.
//
// Applying a move returns a new board or a refusal with a reason. A move's
// follow-ups that the game performs by itself are applied as part of the move,
// in the game's order: the source column's new top card turns face-up; a
// finished king-to-ace run on top of a column that received cards goes to the
// first empty foundation; that column's new top turns face-up in turn.
// A stock deal gives one card to each column 0..9 while the stock lasts (empty
// columns too: there is no rule against dealing onto them), then checks each
// column for a finished run in column order.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "cardtable/rules/card.h"

namespace cardtable::rules {

// One tableau column, bottom to top. Values are signed as in a saved record:
// +value face-up, -value face-down.
struct Column {
    std::array<std::int8_t, kDeckSize> cards{};
    std::uint8_t count = 0;

    int Size() const { return count; }
    bool Empty() const { return count == 0; }
    // The card value at index i (0 = bottom), always positive.
    int Value(int i) const { return cards[i] < 0 ? -cards[i] : cards[i]; }
    bool IsFaceUp(int i) const { return cards[i] > 0; }
    int TopValue() const { return Value(count - 1); }
    bool IsTopFaceUp() const { return count > 0 && cards[count - 1] > 0; }
    int FaceDownCount() const;
    bool operator==(const Column&) const;
};

// Why a move was refused.
enum class Refusal : std::uint8_t {
    kNone,         // accepted
    kBadColumn,    // a column index outside 0..9
    kSameColumn,   // source and target are one column
    kEmptySource,  // nothing to move
    kNotMovable,   // the count is 0 or reaches past the movable run
    kDropRefused,  // the target is neither empty nor topped by a card one higher
    kStockEmpty,   // a deal with no card left in the stock
};
std::string_view RefusalName(Refusal refusal);

struct Move {
    enum class Kind : std::uint8_t {
        kRun,        // the top `count` cards of column `from` onto column `to`
        kDealStock,  // one row from the stock
    };
    Kind kind = Kind::kRun;
    std::int8_t from = 0;
    std::int8_t to = 0;
    std::int8_t count = 0;

    static constexpr Move Run(int from_column, int card_count, int to_column) {
        return Move{Kind::kRun, static_cast<std::int8_t>(from_column),
                    static_cast<std::int8_t>(to_column), static_cast<std::int8_t>(card_count)};
    }
    static constexpr Move DealStock() { return Move{Kind::kDealStock, 0, 0, 0}; }
    bool operator==(const Move&) const = default;
};

// What the game did besides the move itself (the view scores and animates these).
struct MoveEffects {
    int turned_cards = 0;    // face-down cards turned face-up (10 points each in the game)
    int collected_runs = 0;  // finished runs sent to a foundation (13 cards, 10 points each)
    int dealt_cards = 0;     // cards the stock dealt
};

struct Board {
    std::array<Column, kColumnCount> columns{};
    // The stock in list order; the last card is dealt first.
    std::array<std::int8_t, kStockSize> stock{};
    std::uint8_t stock_count = 0;
    // The suit of the run each foundation holds; 0 for an empty foundation.
    std::array<std::int8_t, kFoundationCount> foundations{};
    std::int8_t suit_count = 1;

    int StockCount() const { return stock_count; }
    int CollectedRuns() const;
    // Won when every card lies on a foundation.
    bool IsWon() const;
    bool operator==(const Board&) const;
};

struct MoveOutcome {
    Refusal refusal = Refusal::kNone;
    Board board;  // the board after the move; the board as it was when refused
    MoveEffects effects;
    bool Accepted() const { return refusal == Refusal::kNone; }
};

// Length of the movable run: the top card and, going down, each face-up card of
// the same suit as the card above it and one higher. 0 for an empty column or a
// face-down top (a card nobody can see is not moved).
int MovableRunLength(const Column& column);

// The drop rule: the target is empty, or its face-up top card is one higher
// than the moved run's lowest card, whatever the suits.
bool CanDrop(const Column& target, int base_value);

// True when the top 13 cards are face-up, one suit, ace on top down to king.
bool HasFinishedRun(const Column& column);

// A stock deal is allowed whenever the stock holds a card.
bool CanDealStock(const Board& board);

// Checks a move without applying it.
Refusal CheckMove(const Board& board, const Move& move);

MoveOutcome ApplyMove(const Board& board, const Move& move);
// The same on a board the caller owns (the solver's hot path); the board is
// unchanged when the move is refused.
Refusal ApplyMoveInPlace(Board& board, const Move& move, MoveEffects* effects = nullptr);

// Sends a finished run on top of the column to the first empty foundation and
// turns the new top card. Returns the foundation index, or -1 when the column
// has no finished run or no foundation is free (the run then stays).
int CollectFinishedRun(Board& board, int column, MoveEffects* effects = nullptr);

// Every legal move: run moves source-major, counts ascending, targets in column
// order, then the stock deal. The capacity holds the worst case.
struct MoveList {
    std::array<Move, kColumnCount * kRunLength*(kColumnCount - 1) + 1> moves{};
    int count = 0;
    void Add(const Move& move) { moves[count++] = move; }
    std::span<const Move> View() const { return {moves.data(), static_cast<std::size_t>(count)}; }
};
void LegalMoves(const Board& board, MoveList& out);

}  // namespace cardtable::rules
