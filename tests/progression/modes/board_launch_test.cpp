// The modes on the interim board screen: real boards played through their
// tap entry points. The tutorial is won by its kept tap sequence; a random
// game won the same way sends its two telemetry rows to the local table
// store; a replay sends no second start row; a stuck game gets the
// resurrection offer. Frames are saved as PNGs for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "board_play_launcher.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/poker_art.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/playaids/hint_system.h"
#include "engine/web/web_client.h"
#include "framework/assets/sprite_helper.h"
#include "modes_fixture.h"
#include "screens/dialogs/dialog_components.h"
#include "screens/layout/layout_components.h"
#include "services/backend/azure_storage_helper.h"
#include "services/backend/local_table_store.h"

namespace {

using modes_test::ModesFixture;

// One step of a kept play. When deal is true the column is ignored; otherwise column is a
// zero-based index into the board's normal_stacks.
struct Tap {
    bool deal = false;
    int column = 0;
};

// The kept winning play of the tutorial deal.
std::vector<Tap> TutorialTaps() {
    // An unreadable file comes back from ReadFile as empty text and so yields no taps; the
    // tutorial test's check for 85 taps catches that before anything is played.
    std::istringstream lines(
        modes_test::ReadFile(modes_test::kSource / "content/tutorial/play_tutorial_taps.txt"));
    std::vector<Tap> taps;
    std::string line;
    while (std::getline(lines, line)) {
        // Everything from '#' on is a remark. Without one, find gives npos and substr keeps the
        // whole line, so "tap 3 # king" becomes "tap 3 " and a line that is only a remark becomes
        // empty and is skipped below.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        if (word == "deal") {
            taps.push_back({true, 0});
        } else if (word == "tap") {
            Tap tap;
            words >> tap.column;
            taps.push_back(tap);
        } else {
            // This marks the test as failed but keeps reading, so one run reports every unknown
            // line.
            ADD_FAILURE() << "unknown action: " << line;
        }
    }
    return taps;
}

