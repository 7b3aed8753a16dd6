#include "cardtable/records/saved_game_check.h"

#include <cstdlib>

#include "cardtable/records/record_json.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxNesting = 32;
constexpr std::size_t kMaxCards = 104;

bool Refuse(std::string* reason, std::string text) {
    if (reason != nullptr) {
        *reason = std::move(text);
    }
    return false;
}

// Cards of one pile; face-down (negative) values only where allowed.
bool CheckPile(const Json& pile, bool signed_values, std::size_t& cards) {
    if (!pile.is_array()) {
        return false;
    }
    for (const auto& v : pile) {
        const auto value = records_json::WholeNumber(v, -1000, 1000);
        if (!value) {
            return false;
        }
        const std::int64_t magnitude = std::llabs(*value);
        if (magnitude < 1 || magnitude > 52 || (*value < 0 && !signed_values)) {
            return false;
        }
    }
    cards += pile.size();
    return true;
}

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
    if (cards > kMaxCards) {
        return Refuse(reason, "more than 104 cards");
    }
    const Json& buffer = records_json::Member(game, "string_buffer");
    if (!buffer.is_null() && !buffer.is_array()) {
        return Refuse(reason, "the undo history is not a list");
    }
    const Json& start = records_json::Member(game, "string_start");
    if (!start.is_null()) {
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

}  // namespace

bool CheckSavedGame(const nlohmann::ordered_json& game, std::string* reason) {
    if (records_json::NestingDepth(game, kMaxNesting) > kMaxNesting) {
        return Refuse(reason, "nested too deeply");
    }
    return CheckGame(game, reason, 0);
}
