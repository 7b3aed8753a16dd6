// The level library over the content the build ships: the real key resource,
// the real local bundle and the start-up routines run in a headless app.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cardtable/levels/decrypt_helper.h"
#include "cardtable/levels/level_records.h"
#include "cardtable/records/saved_game_check.h"
#include "cardtable/rules/deal.h"
#include "engine/app/app.h"
#include "engine/assets/bundles.h"
#include "engine/core/object.h"
#include "engine/files/paths.h"
#include "engine/routine/behaviour.h"

namespace {

// Built from the build folder, which is compiled in, so the tests do not depend on the directory
// they are started from.
const std::filesystem::path kShipped = std::filesystem::path(VELMORA_BINARY_DIR) / "app/shipped";

class ShippedLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A build without content skips these tests instead of failing them. TearDown runs even
        // after a skip, so it must cope with nothing having been loaded.
        if (!std::filesystem::exists(kShipped / "local.assetbundle")) {
            GTEST_SKIP() << "content not built";
        }
        engine::Paths::SetShippedFolder(kShipped);
        ASSERT_TRUE(app_.Init());
        ASSERT_NE(engine::Bundles().LoadFromFile(kShipped / "local.assetbundle"), nullptr);
        // Routines need a behaviour to run on, and this object exists for that alone.
        host_ = engine::Object::Create("level_host")->AddComponent<engine::Behaviour>();
        // Without a text source of its own SolutionHelper reads the shipped content, not files
        // from memory.
        SolutionHelper::SetTextSource(nullptr);
        SolutionHelper::SeedRandom(11);
    }
    void TearDown() override {
        // Bundles, key and text source are shared by the whole process and would otherwise reach
        // the next test.
        engine::Bundles().UnloadAll(true);
        DecryptHelper::ClearKey();
        SolutionHelper::SetTextSource(nullptr);
        SolutionHelper::play_level_fixed = false;
    }
    // Runs both start-up routines in their required order: the level lines can be deciphered only
    // once the key is there. A routine advances with the frames of the app, so each gets three of
    // them before its results are used.
    void RunStartUp(int vip_start_level) {
        host_->StartRoutine(LevelRecords::DecryptStartInitialized());
        for (int i = 0; i < 3; ++i) app_.RunFrame(1.0f / 60);
        host_->StartRoutine(LevelRecords::SolutionStartInitialized(vip_start_level));
        for (int i = 0; i < 3; ++i) app_.RunFrame(1.0f / 60);
    }

    engine::App app_{engine::AppOptions::Headless()};
    engine::Behaviour* host_ = nullptr;
};

TEST_F(ShippedLevelsTest, StartUpLoadsEveryListWithTheShippedKey) {
    RunStartUp(0);
    ASSERT_TRUE(DecryptHelper::HasKey());
    EXPECT_FALSE(SolutionHelper::play_levels.empty());
    EXPECT_FALSE(SolutionHelper::random_normal_levels.empty());
    EXPECT_FALSE(SolutionHelper::random_hard_levels.empty());
    // The daily list is used in a circle by day, so at least 365 entries keep a deal from coming
    // round again within 365 days.
    EXPECT_GE(SolutionHelper::daily_solitaire_datas.size(), 365u);
    // The entries must parse as they stand, which shows that they were deciphered on loading and
    // are not still in their stored form.
    for (const auto& line : SolutionHelper::play_levels) {
        EXPECT_TRUE(SolutionHelper::ParseDealLine(line).has_value()) << line;
    }
}

// Each row: the player-record facts of a new random game and what it deals from.
struct RandomCase {
    // Number of the game counted from 0, which is also the index into play_levels.
    int play_number;
    int suit_number;
    // 0 is the normal start; the rows with 5 use the fixed-start mode.
    int vip_start_level;
    int expected_level;  // SolitaireStart::play_level
    bool expected_auto_hint;
    bool from_fixed_list;  // dealt from line play_number of play_levels, else from a pool
};

class ShippedRandomDeals : public ShippedLevelsTest,
                           public ::testing::WithParamInterface<RandomCase> {};

TEST_P(ShippedRandomDeals, RecordIsADealOfTheShippedLines) {
    const RandomCase c = GetParam();
    // Runs for each row, so draws made by one row do not shrink the pools of another.
    RunStartUp(c.vip_start_level);
    const SolitaireStart start = LevelRecords::RandomSolitaireStart(RandomDealRequest{
        .play_number = c.play_number, .suit_number = c.suit_number, .level_easy = false});
    EXPECT_EQ(start.play_level, c.expected_level);
    EXPECT_EQ(start.auto_hint_system, c.expected_auto_hint);
    EXPECT_EQ(start.suit_number, c.suit_number);
    // The 104 cards are split into 54 in the ten columns and 50 still to be dealt.
    ASSERT_EQ(start.normal_pokers.size(), 10u);
    EXPECT_EQ(start.next_hide_pokers.size(), 50u);
    // The record a fresh deal makes passes the same check a resumed save must pass.
    std::string reason;
    EXPECT_TRUE(CheckSavedGame(start.ToJsonObject(), &reason)) << reason;
    if (c.from_fixed_list) {
        // Row {3, 2, ...} is compared with play_levels[3], for example. In the fixed-start row the
        // same index must hold the same deck, although play_level is 1 there.
        const auto line = SolutionHelper::ParseDealLine(SolutionHelper::play_levels[c.play_number]);
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(start.random_pokers, *line);
    } else {
        const auto values = start.random_pokers;
        // A line that does not parse gives nullopt, which equals no deck, so it cannot count as a
        // match.
        EXPECT_TRUE(std::none_of(
            SolutionHelper::play_levels.begin(), SolutionHelper::play_levels.end(),
            [&](const std::string& l) { return SolutionHelper::ParseDealLine(l) == values; }));
    }
}

// The automatic hint is expected with play number 0 in either mode and not with later games. Play
// number 5000 is meant to lie past the end of the fixed list, so that row draws from a pool.
INSTANTIATE_TEST_SUITE_P(Table, ShippedRandomDeals,
                         ::testing::Values(RandomCase{0, 1, 0, 0, true, true},   // first game
                                           RandomCase{3, 2, 0, 0, false, true},  // two suits
                                           RandomCase{0, 1, 5, 1, true, true},   // fixed-start
                                           RandomCase{0, 4, 5, 0, true,
                                                      false},  // fixed-start, 4 suits
                                           RandomCase{5000, 4, 0, 0, false, false}));  // pool

TEST_F(ShippedLevelsTest, DailyDealIsStableAndOneSuit) {
    RunStartUp(0);
    // Half past nine is less than half a day, so rounding to whole days stays on this date, while
    // current_date must keep the exact time.
    const engine::DateTime day(2027, 3, 14, 9, 30, 0);
    const SolitaireStart first = LevelRecords::DailySolitaireStart(day);
    const SolitaireStart again = LevelRecords::DailySolitaireStart(day);
    // The deal follows from the date and leaves the list as it was, so asking again changes
    // nothing; a random draw would.
    EXPECT_EQ(first.random_pokers, again.random_pokers);
    EXPECT_EQ(first.suit_number, 1);
    EXPECT_EQ(first.current_date, day.Ticks());
    // One day more moves the index by one entry, so neighbouring entries in the shipped list must
    // differ.
    const SolitaireStart next_day = LevelRecords::DailySolitaireStart(day.AddDays(1));
    EXPECT_NE(first.random_pokers, next_day.random_pokers);
}

}  // namespace
