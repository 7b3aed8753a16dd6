// The random and tutorial modes against a fake play screen: which game each
// entry launches, the order of events and calls around a new deal, its start
// and its win, the post-game chain in the popup queue, the replay, the
// tutorial's end, and the telemetry rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cardtable/levels/solution_helper.h"
#include "engine/device/device.h"
#include "framework/core/my_system_helper.h"
#include "modes_fixture.h"

namespace {

using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;
using modes_test::ModesFixture;

// One recorded call of StartPlay. The tests play the part of the play screen: they read the record
// the mode handed over and invoke the callbacks themselves, at the moment a real game would. The
// scene is kept as a handle and looked up with Get() when a test needs it.
struct Launch {
    SolitaireStart record;
    SpiderPlayLauncher::Call ready, start, replay;
    SpiderPlayLauncher::GameCall game;
    engine::Handle<BaseScene> scene;
};

// Opens a bare scene on the default stack per game and keeps the callbacks.
class FakeLauncher : public SpiderPlayLauncher {
public:
    // The fixture's log function is passed in so that the launch lands in the same log as the
    // events and hook calls, which lets a test compare their order. Calls show up there in square
    // brackets, platform events without them.
    explicit FakeLauncher(std::function<void(const std::string&)> mark) : mark_(std::move(mark)) {}
    std::vector<Launch> launches;

    // Marks the call before it creates the scene, then pushes a plain BaseScene onto the default
    // stack, so that TopScene() and the popup queue have a real screen to work with. The callbacks
    // are moved into the new launch and run only when a test calls them.
    BaseScene* StartPlay(SolitaireStart record, Call ready, Call start, Call replay,
                         GameCall game) override {
        mark_("PlayScene.StartPlay");
        engine::Object* object = engine::Object::Create("play_scene");
        auto* scene = MySceneManager::GetDefault()->Navigation<BaseScene>(
            object, nullptr, nullptr, MySceneManager::kGrayColor);
        launches.push_back({std::move(record), std::move(ready), std::move(start),
                            std::move(replay), std::move(game), scene->GetHandle<BaseScene>()});
        return scene;
    }
    // Refuses without calling the Answer, so no test here can go on through a resurrection.
    bool StartResurrection(SolitaireBoard*, Answer) override { return false; }

private:
    std::function<void(const std::string&)> mark_;
};

class ModesTest : public ModesFixture {
protected:
    // The base fixture comes first, because the launcher logs through its Mark. The level list and
    // its switch are static and outlive a test, so their values are saved here, before
    // FixedFirstLevel can change them.
    void SetUp() override {
        ModesFixture::SetUp();
        launcher_ = std::make_shared<FakeLauncher>([this](const std::string& n) { Mark(n); });
        MySpiderHelper::SetPlayLauncher(launcher_);
        saved_levels_ = SolutionHelper::play_levels;
        saved_fixed_ = SolutionHelper::play_level_fixed;
    }
    // Puts the static level settings back before the base fixture is taken down, so that a fixed
    // level 1 doesn't leak into the next test.
    void TearDown() override {
        SolutionHelper::play_levels = saved_levels_;
        SolutionHelper::play_level_fixed = saved_fixed_;
        ModesFixture::TearDown();
    }
    // The next new deal is the fixed level 1 (a vip level).
    static void FixedFirstLevel() {
        // Builds one level line, "1,2,...,104", with a comma before each number but the first. The
        // list counts cards from 1, while the decks made by hand further down run from 0 to 103.
        // With play_number at 0 the next deal takes this single entry.
        std::string line;
        for (int v = 1; v <= 104; ++v) line += (v > 1 ? "," : "") + std::to_string(v);
        SolutionHelper::play_levels = {line};
        SolutionHelper::play_level_fixed = true;
        GameData::Get().play_number = 0;
    }
    // A won one-suit game. The defaults are arbitrary but distinct, so a test that only needs a
    // win can call it without arguments.
    static SolitaireResult Won(int seconds = 185, int moves = 120, int score = 4800) {
        SolitaireResult result;
        result.level_completed = true;
        result.suit_number = 1;
        result.play_second = seconds;
        result.play_moves = moves;
        result.play_score = score;
        return result;
    }
    // The newest launch. At least one game must have been launched, since back() on an empty
    // vector is undefined. After a replay or a next deal it names the new game, no longer the one
    // that was finished.
    Launch& Last() { return launcher_->launches.back(); }

