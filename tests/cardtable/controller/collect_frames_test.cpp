// A run collection seen at every frame: a game saved at any frame from the
// action that finishes a run to the end of its collection comes back as the
// finished collection, and undo at any frame returns the position and score
// from before the action.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/undo/step_buffer_system.h"

namespace {

constexpr float kFrame = 1.0f / 60;
// From the action to well after the last flight has landed and the
// collection's hold is gone.
constexpr int kActionFrames = 200;

enum class Action { Move, Deal };

struct Scenario {
    const char* name;
    Action action;
    int animation;  // default, snake, together
};

// King..two of spades on a face-down club with the ace alone in column 1
// (the move drags it over); or the same run with the ace coming from the
// stock (the deal's seventh card goes to column 3). Foundation 0 is taken.
SolitaireStart Record(Action action) {
    std::vector<int> run_column = {-30};
    for (int n : BoardFixture::Run(13, 2)) run_column.push_back(n);
    std::vector<std::vector<int>> columns(10, std::vector<int>{26});
    std::vector<int> stock = {40};
    if (action == Action::Move) {
        columns[0] = run_column;
        columns[1] = {1};
    } else {
        columns[3] = run_column;
        stock = {40, 40, 40, 40, 40, 40, 1, 40, 40, 40};
    }
    SolitaireStart record = BoardFixture::Saved(columns, stock, {BoardFixture::FullRun()}, 4);
    record.play_scores = 0;
    return record;
}

struct Played {
    explicit Played(const Scenario& s) : scenario(s), f(std::make_unique<BoardFixture>()) {
        f->root->AddComponent<CollectSystem>()->choose_animation = [index = s.animation](int) {
            return index;
        };
        f->StartAndSettle(Record(s.action));
    }
    void Act() {
        if (scenario.action == Action::Move) {
            f->DragRun(1, 1, 0);
        } else {
            ASSERT_TRUE(f->board->next_stack->DealRow());
        }
    }
    SolitaireStart Save() const {
        SolitaireStart out;
        f->board->SaveInto(out);
        return out;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) f->Step(kFrame, kFrame);
    }
    // The play screen's undo button: refused while the board holds input or
    // undo is locked.
    bool PressUndo() {
        if (!f->board->disable_system->Available() || !f->board->disable_system->AvailableUndo()) {
            return false;
        }
        f->board->step_buffer_system->Undo(*f->board);
        return true;
    }
    Scenario scenario;
    std::unique_ptr<BoardFixture> f;
};

// The piles with their faces, and the score.
void ExpectSamePosition(const SolitaireStart& got, const SolitaireStart& want,
                        const std::string& at) {
    EXPECT_EQ(got.normal_pokers, want.normal_pokers) << at;
    EXPECT_EQ(got.collect_pokers, want.collect_pokers) << at;
    EXPECT_EQ(got.next_hide_pokers, want.next_hide_pokers) << at;
    EXPECT_EQ(got.play_scores, want.play_scores) << at;
}

class CollectFrames : public ::testing::TestWithParam<Scenario> {};

TEST_P(CollectFrames, ASaveAtAnyFrameRestoresTheFinishedCollection) {
    Played game(GetParam());
    const SolitaireStart before = game.Save();
    game.Act();
    std::vector<std::string> saves;
    for (int frame = 0; frame < kActionFrames; ++frame) {
        // The row deal hands out its cards 0.03 s apart; the saves that
        // matter start once the row is out.
        if (game.f->board->next_stack->current_pokers.empty() ||
            GetParam().action == Action::Move) {
            // The per-second save, as the clock would take it at this frame.
            game.f->board->SaveBoardWithPlayTime();
            saves.push_back(GameData::Get().string_play_data);
        }
        game.Frames(1);
    }
    ASSERT_GT(saves.size(), 150u);
    const SolitaireStart landed = game.Save();
    ASSERT_EQ(landed.collect_pokers[1].size(), 13u) << "the run landed on foundation 1";
    ASSERT_EQ(landed.normal_pokers[GetParam().action == Action::Move ? 0 : 3].back(), 30)
        << "the uncovered club turned";
    ASSERT_EQ(landed.play_scores, 140);

    for (std::size_t frame = 0; frame < saves.size(); ++frame) {
        const std::string at = "saved at frame " + std::to_string(frame);
        std::optional<SolitaireStart> saved = ReadSavedText(saves[frame]);
        ASSERT_TRUE(saved) << at;
        BoardFixture restored;
        restored.StartAndSettle(*saved);
        SolitaireStart now;
        restored.board->SaveInto(now);
        ExpectSamePosition(now, landed, at);
        EXPECT_EQ(now.play_moves, landed.play_moves) << at;
        EXPECT_EQ(now.string_buffer, landed.string_buffer) << at << ": the whole undo step";

        restored.board->step_buffer_system->Undo(*restored.board);
        restored.Step(0.5f, kFrame);
        SolitaireStart undone;
        restored.board->SaveInto(undone);
        ExpectSamePosition(undone, before, at + ", then undone");
        if (::testing::Test::HasFailure()) return;  // one broken frame tells enough
    }
}

