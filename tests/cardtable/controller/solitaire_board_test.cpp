// The board controller on a headless board: start and restore timing, the
// record check, saving rules, the win sequence, failure, the finish panel and
// the drop candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "board_fixture.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/board/score_system.h"
#include "cardtable/board/timing_system.h"
#include "cardtable/controller/board_rules.h"
#include "cardtable/undo/step_buffer_system.h"
#include "engine/base/log.h"
#include "engine/ui/text.h"

namespace {

// Seven foundations full; column 0 holds king..two and column 1 the ace, so
// one drag finishes the last run and wins.
SolitaireStart NearlyWon() {
    std::vector<std::vector<int>> foundations(7, std::vector<int>{});
    for (auto& pile : foundations) {
        for (int n = 1; n <= 13; ++n) pile.push_back(n);
    }
    SolitaireStart record = BoardFixture::Saved({BoardFixture::Run(13, 2), {1}}, {}, foundations);
    return record;
}

}  // namespace

TEST(StartBoard, RestoreIsReadyAfterATenthOfASecondWithoutDealing) {
    BoardFixture f;
    SolitaireStart record = BoardFixture::Deal(3, 1);
    for (auto& column : record.normal_pokers) {
        for (std::size_t i = 0; i + 1 < column.size(); ++i) column[i] = -column[i];
    }
    record.reverse_clone_data = true;
    f.Start(record);
    f.Step(0.09f);
    EXPECT_TRUE(f.events.empty()) << "ready before the restore wait";
    EXPECT_FALSE(f.board->Available());
    f.Step(0.15f);
    ASSERT_EQ(f.events, std::vector<std::string>{"ready(true)"});
    EXPECT_GE(f.ready_at, 0.1f);
    EXPECT_LT(f.ready_at, 0.2f);
    // Nothing flew: no card ever left its column for the animation root.
    EXPECT_EQ(f.root->Find("animation_root")->ChildCount(), 0);
    EXPECT_TRUE(f.board->Available());
    EXPECT_EQ(f.board->total_poker, 104);
}

TEST(StartBoard, ARestoredGameKeepsItsScoreMovesAndTimeOnTheLabels) {
    BoardFixture f;
    std::vector<engine::Text*> labels;
    for (const char* name : {"moves", "score", "timing"}) {
        labels.push_back(engine::Object::Create(name)->AddComponent<engine::Text>());
    }
    f.board->seams.find_label = [&](std::string_view path) -> engine::Text* {
        if (path == MovesSystem::kLabelPath) return labels[0];
        if (path == ScoreSystem::kLabelPath) return labels[1];
        if (path == TimingSystem::kLabelPath) return labels[2];
        return nullptr;
    };
    SolitaireStart record = BoardFixture::Saved({{-30, 9, 8}, {10}}, {}, {});
    record.play_scores = 240;
    record.play_moves = 17;
    record.play_time = 75;
    f.Start(record);
    f.app.RunFrame(0.01f);
    // Shown at once, not counted up from 0 by the next change.
    EXPECT_EQ(labels[1]->text, "240");
    EXPECT_EQ(labels[0]->text, "17");
    EXPECT_EQ(labels[2]->text, "01:15");
    f.Step(0.5f);
    EXPECT_EQ(f.board->score_system->total_score, 240);
    EXPECT_EQ(f.board->score_system->visable_score, 240);
    EXPECT_EQ(labels[1]->text, "240");
    f.board->SaveBoard();
    const auto saved = ReadBoardSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->play_scores, 240);
    EXPECT_EQ(saved->play_moves, 17);
}

