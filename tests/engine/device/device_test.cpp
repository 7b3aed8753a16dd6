/*
 * Checks what Device reports about the window, the language, the model and the install, and which
 * links it agrees to open. Device is used through static functions, so the sizes, insets,
 * overrides and link opener set here outlive the test that set them. Tests that change such
 * settings therefore put them back before they end, and a new test should do the same.
 */
#include "engine/device/device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/crypto/guid.h"
#include "engine/prefs/preference_store.h"

namespace engine {
namespace {

TEST(Device, OrientationFollowsTheWindowShape) {
    // Portrait needs a height strictly greater than the width: 1000x1001 is portrait, while a
    // square and the empty 0x0 window count as landscape.
    const std::pair<PixelSize, ScreenOrientation> cases[] = {
        {{1080, 1920}, ScreenOrientation::Portrait},  {{1920, 1080}, ScreenOrientation::Landscape},
        {{1000, 1000}, ScreenOrientation::Landscape}, {{1000, 1001}, ScreenOrientation::Portrait},
        {{0, 0}, ScreenOrientation::Landscape},
    };
    for (const auto& [size, expected] : cases) {
        EXPECT_EQ(Device::OrientationFor(size), expected) << size.width << "x" << size.height;
    }
    Device::SetHeadlessWindowSize({720, 1600});
    EXPECT_EQ(Device::Orientation(), ScreenOrientation::Portrait);
    Device::SetHeadlessWindowSize({1600, 720});
    EXPECT_EQ(Device::Orientation(), ScreenOrientation::Landscape);
    Device::SetHeadlessWindowSize({1080, 1920});
}

TEST(Device, SafeAreaIsTheWindowUnlessInsetsAreSimulated) {
    Device::SetHeadlessWindowSize({1080, 1920});
    EXPECT_EQ(Device::SafeArea(), (WindowRect{0, 0, 1080, 1920}));
    Device::SetSimulatedInsets({0, 34, 0, 88});
    // The second inset moves the top edge, and the second and fourth together shorten the height:
    // 1920 - 34 - 88 = 1798.
    EXPECT_EQ(Device::SafeArea(), (WindowRect{0, 34, 1080, 1920 - 34 - 88}));
    Device::SetSimulatedInsets({2000, -5, 0, 0});  // nonsense from a setting stays harmless
    // The negative inset counts as zero, and the width of 1080 - 2000 stops at zero instead of
    // going negative.
    EXPECT_EQ(Device::SafeArea(), (WindowRect{2000, 0, 0, 1920}));
    Device::SetSimulatedInsets({});
}

TEST(Device, OnlyWebAndMailLinksOpen) {
    std::vector<std::string> opened;
    // The callback holds a reference to the local list, so it has to be removed before this test
    // returns.
    Device::SetUrlOpenerForTests([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"mailto:support@example.org?subject=Hi%20there", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ferrowind://events?monthly", false},
        {"https:example.org", false},
        {"mailto:", false},
        {"example.org", false},
        {"", false},
        {"https://example.org/\nrm -rf", false},
    };
    for (const auto& [url, allowed] : cases) {
        EXPECT_EQ(Device::IsOpenableUrl(url), allowed) << url;
        EXPECT_EQ(Device::OpenUrl(url), allowed) << url;
    }
    Device::SetUrlOpenerForTests(nullptr);
    // Only the three allowed links may arrive. A false result alone would not show that a refused
    // link was kept from the opener.
    EXPECT_EQ(opened.size(), 3u);
}

TEST(Device, InstallIdentifierIsMadeOnceAndKept) {
    PreferenceStore prefs;
    const std::string first = Device::UniqueIdentifier(prefs);
    EXPECT_TRUE(IsGuid(first));
    EXPECT_EQ(Device::UniqueIdentifier(prefs), first);
    // A stored value that is not a GUID is replaced with a new one. The first identifier is
    // already overwritten, so it cannot come back.
    prefs.SetString(Device::kUniqueIdKey, "tampered");
    const std::string replaced = Device::UniqueIdentifier(prefs);
    EXPECT_TRUE(IsGuid(replaced));
    EXPECT_NE(replaced, first);
}

TEST(Device, LanguageModelAndFixedFacts) {
    Device::SetLanguageOverride("pt-BR");
    EXPECT_EQ(Device::SystemLocale(), "pt-BR");
    EXPECT_EQ(Device::SystemLanguage(), "pt");
    Device::SetLanguageOverride("");
    // An empty override hands the choice back to the host, whose language varies, so only a
    // non-empty answer is required.
    EXPECT_FALSE(Device::SystemLanguage().empty());
    EXPECT_EQ(Device::Model(), "Desktop");
    Device::SetModel("moto g pure");
    EXPECT_EQ(Device::Model(), "moto g pure");
    Device::SetModel("");
    EXPECT_EQ(Device::Model(), "Desktop");
    EXPECT_GT(Device::SystemMemoryMB(), 0);
    EXPECT_EQ(Device::RefreshRate(), 60);  // no video: the documented default
    EXPECT_TRUE(Device::SetClipboardText("copied"));
    EXPECT_EQ(Device::ClipboardText(), "copied");
}

}  // namespace
}  // namespace engine
