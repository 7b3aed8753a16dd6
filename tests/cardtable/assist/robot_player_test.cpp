/*
 * Checks which action the robot takes on a board: play a move, deal the stock, ask for magic, wait
 * or stop. A table of boards runs through the stateless policies and a fresh RobotPlayer, which
 * must agree while there is no history. The remaining tests cover what the player adds by
 * remembering: after each action it is told the resulting board through Played, which lets it
 * refuse to walk back. Whole seeded games then apply every chosen action to a board until it is
 * won.
 */
#include "cardtable/assist/robot_player.h"

#include <gtest/gtest.h>

#include "board_text.h"

namespace cardtable::assist {
namespace {

using Kind = RobotAction::Kind;
using testing::MakeBoard;

constexpr const char* kInert = "KD";

TEST(RobotPolicy, ActionTable) {
    // All ten columns are filled, so no card can use an empty one. The 8 needs a 9, the 7 needs an
    // 8, and no column offers either to another.
    const std::vector<std::string> stuck{"8S 7S", kInert, kInert, kInert, kInert,
                                         kInert,  kInert, kInert, kInert, kInert};
    std::vector<std::string> movable = stuck;
    // The face-up 9S in column 1 takes the run 8S 7S, which makes this the one board in the table
    // with a move.
    movable[1] = "-3H 9S";
    const auto won = MakeBoard({});
    struct Case {
        const char* why;
        rules::Board board;
        InFlight in_flight;
        Kind robot;
        Kind developer_finish;
    } cases[] = {
        {"a move to play", MakeBoard(movable), {}, Kind::kMove, Kind::kMagic},
        {"a move even while a collection flies",
         MakeBoard(movable),
         {true, false},
         Kind::kMove,
         Kind::kWait},
        {"no move: deal", MakeBoard(stuck, "AS"), {}, Kind::kDealStock, Kind::kMagic},
        {"no move, empty stock: magic", MakeBoard(stuck), {}, Kind::kMagic, Kind::kMagic},
        {"no magic while a collection flies",
         MakeBoard(stuck),
         {true, false},
         Kind::kWait,
         Kind::kWait},
        {"no magic while a magic runs", MakeBoard(stuck), {false, true}, Kind::kWait, Kind::kWait},
        {"won", won, {}, Kind::kDone, Kind::kDone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextRobotAction(c.board, c.in_flight).kind, c.robot) << c.why;
        EXPECT_EQ(NextDeveloperFinishAction(c.board, c.in_flight).kind, c.developer_finish)
            << c.why;
        RobotPlayer robot;
        EXPECT_EQ(robot.Next(c.board, c.in_flight).kind, c.robot) << c.why;
    }
    const RobotAction move = NextRobotAction(MakeBoard(movable), {});
    EXPECT_EQ(move.move, rules::Move::Run(0, 2, 1));  // 8S 7S onto 9S
}

TEST(RobotPlayer, BreaksTheLinkAndEmptyColumnLoop) {
    // 6S lies on its link 7H and column 1 is empty: the first pass moves it
    // into the empty column, the second moves it straight back.
    std::vector<std::string> columns{"-3D 7H 6S", "",     kInert, kInert, kInert,
                                     kInert,      kInert, kInert, kInert, kInert};
    const rules::Board start = MakeBoard(columns);
    rules::Board board = start;
    // The result of one pass is the input of the next, so two legal moves are enough to close the
    // circle.
    for (int i = 0; i < 2; ++i) {
        const RobotAction action = NextRobotAction(board, {});
        ASSERT_EQ(action.kind, Kind::kMove);
        ASSERT_EQ(rules::ApplyMoveInPlace(board, action.move), rules::Refusal::kNone);
    }
    EXPECT_EQ(board, start) << "the memoryless policy walks in a circle";

    RobotPlayer robot;
    board = start;
    RobotAction action = robot.Next(board, {});
    ASSERT_EQ(action.kind, Kind::kMove);
    rules::ApplyMoveInPlace(board, action.move);
    // Played must come after the move is applied, because it receives the board the action led to.
    robot.Played(action, board);
    action = robot.Next(board, {});
    EXPECT_EQ(action.kind, Kind::kMagic) << "the way back counts as no move";
}

TEST(RobotPlayer, PlaysWholeGamesWithLegalMovesOnly) {
    for (int suits = 1; suits <= 4; ++suits) {
        for (std::uint64_t seed = 1; seed <= 10; ++seed) {
            rules::Board board = testing::SeededDeal(suits, seed);
            RobotPlayer robot;
            int actions = 0;
            int magics = 0;
            // The cap turns an endless loop into a failure: the game stops unfinished and the
            // IsWon check below reports it.
            while (actions < 5000) {
                const RobotAction action = robot.Next(board, {});
                if (action.kind == Kind::kDone) break;
                ASSERT_NE(action.kind, Kind::kWait);
                if (action.kind == Kind::kMove) {
                    ASSERT_EQ(rules::ApplyMoveInPlace(board, action.move), rules::Refusal::kNone);
                } else if (action.kind == Kind::kDealStock) {
                    ASSERT_EQ(rules::ApplyMoveInPlace(board, rules::Move::DealStock()),
                              rules::Refusal::kNone);
                } else {
                    // A complete plan fills one foundation, which is why the number of magics can
                    // be bounded by the foundation count.
                    const MagicPlan plan = PlanMagic(board);
                    ASSERT_TRUE(plan.Complete()) << "suits " << suits << " seed " << seed;
                    board = plan.board;
                    ++magics;
                }
                robot.Played(action, board);
                ++actions;
            }
            EXPECT_TRUE(board.IsWon()) << "suits " << suits << " seed " << seed;
            EXPECT_LE(magics, rules::kFoundationCount);
            // The same deal played by the library's own loop must give equal counts, so the
            // robot's choices have to be repeatable.
            const RobotGameResult result = PlayRobotGame(testing::SeededDeal(suits, seed));
            EXPECT_TRUE(result.won);
            EXPECT_EQ(result.actions, actions);
            EXPECT_EQ(result.magics, magics);
        }
    }
}

}  // namespace
}  // namespace cardtable::assist