TEST(StartBoard, FreshDealIsReadyOnlyAfterFlightsWaitAndTurns) {
    BoardFixture f;
    f.Start(BoardFixture::Deal(5, 2));
    // 54 flights 0.02 s apart, 0.2 s settle, ten turns 0.025 s apart.
    const float earliest = 54 * 0.02f + 0.2f + 10 * 0.025f;
    f.Step(0.5f);
    // Mid-deal the cards are in the air, under the animation root; the deal
    // was saved as dealt before they flew (a quit now resumes it), and play
    // saves wait for the end of the animation.
    EXPECT_EQ(f.root->Find("animation_root")->ChildCount(), 54);
    const std::string dealt = GameData::Get().string_play_data;
    const auto resumed = SolitaireStart::FromSavedGame(dealt);
    ASSERT_TRUE(resumed);
    EXPECT_FALSE(resumed->reverse_clone_data);
    EXPECT_EQ(resumed->normal_pokers, BoardFixture::Deal(5, 2).normal_pokers);
    f.board->SaveBoardWithPlayTime();
    EXPECT_EQ(GameData::Get().string_play_data, dealt);
    f.Step(earliest - 0.5f - 0.05f);
    EXPECT_TRUE(f.events.empty());
    f.Step(0.25f);
    ASSERT_EQ(f.events, std::vector<std::string>{"ready(false)"});
    EXPECT_GE(f.ready_at, earliest);
    EXPECT_EQ(f.root->Find("animation_root")->ChildCount(), 0);
    for (NormalStack* stack : f.board->normal_stacks) {
        ASSERT_FALSE(stack->current_pokers.empty());
        for (std::size_t i = 0; i < stack->current_pokers.size(); ++i) {
            NormalPoker* poker = stack->current_pokers[i];
            EXPECT_EQ(poker->GetObject()->Parent(), stack->GetObject());
            EXPECT_EQ(poker->poker_opening, i + 1 == stack->current_pokers.size());
        }
    }
    // The end of the start animation saves, face-down cards negated.
    const auto saved = SolitaireStart::FromSavedGame(GameData::Get().string_play_data);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->reverse_clone_data);
    for (std::size_t c = 0; c < 10; ++c) {
        const auto& column = saved->normal_pokers[c];
        EXPECT_GT(column.back(), 0);
        for (std::size_t i = 0; i + 1 < column.size(); ++i) EXPECT_LT(column[i], 0);
    }
    EXPECT_EQ(saved->next_hide_pokers.size(), 50u);
}

// Start-up figures are read from this one log line: it must come once per
// start, in the frame the board first takes input, and name how it began.
struct PlayableCase {
    const char* name;
    bool restored;
    const char* line;
};

class PlayableMarker : public ::testing::TestWithParam<PlayableCase> {};

TEST_P(PlayableMarker, IsLoggedOnceWhenTheBoardFirstTakesInput) {
    const PlayableCase& c = GetParam();
    BoardFixture f;
    std::vector<std::string> lines;
    std::vector<float> at;
    bool available_when_logged = false;
    const auto token = engine::Log::AddHook([&](engine::LogLevel, std::string_view line) {
        if (!line.starts_with("Board playable")) return;
        lines.emplace_back(line);
        at.push_back(f.clock);
        available_when_logged = f.board->solitaire_start_playing;
    });
    SolitaireStart record = BoardFixture::Deal(7, 1);
    if (c.restored) {
        for (auto& column : record.normal_pokers) {
            for (std::size_t i = 0; i + 1 < column.size(); ++i) column[i] = -column[i];
        }
        record.reverse_clone_data = true;
    }
    f.StartAndSettle(record);
    f.Step(1.0f);
    engine::Log::RemoveHook(token);
    ASSERT_EQ(lines, std::vector<std::string>{c.line});
    EXPECT_TRUE(available_when_logged);
    EXPECT_FLOAT_EQ(at[0], f.ready_at);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, PlayableMarker,
    ::testing::Values(PlayableCase{"Dealt", false, SolitaireBoard::kPlayableDealt},
                      PlayableCase{"Resumed", true, SolitaireBoard::kPlayableResumed}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(StartBoard, BrokenRecordIsDroppedAndANewGameDealt) {
    BoardFixture f;
    GameData::Get().gameType = GameType::Random_Game;
    GameData::Get().string_play_data = "{\"kept\":\"until the check\"}";
    std::vector<std::string> warnings;
    const auto hook = engine::Log::AddHook([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Warning) warnings.emplace_back(line);
    });
    SolitaireStart nine_columns = BoardFixture::Deal(1, 1);
    nine_columns.normal_pokers.resize(9);
    nine_columns.reverse_clone_data = true;
    SolitaireStart bad_card = BoardFixture::Deal(1, 1);
    bad_card.normal_pokers[4][0] = 99;
    f.Start(nine_columns);
    f.Step(0.05f);
    engine::Log::RemoveHook(hook);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.front().find("dropped"), std::string::npos) << warnings.front();
    EXPECT_EQ(GameData::Get().gameType, GameType::None);
    EXPECT_EQ(f.board->total_poker, 104);
    EXPECT_FALSE(f.board->solitaire_start.reverse_clone_data) << "a new deal, not a restore";
    for (int i = 0; i < 300 && f.ready_at < 0; ++i) f.Step(0.01f);
    EXPECT_EQ(f.events, std::vector<std::string>{"ready(false)"});

    BoardFixture g;
    g.StartAndSettle(bad_card);
    EXPECT_EQ(g.board->total_poker, 104);
    EXPECT_TRUE(g.board->Available());

    // The resume entry point from text gives the same fallback.
    GameData::Get().gameType = GameType::Random_Game;
    GameData::Get().string_play_data = "not json";
    const SolitaireStart fallback = SolitaireBoard::SavedGameOrNewDeal("not json");
    EXPECT_EQ(fallback.normal_pokers.size(), 10u);
    EXPECT_EQ(GameData::Get().gameType, GameType::None);
    EXPECT_TRUE(GameData::Get().string_play_data.empty());
}

