/*
 * Builds a game record by dealing a deck or by reading saved JSON, and writes it back out. Both
 * ways in from text pass through ParseObject and end in LoadFromJsonObject; the constructor falls
 * back to an empty record, while FromSavedGame returns nothing when the check fails. ToJsonObject
 * and ToJsonString give the same record by two routes, so a change to a stored field has to be
 * made in both and in LoadFromJsonObject. The replay snapshot is the record's own tree kept in
 * string_start, taken by RecordWithReplayStart and reopened by ReplayStart.
 */
#include "cardtable/records/solitaire_start.h"

#include <algorithm>

#include "cardtable/records/record_json.h"
#include "cardtable/records/record_writer.h"
#include "cardtable/records/saved_game_check.h"
#include "engine/base/log.h"

using records_json::ReadBool;
using records_json::ReadInt;
using records_json::ReadLong;
using records_json::ThroughDouble;

namespace {

SolitaireStart::Json IntArray(const std::vector<int>& values) {
    SolitaireStart::Json array = SolitaireStart::Json::array();
    for (const int v : values) {
        array.push_back(ThroughDouble(v));
    }
    return array;
}

SolitaireStart::Json NestedArray(const std::vector<std::vector<int>>& lists) {
    SolitaireStart::Json array = SolitaireStart::Json::array();
    for (const auto& list : lists) {
        array.push_back(IntArray(list));
    }
    return array;
}

std::vector<int> ReadIntList(const SolitaireStart::Json& value) {
    std::vector<int> out;
    if (value.is_array()) {
        out.reserve(value.size());
        for (const auto& v : value) {
            out.push_back(records_json::ToInt(v));
        }
    }
    return out;
}

// An inner value that is not an array still adds an empty list, so the piles after it keep their
// index: [[5], null, [7]] gives three lists, the second one empty.
std::vector<std::vector<int>> ReadNestedList(const SolitaireStart::Json& value) {
    std::vector<std::vector<int>> out;
    if (value.is_array()) {
        for (const auto& inner : value) {
            out.push_back(ReadIntList(inner));
        }
    }
    return out;
}

// Anything but an object, such as an array or a bare number, comes back as a null value, so
// callers need only test is_object().
SolitaireStart::Json ParseObject(std::string_view content) {
    auto json = records_json::ParseRecord(content, "the saved game");
    return json.is_object() ? json : SolitaireStart::Json();
}

}  // namespace

SolitaireStart::SolitaireStart(std::string_view content) {
    const Json json = ParseObject(content);
    if (!json.is_object()) {
        engine::Log::Warning("Saved game is not a JSON object; reading it as an empty record");
        return;
    }
    LoadFromJsonObject(json);
}

std::optional<SolitaireStart> SolitaireStart::FromSavedGame(std::string_view content) {
    const Json json = ParseObject(content);
    std::string reason = "not a JSON object";
    // CheckDealableGame runs only on an object; for other input the short circuit leaves the
    // default reason in place for the log line.
    if (!json.is_object() || !CheckDealableGame(json, &reason)) {
        engine::Log::Warning("Saved game refused (" + reason + "); it counts as no saved game");
        return std::nullopt;
    }
    SolitaireStart record;
    record.LoadFromJsonObject(json);
    return record;
}

void SolitaireStart::LoadNormalLevel(int suit_count, std::vector<int> deck) {
    // Copied before the shift and the fold below, so random_pokers keeps the caller's numbers, not
    // the card values they become.
    random_pokers = deck;
    // Four suits is the most a deck of 52 values can fold to; a stored
    // setting past it would leave values no card can show.
    suit_number = std::clamp(suit_count, 1, 4);
    // A 0 anywhere means the deck is numbered from 0, and the whole list moves up by one. Without
    // the shift the fold would turn 0 into (-1 % span) + 1 = 0, which is no card.
    if (std::find(deck.begin(), deck.end(), 0) != deck.end()) {
        for (int& v : deck) {
            ++v;
        }
    }
    // Folds the deck onto the first 13 x suits values. With two suits the span is 26, so 26 stays
    // 26, 27 becomes 1 and 104 becomes 103 % 26 + 1 = 26.
    const int span = 13 * suit_number;
    for (int& v : deck) {
        v = ((v - 1) % span) + 1;
    }
    collect_pokers.clear();
    normal_pokers.assign(kColumnCount, {});
    int dealt = 0;
    // Deals row by row from the end of the deck. A full deck gives five rows of ten and a last row
    // of 54 - 50 = 4, so columns 0..3 get six cards and the others five.
    while (dealt < kTableCards && !deck.empty()) {
        const int round =
            std::min<int>({static_cast<int>(deck.size()), kColumnCount, kTableCards - dealt});
        for (int k = 0; k < round; ++k) {
            normal_pokers[static_cast<std::size_t>(k)].push_back(deck.back());
            deck.pop_back();
        }
        dealt += round;
    }
    // Must follow the dealing loop: what is left, in its old order, is the stock, 50 cards from a
    // deck of 104 and none from a deck of 54 or fewer.
    next_hide_pokers = std::move(deck);
}

