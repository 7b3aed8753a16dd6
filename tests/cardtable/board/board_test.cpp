// The column's rules as tables, the board services, and play on a headless table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "cardtable/board/column_rules.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/board/score_system.h"
#include "cardtable/board/timing_system.h"
#include "cardtable/undo/step_buffer_system.h"
#include "engine/ui/text.h"
#include "table_fixture.h"

namespace {

using cardtable::rules::Board;
using cardtable::rules::Column;
using cardtable::rules::MakeCard;

// Signed values bottom to top (negative: face-down).
Column MakeColumn(std::initializer_list<int> values) {
    Column column;
    // count is both the write index and the size, so the last value listed becomes the top card.
    // The list must fit the column's card array.
    for (int v : values) column.cards[column.count++] = static_cast<std::int8_t>(v);
    return column;
}

// Returns a plain int so that a case can negate it to mean face-down, as in -S(4).
constexpr int S(int n) {
    return MakeCard(1, n);
}
constexpr int H(int n) {
    return MakeCard(2, n);
}

// The run is counted from the top card downwards and ends at the first card that is face-down, of
// another suit or not exactly one higher. For H(9), S(8), S(7) the 8 follows the 7 but the 9 has
// another suit, so the length is 2.
TEST(ColumnRules, MovableRunOfAColumn) {
    struct Case {
        const char* what;
        Column column;
        int run;
    } cases[] = {
        {"empty", MakeColumn({}), 0},
        {"face-down top", MakeColumn({S(5), -S(4)}), 0},
        {"one card", MakeColumn({S(9)}), 1},
        {"same suit descending", MakeColumn({-H(2), S(9), S(8), S(7)}), 3},
        {"suit break", MakeColumn({H(9), S(8), S(7)}), 2},
        {"gap in numbers", MakeColumn({S(9), S(7)}), 1},
        {"stops at face-down", MakeColumn({-S(9), S(8), S(7)}), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cardtable::rules::MovableRunLength(c.column), c.run) << c.what;
    }
}

TEST(ColumnRules, DropsOfEachRunLengthOntoEachTop) {
    // Source: 9, 8, 7 of spades; moving c cards puts the (8 - c)... lowest
    // moved card is the (7 + c - 1), so the target's top must be 7 + c.
    struct Target {
        const char* what;
        Column column;
        // Indexed by run length minus one. A run of 2 moves 8 and 7, so it needs a 9 on top; the
        // hearts 9 accepts it because the target's suit does not matter for a drop.
        bool accepts[3];  // runs of 1, 2, 3
    } targets[] = {
        {"empty", MakeColumn({}), {true, true, true}},
        {"8 same suit", MakeColumn({S(8)}), {true, false, false}},
        {"9 other suit", MakeColumn({H(9)}), {false, true, false}},
        {"10 same suit", MakeColumn({S(10)}), {false, false, true}},
        {"face-down 8", MakeColumn({-S(8)}), {false, false, false}},
        {"7", MakeColumn({H(7)}), {false, false, false}},
    };
    for (const Target& t : targets) {
        Board board;
        // The face-down ace under the run provides a fourth card, so that a count of 4 can be
        // asked for and refused.
        board.columns[0] = MakeColumn({-H(1), S(9), S(8), S(7)});
        board.columns[1] = t.column;
        for (int count = 1; count <= 3; ++count) {
            const auto refusal =
                cardtable::rules::CheckMove(board, cardtable::rules::Move::Run(0, count, 1));
            EXPECT_EQ(refusal == cardtable::rules::Refusal::kNone, t.accepts[count - 1])
                << t.what << ", run of " << count;
        }
        // Asked against each target in turn, the refusal stays the same: the source run is what
        // makes the move impossible, not the card it would land on.
        EXPECT_EQ(cardtable::rules::CheckMove(board, cardtable::rules::Move::Run(0, 4, 1)),
                  cardtable::rules::Refusal::kNotMovable)
            << "the face-down card is not part of the run";
    }
}

// Same suit ranks above an empty column, and an empty column above another suit. Between two
// same-suit targets the one whose run starts higher wins: the 8 under a 9 in column 6 beats the
// lone 8 in column 3. A full tie goes to the lower column index.
TEST(ColumnRules, TapTargetingPreference) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, Column>> columns;  // index, contents
        int from;
        int expected;
    } cases[] = {
        {"same suit beats other suit and empty",
         {{1, MakeColumn({S(7)})}, {2, MakeColumn({H(8)})}, {5, MakeColumn({S(8)})}},
         1,
         5},
        {"empty beats other suit", {{1, MakeColumn({S(7)})}, {2, MakeColumn({H(8)})}}, 1, 0},
        {"higher run start wins between same-suit targets",
         {{1, MakeColumn({S(7)})}, {3, MakeColumn({S(8)})}, {6, MakeColumn({S(9), S(8)})}},
         1,
         6},
        {"tie keeps column order",
         {{1, MakeColumn({S(7)})}, {4, MakeColumn({S(8)})}, {6, MakeColumn({S(8)})}},
         1,
         4},
    };
    for (const Case& c : cases) {
        Board board;
        // Every column not named holds a card nobody can take, except for
        // the cases that want an empty column 0.
        for (int i = 0; i < 10; ++i) board.columns[i] = MakeColumn({H(13)});
        // The case's description drives the setup: a text containing "empty" clears column 0.
        // Rewording a description can therefore change the board it is tested on.
        if (std::string(c.what).find("empty") != std::string::npos) board.columns[0] = {};
        // Named columns are written last so that they replace the filler kings.
        for (const auto& [index, column] : c.columns) board.columns[index] = column;
        EXPECT_EQ(cardtable::board::ChooseTapTarget(board, c.from, 1), c.expected) << c.what;
    }
    Board blocked;
    // Kings everywhere leave the 4 without a 5 or an empty column, and the answer for no target is
    // -1.
    for (int i = 0; i < 10; ++i) blocked.columns[i] = MakeColumn({H(13)});
    blocked.columns[3] = MakeColumn({S(4)});
    EXPECT_EQ(cardtable::board::ChooseTapTarget(blocked, 3, 1), -1);
}

