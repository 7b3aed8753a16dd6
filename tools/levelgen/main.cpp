// velmora_levelgen: deals, solves, rates and enciphers the shipped level files.
//
//   velmora_levelgen --out DIR [--key-resource FILE] [--cache FILE] [--threads N]
//                    [--simple N] [--normal N] [--hard N] [--play N] [--vip N]
//                    [--per-file N] [--max-candidates N] [--four-suit-budget N]
//
// Deals come from consecutive seeds; each is rated (rating.h) and goes to the
// list of its class until that list is full. The first games ("play_levels")
// and the fixed-start levels ("play_vip_levels") are the normal deals with
// the least two-suit search, the fixed levels ordered from easiest up.
// Ratings are cached by seed (with the budgets in the cache's first line), so
// a rebuild only enciphers again. The key file has the format of the built-in
// resource "tarsk_cfg"; without it the lines are written as plain deals.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cardtable/levels/decrypt_helper.h"
#include "level_cipher.h"
#include "rating.h"

namespace {

// Settings of one run. The initialisers hold for each option left off the command line; seed_base
// has no option, so another seed range needs a rebuild.
struct Options {
    std::filesystem::path out;
    std::filesystem::path key_resource;
    std::filesystem::path cache;
    int threads = 8;
    int simple = 366;
    int normal = 1000;
    int hard = 1000;
    int play = 30;
    int vip = 100;
    int per_file = 200;
    int max_candidates = 8000;
    levelgen::RatingBudget budget{60000, 40000, 0};
    std::uint64_t seed_base = 0x5E1D0000;
};

// Reads the arguments strictly as option and value pairs, reports the first problem on stderr and
// returns false, on which main exits with 2. When an option is repeated, the last value wins.
bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "levelgen: %s needs a value\n", arg.c_str());
            return false;
        }
        const std::string value = argv[++i];
        char* end = nullptr;
        const long long number = std::strtoll(value.c_str(), &end, 10);
        // strtoll leaves end at the first character it could not use, so "12x" fails on the x and
        // "-5" on the sign test. Computed for path values too, but only need_number looks at it.
        const bool numeric = end && *end == '\0' && number >= 0;
        auto need_number = [&](auto& field) {
            if (!numeric) {
                std::fprintf(stderr, "levelgen: %s wants a whole number, got %s\n", arg.c_str(),
                             value.c_str());
                return false;
            }
            field = static_cast<std::remove_reference_t<decltype(field)>>(number);
            return true;
        };
        bool ok = true;
        if (arg == "--out")
            o.out = value;
        else if (arg == "--key-resource")
            o.key_resource = value;
        else if (arg == "--cache")
            o.cache = value;
        else if (arg == "--threads")
            ok = need_number(o.threads);
        else if (arg == "--simple")
            ok = need_number(o.simple);
        else if (arg == "--normal")
            ok = need_number(o.normal);
        else if (arg == "--hard")
            ok = need_number(o.hard);
        else if (arg == "--play")
            ok = need_number(o.play);
        else if (arg == "--vip")
            ok = need_number(o.vip);
        else if (arg == "--per-file")
            ok = need_number(o.per_file);
        else if (arg == "--max-candidates")
            ok = need_number(o.max_candidates);
        else if (arg == "--four-suit-budget")
            ok = need_number(o.budget.four_suit_nodes);
        else {
            std::fprintf(stderr, "levelgen: unknown option %s\n", arg.c_str());
            return false;
        }
        if (!ok) return false;
    }
    if (o.out.empty()) {
        std::fprintf(stderr, "levelgen: --out DIR is required\n");
        return false;
    }
    // Zero passes the number check, so both are raised here: without threads RateBatch would
    // return unrated slots, and a per_file of 0 would keep WriteSeries at the same start for ever.
    o.threads = std::clamp(o.threads, 1, 64);
    o.per_file = std::max(o.per_file, 1);
    return true;
}

// Ratings depend on the search budgets, so these are part of the line: going from a four-suit
// budget of 0 to 50000 makes the comparison in ReadCache fail, and the deals are rated afresh. A
// change to the rating rules does not alter this line by itself; unless v1 is changed as well, old
// ratings are reused.
std::string CacheHeader(const Options& o) {
    std::ostringstream out;
    out << "levelgen-ratings v1 " << o.budget.one_suit_nodes << ' ' << o.budget.two_suit_nodes
        << ' ' << o.budget.four_suit_nodes;
    return out.str();
}

// An unset path, an unreadable file and a header with other budgets all give an empty map, which
// only means more rating work. Lines that ParseRating rejects are skipped singly, and for a
// repeated seed the last line counts.
std::map<std::uint64_t, levelgen::DealRating> ReadCache(const Options& o) {
    std::map<std::uint64_t, levelgen::DealRating> cache;
    if (o.cache.empty()) return cache;
    std::ifstream in(o.cache);
    std::string line;
    if (!std::getline(in, line) || line != CacheHeader(o)) return cache;
    while (std::getline(in, line)) {
        levelgen::DealRating rating;
        if (levelgen::ParseRating(line, rating)) cache[rating.seed] = rating;
    }
    return cache;
}