    std::shared_ptr<FakeLauncher> launcher_;
    std::vector<std::string> saved_levels_;
    bool saved_fixed_ = false;
};

// --- the first game of a new player ---------------------------------------------

TEST_F(ModesTest, TutorialStyleChoosesTheFirstGame) {
    // The tutorial and its pages are separate expectations: "tutorial_skip" still deals the
    // tutorial game but opens no pages over it.
    struct Case {
        const char* style;  // null: no remote value
        std::int64_t event_value;
        bool tutorial;
        bool pages;
    };
    // An empty, an unknown and a missing value all behave like "tutorial_normal" and report 0, so
    // a bad remote value still gives a new player the full tutorial.
    const std::vector<Case> cases = {
        {"tutorial_normal", 0, true, true}, {"tutorial_skip", 1, true, false},
        {"play_level", 2, false, false},    {"", 0, true, true},
        {"something_else", 0, true, true},  {nullptr, 0, true, true},
    };
    for (const Case& c : cases) {
        // The null style needs a text of its own here, because a trace can't be built from a null
        // string.
        SCOPED_TRACE(c.style ? c.style : "(none)");
        launcher_->launches.clear();
        ClearLog();
        WireHooks();
        // The value of the previous round is removed first. Otherwise the null case would run with
        // "something_else" still set and would not test a missing value.
        platform_->remote.erase("tutorial_style");
        if (c.style) platform_->remote["tutorial_style"] = c.style;
        // Set anew in each round, because the "play_level" case turns it off and the later cases
        // expect it to be still on.
        GameData::Get().return_player = true;
        // The two tutorial cases before "play_level" end with the orientation lock taken, and
        // "play_level" expects it to be free, so the lock is given back before each round.
        OrientationHelper::OrientationRecover(OrientationHelper::kPlayTutorial);

        MySpiderHelper::PlaySolitaireWithInstall();

        const RecordedEvent* style = platform_->Last("tutorial_style");
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->Int("value"), c.event_value);
        ASSERT_EQ(launcher_->launches.size(), 1u);
        EXPECT_EQ(Last().record.level_tutorial, c.tutorial);
        EXPECT_EQ(GameData::Get().gameType,
                  c.tutorial ? GameType::Tutorial_Game : GameType::Random_Game);
        EXPECT_EQ(TutorialLocked(), c.tutorial);
        // Only "play_level" gives up the tutorial and with it the new player.
        EXPECT_EQ(GameData::Get().return_player, c.tutorial);
        const auto log = Log();
        EXPECT_EQ(std::count(log.begin(), log.end(), "play_tutorial"), c.tutorial ? 1 : 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), "play_spider"), c.tutorial ? 0 : 1);

        ClearLog();
        // A mode may leave ready empty, and calling an empty std::function throws. Without pages
        // the log must stay empty whether or not there is a callback.
        if (Last().ready) Last().ready();
        const auto ready_log = Log();
        const std::vector<std::string> with_pages = {"tutorial_start",
                                                     "[TutorialScene.StartTutorial]"};
        EXPECT_EQ(ready_log, c.pages ? with_pages : std::vector<std::string>());
        if (c.pages) {
            ASSERT_TRUE(tutorial_close_);
            tutorial_close_();
            EXPECT_EQ(Log().back(), "tutorial_close");
        }
        // Dropped so that the next case with pages must supply its own callback and can't pass the
        // check above with this one.
        tutorial_close_ = nullptr;
    }
}