TEST(SaveBoard, PerSecondSaveCarriesTimeScoreAndMovesOnlyDuringPlay) {
    BoardFixture f;
    f.StartAndSettle(BoardFixture::Saved({{-5, 7}, {8}, {3}}, {20, 21}, {}));
    f.board->score_system->total_score = 77;
    f.board->moves_system->play_moves = 4;
    f.board->timing_system->ResumeTiming();
    f.Step(1.05f);
    // A board of a few cards: its save has the shape, not a real deal.
    const auto saved = ReadBoardSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->play_time, 2);
    EXPECT_EQ(saved->play_scores, 77);
    EXPECT_EQ(saved->play_moves, 4);
    EXPECT_EQ(saved->normal_pokers[0], (std::vector<int>{-5, 7}));
}

TEST(SaveBoard, ABoardSavesNothingIntoARecordThatReplacedItsOwn) {
    BoardFixture f;
    f.StartAndSettle(BoardFixture::Saved({{-5, 7}, {8}, {3}}, {20, 21}, {}));
    f.board->timing_system->ResumeTiming();
    // The player takes the cloud copy while this board still runs.
    GameData cloud;
    cloud.string_play_data = "the cloud copy's own game";
    GameData::LoadGameData(cloud);
    f.board->SaveBoard();
    f.Step(2.05f);  // the per-second saves too
    EXPECT_EQ(GameData::Get().string_play_data, "the cloud copy's own game");
}

TEST(Win, EventOrderRecordAndBonusOfAWinByCollection) {
    BoardFixture f;
    GameData::Get().gameType = GameType::Random_Game;
    std::vector<std::size_t> animated;
    f.board->seams.win_animation = [&](BoardContext&, PokerHandles cards) {
        return [](std::vector<std::size_t>& out, std::size_t n) -> engine::Routine {
            out.push_back(n);
            co_await engine::WaitForSeconds(0.5f);
        }(animated, cards.size());
    };
    f.StartAndSettle(NearlyWon());
    EXPECT_TRUE(f.board->visable_level_completed) << "one run and an ace: the finish is offered";
    EXPECT_FALSE(GameData::Get().string_play_data.empty());
    f.DragRun(1, 1, 0);
    f.Step(1.5f);
    EXPECT_FALSE(f.board->solitaire_playing);
    EXPECT_FALSE(f.board->visable_level_completed);
    EXPECT_EQ(GameData::Get().gameType, GameType::None);
    EXPECT_TRUE(GameData::Get().string_play_data.empty());
    EXPECT_FALSE(f.board->step_buffer_system->HasBuffer());
    f.Step(3.0f);
    ASSERT_EQ(f.events,
              (std::vector<std::string>{"ready(true)", "start", "completed", "result(won)"}));
    // Saves after the win (the collection's own, the per-second one) write nothing.
    EXPECT_TRUE(GameData::Get().string_play_data.empty());
    ASSERT_EQ(f.results.size(), 1u);
    const SolitaireResult& r = f.results[0];
    EXPECT_TRUE(r.level_completed);
    EXPECT_EQ(r.suit_number, 1);
    EXPECT_EQ(r.play_moves, 1);
    EXPECT_GE(r.play_second, 1);
    EXPECT_EQ(r.play_score, 130 + 700000 / r.play_second);
    // 104 one-suit cards: the 56 odd ones fly, the rest is hidden, all go.
    EXPECT_EQ(animated, std::vector<std::size_t>{56});
    EXPECT_EQ(f.board->hidden_win_cards, 48);
    f.Step(0.05f);
    EXPECT_TRUE(f.root->GetComponentsInChildren<NormalPoker>(true).empty());

    // Later failure reports and second win paths do nothing.
    f.board->LevelFaild(true);
    f.board->LevelCompletedWithLogic({});
    f.board->LevelCompleted();
    EXPECT_EQ(f.results.size(), 1u);
}

