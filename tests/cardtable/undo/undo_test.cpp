// The undo history: random play undone step by step returns to the start;
// the saved form reads back; a damaged saved form is discarded, not trusted.
#include <gtest/gtest.h>

#include "../board/table_fixture.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/board/score_system.h"
#include "cardtable/undo/step_buffer_system.h"

namespace {

// The play screen's undo button: the history, one move, 5 points.
void PressUndo(SolitaireBoard* board) {
    board->step_buffer_system->Undo(*board);
    board->moves_system->AppendStep(board);
    board->score_system->ReverseScore(5);
}

// Plays `steps` random legal actions; returns the points each one scored.
std::vector<int> PlayRandom(TableFixture& table, std::uint64_t seed, int steps) {
    cardtable::rules::DealRandom random(seed);
    std::vector<int> points;
    for (int step = 0; step < steps; ++step) {
        cardtable::rules::MoveList moves;
        cardtable::rules::LegalMoves(table.board->Snapshot(), moves);
        if (moves.count == 0) break;
        const auto move = moves.moves[random.Below(static_cast<std::uint64_t>(moves.count))];
        const int before = table.board->score_system->total_score;
        if (move.kind == cardtable::rules::Move::Kind::kDealStock) {
            EXPECT_TRUE(table.board->next_stack->DealRow());
        } else {
            table.DragRun(move.from, move.count, move.to);
        }
        table.Settle();
        points.push_back(table.board->score_system->total_score - before);
    }
    return points;
}

TEST(UndoHistory, RandomPlayUndoneReturnsToTheStart) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        TableFixture table(seed, static_cast<int>(seed % 4) + 1);
        table.Settle(0.2f);
        const cardtable::rules::Board start = table.board->Snapshot();
        const std::vector<int> points = PlayRandom(table, seed * 31, 25);
        ASSERT_FALSE(points.empty());
        const int played = static_cast<int>(points.size());
        EXPECT_EQ(table.board->moves_system->play_moves, played);
        int score = table.board->score_system->total_score;
        for (int i = played - 1; i >= 0; --i) {
            PressUndo(table.board);
            table.Settle();
            score = std::max(0, std::max(0, score - points[i]) - 5);
            EXPECT_EQ(table.board->score_system->total_score, score) << "seed " << seed;
        }
        EXPECT_FALSE(table.board->step_buffer_system->HasBuffer());
        EXPECT_TRUE(table.board->Snapshot() == start) << "seed " << seed;
        EXPECT_EQ(table.board->moves_system->play_moves, 2 * played);
        EXPECT_EQ(table.board->score_system->total_score, 0) << "undo never goes below 0";
    }
}

TEST(UndoHistory, UndoOfAMoveThatTurnedACard) {
    TableFixture table(11, 1);
    const cardtable::rules::Board start = table.board->Snapshot();
    int from = -1, to = -1;
    cardtable::rules::MoveList moves;
    cardtable::rules::LegalMoves(start, moves);
    for (const auto& m : moves.View()) {
        if (m.kind == cardtable::rules::Move::Kind::kRun &&
            start.columns[m.from].FaceDownCount() > 0 &&
            m.count == start.columns[m.from].Size() - start.columns[m.from].FaceDownCount()) {
            from = m.from;
            to = m.to;
            break;
        }
    }
    ASSERT_GE(from, 0);
    table.board->score_system->StartScore(table.board, 100);
    table.DragRun(from, 1, to);
    table.Settle();
    EXPECT_EQ(table.board->score_system->total_score, 110);
    NormalPoker* turned = table.board->normal_stacks[from]->current_pokers.back();
    EXPECT_TRUE(turned->poker_opening);
    PressUndo(table.board);
    table.Settle();
    EXPECT_FALSE(turned->poker_opening);
    EXPECT_FALSE(turned->Turning());
    EXPECT_EQ(table.board->score_system->total_score, 95);
    EXPECT_EQ(table.board->moves_system->play_moves, 2);
    EXPECT_TRUE(table.board->Snapshot() == start);
}

