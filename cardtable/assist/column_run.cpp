/*
 * Reduces each column to a small run summary that the move searches compare. The summaries are a
 * snapshot: they must be read again after the board changes, and StartLink needs a run read from
 * the same column.
 */
#include "cardtable/assist/column_run.h"

#include <algorithm>

namespace cardtable::assist {

ColumnRun ReadColumnRun(const rules::Column& column) {
    ColumnRun run;
    run.length = rules::MovableRunLength(column);
    // Keeps the no-run defaults and avoids reading a base card that does not exist.
    if (run.length == 0) return run;
    // Six cards with a movable run of two put the base at index 4.
    run.base_index = column.Size() - run.length;
    run.base_value = column.Value(run.base_index);
    run.top_value = column.TopValue();
    return run;
}

ColumnRuns ReadColumnRuns(const rules::Board& board) {
    ColumnRuns runs;
    for (int i = 0; i < rules::kColumnCount; ++i) runs[i] = ReadColumnRun(board.columns[i]);
    return runs;
}

std::array<int, rules::kColumnCount> TargetOrder(const ColumnRuns& runs) {
    std::array<int, rules::kColumnCount> order{};
    // Board order is the starting point because the stable sort keeps ties as they stand: bases 5,
    // 13, 0, 13 in the first four columns rank them 1, 3, 0, 2.
    for (int i = 0; i < rules::kColumnCount; ++i) order[i] = i;
    // Without a run the key is 0, below every card number, so those columns sort last.
    std::stable_sort(order.begin(), order.end(),
                     [&runs](int a, int b) { return runs[a].BaseNumber() > runs[b].BaseNumber(); });
    return order;
}

int StartLink(const rules::Column& column, const ColumnRun& run) {
    if (!run.HasRun() || run.base_index == 0) return 0;
    const int below = run.base_index - 1;
    if (!column.IsFaceUp(below)) return 0;
    const int value = column.Value(below);
    return rules::CardNumber(value) == run.BaseNumber() + 1 ? value : 0;
}

}  // namespace cardtable::assist
