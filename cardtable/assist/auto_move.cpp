/*
 * Picks one run move at a time and replays that choice on a copy of the board to plan a whole
 * finish. FindAutoMove summarises the columns once, then asks one helper per pass whether a source
 * fits a target. PlanAutoFinish applies each chosen move through the rules before searching again,
 * so the summaries always match the current position.
 */
#include "cardtable/assist/auto_move.h"

#include "cardtable/assist/column_run.h"

namespace cardtable::assist {
namespace {

using rules::CardNumber;
using rules::CardSuit;

// First pass for one source and target: the index of the first card to move, or -1.
int FirstPassStart(const rules::Board& board, int from, int to, const ColumnRuns& runs) {
    const rules::Column& source = board.columns[from];
    const rules::Column& target = board.columns[to];
    const ColumnRun& s = runs[from];
    const ColumnRun& t = runs[to];
    // A run with base index 0 fills its column, so moving it would only swap which column is
    // empty.
    if (target.Empty()) return s.base_index == 0 ? -1 : s.base_index;
    // A face-down top takes nothing (never left so by the rules; guarded anyway).
    if (!t.HasRun()) return -1;
    if (CardSuit(t.top_value) != CardSuit(s.base_value)) return -1;
    // Equal bases are refused too, so cards only travel towards the run with the higher base and
    // cannot be passed straight back.
    if (s.BaseNumber() >= t.BaseNumber()) return -1;
    // With a target run 9-8-7 and a source run 8-7-6-5 the wanted number is 6, so 6-5 moves and
    // the source keeps 8-7.
    const int wanted = t.TopNumber() - 1;
    for (int i = s.base_index; i < source.Size(); ++i) {
        if (CardNumber(source.Value(i)) == wanted) return i;
    }
    return -1;
}

bool SecondPassFits(const rules::Board& board, int from, int to, const ColumnRuns& runs) {
    const ColumnRun& s = runs[from];
    const ColumnRun& t = runs[to];
    if (!t.HasRun()) return false;
    if (CardSuit(t.top_value) == CardSuit(s.base_value)) return false;
    if (t.TopNumber() != s.BaseNumber() + 1) return false;
    const int link = StartLink(board.columns[from], s);
    // A run based on 7 that already lies on an 8 stays there: another 8 as target top has a base
    // of at least 8, so the link blocks the move.
    return !(link != 0 && t.BaseNumber() >= CardNumber(link));
}

}  // namespace

std::optional<AutoMove> FindAutoMove(const rules::Board& board) {
    const ColumnRuns runs = ReadColumnRuns(board);
    const auto targets = TargetOrder(runs);
    for (const int to : targets) {
        for (int from = 0; from < rules::kColumnCount; ++from) {
            if (from == to || !runs[from].HasRun()) continue;
            const int start = FirstPassStart(board, from, to, runs);
            if (start >= 0) {
                const int count = board.columns[from].Size() - start;
                return AutoMove{rules::Move::Run(from, count, to), 1};
            }
        }
    }
    // Reached only after the first pass has failed for every target, so a same-suit join or an
    // empty column wins over any move found here.
    for (const int to : targets) {
        for (int from = 0; from < rules::kColumnCount; ++from) {
            if (from == to || !runs[from].HasRun()) continue;
            if (SecondPassFits(board, from, to, runs)) {
                return AutoMove{rules::Move::Run(from, runs[from].length, to), 2};
            }
        }
    }
    return std::nullopt;
}

bool CanFinishAutomatically(const rules::Board& board) {
    if (board.stock_count != 0) return false;
    for (const auto& column : board.columns) {
        if (rules::MovableRunLength(column) != column.Size()) return false;
    }
    return true;
}

AutoFinishPlan PlanAutoFinish(const rules::Board& board, int max_moves) {
    AutoFinishPlan plan;
    rules::Board current = board;
    while (!current.IsWon() && static_cast<int>(plan.moves.size()) < max_moves) {
        // The deal is only the fallback: a found run move replaces it, and the loop ends when
        // there is neither a move nor a legal deal.
        rules::Move move = rules::Move::DealStock();
        if (const auto found = FindAutoMove(current)) {
            move = found->move;
        } else if (!rules::CanDealStock(current)) {
            break;
        }
        // A refused move ends the plan before it is recorded, so the list holds only moves that
        // were applied, in playable order.
        if (rules::ApplyMoveInPlace(current, move) != rules::Refusal::kNone) break;
        plan.moves.push_back(move);
    }
    plan.won = current.IsWon();
    return plan;
}

}  // namespace cardtable::assist
