/*
 * Checks a parsed saved game in two stages and reports the first failure as text. CheckSavedGame
 * bounds the nesting, then CheckGame checks the shape: columns, foundations, stock, card values
 * and start snapshot. CheckDealableGame adds CheckDeal, which counts the cards against a full deck
 * and compares the piles with what a deal can leave. CheckDeal must run second, since it iterates
 * over and indexes by what CheckGame has already proved. Both stages follow string_start into
 * nested snapshots.
 */
#include "cardtable/records/saved_game_check.h"

#include <array>
#include <cstdlib>
#include <string>

#include "cardtable/records/record_json.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxNesting = 32;
constexpr std::size_t kMaxCards = 104;

// Returns false so that a check can set the reason and fail in one statement. The reason may be
// null, and it is left untouched when a check passes.
bool Refuse(std::string* reason, std::string text) {
    if (reason != nullptr) {
        *reason = std::move(text);
    }
    return false;
}

// Cards of one pile; face-down (negative) values only where allowed.
bool CheckPile(const Json& pile, bool signed_values, std::size_t& cards) {
    // A missing key arrives here as null, so a game without a stock fails at this test.
    if (!pile.is_array()) {
        return false;
    }
    for (const auto& v : pile) {
        // A clamped value still lies outside 1 to 52, so a huge number is refused below and not
        // mistaken for a card. 7.0 passes as 7, while 7.5 gives no value.
        const auto value = records_json::WholeNumber(v, -1000, 1000);
        if (!value) {
            return false;
        }
        const std::int64_t magnitude = std::llabs(*value);
        if (magnitude < 1 || magnitude > 52 || (*value < 0 && !signed_values)) {
            return false;
        }
    }
    // The total runs across all piles of one game, so the caller can test it after the last pile.
    cards += pile.size();
    return true;
}

// Checks the shape of one game, then calls itself for the start snapshot, which must meet the same
// rules with its own suit and card counts.
bool CheckGame(const Json& game, std::string* reason, int snapshot_depth) {
    if (!game.is_object()) {
        return Refuse(reason, "not a JSON object");
    }
    const auto suits =
        records_json::WholeNumber(records_json::Member(game, "suit_number"), -1000, 1000);
    if (!suits || *suits < 1 || *suits > 4) {
        return Refuse(reason, "the suit count is not 1 to 4");
    }
    std::size_t cards = 0;
    const Json& columns = records_json::Member(game, "normal_pokers");
    if (!columns.is_array() || columns.size() != 10) {
        return Refuse(reason, "there are not ten columns");
    }
    for (const auto& column : columns) {
        if (!CheckPile(column, true, cards)) {
            return Refuse(reason, "a column holds something other than cards");
        }
    }
    const Json& foundations = records_json::Member(game, "collect_pokers");
    if (!foundations.is_array() || foundations.size() > 8) {
        return Refuse(reason, "the foundations are not a list of at most eight");
    }
    for (const auto& foundation : foundations) {
        if (!CheckPile(foundation, false, cards)) {
            return Refuse(reason, "a foundation holds something other than cards");
        }
    }
    if (!CheckPile(records_json::Member(game, "next_hide_pokers"), false, cards)) {
        return Refuse(reason, "the stock is missing or holds something other than cards");
    }
    // Only the upper bound is tested here; CheckDeal asks for the exact deck.
    if (cards > kMaxCards) {
        return Refuse(reason, "more than 104 cards");
    }
    const Json& buffer = records_json::Member(game, "string_buffer");
    if (!buffer.is_null() && !buffer.is_array()) {
        return Refuse(reason, "the undo history is not a list");
    }
    const Json& start = records_json::Member(game, "string_start");
    if (!start.is_null()) {
        // The outer game has depth 0, so up to four snapshots may be nested, and the one at depth
        // 4 may not hold another.
        if (snapshot_depth >= 4) {
            return Refuse(reason, "start snapshots are nested too deeply");
        }
        std::string inner;
        if (!CheckGame(start, &inner, snapshot_depth + 1)) {
            return Refuse(reason, "the start snapshot is broken: " + inner);
        }
    }
    return true;
}

// How often each value 1..13n occurs in a deck of 104 folded to n suits.
std::array<int, 53> FoldCounts(int suits) {
    std::array<int, 53> counts{};
    const int span = 13 * suits;
    // Maps 1..104 cyclically onto 1..span. One suit gives each value 8 times, two suits 4 times
    // and four suits twice. Three suits do not divide evenly: 1 to 26 occur three times and 27 to
    // 39 twice. Values above the span keep a count of 0.
    for (int v = 1; v <= 104; ++v) ++counts[static_cast<std::size_t>((v - 1) % span + 1)];
    return counts;
}