// The spacings divide the height left after the face-down cards among the gaps between face-up
// cards. Fanned with 20 face-down cards at 18 each uses 360 of 500, and the remaining 140 over
// four gaps gives 35. With a height of 700 the share would be 85, and it is capped at 60.
TEST(ColumnRules, LayoutSpacings) {
    struct Case {
        const char* what;
        int face_down, face_up, run;
        float height;
        bool super_stack;
        // Light is the gap inside the movable run, gray the gap among the other face-up cards,
        // background the gap of face-down cards. In the folded case, 10 gaps of 8.1 leave 219 of
        // 300; two light gaps of 51.529 and five gray ones of 23.188 fill that, gray being 0.45 of
        // light.
        float light, gray, background;
    } cases[] = {
        {"fanned", 20, 5, 5, 500, true, 35, 35, 18},
        {"fanned clamped", 20, 5, 5, 700, true, 60, 60, 18},
        {"folded", 10, 8, 3, 300, false, 51.529f, 23.188f, 8.1f},
        {"folded unfolds with few gray", 10, 5, 3, 200, false, 5, 5, 18},
        {"fanned one face-up", 5, 1, 1, 500, true, 60, 60, 18},
        {"fanned none face-up", 5, 0, 0, 500, true, 60, 60, 18},
        {"folded one face-up gray run", 5, 1, 0, 500, false, 60, 60, 18},
        {"negative height", 30, 6, 2, -100, true, 0, 0, 18},
    };
    // Zero or one face-up card means there is no gap to divide by, and those cases must still
    // yield the cap of 60. A height too small for the face-down cards must yield 0 rather than a
    // negative gap.
    for (const Case& c : cases) {
        const auto s = cardtable::board::ComputeSpacing(c.face_down, c.face_up, c.run, c.height,
                                                        c.super_stack);
        EXPECT_NEAR(s.light, c.light, 0.01f) << c.what;
        EXPECT_NEAR(s.gray, c.gray, 0.01f) << c.what;
        EXPECT_NEAR(s.background, c.background, 0.01f) << c.what;
        EXPECT_TRUE(std::isfinite(s.light) && std::isfinite(s.gray)) << c.what;
    }
}

