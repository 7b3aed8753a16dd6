/*
 * Looks for a winning line of play by depth-first recursion and reports its moves and the effort
 * spent. Solve resets the state of the previous run and starts Search, which takes the ordered
 * moves from Candidates, plays each on a copy of the board and goes deeper only where Visit meets
 * a new hash. path_ holds the moves that lead to the current board, so it is the solution once a
 * win ends the recursion.
 */
#include "solver.h"

#include <algorithm>
#include <array>

namespace levelgen {

using cardtable::rules::Board;
using cardtable::rules::CardNumber;
using cardtable::rules::CardSuit;
using cardtable::rules::Column;
using cardtable::rules::kColumnCount;
using cardtable::rules::Move;
using cardtable::rules::MoveEffects;
using cardtable::rules::Refusal;

namespace {

// Each step is reversible, so different inputs give different outputs; 0 maps to 0.
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}

std::uint64_t HashColumn(const Column& column) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ column.count;
    for (int i = 0; i < column.count; ++i) {
        // The index sits above the low eight bits, so it cannot overlap the card byte and the
        // order of the cards counts.
        h = Mix(h ^ static_cast<std::uint8_t>(column.cards[i] + 64) ^
                (static_cast<std::uint64_t>(i) << 8));
    }
    return h;
}

}  // namespace

std::uint64_t HashBoard(const Board& board) {
    std::array<std::uint64_t, kColumnCount> hashes{};
    for (int i = 0; i < kColumnCount; ++i) hashes[i] = HashColumn(board.columns[i]);
    // The fold below depends on order, so without the sort two boards with swapped columns would
    // hash differently.
    std::sort(hashes.begin(), hashes.end());
    std::uint64_t h = Mix(board.stock_count + 1);
    for (std::uint64_t c : hashes) h = Mix(h ^ c) + 0x632BE59BD9B4E019ull;
    // Visit reads 0 as a free slot, so 0 must not come out as a hash.
    return h == 0 ? 1 : h;
}

bool ReplayWins(Board board, const std::vector<Move>& moves) {
    for (const Move& move : moves) {
        if (cardtable::rules::ApplyMoveInPlace(board, move) != Refusal::kNone) return false;
    }
    return board.IsWon();
}

// Records a hash by linear probing and returns false if it was already there. The mask needs a
// power-of-two size, which Solve sets up and doubling keeps: 65536 slots grow to 131072 once 32768
// are used. Staying at most half full also guarantees that the probe ends.
bool Solver::Visit(std::uint64_t hash) {
    if (table_used_ * 2 >= table_.size()) {
        std::vector<std::uint64_t> old(table_.size() * 2, 0);
        old.swap(table_);
        table_used_ = 0;
        for (std::uint64_t h : old) {
            // The doubled table takes in no more than about a quarter of its slots here, so this
            // nested call does not grow it again.
            if (h != 0) Visit(h);
        }
    }
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (table_[i] == hash) return false;
        if (table_[i] == 0) {
            table_[i] = hash;
            ++table_used_;
            return true;
        }
    }
}

void Solver::Candidates(const Board& board, std::vector<Candidate>& out) const {
    out.clear();
    int first_empty = -1;
    for (int i = 0; i < kColumnCount; ++i) {
        if (board.columns[i].Empty()) {
            first_empty = i;
            break;
        }
    }
    for (int from = 0; from < kColumnCount; ++from) {
        const Column& source = board.columns[from];
        const int run = cardtable::rules::MovableRunLength(source);
        if (run == 0) continue;
        const int top_number = CardNumber(source.TopValue());
        // Index of the card under the run, or -1 when the run fills its column.
        const int below_index = source.count - run - 1;
        const bool below_face_down = below_index >= 0 && !source.IsFaceUp(below_index);
        // The whole run already sits on a card one higher (of another suit).
        const bool run_is_seated =
            below_index >= 0 && source.IsFaceUp(below_index) &&
            CardNumber(source.Value(below_index)) == CardNumber(source.Value(below_index + 1)) + 1;
        for (int to = 0; to < kColumnCount; ++to) {
            if (to == from) continue;
            const Column& target = board.columns[to];
            int count = 0;
            if (target.Empty()) {
                if (to != first_empty || below_index < 0) continue;
                count = run;
            } else {
                if (!target.IsTopFaceUp()) continue;
                // The base of the moved part must be one below the target: with a run 5, 4, 3, a
                // target 6 gives 3 cards, a target 5 gives 2 (4 and 3), and a target 7 gives 4,
                // more than the run has.
                count = CardNumber(target.TopValue()) - top_number;
                if (count < 1 || count > run) continue;
            }
            const int base = source.Value(source.count - count);
            const bool same_suit = !target.Empty() && CardSuit(target.TopValue()) == CardSuit(base);
            int score = 0;
            if (count < run) {
                // Splitting a same-suit run pays only when it finishes a run.
                const bool finishes = same_suit && CardNumber(source.TopValue()) == 1 &&
                                      cardtable::rules::MovableRunLength(target) + count >= 13;
                if (!finishes) continue;
                score += 10000;
            } else {
                if (same_suit && CardNumber(source.TopValue()) == 1 &&
                    cardtable::rules::MovableRunLength(target) + count >= 13) {
                    score += 10000;
                }
                // Fewer hidden cards score higher: 3 left give 1000 + 4 * 17 = 1068.
                if (below_face_down) score += 1000 + 4 * (20 - source.FaceDownCount());
                if (below_index < 0) score += 500;
                if (run_is_seated && !same_suit) score -= 400;
            }
            if (same_suit) score += 300 + count;
            if (target.Empty()) score -= 150;
            out.push_back({Move::Run(from, count, to), score});
        }
    }
    // Equal scores keep the order of the column loops, so the search and its node count are
    // repeatable.
    std::stable_sort(out.begin(), out.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    // Appended after the sort, so the deal is last whatever the scores are.
    if (cardtable::rules::CanDealStock(board)) out.push_back({Move::DealStock(), -100000});
}

bool Solver::Search(const Board& board, int depth) {
    // Tested before the budget, so a win reached with the last node still counts.
    if (board.IsWon()) return true;
    if (nodes_ >= node_budget_) {
        exhausted_ = true;
        return false;
    }
    ++nodes_;
    if (static_cast<int>(frames_.size()) <= depth) frames_.emplace_back();
    Candidates(board, frames_[depth]);
    // frames_ is indexed afresh each time because a deeper call may append to it and move its
    // elements; a held reference would dangle.
    for (std::size_t i = 0; i < frames_[depth].size(); ++i) {
        const Move move = frames_[depth][i].move;
        Board next = board;
        cardtable::rules::ApplyMoveInPlace(next, move);
        if (!Visit(HashBoard(next))) continue;
        path_.push_back(move);
        // A win returns without popping, which leaves the full solution in path_.
        if (Search(next, depth + 1)) return true;
        path_.pop_back();
        if (exhausted_) return false;
    }
    return false;
}

SolveResult Solver::Solve(const Board& start) {
    nodes_ = 0;
    exhausted_ = false;
    table_.assign(1 << 16, 0);
    table_used_ = 0;
    path_.clear();
    Visit(HashBoard(start));
    SolveResult result;
    result.won = Search(start, 0);
    result.budget_exhausted = exhausted_;
    result.nodes = nodes_;
    if (result.won) {
        result.solution = path_;
        result.stock_deals =
            static_cast<int>(std::count(path_.begin(), path_.end(), Move::DealStock()));
    }
    return result;
}

}  // namespace levelgen
