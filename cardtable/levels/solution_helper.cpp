/*
 * Loads deal lines into four static lists and turns one line into card values for each new game.
 * StartInitialized has to run first: it reads the files through the text source and deciphers
 * them, so both the source and the key must be in place by then. The builders pick a line by play
 * count, by random draw or by date, and LineValues either parses it or swaps in a shuffled deck.
 * The lists, the source and the random generator are shared static state without locks, and a
 * random draw shrinks its pool until StartInitialized fills it again.
 */
#include "cardtable/levels/solution_helper.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "cardtable/levels/decrypt_helper.h"
#include "cardtable/rules/deal.h"
#include "engine/base/log.h"
#include "engine/crypto/random.h"

namespace {

// Ticks (100 ns since 0001-01-01) of 2020-01-01 00:00, the first daily deal.
constexpr std::int64_t kDailyEpochTicks = 637134336000000000LL;
// A double, so that the division keeps the fraction of a day that the rounding in
// DailySolitaireStart works on; integer division would cut it off.
constexpr double kTicksPerDay = 864000000000.0;
// A series longer than this is a broken source, not content.
constexpr int kMaxSeriesFiles = 10000;

LevelTextSource& Source() {
    static LevelTextSource source;
    return source;
}

// Seeded from system entropy on the first call only. SeedRandom assigns through the returned
// reference, so later draws and shuffles both follow the new seed.
cardtable::rules::DealRandom& Random() {
    static cardtable::rules::DealRandom random = [] {
        std::uint64_t seed = 0;
        engine::SecureRandomBytes(
            std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(&seed), sizeof seed));
        return cardtable::rules::DealRandom(seed);
    }();
    return random;
}

std::string_view TrimSpaces(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Lines as a text reader gives them: "\n", "\r\n" or "\r" end a line; a final
// line break does not start another (blank) entry.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // The entries are views into `text`, which must outlive them. Blank lines inside the file stay
    // as empty entries: "a\r\n\r\nb\n" gives "a", "" and "b".
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::string FileNumber(std::string_view pattern, int n) {
    std::string name(pattern);
    if (const auto at = name.find("{0}"); at != std::string::npos) {
        name.replace(at, 3, std::to_string(n));
    }
    return name;
}

// The values of a line, or a shuffled deck (and `shuffled` set) when the
// line is blank or not a usable deal.
std::vector<int> LineValues(std::string_view line, bool* shuffled) {
    // The flag is raised here but never cleared, so the caller has to start it at false. A blank
    // line takes this path without a warning; if it stands for a failed line, that was reported
    // when its file loaded.
    if (TrimSpaces(line).empty()) {
        *shuffled = true;
        return SolutionHelper::ShuffledValues();
    }
    const auto values = SolutionHelper::ParseDealLine(line);
    if (values && SolutionHelper::IsUsableDeal(*values)) return *values;
    engine::Log::Warning("A level line is not a deal of 104 card values; a shuffled deck is dealt");
    *shuffled = true;
    return SolutionHelper::ShuffledValues();
}

std::optional<std::vector<int>> DrawFromPool(bool level_easy, bool* shuffled) {
    std::vector<std::string>& pool =
        level_easy ? SolutionHelper::random_normal_levels : SolutionHelper::random_hard_levels;
    if (pool.empty()) return std::nullopt;
    const auto index = static_cast<std::size_t>(Random().Below(pool.size()));
    // Copied rather than referenced, because the erase shifts the later entries and a reference
    // would then name another line or none.
    const std::string line = pool[index];
    // The first equal entry leaves, as a list removal by value does.
    pool.erase(std::find(pool.begin(), pool.end(), line));
    return LineValues(line, shuffled);
}

}  // namespace

void SolutionHelper::SetTextSource(LevelTextSource source) {
    Source() = std::move(source);
}

bool SolutionHelper::HasTextSource() {
    return static_cast<bool>(Source());
}