// Assigns every member, so nothing from before the call survives in a reused record. The object
// must not be this record's own string_start, because that member is replaced halfway through the
// reading.
void SolitaireStart::LoadFromJsonObject(const Json& object) {
    using records_json::Member;
    suit_number = ReadInt(object, "suit_number");
    reverse_clone_data = ReadBool(object, "reverse_clone_data");
    // The history and the snapshot are kept as raw JSON, and a value of the wrong type becomes
    // null. HasReplayStart relies on this when it tests only for an object.
    const Json& buffer = Member(object, "string_buffer");
    string_buffer = buffer.is_array() ? buffer : Json();
    const Json& start = Member(object, "string_start");
    string_start = start.is_object() ? start : Json();
    current_date = ReadLong(object, "current_date");
    play_scores = ReadInt(object, "play_scores");
    play_moves = ReadInt(object, "play_moves");
    play_time = ReadInt(object, "play_time");
    hint_number = ReadInt(object, "hint_number");
    undo_number = ReadInt(object, "undo_number");
    magic_number = ReadInt(object, "magic_number");
    player_start = ReadBool(object, "player_start");
    auto_hint_system = ReadBool(object, "auto_hint_system");
    const Json& goal = Member(object, "string_goal");
    string_goal = goal.is_string() ? goal.get<std::string>() : std::string();
    play_level = ReadInt(object, "play_level");
    random_pokers = ReadIntList(Member(object, "random_pokers"));
    next_hide_pokers = ReadIntList(Member(object, "next_hide_pokers"));
    collect_pokers = ReadNestedList(Member(object, "collect_pokers"));
    normal_pokers = ReadNestedList(Member(object, "normal_pokers"));
    level_tutorial = false;
}

// The ordered JSON type keeps keys as they were inserted, so the order of these assignments is the
// key order of the text.
SolitaireStart::Json SolitaireStart::ToJsonObject() const {
    Json j = Json::object();
    j["suit_number"] = ThroughDouble(suit_number);
    j["reverse_clone_data"] = reverse_clone_data;
    j["next_hide_pokers"] = IntArray(next_hide_pokers);
    j["random_pokers"] = IntArray(random_pokers);
    j["collect_pokers"] = NestedArray(collect_pokers);
    j["normal_pokers"] = NestedArray(normal_pokers);
    j["string_buffer"] = string_buffer;
    j["string_start"] = string_start;
    j["current_date"] = ThroughDouble(current_date);
    j["play_time"] = ThroughDouble(play_time);
    j["play_moves"] = ThroughDouble(play_moves);
    j["play_scores"] = ThroughDouble(play_scores);
    j["hint_number"] = ThroughDouble(hint_number);
    j["undo_number"] = ThroughDouble(undo_number);
    j["magic_number"] = ThroughDouble(magic_number);
    j["player_start"] = player_start;
    j["auto_hint_system"] = auto_hint_system;
    j["play_level"] = ThroughDouble(play_level);
    // Null reads back as the empty string in LoadFromJsonObject, so a game without a goal survives
    // the round trip.
    j["string_goal"] = string_goal.empty() ? Json() : Json(string_goal);
    return j;
}

std::string SolitaireStart::ToJsonString() const {
    // The board saves after every move: the text is written straight from the
    // fields, in ToJsonObject's key order and with its exact bytes, instead of
    // building that tree (and copying the history and the snapshot into it)
    // only to print and free it. Bad UTF-8 in a goal line is replaced, as the
    // tree's printer would, rather than thrown from the save path.
    std::string out;
    // Only a starting capacity that spares the first reallocations; a long history simply grows
    // the string.
    out.reserve(1024);
    records_json::RecordWriter w(out);
    w.BeginObject();
    w.Key("suit_number");
    w.ThroughDouble(suit_number);
    w.Key("reverse_clone_data");
    w.Bool(reverse_clone_data);
    w.Key("next_hide_pokers");
    w.IntArray(next_hide_pokers);
    w.Key("random_pokers");
    w.IntArray(random_pokers);
    w.Key("collect_pokers");
    w.NestedIntArray(collect_pokers);
    w.Key("normal_pokers");
    w.NestedIntArray(normal_pokers);
    w.Key("string_buffer");
    w.Value(string_buffer);
    w.Key("string_start");
    w.Value(string_start);
    w.Key("current_date");
    w.ThroughDouble(current_date);
    w.Key("play_time");
    w.ThroughDouble(play_time);
    w.Key("play_moves");
    w.ThroughDouble(play_moves);
    w.Key("play_scores");
    w.ThroughDouble(play_scores);
    w.Key("hint_number");
    w.ThroughDouble(hint_number);
    w.Key("undo_number");
    w.ThroughDouble(undo_number);
    w.Key("magic_number");
    w.ThroughDouble(magic_number);
    w.Key("player_start");
    w.Bool(player_start);
    w.Key("auto_hint_system");
    w.Bool(auto_hint_system);
    w.Key("play_level");
    w.ThroughDouble(play_level);
    w.Key("string_goal");
    if (string_goal.empty()) {
        w.Null();
    } else {
        w.String(string_goal);
    }
    w.EndObject();
    return out;
}

// The tree is complete before it is assigned, so the snapshot contains the string_start of the
// moment before: null on a first call, the earlier snapshot nested one level deeper on a second.
void SolitaireStart::RecordWithReplayStart() {
    string_start = ToJsonObject();
}

SolitaireStart SolitaireStart::ReplayStart() const {
    // Loads into a separate record, which leaves this game and the snapshot being read untouched.
    SolitaireStart replay;
    if (string_start.is_object()) {
        replay.LoadFromJsonObject(string_start);
    } else {
        engine::Log::Warning("Replay asked for a game without a start snapshot");
    }
    // These three come after the load because it has just set them from inside the snapshot, where
    // string_start is normally null. Without the first line the replayed game could not be
    // replayed again.
    replay.string_start = string_start;
    replay.player_start = player_start;
    replay.current_date = current_date;
    return replay;
}
