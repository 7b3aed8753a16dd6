// The ads stand-in as it runs in the game: its settings file, each format's
// switches, the countdowns and the reward, the banner strip, the consent
// forms and what it records; then its screens and the waiting popup drawn
// headless for a person to look at.
#include "services/ads/local_ads_sdk.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "ads_fixture.h"
#include "engine/files/files.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "framework/input/escape_input_helper.h"
#include "framework/scenes/scene_effect.h"
#include "services/ads/waiting_video_scene.h"

namespace ads_test {
namespace {

using services::FillAnswer;
using services::LocalAdsSdk;
using services::LocalAdsSettings;

// The error string is the verdict: Parse leaves it empty for good text and fills it for bad, so
// the loop reads malformed from that alone. The part after the loop parses one good row again to
// look at the values themselves.
TEST(LocalAdsSettings, ParseTable) {
    struct Case {
        const char* what;
        const char* text;
        bool malformed;
    };
    // "every member" is used again by its index, 2, after the loop, so new rows belong below it.
    // Empty and blank text count as well formed. 18446744073709551615 is 2^64 - 1, which would fit
    // an unsigned 64-bit integer but not a signed one; it has to be refused rather than wrapped to
    // a negative amount.
    const Case cases[] = {
        {"empty", "", false},
        {"blank", " \n\t", false},
        {"every member",
         R"({"interstitial": {"answer": "no_fill", "latency": 0.8, "countdown": 5},
             "app_open": {"answer": "cannot_show"}, "rewarded": {"answer": "fail", "error": "x"},
             "banner": {"latency": 0}, "consent": {"required": true, "fails": false,
             "privacy_form_fails": true, "error": "e"},
             "revenue": {"micros": 1234567, "currency": "EUR", "network": "n"}})",
         false},
        {"not JSON", "{", true},
        {"an array", "[]", true},
        {"a format that is not an object", R"({"banner": 3})", true},
        {"an unknown answer", R"({"rewarded": {"answer": "maybe"}})", true},
        {"an answer that is not text", R"({"rewarded": {"answer": 1}})", true},
        {"negative latency", R"({"interstitial": {"latency": -1}})", true},
        {"latency past a minute", R"({"interstitial": {"latency": 61}})", true},
        {"countdown as text", R"({"interstitial": {"countdown": "5"}})", true},
        {"consent flag as a number", R"({"consent": {"required": 1}})", true},
        {"negative micros", R"({"revenue": {"micros": -1}})", true},
        {"fractional micros", R"({"revenue": {"micros": 1.5}})", true},
        {"micros past 64 bits", R"({"revenue": {"micros": 18446744073709551615}})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop so that the message from one bad row can't make the next good
        // row look malformed.
        std::string error;
        const LocalAdsSettings settings = LocalAdsSettings::Parse(c.text, &error);
        EXPECT_EQ(!error.empty(), c.malformed) << error;
        // Bad text still has to give settings that can be used: formats that fill, and no consent
        // form.
        if (c.malformed) {
            for (const auto& format : settings.formats) EXPECT_EQ(format.answer, FillAnswer::Fill);
            EXPECT_FALSE(settings.consent.required);
        }
    }
    // No error pointer is passed here, so that argument has to stay optional.
    const LocalAdsSettings full = LocalAdsSettings::Parse(cases[2].text);
    EXPECT_EQ(full.For(AdFormat::Interstitial).answer, FillAnswer::NoFill);
    EXPECT_FLOAT_EQ(full.For(AdFormat::Interstitial).latency, 0.8f);
    EXPECT_EQ(full.For(AdFormat::AppOpen).answer, FillAnswer::CannotShow);
    EXPECT_EQ(full.For(AdFormat::Rewarded).error, "x");
    EXPECT_FLOAT_EQ(full.For(AdFormat::Banner).latency, 0.0f);
    EXPECT_FLOAT_EQ(full.For(AdFormat::Rewarded).countdown, 15.0f);  // the default kept
    EXPECT_TRUE(full.consent.required);
    EXPECT_TRUE(full.consent.privacy_form_fails);
    EXPECT_EQ(full.revenue.micros, 1234567);
    EXPECT_EQ(full.revenue.currency, "EUR");
}

// Runs a LocalAdsSdk on a folder where the test writes the settings file and reads back the
// recorded events. A test starts a load, moves the clock with Advance or Frames, and looks at the
// outcome between the steps.
class Standin : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // The counter gives each test in the process another folder, so Events() doesn't pick up
        // lines that an earlier test's SDK wrote.
        folder_ = engine::Paths::DataFolder() / ("standin_" + std::to_string(++serial_));
        std::filesystem::create_directories(folder_);
        sdk_ = std::make_shared<LocalAdsSdk>(folder_ / "ads_settings.json", folder_);
    }
    void TearDown() override {
        // The SDK goes while the base fixture is still up, the reverse of the order in SetUp.
        sdk_.reset();
        AdsTest::TearDown();
    }
    // Tests call this again on an SDK that already exists and expect the next load to follow the
    // new text, so the file can't be read just once at construction. A failed write ends this
    // helper but not the test that called it.
    void Settings(const std::string& json) {
        ASSERT_TRUE(engine::Files::WriteText(folder_ / "ads_settings.json", json));
    }
    // The file holds one JSON value per line. A line that doesn't parse is skipped and a missing
    // file gives an empty list, so a caller that uses back() needs at least one recorded event.
    std::vector<engine::Json> Events() {
        std::vector<engine::Json> lines;
        std::ifstream in(folder_ / LocalAdsSdk::kEventsFileName);
        for (std::string line; std::getline(in, line);) {
            if (auto json = engine::ParseJson(line)) lines.push_back(*json);
        }
        return lines;
    }
    std::vector<std::string> Kinds() {
        std::vector<std::string> kinds;
        for (const auto& line : Events()) kinds.push_back(engine::GetString(line, "kind"));
        return kinds;
    }
    // What a load's callback left behind. on_main starts as true, so a test that expects false
    // also shows that the callback wrote it.
    struct Loaded {
        bool answered = false;
        bool on_main = true;
        std::shared_ptr<services::FullScreenAd> ad;
        std::optional<AdError> error;
    };
    // Returns before the answer comes. The callback shares ownership of the result and holds the
    // main thread's id by value, so a late answer on another thread has somewhere valid to write
    // and doesn't touch the fixture.
    std::shared_ptr<Loaded> Load(AdFormat format) {
        auto result = std::make_shared<Loaded>();
        const auto main = main_thread_;
        sdk_->LoadFullScreen(format, "unit-1", [result, main](auto ad, auto error) {
            result->answered = true;
            result->on_main = std::this_thread::get_id() == main;
            result->ad = std::move(ad);
            result->error = std::move(error);
        });
        return result;
    }
    std::string Label(const char* path) {
        auto* text = engine::FindComponent<engine::Text>(sdk_->Screen(), path);
        return text ? text->text : "<none>";
    }
    // No screen, no such child, and a child hidden by itself or by a parent read alike as false.
    // To prove that a button is hidden, a test must also check that the screen is up.
    bool Shown(const char* path) {
        engine::Object* screen = sdk_->Screen();
        engine::Object* child = screen ? screen->Find(path) : nullptr;
        return child && child->ActiveInHierarchy();
    }

    static inline int serial_ = 0;
    std::filesystem::path folder_;
    std::shared_ptr<LocalAdsSdk> sdk_;
};

