// The ad service and its four adapters over a scripted SDK on the manual
// clock: start-up and device gating, the consent flow, each format's load,
// show and end, the banner's retry, revenue records and the privacy form.
#include <cmath>

#include "ads_fixture.h"
#include "engine/device/device.h"
#include "framework/assets/platform_helper.h"
#include "screens/device/system_info_helper.h"

namespace ads_test {
namespace {

// Adds to the shared fixture the config bundle these tests need, and undoes the two process-wide
// settings they change: the URL opener and the system info.
class Adapters : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // Loaded bundles outlive a single test, so the bundle is looked up first and loaded just
        // by the first test that finds it absent.
        if (!engine::Bundles().Find("config.assetbundle")) {
            engine::Bundles().LoadFromFile(std::filesystem::path(VELMORA_BINARY_DIR) /
                                           "app/shipped/config.assetbundle");
        }
    }
    void TearDown() override {
        // The privacy test's opener refers to a vector local to that test's body, which is gone by
        // now. It is cleared before the base tear-down, because that still runs a frame.
        engine::Device::SetUrlOpenerForTests(nullptr);
        SystemInfoHelper::ResetForTests();
        AdsTest::TearDown();
    }
};

// Each case starts the service afresh with a memory size next to a limit. At 1124 MB mediation is
// still switched off and at 1125 it is not; 3072 MB gets no app-open adapter and 3073 does.
TEST_F(Adapters, StartWaitsForTheSdkAndGatesByMemory) {
    struct Case {
        int memory_mb;
        bool mediation_disabled;
        bool app_open;
    };
    const Case cases[] = {{1024, true, false},
                          {1124, true, false},
                          {1125, false, false},
                          {3072, false, false},
                          {3073, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memory_mb);
        GoogleAdHelper::ResetForTests();
        SystemInfoHelper::ResetForTests();
        SystemInfoHelper::StartInitialized(c.memory_mb);
        auto sdk = std::make_shared<ScriptedSdk>();
        GoogleAdHelper::SetSdk(sdk);
        GoogleAdHelper::Hooks hooks;
        hooks.memory_mb = [&c] { return c.memory_mb; };
        // The answer comes from the real SystemInfoHelper, started above with the same figure, so
        // the step between 3072 and 3073 is that helper's own and not a scripted value.
        hooks.high_end = [] { return SystemInfoHelper::IsHighEquipment(); };
        GoogleAdHelper::SetHooks(hooks);
        bool done = false;
        // A coroutine lambda reads its captures through the closure object, not from its own
        // frame. The closure therefore needs a name and must live until the routine has finished;
        // a temporary would be gone when the routine resumes.
        auto start = [&]() -> engine::Routine {
            co_await GoogleAdHelper::StartInitialized();
            done = true;
        };
        Host()->StartRoutine(start());
        Frames(5);
        EXPECT_EQ(sdk->mediation_disabled, c.mediation_disabled);
        EXPECT_FALSE(done);  // no time-out: it waits for the SDK
        EXPECT_FALSE(GoogleAdHelper::initializeWithLoading);
        // The scripted SDK starts with this tag set to true, so false proves that the consent
        // request was made, and made before the SDK reported its start.
        EXPECT_FALSE(sdk->under_age_tag);
        EXPECT_TRUE(sdk->privacy.first_user_consent);
        EXPECT_TRUE(sdk->privacy.first_do_not_sell);
        EXPECT_EQ(sdk->privacy.second_gdpr_consent, 0);
        EXPECT_EQ(sdk->privacy.second_personalised_consent, 0);
        sdk->CompleteInitialize();
        Frames(2);
        EXPECT_TRUE(done);
        EXPECT_TRUE(GoogleAdHelper::initializeWithLoading);
        EXPECT_FLOAT_EQ(sdk->volume, 0.5f);
        EXPECT_NE(GoogleAdHelper::admobBannerAd, nullptr);
        EXPECT_NE(GoogleAdHelper::admobInterstitialAd, nullptr);
        EXPECT_NE(GoogleAdHelper::admobRewardedAd, nullptr);
        EXPECT_EQ(GoogleAdHelper::admobOpenAppAd != nullptr, c.app_open);
        // Ready does not mean that an ad is loaded: at 3073 MB this is true although nothing has
        // been requested yet.
        EXPECT_EQ(GoogleAdHelper::IsAppOpenAdReady(), c.app_open);
        // Not high-end: every app-open call does nothing.
        GoogleAdHelper::RequestAppOpenAd([](bool) { ADD_FAILURE() << "no adapter, no answer"; });
        GoogleAdHelper::ShowAppOpenAd();
        Frames(2);
        // Two frames cover the queue turn an app-open request takes. At 3073 MB the single load is
        // left unanswered, so the failing callback above stays silent in that case too.
        EXPECT_EQ(sdk->LoadsOf(AdFormat::AppOpen), c.app_open ? 1u : 0u);
    }
}

