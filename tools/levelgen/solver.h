#pragma once
// A depth-first Spider solver over the shared rules model.
//
// Why depth-first with ordering and a visited set, not best-first: a board is
// about 1.2 KB, and best-first would hold every open board in memory across
// eight generator threads; depth-first keeps one board per depth and a table
// of 64-bit state hashes. Column order does not matter for winning, so the
// hash is taken over the sorted column hashes and mirrored positions meet in
// the table.
//
// Move pruning (all moves the game allows remain reachable unless noted):
// - onto a card: only the one count whose lowest card is one below the target;
// - part of a same-suit run is split off only when the move finishes a run
//   (splitting otherwise just trades places with an equal run);
// - into an empty column: the whole movable run, to the first empty column
//   only, never a run that already fills its column;
// - the stock deal is tried last.
// The pruning makes the solver incomplete: "not solved" means "not found
// within the budget", while a found solution is a proof, since it is replayed
// through the rules model by the caller and by the tests.

#include <cstdint>
#include <vector>

#include "cardtable/rules/board.h"

namespace levelgen {

struct SolveResult {
    bool won = false;
    bool budget_exhausted = false;  // stopped by the node budget, not by a full search
    std::int64_t nodes = 0;         // boards expanded
    std::vector<cardtable::rules::Move> solution;  // from the deal to the win
    int stock_deals = 0;                           // deals in the solution
};

class Solver {
public:
    explicit Solver(std::int64_t node_budget) : node_budget_(node_budget) {}
    SolveResult Solve(const cardtable::rules::Board& start);

private:
    struct Candidate {
        cardtable::rules::Move move;
        int score;
    };
    bool Search(const cardtable::rules::Board& board, int depth);
    void Candidates(const cardtable::rules::Board& board, std::vector<Candidate>& out) const;
    bool Visit(std::uint64_t hash);

    std::int64_t node_budget_;
    std::int64_t nodes_ = 0;
    bool exhausted_ = false;
    std::vector<std::uint64_t> table_;  // open addressing, 0 = empty slot
    std::size_t table_used_ = 0;
    std::vector<std::vector<Candidate>> frames_;
    std::vector<cardtable::rules::Move> path_;
};

std::uint64_t HashBoard(const cardtable::rules::Board& board);

// Replays a move list from a board; true when every move is accepted and the
// board ends won.
bool ReplayWins(cardtable::rules::Board board, const std::vector<cardtable::rules::Move>& moves);

}  // namespace levelgen
