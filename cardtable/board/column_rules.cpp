/*
 * Turns a column's card counts and available height into spacings, and picks the column a tapped
 * run goes to. ComputeSpacing works from numbers alone, while ChooseTapTarget ranks the columns by
 * RunStartNumber and scans that ranking twice, so a weaker kind of target is considered only after
 * the stronger kinds have failed in every column. Nothing here changes the board or keeps state
 * between calls.
 */
#include "cardtable/board/column_rules.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cardtable::board {

namespace {
float Clamp(float value, float low, float high) {
    if (!std::isfinite(value)) return high;
    return std::clamp(value, low, high);
}
}  // namespace

ColumnSpacing ComputeSpacing(int a, int b, int c, float height, bool super_stack) {
    ColumnSpacing out;
    if (!super_stack && b - c < 4) super_stack = true;
    out.super_stack = super_stack;
    if (super_stack) {
        out.background = MIN_STACK;
        // The last card needs no gap after it, so b face-up cards share b - 1 gaps: a = 3, b = 6
        // and height 200 give (200 - 54) / 5 = 29.2.
        const float d =
            b <= 1 ? MAX_STACK
                   : Clamp((height - MIN_STACK * static_cast<float>(a)) / static_cast<float>(b - 1),
                           0, MAX_STACK);
        out.light = out.gray = d;
        return out;
    }
    if (b == 0) {
        out.gray = MIN_STACK;
        out.background = MIN_STACK;
        out.light = MAX_STACK;
        return out;
    }
    out.background = MIN_STACK * REDUCE_STACK;
    c = std::max(c, 1);
    // Counts the face-up gaps in light-card units: a gray card weighs 0.45, and the -1 drops the
    // gap after the last card. With a = 2, b = 12, c = 2 and height 300 this is 5.5, so light is
    // (300 - 16.2) / 5.5, about 51.6, and gray about 23.2.
    const float divisor = static_cast<float>(b - c) * REDUCE_STACK - 1 + static_cast<float>(c);
    const float d = divisor <= 0
                        ? MAX_STACK
                        : Clamp((height - out.background * static_cast<float>(a)) / divisor,
                                MIN_STACK, MAX_STACK);
    out.light = d;
    out.gray = REDUCE_STACK * d;
    return out;
}

int RunStartNumber(const rules::Column& column) {
    const int run = rules::MovableRunLength(column);
    if (run == 0) return 0;
    return rules::CardNumber(column.Value(column.Size() - run));
}

int ChooseTapTarget(const rules::Board& board, int from, int count) {
    if (from < 0 || from >= rules::kColumnCount) return -1;
    const rules::Column& source = board.columns[from];
    if (count < 1 || count > source.Size()) return -1;
    const int base = source.Value(source.Size() - count);
    std::array<int, rules::kColumnCount> order{};
    for (int i = 0; i < rules::kColumnCount; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return RunStartNumber(board.columns[x]) > RunStartNumber(board.columns[y]);
    });
    auto one_higher = [&](const rules::Column& column) {
        return column.IsTopFaceUp() &&
               rules::CardNumber(column.TopValue()) == rules::CardNumber(base) + 1;
    };
    // For a tapped 7 with two same-suit 8s on top elsewhere, the 8 whose run starts at 11 is met
    // before a lone 8.
    for (int i : order) {
        if (i == from) continue;
        const rules::Column& column = board.columns[i];
        if (column.Empty()) return i;
        if (one_higher(column) && rules::CardSuit(column.TopValue()) == rules::CardSuit(base)) {
            return i;
        }
    }
    for (int i : order) {
        if (i == from) continue;
        const rules::Column& column = board.columns[i];
        if (!column.Empty() && one_higher(column) &&
            rules::CardSuit(column.TopValue()) != rules::CardSuit(base)) {
            return i;
        }
    }
    return -1;
}

}  // namespace cardtable::board
