/*
 * Follows a game record from the deal through its saved text to a resumed or replayed game. The
 * deal tests feed LoadNormalLevel known lists and check which entry lands in which pile; the JSON
 * tests pin the text and what the reader makes of odd input. The saved-game tests take a valid
 * record as a tree, make one change, and compare the verdict of CheckSavedGame (shape) or
 * CheckDealableGame (shape and deck) with that of FromSavedGame on the same text. The fixtures
 * that need a snapshot deal first, call RecordWithReplayStart next and alter the piles last,
 * because the snapshot has to hold the untouched deal.
 */
#include "cardtable/records/solitaire_start.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "cardtable/records/saved_game_check.h"

using Json = nlohmann::ordered_json;

namespace {

// The count is cast to an unsigned size, so it must not be negative. Iota(1, 23) gives 1..23.
std::vector<int> Iota(int first, int count) {
    std::vector<int> v(static_cast<std::size_t>(count));
    std::iota(v.begin(), v.end(), first);
    return v;
}

// Folded values of the given deck entries (entries of a 0..103 deck).
std::vector<int> Entries(std::initializer_list<int> entries, int suits) {
    // Valid only for the deck 0..103, where an entry's index is also its value. Entry 103 folds to
    // 103 % 13 + 1 = 13 with one suit and to 103 % 52 + 1 = 52 with four.
    std::vector<int> out;
    for (const int e : entries) {
        out.push_back(e % (13 * suits) + 1);
    }
    return out;
}

}  // namespace

TEST(SolitaireStartDeal, ZeroBasedDeckDealsFromTheEndInRoundsOfTen) {
    struct Case {
        int requested_suits;
        int suits;
    };
    // Suit counts outside 1..4 are clamped: 0 and -3 deal as one suit, 7 as four.
    for (const Case c : {Case{1, 1}, Case{0, 1}, Case{-3, 1}, Case{4, 4}, Case{7, 4}}) {
        SCOPED_TRACE(c.requested_suits);
        const std::vector<int> deck = Iota(0, 104);
        SolitaireStart game;
        game.LoadNormalLevel(c.requested_suits, deck);
        EXPECT_EQ(game.suit_number, c.suits);
        EXPECT_EQ(deck, Iota(0, 104));  // the caller's list is left alone
        // The record keeps the list as it was given; only the piles hold folded values.
        EXPECT_EQ(game.random_pokers, Iota(0, 104));
        ASSERT_EQ(game.normal_pokers.size(), 10u);
        // Each round hands ten entries from the end to columns 0..9, so column 0 gets 103, then
        // 93, and so on. The 54 dealt cards are five full rounds and four more, which is why
        // columns 0..3 hold six cards and the others five.
        EXPECT_EQ(game.normal_pokers[0], Entries({103, 93, 83, 73, 63, 53}, c.suits));
        EXPECT_EQ(game.normal_pokers[3], Entries({100, 90, 80, 70, 60, 50}, c.suits));
        EXPECT_EQ(game.normal_pokers[4], Entries({99, 89, 79, 69, 59}, c.suits));
        EXPECT_EQ(game.normal_pokers[9], Entries({94, 84, 74, 64, 54}, c.suits));
        std::vector<int> stock;
        // Entries 0..49 are left for the stock and keep their list order, so the stock's last card
        // is entry 49.
        for (int e = 0; e < 50; ++e) {
            stock.push_back(e % (13 * c.suits) + 1);
        }
        EXPECT_EQ(game.next_hide_pokers, stock);
        EXPECT_TRUE(game.collect_pokers.empty());
        EXPECT_FALSE(game.reverse_clone_data);
        // Counts all piles together: 4 * 6 + 6 * 5 + 50 = 104, so no card is lost or dealt twice.
        std::size_t cards = game.next_hide_pokers.size();
        for (const auto& column : game.normal_pokers) {
            cards += column.size();
            for (const int v : column) {
                EXPECT_GE(v, 1);
                EXPECT_LE(v, 13 * c.suits);
            }
        }
        EXPECT_EQ(cards, 104u);
    }
}