void SolutionHelper::SeedRandom(std::uint64_t seed) {
    Random() = cardtable::rules::DealRandom(seed);
}

void SolutionHelper::StartInitialized(int vip_start_level) {
    // Each list is cleared before its load because the loaders append; without this a second start
    // would double the entries.
    play_levels.clear();
    if (vip_start_level <= 0) {
        LoadSpiderDatasWithFile(play_levels, std::string(kLevelFolder) + "play_levels.csv");
    } else {
        play_level_fixed = true;
        LoadSpiderDatasWithFile(play_levels, std::string(kLevelFolder) + "play_vip_levels.csv");
    }
    random_hard_levels.clear();
    LoadSpiderDatasWithLoop(random_hard_levels,
                            std::string(kLevelFolder) + "random_hard_levels_{0}.csv");
    random_normal_levels.clear();
    LoadSpiderDatasWithLoop(random_normal_levels,
                            std::string(kLevelFolder) + "random_normal_levels_{0}.csv");
    daily_solitaire_datas.clear();
    LoadSpiderDatasWithLoop(daily_solitaire_datas,
                            std::string(kLevelFolder) + "random_simple_levels_{0}.csv");
}

void SolutionHelper::LoadSpiderDatasWithLoop(std::vector<std::string>& solitaire_datas,
                                             std::string_view format_string) {
    // The series ends at the first number whose file is missing or holds no lines, so a gap hides
    // what follows: with files 1, 2 and 4 only the first two are read. A file in which every line
    // fails to decipher still adds empty entries and does not end the series.
    for (int n = 1; n <= kMaxSeriesFiles; ++n) {
        const std::size_t before = solitaire_datas.size();
        LoadSpiderDatasWithFile(solitaire_datas, FileNumber(format_string, n));
        if (solitaire_datas.size() == before) return;
    }
}

void SolutionHelper::LoadSpiderDatasWithFile(std::vector<std::string>& solitaire_datas,
                                             std::string_view file_name) {
    if (!Source()) return;
    const auto text = Source()(file_name);
    if (!text) return;
    int failed = 0;
    std::string first_error;
    for (std::string_view line : SplitLines(*text)) {
        std::string error;
        auto plain = DecryptHelper::TryDecryptLine(line, &error);
        if (!plain) {
            if (failed++ == 0) first_error = error;
            // The empty entry keeps later lines at their index, which matters because play_levels
            // is indexed by play count and the daily list by day. LineValues later turns it into a
            // shuffled deck.
            solitaire_datas.emplace_back();
            continue;
        }
        solitaire_datas.push_back(std::move(*plain));
    }
    // One report per file: a wrong key fails every line, and thousands of
    // identical errors would bury the log.
    if (failed > 0) {
        engine::Log::Error(
            std::string(file_name) + ": " + std::to_string(failed) +
            " line(s) did not decipher and deal a shuffled deck; first: " + first_error);
    }
}