// One SDK serves the twelve combinations of three formats and four answers; the file is rewritten
// before each load.
TEST_F(Standin, SwitchesPerFormat) {
    struct Case {
        const char* answer;
        bool ad;
        bool can_show;
        int code;
        const char* message;
    };
    // The file carries the same error text in each round. "fail" passes it on with code 0, while
    // "no_fill" ignores it and gives code 3 with "No fill.". Code and message aren't compared for
    // "fill" and "cannot_show", since those bring an ad.
    const Case answers[] = {{"fill", true, true, 0, ""},
                            {"no_fill", false, false, 3, "No fill."},
                            {"fail", false, false, 0, "Server said no"},
                            {"cannot_show", true, false, 0, ""}};
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::AppOpen, AdFormat::Rewarded}) {
        const std::string name(services::FormatName(format));
        for (const Case& c : answers) {
            SCOPED_TRACE(name + " " + c.answer);
            Settings("{\"" + name + "\": {\"answer\": \"" + c.answer +
                     "\", \"latency\": 0.4, \"error\": \"Server said no\"}}");
            auto loaded = Load(format);
            // The two steps lie either side of the 0.4 s latency: nothing at 0.35 s, an answer by
            // 0.45 s.
            Advance(0.35f);
            EXPECT_FALSE(loaded->answered);
            Advance(0.1f);
            ASSERT_TRUE(loaded->answered);
            EXPECT_FALSE(loaded->on_main);  // answers come from the SDK's own thread
            EXPECT_EQ(loaded->ad != nullptr, c.ad);
            if (loaded->ad) {
                // "cannot_show" is a load that succeeds with an ad that refuses to be shown, so
                // having an ad isn't enough to know it can run.
                EXPECT_EQ(loaded->ad->CanShowAd(), c.can_show);
                EXPECT_EQ(loaded->ad->ResponseInfo().loaded_adapter_source_name,
                          "Velmora Local Exchange");
            } else {
                ASSERT_TRUE(loaded->error);
                EXPECT_EQ(loaded->error->code, c.code);
                EXPECT_EQ(loaded->error->message, c.message);
            }
            const auto kinds = Kinds();
            // The events file grows from round to round, so the last line is the one that belongs
            // to this load.
            EXPECT_EQ(kinds.back(), c.ad ? "loaded" : "load_failed");
        }
    }
}

