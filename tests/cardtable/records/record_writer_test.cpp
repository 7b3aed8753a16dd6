// The saved game's text is written without a JSON tree; these records pin it
// to the tree's own printer byte for byte, so a resumed game reads exactly
// what the old save path wrote.
#include "cardtable/records/record_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "cardtable/records/solitaire_start.h"

using Json = nlohmann::ordered_json;

namespace {

// The tree's own text, used as the expected side. An indent of -1 gives one line without spaces,
// and the replace handler turns invalid UTF-8 into U+FFFD where a strict dump would throw.
std::string TreeText(const SolitaireStart& game) {
    return game.ToJsonObject().dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A two-suit deal of the unshuffled list 0..103, so each call builds the same record.
SolitaireStart FreshDeal() {
    std::vector<int> deck(104);
    std::iota(deck.begin(), deck.end(), 0);
    SolitaireStart game;
    game.LoadNormalLevel(2, deck);
    return game;
}

// The history as the board writes it: newest first, markers between steps.
Json History() {
    // The records mix bare strings with objects, numbers with numbers held as text, and a negative
    // score. Parsing into an ordered tree keeps the keys in the order written here.
    return Json::parse(R"([
        "user_step",
        {"buffer_type":"stacks_buffer","normal_pokers":"40,41,42","start_default_poker":12,
         "next_default_poker":15},
        {"buffer_type":"open_poker_buffer","normal_poker":39},
        "user_step",
        {"buffer_type":"append_score_buffer","play_score":-1},
        {"buffer_type":"stack_buffer","normal_poker":7,"start_default_poker":0,
         "next_default_poker":18},
        "user_step"])");
}

SolitaireStart MidGame() {
    SolitaireStart game = FreshDeal();
    game.current_date = 638400000000000000;
    game.string_goal = "Collect 2 runs";
    // The snapshot is taken while the piles still hold the deal. The lines below change only the
    // played record, so the two print different piles.
    game.RecordWithReplayStart();
    game.reverse_clone_data = true;
    game.normal_pokers[0] = {-5, -17, 6};
    game.normal_pokers[3] = {};
    game.normal_pokers[9] = {-1, 13, 12, 11};
    game.next_hide_pokers.resize(30);
    game.collect_pokers = {{13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}};
    game.string_buffer = History();
    game.play_time = 185;
    game.play_moves = 42;
    game.play_scores = 458;
    game.hint_number = 2;
    game.undo_number = 3;
    game.magic_number = 1;
    game.player_start = true;
    game.auto_hint_system = true;
    game.play_level = 12;
    return game;
}

SolitaireStart WonGame() {
    SolitaireStart game = FreshDeal();
    game.RecordWithReplayStart();
    game.reverse_clone_data = true;
    game.normal_pokers.assign(10, {});
    game.next_hide_pokers.clear();
    game.collect_pokers.clear();
    for (int suit = 0; suit < 8; ++suit) {
        std::vector<int> run;
        // Even suits give 13..1 and odd ones 26..14, so eight runs of 13 make up the 104 cards of
        // a two-suit deck.
        for (int n = 13; n >= 1; --n) run.push_back((suit % 2) * 13 + n);
        game.collect_pokers.push_back(run);
    }
    game.string_buffer = Json::array();
    game.play_moves = 310;
    game.play_scores = 1234;
    game.play_time = 2 * 3600;
    game.player_start = true;
    return game;
}

SolitaireStart WithGoal(std::string goal) {
    SolitaireStart game = FreshDeal();
    game.string_goal = std::move(goal);
    return game;
}

SolitaireStart Extremes() {
    SolitaireStart game;
    game.suit_number = std::numeric_limits<int>::min();
    game.play_time = std::numeric_limits<int>::max();
    game.play_scores = -250;
    // 2^63 - 1 has no exact double; the nearest is 2^63, one past the signed 64-bit range.
    game.current_date = std::numeric_limits<std::int64_t>::max();  // stored as a double
    game.random_pokers = {0, -0, std::numeric_limits<int>::min()};
    return game;
}

// A lenient read keeps whatever the outside text put in the history and the
// snapshot; their printing must match too.
SolitaireStart OddNestedValues() {
    // The raw string hands the escapes to the JSON parser untouched. The numbers include the
    // largest unsigned and the smallest signed 64-bit value, and one key holds a quote, so keys
    // need escaping as well as values.
    return SolitaireStart(R"({"string_buffer":[1.5,-0.0,1e300,2.0,18446744073709551615,
        -9223372036854775808,true,false,null,{},[],"tab\there","caf\u00e9","\u0001\u007f",
        {"k\"ey":{"nested":[[["deep"]]]},"\u00fcber":0.1}],
        "string_start":{"normal_pokers":[[-1,2]],"string_goal":"line\nbreak \\ slash / ",
        "x":3.14159,"y":1e-7,"z":[{}]},"string_goal":"read back"})");
}

}  // namespace