TEST_P(CollectFrames, UndoPressedAtAnyFrameEndsBeforeTheAction) {
    for (int press_at = 0; press_at < kActionFrames; press_at += 3) {
        const std::string at = "undo pressed at frame " + std::to_string(press_at);
        Played game(GetParam());
        const SolitaireStart before = game.Save();
        game.Act();
        game.Frames(press_at);
        // A refused press is pressed again next frame, as a player would.
        int tries = 0;
        while (!game.PressUndo() && tries++ < kActionFrames) game.Frames(1);
        game.Frames(90);
        const SolitaireStart after = game.Save();
        ExpectSamePosition(after, before, at);
        EXPECT_EQ(game.f->board->score_system->visable_score, 0) << at << ": the label agrees";
        EXPECT_EQ(game.f->FoundationCount(1), 0) << at;
        // A card taken back in mid-flight rests on its column slot, not
        // where its flight to the foundation would have ended.
        for (NormalStack* column : game.f->board->normal_stacks) {
            const std::vector<engine::Vec2> slots = column->SlotPositions();
            for (std::size_t i = 0; i < slots.size(); ++i) {
                const engine::Vec2 place = column->current_pokers[i]->LocalPosition();
                EXPECT_NEAR(place.x, slots[i].x, 0.5f) << at << ", column card " << i;
                EXPECT_NEAR(place.y, slots[i].y, 0.5f) << at << ", column card " << i;
            }
        }
        if (::testing::Test::HasFailure()) return;
    }
}

// The history itself, unguarded, at every frame: whatever the locks say, an
// undo reached in mid-collection leaves no card flying off and no point
// astray. (The row deal still hands its cards out 0.03 s apart under its
// 0.6 s lock; for it the frames start once the row is out.)
TEST_P(CollectFrames, HistoryUndoAtAnyFrameEndsBeforeTheAction) {
    for (int undo_at = 0; undo_at < kActionFrames; undo_at += 3) {
        const std::string at = "history undone at frame " + std::to_string(undo_at);
        Played game(GetParam());
        const SolitaireStart before = game.Save();
        game.Act();
        game.Frames(undo_at);
        if (!game.f->board->next_stack->current_pokers.empty()) continue;
        game.f->board->step_buffer_system->Undo(*game.f->board);
        game.Frames(200);
        ExpectSamePosition(game.Save(), before, at);
        EXPECT_EQ(game.f->board->score_system->visable_score, 0) << at << ": the label agrees";
        EXPECT_TRUE(game.f->board->disable_system->Available()) << at << ": no hold left";
        if (::testing::Test::HasFailure()) return;
    }
}

const Scenario kScenarios[] = {
    {"MoveDefault", Action::Move, 0},  {"MoveSnake", Action::Move, 1},
    {"MoveTogether", Action::Move, 2}, {"DealDefault", Action::Deal, 0},
    {"DealSnake", Action::Deal, 1},    {"DealTogether", Action::Deal, 2},
};

INSTANTIATE_TEST_SUITE_P(EachActionAndAnimation, CollectFrames, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