TEST(UndoHistory, SavedFormReadsBackOnTheSameBoard) {
    TableFixture table(21, 2);
    table.Settle(0.2f);
    const cardtable::rules::Board start = table.board->Snapshot();
    PlayRandom(table, 77, 3);
    ASSERT_TRUE(table.board->next_stack->DealRow());
    table.Settle();
    table.board->SaveBoard();
    const SolitaireStart saved(GameData::Get().string_play_data);
    ASSERT_TRUE(saved.string_buffer.is_array());
    // Newest first: the deal's last card (stock, pile 0, onto column 9, pile 18).
    EXPECT_EQ(saved.string_buffer.front()["buffer_type"], "stack_buffer");
    EXPECT_EQ(saved.string_buffer.front()["start_default_poker"], 0);
    EXPECT_EQ(saved.string_buffer.front()["next_default_poker"], 18);

    TableFixture restored(21, 2);
    restored.StartTable(saved);
    EXPECT_EQ(restored.board->step_buffer_system->LastReadError(), "");
    EXPECT_EQ(restored.board->step_buffer_system->ToBufferString(*restored.board),
              saved.string_buffer);
    EXPECT_TRUE(restored.board->Snapshot() == table.board->Snapshot());
    while (restored.board->step_buffer_system->HasBuffer()) {
        restored.board->step_buffer_system->Undo(*restored.board);
        restored.Settle();
    }
    EXPECT_TRUE(restored.board->Snapshot() == start);
}

TEST(UndoHistory, DamagedSavedFormIsDiscarded) {
    using Json = StepBufferSystem::Json;
    struct Case {
        const char* what;
        Json element;
    } cases[] = {
        {"card index 200",
         Json::parse(R"({"buffer_type":"open_poker_buffer","normal_poker":200})")},
        {"negative card", Json::parse(R"({"buffer_type":"stack_buffer","normal_poker":-1,
                                         "start_default_poker":0,"next_default_poker":9})")},
        {"pile 19", Json::parse(R"({"buffer_type":"stack_buffer","normal_poker":3,
                                   "start_default_poker":19,"next_default_poker":9})")},
        {"part not a number", Json::parse(R"({"buffer_type":"stacks_buffer","normal_pokers":"1,x",
                                             "start_default_poker":9,"next_default_poker":10})")},
        {"empty part", Json::parse(R"({"buffer_type":"stacks_buffer","normal_pokers":"1,,2",
                                      "start_default_poker":9,"next_default_poker":10})")},
        {"score not a number",
         Json::parse(R"({"buffer_type":"append_score_buffer","play_score":"10"})")},
        {"element of the wrong type", Json(5)},
        {"run card -1", Json::parse(R"({"buffer_type":"stacks_buffer","normal_pokers":"3,-1",
                                       "start_default_poker":9,"next_default_poker":10})")},
        {"run card past the last",
         Json::parse(R"({"buffer_type":"stacks_buffer","normal_pokers":"3,104",
                         "start_default_poker":9,"next_default_poker":10})")},
        {"run from pile -1", Json::parse(R"({"buffer_type":"stacks_buffer","normal_pokers":"3,4",
                                            "start_default_poker":-1,"next_default_poker":10})")},
        {"run to no pile", Json::parse(R"({"buffer_type":"stacks_buffer","normal_pokers":"3,4",
                                          "start_default_poker":9})")},
        {"card from no pile",
         Json::parse(R"({"buffer_type":"stack_buffer","normal_poker":3,"next_default_poker":9})")},
    };
    for (const Case& c : cases) {
        SolitaireStart record = TableFixture::Deal(3, 1);
        record.string_buffer = Json::array({"user_step", c.element, "user_step"});
        TableFixture table(3, 1);
        table.StartTable(record);
        EXPECT_FALSE(table.board->step_buffer_system->HasBuffer()) << c.what;
        EXPECT_NE(table.board->step_buffer_system->LastReadError(), "") << c.what;
        EXPECT_TRUE(table.board->next_stack->DealRow()) << c.what << ": still playable";
    }
    // Unknown record kinds and other strings are skipped, not fatal.
    SolitaireStart record = TableFixture::Deal(3, 1);
    record.string_buffer = Json::parse(R"(["user_step", {"buffer_type":"future"}, "other"])");
    TableFixture table(3, 1);
    table.StartTable(record);
    EXPECT_EQ(table.board->step_buffer_system->Size(), 1u);
}

