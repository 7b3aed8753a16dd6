// Scene stacks: layers and dimming, state sequences and their times, the
// back key through the stacks, and a scene closed while it opens.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "framework/input/escape_input_helper.h"
#include "framework/ui/background_helper.h"
#include "scene_test_support.h"

namespace {

using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;
using Halcyra::ScenesManager::SceneEffects;
using Halcyra::UI::BackgroundHelper;
using Strings = std::vector<std::string>;

// Both stacks share this one dimming canvas, so its layer shows which scene was dimmed last.
int DimmingLayer() {
    return BackgroundHelper::Get()->Canvas()->GetLayer();
}
float DimmingAlpha() {
    return BackgroundHelper::Get()->Background()->color.a;
}

// Null effects mean no animation, so the scene is open after a few frames. Navigation also
// replaces whatever the stack held.
BaseScene* OpenPlay(MySceneManager* stack) {
    return stack->Navigation<BaseScene>("page", nullptr, nullptr);
}
// The 0.8 is the opacity that the dimming fades to behind the popup.
BaseScene* OpenPopup(MySceneManager* stack, const char* name = "page") {
    return stack->Popup<BaseScene>(name, nullptr, nullptr, nullptr, 0.8f);
}

// Scenes on the default stack are 300 layers apart, each with its background canvas 30 below it.
// The dimming lies 40 below the top scene: 3100 - 40 = 3060, which is above the play screen at
// 2800 but beneath the popup's own background at 3070.
TEST_F(SceneTest, PopupOverPlayScreenSetsLayersAndDimsOnRealTime) {
    MySceneManager* stack = MySceneManager::GetDefault();
    BaseScene* play = OpenPlay(stack);
    Run(0.05f);
    EXPECT_EQ(play->GetLayer(), 2800);
    EXPECT_EQ(play->BackgroundCanvasUI->GetLayer(), 2770);

    Strings play_log;
    Record(play, play_log);
    BaseScene* popup = OpenPopup(stack);
    EXPECT_EQ(popup->GetLayer(), 3100);
    EXPECT_EQ(popup->BackgroundCanvasUI->GetLayer(), 3070);
    EXPECT_EQ(DimmingLayer(), 3060);
    EXPECT_TRUE(popup->IsPopScene());

    // The fade runs on real time: stopping game time does not stop it.
    engine::Time::SetTimeScale(0);
    // This lands in the middle of the fade; the further 0.3 s takes it past the end, where the
    // opacity must be exactly 0.8.
    Run(0.25f);
    EXPECT_GT(DimmingAlpha(), 0.1f);
    EXPECT_LT(DimmingAlpha(), 0.8f);
    Run(0.3f);
    EXPECT_FLOAT_EQ(DimmingAlpha(), 0.8f);
    // The time scale is static state, so it is put back before the rest of the test runs on game
    // time.
    engine::Time::SetTimeScale(1);
    Run(0.05f);
    EXPECT_EQ(play_log, (Strings{"Hiding", "Hided"}));

    play_log.clear();
    stack->Close(nullptr, nullptr, nullptr, 0.8f);
    // The closing popup drops one layer, so a new popup opened at 3100 would draw above it. The
    // pointer is still usable here because the object outlives the Close call, although the stack
    // no longer counts it.
    EXPECT_EQ(popup->GetLayer(), 3099);
    EXPECT_EQ(stack->SceneCount(), 1);
    Run(0.01f);
    EXPECT_EQ(play_log, (Strings{"Showing"}));
    Run(0.02f);
    EXPECT_EQ(play_log, (Strings{"Showing", "Showed"}));
    Run(0.6f);
    EXPECT_FLOAT_EQ(DimmingAlpha(), 0.0f);
    EXPECT_TRUE(stack->GetScenesInHierarchy().size() == 1u);
}

// The default stack starts at 2800 and the front stack at 5300, even when its first scene is a
// popup. Scenes of both stacks count together for the dimming, which goes 40 below the topmost:
// 5300 - 40 = 5260 and 3400 - 40 = 3360.
TEST_F(SceneTest, LayerTableAcrossStacks) {
    struct Case {
        const char* name;
        int default_scenes;
        int front_scenes;
        std::vector<int> expected_layers;  // default bottom first, then front
        int dimming;                       // -1: unchanged (fewer than two scenes)
    };
    const std::vector<Case> cases = {
        {"front alone", 0, 1, {5300}, -1},
        {"one on each stack", 1, 1, {2800, 5300}, 5260},
        {"three on default", 3, 0, {2800, 3100, 3400}, 3360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stacks are static, so scenes of the previous row are disposed of and a frame is run
        // before the next row starts.
        MySceneManager::DisposeAll();
        app_->RunFrame(0.01f);
        // Plants a marker value, so that a row which leaves the dimming alone can be told from one
        // that moves it.
        BackgroundHelper::Get()->Canvas()->UpdateLayer(-1);
        std::vector<BaseScene*> scenes;
        for (int i = 0; i < c.default_scenes; ++i) {
            scenes.push_back(i == 0 ? OpenPlay(MySceneManager::GetDefault())
                                    : OpenPopup(MySceneManager::GetDefault()));
        }
        for (int i = 0; i < c.front_scenes; ++i)
            scenes.push_back(OpenPopup(MySceneManager::GetFront()));
        std::vector<int> layers;
        for (BaseScene* s : scenes) layers.push_back(s->GetLayer());
        EXPECT_EQ(layers, c.expected_layers);
        EXPECT_EQ(DimmingLayer(), c.dimming);
    }
}

TEST_F(SceneTest, ClosingTheBottomOfThreeKeepsTheOthersLayers) {
    MySceneManager* stack = MySceneManager::GetDefault();
    BaseScene* bottom = OpenPlay(stack);
    BaseScene* middle = OpenPopup(stack);
    BaseScene* top = OpenPopup(stack);
    Run(0.1f);
    Strings log;
    Record(bottom, log);
    // The scene is destroyed during the test, so a handle is taken first; it reads as null
    // afterwards, where the raw pointer would dangle.
    engine::Handle<BaseScene> bottom_handle = bottom->GetHandle<BaseScene>();

    // This overload closes a given scene wherever it is in the stack; the one ending in an opacity
    // closes the top. The remaining scenes are not renumbered, so a gap stays at the bottom.
    EXPECT_TRUE(stack->Close(bottom, nullptr, nullptr, nullptr));
    EXPECT_EQ(stack->GetScenes(), (std::vector<BaseScene*>{middle, top}));
    EXPECT_EQ(middle->GetLayer(), 3100);
    EXPECT_EQ(top->GetLayer(), 3400);
    Run(0.05f);
    EXPECT_EQ(log, (Strings{"Closing", "Closed"}));
    EXPECT_FALSE(bottom_handle.Get());
    // The handle now yields null, and Close must refuse it with false instead of closing the top
    // scene.
    EXPECT_FALSE(stack->Close(bottom_handle.Get(), nullptr, nullptr, nullptr));
}

TEST_F(SceneTest, PopupOverPopupIsHiddenAndShownAgainAfterPointTwoTwoSeconds) {
    MySceneManager* stack = MySceneManager::GetDefault();
    OpenPlay(stack);
    BaseScene* lower = OpenPopup(stack);
    Run(0.05f);
    Strings log;
    Record(lower, log);
    OpenPopup(stack);
    Run(0.05f);
    EXPECT_EQ(log, (Strings{"Hiding", "Hided"}));
    log.clear();
    stack->Close(nullptr, nullptr, nullptr, 0.8f);
    // An uncovered popup waits 0.2 s before it is shown again, unlike the play screen, which is
    // back within 0.03 s. The checks at 0.21 s and 0.23 s enclose the moment it reports "Showed".
    Run(0.21f);
    EXPECT_EQ(log, (Strings{"Showing"}));
    Run(0.02f);
    EXPECT_EQ(log, (Strings{"Showing", "Showed"}));
}

TEST_F(SceneTest, NavigationReplacesTheStackAtOnceAndOldScenesCloseAfter) {
    MySceneManager* stack = MySceneManager::GetDefault();
    BaseScene* old_play = OpenPlay(stack);
    BaseScene* old_popup = OpenPopup(stack);
    Run(0.6f);
    ASSERT_FLOAT_EQ(DimmingAlpha(), 0.8f);
    Strings log;
    Record(old_play, log, "old:");
    Record(old_popup, log, "popup:");
    engine::Handle<BaseScene> old_handle = old_play->GetHandle<BaseScene>();

    // The stack's list changes at once, while the two old scenes stay in the hierarchy until their
    // closing ends; hence one scene in the list but three objects. The dimming drops to 0 without
    // a fade.
    BaseScene* fresh = stack->Navigation<BaseScene>("page", nullptr, nullptr);
    Record(fresh, log, "new:");
    EXPECT_EQ(stack->GetScenes(), (std::vector<BaseScene*>{fresh}));
    EXPECT_EQ(stack->GetScenesInHierarchy().size(), 3u);
    EXPECT_FLOAT_EQ(DimmingAlpha(), 0.0f);
    EXPECT_TRUE(old_handle.Get());
    Run(0.05f);
    // Must stop the test on a wrong size, since the iterator arithmetic below relies on at least
    // two entries.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(Strings(log.begin(), log.begin() + 2), (Strings{"old:Closing", "popup:Closing"}));
    // Only the "Closing" states have a fixed order, bottom scene first. The order in which the
    // scenes finish is left open.
    EXPECT_THAT(Strings(log.begin() + 2, log.end()),
                ::testing::UnorderedElementsAre("old:Closed", "popup:Closed", "new:Opened"));
    EXPECT_FALSE(old_handle.Get());
    EXPECT_EQ(fresh->SceneState(), "Opened");
}

TEST_F(SceneTest, MissingTemplateLeavesTheStackUntouched) {
    MySceneManager* stack = MySceneManager::GetDefault();
    BaseScene* play = OpenPlay(stack);
    // Navigation normally clears the stack, so it has to find the template before it closes
    // anything; otherwise a wrong name would leave no screen.
    EXPECT_EQ(stack->Navigation<BaseScene>("no_such_scene", nullptr, nullptr), nullptr);
    EXPECT_EQ(OpenPopup(stack, "no_such_scene"), nullptr);
    EXPECT_EQ(stack->GetScenes(), (std::vector<BaseScene*>{play}));
}

// A scene closed while its open transition still runs: the open finishes
// first, so "Opened" never follows "Closing", and the back key stays held
// until the close is over.
TEST_F(SceneTest, CloseDuringOpenFinishesTheOpenFirstAndHoldsTheBackKey) {
    MySceneManager* stack = MySceneManager::GetDefault();
    OpenPlay(stack);
    Run(0.05f);
    BaseScene* dialog =
        stack->Popup<BaseScene>("scene", &SceneEffects::ScaleFadeInEffect, nullptr, nullptr, 0.8f);
    Strings log;
    Record(dialog, log);
    // A copy of the key, because it is still checked after the dialog has been destroyed.
    const std::string busy = dialog->BusyKey();
    auto* escape = Halcyra::Helpers::EscapeInputHelper::Get();
    Run(0.1f);
    ASSERT_TRUE(escape->HasBusy(busy));

    stack->Close(&SceneEffects::ScaleFadeOutEffect, nullptr, nullptr, 0.8f);
    // Both states are raised inside the Close call, before another frame runs: the open is
    // completed first and then the close begins.
    EXPECT_EQ(log, (Strings{"Opened", "Closing"}));
    EXPECT_TRUE(escape->HasBusy(busy));
    // The scale-out takes 0.40 s, so the key is still held at 0.3 s and free at 0.5 s.
    Run(0.3f);
    EXPECT_TRUE(escape->HasBusy(busy));
    Run(0.2f);
    EXPECT_EQ(log, (Strings{"Opened", "Closing", "Closed"}));
    EXPECT_FALSE(escape->HasBusy(busy));
}

// When each transition ends, on a manual clock of 1/128 s frames, and that
// it ends only after every joined tween has finished (nothing is cut short).
TEST_F(SceneTest, TransitionCompletionTimes) {
    // A power of two is exact in float, so adding up frames brings no rounding error into the
    // measured times.
    constexpr float kFrame = 1.0f / 128;
    struct Case {
        const char* name;
        void (*effect)(BaseScene*, float, std::function<void()>);
        float wait;
        float done_at;
        engine::Vec2 scale;  // of the root when the action runs
        float alpha;         // of the panel when the action runs
        bool active;         // the scene object after the action
    };
    // The wait is added to the effect's own length: 0.2 + 0.45 = 0.65 for the scale-in. A plain
    // delay of 0.2 ends at 0.22.
    const std::vector<Case> cases = {
        {"scale in", &SceneEffects::ScaleFadeInEffect, 0, 0.45f, {1, 1}, 1, true},
        {"scale in after a wait", &SceneEffects::ScaleFadeInEffect, 0.2f, 0.65f, {1, 1}, 1, true},
        {"scale out", &SceneEffects::ScaleFadeOutEffect, 0, 0.40f, {0.85f, 0.85f}, 0, false},
        {"down in", &SceneEffects::DownFadeInEffect, 0, 0.25f, {1, 1}, 1, true},
        {"right out after a wait",
         &SceneEffects::RightFadeOutEffect,
         0.2f,
         0.45f,
         {1, 1},
         1,
         false},
        {"delay", &SceneEffects::DelayEffect, 0.2f, 0.22f, {1, 1}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MySceneManager::DisposeAll();
        app_->RunFrame(kFrame);
        BaseScene* scene =
            MySceneManager::GetDefault()->Navigation<BaseScene>("scene", nullptr, nullptr);
        Run(0.05f);
        engine::Object* root = scene->GetObject()->Find("main_canvas/root");
        engine::Object* panel_object = scene->GetObject()->Find("main_canvas/root/panel");
        ASSERT_NE(root, nullptr);
        ASSERT_NE(panel_object, nullptr);
        auto* panel = panel_object->GetComponent<engine::Image>();
        float now = 0;
        // Stays at -1 until the action runs. If it never does, the loop stops after 200 frames,
        // about 1.56 s, and the lower bound below fails.
        float done_at = -1;
        engine::Vec2 scale{};
        float alpha = -1;
        // Scale and opacity are read inside the action, so a tween that is still running at that
        // moment shows up as a wrong value.
        c.effect(scene, c.wait, [&] {
            done_at = now;
            scale = {root->Rect().local_scale.x, root->Rect().local_scale.y};
            alpha = panel->color.a;
        });
        for (int frame = 0; frame < 200 && done_at < 0; ++frame) {
            // The clock moves before the frame runs, so an action called in that frame records the
            // time at the frame's end.
            now += kFrame;
            app_->RunFrame(kFrame);
        }
        // The action must run in the first frame at or after its time. For 0.45 s that is frame
        // 58, since 0.45 * 128 = 57.6, and 58 / 128 = 0.453.
        EXPECT_GE(done_at, c.done_at - 1e-4f);
        EXPECT_LT(done_at, c.done_at + kFrame + 1e-4f);
        EXPECT_NEAR(scale.x, c.scale.x, 1e-4f);
        EXPECT_NEAR(scale.y, c.scale.y, 1e-4f);
        EXPECT_NEAR(alpha, c.alpha, 1e-4f);
        // The "out" effects leave the scene object inactive; the others keep it active.
        EXPECT_EQ(scene->GetObject()->ActiveSelf(), c.active);
    }
}

// The stack's states follow the transitions: a dialog is "Opened" when its
// scale-in ends, holds the back key until its scale-out ends, and the popup
// it uncovers is "Showed" after the 0.2 s wait and its own scale-in.
TEST_F(SceneTest, DialogStatesWaitForTheWholeTransition) {
    constexpr float kFrame = 1.0f / 128;
    MySceneManager* stack = MySceneManager::GetDefault();
    OpenPlay(stack);
    BaseScene* below = OpenPopup(stack);
    Run(0.1f);
    float now = 0;
    Strings log;
    auto stamp = [&](BaseScene* scene, const std::string& who) {
        // The clock is captured by reference, so each entry gets the time at which the state is
        // raised, and resetting the clock later also affects listeners already added.
        scene->AddListener([&log, &now, who](const std::string& state, BaseScene*) {
            log.push_back(who + " " + state + " " + std::to_string(std::lround(now * 1000)));
        });
    };
    auto run_until = [&](float seconds) {
        while (now < seconds - 1e-6f) {
            now += kFrame;
            app_->RunFrame(kFrame);
        }
    };
    stamp(below, "below");
    BaseScene* dialog =
        stack->Popup<BaseScene>("scene", &SceneEffects::ScaleFadeInEffect, nullptr, nullptr, 0.8f);
    stamp(dialog, "dialog");
    const std::string busy = dialog->BusyKey();
    auto* escape = Halcyra::Helpers::EscapeInputHelper::Get();
    run_until(0.4375f);  // 56 frames: one short of 0.45
    EXPECT_TRUE(escape->HasBusy(busy));
    run_until(0.5f);
    EXPECT_FALSE(escape->HasBusy(busy));

    // Restarts the clock right before Close, so that the logged times count from the close; states
    // from the opening phase are dropped.
    now = 0;
    log.clear();
    stack->Close(&SceneEffects::ScaleFadeOutEffect, &SceneEffects::ScaleFadeInEffect, nullptr,
                 0.8f);
    run_until(0.390625f);  // 50 frames: one short of 0.40
    EXPECT_TRUE(escape->HasBusy(busy));
    run_until(0.75f);
    EXPECT_FALSE(escape->HasBusy(busy));
    // Each state lands in the first frame at or after its time (ms, rounded).
    EXPECT_EQ(log, (Strings{"dialog Closing 0", "below Showing 0", "dialog Closed 406",
                            "below Showed 656"}));
}

class BackKeyTest : public SceneTest {
protected:
    // The key is injected before the frame, so that this one frame handles it.
    void Press() {
        engine::Input::InjectBackKey();
        app_->RunFrame(0.01f);
    }
};

TEST_F(BackKeyTest, FrontStackTakesTheKeyOnlyAfterItsTransition) {
    BaseScene* play = OpenPlay(MySceneManager::GetDefault());
    int play_presses = 0, message_presses = 0;
    play->OnEscClick = [&] { ++play_presses; };
    app_->RunFrame(0.01f);  // the stacks register their handlers on their first frame
    BaseScene* message = OpenPopup(MySceneManager::GetFront(), "scene");
    message->OnEscClick = [&] { ++message_presses; };

    // While the front scene opens, the key is used up: neither that scene nor the play screen
    // below may react.
    Press();  // the message box is still opening
    EXPECT_EQ(message_presses, 0);
    EXPECT_EQ(play_presses, 0);
    Run(0.05f);
    Press();
    EXPECT_EQ(message_presses, 1);
    EXPECT_EQ(play_presses, 0);

    // A locked top scene swallows the key: the default stack never hears it.
    std::string lock;
    // The lock is released only with the string passed here; deleting with another key leaves the
    // scene locked.
    message->AppendGraphicRaycaster(lock);
    Press();
    EXPECT_EQ(message_presses, 1);
    EXPECT_EQ(play_presses, 0);
    message->DeleteGraphicRaycaster("not-a-key");
    EXPECT_FALSE(message->GetGraphicRaycaster());
    message->DeleteGraphicRaycaster(lock);
    EXPECT_TRUE(message->GetGraphicRaycaster());

    MySceneManager::GetFront()->Close(nullptr, nullptr, nullptr, 0.8f);
    Run(0.05f);
    // With the front stack empty again, the key reaches the default stack.
    Press();
    EXPECT_EQ(play_presses, 1);
}

TEST_F(BackKeyTest, BackBoundButtonReactsOnlyWhenShownAndInteractable) {
    BaseScene* dialog =
        MySceneManager::GetDefault()->Navigation<BaseScene>("scene", nullptr, nullptr);
    Run(0.05f);
    engine::Object* close = dialog->GetObject()->Find("main_canvas/root/close");
    ASSERT_NE(close, nullptr);
    auto* button = close->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    int clicks = 0;
    button->on_click.AddListener([&] { ++clicks; });
    struct Case {
        bool active, interactable;
        int expected;
    };
    // Each row sets both flags anew, so the order of the rows does not matter. A hidden or
    // disabled button must not be clicked by the back key.
    for (const Case& c : {Case{true, true, 1}, Case{false, true, 0}, Case{true, false, 0}}) {
        clicks = 0;
        button->GetObject()->SetActive(c.active);
        button->SetInteractable(c.interactable);
        Press();
        EXPECT_EQ(clicks, c.expected) << c.active << c.interactable;
    }
}

}  // namespace