// "fail" is a valid answer by itself, but the latency of -3 spoils the file. The ad that arrives
// shows that the good member is dropped along with the bad one, not half applied.
TEST_F(Standin, AMalformedFileFillsEverything) {
    Settings(R"({"rewarded": {"answer": "fail", "latency": -3}})");
    auto loaded = Load(AdFormat::Rewarded);
    Advance(0.6f);
    ASSERT_TRUE(loaded->answered);
    EXPECT_NE(loaded->ad, nullptr);
}

TEST_F(Standin, InterstitialCountsDownToItsCloseButton) {
    Settings(R"({"interstitial": {"latency": 0, "countdown": 3}})");
    auto loaded = Load(AdFormat::Interstitial);
    // Even with latency 0 the answer is given a frame to arrive.
    Frames(1);
    ASSERT_NE(loaded->ad, nullptr);
    int closes = 0, clicks = 0;
    loaded->ad->SetOnClosed([&] { ++closes; });
    loaded->ad->SetOnClicked([&] { ++clicks; });
    int paid = 0;
    // The settings name no revenue, so this is the default amount: 12500 micros is 0.0125 of a
    // currency unit. The handler is set before Show because the payment comes with the showing.
    loaded->ad->SetOnPaid([&](const AdValue& value) {
        EXPECT_EQ(value.value_micros, 12500);
        ++paid;
    });
    loaded->ad->Show(nullptr);
    EXPECT_FALSE(loaded->ad->CanShowAd());  // one showing per ad
    Frames(1);
    EXPECT_EQ(paid, 1);
    ASSERT_NE(sdk_->Screen(), nullptr);
    EXPECT_EQ(Label("top_bar/unit_label"), "unit-1");
    // The count rounds up. One frame in, a little under 3 s is left and the label says 3; about a
    // second later under 2 s is left and it says 2.
    EXPECT_EQ(Label("top_bar/countdown"), "Ad closes in 3");
    EXPECT_FALSE(Shown("top_bar/close_button"));
    // Press has to answer false for a button that isn't shown yet.
    EXPECT_FALSE(sdk_->Press("close"));
    // The back key is taken while the ad is up, but closes nothing yet.
    Halcyra::Helpers::EscapeInputHelper::Get()->EscapeKeyDown();
    Frames(1);
    EXPECT_NE(sdk_->Screen(), nullptr);
    EXPECT_TRUE(sdk_->Press("creative"));
    Frames(1);
    EXPECT_EQ(clicks, 1);
    Advance(1.0f);
    EXPECT_EQ(Label("top_bar/countdown"), "Ad closes in 2");
    Advance(2.0f);
    EXPECT_TRUE(Shown("top_bar/close_button"));
    // The end of the countdown uncovers the button but doesn't close the ad by itself.
    EXPECT_EQ(closes, 0);
    Halcyra::Helpers::EscapeInputHelper::Get()->EscapeKeyDown();
    Frames(2);
    EXPECT_EQ(sdk_->Screen(), nullptr);
    EXPECT_EQ(closes, 1);
    const auto kinds = Kinds();
    // Looks for each kind somewhere in the list, without checking order or number.
    for (const char* kind : {"load_request", "loaded", "impression", "paid", "click", "closed"}) {
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
    }
}

