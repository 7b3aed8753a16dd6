// The magic and the automatic finish on a headless board: cards really reach
// the foundations through the piles, moves are counted, the result comes once.
#include "cardtable/playaids/resurrection_system.h"

#include <gtest/gtest.h>

#include "../controller/board_fixture.h"
#include "cardtable/assist/auto_move.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/undo/step_buffer_system.h"

namespace {

std::vector<std::vector<int>> FullFoundations(int count) {
    std::vector<std::vector<int>> foundations(count);
    for (auto& pile : foundations) {
        for (int n = 1; n <= 13; ++n) pile.push_back(n);
    }
    return foundations;
}

struct MagicFixture : BoardFixture {
    MagicFixture() { magic = root->AddComponent<ResurrectionSystem>(); }
    int OnFoundations() const {
        int total = 0;
        for (int i = 0; i < 8; ++i) total += FoundationCount(i);
        return total;
    }
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    ResurrectionSystem* magic = nullptr;
};

}  // namespace

// Every pair of collection animations: the finish's last collection may
// still be in the air when the game is won, and the win's end destroys the
// cards.
class AutomaticFinish : public ::testing::TestWithParam<int> {};

TEST_P(AutomaticFinish, WonOutBoardEndsInOneWinWithTheMovesPlayed) {
    MagicFixture f;
    // The two collections' animations: the parameter's two base-3 digits.
    f.root->AddComponent<CollectSystem>()->choose_animation =
        [param = GetParam(), n = 0](int) mutable { return n++ == 0 ? param % 3 : param / 3; };
    // Six full foundations; two suits' worth of split runs left on the table.
    f.StartAndSettle(BoardFixture::Saved({BoardFixture::Run(13, 7), BoardFixture::Run(6, 1),
                                          BoardFixture::Run(13, 5), BoardFixture::Run(4, 1)},
                                         {}, FullFoundations(6)));
    ASSERT_TRUE(f.board->Available());
    EXPECT_TRUE(f.board->visable_level_completed);
    const auto plan = cardtable::assist::PlanAutoFinish(f.board->Snapshot());
    ASSERT_TRUE(plan.won);
    f.board->LevelCompleted();
    f.board->LevelCompleted();  // a second tap does not finish twice
    f.board->Resurrection();    // nor does a magic start while the finish runs
    f.Step(0.3f);
    EXPECT_TRUE(f.magic->level_completed_running);
    EXPECT_FALSE(f.magic->resurrection_running);
    f.Step(12.0f);
    EXPECT_TRUE(f.magic->finish_won);
    EXPECT_EQ(f.magic->finish_moves, static_cast<int>(plan.moves.size()))
        << "the live board plays the planned moves";
    EXPECT_EQ(f.magic->finish_moves, 2);
    EXPECT_EQ(f.Count("result(won)"), 1);
    EXPECT_EQ(f.Count("result(not won)"), 0);
    ASSERT_EQ(f.results.size(), 1u);
    EXPECT_TRUE(f.results[0].level_completed);
    EXPECT_EQ(f.results[0].play_moves, 2);
    EXPECT_TRUE(f.board->solitaire_completed);
}

INSTANTIATE_TEST_SUITE_P(EachPairOfAnimations, AutomaticFinish, ::testing::Range(0, 9));

TEST(AutomaticFinishService, RefusedWithoutTheMagicService) {
    BoardFixture f;
    f.StartAndSettle(BoardFixture::Saved({BoardFixture::Run(13, 2), {1}}, {}, FullFoundations(7)));
    f.board->LevelCompleted();
    f.Step(3.0f);
    EXPECT_TRUE(f.results.empty());
    EXPECT_TRUE(f.board->Available());
}

TEST(Magic, CollectsTheWholeSuitFromUnderOtherCardsAndCountsEachCard) {
    MagicFixture f;
    // The last suit lies scattered, face-down cards included.
    f.StartAndSettle(BoardFixture::Saved({{-13, -12, 11}, {-1, 10, 9}, {8, 7, 6, 5, 4, 3, 2}}, {},
                                         FullFoundations(7)));
    const int moves_before = f.board->moves_system->play_moves;
    f.board->Resurrection();
    f.board->Resurrection();  // ignored while the first runs
    f.Step(0.5f);
    EXPECT_TRUE(f.magic->resurrection_running);
    EXPECT_TRUE(f.board->step_buffer_system->buffer_disable) << "nothing is recorded meanwhile";
    f.Step(1.5f);
    EXPECT_FALSE(f.magic->resurrection_running);
    EXPECT_EQ(f.magic->magic_cards, 13);
    EXPECT_EQ(f.board->moves_system->play_moves, moves_before + 13);
    EXPECT_FALSE(f.board->step_buffer_system->HasBuffer()) << "a magic cannot be undone";
    EXPECT_EQ(f.FoundationCount(7), 13);
    f.Step(8.0f);
    EXPECT_EQ(f.Count("result(won)"), 1) << "the last suit wins the game";
}

TEST(Magic, NoAceOnTheBoardMovesNothing) {
    MagicFixture f;
    f.StartAndSettle(BoardFixture::Saved({{13, 12}, {9}}, {}, {}));
    f.board->Resurrection();
    f.Step(2.0f);
    EXPECT_EQ(f.magic->magic_cards, 0);
    EXPECT_EQ(f.OnFoundations(), 0);
    EXPECT_EQ(f.board->normal_stacks[0]->current_pokers.size(), 2u);
    EXPECT_TRUE(f.board->Available()) << "the board is given back";
    EXPECT_TRUE(f.results.empty());
}
