#include "rating.h"

#include <cstdio>
#include <sstream>

#include "cardtable/rules/deal.h"
#include "solver.h"

namespace levelgen {

namespace {

// From the solver's effort over random deals (the generator prints the
// spread): at one suit most deals are won on the first line of play, so
// nodes close to the solution length mean "no dead end"; at two suits about
// half of the won deals need no more than a few thousand boards.
constexpr std::int64_t kSimpleSlackNodes = 10;
constexpr std::int64_t kNormalTwoSuitNodes = 3000;

SuitRating RateAt(const std::array<int, cardtable::rules::kDeckSize>& deck, int suits,
                  std::int64_t budget) {
    SuitRating rating;
    if (budget <= 0) return rating;
    rating.tried = true;
    const auto board = cardtable::rules::DealBoard(suits, deck);
    if (!board) return rating;
    Solver solver(budget);
    const SolveResult result = solver.Solve(*board);
    rating.nodes = result.nodes;
    // A solution counts only once the rules model itself has replayed it to a win.
    rating.won = result.won && ReplayWins(*board, result.solution);
    rating.moves = static_cast<int>(result.solution.size());
    rating.stock_deals = result.stock_deals;
    return rating;
}

}  // namespace

const char* DifficultyName(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::kNone: return "none";
        case Difficulty::kSimple: return "simple";
        case Difficulty::kNormal: return "normal";
        case Difficulty::kHard: return "hard";
    }
    return "none";
}

std::array<int, cardtable::rules::kDeckSize> DeckForSeed(std::uint64_t seed) {
    cardtable::rules::DealRandom random(seed);
    auto deck = cardtable::rules::ShuffledDeck(random);
    for (int& v : deck) v += 1;
    return deck;
}

DealRating RateDeal(std::uint64_t seed, const RatingBudget& budget) {
    DealRating rating;
    rating.seed = seed;
    rating.deck = DeckForSeed(seed);
    rating.one_suit = RateAt(rating.deck, 1, budget.one_suit_nodes);
    if (rating.one_suit.won) rating.two_suits = RateAt(rating.deck, 2, budget.two_suit_nodes);
    if (rating.two_suits.won) rating.four_suits = RateAt(rating.deck, 4, budget.four_suit_nodes);
    rating.difficulty = Classify(rating);
    return rating;
}

Difficulty Classify(const DealRating& rating) {
    if (!rating.one_suit.won) return Difficulty::kNone;
    if (rating.two_suits.won) {
        return rating.two_suits.nodes <= kNormalTwoSuitNodes ? Difficulty::kNormal
                                                             : Difficulty::kHard;
    }
    // No dead end at all: the solver's first line of play won.
    const bool first_line = rating.one_suit.nodes <= rating.one_suit.moves + kSimpleSlackNodes;
    return first_line ? Difficulty::kSimple : Difficulty::kNone;
}

std::string FormatRating(const DealRating& r) {
    std::ostringstream out;
    out << r.seed;
    for (const SuitRating* s : {&r.one_suit, &r.two_suits, &r.four_suits}) {
        out << ' ' << s->tried << ' ' << s->won << ' ' << s->nodes << ' ' << s->moves << ' '
            << s->stock_deals;
    }
    return out.str();
}

bool ParseRating(const std::string& line, DealRating& r) {
    std::istringstream in(line);
    if (!(in >> r.seed)) return false;
    for (SuitRating* s : {&r.one_suit, &r.two_suits, &r.four_suits}) {
        if (!(in >> s->tried >> s->won >> s->nodes >> s->moves >> s->stock_deals)) return false;
    }
    r.deck = DeckForSeed(r.seed);
    r.difficulty = Classify(r);
    return true;
}

}  // namespace levelgen