// The two passes over a 2 s countdown differ by one wait of 0.6 s. Both reach about 1.5 s without
// a reward; the first then goes past 2 s and earns it, the second closes at once. The close is
// reported once either way, so the reward callback is what tells them apart.
TEST_F(Standin, RewardComesWhenTheCountdownEnds) {
    for (bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "watched to the end" : "closed sooner");
        Settings(R"({"rewarded": {"latency": 0, "countdown": 2}})");
        auto loaded = Load(AdFormat::Rewarded);
        Frames(1);
        ASSERT_NE(loaded->ad, nullptr);
        int rewards = 0, closes = 0;
        bool reward_on_main = true;
        loaded->ad->SetOnClosed([&] { ++closes; });
        loaded->ad->Show([&] {
            ++rewards;
            reward_on_main = OnMainThread();
        });
        Frames(1);
        EXPECT_TRUE(Shown("top_bar/close_button"));  // closing is always possible
        EXPECT_EQ(Label("top_bar/countdown"), "Reward in 2 s");
        Advance(1.5f);
        EXPECT_EQ(rewards, 0);
        EXPECT_FALSE(Shown("reward_banner"));
        if (wait) {
            Advance(0.6f);
            EXPECT_EQ(rewards, 1);
            EXPECT_FALSE(reward_on_main);
            EXPECT_TRUE(Shown("reward_banner"));
        }
        EXPECT_TRUE(sdk_->Press("close"));
        Frames(1);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(rewards, wait ? 1 : 0);
        // The closed event is the last line, and it records whether the reward was earned.
        EXPECT_EQ(engine::GetBool(Events().back(), "rewarded"), wait);
    }
}