TEST(DisableSystem, TimersAndHolds) {
    engine::App app(engine::AppOptions::Headless());
    auto* object = engine::Object::Create("board");
    auto* locks = object->AddComponent<DisableSystem>();
    locks->Disable(0.6f);
    locks->Disable(0.1f);  // a shorter lock never shortens a longer one
    EXPECT_FLOAT_EQ(locks->disable_hand_duration, 0.6f);
    // Drag and undo have timers of their own. After 0.5 s in total both have run out, while the
    // 0.6 s hand lock still has 0.1 s left.
    locks->DisableDrag(0.25f);
    locks->DisableUndo(0.25f);
    struct Step {
        float delta;
        bool available, drag, undo;
    } steps[] = {{0.2f, false, false, false}, {0.3f, false, true, true}, {0.2f, true, true, true}};
    EXPECT_FALSE(locks->AvailableDrag());
    for (const Step& s : steps) {
        app.RunFrame(s.delta);
        EXPECT_EQ(locks->Available(), s.available) << s.delta;
        EXPECT_EQ(locks->AvailableDrag(), s.drag);
        EXPECT_EQ(locks->AvailableUndo(), s.undo);
    }
    // The steps add up to 0.7 s against a lock of 0.6 s, so the remaining time has to stop at zero
    // and not go negative.
    EXPECT_FLOAT_EQ(locks->disable_hand_duration, 0);
    // Holds are kept by name, and repeating a name does not stack: two calls leave one entry.
    // While an entry remains, input stays locked.
    locks->Disable("normal_stack_3");
    locks->Disable("normal_stack_3");
    EXPECT_EQ(locks->disable_hand_guids.size(), 1u);
    EXPECT_FALSE(locks->Available());
    // A replay drops named holds as well, so a column that was holding input cannot lock the next
    // game.
    locks->Replay();
    EXPECT_TRUE(locks->Available());
}

// A table whose moves, score and clock labels are real Text objects the tests can read. The
// systems find them through the board's find_label seam, which is replaced after the base class
// has built the board.
struct LabelBoard : TableFixture {
    LabelBoard() {
        for (const char* name : {"moves", "score", "timing"}) {
            labels.push_back(engine::Object::Create(name)->AddComponent<engine::Text>());
        }
        // The indexes follow the creation order in the loop above, so a new label belongs at the
        // end of both. The lambda captures this, so the object has to stay where it was built.
        board->seams.find_label = [this](std::string_view path) -> engine::Text* {
            if (path == MovesSystem::kLabelPath) return labels[0];
            if (path == ScoreSystem::kLabelPath) return labels[1];
            if (path == TimingSystem::kLabelPath) return labels[2];
            return nullptr;
        };
    }
    std::vector<engine::Text*> labels;
};

TEST(MovesSystem, EasyThresholdAndAnalytics) {
    LabelBoard table;
    std::vector<std::string> events;
    table.board->seams.log_event_with_first_play = [&](const std::string& e) {
        events.push_back(e);
    };
    // GameData is shared by the whole process, so the flag is reset here in case an earlier test
    // left it set.
    GameData::Get().level_easy = false;
    MovesSystem* moves = table.board->moves_system;
    // Starting at 149 puts the next two moves on either side of the limit: move 150 logs the event
    // but leaves the level as it is, and only move 151 marks it easy.
    moves->StartMoves(table.board, 149);
    EXPECT_EQ(table.labels[0]->text, "149");
    moves->AppendStep(table.board);
    EXPECT_FALSE(GameData::Get().level_easy) << "move 150";
    EXPECT_EQ(events, std::vector<std::string>{"play_level_moves_150"});
    moves->AppendStep(table.board);
    EXPECT_TRUE(GameData::Get().level_easy) << "move 151";
    EXPECT_EQ(table.labels[0]->text, "151");
}

