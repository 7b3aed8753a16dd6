#pragma once
// The level library: the shipped deal lines and the deal of every new game.
//
// Start-up reads the level files into four lists (the fixed first games, two
// random pools and the daily list); the builders then pick a line and turn it
// into the deck list that the game record deals. Files come through a narrow
// seam, a function that returns a file's text by its full lower-case path, so
// the framework's asset lookup plugs in later and tests hand in memory.
//
// Safety rule for every builder: a line is used only when it parses as exactly
// 104 whole numbers that deal complete runs at every suit count
// (rules::IsDealableDeck). Anything else (a line that did not decipher, a
// short line, a field that is not a number, an empty pool, an empty daily
// list) is logged once and replaced by a shuffled deck, never by a shifted or
// unwinnable one.
//
// Main thread only. The start-up loaders are plain calls; the frame pauses
// between files belong to the routine that calls them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Returns the text of a level file by its path, or nothing when it is missing.
using LevelTextSource = std::function<std::optional<std::string>(std::string_view path)>;

// What a builder chose; the game record deals `values` (LoadNormalLevel).
struct LevelDeal {
    std::vector<int> values;  // the deck list as handed to the deal (0..103 for a shuffle)
    int suit_number = 1;
    int play_level = 0;             // 1-based fixed level number, else 0
    bool auto_hint_system = false;  // the idle hint of the player's first game
    std::int64_t current_date = 0;  // ticks of the daily challenge's date, else 0
    bool shuffled = false;          // no usable line was found
};

// The player-record facts a random deal depends on.
struct RandomDealRequest {
    int play_number = 0;  // games counted so far, before this one
    int suit_number = 1;
    bool level_easy = false;
};

class SolutionHelper {
public:
    static constexpr std::string_view kLevelFolder = "assets/builds/local/levels/";

    // The pools, as loaded at start-up; drawn random lines leave their pool.
    static inline std::vector<std::string> random_hard_levels;
    static inline std::vector<std::string> random_normal_levels;
    static inline std::vector<std::string> daily_solitaire_datas;
    static inline std::vector<std::string> play_levels;
    static inline bool play_level_fixed = false;

    static void SetTextSource(LevelTextSource source);
    static bool HasTextSource();
    // Seeds the draws and shuffles (tests); otherwise they are seeded from entropy.
    static void SeedRandom(std::uint64_t seed);

    // Loads the four lists. `vip_start_level` is the remote integer of that
    // name: above 0 selects the fixed-start list "play_vip_levels.csv".
    static void StartInitialized(int vip_start_level);
    // Files pattern_1, pattern_2, ... until one adds nothing ("{0}" is the number).
    static void LoadSpiderDatasWithLoop(std::vector<std::string>& solitaire_datas,
                                        std::string_view format_string);
    // Appends the deciphered lines of one file; a line that fails keeps its
    // place as an empty entry.
    static void LoadSpiderDatasWithFile(std::vector<std::string>& solitaire_datas,
                                        std::string_view file_name);

    static LevelDeal RandomSolitaireStart(const RandomDealRequest& request);
    // A line drawn uniformly from the easy or the hard pool and removed from it;
    // nothing when the pool is empty. A drawn line that is not a usable deal
    // gives a shuffled deck.
    static std::optional<std::vector<int>> RandomNormalSolution(bool level_easy);
    // The values of a deal line, or a shuffled deck when the line is blank or
    // not a usable deal.
    static std::vector<int> SplitLevelSolution(std::string_view string_level);
    static LevelDeal DailySolitaireStart(std::int64_t date_ticks);

    // Strict form: exactly the numbers of the line, or nothing.
    static std::optional<std::vector<int>> ParseDealLine(std::string_view line);
    static bool IsUsableDeal(const std::vector<int>& values);
    static std::vector<int> ShuffledValues();
};
