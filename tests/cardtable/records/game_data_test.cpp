/*
 * Checks how the player's record is stored and read back in its two forms: Base64-wrapped JSON in
 * the preference store and an NRBF byte stream. The tests share one process-wide record, one store
 * and one stopped clock, so a test first sets its own starting point, by deleting the key or
 * storing raw text and then resetting, or by loading a filled record. After that it goes through
 * Get, a flush or the byte stream and compares whole records, which makes a lost field show up as
 * an inequality.
 */
#include "cardtable/records/game_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../../support/temp_folders.h"
#include "engine/base/log.h"
#include "engine/crypto/base64.h"
#include "engine/files/paths.h"
#include "engine/nrbf/nrbf.h"
#include "engine/prefs/preference_store.h"
#include "framework/prefs/player_prefs_helper.h"

using Json = nlohmann::ordered_json;
namespace nrbf = engine::nrbf;

namespace {

// A fixed time in ticks; a day is 864'000'000'000 of them, the step used for the dates below.
// Because it stands still, install times and the names of set-aside copies can be predicted
// exactly.
constexpr std::int64_t kNow = 638'700'000'000'000'000;

// The record's clock stands still for the whole program.
class RecordFolders : public test_support::TempFolders {
public:
    RecordFolders() : TempFolders("records") {}

protected:
    void Prepare() override {
        GameData::SetClock([] { return kNow; });
    }
};
// Initialised before main, so the environment is registered before the tests run. GoogleTest takes
// ownership of the object and deletes it, so nothing here may do so.
const auto* const kFolder = ::testing::AddGlobalTestEnvironment(new RecordFolders);

// Puts raw text under the record's key and makes the next Get() read it.
void StoreRaw(const std::string& raw) {
    engine::Prefs().SetString(GameData::kPreferenceKey, raw);
    GameData::ResetForTests();
}

// The source for the round-trip tests. It mixes in values that are easily damaged on the way:
// non-ASCII text, an empty string inside a list, INT32_MAX and a negative tick count. A new field
// of GameData should get a non-default value here, otherwise losing it would still compare equal.
GameData Populated() {
    GameData d;
    DailyStreakData streak;
    streak.play_running = true;
    streak.current_streak = 4;
    streak.current_ticks = kNow;
    streak.play_ticks = {kNow - 864'000'000'000, kNow};
    streak.freeze_ticks = {1};
    streak.booster_number = 1;
    d.daily_streak = streak;
    d.gameType = GameType::Monthly_Game;
    // JSON kept as text inside the record, so its quotes must be escaped when the record itself
    // becomes JSON and must come back unchanged.
    d.string_play_data = R"({"suit_number":1,"string_goal":"ä"})";
    d.booster_coins = 1234;
    d.booster_magic = 7;
    d.play_install_ticks = kNow - 5;
    d.right_hand_mode_setting = true;
    d.suit_number = 3;
    d.orientation_number = 2;
    d.play_number = 99;
    d.win_number = 50;
    d.play_suit_number = 3;
    d.polymeric_solitaire_results = {{1, false, 10, 2, 5, 9000, 120, 95, 3},
                                     {4, true, 1, 0, 0, 0, INT32_MAX, INT32_MAX, 0}};
    d.theme_skins = {"skin_001", "Ünïcødé 日本語 🂡", ""};
    d.select_poker_background = "-1";
    d.select_play_background = "felt_02";
    d.select_poker_front = "front_001";
    d.last_play_date = kNow - 864'000'000'000;
    d.statistics_play_daily = 12;
    d.daily_challenges_unlocked = {"2026-12-01", "2026-12-02"};
    d.daily_challenges_completed = {"2026-12-01"};
    d.daily_challenge_date = kNow;
    d.level_easy = true;
    d.monthly_activity_data =
        MonthlyActivityData{"winter_2026", {1, 3, 2}, 1, -1, 0, true, false, true};
    d.monthly_activity_reward_datas = {{kNow, "autumn_2026", 1, "style_золото"}};
    d.mission_open = true;
    d.streak_win_number = 2;
    d.streak_level_completed = true;
    d.streak_level_start = true;
    d.play_missions = {{1, "no_hint", 50, 3, 0, 0, 1, false, false},
                       {2, "win_level_secord", 80, 1, 300, 0, 1, true, true}};
    d.big_card = true;
    d.disable_magic = true;
    d.player_id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    d.device_id = "dévice";
    d.data_ticks = -7;
    d.return_player = true;
    d.firebase_player = true;
    d.first_player = false;
    return d;
}

}  // namespace

TEST(GameDataRecord, NoStoredRecordGivesANewPlayer) {
    engine::Prefs().DeleteKey(GameData::kPreferenceKey);
    GameData::ResetForTests();
    const GameData& d = GameData::Get();
    GameData expected;  // plain defaults, then the new-player differences
    expected.suit_number = 1;
    expected.booster_magic = 2;
    expected.right_hand_mode_setting = true;
    expected.level_easy = true;
    expected.play_install_ticks = kNow;
    expected.firebase_player = true;
    expected.first_player = true;
    // Comparing the whole record makes the list above complete: a further difference between a new
    // player and the plain defaults would fail here.
    EXPECT_EQ(d, expected);
    EXPECT_FALSE(d.daily_streak.has_value());
    EXPECT_FALSE(d.monthly_activity_data.has_value());
    EXPECT_EQ(d.gameType, GameType::None);
    EXPECT_FALSE(d.big_card);
    EXPECT_FALSE(d.disable_magic);
}

TEST(GameDataRecord, NewPlayerReadsTheRemoteSettingsWhenTheyAreThere) {
    // The source is process-wide. It answers 1 for one key and 0 for the rest, which shows that
    // the two settings are looked up separately.
    GameData::SetRemoteIntSource(
        [](std::string_view key) { return key == "default_big_card" ? 1 : 0; });
    const GameData d = GameData::NewPlayer();
    // Put back before the checks, so that later tests get new players without remote settings.
    GameData::SetRemoteIntSource(nullptr);
    EXPECT_TRUE(d.big_card);
    EXPECT_FALSE(d.disable_magic);
}

// Keys of the store that hold set-aside copies of `key`.
std::vector<std::string> KeptAside(std::string_view key) {
    std::vector<std::string> out;
    // The name ends in the clock's ticks. With the clock stopped, a second copy would get the same
    // name and therefore takes the suffix _2, the next one _3, and so on. The candidates are
    // listed in that order, so the result is in the order of storing.
    const std::string prefix = std::string(key) + "_unreadable_" + std::to_string(kNow);
    for (const std::string& candidate :
         {prefix, prefix + "_2", prefix + "_3", prefix + "_4", prefix + "_5", prefix + "_6"}) {
        if (engine::Prefs().HasKey(candidate)) out.push_back(candidate);
    }
    return out;
}

void ForgetKeptAside(std::string_view key) {
    // KeptAside returns its own list, so deleting keys during the loop is fine. Without this,
    // copies from another test would hold the first names and shift the suffixes.
    for (const std::string& aside : KeptAside(key)) engine::Prefs().DeleteKey(aside);
}

TEST(GameDataRecord, UnreadableStoredTextGivesANewPlayerAndIsKeptAside) {
    const GameData fresh = GameData::NewPlayer();
    std::string one_wrong_character = engine::Base64Encode(Populated().ToJsonString());
    // '*' is not in the Base64 alphabet. The rest of the text is a good record, so this shows that
    // one bad character rejects all of it.
    one_wrong_character[10] = '*';
    struct Case {
        const char* what;
        std::string raw;
        bool kept;  // something was there to lose
    };
    const Case cases[] = {
        {"nothing stored", std::string(), false},
        {"empty text", engine::Base64Encode(""), false},
        {"not Base64 at all", "not Base64 at all", true},
        {"one wrong Base64 character", one_wrong_character, true},
        {"not JSON", engine::Base64Encode("not json"), true},
        {"a JSON array", engine::Base64Encode("[1,2]"), true},
        {"cut short", engine::Base64Encode("{\"booster_coins\":"), true},
    };
    ForgetKeptAside(GameData::kPreferenceKey);
    std::vector<std::string> kept_texts;
    for (const Case& c : cases) {
        StoreRaw(c.raw);
        int errors = 0;
        // The hook goes in before Get(), because StoreRaw only drops the loaded record and the
        // reading, with its logging, happens inside Get(). The comparison adds 1 for an Error
        // entry and 0 for other levels.
        const auto token = engine::Log::AddHook([&](engine::LogLevel level, std::string_view) {
            errors += level == engine::LogLevel::Error;
        });
        EXPECT_EQ(GameData::Get(), fresh) << c.what;
        // The hook refers to the local counter, so it has to be removed before this round of the
        // loop ends.
        engine::Log::RemoveHook(token);
        EXPECT_EQ(errors, c.kept ? 1 : 0) << c.what << ": logged once";
        if (c.kept) kept_texts.push_back(c.raw);
    }
    // Every copy is there, under its own name, exactly as it was stored.
    std::vector<std::string> found;
    for (const std::string& key : KeptAside(GameData::kPreferenceKey)) {
        found.push_back(engine::Prefs().GetString(key));
    }
    // Five cases are kept, so the names run up to _5; the _6 that KeptAside also tries would
    // reveal a copy too many. Equality covers order and content together.
    EXPECT_EQ(found, kept_texts);
    ForgetKeptAside(GameData::kPreferenceKey);
}

TEST(GameDataRecord, ARefusedSavedGameIsKeptAsideAndForgotten) {
    ForgetKeptAside("string_play_data");
    GameData record = Populated();
    // Copied first, because SetAsideSavedGame empties the field.
    const std::string saved = record.string_play_data;
    record.SetAsideSavedGame("refused for the test");
    EXPECT_TRUE(record.string_play_data.empty());
    EXPECT_EQ(record.gameType, GameType::None);
    const auto kept = KeptAside("string_play_data");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(Halcyra::Helpers::PlayerPrefsHelper::GetString(kept[0]), saved);
    // The field is empty by now, so this call must not store a second copy; the count below stays
    // at one.
    record.SetAsideSavedGame("nothing left to keep");
    EXPECT_EQ(KeptAside("string_play_data").size(), 1u);
    ForgetKeptAside("string_play_data");
}

TEST(GameDataRecord, FlushRequestsAreCoalescedIntoOneWrite) {
    engine::Prefs().DeleteKey(GameData::kPreferenceKey);
    GameData::ResetForTests();
    GameData::FlushIfRequested();  // whatever an earlier test left asked for
    EXPECT_FALSE(GameData::FlushIfRequested()) << "nothing asked";
    GameData::Get().booster_coins = 12345;
    GameData::RequestFlush();
    GameData::RequestFlush();
    // The change so far lives only in memory: RequestFlush notes the wish, and FlushIfRequested
    // does the writing and returns whether it did.
    EXPECT_FALSE(engine::Prefs().HasKey(GameData::kPreferenceKey)) << "not before the frame ends";
    EXPECT_TRUE(GameData::FlushIfRequested());
    EXPECT_FALSE(GameData::FlushIfRequested()) << "two requests, one write";
    EXPECT_FALSE(engine::Prefs().HasUnsavedChanges());
    // Drops the record in memory, so the coins read next must come from the store.
    GameData::ResetForTests();
    EXPECT_EQ(GameData::Get().booster_coins, 12345);
}

TEST(GameDataRecord, OldRecordsKeepPlainDefaultsForMissingKeys) {
    StoreRaw(engine::Base64Encode(
        R"({"booster_coins":40,"suit_number":2,"first_player":true,)"
        R"("daily_streak":{"play_running":true,"current_streak":2},"gameType":1})"));
    const GameData& d = GameData::Get();
    EXPECT_EQ(d.booster_coins, 40);
    EXPECT_EQ(d.suit_number, 2);
    EXPECT_EQ(d.gameType, GameType::Random_Game);
    EXPECT_FALSE(d.firebase_player);  // missing: analytics stay off for this record
    EXPECT_EQ(d.booster_magic, 0);    // missing: plain default, not the new player's 2
    // A new player has true here. False shows that a stored record is filled up from the plain
    // defaults and not from NewPlayer().
    EXPECT_FALSE(d.level_easy);
    EXPECT_TRUE(d.first_player);
    EXPECT_FALSE(d.monthly_activity_data.has_value());
    ASSERT_TRUE(d.daily_streak.has_value());
    EXPECT_TRUE(d.daily_streak->play_running);
    EXPECT_EQ(d.daily_streak->booster_number,
              3);  // missing inside a nested record: its constructor default
    EXPECT_TRUE(d.daily_streak->play_ticks.empty());
}

// Some writers store every number as a double: whole-number doubles load as
// their integer value, in the record and in its nested records and lists.
TEST(GameDataRecord, IntegerFieldsStoredAsWholeDoublesLoadAsIntegers) {
    // The tick value lies beyond 2^53, where a double cannot hold every integer. At this size
    // doubles are 128 apart and the value is a multiple of 128, so it is held exactly and the
    // check below can ask for equality.
    StoreRaw(engine::Base64Encode(
        R"({"booster_coins":12.0,"suit_number":2.0,"play_number":7.0,"gameType":1.0,)"
        R"("daily_streak":{"current_streak":3.0,"play_ticks":[637134336000000000.0]}})"));
    const GameData& d = GameData::Get();
    EXPECT_EQ(d.booster_coins, 12);
    EXPECT_EQ(d.suit_number, 2);
    EXPECT_EQ(d.play_number, 7);
    EXPECT_EQ(d.gameType, GameType::Random_Game);
    ASSERT_TRUE(d.daily_streak.has_value());
    EXPECT_EQ(d.daily_streak->current_streak, 3);
    EXPECT_EQ(d.daily_streak->play_ticks, (std::vector<std::int64_t>{637134336000000000LL}));
}

TEST(GameDataRecord, FlushStoresFieldsInOrderWithoutNulls) {
    engine::Prefs().DeleteKey(GameData::kPreferenceKey);
    GameData::ResetForTests();
    GameData::Get().FlushData();
    const auto text =
        engine::Base64DecodeToString(engine::Prefs().GetString(GameData::kPreferenceKey));
    ASSERT_TRUE(text);
    // ordered_json keeps the keys in the order of the text, which is what gives the checks on the
    // first, second and last key their meaning.
    const Json j = Json::parse(*text);
    // The same 38 as the member count in the stream test below; a field added to the record
    // changes both.
    ASSERT_EQ(j.size(), 38u);
    EXPECT_EQ(j.begin().key(), "daily_streak");
    EXPECT_EQ(std::next(j.begin()).key(), "gameType");
    EXPECT_EQ((--j.end()).key(), "first_player");
    // The new player has no streak record, yet the flush writes one with its constructor defaults,
    // down to the 3 boosters, where a null might be expected.
    EXPECT_EQ(
        j["daily_streak"].dump(),
        R"({"play_running":false,"current_streak":0,"current_ticks":0,"play_ticks":[],"freeze_ticks":[],)"
        R"("booster_number":3})");
    EXPECT_EQ(j["string_play_data"], "");
    EXPECT_EQ(j["theme_skins"], Json::array());
    EXPECT_EQ(j["gameType"], 0);
    // Searches the raw text, so a null inside a nested record or list would be found as well.
    EXPECT_FALSE(text->find("null") != std::string::npos);
    // And it reads back into the same record.
    GameData::ResetForTests();
    GameData expected = GameData::NewPlayer();
    // Since absent nested records were written as default ones, they come back present. The
    // expected record differs from a new player in just these two.
    expected.daily_streak = DailyStreakData{};
    expected.monthly_activity_data = MonthlyActivityData{};
    EXPECT_EQ(GameData::Get(), expected);
}

TEST(GameDataRecord, JsonRoundTripOfAFullRecord) {
    const GameData d = Populated();
    EXPECT_EQ(GameData::LoadString(d.ToJsonString()), d);
}

TEST(GameDataRecord, ReplacementKeepsEarlierReferencesValid) {
    StoreRaw("");
    // Held across both replacements below. Code that keeps such a reference must see the new
    // values, so loading has to assign into the existing object and may not create another.
    GameData& before = GameData::Get();
    GameData::LoadGameData(Populated());
    EXPECT_EQ(&GameData::Get(), &before);
    EXPECT_EQ(before.booster_coins, 1234);
    // Flushed: a fresh load from the store gives the same record.
    GameData::ResetForTests();
    EXPECT_EQ(GameData::Get().booster_coins, 1234);
    // The reset keeps the address too, not only LoadGameData.
    EXPECT_EQ(&GameData::Get(), &before);
}

TEST(GameDataRecord, UpdateDataStampsOnceAndKeepsThePlayerId) {
    GameData d;
    d.UpdateData();
    const std::string first = d.player_id;
    // The length of a UUID in text form: 32 hex digits and 4 hyphens.
    EXPECT_EQ(first.size(), 36u);
    EXPECT_FALSE(d.device_id.empty());
    EXPECT_EQ(d.data_ticks, kNow);
    d.UpdateData();
    // An id already present is kept. Only the empty one of the first call was filled in.
    EXPECT_EQ(d.player_id, first);
}

TEST(GameDataStream, FullRecordRoundTrips) {
    GameData::LoadGameData(Populated());
    const std::vector<std::uint8_t> bytes =
        GameData().GetBytes();  // any record writes the process-wide one
    ASSERT_FALSE(bytes.empty());
    const auto back = GameData::LoadBytes(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Populated());
    // Absent nested records and empty lists survive too.
    GameData::LoadGameData(GameData::NewPlayer());
    // Unlike the JSON flush, the stream can express an absent nested record, so the result equals
    // the new player without adjustment.
    const auto fresh = GameData::LoadBytes(GameData::Get().GetBytes());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(*fresh, GameData::Get());
    EXPECT_FALSE(fresh->daily_streak.has_value());
}

TEST(GameDataStream, ListsUseTheUsualListLayout) {
    GameData::LoadGameData(Populated());
    const auto graph = nrbf::Read(GameData::Get().GetBytes());
    ASSERT_TRUE(graph);
    // std::get throws if the root is some other kind of record, which also fails the test.
    const auto& root = std::get<nrbf::ClassRecord>(*graph->Get(graph->root_id));
    EXPECT_EQ(root.name, "GameData");
    EXPECT_EQ(root.members.size(), 38u);
    EXPECT_EQ(root.members.front().name, "daily_streak");
    // A list field holds only a reference; the list is an object of its own in the graph and is
    // fetched by that reference.
    const auto& list = std::get<nrbf::ClassRecord>(*graph->Get(*root.Find("play_missions")));
    EXPECT_EQ(list.name,
              "System.Collections.Generic.List`1[[MissionConfig, Assembly-CSharp, Version=0.0.0.0, "
              "Culture=neutral, "
              "PublicKeyToken=null]]");
    // The items array and the number of used entries are stored separately, so a reader has to
    // check _size against the array; the size case further down relies on this order of members.
    ASSERT_EQ(list.members.size(), 3u);
    EXPECT_EQ(list.members[0].name, "_items");
    EXPECT_EQ(list.members[0].class_name, "MissionConfig[]");
    EXPECT_EQ(list.members[1].name, "_size");
    EXPECT_EQ(list.members[2].name, "_version");
    const auto& kind = std::get<nrbf::ClassRecord>(*graph->Get(*root.Find("gameType")));
    EXPECT_EQ(kind.name, "GameType");
    // An enum is written as an object whose value__ member holds the number; 3 is Monthly_Game, as
    // set in Populated().
    EXPECT_EQ(std::get<nrbf::Primitive>(*kind.Find("value__")).AsInt32(), 3);
}

namespace {

// The process-wide record's stream, changed through its graph.
std::vector<std::uint8_t> Mutated(
    const std::function<void(nrbf::Graph&, nrbf::ClassRecord& root)>& change) {
    // Replaces the process-wide record as a side effect and starts from the same filled record on
    // every call, so one change does not carry over into the next case.
    GameData::LoadGameData(Populated());
    auto graph = nrbf::Read(GameData::Get().GetBytes());
    EXPECT_TRUE(graph);
    // A reference into the graph, not a copy: what the callback changes in root is what Write puts
    // out.
    auto& root = std::get<nrbf::ClassRecord>(graph->objects.at(graph->root_id));
    change(*graph, root);
    auto bytes = nrbf::Write(*graph);
    // Needed because the fallback is an empty stream, which LoadBytes also refuses. Without this
    // check a case whose graph could not be written would seem to pass.
    EXPECT_TRUE(bytes);
    return bytes.value_or(std::vector<std::uint8_t>{});
}

// The index serves both members and values, which run in parallel. For an unknown name it returns
// the member count, one past the end, and callers use the result unchecked, so they must pass the
// name of an existing member.
std::size_t MemberIndex(const nrbf::ClassRecord& r, std::string_view name) {
    for (std::size_t i = 0; i < r.members.size(); ++i) {
        if (r.members[i].name == name) {
            return i;
        }
    }
    return r.members.size();
}

}  // namespace

// Two groups of cases: bytes that are cut short or malformed, and complete streams, most of them
// made by Mutated, whose graph does not describe this record. Both must give an empty result and
// not a partly filled record.
TEST(GameDataStream, HostileOrForeignStreamsGiveNothing) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    GameData::LoadGameData(Populated());
    const std::vector<std::uint8_t> good = GameData::Get().GetBytes();
    std::vector<std::uint8_t> huge_count = {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                                            1, 0, 0, 0, 0, 0,    0,    0,    0x0F,
                                            1, 0, 0, 0, 0, 0,    0,    0x80, 8};
    huge_count.push_back(0x0B);
    const Case cases[] = {
        {"empty", {}},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"last byte missing", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"a string length past the end",
         {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 0x06, 1, 0, 0, 0, 0x7F, 'x', 0x0B}},
        {"a count of 2^31", huge_count},
        {"an unknown reference",
         {0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 0x10, 1, 0, 0, 0, 1, 0, 0, 0, 0x09, 77, 0, 0, 0,
          0x0B}},
        {"a string at the root", [] {
             // A complete stream whose root is a string that merely reads like the class name; the
             // root has to be a class record.
             nrbf::GraphBuilder b;
             const auto root = b.String("GameData");
             return *nrbf::Write(std::move(b).Finish(root));
         }()},
        {"wrong root class",
         Mutated([](nrbf::Graph&, nrbf::ClassRecord& root) { root.name = "SolitaireResult"; })},
        {"our class name in another library",
         Mutated([](nrbf::Graph& g, nrbf::ClassRecord& root) { g.libraries[root.library_id] = "Evil, Version=1.0"; })},
        {"a field of the wrong kind",
         Mutated([](nrbf::Graph&, nrbf::ClassRecord& root) {
             const auto i = MemberIndex(root, "booster_coins");
             // The declared type and the value change together, so the stream stays consistent in
             // itself and only disagrees with the kind the record expects, even though 1 would
             // fit.
             root.members[i].primitive = nrbf::PrimitiveType::Int64;
             root.values[i] = nrbf::Primitive::Int64(1);
         })},
        {"a nested record of another class",
         Mutated([](nrbf::Graph& g, nrbf::ClassRecord& root) {
             const auto i = MemberIndex(root, "daily_streak");
             // Follows the reference to the nested object and renames only its class; its members
             // still match.
             std::get<nrbf::ClassRecord>(g.objects.at(std::get<nrbf::Ref>(root.values[i]).id)).name = "Process";
         })},
        {"a list size past its items",
         Mutated([](nrbf::Graph& g, nrbf::ClassRecord& root) {
             const auto i = MemberIndex(root, "theme_skins");
             auto& list = std::get<nrbf::ClassRecord>(g.objects.at(std::get<nrbf::Ref>(root.values[i]).id));
             // Index 1 is _size, as the layout test shows. The list holds three strings, so a
             // reader trusting 1000 would run past the array.
             list.values[1] = nrbf::Primitive::Int32(1000);
         })},
        {"a list pointing at itself",
         Mutated([](nrbf::Graph& g, nrbf::ClassRecord& root) {
             const auto i = MemberIndex(root, "theme_skins");
             const auto id = std::get<nrbf::Ref>(root.values[i]).id;
             // Index 0 is _items. It now refers to the list itself, so the reader finds a class
             // record where an array belongs and must stop there, not follow the loop.
             std::get<nrbf::ClassRecord>(g.objects.at(id)).values[0] = nrbf::Ref{id};
         })},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(GameData::LoadBytes(c.bytes)) << c.what;
    }
    // A missing member is an older writer, not an attack: it keeps its default.
    const auto older = GameData::LoadBytes(Mutated([](nrbf::Graph&, nrbf::ClassRecord& root) {
        const auto i = MemberIndex(root, "firebase_player");
        // The name and the value are removed at the same index; dropping just one would shift the
        // later fields against their values.
        root.members.erase(root.members.begin() + static_cast<long>(i));
        root.values.erase(root.values.begin() + static_cast<long>(i));
    }));
    ASSERT_TRUE(older);
    // Populated() sets this to true, so false is the default and not a leftover. The coins show
    // that the other fields were still loaded.
    EXPECT_FALSE(older->firebase_player);
    EXPECT_EQ(older->booster_coins, 1234);
}