// Fixture that puts a real board behind MySpiderHelper through a BoardPlayLauncher and drives it
// with simulated frames. Its helpers use ASSERT macros, which leave only the helper itself, so a
// test has to ask HasFatalFailure() before it relies on what a helper did.
class BoardModes : public ModesFixture {
protected:
    void SetUp() override {
        // The base goes first because it resets MySpiderHelper and creates the app; the launcher
        // set below has to come after that reset.
        ModesFixture::SetUp();
        RegisterScreenDialogComponents();
        RegisterLayoutComponents();
        for (const char* bundle :
             {"local.assetbundle", "common.assetbundle", "poker_fronts_001.assetbundle",
              "poker_backgrounds_1.assetbundle", "play_backgrounds_1.assetbundle"}) {
            ASSERT_NE(engine::Bundles().LoadFromFile(modes_test::kShipped / bundle), nullptr)
                << bundle;
        }
        // Runs after the loop because it takes the card art from the bundles that are loaded by
        // then.
        PokerArt::UseLoadedBundles();
        launcher_ = std::make_shared<BoardPlayLauncher>();
        MySpiderHelper::SetPlayLauncher(launcher_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The base disposes the scenes and unloads the bundles first. The card art and the sprite
        // helper are emptied after that, so the next test starts without sprites from this one's
        // bundles.
        ModesFixture::TearDown();
        PokerArt::Current() = PokerArt();
        Halcyra::Helpers::SpriteHelper::Clear();
        for (const std::string& path : shots_) std::printf("screenshot: %s\n", path.c_str());
    }

    // Fetched anew on each call, since a replay or a next deal puts another board in place. Don't
    // keep the pointer across frames; the tests hold an engine::Handle for that.
    SolitaireBoard* Board() { return launcher_->Board(); }
    // Until the board takes input again (deal, move, collection finished).
    void Settle() {
        // Each pass runs one frame of 0.05 s, so the limit is 500 frames, or 25 simulated seconds.
        // A missing board counts as not settled, which covers the time between two screens.
        for (int i = 0; i < 500; ++i) {
            SolitaireBoard* board = Board();
            // A won game takes no input any more; that is settled too.
            const bool over = board && board->solitaire_start_playing && !board->solitaire_playing;
            if (over || (board && board->Available() && board->disable_system->Available() &&
                         !board->CollectionRunning())) {
                return;
            }
            Run(0.05f, 0.05f);
        }
        ADD_FAILURE() << "the board did not settle";
    }
    // One action through the board's own entry points: a tap on a column's
    // top card, or on the stock.
    void Play(const Tap& tap) {
        SolitaireBoard* board = Board();
        ASSERT_NE(board, nullptr);
        // The count is taken before the action and compared right after it, before any frame runs.
        // A tap that moves nothing therefore fails at that tap and not many steps later.
        const int moves = board->moves_system->play_moves;
        if (tap.deal) {
            ASSERT_TRUE(board->next_stack->DealRow());
        } else {
            NormalStack* column = board->normal_stacks[tap.column];
            ASSERT_FALSE(column->current_pokers.empty()) << tap.column;
            column->TapPoker(column->current_pokers.back());
        }
        ASSERT_EQ(board->moves_system->play_moves, moves + 1)
            << (tap.deal ? std::string("deal") : "tap " + std::to_string(tap.column));
        // Seven frames of 0.05 s let the move get under way before Settle() looks at whether the
        // board is free.
        Run(0.35f, 0.05f);
        Settle();
    }
    void PlayAll(const std::vector<Tap>& taps) {
        for (const Tap& tap : taps) {
            Play(tap);
            // A failed ASSERT in Play() returns from Play() only. Without this check the remaining
            // taps would go on against a board that has left the kept sequence.
            if (HasFatalFailure()) return;
        }
    }
    void Shot(const std::string& name) {
        // One frame of a millisecond draws the current state while hardly moving any animation on.
        app_->RunFrame(0.001f);
        const std::string path = (dir_ / name).string();
        ASSERT_TRUE(ui_->GetRenderer().SavePng(path)) << name;
        shots_.push_back(path);
    }
    // The tutorial's deal as a random game with its replay snapshot.
    static SolitaireStart TutorialDealAsRandomGame() {
        auto record = MySpiderHelper::TutorialFromText(modes_test::ReadFile(
            modes_test::kSource / "content/bundles/config.assetbundle/assets/builds/config" /
            MySpiderHelper::kTutorialFile));
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. With no record
        // the test is marked failed and goes on with an empty start.
        EXPECT_TRUE(record.has_value());
        SolitaireStart game = record.value_or(SolitaireStart());
        game.RecordWithReplayStart();
        return game;
    }
    std::size_t Count(const std::string& event) const {
        // Names must match exactly. Hook marks are logged in square brackets, so counting
        // "level_start" never picks up a hook's mark.
        const auto log = Log();
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), event));
    }

    std::shared_ptr<BoardPlayLauncher> launcher_;
    const std::filesystem::path dir_ =
        std::filesystem::path(VELMORA_BINARY_DIR) / "screenshots" / "modes";
    std::vector<std::string> shots_;
};

TEST_F(BoardModes, TheTutorialIsWonByItsKeptTaps) {
    WireHooks();
    MySpiderHelper::PlaySolitaireTutorial(true);
    Settle();
    ASSERT_TRUE(Board()->solitaire_start.level_tutorial);
    // The handle lets the test ask later whether this board is gone; a raw pointer could not be
    // tested once the board is destroyed.
    const engine::Handle<SolitaireBoard> tutorial = Board()->GetHandle<SolitaireBoard>();
    const std::vector<Tap> taps = TutorialTaps();
    ASSERT_EQ(taps.size(), 85u);
    PlayAll(taps);
    ASSERT_FALSE(HasFatalFailure());
    // Eighty frames, enough for the winning end to play out and the completed box to open by
    // itself.
    Run(4.0f, 0.05f);

    EXPECT_EQ(Count("completed_tutorial"), 1u);
    EXPECT_EQ(sounds_->played, std::vector<std::string>{"victory.ogg"});
    ASSERT_NE(dynamic_cast<MessageScene*>(TopScene()), nullptr);
    EXPECT_TRUE(TutorialLocked());
    Run(0.5f, 0.05f);
    Shot("tutorial_completed_box.png");

    ASSERT_TRUE(PressOnTop(MessageScene::kSureButton));
    Run(1.0f, 0.05f);
    // The orientation lock must last until the box is confirmed: it is still held with the box
    // open above, and released here once the first random game has taken the tutorial's place.
    EXPECT_FALSE(TutorialLocked());
    EXPECT_EQ(tutorial.Get(), nullptr);
    ASSERT_NE(Board(), nullptr);
    EXPECT_FALSE(Board()->solitaire_start.level_tutorial);
    EXPECT_EQ(GameData::Get().gameType, GameType::Random_Game);
    EXPECT_TRUE(uploads_.empty());
}