// Bounds the size of the undo history without interpreting its records. The buffer must be null or
// an array, which CheckGame has established.
bool CheckHistory(const Json& buffer, std::string* reason) {
    if (buffer.is_null()) return true;
    if (buffer.size() > kMaxHistoryRecords) {
        return Refuse(reason, "the undo history holds more than " +
                                  std::to_string(kMaxHistoryRecords) + " records");
    }
    constexpr std::size_t kMaxText = 256;
    constexpr std::size_t kMaxKeys = 8;
    for (const Json& element : buffer) {
        if (element.is_string()) {
            if (element.get_ref<const std::string&>().size() > kMaxText) {
                return Refuse(reason, "an undo record is too long");
            }
            continue;
        }
        if (!element.is_object() || element.size() > kMaxKeys) {
            return Refuse(reason, "an undo record is not a small object");
        }
        for (const Json& field : element) {
            // Fields must be plain values, so a record cannot carry a nested list or object past
            // the key limit.
            if (field.is_structured() ||
                (field.is_string() && field.get_ref<const std::string&>().size() > kMaxText)) {
                return Refuse(reason, "an undo record holds an oversized field");
            }
        }
    }
    return true;
}

bool CheckDeal(const Json& game, std::string* reason, int snapshot_depth) {
    const int suits = static_cast<int>(
        records_json::WholeNumber(records_json::Member(game, "suit_number"), 1, 4).value_or(1));
    const Json& columns = records_json::Member(game, "normal_pokers");
    const Json& foundations = records_json::Member(game, "collect_pokers");
    const Json& stock = records_json::Member(game, "next_hide_pokers");
    std::array<int, 53> seen{};
    bool face_down = false;
    auto count = [&](const Json& pile) {
        for (const Json& v : pile) {
            // The clamp keeps the index within the 53 counters. The sign only marks a face-down
            // card, so -5 and 5 count as the same value.
            const std::int64_t value = records_json::WholeNumber(v, -52, 52).value_or(0);
            face_down = face_down || value < 0;
            ++seen[static_cast<std::size_t>(std::llabs(value))];
        }
    };
    for (const Json& column : columns) count(column);
    for (const Json& foundation : foundations) count(foundation);
    count(stock);
    const std::array<int, 53> expected = FoldCounts(suits);
    // Slot 0 is no card. The expected counts add up to 104, so a match on every value also proves
    // the total, and a 27 in a two-suit game fails because 0 are expected.
    for (std::size_t v = 1; v < expected.size(); ++v) {
        if (seen[v] != expected[v]) {
            return Refuse(reason, "the cards are not a deck of " + std::to_string(suits) +
                                      (suits == 1 ? " suit" : " suits") + " (value " +
                                      std::to_string(v) + " " + std::to_string(seen[v]) +
                                      " times, not " + std::to_string(expected[v]) + ")");
        }
    }
    bool collected = false;
    for (const Json& foundation : foundations) {
        if (!foundation.empty() && foundation.size() != 13) {
            return Refuse(reason, "a foundation is neither empty nor a full run");
        }
        collected = collected || !foundation.empty();
    }
    const bool magic_used = records_json::ReadInt(game, "magic_number") > 0;
    // Stock normally shrinks from 50 in tens. A positive magic_number lifts the multiple-of-ten
    // rule but not the upper bound: 43 cards pass only with it, 60 never do.
    if (stock.size() > 50 || (stock.size() % 10 != 0 && !magic_used)) {
        return Refuse(reason, "a stock of " + std::to_string(stock.size()) +
                                  " cards cannot come from a deal");
    }
    // A missing flag reads as false, so such a game is held to the fresh deal rules: full stock,
    // no completed run and no negative card.
    if (!records_json::ReadBool(game, "reverse_clone_data") &&
        (stock.size() != 50 || collected || face_down)) {
        return Refuse(reason, "a fresh deal that is not as dealt");
    }
    if (!CheckHistory(records_json::Member(game, "string_buffer"), reason)) return false;
    const Json& start = records_json::Member(game, "string_start");
    // Uses the same depth bound as CheckGame. Each snapshot is counted against a deck for its own
    // suit count, and its reason is put behind the outer prefix.
    if (start.is_object() && snapshot_depth < 4) {
        std::string inner;
        if (!CheckDeal(start, &inner, snapshot_depth + 1)) {
            return Refuse(reason, "the start snapshot is broken: " + inner);
        }
    }
    return true;
}

}  // namespace

bool CheckDealableGame(const nlohmann::ordered_json& game, std::string* reason) {
    // The short circuit keeps CheckDeal away from a game whose shape was refused.
    return CheckSavedGame(game, reason) && CheckDeal(game, reason, 0);
}

bool CheckSavedGame(const nlohmann::ordered_json& game, std::string* reason) {
    // Comes before the recursive check and covers the whole tree, including members that CheckGame
    // does not look at.
    if (records_json::NestingDepth(game, kMaxNesting) > kMaxNesting) {
        return Refuse(reason, "nested too deeply");
    }
    return CheckGame(game, reason, 0);
}