TEST(SolitaireStartDeal, OneBasedDeckIsNotShifted) {
    SolitaireStart game;
    game.LoadNormalLevel(4, Iota(1, 104));
    // Entry 103 holds 104: (104-1)%52+1 = 52; entry 52 holds 53, folding to 1.
    EXPECT_EQ(game.normal_pokers[0], (std::vector<int>{52, 42, 32, 22, 12, 2}));
    EXPECT_EQ(game.normal_pokers[3].back(), 51);  // entry 50 holds 51
    // The stock is entries 0..49, which hold 1..50. All lie below 52, so the fold leaves them as
    // they are.
    EXPECT_EQ(game.next_hide_pokers.front(), 1);
    EXPECT_EQ(game.next_hide_pokers.back(), 50);
    SolitaireStart four;
    // A single entry is both first and last, so it goes to column 0. The list has no 0, hence no
    // shift: (53 - 1) % 52 + 1 = 1.
    four.LoadNormalLevel(4, {53});
    EXPECT_EQ(four.normal_pokers[0], std::vector<int>{1});
}

TEST(SolitaireStartDeal, ShortListDealsWhatItHas) {
    SolitaireStart game;
    // 23 cards are two full rounds and three more: columns 0..2 get three cards, the rest two, and
    // nothing is left for the stock.
    game.LoadNormalLevel(1, Iota(1, 23));
    EXPECT_EQ(game.normal_pokers[0].size(), 3u);
    EXPECT_EQ(game.normal_pokers[2].size(), 3u);
    EXPECT_EQ(game.normal_pokers[3].size(), 2u);
    EXPECT_TRUE(game.next_hide_pokers.empty());
    SolitaireStart empty;
    empty.LoadNormalLevel(2, {});
    // The ten columns exist even when there is no card to put in them.
    EXPECT_EQ(empty.normal_pokers.size(), 10u);
}

namespace {

// A record for the text tests, not a playable position. Most fields differ from their defaults, so
// a value lost on the way shows up. The tutorial flag is set although no key carries it.
SolitaireStart Fixture() {
    SolitaireStart g;
    g.suit_number = 2;
    g.reverse_clone_data = true;
    g.next_hide_pokers = {1, 2};
    g.collect_pokers = {{13}};
    g.normal_pokers.assign(10, {});
    g.normal_pokers[0] = {-1, 2};
    g.string_buffer = Json::array({"user_step"});
    g.current_date = 638400000000000000;
    g.play_time = 5;
    g.play_moves = 3;
    g.play_scores = 10;
    g.hint_number = 1;
    g.player_start = true;
    g.play_level = 7;
    g.string_goal = "goal";
    g.level_tutorial = true;
    return g;
}

}  // namespace

TEST(SolitaireStartJson, WritesNineteenKeysInOrderCompactly) {
    // Comparing the raw text, not a parsed tree, also fixes the order of the keys and the absence
    // of spaces. Empty lists and an unset snapshot are still written, as [] and null.
    EXPECT_EQ(
        Fixture().ToJsonString(),
        R"({"suit_number":2,"reverse_clone_data":true,"next_hide_pokers":[1,2],"random_pokers":[],)"
        R"("collect_pokers":[[13]],"normal_pokers":[[-1,2],[],[],[],[],[],[],[],[],[]],)"
        R"("string_buffer":["user_step"],"string_start":null,"current_date":638400000000000000,)"
        R"("play_time":5,"play_moves":3,"play_scores":10,"hint_number":1,"undo_number":0,)"
        R"("magic_number":0,"player_start":true,"auto_hint_system":false,"play_level":7,"string_goal":"goal"})");
    SolitaireStart none;
    // Json() is null, so an unset goal must not come back as an empty string.
    EXPECT_EQ(Json::parse(none.ToJsonString())["string_goal"], Json());
}