TEST_F(ModesTest, TheShippedTutorialIsAOneSuitDealOnTheTable) {
    MySpiderHelper::PlaySolitaireTutorial(true);
    ASSERT_EQ(launcher_->launches.size(), 1u);
    const SolitaireStart& tutorial = Last().record;
    EXPECT_TRUE(tutorial.level_tutorial);
    EXPECT_EQ(tutorial.suit_number, 1);
    EXPECT_FALSE(tutorial.reverse_clone_data);
    // Cards waiting to be dealt plus cards in the columns must make two full decks, 2 x 52 = 104.
    // A card lost or added while editing the tutorial file shows up here.
    std::size_t cards = tutorial.next_hide_pokers.size();
    for (const auto& column : tutorial.normal_pokers) cards += column.size();
    EXPECT_EQ(cards, 104u);
    // The tutorial is neither counted nor reported.
    EXPECT_EQ(GameData::Get().play_number, 0);
    EXPECT_EQ(platform_->Last("level_create"), nullptr);
}

TEST_F(ModesTest, ABrokenTutorialFileIsRefused) {
    // Each text is refused as a whole: the parser returns no value instead of a partly filled
    // game. The table must have ten columns, and a file whose cards all wait in next_hide_pokers
    // is refused too.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"not JSON", "{\"suit_number\":1,"},
        {"an array", "[1,2,3]"},
        {"nine columns",
         R"({"suit_number":1,"normal_pokers":[[1],[1],[1],[1],[1],[1],[1],[1],[1]],"next_hide_pokers":[]})"},
        {"a card out of range",
         R"({"suit_number":1,"normal_pokers":[[99],[],[],[],[],[],[],[],[],[]],"next_hide_pokers":[]})"},
        {"suit count 0",
         R"({"suit_number":0,"normal_pokers":[[1],[],[],[],[],[],[],[],[],[]],"next_hide_pokers":[]})"},
        {"no card on the table",
         R"({"suit_number":1,"normal_pokers":[[],[],[],[],[],[],[],[],[],[]],"next_hide_pokers":[1,2]})"},
    };
    for (const auto& [name, text] : cases) {
        EXPECT_FALSE(MySpiderHelper::TutorialFromText(text).has_value()) << name;
    }
    // The file from the source tree must pass the same parser. Without this check, a parser that
    // refused everything would satisfy the cases above.
    const std::string shipped = modes_test::ReadFile(
        modes_test::kSource / "content/bundles/config.assetbundle/assets/builds/config" /
        MySpiderHelper::kTutorialFile);
    EXPECT_TRUE(MySpiderHelper::TutorialFromText(shipped).has_value());
}

TEST_F(ModesTest, AMissingTutorialStartsARandomDealAndReleasesTheLock) {
    // With the bundles unloaded the tutorial file can't be found, which forces the fallback.
    // return_player is set to true next, so that the false expected at the end proves a change.
    engine::Bundles().UnloadAll(true);
    GameData::Get().return_player = true;
    MySpiderHelper::PlaySolitaireTutorial(false);
    ASSERT_EQ(launcher_->launches.size(), 1u);
    EXPECT_FALSE(Last().record.level_tutorial);
    EXPECT_EQ(Last().record.random_pokers.size(), 104u);
    EXPECT_EQ(GameData::Get().gameType, GameType::Random_Game);
    EXPECT_FALSE(TutorialLocked());
    EXPECT_FALSE(GameData::Get().return_player);
    EXPECT_NE(platform_->Last("play_spider"), nullptr);
}

// --- random games ---------------------------------------------------------------

