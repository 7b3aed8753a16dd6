// The play screen on the shipped portrait template with a manual clock: the
// set-up order, the button bar's gates, the magic flows, the notice, the
// size poll, the quit dialog, the goal panel, the hint's dimmer and both
// answers to a stuck end.
#include <string>
#include <vector>

#include "cardtable/board/collect_stack.h"
#include "cardtable/board/timing_system.h"
#include "cardtable/playaids/goal_system.h"
#include "cardtable/playaids/hint_system.h"
#include "cardtable/playaids/resurrection_system.h"
#include "cardtable/undo/step_buffer_system.h"
#include "framework/dialogs/message_scene.h"
#include "play_fixture.h"

namespace play_test {
namespace {

// A one-suit position holding a whole suit, where the 7 goes onto the 8,
// with three empty columns and a stock to deal.
SolitaireStart OneMove() {
    // The top cards are 7, 8, 3, 12, 4, 6 and 13, and columns 7 to 9 come out empty. Tests rely on
    // the places: the 8 lies alone in column 1 and the 6 alone in column 5, so moving either one
    // empties its column.
    return PlayFixture::Saved(
        {{-5, 7}, {8}, {-9, -10, 3}, {-11, -13, 12}, {-1, -2, 4}, {6}, {-12, 13}},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
}
// No move at all (no top card is one below another, no empty column) and an
// empty stock: the manual hint ends the game as stuck. The whole suit is there
// for a magic.
SolitaireStart Stuck() {
    // The top cards are 1, 1, 3, 3, 5, 5, 7, 7, 9 and 9. All are odd, so no two differ by one, and
    // the even ranks needed for a suit lie beneath. All ten columns must stay filled, since Saved
    // would turn a missing one into an empty column.
    return PlayFixture::Saved({{-2, 1},
                               {-4, 1},
                               {-6, 3},
                               {-8, 3},
                               {-10, 5},
                               {-11, 5},
                               {-12, 7},
                               {-13, 7},
                               {-12, 9},
                               {-13, 9}},
                              {});
}

class PlaySceneTest : public PlayFixture {
protected:
    // Counts cards over all foundations. Both positions here start with none collected, so 13
    // means exactly one whole suit.
    int Collected() const {
        int count = 0;
        for (CollectStack* stack : Board()->collect_stacks) {
            count += static_cast<int>(stack->current_pokers.size());
        }
        return count;
    }
    // With no magic stored: the magic button's popup, its video pressed.
    ResurrectionScene* PressVideoOnGetMagic() {
        // The store is emptied before the start so that the tap takes the popup's path. A test
        // that needs its own video answer must install show_reward_video before calling this,
        // because the press asks for it at once.
        GameData::Get().booster_magic = 0;
        StartAndSettle(OneMove());
        Click(PlayScene::kMagicButton);
        Run(0.4f);
        auto* popup = Must(Top<ResurrectionScene>(), "get-magic popup");
        Click(popup->GetObject(), ResurrectionScene::kVideoButton);
        return popup;
    }
};

// Checks the text function alone first, then the same values through the stored count and the
// label on the screen. A negative count reads as none.
TEST_F(PlaySceneTest, MagicLabelShowsPlusForNoneAndTheCountOtherwise) {
    struct Case {
        int stored;
        const char* label;
    };
    for (const Case c : {Case{-1, "+"}, Case{0, "+"}, Case{1, "1"}, Case{12, "12"}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(PlayScene::MagicLabelText(c.stored), c.label);
    }
    StartAndSettle(OneMove());
    GameData::Get().booster_magic = 12;
    // Needed because writing the stored count does not repaint the label; the earned video test
    // relies on that delay.
    scene_->UpdateBoosterMagic();
    EXPECT_EQ(TextAt(PlayScene::kMagicLabel), "12");
    GameData::Get().booster_magic = -1;
    scene_->UpdateBoosterMagic();
    EXPECT_EQ(TextAt(PlayScene::kMagicLabel), "+");
}

// A tutorial locks the three sheet buttons and hides the magic whatever the switch says, while the
// switch by itself hides only the magic. The hint stays usable in all four cases.
TEST_F(PlaySceneTest, ButtonsFollowTheTutorialAndTheMagicSwitch) {
    struct Case {
        bool tutorial;
        bool disable_magic;
        bool sheets_usable;  // settings, puzzle, pause
        bool magic_shown;
    };
    const std::vector<Case> cases = {
        {false, false, true, true},
        {false, true, true, false},
        {true, false, false, false},
        {true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tutorial ? "tutorial" : "game") +
                     (c.disable_magic ? ", magic off" : ""));
        // Each round opens a new screen, and the switch is set before the start so that the set-up
        // sees it.
        MySceneManager::DisposeAll();
        GameData::ResetForTests();
        GameData::Get().disable_magic = c.disable_magic;
        SolitaireStart record = OneMove();
        record.level_tutorial = c.tutorial;
        StartAndSettle(record);
        for (const char* path :
             {PlayScene::kSettingsButton, PlayScene::kPuzzleButton, PlayScene::kPauseButton}) {
            ASSERT_NE(ButtonAt(path), nullptr) << path;
            EXPECT_EQ(ButtonAt(path)->InteractableSelf(), c.sheets_usable) << path;
        }
        // Locked is not hidden: the settings button stays on the screen in a tutorial too.
        EXPECT_TRUE(Part(PlayScene::kSettingsButton)->ActiveSelf());
        EXPECT_EQ(Part(PlayScene::kMagicButton)->ActiveSelf(), c.magic_shown);
        EXPECT_TRUE(ButtonAt(PlayScene::kHintButton)->InteractableSelf());
    }
}

TEST_F(PlaySceneTest, UndoRunsOnlyThroughItsGateAndAlwaysStopsTheHintFirst) {
    struct Case {
        bool available;
        bool available_undo;
        bool available_drag;
        bool has_buffer;
        bool undoes;
    };
    // The first row passes everything. The second shows that a drag hold does not block an undo;
    // the next three each take away one real condition, and the last takes away all of them.
    const std::vector<Case> cases = {
        {true, true, true, true, true},   {true, true, false, true, true},
        {false, true, true, true, false}, {true, false, true, true, false},
        {true, true, true, false, false}, {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.available << c.available_undo << c.available_drag << c.has_buffer);
        MySceneManager::DisposeAll();
        Run(0.02f);
        StartAndSettle(OneMove());
        SolitaireBoard* board = Board();
        if (c.has_buffer) {
            DragRun(1, 1, 8);  // the 8 into an empty column: no card turns, no score
            Run(0.6f);
            ASSERT_TRUE(board->step_buffer_system->HasBuffer());
            EXPECT_TRUE(ButtonAt(PlayScene::kUndoButton)->InteractableSelf());
        } else {
            EXPECT_FALSE(ButtonAt(PlayScene::kUndoButton)->InteractableSelf());
        }
        // The board holds its helpers by a base type, so the test casts to reach the running flag.
        auto* hint = Must(dynamic_cast<HintSystem*>(board->hint_system), "hint");
        hint->StartHint(*board);
        ASSERT_TRUE(hint->hint_running);
        // Set after the drag, so the expected score does not depend on what the drag did: an undo
        // costs 5, and 12 becomes 7.
        board->score_system->SetScore(12);
        // Read after the drag too. An undo counts as one more move and does not take the old one
        // back.
        const int moves = board->moves_system->play_moves;
        if (!c.available) board->disable_system->Disable("test_hold");
        if (!c.available_undo) board->disable_system->DisableUndo(5);
        if (!c.available_drag) board->disable_system->DisableDrag(5);
        // No frame runs between the holds and the checks, so the results come from the click
        // alone. Click reaches the handler even when the button is locked, which lets the row
        // without a buffer test the gate itself.
        Click(PlayScene::kUndoButton);
        EXPECT_FALSE(hint->hint_running) << "the hint stops before the gate is asked";
        EXPECT_EQ(board->moves_system->play_moves, moves + (c.undoes ? 1 : 0));
        EXPECT_EQ(board->score_system->total_score, c.undoes ? 7 : 12);
        EXPECT_EQ(board->solitaire_start.undo_number, c.undoes ? 1 : 0);
        if (c.undoes) {
            EXPECT_EQ(board->normal_stacks[1]->current_pokers.size(), 1u) << "the 8 went back";
        }
        // Must use the name given to Disable. It also runs in the rows that never took the hold.
        board->disable_system->Release("test_hold");
    }
}

// With 3 points and a cost of 5 the plain result would be -2, so this covers the clamp at zero.
TEST_F(PlaySceneTest, UndoNeverTakesTheScoreBelowZero) {
    StartAndSettle(OneMove());
    DragRun(1, 1, 8);
    Run(0.6f);
    Board()->score_system->SetScore(3);
    Click(PlayScene::kUndoButton);
    EXPECT_EQ(Board()->score_system->total_score, 0);
}

TEST_F(PlaySceneTest, UndoWithAMoveLimitCountsAMoveAndTheRemainingLabelDrops) {
    SolitaireStart record = OneMove();
    record.string_goal = "1,1,0,30,4,0";  // 30 moves to empty 4 columns
    StartAndSettle(record);
    EXPECT_EQ(TextAt(std::string(GoalSystem::kGoalLayouts) + "/" + GoalSystem::kRemainLabel), "30");
    // The 7 goes onto the 8, but the 5 beneath stays in column 0. Three columns are empty as
    // before, so the goal of four is not reached and the count can go on.
    DragRun(0, 1, 1);
    Run(0.6f);
    const std::string remain =
        std::string(GoalSystem::kGoalLayouts) + "/" + GoalSystem::kRemainLabel;
    EXPECT_EQ(TextAt(remain), "29");
    Click(PlayScene::kUndoButton);
    // The move took 30 to 29 and the undo takes it to 28. The label changes within the click, as
    // no frame runs before this check.
    EXPECT_EQ(TextAt(remain), "28");
}

// The payment is checked before any frame runs, since the count and the label must change in the
// click itself. Only the collecting needs time, hence the wait before the suit is counted.
TEST_F(PlaySceneTest, AStoredMagicIsSpentAndCollectsASuitAtOnce) {
    GameData::Get().booster_magic = 2;
    StartAndSettle(OneMove());
    EXPECT_EQ(TextAt(PlayScene::kMagicLabel), "2");
    Click(PlayScene::kMagicButton);
    EXPECT_EQ(GameData::Get().booster_magic, 1);
    EXPECT_EQ(TextAt(PlayScene::kMagicLabel), "1");
    EXPECT_EQ(Top<ResurrectionScene>(), nullptr) << "no popup with a stored magic";
    Run(2.5f);
    EXPECT_EQ(Collected(), 13);
}

// Covers two refusals, a magic already running and a game that has ended. The count goes from 2 to
// 1 for the first tap and must stay there through both later ones.
TEST_F(PlaySceneTest, AMagicTapThatCannotStartKeepsTheStoredMagic) {
    GameData::Get().booster_magic = 2;
    StartAndSettle(OneMove());
    Click(PlayScene::kMagicButton);
    Run(0.1f);
    ASSERT_TRUE(Must(dynamic_cast<ResurrectionSystem*>(Board()->resurrection_system), "magic")
                    ->resurrection_running);
    Click(PlayScene::kMagicButton);  // while the first runs
    EXPECT_EQ(GameData::Get().booster_magic, 1);
    // Lets the first magic finish, so that the ended game is the only reason left for the next
    // refusal.
    Run(3.0f);
    Board()->solitaire_playing = false;  // the game has ended
    Click(PlayScene::kMagicButton);
    EXPECT_EQ(GameData::Get().booster_magic, 1);
    EXPECT_EQ(TextAt(PlayScene::kMagicLabel), "1");
}

TEST_F(PlaySceneTest, WithoutAMagicThePopupOffersOnlyTheVideo) {
    GameData::Get().booster_magic = 0;
    StartAndSettle(OneMove());
    EXPECT_EQ(TextAt(PlayScene::kMagicLabel), "+");
    Click(PlayScene::kMagicButton);
    // The popup is on top of the stack as soon as the click returns; no frame is needed.
    auto* popup = Must(Top<ResurrectionScene>(), "get-magic popup");
    EXPECT_FALSE(Child(popup->GetObject(), ResurrectionScene::kUseButton)->ActiveSelf());
    EXPECT_TRUE(Child(popup->GetObject(), ResurrectionScene::kVideoButton)->ActiveSelf());
}

TEST_F(PlaySceneTest, AnEarnedVideoCountsAMagicAtOnceAndShowsItWhenTheFlightLands) {
    std::function<void(bool)> pending;
    // Keeps the answer instead of giving it, so the test chooses the moment the video ends and can
    // look at the state right after it.
    PlayScene::seams().show_reward_video = [&](std::function<void(bool)> answer) {
        pending = std::move(answer);
    };
    PressVideoOnGetMagic();
    ASSERT_TRUE(pending);
    pending(true);
    EXPECT_EQ(GameData::Get().booster_magic, 1) << "counted at once";
    EXPECT_EQ(TextAt(PlayScene::kMagicLabel), "+") << "shown only when the flight lands";
    EXPECT_FALSE(scene_->GetGraphicRaycaster()) << "no touch reaches the screen in flight";
    // The steps add up: at 1.0 second the label still shows the plus, by 1.8 it shows the count,
    // and by 2.4 touches work again. A change to the flight's length has to keep within these
    // marks.
    Run(1.0f);
    EXPECT_EQ(TextAt(PlayScene::kMagicLabel), "+");
    Run(0.8f);
    EXPECT_EQ(TextAt(PlayScene::kMagicLabel), "1");
    Run(0.6f);
    EXPECT_TRUE(scene_->GetGraphicRaycaster());
    EXPECT_EQ(Collected(), 0) << "the magic is not used until the next tap";
}

TEST_F(PlaySceneTest, AnUnfinishedVideoLeavesThePopupOpen) {
    // Answers inside the press itself, so the popup has to cope with a reply that comes before its
    // own handler returns.
    PlayScene::seams().show_reward_video = [](std::function<void(bool)> answer) { answer(false); };
    ResurrectionScene* popup = PressVideoOnGetMagic();
    Run(0.5f);
    // Comparing the pointer shows that it is the same popup, not a second one opened in its place.
    EXPECT_EQ(Top<ResurrectionScene>(), popup);
    EXPECT_EQ(GameData::Get().booster_magic, 0);
}

TEST_F(PlaySceneTest, ResurrectionPopupAnswers) {
    enum class Press { Close, Cancel, Use, VideoEarned, VideoNotEarned };
    struct Case {
        const char* name;
        int stored;
        Press press;
        int answers;  // -1: none
        int stored_after;
        bool stays_open;
    };
    // Close and cancel both answer no and leave the store alone. Use pays with the stored magic, 1
    // to 0. An earned video answers yes with the store still at 0, unlike the get-magic popup,
    // which adds one. An unearned video gives no answer and keeps the popup.
    const std::vector<Case> cases = {
        {"close", 1, Press::Close, 0, 1, false},
        {"cancel", 0, Press::Cancel, 0, 0, false},
        {"use", 1, Press::Use, 1, 0, false},
        {"video earned", 0, Press::VideoEarned, 1, 0, false},
        {"video not earned", 0, Press::VideoNotEarned, -1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MySceneManager::DisposeAll();
        Run(0.02f);
        GameData::ResetForTests();
        GameData::Get().booster_magic = c.stored;
        StartAndSettle(OneMove());
        bool earn = c.press == Press::VideoEarned;
        PlayScene::seams().show_reward_video = [&earn](std::function<void(bool)> answer) {
            answer(earn);
        };
        // Opened directly from its template, so the popup is tested without a stuck game behind
        // it.
        auto* popup =
            Must(MySceneManager::GetDefault()->Popup<ResurrectionScene>(
                     ResurrectionScene::kResurrectionTemplate, nullptr, nullptr, nullptr, 0.8f),
                 "popup");
        std::vector<bool> answers;
        popup->StartResurrection(Board(), [&answers](bool granted) { answers.push_back(granted); });
        Run(0.3f);
        const char* path = c.press == Press::Close    ? ResurrectionScene::kCloseButton
                           : c.press == Press::Cancel ? ResurrectionScene::kCancelButton
                           : c.press == Press::Use    ? ResurrectionScene::kUseButton
                                                      : ResurrectionScene::kVideoButton;
        // Click would also press a hidden button, so its visibility is asserted first.
        ASSERT_TRUE(Child(popup->GetObject(), path)->ActiveSelf());
        Click(popup->GetObject(), path);
        // No frame runs between the two taps, so the popup's objects can still be found although
        // the first tap may have closed it.
        Click(popup->GetObject(), path);  // a second tap answers nothing
        Run(0.5f);
        if (c.answers < 0) {
            EXPECT_TRUE(answers.empty());
        } else {
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0], c.answers == 1);
        }
        EXPECT_EQ(GameData::Get().booster_magic, c.stored_after);
        EXPECT_EQ(Top<ResurrectionScene>() == popup, c.stays_open);
        if (c.press == Press::Use) {
            // The label follows the spending without the test calling for an update.
            EXPECT_EQ(TextAt(PlayScene::kMagicLabel), "+");
        }
    }
}

int Notices(engine::Object* root) {
    engine::Object* main = PlayFixture::Child(root, PlayScene::kMainCanvas);
    int count = 0;
    for (int i = 0; i < main->ChildCount(); ++i) {
        // Destroys are deferred to a later frame, so a notice already marked for removal still
        // hangs in the tree and must not be counted.
        if (main->Child(i)->Name() == "toast_mode_message_ui" && !main->Child(i)->IsDestroying()) {
            ++count;
        }
    }
    return count;
}

TEST_F(PlaySceneTest, ModeNoticeByGameTypeAndPlay) {
    struct Case {
        GameType type;
        bool playing;
        int notices;
    };
    // Only the daily and monthly types have a notice, and the last row shows that even a daily
    // game stays quiet once play is over.
    const std::vector<Case> cases = {
        {GameType::Daily_Challenges, true, 1},  {GameType::Monthly_Game, true, 1},
        {GameType::Random_Game, true, 0},       {GameType::None, true, 0},
        {GameType::Daily_Challenges, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.type) << " " << c.playing);
        MySceneManager::DisposeAll();
        Run(0.02f);
        GameData::ResetForTests();
        GameData::Get().gameType = c.type;
        StartAndSettle(OneMove());
        // The ready handler shows it once; let that one finish first.
        Run(6.0f);
        EXPECT_EQ(Notices(scene_->GetObject()), 0);
        // Set only after the start, because StartAndSettle waits for a game that is playing.
        Board()->solitaire_playing = c.playing;
        // Stands in for the player coming back to the app.
        scene_->application_resume.Invoke();
        Run(0.1f);
        EXPECT_EQ(Notices(scene_->GetObject()), c.notices);
        if (c.notices) {
            const std::string key = c.type == GameType::Daily_Challenges
                                        ? "play_daily_challenges_mode"
                                        : "play_monthly_mode";
            engine::Object* main = Part(PlayScene::kMainCanvas);
            // Compared through the localization key, so the test holds whatever language is
            // loaded.
            EXPECT_EQ(TextAt(main, "toast_mode_message_ui/label"),
                      Halcyra::Localization::LocalizationHelper::Get()->GetString(key));
        }
    }
}

TEST_F(PlaySceneTest, ADailyGameShowsItsNoticeAfterTheDealAndTwoReturnsGiveOne) {
    GameData::Get().gameType = GameType::Daily_Challenges;
    StartAndSettle(OneMove());
    EXPECT_EQ(Notices(scene_->GetObject()), 1) << "the ready handler shows it";
    Run(6.0f);
    ASSERT_EQ(Notices(scene_->GetObject()), 0);
    EXPECT_FALSE(scene_->showing);
    scene_->application_resume.Invoke();
    Run(1.0f);
    // One second after the first return its notice is still up, so this second one must be
    // dropped. The showing flag goes back to false at the end, which lets a later return show a
    // notice again.
    scene_->application_resume.Invoke();
    Run(0.1f);
    EXPECT_EQ(Notices(scene_->GetObject()), 1);
    Run(5.5f);
    EXPECT_EQ(Notices(scene_->GetObject()), 0);
    EXPECT_FALSE(scene_->showing);
}

TEST_F(PlaySceneTest, ASizeChangeReLaysOutOnceAndNotAfterTheEnd) {
    StartAndSettle(OneMove());
    std::vector<float> layouts;
    // Run adds to the clock after each frame, so the time noted here is that of the frame's start,
    // up to one step early.
    Board()->seams.update_layout_panels = [&] { layouts.push_back(clock); };
    // A second without any size change proves that the poll alone does not cause a layout.
    Run(1.0f);
    ASSERT_TRUE(layouts.empty());
    const float changed = clock;
    engine::Device::SetHeadlessWindowSize({600, 960});
    Run(2.0f);
    ASSERT_EQ(layouts.size(), 2u) << "one re-layout (it updates the panels twice)";
    // The bounds leave room for where the change falls between two polls. The extra 0.03 is one
    // and a half frames, which covers the early time stamp and rounding.
    EXPECT_GE(layouts[0] - changed, 0.15f - 0.03f);
    EXPECT_LE(layouts[0] - changed, 0.65f + 0.03f);
    layouts.clear();
    Board()->solitaire_playing = false;
    // A real change again, from 600 back to 540, so the silence comes from the ended game and not
    // from an equal size.
    engine::Device::SetHeadlessWindowSize({540, 960});
    Run(2.0f);
    EXPECT_TRUE(layouts.empty());
}

TEST_F(PlaySceneTest, QuitDialogCancelClosesItAndConfirmQuitsHalfASecondLater) {
    for (const bool sure : {false, true}) {
        SCOPED_TRACE(sure ? "confirm" : "cancel");
        MySceneManager::DisposeAll();
        Run(0.02f);
        // The fixture's counter lasts for the whole test, so each round starts it at zero.
        quits = 0;
        StartAndSettle(OneMove());
        ASSERT_TRUE(scene_->OnEscClick);
        engine::Input::InjectBackKey();
        Run(0.4f);
        auto* box = Must(Top<MessageScene>(), "quit dialog");
        EXPECT_EQ(TextAt(box->GetObject(), MessageScene::kTitleLabel),
                  Halcyra::Localization::LocalizationHelper::Get()->GetString("quit_game_title"));
        Click(box->GetObject(), sure ? MessageScene::kSureButton : MessageScene::kCloseButton);
        Run(0.4f);
        // 0.4 seconds after the press neither answer has quit. The next 0.2 passes the half
        // second, and only the confirmed round counts one. The quit seam merely counts, so the
        // screen is still there to check.
        EXPECT_EQ(quits, 0);
        Run(0.2f);
        EXPECT_EQ(quits, sure ? 1 : 0);
        EXPECT_EQ(MySceneManager::GetDefault()->GetTopScene(), scene_) << "only the dialog closed";
    }
}

TEST_F(PlaySceneTest, TheScreenShowsTwoFramesAfterTheBuildAndReadyComesAfterTheDeal) {
    // Start is used without settling, because the frames before the ready event are what this test
    // watches.
    Start(Deal(7));
    EXPECT_FALSE(scene_->OnEscClick) << "no back action while it sets up";
    bool shown_before_ready = false;
    for (int i = 0; i < 600 && events.empty(); ++i) {
        Run(0.02f);
        // PlayReady turns true before the event is logged. Finding a frame with the first but not
        // the second shows that the deal runs on a visible screen.
        if (scene_->PlayReady() && events.empty()) shown_before_ready = true;
    }
    EXPECT_TRUE(shown_before_ready) << "the deal plays on the shown screen";
    // Compares the whole log, so any event raised before ready fails too.
    ASSERT_EQ(events, std::vector<std::string>{"ready"});
    EXPECT_TRUE(scene_->OnEscClick);
    // The panels went to their shown places.
    Run(0.6f);
    engine::Object* bar = Part(PlayScene::kButtons);
    EXPECT_EQ(bar->Rect().anchored_position.y, 0.0f);
    DragRun(0, 1, 1);  // any first action, legal or not, may start the clock
    // Called directly, since with this deal the drag above may not be a legal move.
    Board()->PlayerStart();
    EXPECT_EQ(events.back(), "start");
}

// The stuck position is used because one hint raises a result at once. With nobody to answer it,
// the board stays on hold.
TEST_F(PlaySceneTest, NullCallbacksAreSkipped) {
    StartAndSettle(Stuck(), false);
    ASSERT_TRUE(Ready());
    Click(PlayScene::kHintButton);
    Run(0.5f);
    EXPECT_TRUE(Board()->result_hold) << "the stuck result was raised to nobody";
}

TEST_F(PlaySceneTest, GoalLinesFillThePanel) {
    struct Case {
        const char* line;
        bool panel;
        const char* text;  // English
        bool remain_box;
        const char* remain;
    };
    // Read across the rows, the third field is the seconds, the fourth the moves, the fifth the
    // columns to empty and the sixth the suits to complete. A time limit is shown as minutes, 120
    // becoming 02:00, and a move limit as a plain number. Without a limit the remaining box is
    // hidden.
    const std::vector<Case> cases = {
        {"", false, "", false, ""},
        {"1,1,0,40,3,0", true, "Empty 3 columns within 40 moves", true, "40"},
        {"1,1,120,0,0,2", true, "Complete 2 suits within 120 seconds", true, "02:00"},
        {"1,1,0,0,2,0", true, "Empty 2 columns", false, ""},
        {"1,1,0,25,0,0", true, "Win within 25 moves", true, "25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        MySceneManager::DisposeAll();
        Run(0.02f);
        SolitaireStart record = OneMove();
        record.string_goal = c.line;
        StartAndSettle(record);
        engine::Object* goal = Part(GoalSystem::kGoalLayouts);
        engine::Object* title = Part(GoalSystem::kTitleLayouts);
        EXPECT_EQ(goal->ActiveSelf(), c.panel);
        // The goal panel and the title share the place, so exactly one of them is active.
        EXPECT_EQ(title->ActiveSelf(), !c.panel);
        if (!c.panel) continue;
        EXPECT_EQ(TextAt(goal, GoalSystem::kGoalLabel), c.text);
        EXPECT_FALSE(Child(goal, GoalSystem::kLight)->ActiveSelf());
        EXPECT_EQ(Child(goal, GoalSystem::kRemainBackground)->ActiveSelf(), c.remain_box);
        if (c.remain_box) {
            EXPECT_EQ(TextAt(goal, GoalSystem::kRemainLabel), c.remain);
        }
    }
}

TEST_F(PlaySceneTest, AReachedGoalSweepsTheLightAcrossThePanelThenWins) {
    SolitaireStart record = OneMove();
    record.string_goal = "1,1,0,0,4,0";  // four empty columns; three are empty already
    StartAndSettle(record);
    engine::Object* light = Child(Part(GoalSystem::kGoalLayouts), GoalSystem::kLight);
    EXPECT_FALSE(light->ActiveSelf());
    // The 6 was alone in column 5, so with columns 7, 8 and 9 that makes four empty ones and the
    // goal is met.
    DragRun(5, 1, 0);  // the 6 onto the 7 empties a fourth column
    Run(0.5f);
    EXPECT_TRUE(light->ActiveSelf());
    EXPECT_FALSE(scene_->GetGraphicRaycaster()) << "no touch while the goal sequence runs";
    // Two positions a second apart prove that the light moves to the right. After 1.5 seconds the
    // win must not be logged yet; after 2.5 it must be, with touches back on.
    const float early = light->Rect().anchored_position.x;
    Run(1.0f);
    EXPECT_GT(light->Rect().anchored_position.x, early);
    EXPECT_TRUE(std::find(events.begin(), events.end(), "won") == events.end());
    Run(1.0f);
    EXPECT_EQ(events.back(), "won");
    EXPECT_TRUE(scene_->GetGraphicRaycaster());
}

TEST_F(PlaySceneTest, TheDimmerShowsOnlyDuringAHintAndATapOnTheGhostStopsIt) {
    StartAndSettle(OneMove());
    auto* hint = Must(dynamic_cast<HintSystem*>(Board()->hint_system), "hint");
    engine::Object* dimmer = Must(hint->BackgroundButton(), "dimmer");
    ASSERT_NE(dimmer, nullptr);
    EXPECT_FALSE(dimmer->ActiveSelf());
    Click(PlayScene::kHintButton);
    Run(0.4f);
    ASSERT_TRUE(hint->hint_running);
    EXPECT_TRUE(dimmer->ActiveSelf());
    engine::Object* ghost = Must(hint->HintObject(), "ghost");
    // Passing true includes inactive children. If one of these graphics took raycasts, the ghost
    // would catch the tap itself and it would not reach the dimmer.
    for (engine::Graphic* graphic : ghost->GetComponentsInChildren<engine::Graphic>(true)) {
        EXPECT_FALSE(graphic->raycast_target) << graphic->GetObject()->Name();
    }
    // Needs the real pointer path, since Click would skip the raycast under test. The ghost is
    // gone afterwards, so its pointer must not be used again.
    Tap(ghost->Rect().WorldPosition());
    EXPECT_FALSE(hint->hint_running);
    EXPECT_EQ(hint->HintObject(), nullptr);
    EXPECT_FALSE(dimmer->ActiveSelf());
    // A hint that runs to its end hides the dimmer too.
    Click(PlayScene::kHintButton);
    Run(3.0f);
    EXPECT_FALSE(hint->hint_running);
    EXPECT_FALSE(dimmer->ActiveSelf());
}

TEST_F(PlaySceneTest, AStuckEndHoldsTheBoardUntilTheOfferIsAnswered) {
    for (const bool granted : {true, false}) {
        SCOPED_TRACE(granted ? "magic granted" : "offer closed");
        MySceneManager::DisposeAll();
        Run(0.02f);
        GameData::ResetForTests();
        // The granted round needs a stored magic to spend; the other closes the popup with none.
        GameData::Get().booster_magic = granted ? 1 : 0;
        // The log is kept between rounds, and the counts of "stuck" below depend on an empty
        // start.
        events.clear();
        StartAndSettle(Stuck());
        Click(PlayScene::kHintButton);
        Run(0.3f);
        ASSERT_EQ(events.back(), "stuck");
        SolitaireBoard* board = Board();
        // Being stuck does not end the game. It is still playing, only locked, so that a granted
        // magic can carry on from here.
        EXPECT_TRUE(board->solitaire_playing);
        EXPECT_FALSE(board->disable_system->Available()) << "no input behind the offer";
        auto* popup =
            Must(MySceneManager::GetDefault()->Popup<ResurrectionScene>(
                     ResurrectionScene::kResurrectionTemplate, nullptr, nullptr, nullptr, 0.8f),
                 "popup");
        // A yes has to start the magic on the board here. A no does nothing in this callback, and
        // yet the hold must be gone after the popup has closed.
        popup->StartResurrection(board, [board](bool yes) {
            if (yes) board->Resurrection();
        });
        Run(0.3f);
        // Behind the popup: neither a second stuck hint nor a goal raises anything.
        board->LevelFaild(false);
        // Still one, because a board on hold raises no second result.
        EXPECT_EQ(std::count(events.begin(), events.end(), "stuck"), 1);
        Click(popup->GetObject(),
              granted ? ResurrectionScene::kUseButton : ResurrectionScene::kCloseButton);
        // Long enough for the granted magic to collect its suit; the closed offer leaves the
        // foundations empty.
        Run(3.0f);
        EXPECT_FALSE(board->result_hold);
        EXPECT_TRUE(board->disable_system->Available());
        EXPECT_EQ(Collected(), granted ? 13 : 0);
        if (!granted) {
            // The board is given back; the next stuck hint is one new result.
            Click(PlayScene::kHintButton);
            Run(0.3f);
            // A second entry shows that the hold was really lifted: the same position can report
            // being stuck once more.
            EXPECT_EQ(std::count(events.begin(), events.end(), "stuck"), 2);
        }
    }
}

}  // namespace
}  // namespace play_test
