/*
 * Plays short game histories through the statistics helper and checks the counters, records,
 * events and saved data that result. The state under test is the global GameData, which the
 * fixture replaces with a default one before each test, so expectations count from zero. Histories
 * follow the order create, start, win, because starting counts the play, winning closes it, and
 * the next create ends the run of a started game that was not won. Parameterized suites cover the
 * histories and the repair of the win count, while plain tests cover events, daily counting and
 * the JSON round trip.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cardtable/records/game_data.h"
#include "engine/base/log.h"
#include "fake_platform.h"
#include "framework/core/my_system_helper.h"
#include "progression/statistics/statistics_helper.h"

namespace {

constexpr int kMaxInt = std::numeric_limits<int>::max();

class Statistics : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        GameData::ResetForTests();
        GameData::Get() = GameData();
        GameData::Get().firebase_player = true;
        platform_ = FakePlatform::Install();
    }
    // These hooks are process-wide. The refresh callback of the daily test captures a local
    // variable by reference, so it has to be gone before another test can trigger it.
    void TearDown() override {
        FirebaseHelper::ResetForTests();
        StatisticsHelper::SetRefreshMission(nullptr);
        Halcyra::Helpers::MySystemHelper::SetDeviceClockForTests(nullptr);
    }
    // Only the suit number is set; the other fields of the deal keep their defaults, as these
    // tests tell deals apart by suits alone.
    static SolitaireStart Deal(int suits) {
        SolitaireStart start;
        start.suit_number = suits;
        return start;
    }
    std::shared_ptr<FakePlatform> platform_;
};

// One step of a played history.
struct Step {
    enum Kind { Create, Start, Win } kind;
    int suits = 1;
    int moves = 0, seconds = 0, score = 0;
};
Step Create() {
    return {Step::Create};
}
Step Start(int suits) {
    return {Step::Start, suits};
}
Step Win(int suits, int moves, int seconds, int score) {
    return {Step::Win, suits, moves, seconds, score};
}

struct Flags {
    bool score, moves, second;
    // The defaulted comparison lets EXPECT_EQ compare two optional Flags member by member,
    // including the case where one side is empty.
    friend bool operator==(const Flags&, const Flags&) = default;
};

struct HistoryCase {
    const char* name;
    std::vector<Step> steps;
    int suits;  // the entry checked afterwards
    int row_win_count, win_count, max_row_win_count, play_count;
    // Suit number of a game that was started and is still open; 0 once it is won or the next
    // create has closed it.
    int play_suit_number;
    std::optional<Flags> last_flags;  // the new-best flags of the last win
};

class StatisticsHistory : public Statistics, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(StatisticsHistory, CountsRunsAndBests) {
    const HistoryCase& c = GetParam();
    // Stays empty until a win is played, so a history without one must match std::nullopt rather
    // than three false flags.
    std::optional<Flags> flags;
    for (const Step& step : c.steps) {
        switch (step.kind) {
            // The new deal has one suit whatever the history uses. The broken-run case still
            // expects the two-suit entry to lose its run, so the break must fall on the game that
            // was started, not on the suits of the new deal.
            case Step::Create: StatisticsHelper::LevelCreate(false, Deal(1)); break;
            case Step::Start: StatisticsHelper::LevelStart(false, Deal(step.suits)); break;
            case Step::Win: {
                SolitaireResult result;
                result.suit_number = step.suits;
                result.level_completed = true;
                result.play_moves = step.moves;
                result.play_second = step.seconds;
                result.play_score = step.score;
                StatisticsHelper::LevelCompleted(false, Deal(step.suits), result);
                // LevelCompleted writes the record flags into the result it is given, so they can
                // be read only after the call. Each win overwrites the previous one's flags, which
                // leaves those of the last win for the check.
                flags = Flags{result.play_score_record, result.play_moves_record,
                              result.play_second_record};
                break;
            }
        }
    }
    const auto& entry = StatisticsHelper::FindSolitaireResultPolymeric(false, c.suits);
    EXPECT_EQ(entry.row_win_count, c.row_win_count);
    EXPECT_EQ(entry.win_count, c.win_count);
    EXPECT_EQ(entry.max_row_win_count, c.max_row_win_count);
    EXPECT_EQ(entry.play_count, c.play_count);
    EXPECT_EQ(GameData::Get().play_suit_number, c.play_suit_number);
    EXPECT_EQ(flags, c.last_flags);
}

// The numbers after the steps are the suits to look up, current run, wins, best run, plays and
// open suit number. In the equal-moves case the second win has 120 moves against 120 (no record),
// 200 seconds against 300 (a record) and score 400 against 500 (no record), giving false, false,
// true. In the broken-run case three starts and two wins give 3 plays and a best run of 2, while
// the last create drops the current run to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatisticsHistory,
    ::testing::Values(HistoryCase{"first_win_sets_moves_and_time_and_score_above_zero",
                                  {Create(), Start(1), Win(1, 120, 185, 900)},
                                  1,
                                  1,
                                  1,
                                  1,
                                  1,
                                  0,
                                  Flags{true, true, true}},
                      HistoryCase{"first_win_with_score_zero_is_no_score_record",
                                  {Create(), Start(1), Win(1, 120, 185, 0)},
                                  1,
                                  1,
                                  1,
                                  1,
                                  1,
                                  0,
                                  Flags{false, true, true}},
                      HistoryCase{"equal_moves_are_not_a_record",
                                  {Create(), Start(1), Win(1, 120, 300, 500), Create(), Start(1),
                                   Win(1, 120, 200, 400)},
                                  1,
                                  2,
                                  2,
                                  2,
                                  2,
                                  0,
                                  Flags{false, false, true}},
                      HistoryCase{"started_unwon_game_broken_by_next_deal_keeps_the_best_run",
                                  {Create(), Start(2), Win(2, 100, 100, 100), Create(), Start(2),
                                   Win(2, 100, 100, 100), Create(), Start(2), Create()},
                                  2,
                                  0,
                                  2,
                                  2,
                                  3,
                                  0,
                                  Flags{false, false, false}},
                      HistoryCase{"unstarted_game_breaks_nothing",
                                  {Create(), Start(2), Win(2, 100, 100, 100), Create(), Create(),
                                   Start(2), Win(2, 90, 90, 90)},
                                  2,
                                  2,
                                  2,
                                  2,
                                  2,
                                  0,
                                  Flags{false, true, true}},
                      HistoryCase{"a_started_game_is_remembered_until_won",
                                  {Create(), Start(3)},
                                  3,
                                  0,
                                  0,
                                  0,
                                  1,
                                  3,
                                  std::nullopt}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The minimums start at the largest int so that a first win undercuts them, whatever its moves and
// time. The best score starts at 0, which is why a first win scoring 0 sets no score record.
TEST_F(Statistics, NewEntryStartsAtTheLargestMinimums) {
    const auto& entry = StatisticsHelper::FindSolitaireResultPolymeric(false, 4);
    EXPECT_EQ(entry.min_play_moves, kMaxInt);
    EXPECT_EQ(entry.min_play_second, kMaxInt);
    EXPECT_EQ(entry.max_play_score, 0);
    EXPECT_EQ(GameData::Get().polymeric_solitaire_results.size(), 1u);
    // Looking an entry up is enough to add it. The repeated key (false, 4) finds the existing
    // entry, and (true, 4) adds the second one.
    StatisticsHelper::FindSolitaireResultPolymeric(false, 4);
    StatisticsHelper::FindSolitaireResultPolymeric(true, 4);
    EXPECT_EQ(GameData::Get().polymeric_solitaire_results.size(), 2u) << "keyed by easy flag too";
}

TEST_F(Statistics, LevelEventsCarryThePlayNumber) {
    // LevelCreate raises the play number from 6 to 7, and the start and end events reuse 7 without
    // raising it again.
    GameData::Get().play_number = 6;
    StatisticsHelper::LevelCreate(false, Deal(2));
    StatisticsHelper::LevelStart(false, Deal(2));
    SolitaireResult result;
    result.suit_number = 2;
    StatisticsHelper::LevelCompleted(false, Deal(2), result);
    // An ASSERT, because the lines below index three events and would read past the end if fewer
    // were logged.
    ASSERT_EQ(platform_->Names(),
              (std::vector<std::string>{"level_create", "level_start", "level_end"}));
    // The create event carries the number under "value", while the other two use kLevelParameter.
    EXPECT_EQ(platform_->events[0].Int("value"), 7);
    EXPECT_EQ(platform_->events[1].Int(StatisticsHelper::kLevelParameter), 7);
    EXPECT_EQ(platform_->events[2].Int(StatisticsHelper::kLevelParameter), 7);
    EXPECT_EQ(GameData::Get().play_number, 7);
    EXPECT_EQ(GameData::Get().win_number, 1);
}

struct RepairCase {
    int win_number;
    // One win count per entry, given to suit numbers 1, 2, 3 and so on.
    std::vector<int> win_counts;
    int expected;
};

class StatisticsRepair : public Statistics, public ::testing::WithParamInterface<RepairCase> {};

// The repair only raises the total. Entries of 2 and 3 wins lift a total of 3 to 5, but a single
// entry of 2 leaves it at 3.
TEST_P(StatisticsRepair, LiftsTheWinCountToTheEntriesSum) {
    GameData::Get().win_number = GetParam().win_number;
    int suits = 1;
    for (int count : GetParam().win_counts) {
        // The lookup returns a reference into the stored results, so this assignment changes the
        // entry itself.
        StatisticsHelper::FindSolitaireResultPolymeric(false, suits++).win_count = count;
    }
    StatisticsHelper::StartRepair();
    EXPECT_EQ(GameData::Get().win_number, GetParam().expected);
}

// Two entries at the largest int plus 5 must stop at the largest int instead of wrapping. In the
// last case the sum is negative, so the total of 7 stays.
INSTANTIATE_TEST_SUITE_P(Cases, StatisticsRepair,
                         ::testing::Values(RepairCase{3, {2, 3}, 5}, RepairCase{3, {2}, 3},
                                           RepairCase{0, {}, 0},
                                           // A damaged record: the sum would overflow an int.
                                           RepairCase{1, {kMaxInt, kMaxInt, 5}, kMaxInt},
                                           RepairCase{7, {-kMaxInt, 3}, 7}));

TEST_F(Statistics, NewDailyCountsOnlyLaterDays) {
    int refreshed = 0;
    StatisticsHelper::SetRefreshMission([&refreshed] { ++refreshed; });
    // The clock function is called after this lambda has returned, so it holds its own copy of the
    // time.
    auto set_clock = [](engine::DateTime when) {
        Halcyra::Helpers::MySystemHelper::SetDeviceClockForTests([when] { return when; });
    };
    const engine::DateTime day(2026, 3, 14, 21, 30);
    set_clock(day);
    StatisticsHelper::NewDaily();
    EXPECT_EQ(GameData::Get().statistics_play_daily, 1);
    // The stored date is the start of the day, without the 21:30, so a later hour of the same day
    // does not count as a new day.
    EXPECT_EQ(GameData::Get().last_play_date, engine::DateTime(2026, 3, 14).Ticks());
    StatisticsHelper::NewDaily();  // the same day again
    set_clock(day.AddDays(-1));    // the clock turned back a day
    StatisticsHelper::NewDaily();
    EXPECT_EQ(GameData::Get().statistics_play_daily, 1);
    // Three calls but one refresh: the callback runs only when a day is counted, not for a
    // repeated or an earlier day.
    EXPECT_EQ(refreshed, 1);
    set_clock(day.AddDays(1));
    StatisticsHelper::NewDaily();
    EXPECT_EQ(GameData::Get().statistics_play_daily, 2);
    EXPECT_EQ(refreshed, 2);
}

TEST_F(Statistics, RecordRoundTripKeepsTheCountsAndTheDayExactly) {
    // The last second of a day: the saved value must still be the start of the 26th, not rounded
    // on to the 27th.
    Halcyra::Helpers::MySystemHelper::SetDeviceClockForTests(
        [] { return engine::DateTime(2026, 12, 26, 23, 59, 59); });
    StatisticsHelper::NewDaily();
    StatisticsHelper::LevelCreate(false, Deal(2));
    StatisticsHelper::LevelStart(false, Deal(2));
    SolitaireResult result;
    result.suit_number = 2;
    result.play_moves = 143;
    result.play_second = 611;
    result.play_score = 1234;
    StatisticsHelper::LevelCompleted(false, Deal(2), result);
    const GameData& before = GameData::Get();
    const GameData after = GameData::LoadString(before.ToJsonString());
    EXPECT_EQ(after.last_play_date, engine::DateTime(2026, 12, 26).Ticks());
    // Compares whole entries, so the moves, seconds and score of the win have to survive the JSON
    // text as well as the counters.
    EXPECT_EQ(after.polymeric_solitaire_results, before.polymeric_solitaire_results);
    EXPECT_EQ(after.win_number, 1);
    EXPECT_EQ(after.statistics_play_daily, 1);
}

}  // namespace
