// The start-up order: the splash, the boot routine with its waits, the
// resume by game type, the returning player's queued prompts, the restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/time.h"
#include "engine/core/object.h"
#include "engine/crypto/base64.h"
#include "engine/prefs/preference_store.h"
#include "engine/routine/behaviour.h"
#include "progression/startup/solitaire_splash.h"
#include "startup_fixture.h"

namespace {

using Trace = std::vector<std::string>;

// Compared as a whole, so an added, missing or moved step fails the test. The config bundle
// appears twice on purpose: the splash loads it once and the boot loads it again after
// common.assetbundle.
const Trace kSplashAndBoot = {
    "set_culture", "system_info_start", "attribution_start", "orientation_start",
    "assetbundle_start", "bundle local.assetbundle", "bundle config.assetbundle",
    "bundle play_shader.assetbundle", "decrypt_start",
    // the boot's first step, not awaited
    "remove_notifications", "firebase_initialized", "overlay_canvas", "keep_screen_awake",
    "single_touch", "clear_popup_queue", "clear_default_stack", "open_loading",
    // the awaited steps
    "platform_string_start", "google_ad_start", "request_start_ad", "show_loading_ad_panel",
    "bundle common.assetbundle", "bundle config.assetbundle", "special_device_start",
    "game_center_start", "achievement_start", "platform_start", "audio_start", "solution_start",
    "monthly_start", "level_beat_start", "deep_link_start", "theme_start", "mission_start",
    "game_center_download", "wait_for_start_ad", "new_daily", "show_start_ad", "finish_loading"};

// The first game is dealt while the loading screen is still up: play_with_install comes before
// close_loading.
const Trace kNewPlayerEntry = {
    "create_app_object",     "start_repair",      "start_with_game_control", "show_banner",
    "play_background shown", "play_with_install", "close_loading",           "flush_record"};

// The two flush_record entries are different moments: the first ends the resume itself, the second
// follows the queued prompts. The loading screen closes between the resume and the prompts.
const Trace kResumeThenPrompts = {"show_banner",
                                  "play_background shown",
                                  "play_random_with_recover",
                                  "flush_record",
                                  "close_loading",
                                  "normal_network_activity",
                                  "append_daily_streak",
                                  "append_version_prompt",
                                  "append_monthly_intro",
                                  "append_deep_link",
                                  "open_next_monthly_activity",
                                  "flush_record"};

// A missing name gives trace.size(), which is larger than the index of any entry. A check that one
// name comes before another therefore also passes when the second was never traced, so its
// presence needs a check of its own.
std::ptrdiff_t IndexOf(const Trace& trace, const std::string& name) {
    return std::find(trace.begin(), trace.end(), name) - trace.begin();
}

// The first list is taken by value, so the shared constants stay unchanged when they are passed
// in.
Trace Concat(Trace a, const Trace& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Hosts a routine the way the app object does.
class Host : public engine::Behaviour {};

class Boot : public StartupTest {
protected:
    // Adding the component is all a test does to begin; the steps then advance with the frames the
    // test runs. The object is destroyed during the boot, so a caller that looks at it later needs
    // a handle and not this pointer.
    engine::Object* StartSplash() {
        engine::Object* splash = engine::Object::Create("splash");
        splash->AddComponent<SolitaireSplash>();
        return splash;
    }
};

TEST_F(Boot, NewPlayerRunsEveryStepInOrderAndTheSplashIsGoneBeforeTheAppObject) {
    // The handle can be asked after the object is gone and then gives null, where a raw pointer
    // would dangle.
    const engine::Handle<engine::Object> splash = StartSplash()->GetHandle();
    // hold_loading is still true here, so nothing can follow finish_loading and the trace can be
    // compared in full.
    ASSERT_TRUE(RunUntil("finish_loading"));
    EXPECT_EQ(recorder_.trace, kSplashAndBoot);
    // The level-line key comes before the level lists; the start ad after the missions.
    EXPECT_LT(IndexOf(recorder_.trace, "decrypt_start"),
              IndexOf(recorder_.trace, "solution_start"));
    EXPECT_LT(IndexOf(recorder_.trace, "mission_start"),
              IndexOf(recorder_.trace, "wait_for_start_ad"));

    Frame();
    EXPECT_EQ(splash.Get(), nullptr);  // destroyed while the loading bar still fills
    ASSERT_TRUE(recorder_.loading_continuation);
    // No frame is run after this call: the whole entry of a new player has to happen inside the
    // continuation.
    recorder_.loading_continuation();
    EXPECT_EQ(recorder_.trace, Concat(kSplashAndBoot, kNewPlayerEntry));
    EXPECT_FALSE(GameData::Get().return_player);
}

TEST_F(Boot, FixedWaitsFollowTheAdsSdkAndTheSoundKeys) {
    StartSplash();
    ASSERT_TRUE(RunUntil("finish_loading"));
    // Each recorded awaited step takes one 0.05 s frame before its wait begins.
    const float after_ads =
        recorder_.TimeOf("request_start_ad") - recorder_.TimeOf("google_ad_start");
    // solution_start is the next step in the boot order after audio_start, so the distance between
    // the two is the step's own frame plus the fixed wait.
    const float after_audio = recorder_.TimeOf("solution_start") - recorder_.TimeOf("audio_start");
    // The lower bound is the step's frame plus the wait, less 1e-4 for float rounding. The upper
    // bound allows 0.1 s more, two frames of 0.05 s, because time moves in whole frames and a wait
    // can end only on one of them.
    EXPECT_GE(after_ads, 0.05f + MyGameHelper::kAfterAdSdkSeconds - 1e-4f);
    EXPECT_LT(after_ads, 0.05f + MyGameHelper::kAfterAdSdkSeconds + 0.1f);
    EXPECT_GE(after_audio, 0.05f + MyGameHelper::kAfterAudioSeconds - 1e-4f);
    EXPECT_LT(after_audio, 0.05f + MyGameHelper::kAfterAudioSeconds + 0.1f);
    // No other step waits beyond its own frame.
    EXPECT_LT(recorder_.TimeOf("monthly_start") - recorder_.TimeOf("solution_start"), 0.1f);
}

// The ads SDK's start may take as long as it likes: nothing after it runs early.
TEST_F(Boot, AnUnansweredAdsSdkHoldsTheRestOfTheBoot) {
    // Static, so the pointer held by the waiting routine stays valid until TearDown destroys the
    // app, even if the test body has ended. The assignment below resets it when the test is
    // repeated in one process.
    static bool answered = false;
    answered = false;
    // Replaces one entry of the table that SetUp installed; the others keep recording. It has to
    // happen before the boot reaches this step, and it must note the name itself because the
    // recorder's own closure is gone.
    MyGameHelper::Hooks().google_ad_start = [this]() -> engine::Routine {
        recorder_.Note("google_ad_start");
        // The flag is passed as a parameter because parameters are copied into the coroutine's
        // frame. A capture would live in the lambda object, a temporary that is destroyed while
        // the routine is still waiting.
        return [](bool* flag) -> engine::Routine {
            co_await engine::WaitUntil([flag] { return *flag; });
        }(&answered);
    };
    StartSplash();
    // 600 frames of 0.05 s are 30 s of engine time, so a time limit shorter than that would show
    // up as a traced request_start_ad.
    for (int i = 0; i < 600; ++i) Frame();
    EXPECT_TRUE(Traced("google_ad_start"));
    EXPECT_FALSE(Traced("request_start_ad"));
    answered = true;
    EXPECT_TRUE(RunUntil("finish_loading"));
}

TEST_F(Boot, ReturningPlayerResumesAndQueuesTheFourPromptsInOrder) {
    // Only the number of games marks this player as returning; return_player is not set here, and
    // the check at the end expects the boot to have set it.
    GameData::Get().play_number = 3;
    GameData::Get().gameType = GameType::Random_Game;
    GameData::Get().string_play_data = R"({"saved":true})";
    // The loading continuation now runs inside finish_loading, so the test needs nothing but
    // frames to reach the prompts.
    recorder_.hold_loading = false;
    StartSplash();
    // RunUntil stops after the frame that traced this name. The expected list still has a
    // flush_record behind it, so that last write must come in the same frame.
    ASSERT_TRUE(RunUntil("open_next_monthly_activity"));
    EXPECT_EQ(recorder_.From("create_app_object"),
              Concat({"create_app_object", "start_repair", "start_with_game_control"},
                     kResumeThenPrompts));
    EXPECT_TRUE(GameData::Get().return_player);
    EXPECT_EQ(GameData::Get().string_play_data, R"({"saved":true})");
}

TEST_F(Boot, StartAdClosingLateStillEntersTheGame) {
    recorder_.hold_start_ad = true;
    recorder_.hold_loading = false;
    StartSplash();
    ASSERT_TRUE(RunUntil("show_start_ad"));
    // One second of engine time passes with the ad held, to show that no timer goes on without it.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_FALSE(Traced("finish_loading"));  // the ad is still on screen
    ASSERT_TRUE(recorder_.start_ad_continuation);
    // Closing the ad runs everything to the end within this call: loading is not held, so
    // finish_loading goes straight on into the first game.
    recorder_.start_ad_continuation();
    EXPECT_EQ(recorder_.From("finish_loading"), Concat({"finish_loading"}, kNewPlayerEntry));
}

// --- frame rate ---------------------------------------------------------------

struct RateCase {
    int refresh_rate;
    int frame_rate;
};

class BootFrameRate : public StartupTest, public ::testing::WithParamInterface<RateCase> {};

// No frame is run between starting the routine and the check, so the rate has to be set before the
// boot's first wait.
TEST_P(BootFrameRate, FollowsTheDisplay) {
    recorder_.refresh_rate = GetParam().refresh_rate;
    MyGameHelper::SetHooks(recorder_.Hooks());
    auto* host = engine::Object::Create("host")->AddComponent<Host>();
    host->StartRoutine(MyGameHelper::ApplicationStartWithInitSDK(nullptr));
    EXPECT_EQ(engine::Time::TargetFrameRate(), GetParam().frame_rate);
}

// The switch lies between 59 and 60: 59 gives 30 and 60 gives 120. A display that reports 0 gets
// 120 as well, so zero must not be treated as a slow display.
INSTANTIATE_TEST_SUITE_P(Rates, BootFrameRate,
                         ::testing::Values(RateCase{30, 30}, RateCase{59, 30}, RateCase{60, 120},
                                           RateCase{144, 120}, RateCase{0, 120}));

// --- resume by game type ----------------------------------------------------------

struct DispatchCase {
    // One row holds the record before the call and what must be left after it. launcher is the
    // trace entry expected between the background and the flush; save_kept false means the saved
    // string has to be empty afterwards.
    const char* name;
    int game_type;
    const char* saved;
    const char* launcher;
    GameType type_after;
    bool save_kept;
};

class ResumeDispatch : public StartupTest, public ::testing::WithParamInterface<DispatchCase> {};

// Called without an action, JoinPlayScene touches neither the loading screen nor the prompts: the
// four entries below are the whole trace, and they are there without a frame.
TEST_P(ResumeDispatch, ChoosesTheLauncherByGameType) {
    const DispatchCase& c = GetParam();
    GameData& data = GameData::Get();
    // The row stores an int so that a number such as 42 can be put into the record the way a
    // stored value could bring it in.
    data.gameType = static_cast<GameType>(c.game_type);
    data.string_play_data = c.saved;
    MyGameHelper::JoinPlayScene();
    EXPECT_EQ(recorder_.trace,
              (Trace{"show_banner", "play_background shown", c.launcher, "flush_record"}));
    EXPECT_EQ(data.gameType, c.type_after);
    EXPECT_EQ(data.string_play_data, c.save_kept ? std::string(c.saved) : std::string());
}

constexpr const char* kSave = R"({"saved":true})";

// A daily or monthly type keeps its launcher only together with a save; with an empty one it turns
// into None and goes to the random launcher. Types 4, 5 and 42 go there too, but lose their save.
// Rows without a save say true because an empty string stays empty.
INSTANTIATE_TEST_SUITE_P(
    Types, ResumeDispatch,
    ::testing::Values(
        DispatchCase{"NoneWithoutSave", 0, "", "play_random_with_recover", GameType::None, true},
        DispatchCase{"Random", 1, kSave, "play_random_with_recover", GameType::Random_Game, true},
        DispatchCase{"DailyWithEmptySaveIsNone", 2, "", "play_random_with_recover", GameType::None,
                     true},
        DispatchCase{"Daily", 2, kSave, "play_challenges_with_recover", GameType::Daily_Challenges,
                     true},
        DispatchCase{"Monthly", 3, kSave, "play_monthly_with_recover", GameType::Monthly_Game,
                     true},
        DispatchCase{"MonthlyWithEmptySaveIsNone", 3, "", "play_random_with_recover",
                     GameType::None, true},
        DispatchCase{"SpideretteDropsTheSave", 4, kSave, "play_random_with_recover", GameType::None,
                     false},
        DispatchCase{"TutorialDropsTheSave", 5, kSave, "play_random_with_recover", GameType::None,
                     false},
        DispatchCase{"UnknownTypeDropsTheSave", 42, kSave, "play_random_with_recover",
                     GameType::None, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A save no launcher can enter is not erased: the store keeps it aside.
class DroppedSave : public StartupTest, public ::testing::WithParamInterface<int> {};

TEST_P(DroppedSave, IsKeptAsideInTheStore) {
    const int game_type = GetParam();
    std::string aside;
    // The key is made up at run time and reported only in the log, so the hook cuts it out: a line
    // containing kept as "abc" puts abc into aside. The text is copied because a view may not
    // outlive the callback.
    const auto token = engine::Log::AddHook([&aside](engine::LogLevel, std::string_view line) {
        const std::string_view marker = "kept as \"";
        if (const auto at = line.find(marker); at != std::string_view::npos) {
            const auto from = at + marker.size();
            aside = std::string(line.substr(from, line.find('"', from) - from));
        }
    });
    GameData::Get().gameType = static_cast<GameType>(game_type);
    GameData::Get().string_play_data = kSave;
    MyGameHelper::JoinPlayScene();
    // Removed before the first ASSERT, which returns from the test on failure. The hook refers to
    // the local string aside and must not stay registered once that is gone.
    engine::Log::RemoveHook(token);
    ASSERT_TRUE(aside.starts_with("string_play_data_unreadable_")) << aside;
    // The store holds the save as Base64, so it is decoded before comparing. The result may be
    // empty for bad input and is checked before it is read.
    const auto bytes = engine::Base64Decode(engine::Prefs().GetString(aside));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), kSave);
}

// The same three values whose rows in ResumeDispatch lose the save.
INSTANTIATE_TEST_SUITE_P(Types, DroppedSave, ::testing::Values(4, 5, 42));

// --- who counts as returning ------------------------------------------------------

struct PlayerCase {
    const char* name;
    int play_number;
    bool return_player;
    bool resumes;
};

class EnterGame : public StartupTest, public ::testing::WithParamInterface<PlayerCase> {};

// All rows start with a tutorial save, which no launcher can resume. A returning player therefore
// lands in play_random_with_recover, and a new one gets play_with_install again.
TEST_P(EnterGame, ReturningPlayersResumeAndNewPlayersGetTheirFirstGame) {
    const PlayerCase& c = GetParam();
    GameData& data = GameData::Get();
    data.play_number = c.play_number;
    data.return_player = c.return_player;
    // A new player who quit mid-tutorial left the tutorial's save behind.
    data.gameType = GameType::Tutorial_Game;
    data.string_play_data = kSave;
    recorder_.hold_loading = false;
    // With an action the call goes through the loading screen first: finish_loading, then the
    // action, then the game. The hold is off, so all of it happens inside this call.
    MyGameHelper::JoinPlayScene([this] { recorder_.Note("action"); });
    EXPECT_EQ(Traced("play_with_install"), !c.resumes);
    EXPECT_EQ(Traced("play_random_with_recover"), c.resumes);
    EXPECT_EQ(Traced("append_daily_streak"), c.resumes);
    EXPECT_EQ(recorder_.trace.front(), "finish_loading");
    EXPECT_EQ(recorder_.trace[1], "action");
    EXPECT_EQ(data.return_player, c.resumes);
}

// Either sign is enough to count as returning: one played game, or the mark with no games. Only
// the row with neither gets the first game, and its mark stays false.
INSTANTIATE_TEST_SUITE_P(
    Players, EnterGame,
    ::testing::Values(PlayerCase{"QuitDuringTheTutorialGetsItAgain", 0, false, false},
                      PlayerCase{"PlayedOnceIsReturning", 1, false, true},
                      PlayerCase{"MarkedReturningWithoutGames", 0, true, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// --- the short restart ------------------------------------------------------------

class ShortRestart : public StartupTest {
protected:
    // The base runs first because it creates the app that the host object needs and the fresh
    // record that play_number is written to. Five games make the player a returning one, so the
    // restart resumes and queues prompts.
    void SetUp() override {
        StartupTest::SetUp();
        GameData::Get().play_number = 5;
        recorder_.hold_loading = false;
        host_ = engine::Object::Create("app")->AddComponent<Host>();
    }
    Host* host_ = nullptr;
};

TEST_F(ShortRestart, StartsNoServiceNoAppObjectNoStartAdAndKeepsTheQueue) {
    // Two entries are left in the queue before the restart, so that a restart which cleared it
    // would show as a count of 0 instead of 2.
    MyStackHelper::AppendStack([] { return false; });
    MyStackHelper::AppendStack([] { return false; });
    host_->StartRoutine(MyGameHelper::ApplicationStart());
    ASSERT_TRUE(RunUntil("open_next_monthly_activity"));
    EXPECT_EQ(recorder_.trace, Concat({"open_loading", "theme_start", "finish_loading",
                                       "start_repair", "start_with_game_control"},
                                      kResumeThenPrompts));
    EXPECT_EQ(MyStackHelper::StackCount(), 2u);  // nothing cleared; the fakes append nothing
}

// A post-game chain that was cut off leaves its "next game" step queued; the
// restart keeps the queue, so the next drain deals a second game after the
// resumed one.
TEST_F(ShortRestart, ALeftoverNextGameStepDealsAfterTheResumedGame) {
    MyStackHelper::AppendStack([this] {
        recorder_.Note("leftover next game");
        return true;
    });
    host_->StartRoutine(MyGameHelper::ApplicationStart());
    ASSERT_TRUE(RunUntil("open_next_monthly_activity"));
    // The queue is asked to go on by hand, after the resume and the prompts are through.
    MyStackHelper::UpdateStack();
    EXPECT_LT(IndexOf(recorder_.trace, "play_random_with_recover"),
              IndexOf(recorder_.trace, "leftover next game"));
    // Needed beside the order check: a step that never ran would get the trace's size as its index
    // and pass as being later.
    EXPECT_TRUE(Traced("leftover next game"));
}

}  // namespace
