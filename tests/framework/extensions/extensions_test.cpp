// Extension helpers: path lookup, strings, dates, curves, scroll centring,
// the blend's clipping and the toast's single close.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/core/frame_clock.h"
#include "engine/core/object.h"
#include "engine/templates/template_library.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "framework/extensions/date_time_extensions.h"
#include "framework/extensions/math_helper.h"
#include "framework/extensions/sprite_extension.h"
#include "framework/extensions/string_extension.h"
#include "framework/extensions/transform_extension.h"
#include "framework/ui/template_instancer.h"
#include "framework/ui/toast.h"

namespace {

namespace TE = Halcyra::Extensions::TransformExtension;
namespace SE = Halcyra::Extensions::StringExtension;
using engine::Object;

// Checks the helpers for lookup, text, dates, curves, scrolling, image blending and toasts by
// comparing their results with values worked out by hand. Tests that build objects or run frames
// use this fixture, which creates a headless App for each of them; the pure functions are tested
// without it. The frame clock and tween manager are global, so they are reset around the App to
// keep one test's time and animations out of the next. The toast test also swaps the global
// template source and puts it back at the end.
class ExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameClock::Get().Reset();
        engine::TweenManager::Reset();
        engine::AppOptions options;
        options.headless = true;
        app_ = std::make_unique<engine::App>(options);
    }
    // The App goes first, so the reset afterwards also clears any tweens still left once its
    // teardown is over.
    void TearDown() override {
        app_.reset();
        engine::TweenManager::Reset();
    }
    std::unique_ptr<engine::App> app_;
};

// The two forms of FindType mean different things by true. The out-parameter form needs the
// component and sets the pointer to null on failure; the callback form needs only the child, and
// skips the callback when the component is absent.
TEST_F(ExtensionsTest, FindTypeByPath) {
    Object* root = Object::Create("screen");
    Object* bar = Object::Create("bar", root);
    Object::Create("plain", bar);
    Object::Create("label", bar)->AddComponent<engine::Text>();

    engine::Text* text = nullptr;
    EXPECT_TRUE(TE::FindType(root, "bar/label", text));
    EXPECT_NE(text, nullptr);
    engine::Text* stale = text;
    // Proves the pointer was set before the failing lookup, so the null found afterwards must come
    // from FindType clearing it.
    ASSERT_NE(stale, nullptr);
    EXPECT_FALSE(TE::FindType(root, "missing/label", text));
    EXPECT_EQ(text, nullptr);
    EXPECT_FALSE(TE::FindType(root, "bar/plain", text));
    EXPECT_EQ(text, nullptr);
    // The cast gives the null a type, so that the overload and its template argument can be
    // resolved.
    EXPECT_FALSE(TE::FindType(static_cast<Object*>(nullptr), "bar", text));

    int calls = 0;
    const std::function<void(engine::Text*)> count = [&](engine::Text*) { ++calls; };
    EXPECT_TRUE(TE::FindType<engine::Text>(root, "bar/plain", count));  // the child exists
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(TE::FindType<engine::Text>(root, "bar/label", count));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(TE::FindType<engine::Text>(root, "nope", count));
}

// The dots count towards the limit: 9 keeps six characters and adds three. A limit of 5 still
// keeps four characters, not two, so that result is 7 long. Text no longer than the limit comes
// back unchanged. Length is counted in characters, not bytes: each é takes two bytes in UTF-8, yet
// 8 keeps five of them whole.
TEST(StringExtensionTest, ShortStringsBase64AndNumbers) {
    struct Case {
        std::string text;
        int length;
        std::string expected;
    };
    for (const Case& c : {Case{"abcdefghij", 5, "abcd..."}, Case{"abcdefghij", 10, "abcdefghij"},
                          Case{"abcdefghij", 12, "abcdefghij"},
                          Case{"abcdefghijkl", 9, "abcdef..."}, Case{"ééééééééé", 8, "ééééé..."}}) {
        EXPECT_EQ(SE::ToShortString(c.text, c.length), c.expected) << c.text << " " << c.length;
    }
    EXPECT_EQ(SE::TOBase64(""), "");
    EXPECT_EQ(SE::FromBase64(SE::TOBase64("Spider ♠")), std::optional<std::string>("Spider ♠"));
    EXPECT_EQ(SE::FromBase64(""), std::optional<std::string>(""));
    // The space and the exclamation mark are outside the Base64 alphabet, and such input must give
    // no value at all instead of a partial decode.
    EXPECT_EQ(SE::FromBase64("not base64!"), std::nullopt);
    EXPECT_EQ(SE::ToLongString(1234567), "1,234,567");
}

// 2 June 2024 is a Sunday, so it is its own week start with the time of day dropped. Saturday 8
// June at 23:00 is the last day of that same week and goes back six days.
TEST(DateAndMathTest, WeekStartAndCurves) {
    using engine::DateTime;
    namespace DE = Halcyra::Extensions::DateTimeExtensions;
    const DateTime sunday = *DateTime::TryCreate(2024, 6, 2, 15, 30);
    EXPECT_EQ(DE::WeekStartSunday(sunday), *DateTime::TryCreate(2024, 6, 2));
    EXPECT_EQ(DE::WeekStartSunday(*DateTime::TryCreate(2024, 6, 8, 23)),
              *DateTime::TryCreate(2024, 6, 2));

    namespace MH = Halcyra::Helpers::MathHelper;
    // The number chosen comes first and the set size second: one out of two gives 2, whereas two
    // out of one would give 0.
    EXPECT_EQ(MH::Combination(1, 2), 2);
    EXPECT_EQ(MH::Factorial(0), 1);
    // 12! is the largest factorial that fits a signed 32-bit integer; 13! is already
    // 6,227,020,800.
    EXPECT_EQ(MH::Factorial(12), 479001600);
    EXPECT_FLOAT_EQ(MH::Pow(2, 0), 1);
    // With two control points the curve is a straight line, so t = 0.5 gives the plain midpoint.
    const engine::Vec3 mid = MH::Beizer({{0, 0, 0}, {10, 20, 0}}, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 5);
    EXPECT_FLOAT_EQ(mid.y, 10);
    EXPECT_EQ(MH::Beizer({}, 0.3f), (engine::Vec3{0, 0, 0}));
}