TEST_F(ModesTest, NewDealStartAndWinKeepTheirOrder) {
    // The three lists are the complete log after the deal, after start and after the win. They are
    // compared whole, so an extra call fails the test just as a missing or misplaced one does.
    struct Case {
        const char* name;
        bool vip;
        std::vector<std::string> creation, start, win;
    };
    // The vip level adds one event to each list, at a different place each time: after
    // level_create, before start_suit, and between the upload and the mission update.
    const std::vector<Case> cases = {
        {"a random deal",
         false,
         {"play_spider", "[MissionHelper.LevelCreate]", "[AchievementHelper.LevelCreate]",
          "level_create", "[PlayScene.StartPlay]"},
         {"[MissionHelper.LevelStart]", "[AchievementHelper.LevelStart]", "start_suit",
          "level_start", "[Upload VelmoraLevels]"},
         {"[AchievementHelper.LevelCompleted]", "[Upload VelmoraLevels]",
          "[MissionHelper.UpdateMissionWithWinLevel]", "level_end",
          "[MyAdHelper.ShowInterstitialAdWithLoading]"}},
        {"the fixed level 1",
         true,
         {"play_spider", "[MissionHelper.LevelCreate]", "[AchievementHelper.LevelCreate]",
          "level_create", "level_vip_create", "[PlayScene.StartPlay]"},
         {"[MissionHelper.LevelStart]", "[AchievementHelper.LevelStart]", "level_vip_start",
          "start_suit", "level_start", "[Upload VelmoraLevels]"},
         {"[AchievementHelper.LevelCompleted]", "[Upload VelmoraLevels]", "level_vip_completed",
          "[MissionHelper.UpdateMissionWithWinLevel]", "level_end",
          "[MyAdHelper.ShowInterstitialAdWithLoading]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launcher_->launches.clear();
        uploads_.clear();
        ClearLog();
        WireHooks();
        // This replaces the hook set by WireHooks, so it has to come after that call. The callback
        // is dropped and never run; since the post-game chain continues from it, the win log ends
        // with the ad.
        MySpiderHelper::hooks().show_interstitial = [this](std::function<void()>) {
            Mark("MyAdHelper.ShowInterstitialAdWithLoading");  // the chain is not wanted here
        };
        platform_->remote["level_upload"] = "1";
        if (c.vip) {
            FixedFirstLevel();
        } else {
            // With no fixed levels to choose from, the deal is random and its play_level is 0.
            SolutionHelper::play_levels.clear();
        }
        // Read after FixedFirstLevel, which sets the counter to 0. For the vip case the deal must
        // then take it from 0 to 1.
        const int play_number = GameData::Get().play_number;

        MySpiderHelper::PlayNormalSoltaireLevel();
        EXPECT_EQ(Log(), c.creation);
        ASSERT_EQ(launcher_->launches.size(), 1u);
        EXPECT_EQ(GameData::Get().play_number, play_number + 1);
        EXPECT_EQ(GameData::Get().gameType, GameType::Random_Game);
        EXPECT_EQ(Last().record.play_level, c.vip ? 1 : 0);
        EXPECT_TRUE(Last().record.HasReplayStart());
        if (c.vip) {
            EXPECT_EQ(platform_->Last("level_vip_create")->Int("value"), 1);
        }

        ClearLog();
        Last().start();
        EXPECT_EQ(Log(), c.start);
        EXPECT_EQ(platform_->Last("start_suit")->Int("value"), 1);

        ClearLog();
        // The board argument is null: what happens at a win must depend on the result alone.
        Last().game(nullptr, Won());
        EXPECT_EQ(Log(), c.win);
        // One row from the start and one from the win. ClearLog leaves uploads_ alone, so both are
        // still there.
        EXPECT_EQ(uploads_.size(), 2u);
    }
}

TEST_F(ModesTest, ResumeTakesTheSavedGameOrDealsAnew) {
    std::vector<int> deck(104);
    // A full deck in descending order, 103 down to 0. It holds every card once, yet can hardly be
    // mistaken for a fresh random deal.
    for (int i = 0; i < 104; ++i) deck[i] = 103 - i;
    SolitaireStart saved;
    saved.LoadNormalLevel(2, deck);
    saved.player_start = true;
    struct Case {
        const char* name;
        std::string saved_text;
        bool resumed;
    };
    // The broken save is well-formed JSON with a suit count of 9, so it must be rejected for its
    // content and not just for its syntax.
    const std::vector<Case> cases = {
        {"nothing saved", "", false},
        {"a saved game", saved.ToJsonString(), true},
        {"a broken save", "{\"suit_number\":9}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launcher_->launches.clear();
        // The first case has reported play_spider and the second expects no such event, so the
        // records must be emptied between rounds.
        ClearLog();
        // Starting from 3 makes the two outcomes distinct: a resumed game leaves the counter at 3,
        // a new deal raises it to 4.
        GameData::Get().play_number = 3;
        GameData::Get().string_play_data = c.saved_text;
        MySpiderHelper::PlaySolitaireWithRecover();
        ASSERT_EQ(launcher_->launches.size(), 1u);
        EXPECT_EQ(GameData::Get().gameType, GameType::Random_Game);
        if (c.resumed) {
            // Comparing the serialized text covers all saved fields at once: the record must
            // survive the trip through JSON unchanged.
            EXPECT_EQ(Last().record.ToJsonString(), c.saved_text);
            EXPECT_EQ(GameData::Get().play_number, 3);
            EXPECT_EQ(platform_->Last("play_spider"), nullptr);
        } else {
            EXPECT_EQ(GameData::Get().play_number, 4);
            EXPECT_NE(platform_->Last("play_spider"), nullptr);
            // A save that can't be used is dropped by the new deal, so the next resume won't meet
            // it again.
            EXPECT_TRUE(GameData::Get().string_play_data.empty());
        }
    }
}

TEST_F(ModesTest, ReplayDealsTheSameGameWithoutCreatingOne) {
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "started" : "not started");
        launcher_->launches.clear();
        uploads_.clear();
        WireHooks();
        // Uploads are switched on so that the unchanged count at the end means something. It is 1
        // if the game was started and 0 if not, and the replay must add nothing.
        platform_->remote["level_upload"] = "1";
        MySpiderHelper::PlayNormalSoltaireLevel();
        if (started) Last().start();
        // A copy, not a reference: the replay appends to launches, and a vector that grows may
        // move its elements.
        const SolitaireStart first = Last().record;
        const int play_number = GameData::Get().play_number;
        const std::size_t uploads = uploads_.size();
        ClearLog();

        Last().replay();

        ASSERT_EQ(launcher_->launches.size(), 2u);
        const SolitaireStart& replay = Last().record;
        EXPECT_EQ(replay.random_pokers, first.random_pokers);
        EXPECT_EQ(replay.normal_pokers, first.normal_pokers);
        EXPECT_EQ(replay.next_hide_pokers, first.next_hide_pokers);
        // The replay remembers whether the first game had been started. The cards are the same in
        // both cases; only this flag differs.
        EXPECT_EQ(replay.player_start, started);
        EXPECT_TRUE(replay.HasReplayStart());
        EXPECT_EQ(GameData::Get().play_number, play_number);
        EXPECT_EQ(Log(), std::vector<std::string>{"[PlayScene.StartPlay]"});
        EXPECT_EQ(uploads_.size(), uploads);
        // The replay can itself be replayed.
        Last().replay();
        EXPECT_EQ(Last().record.random_pokers, first.random_pokers);
    }
}

TEST_F(ModesTest, TheQueueIsBoundToTheNewPlayScreenOnTheNextFrame) {
    MySpiderHelper::PlayNormalSoltaireLevel();
    BaseScene* scene = Last().scene.Get();
    ASSERT_NE(scene, nullptr);
    int passes = 0;
    // Added after the deal and before a frame has run, so the step counts the pass that binding
    // causes. It returns false and holds nothing up.
    MyStackHelper::AppendDefaultStack([&passes] {
        ++passes;
        return false;
    });
    EXPECT_EQ(passes, 0);
    Run(0.02f);
    // Binding runs one pass at once.
    EXPECT_EQ(passes, 1);
}

// --- the post-game chain ----------------------------------------------------------

TEST_F(ModesTest, AWinBuildsTheChainAndDrainsItToTheNextDeal) {
    WireHooks();
    MySpiderHelper::PlayNormalSoltaireLevel();
    Run(0.5f);  // bound, and the play screen is shown
    // The first pass after the chain is built is held by a default step, so
    // the queue can be read as the chain left it.
    bool hold_once = true;
    // std::exchange returns the old value and stores false: the step answers true once, which
    // stops that pass, and false from then on.
    MyStackHelper::AppendDefaultStack([&hold_once] { return std::exchange(hold_once, false); });
    ClearLog();
    Last().game(nullptr, Won());

    // These entries are logged while the chain is being built. A queued step logs its name again
    // with "step" at the end when the queue runs it, so the absence of such names shows that the
    // first pass was held.
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "[AchievementHelper.LevelCompleted]",
                         "[MissionHelper.UpdateMissionWithWinLevel]",
                         "level_end",
                         "[MyAdHelper.ShowInterstitialAdWithLoading]",
                         "[DailyStreakHelper.LevelCompleted]",
                         "[DailyStreakHelper.OpenDailyStreak]",
                         "[MonthlyActivityHelper.OpenMonthlyActivity]",
                         "[MonthlyActivityHelper.OpenNextMonthlyActivity]",
                         "[NetworkActivityHelper.NetworkActivityOnce]",
                     }));
    // Streak reward, level completed, streak start, update prompt, rate,
    // event intro, next deal.
    EXPECT_EQ(MyStackHelper::StackCount(), 7u);

    ClearLog();
    // This pass runs two of the seven steps: the streak reward opens nothing, then the result
    // screen opens and stops the pass. That leaves 7 - 2 = 5, and no new game yet.
    MyStackHelper::UpdateStack();
    auto* completed = dynamic_cast<LevelCompletedScene*>(TopScene());
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"[DailyStreakHelper.LevelCompleted step]",
                                               "booster_coins"}));
    EXPECT_EQ(MyStackHelper::StackCount(), 5u);
    EXPECT_EQ(launcher_->launches.size(), 1u);

    // The result screen gets three seconds before its button is pressed. The log is cleared only
    // afterwards, so anything logged meanwhile doesn't count among the drained steps.
    Run(3.0f);
    ClearLog();
    ASSERT_TRUE(PressOnTop("main_canvas/root/quit_game_button"));
    Run(1.5f);
    EXPECT_EQ(MyStackHelper::StackCount(), 0u);
    ASSERT_EQ(launcher_->launches.size(), 2u);
    const auto log = Log();
    // Only the first four entries are compared, because the new deal goes on logging after
    // play_spider. Five steps were left; the update prompt leaves no entry, and the last step is
    // the deal itself.
    const std::vector<std::string> drained(log.begin(), log.begin() + 4);
    EXPECT_EQ(drained,
              (std::vector<std::string>{
                  "[DailyStreakHelper.OpenDailyStreak step]", "[MyRateHelper.RateApplication step]",
                  "[MonthlyActivityHelper.OpenMonthlyActivity step]", "play_spider"}));
    EXPECT_EQ(dynamic_cast<LevelCompletedScene*>(TopScene()), nullptr);
    EXPECT_EQ(TopScene(), Last().scene.Get());
}

