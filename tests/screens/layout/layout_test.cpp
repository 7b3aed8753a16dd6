/*
 * Tests how the screen picks portrait or landscape, when it may change while running, and how much
 * room the notch and the banner take. A test sets how a simulated device is held, its size, insets
 * or model, and where the watcher matters steps the app so that it polls. The helpers keep static
 * state, which the fixture resets around each test. A counter fed by the rebuild callback tells a
 * change of family, which rebuilds the scene, from a flip within one, which does not.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "../../support/temp_folders.h"
#include "cardtable/records/game_data.h"
#include "engine/app/app.h"
#include "engine/app/input.h"
#include "engine/base/log.h"
#include "engine/device/device.h"
#include "engine/files/paths.h"
#include "framework/core/behaviour_script.h"
#include "screens/layout/orientation_device.h"
#include "screens/layout/orientation_helper.h"
#include "screens/layout/phone_safe_area.h"
#include "screens/layout/screen_size_helper.h"
#include "services/firebase/firebase_helper.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The variable exists so that the call can run at namespace scope, during static initialization
// and before the tests start. GoogleTest takes ownership of the environment and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new test_support::TempFolders("layout", test_support::TempFolders::Shipped::kEmpty));

// A headless app on a 1080 x 1920 virtual screen, a fresh player record and
// no locks; the rebuild seam counts its calls.
class Orientation : public ::testing::Test {
protected:
    void SetUp() override {
        GameData::ResetForTests();
        GameData::Get() = GameData();
        OrientationHelper::ResetForTests();
        OrientationDevice::ResetForTests();
        engine::Device::SetHeadlessWindowSize({1080, 1920});
        engine::Device::SetSimulatedInsets({});
        engine::Device::SetModel("Desktop");
        PhoneSafeArea::SetConfig({});
        ScreenSizeHelper::SetBannerHeightSource(nullptr);
        app_.SetScreenSize({1080, 1920});
        OrientationHelper::SetJoinPlayScene([this] { ++rebuilds_; });
    }
    void TearDown() override {
        OrientationHelper::ResetForTests();
        OrientationDevice::ResetForTests();
        engine::Device::SetHeadlessWindowSize({1080, 1920});
    }

    // Runs the start-up routine on a host of the test's own, as the splash does.
    void Start() {
        // The routine needs frames to run; after these two the tests expect the family to be
        // decided.
        engine::Object* splash = engine::Object::Create("splash");
        splash->AddComponent<BehaviourScript>()->StartRoutine(
            OrientationHelper::StartInitialized());
        Step(0.02f, 2);
    }
    // The watcher polls by elapsed time, so delta matters as much as the frame count: 20 frames of
    // 0.1 s are 2 s, or four polls, and the 0.6 s of Poll() covers one.
    void Step(float delta, int frames) {
        for (int i = 0; i < frames; ++i) app_.RunFrame(delta);
    }
    // Enough frames of 0.1 s for the next poll (and the shape wait after it).
    void Poll() { Step(0.1f, 6); }

    engine::App app_{engine::AppOptions::Headless()};
    int rebuilds_ = 0;
};

TEST_F(Orientation, SettingAgainstDeviceDecidesTheStartFamily) {
    struct Case {
        int setting;
        int held;  // how the device is held
        bool horizontal;
        int screen;
    };
    // Setting 0 follows the device, 1 forces landscape and 2 portrait. A forced family starts on
    // its own side: setting 1 held at 4 yields 3, while setting 0 held at 4 keeps 4. Held upside
    // down, 2, the start is plain portrait, 1.
    const Case cases[] = {
        {0, 1, false, 1},
        {0, 3, true, 3},
        {0, 4, true, 4},
        {0, 2, false, 1},
        {1, 1, true, 3},  // landscape setting on an upright device: landscape
                          // left
        {2, 3, false, 1},
        {2, 4, false, 1},  // portrait setting on a sideways device
        {1, 4, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " held " << c.held);
        OrientationHelper::ResetForTests();
        GameData::Get().orientation_number = c.setting;
        OrientationDevice::SetHeldOrientation(c.held);
        Start();
        EXPECT_EQ(OrientationHelper::screen_horizontal(), c.horizontal);
        EXPECT_EQ(OrientationHelper::OrientationString(), c.horizontal ? "horizontal" : "vertical");
        EXPECT_EQ(OrientationDevice::ScreenOrientation(), c.screen);
        // The virtual screen took the family's shape.
        const ScreenExtent size = OrientationDevice::ScreenSize();
        EXPECT_EQ(size.width > size.height, c.horizontal);
        ASSERT_NE(OrientationHelper::Host(), nullptr);
        EXPECT_EQ(OrientationHelper::Host()->Name(), "MyLayoutHelper");
    }
    // Choosing the family at start-up is not a switch, so none of the cases may trigger a rebuild.
    EXPECT_EQ(rebuilds_, 0);
}

TEST_F(Orientation, LocksAreASetOfNames) {
    OrientationHelper::OrientationDisable("default_fixed");
    OrientationHelper::OrientationDisable("play_tutorial");
    OrientationHelper::OrientationDisable("default_fixed");  // a second holder shares the key
    EXPECT_THAT(OrientationHelper::screen_fixeds(), ElementsAre("default_fixed", "play_tutorial"));
    OrientationHelper::OrientationRecover("default_fixed");  // the first release frees it
    EXPECT_THAT(OrientationHelper::screen_fixeds(), ElementsAre("play_tutorial"));
    // Releasing a name that is not held must leave the remaining lock alone.
    OrientationHelper::OrientationRecover("not_held");
    OrientationHelper::OrientationRecover("play_tutorial");
    EXPECT_THAT(OrientationHelper::screen_fixeds(), IsEmpty());
}

TEST_F(Orientation, WatcherSwitchesFamilyOnlyWhenNoLockIsHeldAndRebuildsOnce) {
    Start();
    ASSERT_FALSE(OrientationHelper::screen_horizontal());
    OrientationHelper::OrientationDisable("default_fixed");
    OrientationHelper::OrientationDisable("ad_showing");
    // The turn is made while locked and not repeated later. The switch after the last release
    // shows that the watcher goes by how the device is held now, so a turn made under a lock is
    // delayed, not lost.
    OrientationDevice::SetHeldOrientation(orientation_code::kLandscapeLeft);
    Step(0.1f, 20);  // four polls
    EXPECT_FALSE(OrientationHelper::screen_horizontal());
    EXPECT_EQ(rebuilds_, 0);

    OrientationHelper::OrientationRecover("default_fixed");
    Poll();
    EXPECT_FALSE(OrientationHelper::screen_horizontal()) << "one key is still held";

    OrientationHelper::OrientationRecover("ad_showing");
    Poll();
    EXPECT_TRUE(OrientationHelper::screen_horizontal());
    EXPECT_EQ(OrientationHelper::OrientationString(), "horizontal");
    EXPECT_EQ(rebuilds_, 1);
    const ScreenExtent size = OrientationDevice::ScreenSize();
    EXPECT_EQ(size.width, 1920);
    EXPECT_EQ(size.height, 1080);

    Step(0.1f, 20);  // nothing new: no second rebuild
    EXPECT_EQ(rebuilds_, 1);

    OrientationDevice::SetHeldOrientation(orientation_code::kPortrait);
    Poll();
    EXPECT_FALSE(OrientationHelper::screen_horizontal());
    EXPECT_EQ(rebuilds_, 2);
}

TEST_F(Orientation, FlipWithinTheFamilyNeverRebuilds) {
    Start();
    OrientationHelper::OrientationDisable("default_fixed");  // flips ignore locks
    // Upside down is still portrait: the screen code follows the device, but the family stays, so
    // there is nothing to rebuild. The poll runs with the lock held, which would stop a change of
    // family.
    OrientationDevice::SetHeldOrientation(orientation_code::kPortraitUpsideDown);
    Poll();
    EXPECT_EQ(OrientationDevice::ScreenOrientation(), orientation_code::kPortraitUpsideDown);
    OrientationHelper::OrientationRecover("default_fixed");
    Step(0.1f, 20);
    EXPECT_FALSE(OrientationHelper::screen_horizontal());
    EXPECT_EQ(rebuilds_, 0);
}

TEST_F(Orientation, OpenFrontSceneHoldsEverythingUntilItCloses) {
    Start();
    bool loading_open = true;
    // The callback reads the local by reference, so setting it to false below is what closes the
    // front stack. The pending turn is then picked up, to the side held: landscape right, not the
    // left that a forced landscape starts with.
    OrientationHelper::SetFrontStackOpen([&loading_open] { return loading_open; });
    OrientationDevice::SetHeldOrientation(orientation_code::kLandscapeRight);
    Step(0.1f, 20);
    EXPECT_FALSE(OrientationHelper::screen_horizontal());
    loading_open = false;
    Poll();
    EXPECT_TRUE(OrientationHelper::screen_horizontal());
    EXPECT_EQ(OrientationDevice::ScreenOrientation(), orientation_code::kLandscapeRight);
    EXPECT_EQ(rebuilds_, 1);
}

TEST_F(Orientation, BannerRuleByFamilyAndWins) {
    ASSERT_TRUE(FirebaseHelper::LoadDefaults(R"({"bannerAdWithWinNumber": "3"})"));
    std::vector<std::string> calls;
    OrientationHelper::SetBannerControls([&calls] { calls.push_back("show"); },
                                         [&calls] { calls.push_back("destroy"); });
    struct Case {
        int setting;
        int wins;
        const char* expected;  // "" : neither shown nor hidden
    };
    // The threshold is 3, given as a string. In portrait 2 wins leave the banner alone, while 3
    // and 10 show it; in landscape it is destroyed whatever the wins, even at 10.
    const Case cases[] = {
        {2, 2, ""}, {2, 3, "show"}, {2, 10, "show"}, {1, 0, "destroy"}, {1, 10, "destroy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " wins " << c.wins);
        calls.clear();
        GameData::Get().orientation_number = c.setting;
        GameData::Get().win_number = c.wins;
        Start();
        OrientationHelper::ShowBanner();
        if (*c.expected) {
            EXPECT_THAT(calls, ElementsAre(c.expected));
        } else {
            EXPECT_THAT(calls, IsEmpty());
        }
    }
    // The loaded defaults are static, so the threshold is dropped again for later tests.
    FirebaseHelper::ResetForTests();
}

// A virtual screen of that size with a simulated notch on top.
class Insets : public Orientation {};

TEST_F(Insets, TopInsetFromTheSafeAreaOrTheModelTable) {
    PhoneSafeArea::SetConfig(PhoneSafeArea::Parse(R"({"all_info": [
        {"deviceModel": "Pixel 7", "device_info": [{"width": 720, "height": 1500},
                                                   {"width": 1080, "height": 2280}]},
        {"deviceModel": "Pixel", "device_info": [{"width": 1080, "height": 2000}]}]})",
                                                  "test table"));
    struct Case {
        const char* model;
        int width, height, notch;
        float top;
    };
    // The inset is the screen height less the height in the table: 2400 - 2280 = 120, and 2400 -
    // 2000 = 400. Entries are tried in order and need to match only part of the model name, so
    // Pixel 7 Pro stops at Pixel 7 while Pixel 6 reaches Pixel. Listing Pixel first would catch
    // both.
    const Case cases[] = {
        {"Desktop", 1080, 1920, 96, 96},      // a reported inset always wins
        {"Pixel 7 Pro", 1080, 2400, 0, 120},  // tall, no inset: the first matching entry
        {"Pixel 7 Pro", 1440, 3200, 0, 0},    // that entry lacks the width: no fallback
        {"Pixel 6", 1080, 2400, 0, 400},      // the second entry
        {"Pixel 7", 1080, 1920, 0, 0},        // 16:9 never consults the table
        {"Galaxy", 1080, 2400, 0, 0},         // no entry for the model
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model + std::string(" ") + std::to_string(c.height));
        engine::Device::SetModel(c.model);
        engine::Device::SetHeadlessWindowSize({c.width, c.height});
        // The second value is the bottom inset and the last the top. The bottom stays 48 in each
        // case, as the model table has no say in it.
        engine::Device::SetSimulatedInsets({0, 48, 0, c.notch});
        EXPECT_FLOAT_EQ(ScreenSizeHelper::ScreenOffsetTop(), c.top);
        EXPECT_FLOAT_EQ(ScreenSizeHelper::ScreenOffsetBottom(), 48);
    }
}

TEST_F(Insets, MalformedTableEntriesAreSkippedNotFatal) {
    // Bad parts are dropped one at a time: an empty or numeric model loses its whole entry, while
    // A loses just the size with a quoted width and the one with a negative height, and keeps
    // 2200.
    const PhoneSafeArea table = PhoneSafeArea::Parse(R"({"all_info": [
        {"deviceModel": "", "device_info": [{"width": 1080, "height": 10}]},
        {"deviceModel": 7},
        {"deviceModel": "A", "device_info": [{"width": "1080", "height": 2000},
                                             {"width": 1080, "height": -5},
                                             {"width": 1080, "height": 2200}]}]})",
                                                     "test");
    ASSERT_EQ(table.all_info.size(), 1u);
    EXPECT_EQ(table.all_info[0].deviceModel, "A");
    ASSERT_EQ(table.all_info[0].device_info.size(), 1u);
    EXPECT_FLOAT_EQ(table.all_info[0].device_info[0].height, 2200);
    // Text that is not JSON and a list of the wrong type both give an empty table, so a lookup
    // simply finds no entry.
    EXPECT_TRUE(PhoneSafeArea::Parse("not json", "test").all_info.empty());
    EXPECT_TRUE(PhoneSafeArea::Parse(R"({"all_info": 3})", "test").all_info.empty());
}

TEST_F(Insets, BannerHeightIgnoresNonsenseFromTheAdLayer) {
    // A negative height and NaN both become 0, so a bad report takes up no room on the screen.
    const std::pair<float, float> cases[] = {{168, 168}, {0, 0}, {-20, 0}, {NAN, 0}};
    for (const auto& [reported, used] : cases) {
        ScreenSizeHelper::SetBannerHeightSource([reported] { return reported; });
        EXPECT_FLOAT_EQ(ScreenSizeHelper::GetHeightInPixels(), used) << reported;
    }
}

// The developer key turns the simulated device a quarter each press, once
// per press however long it is held.
TEST_F(Orientation, RotateKeyTurnsTheHeldDeviceOnePlacePerPress) {
    engine::Input::Reset();
    engine::Object::Create("rotation_key")->AddComponent<DeviceRotationKey>();
    OrientationDevice::SetHeldOrientation(orientation_code::kPortrait);
    std::vector<int> held;
    for (int press = 0; press < 4; ++press) {
        // One press is injected but three frames run, so a key that acted on each frame would turn
        // too far. Four presses go full circle, back to portrait.
        engine::Input::InjectRotateKey();
        Step(0.02f, 3);
        held.push_back(OrientationDevice::HeldOrientation());
    }
    EXPECT_THAT(held,
                ElementsAre(orientation_code::kLandscapeLeft, orientation_code::kPortraitUpsideDown,
                            orientation_code::kLandscapeRight, orientation_code::kPortrait));
    engine::Input::Reset();
}

}  // namespace