// Horizontally the content leaves 400 - 400 = 0 to scroll, and a normalized position is a fraction
// of that distance. The helper must avoid dividing by it and keep the current x, while y, with
// 1000 - 400 = 600 to scroll, is still computed and stays within 0 to 1.
TEST_F(ExtensionsTest, CentringWhenTheContentFitsTheViewportKeepsThePosition) {
    Object* view = Object::Create("scroll");
    view->Rect().SetSizeDelta({400, 400});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    Object* content = Object::Create("content", view);
    content->Rect().SetSizeDelta({400, 1000});  // fits horizontally, scrolls vertically
    scroll->content = content->GetHandle();
    Object* item = Object::Create("item", content);
    item->Rect().SetSizeDelta({100, 100});
    item->Rect().SetAnchoredPosition({150, 0});
    // Only the item is passed in, so the hierarchy of view, content and item built above has to
    // stay intact for the helper to work out the position.
    const engine::Vec2 target = TE::CenterToSelectedNormalizedPosition(item);
    EXPECT_TRUE(std::isfinite(target.x));
    EXPECT_TRUE(std::isfinite(target.y));
    EXPECT_FLOAT_EQ(target.x, std::clamp(scroll->NormalizedPosition().x, 0.0f, 1.0f));
    EXPECT_GE(target.y, 0);
    EXPECT_LE(target.y, 1);
}

// The blend writes into the background's own pixels and returns that same object. An 8 by 6
// foreground over a 4 by 4 background must be cut to the background's size.
TEST(SpriteExtensionTest, LargerForegroundIsClippedToTheBackground) {
    auto background = engine::ImagePixels::Solid(4, 4, 0, 0, 255, 255);
    auto foreground = engine::ImagePixels::Solid(8, 6, 255, 0, 0, 255);
    auto result = Halcyra::Extensions::SpriteExtension::FusionTexture(foreground.get(), background);
    ASSERT_EQ(result, background);
    ASSERT_EQ(result->Rgba().size(), 4u * 4u * 4u);
    // Pixels are four bytes in RGBA order, so i is red and i + 2 is blue: opaque red must have
    // replaced the blue everywhere.
    for (std::size_t i = 0; i < result->Rgba().size(); i += 4) {
        EXPECT_EQ(result->Rgba()[i], 255);  // every pixel covered, nothing written past the end
        EXPECT_EQ(result->Rgba()[i + 2], 0);
    }
    auto half = engine::ImagePixels::Solid(2, 2, 255, 255, 255, 0);
    auto untouched = engine::ImagePixels::Solid(4, 4, 10, 20, 30, 255);
    Halcyra::Extensions::SpriteExtension::FusionTexture(half.get(), untouched);
    EXPECT_EQ(untouched->Rgba()[0], 10);  // a transparent foreground leaves it as it was
}

TEST_F(ExtensionsTest, ToastClosesOnceWhenTappedAndTimerBothFire) {
    // The component registry is global and may already be filled, so registration is done only
    // when a known engine type is absent.
    if (!engine::ComponentRegistry::Global().Has("Canvas")) {
        engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
    }
    // Supplies the template inline, whatever name is asked for. It has the parts this test looks
    // up: a Button on the root and a child named label with a Text.
    Halcyra::UI::TemplateInstancer::SetSource([](std::string_view, std::string& text) {
        text = R"({"root": {"name": "toast", "components": [{"type": "Button"}],
                   "children": [{"name": "background", "components": [{"type": "Image"}]},
                                {"name": "label", "components": [{"type": "Text"}]}]}})";
        return true;
    });
    Object* overlay = Object::Create("overlay");
    Object* toast = Halcyra::Extensions::StringExtensions::showAsToast("Saved", overlay,
                                                                       "toast_message_ui.prefab");
    ASSERT_NE(toast, nullptr);
    engine::Text* label = nullptr;
    ASSERT_TRUE(TE::FindType(toast, "label", label));
    EXPECT_EQ(label->text, "Saved");
    engine::Button* button = nullptr;
    ASSERT_TRUE(TE::FindType(toast, button));
    // The handle can be asked whether the toast still exists after it is destroyed, when the raw
    // toast and button pointers must no longer be used.
    engine::Handle<Object> handle = toast->GetHandle();
    app_->RunFrame(0.1f);  // still opening
    button->Press();
    button->Press();  // the listener is gone after the first tap
    app_->RunFrame(0.1f);
    // The tap starts a fold and does not destroy at once, so the toast is still there one frame
    // later.
    EXPECT_TRUE(handle.Get());
    // About 0.6 s have passed after these frames, well short of the timer, so the toast's end can
    // only come from the tap.
    for (int i = 0; i < 4; ++i) app_->RunFrame(0.1f);
    EXPECT_FALSE(handle.Get());  // folded and destroyed without waiting for the 1.5 s
    // No tween may be left that could later act on the destroyed toast and close it a second time.
    EXPECT_EQ(engine::TweenManager::ActiveCount(), 0u);
    Halcyra::UI::TemplateInstancer::SetSource(nullptr);
}

}  // namespace