TEST(SolitaireStartJson, RoundTripKeepsEverythingButTheTutorialFlag) {
    const SolitaireStart before = Fixture();
    const SolitaireStart after(before.ToJsonString());
    // Equal text covers the written keys in one step; the field checks below then name the field
    // that differs.
    EXPECT_EQ(after.ToJsonString(), before.ToJsonString());
    EXPECT_EQ(after.normal_pokers, before.normal_pokers);
    EXPECT_EQ(after.collect_pokers, before.collect_pokers);
    EXPECT_EQ(after.current_date, before.current_date);
    EXPECT_EQ(after.string_buffer, before.string_buffer);
    // The fixture sets this flag, but the text has no key for it, so the reader leaves it at
    // false.
    EXPECT_FALSE(after.level_tutorial);
}

TEST(SolitaireStartJson, TicksKeepOnlyWhatADoubleHolds) {
    SolitaireStart g = Fixture();
    // Doubles of this size are 128 apart. 638400000000000000 is a multiple of 128, so adding 1
    // rounds back to it.
    g.current_date = 638400000000000001;  // not representable as a double
    EXPECT_EQ(SolitaireStart(g.ToJsonString()).current_date, 638400000000000000);
}

TEST(SolitaireStartJson, ReaderQuirks) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* text;
        int play_time;
        std::int64_t current_date;
    };
    // A number is taken only when it is whole: 3.0 reads as 3, while 3.5 gives 0 and is not cut to
    // 3. Null, text and absent keys also give 0. Whole values out of range stop at the nearest
    // limit, so 1e12 becomes the largest int.
    const Case cases[] = {
        {R"({})", 0, 0},
        {R"({"play_time":null,"current_date":null})", 0, 0},
        {R"({"play_time":3.5,"current_date":2.5})", 0, 0},
        {R"({"play_time":3.0,"current_date":4.0})", 3, 4},
        {R"({"play_time":"3","current_date":"4"})", 0, 0},
        {R"({"play_time":1e12,"current_date":1e30})", std::numeric_limits<int>::max(), kMax},
        {R"({"play_time":-1e12,"current_date":-1e30})", std::numeric_limits<int>::min(), kMin},
        {R"({"current_date":18446744073709551615})", 0, kMax},
        {R"({"current_date":9223372036854775807})", 0, kMax},
    };
    for (const auto& c : cases) {
        const SolitaireStart g(c.text);
        EXPECT_EQ(g.play_time, c.play_time) << c.text;
        EXPECT_EQ(g.current_date, c.current_date) << c.text;
    }
    // One key of the wrong type falls back to its default without spoiling the others: 1 is not
    // taken as true, 5 not as text and a list not as a snapshot, yet auto_hint_system is still
    // read.
    const SolitaireStart flags(
        R"({"player_start":1,"auto_hint_system":true,"string_goal":5,"string_start":[1]})");
    EXPECT_FALSE(flags.player_start);
    EXPECT_TRUE(flags.auto_hint_system);
    EXPECT_EQ(flags.string_goal, "");
    EXPECT_TRUE(flags.string_start.is_null());
    // Text that does not parse gives an empty record and no exception.
    EXPECT_TRUE(SolitaireStart("not json").normal_pokers.empty());
}

TEST(SolitaireStartReplay, StartsOverFromTheSnapshotKeepingThreeFields) {
    SolitaireStart game;
    game.LoadNormalLevel(2, Iota(0, 104));
    game.current_date = 638400000000000000;
    game.RecordWithReplayStart();
    // Copied now, because the play below overwrites column 0 of the record itself.
    const auto dealt_columns = game.normal_pokers;
    // Play on: the record the board saves looks nothing like the deal.
    game.normal_pokers[0] = {-5, 6};
    game.next_hide_pokers.resize(10);
    game.play_moves = 40;
    game.play_scores = 300;
    game.play_time = 90;
    game.player_start = true;
    game.reverse_clone_data = true;
    // Going through the text shows that a replay needs nothing beyond what was saved.
    const SolitaireStart resumed(game.ToJsonString());
    const SolitaireStart replay = resumed.ReplayStart();
    EXPECT_EQ(replay.normal_pokers, dealt_columns);
    // The played record had cut its stock to 10, so 50 cards can only come from the snapshot.
    EXPECT_EQ(replay.next_hide_pokers.size(), 50u);
    EXPECT_EQ(replay.play_moves, 0);
    EXPECT_EQ(replay.play_scores, 0);
    EXPECT_EQ(replay.play_time, 0);
    EXPECT_FALSE(replay.reverse_clone_data);
    // This was set after the snapshot was taken, so the replay must copy it from the played
    // record.
    EXPECT_TRUE(replay.player_start);
    EXPECT_EQ(replay.current_date, 638400000000000000);
    // The replay carries the snapshot on; without it the second replay below would have nothing to
    // start from.
    EXPECT_EQ(replay.string_start, resumed.string_start);
    EXPECT_EQ(replay.ReplayStart().normal_pokers, dealt_columns);  // and again
}

