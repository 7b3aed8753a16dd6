#pragma once
// What the searches need to know about one column's movable run, and the
// target order every search shares.
//
// The hint, the automatic finish and the robot all try targets in the same
// order: the columns sorted by the number of their movable run's base card,
// highest first, columns without a movable card last, ties in board order. A
// high base means a long way to a King-to-Ace run, so those targets are the
// ones worth building on first.

#include <array>

#include "cardtable/rules/board.h"

namespace cardtable::assist {

// One column's movable run (inputs: the column; all values positive cards).
struct ColumnRun {
    int length = 0;       // cards in the movable run; 0 for an empty column or a face-down top
    int base_index = -1;  // index of the run's base (lowest-listed card), -1 without a run
    int base_value = 0;   // the base card, 0 without a run
    int top_value = 0;    // the column's top card, 0 without a run

    bool HasRun() const { return length > 0; }
    int BaseNumber() const { return length > 0 ? rules::CardNumber(base_value) : 0; }
    int TopNumber() const { return length > 0 ? rules::CardNumber(top_value) : 0; }
};

ColumnRun ReadColumnRun(const rules::Column& column);

using ColumnRuns = std::array<ColumnRun, rules::kColumnCount>;
ColumnRuns ReadColumnRuns(const rules::Board& board);

// The ten columns in target order (see above).
std::array<int, rules::kColumnCount> TargetOrder(const ColumnRuns& runs);

// The card the run already lies on when that card is a natural link: the
// face-up card just under the run whose number is one more than the run's
// base, whatever its suit. Returns its value, or 0 when there is none (the run
// fills its column, lies on a face-down card, or on a card that does not fit).
// A run lying on such a link gains nothing by moving onto another card of the
// same number.
int StartLink(const rules::Column& column, const ColumnRun& run);

}  // namespace cardtable::assist
