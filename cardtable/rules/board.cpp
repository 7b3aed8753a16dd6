/*
 * Holds the rules for moving cards between columns, dealing from the stock and collecting finished
 * runs. MovableRunLength and CanDrop decide what is legal, and both CheckMove and LegalMoves are
 * built on them, so a listed move is also an accepted one. ApplyMoveInPlace checks first, changes
 * the board and then performs the follow-ups through TurnTop and CollectFinishedRun; ApplyMove
 * does the same on a copy. Columns and stock shrink by lowering their count only, so cells past
 * the count can hold old cards and must not be read.
 */
#include "cardtable/rules/board.h"

#include <algorithm>

namespace cardtable::rules {

int Column::FaceDownCount() const {
    int face_down = 0;
    for (int i = 0; i < count; ++i) face_down += cards[i] < 0 ? 1 : 0;
    return face_down;
}

// Compares only the live cards. Two equal columns may differ past count, where moved cards are
// left behind, so a defaulted comparison would tell them apart.
bool Column::operator==(const Column& other) const {
    return count == other.count &&
           std::equal(cards.begin(), cards.begin() + count, other.cards.begin());
}

int Board::CollectedRuns() const {
    return static_cast<int>(std::count_if(foundations.begin(), foundations.end(),
                                          [](std::int8_t suit) { return suit != 0; }));
}

// Looks at the stock and the columns, not at the foundations, so a default board without any cards
// also counts as won.
bool Board::IsWon() const {
    if (stock_count != 0) return false;
    return std::all_of(columns.begin(), columns.end(), [](const Column& c) { return c.Empty(); });
}

// Foundations are compared slot by slot: the same runs collected in another order make a different
// board.
bool Board::operator==(const Board& other) const {
    return columns == other.columns && stock_count == other.stock_count &&
           std::equal(stock.begin(), stock.begin() + stock_count, other.stock.begin()) &&
           foundations == other.foundations && suit_count == other.suit_count;
}

std::string_view RefusalName(Refusal refusal) {
    switch (refusal) {
        case Refusal::kNone: return "accepted";
        case Refusal::kBadColumn: return "no such column";
        case Refusal::kSameColumn: return "source and target are the same column";
        case Refusal::kEmptySource: return "the source column is empty";
        case Refusal::kNotMovable: return "those cards are not one movable run";
        case Refusal::kDropRefused: return "the target accepts only a card one lower";
        case Refusal::kStockEmpty: return "the stock is empty";
    }
    return "unknown";
}

// Walks down from the top until a card is face-down, of another suit or not one higher. For 22, 8,
// 7, 6 (bottom to top) it counts 6, 7 and 8 and stops at 22, a 9 of suit 2, giving 3. Numbers end
// at 13, so the result never exceeds kRunLength.
int MovableRunLength(const Column& column) {
    if (!column.IsTopFaceUp()) return 0;
    int length = 1;
    for (int i = column.count - 2; i >= 0; --i) {
        if (!column.IsFaceUp(i)) break;
        const int above = column.Value(i + 1);
        const int here = column.Value(i);
        if (CardSuit(here) != CardSuit(above) || CardNumber(here) != CardNumber(above) + 1) break;
        ++length;
    }
    return length;
}

// A 5 of suit 1 (value 5) may go on a 6 of suit 2 (value 19). A king would need a 14, so it fits
// only on an empty column.
bool CanDrop(const Column& target, int base_value) {
    if (target.Empty()) return true;
    return target.IsTopFaceUp() && CardNumber(target.TopValue()) == CardNumber(base_value) + 1;
}

bool HasFinishedRun(const Column& column) {
    if (column.count < kRunLength) return false;
    // A quick way out before the walk: a run of 13 can only go from king down to ace, so its top
    // card must be an ace.
    if (!column.IsTopFaceUp() || CardNumber(column.TopValue()) != 1) return false;
    return MovableRunLength(column) >= kRunLength;
}

bool CanDealStock(const Board& board) {
    return board.stock_count > 0;
}

namespace {

bool ValidColumn(int index) {
    return index >= 0 && index < kColumnCount;
}

void TurnTop(Column& column, MoveEffects* effects) {
    if (column.count > 0 && column.cards[column.count - 1] < 0) {
        column.cards[column.count - 1] = static_cast<std::int8_t>(-column.cards[column.count - 1]);
        if (effects) ++effects->turned_cards;
    }
}

}  // namespace

// The order matters: indices are checked before they select a column, and the count before it is
// used to find the run's lowest card. For a stock deal the column and count fields are ignored.
Refusal CheckMove(const Board& board, const Move& move) {
    if (move.kind == Move::Kind::kDealStock) {
        return CanDealStock(board) ? Refusal::kNone : Refusal::kStockEmpty;
    }
    if (!ValidColumn(move.from) || !ValidColumn(move.to)) return Refusal::kBadColumn;
    if (move.from == move.to) return Refusal::kSameColumn;
    const Column& source = board.columns[move.from];
    if (source.Empty()) return Refusal::kEmptySource;
    if (move.count < 1 || move.count > MovableRunLength(source)) return Refusal::kNotMovable;
    const int base_value = source.Value(source.count - move.count);
    if (!CanDrop(board.columns[move.to], base_value)) return Refusal::kDropRefused;
    return Refusal::kNone;
}

int CollectFinishedRun(Board& board, int column_index, MoveEffects* effects) {
    if (!ValidColumn(column_index)) return -1;
    Column& column = board.columns[column_index];
    // Each -1 is returned before anything is written, so the board is then unchanged. Suits start
    // at 1, which leaves 0 free to mark an empty foundation.
    if (!HasFinishedRun(column)) return -1;
    // The first foundation in board order that holds nothing.
    const auto free = std::find(board.foundations.begin(), board.foundations.end(), 0);
    if (free == board.foundations.end()) return -1;
    *free = static_cast<std::int8_t>(CardSuit(column.TopValue()));
    // Lowered only after the suit was read from the top card, since TopValue depends on count.
    column.count = static_cast<std::uint8_t>(column.count - kRunLength);
    if (effects) ++effects->collected_runs;
    TurnTop(column, effects);
    return static_cast<int>(free - board.foundations.begin());
}

Refusal ApplyMoveInPlace(Board& board, const Move& move, MoveEffects* effects) {
    const Refusal refusal = CheckMove(board, move);
    if (refusal != Refusal::kNone) return refusal;
    if (move.kind == Move::Kind::kDealStock) {
        int received = 0;
        // Takes cards from the end of the stock. With fewer than ten left only the first columns
        // receive one, and only those are checked for a finished run below.
        for (int i = 0; i < kColumnCount && board.stock_count > 0; ++i) {
            const std::int8_t card = board.stock[--board.stock_count];
            Column& column = board.columns[i];
            column.cards[column.count++] = static_cast<std::int8_t>(card < 0 ? -card : card);
            ++received;
        }
        if (effects) effects->dealt_cards += received;
        for (int i = 0; i < received; ++i) CollectFinishedRun(board, i, effects);
        return Refusal::kNone;
    }
    Column& source = board.columns[move.from];
    Column& target = board.columns[move.to];
    // Moving 3 cards from a column of 9 gives first = 6: cells 6..8 are copied and the source
    // keeps 6. CheckMove has ruled out equal columns, so the copy never overlaps.
    const int first = source.count - move.count;
    std::copy(source.cards.begin() + first, source.cards.begin() + source.count,
              target.cards.begin() + target.count);
    target.count = static_cast<std::uint8_t>(target.count + move.count);
    source.count = static_cast<std::uint8_t>(first);
    // Needs the lowered source count; before that the top would still be the moved card.
    TurnTop(source, effects);
    CollectFinishedRun(board, move.to, effects);
    return Refusal::kNone;
}

MoveOutcome ApplyMove(const Board& board, const Move& move) {
    MoveOutcome outcome;
    outcome.board = board;
    outcome.refusal = ApplyMoveInPlace(outcome.board, move, &outcome.effects);
    return outcome;
}

// Each shorter part of a run is listed too, and each empty column is a target of its own. Runs of
// at most 13 keep the list within its 10 x 13 x 9 + 1 = 1171 entries.
void LegalMoves(const Board& board, MoveList& out) {
    out.count = 0;
    for (int from = 0; from < kColumnCount; ++from) {
        const Column& source = board.columns[from];
        const int run = MovableRunLength(source);
        for (int count = 1; count <= run; ++count) {
            const int base_value = source.Value(source.count - count);
            for (int to = 0; to < kColumnCount; ++to) {
                if (to != from && CanDrop(board.columns[to], base_value)) {
                    out.Add(Move::Run(from, count, to));
                }
            }
        }
    }
    if (CanDealStock(board)) out.Add(Move::DealStock());
}

}  // namespace cardtable::rules