namespace {

Json EmptyPiles(int count) {
    Json piles = Json::array();
    for (int i = 0; i < count; ++i) {
        // An empty pile must be an explicit array, since a default Json is null.
        piles.push_back(Json::array());
    }
    return piles;
}

Json ValidGame() {
    SolitaireStart g;
    // Four suits over 0..103 give the values 1..52 twice, all positive, with a matching snapshot.
    // Each case below breaks one thing in this record.
    g.LoadNormalLevel(4, Iota(0, 104));
    g.RecordWithReplayStart();
    return g.ToJsonObject();
}

}  // namespace

TEST(SavedGameCheck, RefusesWhatTheBoardCannotRestore) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        bool accepted;
    };
    const Case cases[] = {
        {"as saved", [](Json&) {}, true},
        {"face-down and whole-valued doubles",
         [](Json& g) {
             // Replaces the six cards of column 0 with two, leaving 100 in all. The shape check
             // still accepts that, so 104 is only an upper limit there.
             g["normal_pokers"][0] = {-3, 4.0};
         },
         true},
        {"eight foundations", [](Json& g) { g["collect_pokers"] = EmptyPiles(8); }, true},
        {"no snapshot", [](Json& g) { g["string_start"] = nullptr; }, true},
        {"nine columns", [](Json& g) { g["normal_pokers"].erase(0); }, false},
        {"a column is a number", [](Json& g) { g["normal_pokers"][2] = 5; }, false},
        // A card replaced, not added, so the count of 104 still holds.
        {"card 53", [](Json& g) { g["normal_pokers"][1][0] = 53; }, false},
        {"card 0", [](Json& g) { g["normal_pokers"][1][0] = 0; }, false},
        {"card -53", [](Json& g) { g["normal_pokers"][1][0] = -53; }, false},
        {"card 2.5", [](Json& g) { g["normal_pokers"][1][0] = 2.5; }, false},
        {"card as text", [](Json& g) { g["normal_pokers"][1][0] = "7"; }, false},
        {"card 53.0", [](Json& g) { g["normal_pokers"][1][0] = 53.0; }, false},
        {"card 104", [](Json& g) { g["normal_pokers"][1][0] = 104; }, false},
        {"stock card 53", [](Json& g) { g["next_hide_pokers"][0] = 53; }, false},
        {"foundation card 53",
         [](Json& g) {
             // One stock card goes first, so the total stays at 104 and the value 53 is what gets
             // refused.
             g["next_hide_pokers"].erase(0);
             g["collect_pokers"] = Json::array({{53}});
         },
         false},
        {"snapshot card 60", [](Json& g) { g["string_start"]["next_hide_pokers"][0] = 60; }, false},
        {"face-down card in the stock", [](Json& g) { g["next_hide_pokers"][0] = -3; }, false},
        {"nine foundations", [](Json& g) { g["collect_pokers"] = EmptyPiles(9); }, false},
        {"105 cards", [](Json& g) { g["collect_pokers"] = Json::array({{1}}); }, false},
        {"no stock", [](Json& g) { g.erase("next_hide_pokers"); }, false},
        {"no foundations", [](Json& g) { g.erase("collect_pokers"); }, false},
        {"suit count 0", [](Json& g) { g["suit_number"] = 0; }, false},
        {"suit count 5", [](Json& g) { g["suit_number"] = 5; }, false},
        {"no suit count", [](Json& g) { g.erase("suit_number"); }, false},
        {"undo history is a number", [](Json& g) { g["string_buffer"] = 3; }, false},
        {"broken snapshot", [](Json& g) { g["string_start"]["normal_pokers"] = Json::array(); },
         false},
        {"snapshot is text", [](Json& g) { g["string_start"] = "x"; }, false},
        {"deep undo history",
         [](Json& g) {
             Json deep = Json::array();
             for (int i = 0; i < 100; ++i) {
                 // Wraps the list in another list each time, ending 101 levels deep. Json::array
                 // is spelled out because braces around a single Json may be taken as a copy,
                 // which would add no level.
                 deep = Json::array({deep});
             }
             g["string_buffer"] = deep;
         },
         false},
    };
    for (const auto& c : cases) {
        // A new game for each case, so no change carries over into the next one.
        Json game = ValidGame();
        c.change(game);
        std::string reason;
        EXPECT_EQ(CheckSavedGame(game, &reason), c.accepted) << c.what << ": " << reason;
        // Passing the shape check does not yet mean the game can be resumed, so only refusals are
        // carried over to FromSavedGame.
        if (!c.accepted) {
            // The resume check adds the deal rules to the shape.
            EXPECT_FALSE(SolitaireStart::FromSavedGame(game.dump())) << c.what;
            EXPECT_FALSE(reason.empty()) << c.what;
        }
    }
    // The empty text and "{" do not parse; the others parse but are not objects. Both kinds give
    // an empty result.
    for (const char* text : {"", "[]", "null", "{", "42"}) {
        EXPECT_FALSE(SolitaireStart::FromSavedGame(text)) << text;
    }
}

