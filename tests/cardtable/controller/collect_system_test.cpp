// The run collection: undo grouping, score, the uncovered card, foundation
// choice with collections in flight, and runs too short to collect.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/controller/collect_effect_helper.h"
#include "cardtable/undo/step_buffer_system.h"

class CollectAnimation : public ::testing::TestWithParam<int> {};

TEST_P(CollectAnimation, OneUndoTakesBackTheMoveAndTheWholeCollection) {
    BoardFixture f;
    f.root->AddComponent<CollectSystem>()->choose_animation = [index = GetParam()](int) {
        return index;
    };
    std::vector<std::string> sent;
    f.board->seams.log_event_with_first_play = [&](const std::string& name) {
        sent.push_back(name);
    };
    // King..two on a face-down club, the ace alone in column 1; foundation 0
    // is already taken, so the run goes to foundation 1.
    std::vector<int> column0 = {-30};
    for (int n : BoardFixture::Run(13, 2)) column0.push_back(n);
    f.StartAndSettle(BoardFixture::Saved({column0, {1}, {9}}, {40}, {BoardFixture::FullRun()}));
    ASSERT_EQ(f.board->collect_system, f.root->GetComponent<CollectSystem>());
    const int score = f.board->score_system->total_score;

    f.DragRun(1, 1, 0);
    f.Step(0.3f);
    EXPECT_TRUE(f.board->collect_system->Running());
    EXPECT_FALSE(f.board->disable_system->Available()) << "input held while the run flies";
    f.Step(2.5f);
    EXPECT_FALSE(f.board->collect_system->Running());
    EXPECT_TRUE(f.board->disable_system->Available());
    EXPECT_EQ(f.FoundationCount(1), 13);
    NormalStack* column = f.board->normal_stacks[0];
    ASSERT_EQ(column->current_pokers.size(), 1u);
    EXPECT_TRUE(column->current_pokers[0]->poker_opening) << "the uncovered card turned";
    EXPECT_EQ(f.board->score_system->total_score, score + 130 + 10);
    EXPECT_EQ(sent, std::vector<std::string>{"play_level_collect_stack_2"});
    // The collection saved the board with the run on its foundation.
    const auto saved = ReadBoardSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->collect_pokers[1].size(), 13u);

    f.board->step_buffer_system->Undo(*f.board);
    f.Step(1.0f);
    EXPECT_EQ(f.FoundationCount(1), 0);
    ASSERT_EQ(column->current_pokers.size(), 13u);
    EXPECT_FALSE(column->current_pokers[0]->poker_opening);
    EXPECT_EQ(column->current_pokers.back()->poker_number, 2);
    ASSERT_EQ(f.board->normal_stacks[1]->current_pokers.size(), 1u) << "the ace went back";
    EXPECT_EQ(f.board->score_system->total_score, score);
    EXPECT_FALSE(f.board->step_buffer_system->HasBuffer());
}

std::string AnimationName(const ::testing::TestParamInfo<int>& param_info) {
    static const char* const kNames[] = {"Default", "Snake", "Together"};
    return kNames[param_info.param];
}

INSTANTIATE_TEST_SUITE_P(EachAnimation, CollectAnimation, ::testing::Values(0, 1, 2),
                         AnimationName);

TEST(CollectSystem, RunsFinishedByOneDealLandOnDifferentFoundations) {
    BoardFixture f;
    // Columns 2 and 5 hold king..two; the stock deals an ace onto each of
    // them (the last stock card goes to column 0).
    std::vector<std::vector<int>> columns(10, std::vector<int>{26});
    columns[2] = BoardFixture::Run(13, 2);
    columns[5] = BoardFixture::Run(13, 2);
    std::vector<int> stock = {40, 40, 40, 40, 1, 40, 40, 1, 40, 40};
    f.StartAndSettle(BoardFixture::Saved(columns, stock, {}, 4));
    ASSERT_TRUE(f.board->next_stack->DealRow());
    bool saw_claim = false;
    for (int i = 0; i < 300; ++i) {
        f.Step(0.01f);
        // While the first run is in the air its foundation already lists it.
        if (!f.board->collect_stacks[0]->flying_pokers.empty() && f.FoundationCount(0) == 13) {
            saw_claim = true;
        }
    }
    EXPECT_TRUE(saw_claim);
    EXPECT_EQ(f.FoundationCount(0), 13);
    EXPECT_EQ(f.FoundationCount(1), 13);
    EXPECT_EQ(f.FoundationCount(2), 0);
    EXPECT_TRUE(f.board->disable_system->Available()) << "both holds released";
}

TEST(CollectSystem, TwelveCardsStartNoCollection) {
    BoardFixture f;
    f.StartAndSettle(BoardFixture::Saved({BoardFixture::Run(13, 3), {2}}, {20}, {}));
    f.DragRun(1, 1, 0);  // king..two: twelve cards
    f.Step(2.0f);
    EXPECT_EQ(f.FoundationCount(0), 0);
    EXPECT_EQ(f.board->normal_stacks[0]->current_pokers.size(), 12u);
    EXPECT_FALSE(CollectSystem::NextLinkCards(*f.board->normal_stacks[0]));
}

TEST(CollectSystem, NoFreeFoundationLeavesTheRunAndReleasesTheBoard) {
    BoardFixture f;
    // Every foundation holds a card (a damaged but readable save can say so).
    const std::vector<std::vector<int>> taken(8, std::vector<int>{14});
    f.StartAndSettle(BoardFixture::Saved({BoardFixture::Run(13, 2), {1}}, {}, taken));
    ASSERT_EQ(f.board->total_poker, 21);
    f.DragRun(1, 1, 0);
    f.Step(2.0f);
    EXPECT_EQ(f.board->normal_stacks[0]->current_pokers.size(), 13u);
    EXPECT_TRUE(f.board->disable_system->Available());
    EXPECT_TRUE(f.board->solitaire_playing);
}

TEST(CollectEffect, SnakePathCurlsIntoTheFoundation) {
    const auto path = CollectEffectHelper::SnakePath({100, -400});
    ASSERT_EQ(path.size(), 4u);
    EXPECT_FLOAT_EQ(path[1].x, 70);
    EXPECT_FLOAT_EQ(path[1].y, -120);
    EXPECT_FLOAT_EQ(path[2].x, 30);
    EXPECT_FLOAT_EQ(path[2].y, -180);
    EXPECT_FLOAT_EQ(path[3].x, 0);
    EXPECT_EQ(CollectEffectHelper::Enumerators().size(), 3u);
}