TEST(RecordWriter, SavedGameTextMatchesTheTreePrinterByteForByte) {
    struct Case {
        const char* what;
        // Built on demand, after the trace for the case is set, so a failure while building is
        // labelled too.
        std::function<SolitaireStart()> make;
    };
    const Case cases[] = {
        {"empty record", [] { return SolitaireStart(); }},
        {"fresh deal", FreshDeal},
        {"mid-game with history and replay snapshot", MidGame},
        {"won game", WonGame},
        {"goal with only a quote", [] { return WithGoal(R"(say "hi")"); }},
        {"goal with only a backslash", [] { return WithGoal(R"(either \ or)"); }},
        {"goal with only a tab", [] { return WithGoal("a\tb"); }},
        {"goal with only DEL", [] { return WithGoal("a\x7f"); }},
        {"goal of printable ASCII", [] { return WithGoal("Win in 50 moves! (~/ok) {x}"); }},
        {"goal with control characters",
         [] { return WithGoal(std::string("a\tb\nc\rd\be\ff\x01g\x1fh\x7f", 16)); }},
        {"goal with UTF-8", [] { return WithGoal("Sammle 3 Läufe ♠ — 黑桃"); }},
        {"goal with bad UTF-8 (replaced)", [] { return WithGoal("bad \xff\xfe tail \xc3"); }},
        {"goal with a NUL byte", [] { return WithGoal(std::string("a\0b", 3)); }},
        {"extreme numbers", Extremes},
        {"ticks just past what a double holds exactly",
         [] {
             SolitaireStart game;
             // 2^53 + 1 lies halfway between two doubles and rounds to the even one:
             // 9007199254740993 becomes 9007199254740992.
             game.current_date = (std::int64_t{1} << 53) + 1;
             game.play_level = 7;
             return game;
         }},
        {"negative ticks past what a double holds exactly",
         [] {
             SolitaireStart game;
             // Here the tie goes away from zero: -9007199254740995 becomes -9007199254740996.
             game.current_date = -(std::int64_t{1} << 53) - 3;
             return game;
         }},
        {"most negative ticks",
         [] {
             SolitaireStart game;
             // -2^63 is exact as a double, but it has no positive counterpart in signed 64 bits,
             // so plain negation cannot drop its sign.
             game.current_date = std::numeric_limits<std::int64_t>::min();
             return game;
         }},
        {"odd nested values read from outside", OddNestedValues},
        {"resumed mid-game", [] { return SolitaireStart(MidGame().ToJsonString()); }},
        {"replay of the mid-game", [] { return MidGame().ReplayStart(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SolitaireStart game = c.make();
        EXPECT_EQ(game.ToJsonString(), TreeText(game));
    }
}

TEST(RecordWriter, ValidTextNeedsNoReplacement) {
    // Where the record's text is valid, the lenient printer is the plain one.
    for (const SolitaireStart& game : {MidGame(), WonGame(), WithGoal("Läufe \"x\"\n")}) {
        // A strict dump throws on invalid UTF-8, so a pass also shows that these goals are valid
        // text.
        EXPECT_EQ(game.ToJsonString(), game.ToJsonObject().dump());
    }
}

TEST(RecordWriter, SeparatorsAndNesting) {
    std::string out;
    records_json::RecordWriter w(out);
    w.BeginObject();
    w.Key("a");
    w.BeginArray();
    // Element comes before each array item and Key before each object member; the comma is written
    // from the second one on.
    w.Element();
    w.Integer(-3);
    w.Element();
    w.BeginObject();
    w.EndObject();
    w.Element();
    // One call writes the outer list with its brackets, and an empty inner list still prints as
    // [].
    w.NestedIntArray({{}, {1, -2}});
    w.EndArray();
    w.Key("b");
    w.Value(Json::parse(R"({"c":[null,true,"d"]})"));
    w.EndObject();
    // The comma before "b" shows that the outer object's place is remembered while the array and
    // objects inside it open and close.
    EXPECT_EQ(out, R"({"a":[-3,{},[[],[1,-2]]],"b":{"c":[null,true,"d"]}})");
}