TEST_F(Standin, BannerHeightAndStrip) {
    struct Case {
        float width;
        float height;
    };
    // The height is the width times 50/320, or 0.15625, rounded to the nearest pixel: 720 gives
    // 112.5 and so 113, 1080 gives 168.75 and so 169. Zero and negative widths give 0.
    const Case cases[] = {{320, 50}, {720, 113}, {1080, 169}, {1440, 225}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(LocalAdsSdk::AdaptiveBannerHeight(c.width), c.height) << c.width;
    }
    // NaN compares false with 0 under both < and <=, so a plain range check can let it through; it
    // has to give 0 as well.
    EXPECT_EQ(LocalAdsSdk::AdaptiveBannerHeight(std::nanf("")), 0);

    Settings(R"({"banner": {"latency": 0.3}})");
    auto banner = sdk_->CreateBanner("banner-unit", 540);
    // 540 times 0.15625 is 84.375, so 84. The strip drawn later must have this same height.
    EXPECT_EQ(banner->HeightInPixels(), 84);
    int paid = 0;
    banner->SetOnPaid([&](const AdValue&) { ++paid; });
    banner->LoadAd();
    Advance(0.2f);
    // No strip exists until the load is answered; the two 0.2 s steps lie either side of the 0.3 s
    // latency.
    EXPECT_EQ(sdk_->BannerStrip(), nullptr);
    Advance(0.2f);
    ASSERT_NE(sdk_->BannerStrip(), nullptr);
    EXPECT_EQ(paid, 1);
    engine::Object* strip = sdk_->BannerStrip()->Find("strip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->Rect().size_delta.y, 84);
    // Hide switches the strip off but keeps the object, so Show can bring it back without another
    // LoadAd.
    banner->Hide();
    EXPECT_FALSE(sdk_->BannerStrip()->ActiveSelf());
    banner->Show();
    EXPECT_TRUE(sdk_->BannerStrip()->ActiveSelf());

    Settings(R"({"banner": {"answer": "no_fill", "latency": 0}})");
    auto failing = sdk_->CreateBanner("banner-unit", 540);
    int failures = 0;
    failing->SetOnLoadFailed([&](const AdError& error) {
        EXPECT_EQ(error.code, 3);
        ++failures;
    });
    failing->LoadAd();
    Frames(1);
    EXPECT_EQ(failures, 1);
}

// The steps build on each other: the answer to the first form is what lets the second request pass
// without one, and the privacy options then show and change that stored answer.
TEST_F(Standin, ConsentIsAskedOnceAndKeptOnTheDevice) {
    Settings(R"({"consent": {"required": true}})");
    sdk_->SetPartnerPrivacy({true, true, 0, 0});
    // Gets one entry per dismissal, true when it came without an error.
    std::vector<bool> dismissed;
    auto ask = [&] {
        sdk_->LoadAndShowConsentFormIfRequired(
            [&](std::optional<AdError> error) { dismissed.push_back(!error); });
    };
    ask();
    Frames(1);
    ASSERT_NE(sdk_->Screen(), nullptr);
    EXPECT_TRUE(dismissed.empty());
    Halcyra::Helpers::EscapeInputHelper::Get()->EscapeKeyDown();  // a form must be answered
    Frames(1);
    EXPECT_NE(sdk_->Screen(), nullptr);
    EXPECT_TRUE(sdk_->Press("decline"));
    Frames(1);
    EXPECT_EQ(sdk_->Screen(), nullptr);
    // Declining isn't an error. The dismissal reports success, and the choice itself is found in
    // StoredConsent().
    EXPECT_EQ(dismissed, std::vector<bool>{true});
    EXPECT_EQ(sdk_->StoredConsent(), "denied");
    EXPECT_TRUE(sdk_->StoredPartnerPrivacy().first_do_not_sell);
    ask();  // answered before: no form
    Frames(1);
    EXPECT_EQ(sdk_->Screen(), nullptr);
    // The callback runs even when no form opens, so a caller that waits for it can go on.
    EXPECT_EQ(dismissed.size(), 2u);
    // The privacy options show the choice and can change it.
    std::vector<bool> privacy;
    sdk_->ShowPrivacyOptionsForm([&](std::optional<AdError> error) { privacy.push_back(!error); });
    // Unlike the required form, this one is looked for without running a frame first, so it has to
    // open within the call.
    ASSERT_NE(sdk_->Screen(), nullptr);
    EXPECT_EQ(Label("panel/status"), "You currently allow only non-personalised ads.");
    EXPECT_TRUE(sdk_->Press("consent"));
    Frames(1);
    EXPECT_EQ(sdk_->StoredConsent(), "granted");
    EXPECT_EQ(privacy, std::vector<bool>{true});

    Settings(R"({"consent": {"privacy_form_fails": true, "fails": true, "error": "down"}})");
    sdk_->ShowPrivacyOptionsForm([&](std::optional<AdError> error) { privacy.push_back(!error); });
    // Stays empty both when no callback comes and when one comes without an error, so the check
    // below is met by a reported failure alone.
    std::optional<AdError> update;
    sdk_->RequestConsentInfoUpdate(false, [&](std::optional<AdError> error) { update = error; });
    Advance(0.3f);
    EXPECT_EQ(privacy, (std::vector<bool>{true, false}));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->message, "down");
}

// --- pictures ------------------------------------------------------------------------

