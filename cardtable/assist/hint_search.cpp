/*
 * Finds the first worthwhile move on a board and turns the result, or its absence, into what the
 * player is shown. FindHintMove reads the column runs once and tries small per-pass helpers on
 * pairs of columns. FindManualHint and FindIdleHint both start from that search and differ only in
 * their fallbacks. The board is only read, so a returned move is a proposal that the caller has to
 * play.
 */
#include "cardtable/assist/hint_search.h"

#include "cardtable/assist/column_run.h"

namespace cardtable::assist {
namespace {

using rules::CardNumber;
using rules::CardSuit;

// Pass 1 for one source and target; the index of the first card to move, or -1.
int SameSuitStart(const rules::Column& source, const ColumnRun& s, const ColumnRun& t) {
    if (!t.HasRun()) return -1;
    if (CardSuit(t.top_value) != CardSuit(s.base_value)) return -1;
    // The strict comparison also refuses equal bases, so two like runs cannot trade cards back and
    // forth.
    if (s.BaseNumber() >= t.BaseNumber()) return -1;
    const int wanted = t.TopNumber() - 1;
    for (int i = s.base_index; i < source.Size(); ++i) {
        if (CardNumber(source.Value(i)) != wanted) continue;
        // The wanted card is the base, so the whole run moves: 7-6-5 onto a run ending in 8.
        if (i == s.base_index) return i;
        // Splitting a run only pays when it finishes King to Ace.
        const bool completes = t.BaseNumber() == rules::kRunLength && s.TopNumber() == 1;
        // Target 13 down to 6 and source 9 down to 1: the cards 5 to 1 move and complete the run.
        // If the source ended at 2, the split would be refused. Numbers do not repeat within a
        // run, so searching further is pointless.
        return completes ? i : -1;
    }
    return -1;
}

bool OtherSuitFits(const rules::Column& source, const ColumnRun& s, const ColumnRun& t) {
    if (!t.HasRun()) return false;
    if (CardSuit(t.top_value) == CardSuit(s.base_value)) return false;
    if (t.TopNumber() != s.BaseNumber() + 1) return false;
    // A run lying on a face-up card one higher would only exchange that card for another of the
    // same number.
    const int link = StartLink(source, s);
    return !(link != 0 && t.BaseNumber() >= CardNumber(link));
}

bool EmptyColumnFits(const rules::Column& source, const ColumnRun& s, const rules::Column& target) {
    if (s.base_index == 0) return false;
    if (!target.Empty()) return false;
    // StartLink also gives 0 when the card below is face-down or does not fit, so a run covering
    // such a card may move to the empty column.
    return StartLink(source, s) == 0;
}

HintMove MakeHint(const rules::Board& board, int from, int start, int to, HintPass pass) {
    HintMove hint;
    hint.from = from;
    hint.run_start = start;
    // Everything from the start index to the top moves: 12 cards with start 9 give a count of 3.
    hint.count = board.columns[from].Size() - start;
    hint.to = to;
    hint.pass = pass;
    return hint;
}

}  // namespace

std::optional<HintMove> FindHintMove(const rules::Board& board) {
    const ColumnRuns runs = ReadColumnRuns(board);
    const auto targets = TargetOrder(runs);
    // The pass is the outermost loop, so a later kind of move is considered only when the earlier
    // kind fails for every pair of columns.
    for (const HintPass pass :
         {HintPass::kSameSuit, HintPass::kOtherSuit, HintPass::kEmptyColumn}) {
        for (const int to : targets) {
            for (int from = 0; from < rules::kColumnCount; ++from) {
                const ColumnRun& s = runs[from];
                // The helpers rely on this check: without a run the base index is -1, which must
                // not be used to read a card.
                if (from == to || !s.HasRun()) continue;
                const rules::Column& source = board.columns[from];
                switch (pass) {
                    case HintPass::kSameSuit: {
                        const int start = SameSuitStart(source, s, runs[to]);
                        if (start >= 0) return MakeHint(board, from, start, to, pass);
                        break;
                    }
                    case HintPass::kOtherSuit:
                        if (OtherSuitFits(source, s, runs[to])) {
                            return MakeHint(board, from, s.base_index, to, pass);
                        }
                        break;
                    case HintPass::kEmptyColumn:
                        if (EmptyColumnFits(source, s, board.columns[to])) {
                            return MakeHint(board, from, s.base_index, to, pass);
                        }
                        break;
                }
            }
        }
    }
    return std::nullopt;
}

ManualHint FindManualHint(const rules::Board& board) {
    ManualHint hint;
    if (const auto move = FindHintMove(board)) {
        hint.kind = ManualHint::Kind::kMove;
        hint.move = *move;
    } else {
        // Stuck is reported only when both the search and the stock deal are ruled out.
        hint.kind =
            rules::CanDealStock(board) ? ManualHint::Kind::kStockBlink : ManualHint::Kind::kStuck;
    }
    return hint;
}

IdleHint FindIdleHint(const rules::Board& board) {
    IdleHint hint;
    if (const auto move = FindHintMove(board)) {
        hint.kind = IdleHint::Kind::kMove;
        hint.move = *move;
        return hint;
    }
    // An empty column can exist without a move, for example when every run fills its own column or
    // lies on a link. It takes priority over the stock.
    for (int i = 0; i < rules::kColumnCount; ++i) {
        if (board.columns[i].Empty()) {
            hint.kind = IdleHint::Kind::kEmptyColumn;
            hint.column = i;
            return hint;
        }
    }
    hint.kind = rules::CanDealStock(board) ? IdleHint::Kind::kStock : IdleHint::Kind::kNothing;
    return hint;
}

}  // namespace cardtable::assist
