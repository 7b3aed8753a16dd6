// Level library speed: the start-up load (decipher and keep every line of the
// shipped level files) and the level generator's solver.
//
// The level files are the ones this build generated (content/levels in the
// build folder); run the velmora_levels target first.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cardtable/levels/decrypt_helper.h"
#include "cardtable/levels/solution_helper.h"
#include "cardtable/rules/deal.h"
#include "rating.h"
#include "solver.h"

namespace {

// Binary mode hands the bytes over unchanged. A path that cannot be opened gives an empty string,
// not an error.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The level files are read into memory first, so disk reads stay out of the timing. Each round
// then runs the whole load through the text source set below.
void StartupLoad(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::path(VELMORA_BINARY_DIR) / "content/levels";
    std::map<std::string, std::string> files;
    if (std::filesystem::exists(dir)) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            // Keys are the level folder plus the bare file name, the form in which the loader's
            // path is looked up below.
            if (entry.path().extension() == ".csv") {
                files[std::string(SolutionHelper::kLevelFolder) +
                      entry.path().filename().string()] = ReadAll(entry.path());
            }
        }
    }
    if (files.empty()) {
        state.SkipWithError("no generated level files; build velmora_levels first");
        return;
    }
    const auto key = DecryptHelper::KeyFromResourceText(
        ReadAll(std::filesystem::path(VELMORA_SOURCE_DIR) / "content/resources/tarsk_cfg.txt"));
    // The lambda holds files by reference, so it must not outlive this function; the reset to
    // nullptr at the end sees to that. A path not in the map answers nullopt.
    SolutionHelper::SetTextSource([&](std::string_view path) -> std::optional<std::string> {
        const auto found = files.find(std::string(path));
        if (found == files.end()) return std::nullopt;
        return found->second;
    });
    std::size_t lines = 0;
    for (auto _ : state) {
        // The key is set again before every load, so that cost is part of the measured time. With
        // no key the load still runs.
        if (key) DecryptHelper::SetKey(*key);
        SolutionHelper::StartInitialized(0);
        // Assigned, not added up: the counter shows the lines held after the last load, whatever
        // the number of rounds.
        lines = SolutionHelper::play_levels.size() + SolutionHelper::random_hard_levels.size() +
                SolutionHelper::random_normal_levels.size() +
                SolutionHelper::daily_solitaire_datas.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
    SolutionHelper::SetTextSource(nullptr);
    DecryptHelper::ClearKey();
}
BENCHMARK(StartupLoad)->Unit(benchmark::kMillisecond);

// One deal parsed and checked, as every new game does.
void ParseDeal(benchmark::State& state) {
    // Built once, outside the timed loop. The separator depends on whether text is still empty, so
    // 5 then -3 gives "5" and then "5,-3", with no leading comma.
    const std::string line = [] {
        std::string text;
        for (int v : levelgen::DeckForSeed(3))
            text += (text.empty() ? "" : ",") + std::to_string(v);
        return text;
    }();
    for (auto _ : state) benchmark::DoNotOptimize(SolutionHelper::SplitLevelSolution(line));
}
BENCHMARK(ParseDeal);

// Dealing the board and building a new solver are timed along with the search, so no solver state
// carries over between rounds.
void Solve(benchmark::State& state) {
    const int suits = static_cast<int>(state.range(0));
    std::int64_t nodes = 0;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        // The seeds run 1, 2, up to 15, then 0, and repeat, so a long run averages over the same
        // sixteen decks.
        const auto board = cardtable::rules::DealBoard(suits, levelgen::DeckForSeed(seed++ % 16));
        levelgen::Solver solver(40000);
        nodes += solver.Solve(*board).nodes;
    }
    // kIsRate divides the nodes summed over all rounds by the elapsed time.
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(Solve)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void LegalMoves(benchmark::State& state) {
    const auto board = *cardtable::rules::DealBoard(1, levelgen::DeckForSeed(4));
    // One list serves all rounds, so constructing it is not measured.
    cardtable::rules::MoveList list;
    for (auto _ : state) {
        cardtable::rules::LegalMoves(board, list);
        benchmark::DoNotOptimize(list.count);
    }
}
BENCHMARK(LegalMoves);

}  // namespace
BENCHMARK_MAIN();
