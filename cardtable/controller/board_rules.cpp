/*
 * Works out the controller's decisions from plain values alone, with no shared state and no
 * required order of calls. Each function builds its answer from its arguments and leaves them
 * unchanged.
 */
#include "cardtable/controller/board_rules.h"

#include <algorithm>
#include <limits>

namespace cardtable::controller {

std::vector<DealSlot> DealOrder(std::span<const int> column_heights) {
    std::vector<DealSlot> order;
    int tallest = 0;
    for (int height : column_heights) tallest = std::max(tallest, height);
    // Heights 2, 1, 2 give (0,0), (1,0), (2,0), (0,1), (2,1) as column and depth: column 1 drops
    // out after its only card.
    for (int depth = 0; depth < tallest; ++depth) {
        for (std::size_t column = 0; column < column_heights.size(); ++column) {
            if (depth < column_heights[column]) {
                order.push_back({static_cast<int>(column), depth});
            }
        }
    }
    return order;
}

bool AutoFinishReady(const rules::Board& board) {
    if (board.StockCount() > 0) return false;
    for (const rules::Column& column : board.columns) {
        for (int i = 0; i < column.Size(); ++i) {
            if (!column.IsFaceUp(i)) return false;
            if (i == 0) continue;
            const int below = column.Value(i - 1);
            const int here = column.Value(i);
            if (rules::CardSuit(below) != rules::CardSuit(here) ||
                rules::CardNumber(below) != rules::CardNumber(here) + 1) {
                return false;
            }
        }
    }
    return true;
}

int ScoreWithTimeBonus(int score, int seconds) {
    const int bonus = 700000 / std::max(seconds, 1);
    // Summed in long long so a score near the int limit is capped rather than overflowing. With
    // score 500 and 300 seconds, the bonus is 2333 and the total 2833.
    const long long total = static_cast<long long>(score) + bonus;
    if (total < 0) return 0;
    if (total > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(total);
}

std::vector<bool> WinAnimationSelection(std::span<const int> card_values) {
    std::vector<bool> flies(card_values.size(), true);
    // Up to 52 cards all fly.
    if (card_values.size() < 53) return flies;
    for (std::size_t i = 0; i < card_values.size(); ++i) flies[i] = card_values[i] % 2 != 0;
    return flies;
}

}  // namespace cardtable::controller