// Rewrites the whole file from the map that ReadCache filled and RateBatch extended, so ratings
// loaded for seeds this run did not reach are kept. The map's order puts the lines in rising seed
// order.
void WriteCache(const Options& o, const std::map<std::uint64_t, levelgen::DealRating>& cache) {
    if (o.cache.empty()) return;
    std::ofstream out(o.cache, std::ios::trunc);
    out << CacheHeader(o) << '\n';
    for (const auto& [seed, rating] : cache) out << levelgen::FormatRating(rating) << '\n';
}

// Rates seeds [first, first + count) on the worker threads, reusing the cache.
std::vector<levelgen::DealRating> RateBatch(const Options& o, std::uint64_t first, int count,
                                            std::map<std::uint64_t, levelgen::DealRating>& cache) {
    std::vector<levelgen::DealRating> out(static_cast<std::size_t>(count));
    std::vector<int> todo;
    for (int i = 0; i < count; ++i) {
        const auto hit = cache.find(first + static_cast<std::uint64_t>(i));
        if (hit != cache.end())
            out[static_cast<std::size_t>(i)] = hit->second;
        else
            todo.push_back(i);
    }
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < o.threads; ++t) {
        workers.emplace_back([&] {
            // The atomic increment gives each k to one worker, and whoever is free takes the next,
            // so a slow deal does not hold up a fixed share. With 3 deals and 2 threads, k runs 0,
            // 1, 2, and the draws of 3 and 4 end the two loops.
            for (std::size_t k = next++; k < todo.size(); k = next++) {
                const int i = todo[k];
                out[static_cast<std::size_t>(i)] =
                    levelgen::RateDeal(first + static_cast<std::uint64_t>(i), o.budget);
            }
        });
    }
    // The joins must stay ahead of the cache update: until then slots of out may still be
    // unwritten, and the workers hold references to locals of this function.
    for (auto& worker : workers) worker.join();
    for (int i : todo)
        cache[first + static_cast<std::uint64_t>(i)] = out[static_cast<std::size_t>(i)];
    return out;
}

// Binary mode keeps the line end a single byte on every platform. An empty list still creates an
// empty file, and a failed open shows in the returned stream state.
bool WriteLines(const std::filesystem::path& path, const std::vector<levelgen::DealRating>& deals,
                std::span<const std::uint8_t> key) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& deal : deals) {
        out << levelgen::EncipherLine(key, levelgen::DealLineText(deal.deck)) << '\n';
    }
    return static_cast<bool>(out);
}

