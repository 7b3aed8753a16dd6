/*
 * Reads the card objects of every pile and turns them into plain numbers, without changing the
 * piles. SavePilesInto keeps the face of each column card as a sign, while Snapshot fills the
 * fixed-size rules board and leaves out what does not fit or is not a card value. Both walk each
 * pile in its stored order.
 */
#include "cardtable/board/table_state.h"

#include <cstddef>
#include <cstdint>

#include "cardtable/board/board_context.h"
#include "cardtable/board/collect_stack.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/records/solitaire_start.h"

namespace cardtable::board {

void SavePilesInto(const BoardContext& context, SolitaireStart& record) {
    // Replaces whatever an earlier save left and gives each empty foundation its own empty list,
    // so list positions keep matching pile numbers.
    record.collect_pokers.assign(context.collect_stacks.size(), {});
    for (std::size_t i = 0; i < context.collect_stacks.size(); ++i) {
        for (NormalPoker* poker : context.collect_stacks[i]->current_pokers) {
            record.collect_pokers[i].push_back(poker->poker_index);
        }
    }
    record.normal_pokers.assign(context.normal_stacks.size(), {});
    for (std::size_t i = 0; i < context.normal_stacks.size(); ++i) {
        for (NormalPoker* poker : context.normal_stacks[i]->current_pokers) {
            // The sign holds the face: a card with index 7 is stored as 7 when open and as -7 when
            // face-down.
            record.normal_pokers[i].push_back(poker->poker_opening ? poker->poker_index
                                                                   : -poker->poker_index);
        }
    }
    // Cleared before the null check, so a board without a stock saves an empty one instead of the
    // previous save's cards.
    record.next_hide_pokers.clear();
    if (!context.next_stack) return;
    for (NormalPoker* poker : context.next_stack->current_pokers) {
        record.next_hide_pokers.push_back(poker->poker_index);
    }
}

rules::Board Snapshot(const BoardContext& context, int suit_number) {
    rules::Board out;
    out.suit_count = static_cast<std::int8_t>(rules::ClampSuitCount(suit_number));
    for (std::size_t i = 0; i < context.normal_stacks.size() && i < out.columns.size(); ++i) {
        if (context.normal_stacks[i]) out.columns[i] = context.normal_stacks[i]->ToRules();
    }
    if (context.next_stack) {
        for (NormalPoker* poker : context.next_stack->current_pokers) {
            if (out.stock_count >= out.stock.size()) break;
            // A skipped entry uses up no slot, so the stock has no gaps and stock_count stays
            // equal to the cards written.
            if (!poker || !rules::IsCardValue(poker->poker_index)) continue;
            out.stock[out.stock_count++] = static_cast<std::int8_t>(poker->poker_index);
        }
    }
    for (std::size_t i = 0; i < context.collect_stacks.size() && i < out.foundations.size(); ++i) {
        const CollectStack* stack = context.collect_stacks[i];
        if (!stack || stack->current_pokers.empty()) continue;
        const NormalPoker* first = stack->current_pokers.front();
        // The first card decides the suit for the whole foundation; if its index is not a card
        // value, the entry keeps its default.
        if (rules::IsCardValue(first->poker_index)) {
            out.foundations[i] = static_cast<std::int8_t>(rules::CardSuit(first->poker_index));
        }
    }
    return out;
}

}  // namespace cardtable::board