class Pictures : public Standin {
protected:
    // Runs a frame first so that the picture includes what changed since the last one. Names must
    // differ from picture to picture, as they become the file names.
    void Shoot(const std::string& name) {
        Frames(1);
        const auto dir = std::filesystem::path(VELMORA_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(app_->SaveFrame((dir / ("ads_" + name + ".png")).string()));
    }
    // Replaces the app with one of another size. The SDK and the scenes are let go while the old
    // app still exists; then the new app is made, and a new SDK on the same folder. Call it before
    // Table() and before loading ads.
    void Resize(int width, int height) {
        sdk_.reset();
        GoogleAdHelper::ResetForTests();
        Halcyra::ScenesManager::MySceneManager::DisposeAll();
        app_->RunFrame(0.01f);
        ui_.reset();
        app_.reset();
        MakeApp(width, height);
        sdk_ = std::make_shared<LocalAdsSdk>(folder_ / "ads_settings.json", folder_);
    }
    // The table felt behind the screens, as the game draws it.
    void Table() {
        engine::Object* canvas = engine::Object::Create("table");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::CanvasScaler>();
        auto* felt = engine::Object::Create("felt", canvas);
        felt->Rect().StretchToParent();
        auto* image = felt->AddComponent<engine::Image>();
        image->SetColor(engine::Color::FromBytes(21, 96, 52));
    }
};

TEST_F(Pictures, FullScreenAdsInBothShapes) {
    for (const auto& [width, height, shape] :
         {std::tuple{540, 960, "portrait"}, std::tuple{960, 540, "landscape"}}) {
        Resize(width, height);
        Table();
        Settings(R"({"interstitial": {"latency": 0, "countdown": 5},
                    "app_open": {"latency": 0, "countdown": 3},
                    "rewarded": {"latency": 0, "countdown": 4}})");
        for (AdFormat format : {AdFormat::Interstitial, AdFormat::AppOpen, AdFormat::Rewarded}) {
            const std::string name = std::string(services::FormatName(format)) + "_" + shape;
            auto loaded = Load(format);
            Frames(1);
            ASSERT_NE(loaded->ad, nullptr);
            // A lambda and nullptr share no common type, so the lambda is wrapped to let the
            // choice compile.
            loaded->ad->Show(format == AdFormat::Rewarded ? std::function<void()>([] {}) : nullptr);
            // At 1 s the countdowns of 5, 3 and 4 s are still running. The 4.5 s that follow bring
            // the total to 5.5 s, past the longest.
            Advance(1.0f);
            Shoot(name + "_countdown");
            Advance(4.5f);
            Shoot(name + (format == AdFormat::Rewarded ? "_rewarded" : "_close"));
            // A screen left open here would get into the next format's pictures.
            ASSERT_TRUE(sdk_->Press("close"));
            Frames(2);
        }
    }
}

TEST_F(Pictures, BannerAndConsentForm) {
    Resize(540, 960);
    Table();
    Settings(R"({"banner": {"latency": 0}, "consent": {"required": true}})");
    auto banner = sdk_->CreateBanner("banner-unit", 540);
    banner->LoadAd();
    Frames(2);
    Shoot("banner_portrait");
    sdk_->LoadAndShowConsentFormIfRequired(nullptr);
    Shoot("consent_form");
}

TEST_F(Pictures, TheWaitingPopupInBothFamilies) {
    for (const auto& [width, height, family] :
         {std::tuple{540, 960, "vertical"}, std::tuple{960, 540, "horizontal"}}) {
        Resize(width, height);
        Table();
        auto sdk = Started();
        GameData::Get().win_number = 9;
        // The 0.5 s skip delay falls between the two pictures, taken at about 0.3 s and 0.8 s. No
        // load is answered, so the popup keeps waiting; the next Resize disposes of it.
        Defaults({{"interstitialAdWithLoading", "0.5"}});
        MyAdHelper::ShowInterstitialAdWithLoading(nullptr);
        Advance(0.3f);
        Shoot(std::string("waiting_video_") + family + "_loading");
        Advance(0.5f);
        Shoot(std::string("waiting_video_") + family + "_skip");
    }
}

}  // namespace
}  // namespace ads_test
