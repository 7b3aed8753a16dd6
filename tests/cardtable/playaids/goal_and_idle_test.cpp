// The event goals and the idle hint on a headless board, time stepped by hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "../controller/board_fixture.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/board/timing_system.h"
#include "cardtable/playaids/auto_hint_system.h"
#include "cardtable/playaids/goal_system.h"

namespace {

struct ServicesFixture : BoardFixture {
    // Both parts are attached before a test calls StartAndSettle, so they are present when the
    // board starts its game.
    ServicesFixture() {
        goals = root->AddComponent<GoalSystem>();
        idle = root->AddComponent<AutoHintSystem>();
    }
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    // Takes the record by value and returns the changed copy, so the caller's record keeps its own
    // goal line. The fields after the two names are seconds, moves, columns to clear and runs to
    // collect.
    static SolitaireStart WithGoal(SolitaireStart record, std::string line) {
        record.string_goal = std::move(line);
        return record;
    }
    GoalSystem* goals = nullptr;
    AutoHintSystem* idle = nullptr;
};

// Three same-suit cards that can be joined one by one, and a spare column.
SolitaireStart ThreeMoves() {
    // The 11 goes onto the 12, then the 10 onto the 11, then the 9 onto the 10, all in column 0.
    return BoardFixture::Saved({{13, 12}, {11}, {10}, {9}}, {}, {});
}

}  // namespace

TEST(GoalSystem, MoveLimitFailsHalfASecondAfterTheLastMove) {
    ServicesFixture f;
    // The fourth field sets a limit of two moves.
    f.StartAndSettle(ServicesFixture::WithGoal(ThreeMoves(), "e,1,0,2,0,0"));
    ASSERT_TRUE(f.goals->HasGoal());
    f.DragRun(1, 1, 0);
    f.Step(1.0f);
    EXPECT_TRUE(f.results.empty()) << "one move of two";
    f.DragRun(2, 1, 0);
    // 0.3 seconds lie before the half-second check; the next step brings the total to 0.9, well
    // past it.
    f.Step(0.3f);
    EXPECT_TRUE(f.results.empty()) << "the check waits half a second";
    f.Step(0.6f);
    ASSERT_EQ(f.results.size(), 1u);
    EXPECT_FALSE(f.results[0].level_completed);
    EXPECT_TRUE(f.results[0].level_faild);
    EXPECT_FALSE(f.board->solitaire_playing) << "no more play or saves after a failure";
    // Further time must not raise the same failure again.
    f.Step(2.0f);
    EXPECT_EQ(f.results.size(), 1u);
}

TEST(GoalSystem, SecondsLimitFailsOnlyWithoutAMoveLimit) {
    struct Case {
        const char* line;
        bool fails;
    };
    // Both rows allow 2 seconds, but the second also allows 5 moves, and a move limit takes the
    // place of the time limit.
    for (const Case& c : {Case{"e,1,2,0,0,0", true}, Case{"e,1,2,5,0,0", false}}) {
        SCOPED_TRACE(c.line);
        ServicesFixture f;
        f.StartAndSettle(ServicesFixture::WithGoal(ThreeMoves(), c.line));
        // No card is moved here, so the test starts the clock itself before letting 4 seconds
        // pass.
        f.board->timing_system->ResumeTiming();
        f.Step(4.0f);
        EXPECT_EQ(f.Count("result(not won)"), c.fails ? 1 : 0);
    }
}

TEST(GoalSystem, EmptyColumnGoalWinsEarlyOnceAfterTheReachedSequence) {
    ServicesFixture f;
    // The goal asks for nine empty columns. Of the ten, eight are empty at the start, and moving
    // the 7 onto the 8 empties the ninth, although cards remain on the board.
    f.StartAndSettle(
        ServicesFixture::WithGoal(BoardFixture::Saved({{9, 8}, {7}}, {}, {}), "e,1,0,0,9,0"));
    f.DragRun(1, 1, 0);
    f.Step(0.5f);
    EXPECT_FALSE(f.board->solitaire_playing) << "the goal ends play at once";
    EXPECT_TRUE(f.results.empty()) << "the win comes after the goal sequence";
    f.Step(2.0f);
    EXPECT_EQ(f.Count("result(won)"), 1);
    // Checks over a longer time that the win is not repeated.
    f.Step(3.0f);
    EXPECT_EQ(f.results.size(), 1u);
}

TEST(GoalSystem, BadOrMissingGoalLineJudgesNothing) {
    // The lines are empty, one field short, and six fields without a number; the last one parses
    // to zeros, so it sets no goal either.
    for (const char* line : {"", "e,1,0,1,0", "e,1,x,y,z,w"}) {
        SCOPED_TRACE(line);
        ServicesFixture f;
        f.StartAndSettle(ServicesFixture::WithGoal(ThreeMoves(), line));
        EXPECT_FALSE(f.goals->HasGoal());
        f.DragRun(1, 1, 0);
        // One second outlasts the half-second wait of the check, so a wrong judgement would have
        // shown by now.
        f.Step(1.0f);
        EXPECT_TRUE(f.results.empty());
        EXPECT_TRUE(f.board->Available());
    }
}