TEST_F(ModesTest, WithoutTheResultScreenTheChainGoesOnToTheNextDeal) {
    // Without its template the result screen can't open, so its step must not stop the pass. No
    // frame is run after the win: the whole chain down to the next deal has to finish within that
    // one call.
    templates_.erase("level_completed_scene");
    MySpiderHelper::PlayNormalSoltaireLevel();
    Run(0.5f);
    Last().game(nullptr, Won());
    EXPECT_EQ(launcher_->launches.size(), 2u);
    EXPECT_EQ(MyStackHelper::StackCount(), 0u);
}

TEST_F(ModesTest, AGameNotWonGetsNoChain) {
    WireHooks();
    MySpiderHelper::PlayNormalSoltaireLevel();
    ClearLog();
    // A default result is not a completed level. The mode must then log nothing, queue nothing and
    // deal nothing.
    SolitaireResult stuck;
    Last().game(nullptr, stuck);
    EXPECT_EQ(Log(), std::vector<std::string>{});
    EXPECT_EQ(launcher_->launches.size(), 1u);
    EXPECT_EQ(MyStackHelper::StackCount(), 0u);
}

// --- the tutorial's end -----------------------------------------------------------

TEST_F(ModesTest, ALostTutorialDealsARandomGameAtOnce) {
    WireHooks();
    GameData::Get().return_player = true;
    MySpiderHelper::PlaySolitaireTutorial(true);
    ASSERT_TRUE(TutorialLocked());
    // The tutorial hands over no start callback, so the level start and its telemetry can't be
    // triggered from the play screen.
    EXPECT_FALSE(Last().start);
    ClearLog();
    Last().game(nullptr, SolitaireResult());

    const auto log = Log();
    ASSERT_FALSE(log.empty());
    // Only the ends of the log are fixed: the tutorial's event comes first and the network
    // activity last, with all the entries of the new random deal in between.
    EXPECT_EQ(log.front(), "completed_tutorial");
    EXPECT_NE(std::find(log.begin(), log.end(), "play_spider"), log.end());
    EXPECT_EQ(log.back(), "[NetworkActivityHelper.NetworkActivityOnce]");
    EXPECT_FALSE(GameData::Get().return_player);
    EXPECT_FALSE(TutorialLocked());
    ASSERT_EQ(launcher_->launches.size(), 2u);
    EXPECT_FALSE(Last().record.level_tutorial);
    EXPECT_EQ(dynamic_cast<MessageScene*>(TopScene()), nullptr);
    EXPECT_TRUE(sounds_->played.empty());
    EXPECT_TRUE(uploads_.empty());
}