TEST_F(BoardModes, AWonGameSendsBothRowsToTheTableStoreAndDealsAgain) {
    velmora_test::LocalTableStore store;
    ASSERT_TRUE(store.Started());
    engine::WebClient& client = engine::WebClient::Shared();
    engine::WebClientOptions loopback;
    // The local table store is reached over plain HTTP on this machine, which the client has to be
    // told to allow.
    loopback.allow_loopback_http = true;
    client.SetOptions(loopback);
    Ondrel::AzureStorageHelper::SetBackendBaseUrl(store.BaseUrl());
    platform_->remote["level_upload"] = "1";
    std::vector<std::string> sent;
    // This test skips WireHooks() and sets only this hook: a copy of each row is kept in sent, and
    // the same rows then go through the real upload code.
    MySpiderHelper::hooks().upload_rows = [&sent](std::string_view table,
                                                  const std::vector<std::string>& rows) {
        sent.insert(sent.end(), rows.begin(), rows.end());
        Ondrel::AzureStorageHelper::UploadToAzure(table, rows, nullptr);
    };

    const SolitaireStart game = TutorialDealAsRandomGame();
    MySpiderHelper::PlayNormalSoltaireLevel(game);
    Settle();
    Shot("random_1_dealt.png");
    const std::vector<Tap> taps = TutorialTaps();
    // The first tap is played apart from the rest, so that exactly one row, the start row, can be
    // seen before the win adds the second.
    Play(taps.front());
    ASSERT_EQ(sent.size(), 1u);
    PlayAll({taps.begin() + 1, taps.end()});
    ASSERT_FALSE(HasFatalFailure());
    Run(6.0f, 0.05f);

    ASSERT_EQ(sent.size(), 2u);
    auto* completed = dynamic_cast<LevelCompletedScene*>(TopScene());
    ASSERT_NE(completed, nullptr);
    Run(3.0f, 0.05f);
    Shot("random_2_level_completed.png");

    ASSERT_TRUE(velmora_test::PollUntil(client, [&] { return store.Payloads().size() == 2; }));
    EXPECT_EQ(store.Tables(), (std::vector<std::string>{"VelmoraLevels", "VelmoraLevels"}));
    // Nothing waits for an upload, so the two may arrive in either order.
    std::vector<std::string> arrived = store.Payloads();
    // Each row is posted on its own as a JSON array with one element, hence the brackets around
    // the recorded text. Both lists are sorted before they are compared.
    std::vector<std::string> posted = {"[" + sent[0] + "]", "[" + sent[1] + "]"};
    std::sort(arrived.begin(), arrived.end());
    std::sort(posted.begin(), posted.end());
    EXPECT_EQ(arrived, posted);
    // ordered_json keeps the keys as they stand in the text, so the checks below cover the order
    // of the columns too; the plain json type would sort them.
    const auto start = nlohmann::ordered_json::parse(sent[0]);
    const auto win = nlohmann::ordered_json::parse(sent[1]);
    std::vector<std::string> start_keys, win_keys;
    for (const auto& item : start.items()) start_keys.push_back(item.key());
    for (const auto& item : win.items()) win_keys.push_back(item.key());
    EXPECT_EQ(start_keys,
              (std::vector<std::string>{"PartitionKey", "RowKey", "play_level", "suit_number"}));
    EXPECT_EQ(win_keys,
              (std::vector<std::string>{"PartitionKey", "RowKey", "play_level", "hint_number",
                                        "magic_number", "suit_number", "undo_number", "play_second",
                                        "play_moves", "play_score", "level_completed"}));
    // One move for each kept action: the first tap plus the 84 that PlayAll() ran.
    EXPECT_EQ(win["play_moves"], 85);
    EXPECT_EQ(win["level_completed"], true);
    EXPECT_EQ(win["suit_number"], 1);
    EXPECT_EQ(win["play_level"], start["play_level"]);
    const std::string deck = start["play_level"];
    // 103 commas separate 104 cards, two packs of 52.
    EXPECT_EQ(std::count(deck.begin(), deck.end(), ','), 103);

    const int play_number = GameData::Get().play_number;
    // On this screen the button is expected to lead on to a fresh random game, so play_number has
    // to rise by exactly one.
    ASSERT_TRUE(PressOnTop("main_canvas/root/quit_game_button"));
    Run(2.0f, 0.05f);
    Settle();
    EXPECT_EQ(dynamic_cast<LevelCompletedScene*>(TopScene()), nullptr);
    EXPECT_EQ(GameData::Get().play_number, play_number + 1);
    EXPECT_EQ(GameData::Get().gameType, GameType::Random_Game);
    Shot("random_3_next_deal.png");

    // The client is shared by the whole process and the backend address is not kept in the
    // fixture, so both are put back by hand.
    client.SetOptions({});
    Ondrel::AzureStorageHelper::SetBackendBaseUrl("");
}

