// Speed of the assist searches and of the robot player, plus the robot's
// results over seeded deals (reported as counters, never asserted).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "cardtable/assist/hint_search.h"
#include "cardtable/assist/magic_search.h"
#include "cardtable/assist/robot_player.h"
#include "cardtable/rules/board.h"
#include "cardtable/rules/deal.h"

namespace {

using namespace cardtable;

rules::Board SeededDeal(int suit_count, std::uint64_t seed) {
    rules::DealRandom random(seed);
    const auto deck = rules::ShuffledDeck(random);
    return *rules::DealBoard(suit_count, deck);
}

// All 104 cards of a four-suit game on the table, stock empty, and no hint:
// every pass runs over every target and source, and the same-suit pairs get
// through the cheap checks to the scan of the source run before failing.
rules::Board WorstCaseHintBoard() {
    struct Top {
        int suit, high, low;
    };
    // Per suit: a run King..7 and a run 5..Ace (the 6 is missing, so the scan
    // finds nothing); two more runs Jack..8 that neither join nor link.
    const std::array<Top, rules::kColumnCount> tops{{{1, 13, 7},
                                                     {1, 5, 1},
                                                     {2, 13, 7},
                                                     {2, 5, 1},
                                                     {3, 13, 7},
                                                     {3, 5, 1},
                                                     {4, 13, 7},
                                                     {4, 5, 1},
                                                     {1, 11, 8},
                                                     {2, 11, 8}}};
    std::array<int, 53> left{};  // copies of each card value still to place
    for (int value = 1; value <= 52; ++value) left[value] = 2;
    for (const Top& top : tops) {
        for (int n = top.high; n >= top.low; --n) --left[rules::MakeCard(top.suit, n)];
    }
    std::vector<int> rest;
    for (int value = 1; value <= 52; ++value) {
        for (int i = 0; i < left[value]; ++i) rest.push_back(value);
    }
    rules::Board board;
    board.suit_count = 4;
    // The rest lies face-down under the runs, spread over the columns.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        rules::Column& column = board.columns[i % rules::kColumnCount];
        column.cards[column.count++] = static_cast<std::int8_t>(-rest[i]);
    }
    for (int c = 0; c < rules::kColumnCount; ++c) {
        rules::Column& column = board.columns[c];
        for (int n = tops[c].high; n >= tops[c].low; --n) {
            column.cards[column.count++] =
                static_cast<std::int8_t>(rules::MakeCard(tops[c].suit, n));
        }
    }
    return board;
}

void BM_ManualHintWorstCase(benchmark::State& state) {
    const rules::Board board = WorstCaseHintBoard();
    int cards = 0;
    for (const auto& column : board.columns) cards += column.Size();
    if (cards != rules::kDeckSize ||
        assist::FindManualHint(board).kind != assist::ManualHint::Kind::kStuck) {
        state.SkipWithError("the worst-case board is not a 104-card stuck board");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(assist::FindManualHint(board));
}
BENCHMARK(BM_ManualHintWorstCase);

void BM_ManualHintFreshDeal(benchmark::State& state) {
    const rules::Board board = SeededDeal(4, 42);
    for (auto _ : state) benchmark::DoNotOptimize(assist::FindManualHint(board));
}
BENCHMARK(BM_ManualHintFreshDeal);

void BM_MagicFreshDeal(benchmark::State& state) {
    const rules::Board board = SeededDeal(4, 42);
    for (auto _ : state) benchmark::DoNotOptimize(assist::PlanMagic(board));
}
BENCHMARK(BM_MagicFreshDeal);

void BM_RobotGameOneSuit(benchmark::State& state) {
    std::uint64_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const rules::Board board = SeededDeal(1, seed++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(assist::PlayRobotGame(board));
    }
    state.SetItemsProcessed(state.iterations());  // items = games
}
BENCHMARK(BM_RobotGameOneSuit);

// The robot over 1,000 seeded deals of one suit count. "won" counts games
// finished, "clean" those finished without a magic.
void BM_RobotWinRate(benchmark::State& state) {
    const int suits = static_cast<int>(state.range(0));
    constexpr int kGames = 1000;
    int won = 0, clean = 0;
    long magics = 0, actions = 0;
    for (auto _ : state) {
        won = clean = 0;
        magics = actions = 0;
        for (int seed = 1; seed <= kGames; ++seed) {
            const auto result =
                assist::PlayRobotGame(SeededDeal(suits, static_cast<std::uint64_t>(seed)));
            won += result.won ? 1 : 0;
            clean += result.won && result.magics == 0 ? 1 : 0;
            magics += result.magics;
            actions += result.actions;
        }
    }
    state.counters["won_rate"] = static_cast<double>(won) / kGames;
    state.counters["no_magic_rate"] = static_cast<double>(clean) / kGames;
    state.counters["magics_per_game"] = static_cast<double>(magics) / kGames;
    state.counters["actions_per_game"] = static_cast<double>(actions) / kGames;
}
BENCHMARK(BM_RobotWinRate)->DenseRange(1, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