// Finished means that the flow has ended, not that the player agreed. The flag turns true when the
// form is dismissed, or as soon as the info update fails, and then no form is asked for.
TEST_F(Adapters, ConsentFinishesOnTheFormOrOnAnError) {
    auto sdk = Started();
    EXPECT_FALSE(GoogleAdHelper::initializeWithGDPR);
    FromThread([&] { sdk->consent_update(std::nullopt); });
    Frames(1);
    // This has to be an ASSERT: calling an empty std::function throws, and an exception that
    // leaves a std::thread ends the whole test program.
    ASSERT_TRUE(sdk->consent_form);
    EXPECT_FALSE(GoogleAdHelper::initializeWithGDPR);
    FromThread([&] { sdk->consent_form(std::nullopt); });
    Frames(1);
    EXPECT_TRUE(GoogleAdHelper::initializeWithGDPR);

    GoogleAdHelper::ResetForTests();
    auto failing = Started();
    FromThread([&] { failing->consent_update(AdError{1, "offline"}); });
    Frames(1);
    EXPECT_TRUE(GoogleAdHelper::initializeWithGDPR);
    EXPECT_FALSE(failing->consent_form);
}

// Requests made before the start are dropped without an answer, so a caller must not wait for the
// callback. The show calls report the refusal through their return value alone.
TEST_F(Adapters, EveryCallBeforeTheStartIsFalseOrZero) {
    bool answered = false;
    EXPECT_FALSE(GoogleAdHelper::IsInterstitialReady());
    EXPECT_FALSE(GoogleAdHelper::IsInterstitialCanShowAd());
    EXPECT_FALSE(GoogleAdHelper::ShowInterstitialAd([&] { answered = true; }, nullptr));
    EXPECT_FALSE(GoogleAdHelper::IsVideoAdReady());
    EXPECT_FALSE(GoogleAdHelper::ShowRewardVideo([&](bool) { answered = true; }));
    EXPECT_FALSE(GoogleAdHelper::IsBannerReady());
    EXPECT_EQ(GoogleAdHelper::GetHeightInPixels(), 0.0f);
    EXPECT_FALSE(GoogleAdHelper::IsAppOpenAdReady());
    GoogleAdHelper::RequestInterstitialAd([&](bool) { answered = true; });
    GoogleAdHelper::RequestRewardVideo([&](bool) { answered = true; });
    GoogleAdHelper::RequestAppOpenAd([&](bool) { answered = true; });
    GoogleAdHelper::ShowBanner();
    GoogleAdHelper::DestroyBanner();
    GoogleAdHelper::ShowAppOpenAd();
    GoogleAdHelper::DestroyInterstitialAd();
    GoogleAdHelper::DestroyRewardVideoAd();
    GoogleAdHelper::DestroyAppOpenAd();
    // The frames give a wrongly queued answer the chance to arrive before the flag is checked.
    Frames(3);
    EXPECT_FALSE(answered);
    EXPECT_FALSE(GoogleAdHelper::interstitial_showing);
    EXPECT_FALSE(GoogleAdHelper::openAd_showing);
}

