// Widgets as a player notices them: two-state looks, toggles, star rows,
// repeat buttons, gray labels and countdowns.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/frame_clock.h"
#include "engine/core/object.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/text.h"
#include "framework/core/my_system_helper.h"
#include "framework/ui/ui_complex.h"
#include "framework/ui/ui_labels.h"
#include "framework/ui/ui_pointer_handler.h"

namespace {

using namespace Halcyra::UI::UIs;
using engine::Object;

// Fixture with a fresh app, no leftover tweens and a fixed device clock. The tweens and the clock
// are static state that outlives the app, so both are reset again in TearDown for the next test.
class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameClock::Get().Reset();
        engine::TweenManager::Reset();
        Halcyra::Helpers::MySystemHelper::SetDeviceClockForTests(
            [] { return *engine::DateTime::TryCreate(2024, 6, 2, 12); });
        engine::AppOptions options;
        options.headless = true;
        app_ = std::make_unique<engine::App>(options);
    }
    void TearDown() override {
        app_.reset();
        engine::TweenManager::Reset();
        Halcyra::Helpers::MySystemHelper::SetDeviceClockForTests(nullptr);
    }
    // A UIComplex with its two looks on an object that is made inactive
    // first, so the looks are wired before it wakes.
    UIComplex* MakeComplex(Object* parent, bool is_default) {
        Object* o = Object::Create("complex", parent);
        o->SetActive(false);
        Object* plain = Object::Create("default", o);
        Object* light = Object::Create("light", o);
        auto* complex = o->AddComponent<UIComplex>();
        complex->DefaultObject = plain->GetHandle();
        complex->LightObject = light->GetHandle();
        // Set while the object is still inactive, so the component wakes with its starting look
        // already chosen.
        complex->IsDefault = is_default;
        o->SetActive(true);
        return complex;
    }
    std::unique_ptr<engine::App> app_;
};

TEST_F(WidgetsTest, ComplexRaisesOnlyOnChangeAndToggleFlipsOnTap) {
    UIComplex* complex = MakeComplex(nullptr, true);
    Object* o = complex->GetObject();
    auto* button = o->AddComponent<engine::Button>();
    auto* toggle = o->AddComponent<UIToggle>();
    std::vector<bool> changes;
    toggle->SetState(true, [&](bool v) { changes.push_back(v); });
    // Setting the state it already has must not call the listener; only the presses below may.
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(complex->DefaultObject->ActiveSelf());
    EXPECT_FALSE(complex->LightObject->ActiveSelf());
    button->Press();
    button->Press();
    // The first press leaves the default look and the second returns to it, so the final state is
    // true again and Disable must not change it.
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    toggle->Disable();
    EXPECT_FALSE(button->Interactable());
    EXPECT_TRUE(complex->IsDefault);
}

TEST_F(WidgetsTest, TappingTheThirdOfFiveStarsLightsThreeAndReportsThree) {
    Object* row = Object::Create("stars");
    auto* stars = row->AddComponent<UIRateStar>();
    std::vector<UIComplex*> looks;
    std::vector<UIPointerHandler*> relays;
    for (int i = 0; i < 5; ++i) {
        // The stars are children of the row in creation order, so index 2 is the third star and
        // must report 3.
        UIComplex* c = MakeComplex(row, true);
        relays.push_back(c->GetObject()->AddComponent<UIPointerHandler>());
        c->GetObject()->AddComponent<UIRateStarItem>();
        looks.push_back(c);
    }
    int reported = 0;
    stars->OnStart([&](int n) { reported = n; });
    engine::PointerEventData data;
    relays[2]->OnPointerClick(data);
    EXPECT_EQ(reported, 3);
    // IsDefault is the unlit look: indexes 0 to 2 are lit and therefore false, while 3 and 4 stay
    // true.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(looks[static_cast<std::size_t>(i)]->IsDefault, i >= 3) << i;
    stars->UpdateNumber(0);
    for (UIComplex* c : looks) EXPECT_TRUE(c->IsDefault);
}

TEST_F(WidgetsTest, RepeatButtonHeldTwoAndAHalfIntervalsFiresTwiceThenOnceOnClick) {
    Object* o = Object::Create("repeat");
    auto* repeat = o->AddComponent<UIRepeatButton>();
    repeat->interval = 0.2f;
    int fired = 0;
    repeat->onClick.AddListener([&] { ++fired; });
    engine::PointerEventData data;
    repeat->OnPointerDown(data);
    for (int i = 0; i < 10; ++i) app_->RunFrame(0.05f);  // 0.5 s = 2.5 intervals
    // With an interval of 0.2 s the button fires at 0.2 s and 0.4 s; the next would come at 0.6 s,
    // after the 0.5 s held here.
    EXPECT_EQ(fired, 2);
    repeat->OnPointerUp(data);
    repeat->OnPointerClick(data);
    // Another 0.5 s after release would show two more firings if the repeat were still running, so
    // a total of 3 means only the click added one.
    for (int i = 0; i < 10; ++i) app_->RunFrame(0.05f);
    EXPECT_EQ(fired, 3);
}

TEST_F(WidgetsTest, GrayLabelReturnsToItsOwnColour) {
    Object* o = Object::Create("label");
    auto* text = o->AddComponent<engine::Text>();
    text->SetColor({0.2f, 0.4f, 0.6f, 1});
    auto* gray = o->AddComponent<UIGrayLabel>();
    gray->gray_color = {0.5f, 0.5f, 0.5f, 1};
    gray->SetGray(true);
    // The repeated call must not store the gray as the label's own colour, or SetGray(false) would
    // bring back gray.
    gray->SetGray(true);
    EXPECT_EQ(text->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    gray->SetGray(false);
    EXPECT_EQ(text->color, (engine::Color{0.2f, 0.4f, 0.6f, 1}));
}

TEST_F(WidgetsTest, CountdownPastItsEndShowsZeroRunsTheEndOnceAndStops) {
    Object* o = Object::Create("remain");
    auto* text = o->AddComponent<engine::Text>();
    auto* remain = o->AddComponent<UIRemainLabel>();
    int over = 0, updates = 0;
    const engine::DateTime past = Halcyra::Helpers::MySystemHelper::Now().AddSeconds(-5);
    remain->SetString(
        past, [&] { ++over; }, [&] { ++updates; });
    // Checked before any frame has run, so SetString itself has to write the text, and a negative
    // remainder is shown as zero.
    EXPECT_EQ(text->text, "00:00");
    // 3.5 s gives a countdown that kept running time to call its callbacks again, so counts of 1
    // show that it stopped.
    for (int i = 0; i < 35; ++i) app_->RunFrame(0.1f);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(updates, 1);
    // The tween is looked up by the component's instance id; none may be left once the end has
    // run.
    EXPECT_FALSE(engine::TweenManager::IsTweening(remain->InstanceId()));
}

}  // namespace