TEST_F(ModesTest, AWonTutorialShowsTheBoxAndDealsOnItsAnswer) {
    WireHooks();
    // Uploads are switched on, so the empty list below shows that the tutorial itself is left out
    // and not that telemetry was off.
    platform_->remote["level_upload"] = "1";
    MySpiderHelper::PlaySolitaireTutorial(true);
    EXPECT_FALSE(Last().start);
    EXPECT_FALSE(Last().replay);
    Run(0.5f);
    ClearLog();
    Last().game(nullptr, Won());

    EXPECT_EQ(Log(), (std::vector<std::string>{"completed_tutorial",
                                               "[NetworkActivityHelper.NetworkActivityOnce]"}));
    EXPECT_EQ(sounds_->played, std::vector<std::string>{"victory.ogg"});
    ASSERT_NE(dynamic_cast<MessageScene*>(TopScene()), nullptr);
    // The win alone releases nothing. The lock stays and no second game is launched until the
    // player answers the box.
    EXPECT_TRUE(TutorialLocked());
    EXPECT_EQ(launcher_->launches.size(), 1u);
    EXPECT_TRUE(uploads_.empty());

    Run(0.5f);
    // The answer acts at once: the lock is free and the new game launched before another frame
    // runs. The box needs the further time below to leave the stack.
    ASSERT_TRUE(PressOnTop(MessageScene::kSureButton));
    EXPECT_FALSE(TutorialLocked());
    ASSERT_EQ(launcher_->launches.size(), 2u);
    EXPECT_FALSE(Last().record.level_tutorial);
    EXPECT_EQ(GameData::Get().gameType, GameType::Random_Game);
    Run(1.0f);
    EXPECT_EQ(dynamic_cast<MessageScene*>(TopScene()), nullptr);
}