// A history of moves of one, two and three cards, a turned card and a deal
// saved and read back on a board rebuilt from the same save.
TEST(UndoHistory, SavedRunsOfSeveralCardsReadBack) {
    // Spades 9-8-7 over a face-down card, a ten to take them; 5-4 and a six.
    SolitaireStart record =
        TableFixture::Saved({{-30, 9, 8, 7}, {10}, {5, 4}, {6}, {13}, {13}, {13}, {13}, {13}, {12}},
                            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {});
    TableFixture table;
    table.StartTable(record);
    const cardtable::rules::Board start = table.board->Snapshot();
    table.DragRun(0, 3, 1);
    table.Settle();
    table.DragRun(2, 2, 3);
    table.Settle();
    table.DragRun(9, 1, 4);
    table.Settle();
    ASSERT_TRUE(table.board->next_stack->DealRow());
    table.Settle();
    ASSERT_EQ(table.board->normal_stacks[1]->current_pokers.size(), 5u);  // and a dealt card
    ASSERT_EQ(table.board->normal_stacks[3]->current_pokers.size(), 4u);
    table.board->SaveBoard();
    const auto saved = ReadBoardSave();
    ASSERT_TRUE(saved);
    std::vector<std::string> runs;
    for (const auto& element : saved->string_buffer) {
        if (element.is_object() && element["buffer_type"] == "stacks_buffer") {
            runs.push_back(element["normal_pokers"].get<std::string>());
        }
    }
    // Newest first; card positions as the board stands at the save, the
    // dealt row included.
    EXPECT_EQ(runs, (std::vector<std::string>{"13", "9,10", "3,4,5"}));

    TableFixture restored;
    restored.StartTable(*saved);
    EXPECT_EQ(restored.board->step_buffer_system->LastReadError(), "");
    EXPECT_EQ(restored.board->step_buffer_system->Size(), table.board->step_buffer_system->Size());
    EXPECT_EQ(restored.board->step_buffer_system->ToBufferString(*restored.board),
              saved->string_buffer);
    for (int step = 0; step < 4; ++step) {
        restored.board->step_buffer_system->Undo(*restored.board);
        restored.Settle();
    }
    EXPECT_FALSE(restored.board->step_buffer_system->HasBuffer());
    EXPECT_TRUE(restored.board->Snapshot() == start);
}

// The undo saves at once: a game quit or killed right after it comes back
// after the undo, not before it.
TEST(UndoHistory, AnUndoIsSavedAtOnce) {
    TableFixture table(11, 1);
    const cardtable::rules::Board start = table.board->Snapshot();
    PlayRandom(table, 5, 2);
    ASSERT_FALSE(table.board->Snapshot() == start);
    table.board->step_buffer_system->Undo(*table.board);
    table.board->step_buffer_system->Undo(*table.board);
    // No frame ran: only the undo itself can have saved.
    const auto saved = ReadBoardSave();
    ASSERT_TRUE(saved);
    TableFixture restored(11, 1);
    restored.StartTable(*saved);
    EXPECT_TRUE(restored.board->Snapshot() == start);
    EXPECT_FALSE(restored.board->step_buffer_system->HasBuffer());
}

// Switched off (the revive), the history records nothing and keeps nothing
// of what came before; switched on again, it records from there.
TEST(UndoHistory, SwitchedOffItHoldsNothing) {
    TableFixture table(11, 1);
    StepBufferSystem* history = table.board->step_buffer_system;
    PlayRandom(table, 5, 2);
    ASSERT_GT(history->Size(), 0u);
    int changes = 0;
    history->on_changed.AddListener([&] { ++changes; });
    history->DisableBuffer();
    EXPECT_EQ(history->Size(), 0u) << "what was there is gone";
    EXPECT_EQ(changes, 1);
    PlayRandom(table, 6, 2);
    EXPECT_EQ(history->Size(), 0u) << "nothing recorded while off";
    EXPECT_FALSE(history->HasBuffer());
    table.board->SaveBoard();
    const auto saved = ReadBoardSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->string_buffer, StepBufferSystem::Json::array());
    history->RunningBuffer();
    PlayRandom(table, 7, 1);
    EXPECT_GT(history->Size(), 0u) << "recording again";
}

}  // namespace