TEST(AutoHintSystem, FirstGameShowsTheArrowAfterTheIdleDelayAndActionsRestartIt) {
    ServicesFixture f;
    SolitaireStart record = BoardFixture::Saved({{9, 8}, {7, 6}}, {}, {});
    record.auto_hint_system = true;
    f.StartAndSettle(record);
    // Half a second short of the 15 seconds that a first game waits.
    f.Step(14.5f);
    EXPECT_EQ(f.idle->Arrow(), nullptr);
    f.board->StartAutoHint();  // any action
    // 29 seconds have passed in all but just 14.5 since the action, so an arrow here would mean
    // that the wait had not restarted.
    f.Step(14.5f);
    EXPECT_EQ(f.idle->Arrow(), nullptr) << "the wait started anew";
    // Brings the wait to 15.2 seconds.
    f.Step(0.7f);
    ASSERT_NE(f.idle->Arrow(), nullptr);
    EXPECT_EQ(f.idle->last_hint.kind, cardtable::assist::IdleHint::Kind::kMove);
    EXPECT_EQ(f.idle->GlowCount(), 2) << "a glow on each card of the run";
    // The arrow rests under the run's top card and swings further down.
    const engine::Vec2 top =
        f.board->normal_stacks[1]->current_pokers.back()->GetObject()->Rect().WorldPosition();
    float lowest = 1e9f;
    // Small steps over one second sample the swing closely enough to catch its lowest point. The
    // arrow is fetched anew each time because it may vanish meanwhile.
    for (int i = 0; i < 100; ++i) {
        f.Step(0.01f);
        if (engine::Object* arrow = f.idle->Arrow()) {
            lowest = std::min(lowest, arrow->Rect().WorldPosition().y);
        }
    }
    // Down is towards smaller y, hence the subtractions. The tolerance allows for samples that
    // fall just beside the turning point.
    EXPECT_NEAR(lowest, top.y - AutoHintSystem::kArrowBelow - AutoHintSystem::kArrowSwing, 5.0f);
    f.Step(5.0f);
    EXPECT_EQ(f.idle->Arrow(), nullptr) << "the pointing is over";
    EXPECT_EQ(f.idle->GlowCount(), 0);

    f.board->StartAutoHint();
    f.Step(15.2f);
    ASSERT_NE(f.idle->Arrow(), nullptr);
    // Nothing is stepped between this call and the checks, so arrow and glows must go within the
    // call itself.
    f.board->StartAutoHint();  // an action mid-pointing removes it at once
    EXPECT_EQ(f.idle->Arrow(), nullptr);
    EXPECT_EQ(f.idle->GlowCount(), 0);
}

TEST(AutoHintSystem, OnlyTheFirstGameAndTheTutorialPoint) {
    struct Case {
        bool auto_hint;
        bool tutorial;
        float wait;
        bool shows;
    };
    // A plain game shows nothing even after 40 seconds. The tutorial points within 3.2 seconds,
    // while a first game, with its 15-second wait, is still quiet by then.
    for (const Case& c : {Case{false, false, 40.0f, false}, Case{false, true, 3.2f, true},
                          Case{true, false, 3.2f, false}}) {
        SCOPED_TRACE(testing::Message() << c.auto_hint << c.tutorial);
        ServicesFixture f;
        SolitaireStart record = BoardFixture::Saved({{9, 8}, {7, 6}}, {}, {});
        record.auto_hint_system = c.auto_hint;
        record.level_tutorial = c.tutorial;
        f.StartAndSettle(record);
        f.board->StartAutoHint();
        f.Step(c.wait);
        EXPECT_EQ(f.idle->Arrow() != nullptr, c.shows);
    }
}

TEST(AutoHintSystem, PausedBoardDoesNotPoint) {
    ServicesFixture f;
    SolitaireStart record = BoardFixture::Saved({{9, 8}, {7, 6}}, {}, {});
    record.level_tutorial = true;
    f.StartAndSettle(record);
    f.board->StartAutoHint();
    f.board->PauseAutoHint(true);
    // Six seconds exceed the tutorial's wait, so only the pause can hold the arrow back.
    f.Step(6.0f);
    EXPECT_EQ(f.idle->Arrow(), nullptr);
    f.board->PauseAutoHint(false);
    f.Step(1.1f);
    EXPECT_NE(f.idle->Arrow(), nullptr) << "the next check after the pause points";
}

TEST(GoalSystem, FoundationGoalReachedByTheLastCollectionRaisesOneWin) {
    ServicesFixture f;
    // Seven full runs are 7 * 13 = 91 cards; the twelve from 13 down to 2 and the single 1
    // complete the 104.
    std::vector<std::vector<int>> foundations(7);
    for (auto& pile : foundations) pile = BoardFixture::FullRun();
    f.StartAndSettle(ServicesFixture::WithGoal(
        BoardFixture::Saved({BoardFixture::Run(13, 2), {1}}, {}, foundations), "e,1,0,0,0,8"));
    // The 1 completes the eighth run, which empties the board and meets the collection goal at the
    // same time, so two ways of winning fall together.
    f.DragRun(1, 1, 0);
    // Long enough for the collection and the goal sequence to finish, so a second win would be
    // seen.
    f.Step(8.0f);
    EXPECT_EQ(f.Count("result(won)"), 1);
    EXPECT_EQ(f.Count("result(not won)"), 0);
    EXPECT_EQ(f.results.size(), 1u);
}
