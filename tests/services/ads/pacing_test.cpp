// The pacing rules and the waiting popup on the manual clock: the start ad,
// the thresholds and cool-downs, and every order in which an ad's end, a
// load failure and the skip can arrive.
#include <cmath>

#include "ads_fixture.h"
#include "engine/ui/widgets.h"
#include "framework/dialogs/message_scene.h"
#include "services/ads/waiting_video_scene.h"

namespace ads_test {
namespace {

using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;

// Gives the first scene in the stack whose dynamic type is T or derives from it, or null when
// there is none.
template <class T>
T* Find(MySceneManager* stack) {
    for (BaseScene* scene : stack->GetScenes()) {
        if (auto* found = dynamic_cast<T*>(scene)) return found;
    }
    return nullptr;
}

// Adds three things to the base fixture: captured log lines, the rotation locks now held, and
// checks that a flow takes and gives back what it holds. Ready() has to run before ExpectHeld(),
// because it installs the hooks that fill locks_.
class Pacing : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        GameData::Get().firebase_player = true;  // events are traced
        // The mutex lets lines arrive from other threads than the test's. The line is a view, so
        // it is copied into a string that outlives the call.
        log_token_ = engine::Log::AddHook([this](engine::LogLevel, std::string_view line) {
            std::lock_guard<std::mutex> lock(log_mutex_);
            log_.emplace_back(line);
        });
    }
    void TearDown() override {
        // The hook captures this, so it has to be gone before the fixture's members are.
        engine::Log::RemoveHook(log_token_);
        AdsTest::TearDown();
    }
    // Searches what was collected since log_ was last cleared, so a test with several rows must
    // clear it between them.
    bool Logged(std::string_view part) {
        std::lock_guard<std::mutex> lock(log_mutex_);
        for (const std::string& line : log_) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // Pacing over a started service; the rotation lock is recorded.
    std::shared_ptr<ScriptedSdk> Ready(int wins = 5) {
        GameData::Get().win_number = wins;
        auto sdk = Started();
        MyAdHelper::Hooks hooks;
        hooks.orientation_disable = [this](std::string_view key) { locks_.emplace_back(key); };
        // Removes each entry equal to the key, so one recover undoes repeated disables under that
        // key. An empty list therefore means that no key is left locked.
        hooks.orientation_recover = [this](std::string_view key) {
            std::erase(locks_, std::string(key));
        };
        MyAdHelper::SetHooks(hooks);
        return sdk;
    }
    WaitingVideoScene* Popup() { return Find<WaitingVideoScene>(MySceneManager::GetFront()); }
    MessageScene* Message(MySceneManager* stack) { return Find<MessageScene>(stack); }
    // Takes the stack because the message comes up in two places: on the front stack when a flow
    // fails, and on the default stack when there is no adapter.
    void PressMessage(MySceneManager* stack) {
        MessageScene* box = Message(stack);
        ASSERT_NE(box, nullptr);
        auto* button =
            engine::FindComponent<engine::Button>(box->GetObject(), MessageScene::kSureButton);
        ASSERT_NE(button, nullptr);
        button->Press();
    }
    // Everything a flow holds is given back.
    void ExpectReleased() {
        EXPECT_EQ(BlockHelper::BusyCount(), 0);
        EXPECT_TRUE(locks_.empty());
        EXPECT_FALSE(MyAdHelper::fullAd_showing);
    }
    // A running flow holds exactly one busy token and one rotation lock, and fullAd_showing is
    // set. Two of either would mean that a flow had taken them twice.
    void ExpectHeld() {
        EXPECT_EQ(BlockHelper::BusyCount(), 1);
        EXPECT_EQ(locks_.size(), 1u);
        EXPECT_TRUE(MyAdHelper::fullAd_showing);
    }

    std::vector<std::string> locks_;
    std::mutex log_mutex_;
    std::vector<std::string> log_;
    engine::Log::HookToken log_token_ = 0;
};

// --- the start ad --------------------------------------------------------------

TEST_F(Pacing, StartAd) {
    // Fill and Fail are what the scripted SDK answers; None leaves the request open, so the wait
    // has to end by its limit.
    enum class Answer { None, Fill, Fail };
    enum class Path { StartAd, AppOpen };
    // Times are seconds of real time counted from just after the request. path is StartAd when the
    // ad itself is shown and AppOpen when the call falls through to the app-open rule.
    struct Case {
        const char* what;
        bool new_player;
        const char* available;  // "<missing>" for no value
        bool adapter;
        Answer answer;
        float answer_at;
        const char* loading;  // "firstAdWithLoading"
        bool requested;
        bool panel;  // the request's callback ran
        float wait_ends;
        Path path;
    };
    // The wait ends at the answer or at the limit, whichever is first: an answer at 1 s against a
    // limit of 5 ends it at 1 s, one due at 7 s ends it at 5 s. A missing limit counts as 0.
    // Without an adapter nothing can answer, yet the wait still lasts the full 5 s.
    const Case cases[] = {
        {"returning player", false, "Open", true, Answer::Fill, 0.5f, "5", false, false, 0,
         Path::AppOpen},
        {"new, Closed", true, "Closed", true, Answer::Fill, 0.5f, "5", false, false, 0,
         Path::AppOpen},
        {"new, filled at 1 s", true, "Open", true, Answer::Fill, 1.0f, "5", true, true, 1.0f,
         Path::StartAd},
        {"new, other value", true, "Later", true, Answer::Fill, 1.0f, "5", true, true, 1.0f,
         Path::StartAd},
        {"new, missing value", true, "<missing>", true, Answer::Fill, 0.5f, "5", true, true, 0.5f,
         Path::StartAd},
        {"new, failed at 1 s", true, "Open", true, Answer::Fail, 1.0f, "5", true, true, 1.0f,
         Path::AppOpen},
        {"new, answer after the limit", true, "Open", true, Answer::Fill, 7.0f, "5", true, true,
         5.0f, Path::AppOpen},
        {"new, no adapter", true, "Open", false, Answer::None, 0, "5", false, true, 5.0f,
         Path::AppOpen},
        {"new, limit 0", true, "Open", true, Answer::None, 0, "0", true, true, 0, Path::AppOpen},
        {"new, limit missing", true, "Open", true, Answer::None, 0, "<missing>", true, true, 0,
         Path::AppOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both helpers keep static state, so each row starts by resetting it.
        GoogleAdHelper::ResetForTests();
        MyAdHelper::ResetForTests();
        {
            // Without this, "firstAd_start" from an earlier row would satisfy or break the checks
            // of this one.
            std::lock_guard<std::mutex> lock(log_mutex_);
            log_.clear();
        }
        Defaults(
            {{"interstitialWithFirstAvailabe", c.available}, {"firstAdWithLoading", c.loading}});
        GameData::Get().first_player = c.new_player;
        std::shared_ptr<ScriptedSdk> sdk;
        if (c.adapter) sdk = Ready();
        // Ready() already set this for rows with an adapter; the row without one needs it too.
        GameData::Get().win_number = 5;

        bool panel = false;
        MyAdHelper::RequestStartAd([&] { panel = true; });
        // The request uses up the new-player flag even when the value is "Closed" or there is no
        // adapter, so the start ad is tried for a player's first start and not again.
        EXPECT_FALSE(GameData::Get().first_player);
        // No frame has run since the request, so its callback must come within the call itself.
        EXPECT_EQ(panel, c.panel);
        const std::size_t requests = sdk ? sdk->LoadsOf(AdFormat::Interstitial) : 0;
        EXPECT_EQ(requests, c.requested ? 1u : 0u);
        if (requests) {
            EXPECT_EQ(sdk->loads.back().unit, "unit/interstitialWithFirst");
        }

        const float start = engine::Time::RealtimeSinceStartup();
        float ended = -1;
        // The lambda is kept in a named variable because the coroutine reaches its captures
        // through that object, which has to live until the routine has finished.
        auto wait = [&]() -> engine::Routine {
            co_await MyAdHelper::WaitForStartAd();
            ended = engine::Time::RealtimeSinceStartup() - start;
        };
        Host()->StartRoutine(wait());
        std::shared_ptr<ScriptedAd> ad;
        // 200 frames of 0.05 s make 10 s, well past the longest limit. The loop stops as soon as
        // the wait ends, so the answer due at 7 s isn't sent and ad stays null in that row.
        for (int frame = 0; frame < 200 && ended < 0; ++frame) {
            const float t = engine::Time::RealtimeSinceStartup() - start;
            // The window of 0.025 s either side is half a frame, so one frame falls in it. For an
            // answer at 1 s the frames at 0.95 s and 1.05 s are left out and the one at 1 s sends
            // it.
            if (requests && c.answer != Answer::None && std::fabs(t - c.answer_at) < 0.025f) {
                if (c.answer == Answer::Fill) {
                    ad = sdk->Fill(sdk->Last(AdFormat::Interstitial));
                } else {
                    sdk->Fail(sdk->Last(AdFormat::Interstitial));
                }
            }
            Frames(1);
        }
        // Allows for about two frames of 0.05 s between the cause and the routine noticing it.
        EXPECT_NEAR(ended, c.wait_ends, 0.11f);

        bool continued = false;
        // With the start ad on screen the continuation waits for its close. On the other path it
        // has to run within the call, so that starting the game isn't held up.
        MyAdHelper::ShowStartAd([&] { continued = true; });
        if (c.path == Path::StartAd) {
            ASSERT_NE(ad, nullptr);
            EXPECT_EQ(ad->shows, 1);
            EXPECT_FALSE(continued);
            EXPECT_TRUE(Logged("firstAd_start"));
            ad->Close();
            Frames(2);
            EXPECT_TRUE(continued);
            EXPECT_TRUE(Logged("firstAd_complete"));
            EXPECT_TRUE(GoogleAdHelper::interstitial_showing);  // its cool-down runs
        } else {
            EXPECT_TRUE(continued);
            EXPECT_FALSE(Logged("firstAd_start"));
            if (ad) {
                EXPECT_TRUE(ad->destroyed);
            }
            // The app-open request goes out a queue turn after the call, so a frame has to pass
            // before it can be counted. The 5 wins are above that rule's threshold of 3.
            Frames(1);
            if (sdk) {
                EXPECT_EQ(sdk->LoadsOf(AdFormat::AppOpen), 1u);  // the app-open rule
            }
        }
    }
}

TEST_F(Pacing, TappingTheStartAdRunsTheClickSeam) {
    auto sdk = Ready();
    int clicks = 0;
    MyAdHelper::Hooks hooks;
    hooks.ad_click = [&] { ++clicks; };
    MyAdHelper::SetHooks(hooks);
    GameData::Get().first_player = true;
    MyAdHelper::RequestStartAd(nullptr);
    // Index 0 is the start ad's request, the first load this SDK receives.
    auto ad = sdk->Fill(0);
    Frames(1);
    MyAdHelper::ShowStartAd(nullptr);
    ad->Click();
    Frames(1);
    EXPECT_EQ(clicks, 1);
}

// --- thresholds and cool-downs ---------------------------------------------------

TEST_F(Pacing, InterstitialThresholdAndCoolDown) {
    struct Case {
        const char* what;
        int wins;
        bool cooling;
        bool popup;
    };
    // The threshold is 2 and is inclusive. The last row has far more wins than needed, so the
    // running cool-down alone keeps the popup away.
    const Case cases[] = {{"wins equal to the threshold", 2, false, true},
                          {"one below", 1, false, false},
                          {"cool-down running", 9, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoogleAdHelper::ResetForTests();
        MySceneManager::GetFront()->Clear(nullptr);
        Frames(1);
        Ready(c.wins);
        // Set by hand to stand for a cool-down that is running, without showing an ad first.
        GoogleAdHelper::interstitial_showing = c.cooling;
        int reports = 0;
        MyAdHelper::ShowInterstitialAdWithLoading([&] { ++reports; });
        EXPECT_EQ(Popup() != nullptr, c.popup);
        // When no popup opens the caller hears within the call. When one opens, nothing is
        // reported yet; clearing the stack below brings the single report, so both ways end at
        // one.
        EXPECT_EQ(reports, c.popup ? 0 : 1);
        EXPECT_EQ(MyAdHelper::fullAd_showing, c.popup);
        // The open popup reports as it goes, while `reports` is still here.
        MySceneManager::GetFront()->Clear(nullptr);
        Frames(1);
        EXPECT_EQ(reports, 1);
    }
}

TEST_F(Pacing, AppOpenRule) {
    struct Case {
        const char* what;
        int wins;
        bool full_ad;
        float load_seconds;
        bool requested;
        bool shown;
    };
    // The threshold is 3 wins, inclusive, while the load limit is strict: 2.9 s against 3 is shown
    // and 3 s against 3 is not. A running full-screen flow stops the request before it is sent.
    const Case cases[] = {
        {"one below the threshold", 2, false, 1.0f, false, false},
        {"at the threshold", 3, false, 1.0f, true, true},
        {"a full-screen flow runs", 9, true, 1.0f, false, false},
        {"loaded in 2.9 s", 9, false, 2.9f, true, true},
        {"loaded in 3 s against 3", 9, false, 3.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoogleAdHelper::ResetForTests();
        Defaults({{"openAdWithLoading", "3"}});
        auto sdk = Ready(c.wins);
        MyAdHelper::fullAd_showing = c.full_ad;
        MyAdHelper::ShowAppOpenAd();
        Frames(1);  // the request starts one queue turn later
        ASSERT_EQ(sdk->LoadsOf(AdFormat::AppOpen), c.requested ? 1u : 0u);
        if (!c.requested) continue;
        // The load takes load_seconds of real time from the request.
        Advance(c.load_seconds - 0.05f);
        // The frame after the fill supplies the last 0.05 s: for 2.9 s the clock moves 2.85 s, the
        // ad is filled, and the frame brings the total to 2.9 s.
        auto ad = sdk->Fill(0);
        Frames(1);
        EXPECT_EQ(ad->shows, c.shown ? 1 : 0);
        // An ad that comes too late is destroyed, not kept for another time.
        EXPECT_EQ(ad->destroyed, !c.shown);
        EXPECT_EQ(GoogleAdHelper::openAd_showing, c.shown);
    }
}

// Both requests go out, since neither ad is on screen when they are made. The rule therefore has
// to be checked again when an ad arrives, and the second to arrive finds the first one showing.
TEST_F(Pacing, OverlappingAppOpenRequestsNeverShowTwo) {
    auto sdk = Ready();
    MyAdHelper::ShowAppOpenAd();
    MyAdHelper::ShowAppOpenAd();
    Frames(1);
    ASSERT_EQ(sdk->LoadsOf(AdFormat::AppOpen), 2u);
    auto first = sdk->Fill(0);
    Frames(1);
    auto second = sdk->Fill(1);
    Frames(1);
    EXPECT_EQ(first->shows + second->shows, 1);
    // A between-games flow that began while an app-open ad loaded keeps the screen.
    GoogleAdHelper::openAd_showing = false;
    // The app-open flag was cleared by hand just before, so that the first ad doesn't block this
    // request.
    MyAdHelper::ShowAppOpenAd();
    Frames(1);
    // Set between the request and the fill: the request was allowed, so the refusal has to come
    // from the check on arrival.
    MyAdHelper::fullAd_showing = true;
    auto third = sdk->Fill(sdk->Last(AdFormat::AppOpen));
    Frames(1);
    EXPECT_EQ(third->shows, 0);
    EXPECT_TRUE(third->destroyed);
}

// --- the waiting popup --------------------------------------------------------------

TEST_F(Pacing, InterstitialFlowOrders) {
    enum class Step { Fill, Fail, End, Skip };
    // reported_at is when the caller hears, in seconds after the popup opened, and shows is how
    // often the loaded ad was put on screen.
    struct Case {
        const char* what;
        std::vector<std::pair<float, Step>> steps;  // at seconds after the popup opened
        float reported_at;
        int shows;
    };
    // A shown ad reports 1 s after it starts or when it closes, whichever is first: filled at 0.5
    // s it reports at 1.5 s, filled at 0.2 s and closed at 0.7 s it reports at 0.7 s. A failure is
    // held back until 2 s after opening, so 0.5 s becomes 2 s while 5 s reports at once. A skip
    // reports immediately and cuts that hold short.
    const Case cases[] = {
        {"end, then skip", {{0.5f, Step::Fill}, {1.8f, Step::Skip}}, 1.5f, 1},
        {"skip, then end", {{0.6f, Step::Skip}, {0.8f, Step::Fill}}, 0.6f, 0},
        {"fail, then skip", {{0.5f, Step::Fail}, {1.0f, Step::Skip}}, 1.0f, 0},
        {"fail at 0.5 s reports at 2 s", {{0.5f, Step::Fail}}, 2.0f, 0},
        {"fail at 5 s reports at once", {{5.0f, Step::Fail}}, 5.0f, 0},
        {"closed at 0.5 s before the 1 s step", {{0.2f, Step::Fill}, {0.7f, Step::End}}, 0.7f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoogleAdHelper::ResetForTests();
        MySceneManager::GetFront()->Clear(nullptr);
        Frames(1);
        Defaults({{"interstitialAdWithLoading", "0.5"}});
        auto sdk = Ready();
        int reports = 0;
        float reported_at = -1;
        const float opened = engine::Time::RealtimeSinceStartup();
        MyAdHelper::ShowInterstitialAdWithLoading([&] {
            ++reports;
            reported_at = engine::Time::RealtimeSinceStartup() - opened;
            ExpectReleased();  // released before the caller hears
        });
        ExpectHeld();
        // A handle reads as null once the popup is gone, so a skip that comes after the report,
        // such as the one at 1.8 s, does nothing instead of using a dead pointer.
        const engine::Handle<WaitingVideoScene> popup = Popup()->GetHandle<WaitingVideoScene>();
        std::shared_ptr<ScriptedAd> ad;
        // 160 frames of 0.05 s make 8 s, past the last step at 5 s. The loop keeps running after
        // the report so that a second one would be counted.
        for (int frame = 0; frame < 160; ++frame) {
            const float t = engine::Time::RealtimeSinceStartup() - opened;
            for (const auto& [at, step] : c.steps) {
                if (std::fabs(t - at) >= 0.025f) continue;
                switch (step) {
                    case Step::Fill: ad = sdk->Fill(0); break;
                    case Step::Fail: sdk->Fail(0); break;
                    // Works on the ad that an earlier Fill step created, so in the table End has
                    // to come after Fill.
                    case Step::End: ad->Close(); break;
                    case Step::Skip:
                        if (WaitingVideoScene* open = popup.Get()) open->Skip();
                        break;
                }
            }
            Frames(1);
        }
        EXPECT_EQ(reports, 1);
        EXPECT_NEAR(reported_at, c.reported_at, 0.11f);
        EXPECT_EQ(ad ? ad->shows : 0, c.shows);
        EXPECT_EQ(popup.Get(), nullptr);
        ExpectReleased();
    }
}

TEST_F(Pacing, RewardedFlowOrders) {
    enum class Step { Fill, Fail, Reward, Close, Skip };
    // reports lists the values the caller received, in order, so comparing it checks both how many
    // reports came and what they said.
    struct Case {
        const char* what;
        std::vector<std::pair<float, Step>> steps;
        bool message;      // the failed-video message came up
        float message_at;  // seconds after the popup opened
        std::vector<bool> reports;
    };
    // Closing without a reward reports false, and a reward followed by a close gives one true, not
    // two reports. A failure shows its message no sooner than 2 s after the popup opened. A skip
    // before or after the failure drops the message, because the player has already left the
    // popup.
    const Case cases[] = {
        {"reward, close",
         {{0.3f, Step::Fill}, {1.0f, Step::Reward}, {1.5f, Step::Close}},
         false,
         0,
         {true}},
        {"close early", {{0.3f, Step::Fill}, {1.5f, Step::Close}}, false, 0, {false}},
        {"fail at 0.5 s: message at 2 s", {{0.5f, Step::Fail}}, true, 2.0f, {false}},
        {"fail at 5 s: message at once", {{5.0f, Step::Fail}}, true, 5.0f, {false}},
        {"skip, then fail: no message",
         {{0.6f, Step::Skip}, {1.0f, Step::Fail}},
         false,
         0,
         {false}},
        {"fail, then skip: no message",
         {{0.5f, Step::Fail}, {1.0f, Step::Skip}},
         false,
         0,
         {false}},
        {"skip, then the ad", {{0.6f, Step::Skip}, {1.0f, Step::Fill}}, false, 0, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoogleAdHelper::ResetForTests();
        MySceneManager::GetFront()->Clear(nullptr);
        Frames(1);
        Defaults({{"rewardAdWithLoading", "0.5"}});
        auto sdk = Ready();
        std::vector<bool> reports;
        const float opened = engine::Time::RealtimeSinceStartup();
        MyAdHelper::ShowRewardVideoWithLoading([&](bool earned) {
            reports.push_back(earned);
            ExpectReleased();
        });
        ExpectHeld();
        const engine::Handle<WaitingVideoScene> popup = Popup()->GetHandle<WaitingVideoScene>();
        std::shared_ptr<ScriptedAd> ad;
        float message_at = -1;
        for (int frame = 0; frame < 160; ++frame) {
            const float t = engine::Time::RealtimeSinceStartup() - opened;
            for (const auto& [at, step] : c.steps) {
                if (std::fabs(t - at) >= 0.025f) continue;
                if (step == Step::Fill) ad = sdk->Fill(0);
                if (step == Step::Fail) sdk->Fail(0);
                if (step == Step::Reward) ad->Reward();
                if (step == Step::Close) ad->Close();
                if (step == Step::Skip) {
                    if (WaitingVideoScene* open = popup.Get()) open->Skip();
                }
            }
            Frames(1);
            // Noted on the first frame that finds the message, while nobody has pressed its button
            // yet.
            if (message_at < 0 && Message(MySceneManager::GetFront())) {
                message_at = engine::Time::RealtimeSinceStartup() - opened;
                EXPECT_EQ(popup.Get(), nullptr);  // the popup made way for the message
                EXPECT_TRUE(reports.empty());     // the message's button reports
            }
        }
        EXPECT_EQ(message_at >= 0, c.message);
        if (c.message) {
            EXPECT_NEAR(message_at, c.message_at, 0.11f);
            // The press is what sends the false to the caller. The second that follows gives the
            // message time to close.
            PressMessage(MySceneManager::GetFront());
            Advance(1.0f);
            EXPECT_EQ(Message(MySceneManager::GetFront()), nullptr);
        }
        EXPECT_EQ(reports, c.reports);
        // Holds for the row that ends with a fill, where the ad arrives after the skip and must
        // not cover the game.
        if (ad && c.steps.back().second == Step::Fill) {
            EXPECT_EQ(ad->shows, 0);
        }
        EXPECT_EQ(popup.Get(), nullptr);
        ExpectReleased();
    }
}

TEST_F(Pacing, SkipIsOfferedAfterTheRemoteDelay) {
    struct Case {
        const char* delay;
        int hidden_frames;  // frames of 0.05 s with skip still hidden
    };
    // For a delay of 1 s, 19 frames of 0.05 s reach 0.95 s with the button still hidden, and two
    // more reach 1.05 s, where it has to show.
    const Case cases[] = {{"0", 0}, {"1", 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        GoogleAdHelper::ResetForTests();
        MySceneManager::GetFront()->Clear(nullptr);
        Frames(1);
        Defaults({{"interstitialAdWithLoading", c.delay}});
        Ready();
        MyAdHelper::ShowInterstitialAdWithLoading(nullptr);
        WaitingVideoScene* popup = Popup();
        ASSERT_NE(popup, nullptr);
        // Even a delay of 0 doesn't show the button in the same frame as the popup.
        EXPECT_FALSE(popup->SkipShown());
        Frames(c.hidden_frames);
        EXPECT_FALSE(popup->SkipShown());
        Frames(2);
        EXPECT_TRUE(popup->SkipShown());
        MySceneManager::GetFront()->Clear(nullptr);
        Frames(1);
    }
}

// Clearing the stack takes the popup away with no answer, skip or close behind it. The caller
// still has to hear once, and a rewarded caller hears false, or the game would wait for good with
// the busy token held.
TEST_F(Pacing, APopupGoneUnreportedReportsOnce) {
    for (bool rewarded : {false, true}) {
        SCOPED_TRACE(rewarded ? "rewarded" : "interstitial");
        GoogleAdHelper::ResetForTests();
        Ready();
        int reports = 0;
        if (rewarded) {
            MyAdHelper::ShowRewardVideoWithLoading([&](bool earned) {
                EXPECT_FALSE(earned);
                ++reports;
            });
        } else {
            MyAdHelper::ShowInterstitialAdWithLoading([&] { ++reports; });
        }
        ASSERT_NE(Popup(), nullptr);
        MySceneManager::GetFront()->Clear(nullptr);
        Frames(2);
        EXPECT_EQ(reports, 1);
        ExpectReleased();
    }
}

TEST_F(Pacing, ThePopupClosesItselfAndKeepsAPopupAboveIt) {
    auto sdk = Ready();
    int reports = 0;
    MyAdHelper::ShowInterstitialAdWithLoading([&] { ++reports; });
    // Something else opens on the front stack above the waiting popup.
    auto* above = MySceneManager::GetFront()->Popup<MessageScene>(
        "message_scene.prefab", nullptr, nullptr, nullptr, MySceneManager::kGrayColor);
    ASSERT_NE(above, nullptr);
    // A handle lets the test tell afterwards whether this scene survived without touching a
    // destroyed one.
    const engine::Handle<MessageScene> kept = above->GetHandle<MessageScene>();
    sdk->Fail(0);
    // The failure at the start is reported at 2 s, so 2.5 s leaves the popup time to close.
    Advance(2.5f);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_NE(kept.Get(), nullptr);
    // The waiting popup has to remove itself from under the message. Taking the top scene off the
    // stack instead would close the wrong one.
    EXPECT_EQ(MySceneManager::GetFront()->GetTopScene(), kept.Get());
}

// No service is started here, so there is no adapter and no waiting popup opens. The message goes
// to the default stack, and the caller hears false when its button is pressed, not when the
// message appears.
TEST_F(Pacing, RewardedWithoutAnAdapterShowsTheMessageThenFalse) {
    std::vector<bool> reports;
    MyAdHelper::ShowRewardVideoWithLoading([&](bool earned) { reports.push_back(earned); });
    Advance(1.0f);
    ASSERT_NE(Message(MySceneManager::GetDefault()), nullptr);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(BlockHelper::BusyCount(), 0);  // no flow, no token
    PressMessage(MySceneManager::GetDefault());
    Advance(1.0f);
    EXPECT_EQ(reports, std::vector<bool>{false});
    EXPECT_EQ(Message(MySceneManager::GetDefault()), nullptr);
}

}  // namespace
}  // namespace ads_test