// --- telemetry --------------------------------------------------------------------

SolitaireStart TwoSuitGame() {
    SolitaireStart record;
    std::vector<int> deck(104);
    for (int i = 0; i < 104; ++i) deck[i] = i;
    record.LoadNormalLevel(2, deck);
    // Three different numbers, so that two counters swapped in the telemetry row would be noticed.
    record.hint_number = 3;
    record.undo_number = 4;
    record.magic_number = 1;
    return record;
}

// Joins the deck with commas. The separator is empty while the text is, so no comma leads the
// list.
std::string DeckText(const SolitaireStart& record) {
    std::string text;
    for (int v : record.random_pokers) text += (text.empty() ? "" : ",") + std::to_string(v);
    return text;
}

TEST_F(ModesTest, TelemetryRowsAreWrittenByteForByte) {
    const SolitaireStart record = TwoSuitGame();
    SolitaireResult result;
    result.level_completed = true;
    result.suit_number = 2;
    result.play_second = 185;
    result.play_moves = 120;
    result.play_score = 4583;
    // Passed in as a fixed number instead of being read from the clock, so the expected text can
    // be spelled out in full.
    const std::int64_t ticks = 638400000000000000;
    const std::string deck = DeckText(record);
    // Checks the helper itself first, because the expected rows below are built with it.
    ASSERT_EQ(deck.substr(0, 12), "0,1,2,3,4,5,");

    EXPECT_EQ(MySpiderHelper::LevelStartRow(record, ticks, "dev-1"),
              R"({"PartitionKey":"638400000000000000_dev-1","RowKey":"dev-1","play_level":")" +
                  deck + R"(","suit_number":2})");
    // The whole string is compared, so the order of the fields counts as well as their values.
    // Reordering them in the code would fail here even though the JSON would mean the same.
    EXPECT_EQ(
        MySpiderHelper::LevelCompletedRow(record, result, ticks, "dev-1"),
        R"({"PartitionKey":"638400000000000000_dev-1","RowKey":"dev-1","play_level":")" + deck +
            R"(","hint_number":3,"magic_number":1,"suit_number":2,"undo_number":4,)"
            R"("play_second":185,"play_moves":120,"play_score":4583,"level_completed":true})");
    // A device id that needs escaping stays one JSON string.
    EXPECT_EQ(nlohmann::json::parse(MySpiderHelper::LevelStartRow(record, 1, "a\"b"))["RowKey"],
              "a\"b");
}