// Cuts deals into files of per_file lines and adds each finished name to written. 366 deals at 200
// a file give one file of 200 and a second of 166; an empty list writes no file and counts as
// success.
bool WriteSeries(const Options& o, const std::string& stem,
                 const std::vector<levelgen::DealRating>& deals, std::span<const std::uint8_t> key,
                 std::vector<std::string>& written) {
    // Numbered from 1; the loader stops at the first missing or empty file.
    for (std::size_t start = 0, n = 1; start < deals.size();
         start += static_cast<std::size_t>(o.per_file), ++n) {
        const auto end = std::min(deals.size(), start + static_cast<std::size_t>(o.per_file));
        const std::string name = stem + "_" + std::to_string(n) + ".csv";
        if (!WriteLines(o.out / name,
                        {deals.begin() + static_cast<std::ptrdiff_t>(start),
                         deals.begin() + static_cast<std::ptrdiff_t>(end)},
                        key)) {
            return false;
        }
        written.push_back(name);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) return 2;
    std::error_code ec;
    // With ec a failure does not throw; a directory that could not be made shows up later, when
    // WriteLines cannot open its file.
    std::filesystem::create_directories(o.out, ec);

    std::vector<std::uint8_t> key;
    if (!o.key_resource.empty()) {
        std::ifstream in(o.key_resource, std::ios::binary);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            const auto decoded = DecryptHelper::KeyFromResourceText(text.str());
            // A key file that opens but does not decode ends the run here, before any time is
            // spent on rating.
            if (!decoded) {
                std::fprintf(stderr, "levelgen: the key file %s is unusable\n",
                             o.key_resource.string().c_str());
                return 1;
            }
            key = *decoded;
        }
    }
    if (key.empty()) {
        std::fprintf(stderr, "levelgen: no key file; writing plain deal lines\n");
    }

    auto cache = ReadCache(o);
    std::vector<levelgen::DealRating> simple, normal, hard;
    // The first games and fixed levels are taken out of the normal deals, so the list must hold
    // all three shares: 1000 + 30 + 100 = 1130 by default.
    const int normal_wanted = o.normal + o.play + o.vip;
    int tried = 0, won1 = 0, won2 = 0, won4 = 0, tried4 = 0;
    std::uint64_t next_seed = o.seed_base;
    constexpr int kBatch = 256;
    while (tried < o.max_candidates && (static_cast<int>(simple.size()) < o.simple ||
                                        static_cast<int>(normal.size()) < normal_wanted ||
                                        static_cast<int>(hard.size()) < o.hard)) {
        // The last batch is cut so that tried never passes the limit: 8000 candidates make 31
        // batches of 256 and one of 64. Full lists are checked for only between batches, so a
        // started batch is counted to its end.
        const int count = std::min(kBatch, o.max_candidates - tried);
        for (const auto& r : RateBatch(o, next_seed, count, cache)) {
            ++tried;
            won1 += r.one_suit.won;
            won2 += r.two_suits.won;
            tried4 += r.four_suits.tried;
            won4 += r.four_suits.won;
            auto take = [&](std::vector<levelgen::DealRating>& list, int wanted) {
                // Deals beyond the target are dropped but stay in the statistics and the cache.
                // RateBatch returns seed order whatever the thread count, so each list holds the
                // earliest seeds of its class.
                if (static_cast<int>(list.size()) < wanted) list.push_back(r);
            };
            switch (r.difficulty) {
                case levelgen::Difficulty::kSimple: take(simple, o.simple); break;
                case levelgen::Difficulty::kNormal: take(normal, normal_wanted); break;
                case levelgen::Difficulty::kHard: take(hard, o.hard); break;
                case levelgen::Difficulty::kNone: break;
            }
        }
        next_seed += static_cast<std::uint64_t>(count);
    }
    // Saved before any level file is written, so a failure there does not cost the ratings.
    WriteCache(o, cache);

    // The first games and the fixed levels: the least two-suit search first.
    std::vector<levelgen::DealRating> by_ease = normal;
    // Sorts a copy, since the pool below needs normal in seed order. Being stable, it leaves deals
    // with equal node counts in seed order too.
    std::stable_sort(by_ease.begin(), by_ease.end(), [](const auto& a, const auto& b) {
        return a.two_suits.nodes < b.two_suits.nodes;
    });
    // Removes what it returns, so play and vip cannot share a deal, and the order of the calls
    // matters: play gets the easiest. With only 50 normal deals, play takes 30, vip the other 20,
    // and the pool stays empty.
    const auto take_front = [&](int n) {
        std::vector<levelgen::DealRating> front;
        while (static_cast<int>(front.size()) < n && !by_ease.empty()) {
            front.push_back(by_ease.front());
            by_ease.erase(by_ease.begin());
        }
        return front;
    };
    const auto play = take_front(o.play);
    const auto vip = take_front(o.vip);
    // What is left keeps seed order, so the pool does not run from easy to hard.
    std::vector<levelgen::DealRating> pool;
    for (const auto& r : normal) {
        const bool used =
            std::any_of(play.begin(), play.end(),
                        [&](const auto& p) { return p.seed == r.seed; }) ||
            std::any_of(vip.begin(), vip.end(), [&](const auto& p) { return p.seed == r.seed; });
        if (!used) pool.push_back(r);
    }

    std::vector<std::string> written;
    bool ok = WriteLines(o.out / "play_levels.csv", play, key) &&
              WriteLines(o.out / "play_vip_levels.csv", vip, key);
    // Added whatever ok says, because levels.list is written only once ok has been checked.
    written.push_back("play_levels.csv");
    written.push_back("play_vip_levels.csv");
    ok = ok && WriteSeries(o, "random_simple_levels", simple, key, written) &&
         WriteSeries(o, "random_normal_levels", pool, key, written) &&
         WriteSeries(o, "random_hard_levels", hard, key, written);
    if (!ok) {
        std::fprintf(stderr, "levelgen: could not write into %s\n", o.out.string().c_str());
        return 1;
    }
    {
        // Comes last, so a run that could not write its levels leaves an existing list as it was.
        std::ofstream list(o.out / "levels.list", std::ios::trunc);
        for (const auto& name : written) list << name << '\n';
    }
    // The max avoids a division by zero when --max-candidates is 0.
    std::printf("levelgen: %d deals rated; won at one suit %d (%.1f%%), at two suits %d (%.1f%%)",
                tried, won1, 100.0 * won1 / std::max(tried, 1), won2,
                100.0 * won2 / std::max(tried, 1));
    if (tried4 > 0) std::printf(", at four suits %d of %d tried", won4, tried4);
    std::printf("\nlevelgen: shipped play %zu, vip %zu, simple %zu, normal %zu, hard %zu lines\n",
                play.size(), vip.size(), simple.size(), pool.size(), hard.size());
    // Short lists only warn, and the exit code stays 0. The pool is compared with o.normal because
    // normal also held the play and vip deals.
    if (static_cast<int>(simple.size()) < o.simple || static_cast<int>(pool.size()) < o.normal ||
        static_cast<int>(hard.size()) < o.hard) {
        std::fprintf(stderr, "levelgen: warning: some lists are short of their target\n");
    }
    return 0;
}
