#pragma once
// SolitaireStart: one game of Spider, as dealt and later as played so far.
//
// Card values are 1..52: suit = (v-1)/13 + 1 (spades, hearts, clubs,
// diamonds), number = (v-1)%13 + 1 (ace..king). In a saved tableau column a
// face-down card is stored negated; foundations and the stock hold plain
// values. A record the board has not yet saved (reverse_clone_data false)
// holds only positive tableau values, all face-down.
//
// The JSON text (ToJsonString) is the saved game: 19 keys in a fixed order,
// compact. Lists that the stored form may lack are empty here, never "null";
// a missing string_goal is the empty string and is written as null.
//
// Saved games come from outside (the cloud copy of the player record carries
// one), so the resume paths go through FromSavedGame, which checks the shape
// and that it holds a real deal before anything is built from it
// (CheckDealableGame, saved_game_check.h).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SolitaireStart {
public:
    using Json = nlohmann::ordered_json;

    static constexpr int kColumnCount = 10;
    static constexpr int kTableCards = 54;

    // An empty record: no piles, counters 0, flags false.
    SolitaireStart() = default;
    // Reads `content` leniently (LoadFromJsonObject); text that is not a JSON
    // object gives an empty record and a logged warning. Resume paths use
    // FromSavedGame instead.
    explicit SolitaireStart(std::string_view content);

    // The saved game read from text that passed the saved-game check;
    // nothing (with the reason logged) when it did not.
    static std::optional<SolitaireStart> FromSavedGame(std::string_view content);

    // The deal. The list is taken by value: the caller's list stays as it was
    // (a cached event deal can be dealt again). Suit counts are clamped to
    // 1..4; a list shorter than 54 deals what it has.
    void LoadNormalLevel(int suit_count, std::vector<int> deck);

    void LoadFromJsonObject(const Json& object);
    Json ToJsonObject() const;
    // Exactly ToJsonObject().dump() (compact, bad UTF-8 replaced), written
    // without building the tree: this runs on every board save.
    std::string ToJsonString() const;

    // Takes the replay snapshot: string_start := ToJsonObject() now.
    void RecordWithReplayStart();
    bool HasReplayStart() const { return string_start.is_object(); }
    // The game from its snapshot, keeping the snapshot, player_start and
    // current_date. Without a snapshot the result has no piles (callers check
    // HasReplayStart first).
    SolitaireStart ReplayStart() const;

    std::vector<int> random_pokers;                // the deck as handed to the deal
    std::vector<int> next_hide_pokers;             // the stock; deals from the end
    std::vector<std::vector<int>> collect_pokers;  // foundations, bottom to top
    std::vector<std::vector<int>> normal_pokers;   // ten columns, bottom to top, signed
    bool reverse_clone_data = false;               // set by every board save
    Json string_buffer;                            // undo history array, or null
    Json string_start;                             // replay snapshot object, or null
    int suit_number = 0;
    std::int64_t current_date = 0;  // ticks of a daily challenge's date, else 0
    int play_time = 0;              // seconds
    int play_moves = 0;
    int play_scores = 0;
    int hint_number = 0;
    int undo_number = 0;
    int magic_number = 0;
    bool player_start = false;  // the level-start event was raised
    bool auto_hint_system = false;
    std::string string_goal;      // event goal line; empty for none
    bool level_tutorial = false;  // never stored
    int play_level = 0;           // fixed level number, 1-based, else 0
};
