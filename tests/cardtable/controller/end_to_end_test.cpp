// A whole one-suit game played to the win through the board's own input entry
// points (column drags and the stock's deal), on a board drawn headless with
// the shipped card art. Frames of the deal and of the win are saved as PNGs
// for people to look at.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "board_fixture.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/board/poker_art.h"
#include "engine/assets/bundles.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_runtime.h"
#include "framework/assets/sprite_helper.h"
#include "shipped_table.h"

namespace {

constexpr int J = 11, Q = 12, K = 13;

// A deal made to be won by plain moves. The tableau gives four runs: each
// column holds its cards rising towards the top, so it unloads card by card
// onto a column whose top is one higher; the four kings on column 0 take them
// in turn. The stock then deals five rows that leave kings-to-nines, rising
// fours-to-eights and the small cards to finish four more runs the same way.
const std::vector<std::vector<int>> kTableau = {
    {2, 3, K, K, K, K}, {7, 8, 9, 10, J, Q}, {1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, J, Q},
    {2, 3, 4, 5, 6},    {1, 2, 1, 2, 1},     {8, 9, 10, J, Q},   {3, 4, 5, 6, 7},
    {8, 9, 10, J, Q},   {3, 4, 5, 6, 7},
};
// What each column receives from the stock, row by row.
const std::vector<std::vector<int>> kDealtRows = {
    {4, 5, 6, 7, 8}, {K, Q, J, 10, 9}, {4, 5, 6, 7, 8},  {2, 3, 1, 2, 3}, {K, Q, J, 10, 9},
    {4, 5, 6, 7, 8}, {1, 1, 2, 3, 1},  {K, Q, J, 10, 9}, {4, 5, 6, 7, 8}, {K, Q, J, 10, 9},
};

SolitaireStart DesignedDeal() {
    SolitaireStart record;
    record.suit_number = 1;
    record.normal_pokers = kTableau;
    // The stock deals from its end, one card per column in column order.
    record.next_hide_pokers.assign(50, 0);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 10; ++column) {
            record.next_hide_pokers[49 - (row * 10 + column)] = kDealtRows[column][row];
        }
    }
    return record;
}

// Moves `count` cards one at a time from the top of `from` onto `to`.
struct Unload {
    int from;
    int to;
    int count;
};

const std::vector<Unload> kTableauPlay = {
    {1, 0, 6}, {2, 0, 6},             // run 1
    {3, 0, 6}, {4, 0, 5}, {5, 0, 1},  // run 2
    {6, 0, 5}, {7, 0, 5}, {5, 0, 2},  // run 3
    {8, 0, 5}, {9, 0, 5}, {5, 0, 2},  // run 4
};
const std::vector<Unload> kStockPlay = {
    {2, 1, 5}, {3, 1, 3},             // run 5
    {5, 4, 5}, {3, 4, 2}, {6, 4, 1},  // run 6
    {8, 7, 5}, {6, 7, 3},             // run 7
    {0, 9, 7}, {6, 9, 1},             // run 8: the last, the win
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing;
        ASSERT_TRUE(fixture::LoadShippedArt(missing)) << missing;
        // The fixture's board object goes under a canvas over the felt,
        // scaled to the width as a play screen does.
        fixture::PlaceOnFelt(f_.root);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { fixture::UnloadShippedArt(); }

    // The renderer draws only for the pictures: drawing each of the game's
    // thousands of frames in software cost most of the test's time and
    // checks nothing the pictures do not.
    void Shot(const std::string& name) {
        const auto ui = engine::UiRuntime::Attach(f_.app);
        ASSERT_NE(ui, nullptr);
        f_.app.RunFrame(0.001f);
        ASSERT_TRUE(ui->GetRenderer().SavePng((dir_ / name).string())) << name;
        shots_.push_back((dir_ / name).string());
    }

    void Play(const std::vector<Unload>& plays) {
        for (const Unload& u : plays) {
            for (int i = 0; i < u.count; ++i) {
                NormalStack* from = f_.board->normal_stacks[u.from];
                ASSERT_FALSE(from->current_pokers.empty()) << u.from;
                const int moves = f_.board->moves_system->play_moves;
                f_.DragRun(u.from, 1, u.to);
                ASSERT_EQ(f_.board->moves_system->play_moves, moves + 1)
                    << "refused: " << u.from << " -> " << u.to;
                f_.Step(0.35f);
            }
            // A finished run flies off before the next unload.
            for (int i = 0; i < 300 && !f_.board->disable_system->Available(); ++i) f_.Step(0.01f);
            for (int i = 0; i < 300 && f_.board->CollectionRunning(); ++i) f_.Step(0.01f);
        }
    }

    BoardFixture f_;
    const std::filesystem::path dir_ =
        std::filesystem::path(VELMORA_BINARY_DIR) / "screenshots" / "controller";
    std::vector<std::string> shots_;
};

}  // namespace