TEST(ScoreSystem, CountsUpAndNeverBelowZero) {
    LabelBoard table;
    ScoreSystem* score = table.board->score_system;
    score->StartScore(table.board, 0);
    // The total is set directly and no frame runs, so the loop below sees each step of the
    // counter. A step is a tenth of the gap, rounded down but at least 1: a gap of 29 gives 2, a
    // gap of 9 gives 1.
    score->total_score = 35;
    std::vector<int> shown;
    while (score->StepVisableScore()) shown.push_back(score->visable_score);
    // Gap 35 -> +3, 32 -> +3, 29 -> +2, 27 -> +2, 25 -> +2, 23 -> +2, 21 -> +2, 19 -> +1 ...
    const std::vector<int> expected = {3,  6,  8,  10, 12, 14, 16, 17, 18, 19, 20, 21, 22,
                                       23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
    EXPECT_EQ(shown, expected);
    score->StartScore(table.board, 3);
    // Taking 5 from 3 would give -2; the total stops at 0, and the shown score has to count down
    // to the same value.
    score->ReverseScore(5);
    EXPECT_EQ(score->total_score, 0);
    table.Settle(0.2f);
    EXPECT_EQ(score->visable_score, 0);
    EXPECT_EQ(table.labels[1]->text, "0");
    score->AppendScore(nullptr, 130);
    table.Settle(2.0f);  // one step per frame at most
    EXPECT_EQ(table.labels[1]->text, "130");
}

TEST(TimingSystem, ClockLabels) {
    EXPECT_EQ(TimingSystem::FormatClock(59), "00:59");
    EXPECT_EQ(TimingSystem::FormatClock(60), "01:00");
    // Minutes are not carried into hours: 7500 seconds are shown as 125 minutes.
    EXPECT_EQ(TimingSystem::FormatClock(125 * 60), "125:00");
    LabelBoard table;
    TimingSystem* clock = table.board->timing_system;
    clock->StartTiming(table.board, 59);
    table.Settle(0.5f);
    EXPECT_EQ(table.labels[2]->text, "00:59") << "stopped until the first action";
    clock->ResumeTiming();
    // A single frame is enough to reach 60: after resuming, the first tick comes on the next frame
    // and not a full second later.
    table.app.RunFrame(1.0f / 30);
    EXPECT_EQ(table.labels[2]->text, "01:00");
    EXPECT_EQ(clock->play_second(), 60);
}

TEST(PlayBoard, TapMovesAndTurnsTheUncoveredCard) {
    TableFixture table(11, 1);
    // Find a column whose top can go somewhere.
    const Board before = table.board->Snapshot();
    // The column depends on the deal, so it is searched for. If no column had a legal tap, from
    // would stay -1 and the assertion below would stop the test before it is used as an index.
    int from = -1;
    for (int i = 0; i < 10 && from < 0; ++i) {
        if (cardtable::board::ChooseTapTarget(before, i, 1) >= 0) from = i;
    }
    ASSERT_GE(from, 0);
    // The rules function predicts the target on the snapshot, and the tap on the live table must
    // then land in that same column.
    const int to = cardtable::board::ChooseTapTarget(before, from, 1);
    NormalStack* source = table.board->normal_stacks[from];
    const std::size_t size = source->current_pokers.size();
    source->TapPoker(source->current_pokers.back());
    // The sizes are checked without running a frame, so the tap has to update the column lists at
    // once; only the drawing may take time.
    EXPECT_EQ(source->current_pokers.size(), size - 1);
    EXPECT_EQ(table.board->normal_stacks[to]->current_pokers.size(),
              static_cast<std::size_t>(before.columns[to].Size() + 1));
    EXPECT_TRUE(source->current_pokers.back()->poker_opening) << "uncovered card turned";
    // The 10 points belong to the card that was turned. The move itself adds to the move count but
    // not to the score.
    EXPECT_EQ(table.board->score_system->total_score, 10);
    EXPECT_EQ(table.board->moves_system->play_moves, 1);
    // Marker, move, the turn's points and the turn itself.
    EXPECT_EQ(table.board->step_buffer_system->Size(), 4u);
    EXPECT_EQ(table.SavesSinceStart(), 1);
}

TEST(PlayBoard, StockDealBlockedOrAllowed) {
    TableFixture table(3, 2);
    table.board->disable_system->Disable(0.3f);
    EXPECT_FALSE(table.board->next_stack->DealRow()) << "locked";
    // Half a second outlasts the 0.3 s lock set above, so the next deal is refused or accepted on
    // its own merits.
    table.Settle(0.5f);
    EXPECT_TRUE(table.board->next_stack->DealRow());
    EXPECT_FALSE(table.board->next_stack->DealRow()) << "input locked for 0.6 s after a deal";
    table.Settle();
    EXPECT_EQ(table.board->next_stack->current_pokers.size(), 40u);
    EXPECT_EQ(table.board->moves_system->play_moves, 1);
    // Empty columns get a card like any other.
    for (NormalStack* column : table.board->normal_stacks) {
        // The columns hold raw pointers, so each list has to be cleared along with the objects it
        // points to, before any frame runs over them.
        for (NormalPoker* poker : column->current_pokers)
            engine::Object::Destroy(poker->GetObject());
        column->current_pokers.clear();
    }
    table.Settle();
    ASSERT_TRUE(table.board->next_stack->DealRow());
    table.Settle();
    for (NormalStack* column : table.board->normal_stacks) {
        ASSERT_EQ(column->current_pokers.size(), 1u);
        EXPECT_TRUE(column->current_pokers[0]->poker_opening);
    }
}

TEST(PlayBoard, ShortStockDealsPartOfARow) {
    SolitaireStart record = TableFixture::Deal(5, 1);
    // Seven cards are fewer than the ten columns. The deal must still be accepted, giving one card
    // each to columns 0 to 6 and none to the last three.
    record.next_hide_pokers.resize(7);
    TableFixture table(5, 1);
    table.StartTable(record);
    table.Settle(0.2f);
    ASSERT_TRUE(table.board->next_stack->DealRow());
    table.Settle();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(table.board->normal_stacks[i]->current_pokers.size(),
                  record.normal_pokers[i].size() + (i < 7 ? 1u : 0u))
            << i;
    }
    EXPECT_EQ(table.board->step_buffer_system->Size(), 8u) << "one marker, seven cards";
}

