/*
 * Works out on values alone how one suit leaves the tableau and stock for a foundation. PlanMagic
 * copies the board and chooses a foundation, then alternates FindMagicCard and TakeCard on that
 * copy, so each search sees the piles as the last removal left them. The caller's board is only
 * read; the result is the plan's own board together with the list of places the cards came from.
 */
#include "cardtable/assist/magic_search.h"

#include <algorithm>

namespace cardtable::assist {
namespace {

// A face-down card is stored as a negative value, so turning it is a negation: -5 becomes 5. An
// empty column or a face-up top is left alone and not counted, so a repeated call cannot count the
// same card twice.
void TurnTop(rules::Column& column, int& turned) {
    if (column.count > 0 && column.cards[column.count - 1] < 0) {
        column.cards[column.count - 1] = static_cast<std::int8_t>(-column.cards[column.count - 1]);
        ++turned;
    }
}

void TakeCard(rules::Board& board, const CardPlace& place, int& turned) {
    if (place.pile == CardPlace::Pile::kStock) {
        // Shifts the later cards down over the gap, keeping their order: with five cards and index
        // 2, slots 3 and 4 move to 2 and 3. Slot 4 keeps its old value, so readers must stop at
        // the count.
        std::copy(board.stock.begin() + place.index + 1, board.stock.begin() + board.stock_count,
                  board.stock.begin() + place.index);
        --board.stock_count;
        return;
    }
    rules::Column& column = board.columns[place.column];
    // Must be read before the count drops; afterwards the same test would match the card below the
    // top.
    const bool was_top = place.index == column.count - 1;
    std::copy(column.cards.begin() + place.index + 1, column.cards.begin() + column.count,
              column.cards.begin() + place.index);
    --column.count;
    if (was_top) TurnTop(column, turned);
}

}  // namespace

bool MatchesMagicCard(int value, int suit, int number) {
    if (rules::CardNumber(value) != number) return false;
    return suit <= 0 || rules::CardSuit(value) == suit;
}

std::optional<CardPlace> FindMagicCard(const rules::Board& board, int suit, int number) {
    int tallest = 0;
    for (const auto& column : board.columns) tallest = std::max(tallest, column.Size());
    for (int depth = 0; depth < tallest; ++depth) {
        for (int c = 0; c < rules::kColumnCount; ++c) {
            const rules::Column& column = board.columns[c];
            const int index = column.Size() - 1 - depth;
            // A column shorter than this layer has nothing here: three cards at depth 3 give index
            // -1, while taller columns are still searched.
            if (index < 0) continue;
            const int value = column.Value(index);
            if (MatchesMagicCard(value, suit, number)) {
                return CardPlace{CardPlace::Pile::kColumn, c, index, depth, value};
            }
        }
    }
    for (int i = 0; i < board.stock_count; ++i) {
        const int value = board.stock[i] < 0 ? -board.stock[i] : board.stock[i];
        if (MatchesMagicCard(value, suit, number)) {
            return CardPlace{CardPlace::Pile::kStock, -1, i, 0, value};
        }
    }
    return std::nullopt;
}

int ChooseFoundation(const rules::Board& board, FoundationMask in_flight) {
    for (int i = 0; i < rules::kFoundationCount; ++i) {
        if (board.foundations[i] == 0 && (in_flight & (1u << i)) == 0) return i;
    }
    return -1;
}

MagicPlan PlanMagic(const rules::Board& board, FoundationMask in_flight) {
    MagicPlan plan;
    plan.board = board;
    plan.foundation = ChooseFoundation(board, in_flight);
    if (plan.foundation >= 0) {
        for (int number = 1; number <= rules::kRunLength; ++number) {
            // For number 1 the plan's suit is still 0, so an Ace of whichever suit comes first
            // matches; the next line but one then binds the later searches to that suit.
            const auto place = FindMagicCard(plan.board, plan.suit, number);
            if (!place) break;
            if (number == 1) plan.suit = rules::CardSuit(place->value);
            plan.cards[plan.card_count++] = *place;
            TakeCard(plan.board, *place, plan.turned_cards);
        }
        if (plan.card_count > 0) {
            plan.board.foundations[plan.foundation] = static_cast<std::int8_t>(plan.suit);
        }
    }
    // Runs even when no card was taken. Tops already turned by TakeCard are positive by now and
    // add nothing to the count.
    for (auto& column : plan.board.columns) TurnTop(column, plan.turned_cards);
    return plan;
}

}  // namespace cardtable::assist