TEST_F(BoardModes, AReplayOfAStartedGameStartsNothingAgain) {
    WireHooks();
    platform_->remote["level_upload"] = "1";
    MySpiderHelper::PlayNormalSoltaireLevel(TutorialDealAsRandomGame());
    Settle();
    Play({false, 1});
    ASSERT_EQ(uploads_.size(), 1u);
    EXPECT_EQ(Count("level_start"), 1u);
    const int play_number = GameData::Get().play_number;
    // A copy, because the board it comes from is replaced by the replay.
    const std::vector<int> deck = Board()->solitaire_start.random_pokers;

    launcher_->Replay();
    Settle();
    EXPECT_EQ(Board()->moves_system->play_moves, 0);
    EXPECT_EQ(Board()->solitaire_start.random_pokers, deck);
    // Moves in the replay must add nothing: the upload count, both start events and play_number
    // stay as they were after the first run.
    Play({false, 1});
    Play({false, 2});
    EXPECT_EQ(uploads_.size(), 1u);
    EXPECT_EQ(Count("level_start"), 1u);
    EXPECT_EQ(Count("start_suit"), 1u);
    EXPECT_EQ(GameData::Get().play_number, play_number);
}

TEST_F(BoardModes, AStuckGameOffersTheMagic) {
    // Both answers run in one test without a TearDown between them; the second launch replaces the
    // first one's screen.
    for (const bool granted : {true, false}) {
        SCOPED_TRACE(granted ? "granted" : "declined");
        // Ten lone spades no card can go onto, and an empty stock.
        SolitaireStart stuck;
        stuck.suit_number = 1;
        stuck.reverse_clone_data = true;
        // All ranks are odd, so no two differ by one and no card finds a card one rank higher to
        // go onto. The 9s, for example, would need a 10.
        stuck.normal_pokers = {{13}, {11}, {9}, {7}, {5}, {3}, {1}, {13}, {11}, {9}};
        MySpiderHelper::PlayNormalSoltaireLevel(stuck);
        Settle();
        const engine::Handle<SolitaireBoard> board = Board()->GetHandle<SolitaireBoard>();
        auto* hints = dynamic_cast<HintSystem*>(Board()->hint_system);
        ASSERT_NE(hints, nullptr);
        // Asking for a hint is what brings up the offer: with no move to show, the hint system
        // turns to the resurrection.
        hints->StartHint(*Board());
        Run(1.5f, 0.05f);
        auto* offer = dynamic_cast<MessageScene*>(TopScene());
        ASSERT_NE(offer, nullptr);
        if (granted) Shot("resurrection_offer.png");

        ASSERT_TRUE(PressOnTop(granted ? MessageScene::kSureButton : MessageScene::kCloseButton));
        Run(1.0f, 0.05f);
        // The offer may close only itself. The same board has to be alive and back on top, with
        // magic_number at 1 after a yes and 0 after a no.
        ASSERT_NE(board.Get(), nullptr);
        EXPECT_EQ(board.Get()->solitaire_start.magic_number, granted ? 1 : 0);
        EXPECT_EQ(dynamic_cast<MessageScene*>(TopScene()), nullptr);
        EXPECT_EQ(TopScene(), board.Get()->PlayScene());
    }
}

}  // namespace