TEST(PlayBoard, StockLaysOutInPilesOfTen) {
    SolitaireStart record = TableFixture::Deal(5, 1);
    record.next_hide_pokers.resize(20);
    TableFixture table(5, 1);
    table.StartTable(record);
    NextStack* stock = table.board->next_stack;
    // A pile's ten cards share one position. Slots 0 and 9 are the ends of the first pile, 10 and
    // 19 the ends of the second, so these four indexes pin down both borders.
    const engine::Vec2 first = stock->SlotOf(0);
    EXPECT_EQ(stock->SlotOf(9), first);
    EXPECT_NE(stock->SlotOf(10), first);
    EXPECT_EQ(stock->SlotOf(19), stock->SlotOf(10));
}

TEST(PlayBoard, ColumnsNeverPlaceCardsAtNaN) {
    TableFixture table(9, 4);
    for (NormalStack* column : table.board->normal_stacks) {
        // With no height at all the spacing calculation is pushed to its limit, and every slot it
        // yields must still be a finite position.
        column->safety_height = 0;
        for (const engine::Vec2& slot : column->SlotPositions()) {
            EXPECT_TRUE(std::isfinite(slot.x) && std::isfinite(slot.y));
        }
    }
}

TEST(PlayBoard, DragFollowsThePointerAndReturnsWhenRefused) {
    TableFixture table(11, 1);
    table.Settle(0.2f);
    NormalStack* source = table.board->normal_stacks[0];
    NormalPoker* card = source->current_pokers.back();
    const engine::Vec2 start = card->GetObject()->Rect().WorldPosition();
    source->BeginDrag(card, start);
    EXPECT_FALSE(table.board->disable_system->Available()) << "the column holds input";
    // The offset leads well below the columns, so that no column is under the pointer at the
    // release and the drop has to be refused.
    source->DragTo(start + engine::Vec2{3, -700});
    EXPECT_NEAR(card->GetObject()->Rect().WorldPosition().y, start.y - 700, 0.01f);
    source->EndDrag(start + engine::Vec2{3, -700});  // over nothing
    // Ownership is settled at the release, before any frame runs; the card's way back to its place
    // is checked only after time has passed.
    EXPECT_TRUE(source->Contains(card));
    table.Settle(0.5f);
    EXPECT_TRUE(table.board->disable_system->Available()) << "hold released";
    EXPECT_NEAR(card->GetObject()->Rect().WorldPosition().y, start.y, 0.5f);
    // A refused drop is not a move and must not be counted as one.
    EXPECT_EQ(table.board->moves_system->play_moves, 0);
}