namespace {

// A game of this many suits as the board saves it a few moves in: the top
// card of every column face-up, the rest face-down.
Json PlayedGame(int suits) {
    // With three suits 104 cards do not divide evenly: values 1..26 come three times and 27..39
    // twice. Such a deck must still count as a real deal.
    SolitaireStart g;
    g.LoadNormalLevel(suits, Iota(0, 104));
    g.RecordWithReplayStart();
    for (auto& column : g.normal_pokers) {
        // A negative value is a face-down card. Writing the bound as i + 1 < size keeps an empty
        // column from wrapping the unsigned size below zero.
        for (std::size_t i = 0; i + 1 < column.size(); ++i) column[i] = -column[i];
    }
    g.collect_pokers.assign(8, {});
    // Goes with the negative values above: the same columns with this flag off are refused in a
    // case below.
    g.reverse_clone_data = true;
    g.string_buffer = Json::array({"user_step"});
    return g.ToJsonObject();
}

}  // namespace

TEST(SavedGameCheck, ResumeNeedsTheDeckOfARealDealAndABoundedHistory) {
    struct Case {
        const char* what;
        int suits;
        std::function<void(Json&)> change;
        bool accepted;
    };
    // Moves cards from the end of the stock to column 0 until `keep` are left. The deck as a whole
    // stays the same, so only the stock size can decide the verdict. Keeping 20 of 50 moves 30
    // cards, as three dealt rows would.
    const auto stock_to_column = [](Json& g, std::size_t keep) {
        auto& stock = g["next_hide_pokers"];
        while (stock.size() > keep) {
            // Both keys already exist, so looking up the columns inserts nothing and the reference
            // to the stock stays valid.
            g["normal_pokers"][0].push_back(stock.back());
            stock.erase(stock.size() - 1);
        }
    };
    const Case cases[] = {
        {"one suit as saved", 1, [](Json&) {}, true},
        {"two suits as saved", 2, [](Json&) {}, true},
        {"three suits as saved", 3, [](Json&) {}, true},
        {"four suits as saved", 4, [](Json&) {}, true},
        {"a fresh deal", 2, [](Json& g) { g = g["string_start"]; }, true},
        {"104 aces", 1,
         [](Json& g) {
             for (auto* pile : {&g["next_hide_pokers"]}) {
                 for (auto& v : *pile) v = 1;
             }
             for (auto& column : g["normal_pokers"]) {
                 // Keeps each sign, so the face-down marks stay right and only the values are
                 // wrong: a one-suit deck has 104 / 13 = 8 aces.
                 for (auto& v : column) v = v.get<int>() < 0 ? -1 : 1;
             }
         },
         false},
        {"values of another suit count", 1, [](Json& g) { g["suit_number"] = 4; }, false},
        {"a four-suit deck called two suits", 4, [](Json& g) { g["suit_number"] = 2; }, false},
        {"a 7-card stock", 2,
         [](Json& g) {
             auto& stock = g["next_hide_pokers"];
             // Drops 43 cards outright, so the deck is no longer complete; the next cases move
             // them instead.
             stock.erase(stock.begin() + 7, stock.end());
         },
         false},
        {"three rows dealt", 2, [&](Json& g) { stock_to_column(g, 20); }, true},
        {"a 7-card stock after rows and no magic", 2, [&](Json& g) { stock_to_column(g, 7); },
         false},
        {"a 7-card stock after a magic", 2,
         [&](Json& g) {
             // Deals of ten take a stock of 50 to 40, 30, 20, 10 and 0. Seven is reachable only
             // when a magic has been used, which the next line records.
             stock_to_column(g, 7);
             g["magic_number"] = 1;
         },
         true},
        {"a run on a foundation", 1,
         [](Json& g) {
             // Take one of each number from the stock and the columns' tops.
             Json run = Json::array();
             // The one-suit stock holds 1..11 four times and 12 and 13 three times, so each number
             // of the run is found there. The break ends the scan right after the erase, taking
             // one card per number.
             for (int n = 13; n >= 1; --n) {
                 for (auto* pile : {&g["next_hide_pokers"]}) {
                     for (std::size_t i = 0; i < pile->size(); ++i) {
                         if ((*pile)[i] == n) {
                             run.push_back(n);
                             pile->erase(i);
                             break;
                         }
                     }
                 }
             }
             g["collect_pokers"][0] = run;
             // The stock is now 37 cards: possible only with a magic.
             g["magic_number"] = 1;
         },
         true},
        {"a foundation of five", 1,
         [](Json& g) {
             g["collect_pokers"][0] = {13, 12, 11, 10, 9};
         },
         false},
        {"a fresh deal with face-down marks", 2, [](Json& g) { g["reverse_clone_data"] = false; },
         false},
        {"a broken start snapshot", 2,
         [](Json& g) { g["string_start"]["next_hide_pokers"].erase(0); }, false},
        {"the largest history", 2,
         [](Json& g) {
             g["string_buffer"] = Json::array();
             for (std::size_t i = 0; i < kMaxHistoryRecords; ++i) {
                 g["string_buffer"].push_back("user_step");
             }
         },
         true},
        {"one undo record past the bound", 2,
         [](Json& g) {
             g["string_buffer"] = Json::array();
             // One record more than the case above, which sits exactly on the limit and passes.
             // get_ref reaches the underlying vector, so it can be filled in one call.
             g["string_buffer"].get_ref<Json::array_t&>().resize(kMaxHistoryRecords + 1,
                                                                 "user_step");
         },
         false},
        {"an undo record of a megabyte", 2,
         [](Json& g) {
             // A single record, far below the limit on their number, but its text has 2^20 =
             // 1048576 characters. Size must therefore be bounded as well as count.
             g["string_buffer"] = Json::array({Json{{"buffer_type", "stacks_buffer"},
                                                    {"normal_pokers", std::string(1 << 20, '1')}}});
         },
         false},
    };
    for (const auto& c : cases) {
        Json game = PlayedGame(c.suits);
        c.change(game);
        std::string reason;
        EXPECT_EQ(CheckDealableGame(game, &reason), c.accepted) << c.what << ": " << reason;
        // Unlike the shape test, this one compares both ways: FromSavedGame must accept exactly
        // what CheckDealableGame accepts.
        EXPECT_EQ(SolitaireStart::FromSavedGame(game.dump()).has_value(), c.accepted) << c.what;
    }
}