std::optional<std::vector<int>> SolutionHelper::ParseDealLine(std::string_view line) {
    line = TrimSpaces(line);
    if (line.empty()) return std::nullopt;
    std::vector<int> values;
    values.reserve(cardtable::rules::kDeckSize);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        std::string_view field = TrimSpaces(line.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // std::from_chars takes a minus sign but no leading plus, so a plus is removed first.
        if (!field.empty() && field.front() == '+') field.remove_prefix(1);
        int value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        // The whole field must be consumed, so "12x" fails, as does the empty field after a
        // trailing comma. One bad field rejects the line, since skipping it would shift every
        // later card.
        if (field.empty() || error != std::errc() || end != field.data() + field.size()) {
            return std::nullopt;
        }
        values.push_back(value);
        // Stops an overlong line early. A short one is still returned, and IsUsableDeal is left to
        // turn it down: "3, +7" gives {3, 7} here.
        if (values.size() > static_cast<std::size_t>(cardtable::rules::kDeckSize))
            return std::nullopt;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return values;
}

bool SolutionHelper::IsUsableDeal(const std::vector<int>& values) {
    // A stored line carries no suit count and a request may pair it with different ones, so it has
    // to pass at each count.
    for (int suits = 1; suits <= cardtable::rules::kMaxSuitCount; ++suits) {
        if (!cardtable::rules::IsDealableDeck(suits, values)) return false;
    }
    return true;
}

std::vector<int> SolutionHelper::ShuffledValues() {
    const auto deck = cardtable::rules::ShuffledDeck(Random());
    return std::vector<int>(deck.begin(), deck.end());
}

std::vector<int> SolutionHelper::SplitLevelSolution(std::string_view string_level) {
    bool shuffled = false;
    // Whether a shuffle stood in is dropped here; the LevelDeal builders do report it.
    return LineValues(string_level, &shuffled);
}

std::optional<std::vector<int>> SolutionHelper::RandomNormalSolution(bool level_easy) {
    bool shuffled = false;
    return DrawFromPool(level_easy, &shuffled);
}

LevelDeal SolutionHelper::RandomSolitaireStart(const RandomDealRequest& request) {
    LevelDeal deal;
    deal.suit_number = request.suit_number;
    deal.auto_hint_system = request.play_number == 0;
    const int n = request.play_number;
    // Testing for a negative count first keeps the unsigned cast from turning it into a huge
    // index.
    const bool in_fixed_list = n >= 0 && static_cast<std::size_t>(n) < play_levels.size();
    std::optional<std::vector<int>> values;
    // With the fixed list on, only one-suit games follow it: play_number 4 deals entry 4 and
    // reports play_level 5, while other suit counts draw from a pool. With it off, the list serves
    // any suit count and play_level stays 0. Past the end of the list both cases draw from a pool.
    if (play_level_fixed && request.suit_number == 1 && in_fixed_list) {
        values = LineValues(play_levels[static_cast<std::size_t>(n)], &deal.shuffled);
        deal.play_level = n + 1;
    } else if (!play_level_fixed && in_fixed_list) {
        values = LineValues(play_levels[static_cast<std::size_t>(n)], &deal.shuffled);
    } else {
        values = DrawFromPool(request.level_easy, &deal.shuffled);
    }
    // Only an empty pool leaves `values` unset; an unusable line has already become a shuffled
    // deck in LineValues.
    if (!values) {
        engine::Log::Warning("The random level pool is empty; a shuffled deck is dealt");
        values = ShuffledValues();
        deal.shuffled = true;
    }
    deal.values = std::move(*values);
    return deal;
}

LevelDeal SolutionHelper::DailySolitaireStart(std::int64_t date_ticks) {
    LevelDeal deal;
    deal.suit_number = 1;
    deal.current_date = date_ticks;
    // Whole days since the first daily date, rounded halves to even.
    const double days = std::nearbyint(
        (static_cast<double>(date_ticks) - static_cast<double>(kDailyEpochTicks)) / kTicksPerDay);
    // Dates before the first daily deal share entry 0, since a negative number would wrap in the
    // unsigned index below. The time of day counts in the rounding: 2020-01-01 12:00 is 0.5 days
    // and gives 0, while 18:00 is 0.75 and gives 1.
    const int d = days < 0 ? 0 : (days > INT_MAX ? INT_MAX : static_cast<int>(days));
    // Has to return before the modulo below, which would divide by zero on an empty list.
    if (daily_solitaire_datas.empty()) {
        engine::Log::Warning(
            "No daily levels are loaded; the daily challenge deals a shuffled deck");
        deal.values = ShuffledValues();
        deal.shuffled = true;
        return deal;
    }
    // The list starts over when it runs out: with 300 lines, day 302 deals entry 2. The line is
    // not removed, so a usable one gives the same deal each time its date is played.
    const auto& line =
        daily_solitaire_datas[static_cast<std::size_t>(d) % daily_solitaire_datas.size()];
    deal.values = LineValues(line, &deal.shuffled);
    return deal;
}