TEST(PlayBoard, PerSecondSaveCarriesScoreAndMoves) {
    TableFixture table(11, 1);
    table.board->score_system->StartScore(table.board, 40);
    table.board->moves_system->StartMoves(table.board, 12);
    table.board->timing_system->ResumeTiming();
    // Slightly more than a second, so that the running clock passes at least one tick and writes
    // the save. No move is made, which leaves the clock as the cause of the save.
    table.Settle(1.1f);
    const SolitaireStart saved(GameData::Get().string_play_data);
    EXPECT_EQ(saved.play_scores, 40);
    EXPECT_EQ(saved.play_moves, 12);
    EXPECT_GE(saved.play_time, 1);
}

TEST(PlayBoard, SaveDuringACollectionKeepsTheRun) {
    // Column 0 ends in a king-to-two run of spades; the ace comes from the stock.
    SolitaireStart record = TableFixture::Deal(5, 1);
    // The face-down 5 lies under the run, so collecting the run uncovers a card that must turn,
    // which brings 10 points on top of the run's 130.
    std::vector<int> column = {-S(5)};
    for (int n = 13; n >= 2; --n) column.push_back(S(n));
    record.normal_pokers[0] = column;
    // A stock of one card goes to column 0, the first column of a deal, where the ace completes
    // the run.
    record.next_hide_pokers = {S(1)};
    for (int i = 1; i < 10; ++i) record.normal_pokers[i] = {H(13)};
    record.reverse_clone_data = true;
    TableFixture table(5, 1);
    table.StartTable(record);
    table.Settle(0.2f);
    ASSERT_TRUE(table.board->next_stack->DealRow());
    // Deal, settle 0.25 s, then the run is in the air when the deal saves.
    bool saw_flight = false;
    // Small frames, 60 of 0.02 s or 1.2 s in all, so that the short time in which the run is
    // flying is sampled several times.
    for (int frame = 0; frame < 60; ++frame) {
        table.app.RunFrame(0.02f);
        if (table.board->CollectionRunning() && !GameData::Get().string_play_data.empty()) {
            const SolitaireStart mid(GameData::Get().string_play_data);
            int cards = 0;
            for (const auto& c : mid.normal_pokers) cards += static_cast<int>(c.size());
            for (const auto& c : mid.collect_pokers) cards += static_cast<int>(c.size());
            cards += static_cast<int>(mid.next_hide_pokers.size());
            // Column 0 accounts for 14 cards: the face-down 5, twelve from king to two, and the
            // ace. The nine kings make it 23. A run in flight must be saved in exactly one place,
            // or the sum comes out short or too high.
            EXPECT_EQ(cards, 14 + 9);
            // The count above is checked only if a save exists while the run flies. This flag
            // makes the test fail when that never happened.
            saw_flight = true;
        }
    }
    EXPECT_TRUE(saw_flight) << "a save came while the run was in the air";
    table.Settle(2.0f);
    EXPECT_EQ(table.board->collect_stacks[0]->current_pokers.size(), 13u);
    EXPECT_EQ(table.board->score_system->total_score, 130 + 10);
}

