/*
 * Copies the live board into a plain rules::Board by value, reading the piles and changing none of
 * them. Columns and foundations keep their index, a missing pile leaves its slot at the default,
 * and the stock is packed without gaps.
 */
#include "cardtable/services/board_snapshot.h"

#include <cstddef>
#include <cstdint>

#include "cardtable/board/collect_stack.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/controller/solitaire_board.h"

namespace cardtable::services {

rules::Board BoardSnapshot(const SolitaireBoard& board) {
    rules::Board out;
    out.suit_count =
        static_cast<std::int8_t>(rules::ClampSuitCount(board.solitaire_start.suit_number));
    for (std::size_t i = 0; i < board.normal_stacks.size() && i < out.columns.size(); ++i) {
        if (board.normal_stacks[i]) out.columns[i] = board.normal_stacks[i]->ToRules();
    }
    if (board.next_stack) {
        for (NormalPoker* poker : board.next_stack->current_pokers) {
            // Stops at the model's fixed stock capacity. A card skipped below uses no slot, so
            // stock_count stays the number of entries written.
            if (out.stock_count >= out.stock.size()) break;
            if (!poker || !rules::IsCardValue(poker->poker_index)) continue;
            out.stock[out.stock_count++] = static_cast<std::int8_t>(poker->poker_index);
        }
    }
    for (std::size_t i = 0; i < board.collect_stacks.size() && i < out.foundations.size(); ++i) {
        const CollectStack* stack = board.collect_stacks[i];
        if (!stack) continue;
        // The front card alone settles the suit, so a foundation counts as taken from its first
        // card on.
        const NormalPoker* first =
            stack->current_pokers.empty() ? nullptr : stack->current_pokers.front();
        if (first && rules::IsCardValue(first->poker_index)) {
            out.foundations[i] = static_cast<std::int8_t>(rules::CardSuit(first->poker_index));
        }
    }
    return out;
}

}  // namespace cardtable::services