TEST(Win, TutorialResultFollowsTheBonusWithoutAnimation) {
    BoardFixture f;
    bool animated = false;
    f.board->seams.win_animation = [&](BoardContext&, PokerHandles) {
        animated = true;
        return []() -> engine::Routine { co_return; }();
    };
    SolitaireStart record = NearlyWon();
    record.level_tutorial = true;
    f.StartAndSettle(record);
    f.DragRun(1, 1, 0);
    float won_at = -1;
    for (int i = 0; i < 500 && won_at < 0; ++i) {
        f.Step(0.01f);
        if (!f.board->solitaire_playing) won_at = f.clock;
    }
    ASSERT_GT(won_at, 0);
    f.Step(1.45f);
    EXPECT_TRUE(f.results.empty()) << "the result waits 0.5 s and then 1 s";
    f.Step(0.1f);
    ASSERT_EQ(f.results.size(), 1u);
    EXPECT_FALSE(animated);
}

TEST(Failure, ReportsWithoutEndingTheGameAndHoldsTheBoardUntilAnswered) {
    BoardFixture f;
    GameData::Get().gameType = GameType::Random_Game;
    f.StartAndSettle(BoardFixture::Saved({{-5, 7}, {8}}, {20}, {}));
    const std::string saved = GameData::Get().string_play_data;
    f.board->timing_system->ResumeTiming();
    f.board->LevelFaild(false);
    ASSERT_EQ(f.results.size(), 1u);
    EXPECT_FALSE(f.results[0].level_completed);
    EXPECT_FALSE(f.results[0].level_faild);
    EXPECT_FALSE(f.board->timing_system->timing_running);
    EXPECT_TRUE(f.board->solitaire_playing) << "a magic may continue the game";
    EXPECT_EQ(GameData::Get().gameType, GameType::Random_Game);
    EXPECT_EQ(GameData::Get().string_play_data, saved);
    // Until the mode answers: no input, no second result.
    EXPECT_TRUE(f.board->result_hold);
    EXPECT_FALSE(f.board->disable_system->Available());
    f.board->LevelFaild(true);
    f.board->LevelFaild(false);
    EXPECT_EQ(f.results.size(), 1u);
    // A closed offer gives the board back; the next stuck end is one new result.
    f.board->ReleaseResultHold();
    EXPECT_TRUE(f.board->disable_system->Available());
    f.board->LevelFaild(true);
    ASSERT_EQ(f.results.size(), 2u);
    EXPECT_TRUE(f.results[1].level_faild);
}

TEST(Failure, AMagicFreesTheResultHold) {
    BoardFixture f;
    f.StartAndSettle(BoardFixture::Saved({{-5, 7}, {8}}, {20}, {}));
    f.board->LevelFaild(false);
    ASSERT_TRUE(f.board->result_hold);
    f.board->Resurrection();
    EXPECT_FALSE(f.board->result_hold);
    EXPECT_TRUE(f.board->disable_system->Available());
    f.board->LevelFaild(false);
    EXPECT_EQ(f.results.size(), 2u);
}

namespace {

// Stands in for the magic: finishes the game by moving every column card to
// a foundation at once, and counts its runs.
class CountingMagic : public MagicService {
public:
    int finishes = 0;
    void StopRunning() override {}
    void Resurrection(SolitaireBoard&) override {}
    engine::Routine LevelCompleted(SolitaireBoard& board) override {
        ++finishes;
        int pile = 0;
        for (NormalStack* stack : board.normal_stacks) {
            for (NormalPoker* poker : stack->current_pokers) {
                board.collect_stacks[pile]->AppendPoker(poker);
            }
            if (!stack->current_pokers.empty()) ++pile;
        }
        co_await engine::WaitForSeconds(0.2f);
    }
};

// Stands in for a finish that gives up: it moves nothing.
class GivingUpMagic : public MagicService {
public:
    void StopRunning() override {}
    void Resurrection(SolitaireBoard&) override {}
    engine::Routine LevelCompleted(SolitaireBoard&) override { co_return; }
};

}  // namespace