TEST_F(ModesTest, TelemetryIsSentOnlyWhenAskedForAndDealt) {
    struct Case {
        const char* name;
        const char* level_upload;  // null: no remote value
        bool empty_deck;
        bool tutorial;
        bool sent;
    };
    // Only a positive whole number switches uploads on; 0, -1, a missing value and a word all
    // leave them off. An empty deck or a tutorial game blocks them even when the value is "1".
    const std::vector<Case> cases = {
        {"on", "1", false, false, true},
        {"level_upload 0", "0", false, false, false},
        {"level_upload -1", "-1", false, false, false},
        {"no value", nullptr, false, false, false},
        {"not a number", "yes", false, false, false},
        {"empty deck", "1", true, false, false},
        {"tutorial", "1", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uploads_.clear();
        WireHooks();
        platform_->remote.erase("level_upload");
        if (c.level_upload) platform_->remote["level_upload"] = c.level_upload;
        SolitaireStart record = TwoSuitGame();
        if (c.empty_deck) record.random_pokers.clear();
        record.level_tutorial = c.tutorial;
        // The record is passed straight to both calls without a deal, which allows combinations
        // such as an empty deck. A case gives two rows or none, never just one.
        MySpiderHelper::LevelStart(record);
        MySpiderHelper::LevelCompleted(record, Won());
        EXPECT_EQ(uploads_.size(), c.sent ? 2u : 0u);
    }
}

TEST_F(ModesTest, TelemetryKeysCarryTheClockAndTheDeviceId) {
    using Halcyra::Helpers::MySystemHelper;
    const engine::DateTime start(2026, 3, 14, 9, 26, 53);
    MySystemHelper::SetDeviceClockForTests([start] { return start; });
    WireHooks();
    platform_->remote["level_upload"] = "1";
    MySpiderHelper::LevelStart(TwoSuitGame());
    // The real clock is put back before the first ASSERT. A failed ASSERT leaves the test at once
    // and would otherwise keep the fixed clock for the tests that follow.
    MySystemHelper::SetDeviceClockForTests(nullptr);
    ASSERT_EQ(uploads_.size(), 1u);
    const auto row = nlohmann::json::parse(uploads_[0]);
    const std::string id = engine::Device::UniqueIdentifier();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(row["RowKey"], id);
    // No frame has run since the clock was read: "now" is the start itself.
    EXPECT_EQ(row["PartitionKey"], std::to_string(start.Ticks()) + "_" + id);
}

}  // namespace