TEST_F(EndToEnd, DesignedOneSuitDealPlayedToTheWin) {
    GameData::Get().gameType = GameType::Random_Game;
    f_.root->AddComponent<CollectSystem>()->choose_animation = [](int) { return 1; };
    std::size_t flown = 0;
    f_.board->seams.win_animation = [&](BoardContext&, PokerHandles cards) {
        flown = cards.size();
        return []() -> engine::Routine { co_await engine::WaitForSeconds(0.5f); }();
    };
    f_.Start(DesignedDeal());
    f_.Step(0.02f);
    Shot("deal_0_start.png");
    f_.Step(0.4f);
    Shot("deal_1_flying.png");
    f_.Step(0.5f);
    Shot("deal_2_last_rows.png");
    for (int i = 0; i < 300 && f_.ready_at < 0; ++i) f_.Step(0.01f);
    f_.Step(0.4f);
    Shot("deal_3_ready.png");
    ASSERT_EQ(f_.events, std::vector<std::string>{"ready(false)"});

    Play(kTableauPlay);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(f_.FoundationCount(c), 13) << c;
    ASSERT_EQ(f_.board->normal_stacks[0]->current_pokers.size(), 2u);
    Shot("play_1_tableau_cleared.png");

    for (int row = 0; row < 5; ++row) {
        ASSERT_TRUE(f_.board->next_stack->DealRow()) << "row " << row;
        f_.Step(1.0f);
    }
    Shot("play_2_stock_dealt.png");
    Play({kStockPlay.begin(), kStockPlay.end() - 1});
    // The last card: watch its run fly, then the win.
    const Unload& last = kStockPlay.back();
    f_.DragRun(last.from, 1, last.to);
    f_.Step(0.5f);
    Shot("win_1_last_run_flying.png");
    f_.Step(1.0f);
    Shot("win_2_all_collected.png");
    f_.Step(4.0f);

    ASSERT_EQ(f_.events,
              (std::vector<std::string>{"ready(false)", "start", "completed", "result(won)"}));
    ASSERT_EQ(f_.results.size(), 1u);
    const SolitaireResult& r = f_.results[0];
    EXPECT_TRUE(r.level_completed);
    // 48 + 32 card moves and five deals.
    EXPECT_EQ(r.play_moves, 85);
    // 10 points for each of the 104 collected cards, more for the turned
    // cards, and the time bonus on top.
    EXPECT_GE(r.play_score, 1040 + 700000 / std::max(r.play_second, 1));
    EXPECT_EQ(flown, 56u);
    EXPECT_EQ(GameData::Get().gameType, GameType::None);
    EXPECT_TRUE(GameData::Get().string_play_data.empty());
    f_.Step(0.05f);
    Shot("win_3_result.png");
    EXPECT_TRUE(f_.root->GetComponentsInChildren<NormalPoker>(true).empty());
    for (const std::string& path : shots_) std::printf("screenshot: %s\n", path.c_str());
}