TEST(AutomaticFinish, RunsOnceAndNeedsTheMagicService) {
    BoardFixture f;
    f.StartAndSettle(NearlyWon());
    ASSERT_TRUE(f.board->visable_level_completed);
    // Without the magic the button is refused and the game goes on.
    f.board->LevelCompleted();
    EXPECT_TRUE(f.board->solitaire_playing);

    BoardFixture g;
    auto* magic = g.root->AddComponent<CountingMagic>();
    g.StartAndSettle(NearlyWon());
    g.board->LevelCompleted();
    g.board->LevelCompleted();  // a second tap
    g.Step(3.0f);
    EXPECT_EQ(magic->finishes, 1);
    EXPECT_EQ(g.events,
              (std::vector<std::string>{"ready(true)", "start", "completed", "result(won)"}));
    EXPECT_EQ(g.results.size(), 1u);
    EXPECT_FALSE(g.board->disable_system->Available()) << "input stays held to the end";
}

TEST(AutomaticFinish, AFinishThatGivesUpHandsTheGameBack) {
    BoardFixture f;
    f.root->AddComponent<GivingUpMagic>();
    f.StartAndSettle(NearlyWon());
    GameData::Get().gameType = GameType::Random_Game;
    f.board->LevelCompleted();
    f.Step(3.0f);
    // Cards are still on the table, so no win may be reported.
    EXPECT_TRUE(f.results.empty());
    EXPECT_TRUE(f.board->solitaire_playing);
    EXPECT_TRUE(f.board->disable_system->Available());
    EXPECT_EQ(GameData::Get().gameType, GameType::Random_Game);
    EXPECT_FALSE(GameData::Get().string_play_data.empty()) << "the game is saved again";
}

TEST(AutomaticFinish, PanelFollowsTheBoardThroughMoveAndUndo) {
    BoardFixture f;
    // Column 0: king..nine; column 1 a lone eight, column 2 a lone seven:
    // every column is one run, and stays one as they join.
    f.StartAndSettle(BoardFixture::Saved({BoardFixture::Run(13, 9), {8}, {7}}, {}, {}));
    EXPECT_TRUE(f.board->visable_level_completed);
    f.DragRun(1, 1, 0);
    f.Step(0.5f);
    EXPECT_TRUE(f.board->visable_level_completed);
    f.DragRun(2, 1, 0);  // seven onto eight: still one run
    f.Step(0.5f);
    EXPECT_TRUE(f.board->visable_level_completed);
    // A column with a face-down card is not offered until the card turns,
    // and an undo that turns it back withdraws the offer.
    BoardFixture g;
    g.StartAndSettle(BoardFixture::Saved({BoardFixture::Run(13, 9), {-30, 8}}, {}, {}));
    EXPECT_FALSE(g.board->visable_level_completed);
    g.DragRun(1, 1, 0);  // the eight leaves, the club turns face-up alone
    g.Step(0.5f);
    EXPECT_TRUE(g.board->visable_level_completed);
    g.board->step_buffer_system->Undo(*g.board);
    g.board->LevelCompletedByAllPokerOpen();
    EXPECT_FALSE(g.board->visable_level_completed) << "the undo broke the condition again";
}

TEST(DropCandidates, WithinACardWidthAcrossAndAHeightUpOrDown) {
    BoardFixture f;
    f.StartAndSettle(BoardFixture::Saved({{5}, {6}, {7}}, {20}, {}));
    NormalPoker* dragged = f.board->next_stack->current_pokers.front();
    const engine::Vec2 top0 =
        f.board->normal_stacks[0]->current_pokers.back()->GetObject()->Rect().WorldPosition();
    struct Case {
        engine::Vec2 offset;
        std::size_t count;
    };
    const Case cases[] = {
        {{-164, 0}, 1}, {{-165, 0}, 0},   {{0, 228}, 1},    {{0, 229}, 0},
        {{0, -228}, 1}, {{-164, 228}, 1}, {{-164, 229}, 0},
    };
    for (const Case& c : cases) {
        dragged->GetObject()->Rect().SetWorldPosition(top0 + c.offset);
        const auto found = f.board->GetNormalStacks(dragged);
        ASSERT_EQ(found.size(), c.count) << c.offset.x << "," << c.offset.y;
        if (c.count) {
            EXPECT_EQ(found[0], f.board->normal_stacks[0]);
        }
    }
    // Between columns 0 and 1, nearer 1: both qualify, nearest first.
    dragged->GetObject()->Rect().SetWorldPosition(top0 + engine::Vec2{100, 0});
    const auto both = f.board->GetNormalStacks(dragged);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], f.board->normal_stacks[1]);
    EXPECT_EQ(both[1], f.board->normal_stacks[0]);
}