// The board's stock deal is the rules model's: the same cards land in the
// same columns and a run it finishes is collected, column 9 included, so the
// hints, the robot and the magic search the board the player sees.
TEST(PlayBoard, StockDealMatchesTheRulesModelInEveryColumn) {
    // The first, a middle and the last column. A run finished in the last one is completed by the
    // final card of the deal.
    for (int target : {0, 4, 9}) {
        std::vector<std::vector<int>> columns(10, std::vector<int>{-S(5), H(9)});
        columns[target] = {-S(5)};
        for (int n = 13; n >= 2; --n) columns[target].push_back(S(n));
        std::vector<int> stock(10, H(5));
        // For column 0 the ace goes to index 9, the stock's last card, and for column 9 to index
        // 0.
        stock[9 - target] = S(1);  // the stock deals from its end
        SolitaireStart record = TableFixture::Saved(columns, stock, {});
        TableFixture table;
        table.StartTable(record);
        const Board before = table.board->Snapshot();
        // The model works on the snapshot and leaves the live table alone, so both start from the
        // same position.
        const auto model = cardtable::rules::ApplyMove(before, cardtable::rules::Move::DealStock());
        ASSERT_TRUE(model.Accepted());
        // Makes sure the setup really finishes a run; otherwise the two boards could agree without
        // any collection having taken place.
        ASSERT_EQ(model.effects.collected_runs, 1) << target;
        ASSERT_TRUE(table.board->next_stack->DealRow());
        table.Settle(3.0f);
        // The whole board is compared, so the turned card, the remaining stock and the foundations
        // must match as well as the columns.
        EXPECT_TRUE(table.board->Snapshot() == model.board) << "column " << target;
        EXPECT_EQ(table.board->collect_stacks[0]->current_pokers.size(), 13u) << target;
    }
}

// Undoing a collection takes its points back whichever action finished the
// run: a move, a stock deal, or the claim of a run a save left in its column.
TEST(PlayBoard, UndoOfACollectionGivesBackItsPointsOnEveryPath) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> columns;
        std::vector<int> stock;
        // Receives the started table and performs the one action that completes the run.
        std::function<void(TableFixture&)> finish;  // empty: the restore claims it
        int collected_points;
    };
    // Twelve spades from king to two over a face-down 5. Only the ace is lacking, and each path
    // supplies it in its own way.
    const std::vector<int> run_to_two = {-H(5), S(13), S(12), S(11), S(10), S(9), S(8),
                                         S(7),  S(6),  S(5),  S(4),  S(3),  S(2)};
    std::vector<int> full_run = run_to_two;
    full_run.push_back(S(1));
    const Case cases[] = {
        {"move",
         {run_to_two, {S(1)}, {H(9)}},
         {H(4)},
         [](TableFixture& t) { t.DragRun(1, 1, 0); },
         130 + 10},
        {"stock deal",
         {run_to_two, {H(9)}, {H(9)}, {H(9)}, {H(9)}, {H(9)}, {H(9)}, {H(9)}, {H(9)}, {H(9)}},
         {H(4), H(4), H(4), H(4), H(4), H(4), H(4), H(4), H(4), S(1)},
         [](TableFixture& t) { ASSERT_TRUE(t.board->next_stack->DealRow()); },
         130 + 10},
        {"restore claim", {full_run, {H(9)}}, {H(4)}, nullptr, 130 + 10},
    };
    for (const Case& c : cases) {
        SolitaireStart record = TableFixture::Saved(c.columns, c.stock, {});
        // Starting from 50 instead of 0 makes an undo that takes too much visible, since the score
        // cannot fall below zero and would hide it.
        record.play_scores = 50;
        TableFixture table;
        table.StartTable(record);
        // In the restore case starting the table already triggers the claim, so the score is not
        // expected to be still at 50 here.
        if (c.finish) {
            EXPECT_EQ(table.board->score_system->total_score, 50) << c.what;
            c.finish(table);
        }
        table.Settle(3.0f);
        ASSERT_EQ(table.board->collect_stacks[0]->current_pokers.size(), 13u) << c.what;
        EXPECT_EQ(table.board->score_system->total_score, 50 + c.collected_points) << c.what;
        // One undo must take back the whole action: the thirteen collected cards leave the
        // foundation, and the 130 and the 10 points go with them.
        table.board->step_buffer_system->Undo(*table.board);
        table.Settle(2.0f);
        EXPECT_EQ(table.board->collect_stacks[0]->current_pokers.size(), 0u) << c.what;
        EXPECT_EQ(table.board->score_system->total_score, 50) << c.what;
        // The shown score is compared too, because it follows the total frame by frame and has to
        // have counted back down by now.
        EXPECT_EQ(table.board->score_system->visable_score, 50) << c.what;
    }
}

}  // namespace