// The end comes from whichever is first, the one-second step or the close notice, and the other
// must add nothing. In the 10 s case the end is reported at 1 s and the close nine seconds later
// leaves the count at 1, which is why the loop runs for 12 s.
TEST_F(Adapters, InterstitialEndsOnceAtOneSecondOrAtAnEarlierClose) {
    // close_at < 0: never closed within the case.
    struct Case {
        const char* what;
        float close_at;
        float ends_at;
    };
    const Case cases[] = {{"closed at 10 s", 10.0f, 1.0f},
                          {"closed at 0.5 s", 0.5f, 0.5f},
                          {"never closed", -1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoogleAdHelper::ResetForTests();
        auto sdk = Started();
        std::vector<bool> loaded;
        bool loaded_on_main = false;
        GoogleAdHelper::RequestInterstitialAd([&](bool ok) {
            loaded.push_back(ok);
            loaded_on_main = OnMainThread();
        });
        ASSERT_EQ(sdk->LoadsOf(AdFormat::Interstitial), 1u);  // the request starts at once
        EXPECT_EQ(sdk->loads[0].unit, "unit/interstitial");
        auto ad = sdk->Fill(0);
        EXPECT_TRUE(loaded.empty());  // answers go through the main-thread queue
        Frames(1);
        EXPECT_EQ(loaded, std::vector<bool>{true});
        EXPECT_TRUE(loaded_on_main);
        int ends = 0;
        float ended_at = -1;
        const float shown_at = engine::Time::TimeSinceLevelLoad();
        ASSERT_TRUE(GoogleAdHelper::ShowInterstitialAd(
            [&] {
                ++ends;
                ended_at = engine::Time::TimeSinceLevelLoad() - shown_at;
            },
            nullptr));
        EXPECT_TRUE(GoogleAdHelper::interstitial_showing);
        EXPECT_FALSE(GoogleAdHelper::IsInterstitialReady());
        EXPECT_EQ(ad->shows, 1);
        for (float t = 0; t < 12.0f; t += 0.05f) {
            // With steps of 0.05 s, half a step on either side picks the frame nearest to
            // close_at. For 0.5 s that is after ten frames; the notice then waits for the next
            // frame's queue, so the end is seen about 0.05 s late, within the 0.11 s allowed
            // below.
            if (c.close_at >= 0 && std::fabs(t - c.close_at) < 0.025f) ad->Close();
            Frames(1);
        }
        EXPECT_EQ(ends, 1);
        EXPECT_NEAR(ended_at, c.ends_at, 0.11f);
    }
}

// The showing flag covers the cool-down as well as the ad itself. The 20 s count from the end step
// at about 1 s and not from the show, so the flag is still set at about 20.5 s and is clear at
// about 21.5 s.
TEST_F(Adapters, InterstitialCoolDownAndClicks) {
    auto sdk = Started();
    Defaults({{"interstitialAdIntervals", "20"}});
    GoogleAdHelper::RequestInterstitialAd(nullptr);
    auto ad = sdk->Fill(0);
    Frames(1);
    int clicks = 0;
    bool click_on_main = false;
    ASSERT_TRUE(GoogleAdHelper::ShowInterstitialAd(nullptr, [&] {
        ++clicks;
        click_on_main = OnMainThread();
    }));
    ad->Click();
    Frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(click_on_main);
    Advance(1.0f);  // the end step
    Advance(19.5f);
    EXPECT_TRUE(GoogleAdHelper::interstitial_showing);
    Advance(1.0f);
    EXPECT_FALSE(GoogleAdHelper::interstitial_showing);
    // A shown ad cannot be shown twice; without a loaded ad nothing shows.
    ad->can_show = false;
    // Showing a scripted ad leaves can_show as it was, so the test turns it off by hand to act as
    // an SDK that refuses a used ad. A refused show must not set the flag, or a cool-down would
    // begin with no ad on the screen.
    EXPECT_FALSE(GoogleAdHelper::ShowInterstitialAd(nullptr, nullptr));
    EXPECT_FALSE(GoogleAdHelper::interstitial_showing);
}

// Both requests reach the SDK, and the order of the answers decides which ad stays, not the order
// of the requests. Load 1 is filled first and load 0 last, so the ad of load 0 replaces the other,
// which is destroyed.
TEST_F(Adapters, OverlappingLoadsKeepOnlyTheNewestAd) {
    struct Case {
        AdFormat format;
        std::function<void()> request;
        std::function<bool()> can_show;
    };
    const Case cases[] = {
        {AdFormat::Interstitial, [] { GoogleAdHelper::RequestInterstitialAd(nullptr); },
         [] { return GoogleAdHelper::IsInterstitialCanShowAd(); }},
        {AdFormat::AppOpen, [] { GoogleAdHelper::RequestAppOpenAd(nullptr); },
         [] { return GoogleAdHelper::admobOpenAppAd->CanShowAd(); }},
        {AdFormat::Rewarded, [] { GoogleAdHelper::RequestRewardVideo(nullptr); },
         [] { return GoogleAdHelper::admobRewardedAd->CanShowAd(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(services::FormatName(c.format));
        GoogleAdHelper::ResetForTests();
        auto sdk = Started();
        c.request();
        // An app-open load reaches the SDK one queue turn after its request. The frame between the
        // requests keeps index 0 for the older one and index 1 for the newer one in each format.
        Frames(1);
        c.request();
        Frames(1);
        ASSERT_EQ(sdk->LoadsOf(c.format), 2u);
        auto second = sdk->Fill(1);
        Frames(1);
        auto first = sdk->Fill(0);  // the older answer arrives last
        Frames(1);
        EXPECT_TRUE(second->destroyed);
        EXPECT_FALSE(first->destroyed);
        // A destroyed scripted ad cannot be shown, so this fails if the adapter still holds the
        // one it replaced.
        EXPECT_TRUE(c.can_show());
    }
}

TEST_F(Adapters, AppOpenRequestsOneQueueTurnLaterAndIgnoresClicks) {
    auto sdk = Started();
    std::vector<bool> answers;
    GoogleAdHelper::RequestAppOpenAd([&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(sdk->LoadsOf(AdFormat::AppOpen), 0u);
    Frames(1);
    ASSERT_EQ(sdk->LoadsOf(AdFormat::AppOpen), 1u);
    EXPECT_EQ(sdk->loads[0].unit, "unit/AppOpenAd");
    // Success means "no error", even for an answer that brought an error and an ad.
    sdk->Answer(0, std::make_shared<ScriptedAd>(AdFormat::AppOpen), AdError{1, "late"});
    Frames(1);
    EXPECT_EQ(answers, std::vector<bool>{false});

    GoogleAdHelper::RequestAppOpenAd([&](bool ok) { answers.push_back(ok); });
    Frames(1);
    auto ad = sdk->Fill(1);
    Frames(1);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    int clicks = 0, ends = 0;
    // The adapter is called directly because the service's own ShowAppOpenAd is called without
    // callbacks, which would leave nothing to count.
    ASSERT_TRUE(GoogleAdHelper::admobOpenAppAd->ShowAd([&](bool) { ++ends; }, [&] { ++clicks; }));
    ad->Click();
    Frames(1);
    ad->Close();
    Frames(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(ad->destroyed);  // dropped on the close notice
    EXPECT_EQ(GoogleAdHelper::admobOpenAppAd->Held(), nullptr);
    // Two seconds carry the clock past the one-second end step, which must stay silent once the
    // close has reported the end.
    Advance(2.0f);
    EXPECT_EQ(ends, 1);
}

TEST_F(Adapters, AppOpenCoolDown) {
    auto sdk = Started();
    Defaults({{"openAdWithIntervals", "30"}});
    GoogleAdHelper::RequestAppOpenAd(nullptr);
    Frames(1);
    sdk->Fill(0);
    Frames(1);
    GoogleAdHelper::ShowAppOpenAd();
    EXPECT_TRUE(GoogleAdHelper::openAd_showing);
    EXPECT_FALSE(GoogleAdHelper::IsAppOpenAdReady());
    Advance(1.0f + 29.5f);
    EXPECT_TRUE(GoogleAdHelper::openAd_showing);
    Advance(1.0f);
    EXPECT_FALSE(GoogleAdHelper::openAd_showing);
}

// Neither three seconds on the screen nor the reward notice brings a result. The close does so,
// 0.2 s later, and the result is true just when the reward came before it.
TEST_F(Adapters, RewardedReportsAfterTheCloseWithTheReward) {
    struct Case {
        const char* what;
        bool reward;
        bool expected;
    };
    const Case cases[] = {{"closed before the reward", false, false},
                          {"reward, then close", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoogleAdHelper::ResetForTests();
        // The list belongs to the fixture and not to the SDK, so a hold from the first case would
        // still be in it and break the comparison with a single entry below.
        holds_.clear();
        auto sdk = Started();
        GoogleAdHelper::RequestRewardVideo(nullptr);
        EXPECT_EQ(sdk->loads.back().unit, "unit/rewardedAd");
        auto ad = sdk->Fill(0);
        Frames(1);
        std::vector<bool> results;
        ASSERT_TRUE(
            GoogleAdHelper::ShowRewardVideo([&](bool earned) { results.push_back(earned); }));
        Advance(3.0f);
        EXPECT_TRUE(results.empty());  // no end step for rewarded videos
        if (c.reward) ad->Reward();
        Frames(1);
        ad->Close();
        Frames(1);
        // The hold on input is asked for as the close is handled, and lasts as long as the wait
        // before the result, 0.2 s.
        EXPECT_EQ(holds_, std::vector<float>{0.2f});
        Advance(0.1f);
        EXPECT_TRUE(results.empty());
        Advance(0.2f);  // 0.2 s, plus the frame the queue takes to file a delayed action
        EXPECT_EQ(results, std::vector<bool>{c.expected});
        // The mark is cleared with the report, so the next video does not begin with this one's
        // reward.
        EXPECT_FALSE(GoogleAdHelper::admobRewardedAd->completed);
        ad->Close();  // a second close notice reports nothing more
        Advance(0.5f);
        EXPECT_EQ(results.size(), 1u);
    }
}

TEST_F(Adapters, RewardedThatCannotShowResetsAndAnswersFalse) {
    auto sdk = Started();
    GoogleAdHelper::RequestRewardVideo(nullptr);
    auto ad = sdk->Fill(0, false);
    Frames(1);
    // Plays the part of a mark left by an earlier video. The refused show must clear it, or a
    // later video closed early could report a reward that was not earned.
    GoogleAdHelper::admobRewardedAd->completed = true;
    EXPECT_FALSE(GoogleAdHelper::ShowRewardVideo([](bool) { ADD_FAILURE(); }));
    EXPECT_FALSE(GoogleAdHelper::admobRewardedAd->completed);
    EXPECT_EQ(ad->shows, 0);
}

TEST_F(Adapters, BannerShowsOnceAndRetriesEveryThirtySeconds) {
    auto sdk = Started();
    GoogleAdHelper::ShowBanner();
    GoogleAdHelper::ShowBanner();
    EXPECT_EQ(sdk->banners, 1);
    ASSERT_NE(sdk->banner, nullptr);
    EXPECT_EQ(sdk->banner->loads, 1);
    EXPECT_EQ(sdk->banner_unit, "unit/bannerView");
    EXPECT_EQ(sdk->banner_width, app_->ScreenSize().x);
    EXPECT_TRUE(GoogleAdHelper::IsBannerReady());
    EXPECT_EQ(GoogleAdHelper::GetHeightInPixels(), 168.0f);
    // Destroying the banner just hides it here. The same view is visible again after the next
    // ShowBanner, and the load count is still 1 when the loop below begins.
    GoogleAdHelper::DestroyBanner();
    EXPECT_FALSE(sdk->banner->visible);
    GoogleAdHelper::ShowBanner();
    EXPECT_TRUE(sdk->banner->visible);
    // Each failure arms one retry. The count starts at 1, so in each round it stays at the round's
    // number until 29.9 s and is one higher by 30.1 s. The scripted banner does not fail by
    // itself, so each round has to send a new failure.
    for (int retry = 1; retry <= 3; ++retry) {
        SCOPED_TRACE(retry);
        sdk->banner->Fail();
        Advance(29.9f);
        EXPECT_EQ(sdk->banner->loads, retry);
        Advance(0.2f);
        EXPECT_EQ(sdk->banner->loads, retry + 1);
    }
}

TEST_F(Adapters, PaidNoticesGoStraightToAttributionInSinglePrecision) {
    auto sdk = Started();
    GoogleAdHelper::RequestInterstitialAd(nullptr);
    auto ad = sdk->Fill(0);
    Frames(1);
    ASSERT_TRUE(GoogleAdHelper::ShowInterstitialAd(nullptr, nullptr));
    ad->Paid({1234567, "EUR"});  // no frame runs: handled where it arrives
    GoogleAdHelper::ShowBanner();
    FromThread([&] { sdk->banner->paid({12500, "USD"}); });
    // Notices are recorded on the thread they arrive on, so the list is read under the recorder's
    // own lock. It is held to the end of the test: a paid notice sent below this line would block
    // on it while FromThread waits for the notice.
    std::lock_guard<std::mutex> lock(attribution_->mutex);
    ASSERT_EQ(attribution_->records.size(), 2u);
    const auto& record = attribution_->records[0];
    EXPECT_EQ(record.source, "admob_sdk");
    // Both numbers are exact as floats, being whole and below 2^24, so just the quotient is
    // rounded and then widened to double. Dividing in double would give the value the next check
    // rules out.
    EXPECT_EQ(record.revenue, static_cast<double>(1234567.0f / 1000000.0f));
    EXPECT_NE(record.revenue, 1.234567);
    EXPECT_EQ(record.currency, "EUR");
    EXPECT_EQ(record.network, "scripted_network");
    EXPECT_EQ(attribution_->records[1].network, "banner_network");
    EXPECT_EQ(attribution_->records[1].revenue, static_cast<double>(12500.0f / 1000000.0f));
}

// Of the four calls, the first two open the link at once. The third shows a form that closes
// without an error and opens nothing, and the fourth falls back to the link when its form fails,
// which makes three links.
TEST_F(Adapters, PrivacyOptionsOpenTheLinkUntilConsentIsDoneOrOnAnError) {
    ASSERT_TRUE(Halcyra::Platform::PlatformHelper::LoadTable());
    std::vector<std::string> opened;
    engine::Device::SetUrlOpenerForTests([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    GoogleAdHelper::ShowPrivacyOptionsForm();  // before the service: the link
    auto sdk = Started();
    GoogleAdHelper::ShowPrivacyOptionsForm();  // consent not finished: the link
    EXPECT_EQ(sdk->privacy_forms, 0);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "https://www.velmora-games.com/privacy");
    FromThread([&] { sdk->consent_update(AdError{1, "offline"}); });
    Frames(1);
    GoogleAdHelper::ShowPrivacyOptionsForm();
    EXPECT_EQ(sdk->privacy_forms, 1);
    FromThread([&] { sdk->privacy_form(std::nullopt); });
    Frames(1);
    EXPECT_EQ(opened.size(), 2u);
    GoogleAdHelper::ShowPrivacyOptionsForm();
    FromThread([&] { sdk->privacy_form(AdError{2, "form failed"}); });
    Frames(1);
    EXPECT_EQ(opened.size(), 3u);
    // The table is loaded in this test's body and not in SetUp, so it is also unloaded here.
    Halcyra::Platform::PlatformHelper::UnloadForTests();
}

}  // namespace
}  // namespace ads_test
