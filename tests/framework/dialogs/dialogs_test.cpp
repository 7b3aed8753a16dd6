// The message box's answers and back key, and the loading screen's timeline
// on a manual clock.
#include <string>
#include <vector>

#include "../scenes/scene_test_support.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "framework/dialogs/dialog_components.h"
#include "framework/dialogs/loading_scene.h"
#include "framework/dialogs/message_scene.h"
#include "framework/input/escape_input_helper.h"

namespace {

using Halcyra::ScenesManager::MySceneManager;

// Opens message box and loading screen templates through the scene manager, drives them by button
// clicks, the back key or elapsed time, and compares the recorded answers, label texts and bar
// widths. Open navigates to a fixture and lets the opening pass; Click and EscapeKeyDown then
// trigger answers, while Run moves the timeline on. The scene manager is shared state, so tests
// that loop over cases call DisposeAll before each Open to keep the previous case's scene out of
// the next one.
class DialogTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Halcyra::Dialogs::RegisterDialogComponents();
    }
    std::string FixtureFolder() const override {
        return std::string(VELMORA_SOURCE_DIR) + "/tests/framework/dialogs/fixtures/";
    }
    // Hands back whatever Navigation returned, so callers check for null before using it. The 0.1
    // s spent here comes before StartBundle or StartLoading, so the timelines below count from
    // those calls and not from Open.
    template <class T>
    T* Open(const char* name) {
        T* scene = MySceneManager::GetFront()->Navigation<T>(name, nullptr, nullptr);
        Run(0.1f);  // past the opening, so the back key reaches the scene
        return scene;
    }
    // Invokes the listeners directly, with no pointer event involved. A missing button fails the
    // ASSERT, which returns from this helper only; the calling test carries on with the failure
    // recorded.
    static void Click(engine::Object* root, const std::string& path) {
        engine::Object* object = root->Find(path);
        auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
        ASSERT_NE(button, nullptr) << path;
        button->on_click.Invoke();
    }
    static std::string TextAt(engine::Object* root, const std::string& path) {
        engine::Object* object = root->Find(path);
        auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "<none>";
    }
    // The negative size marks a missing scene or bar. A plain zero would let the check for an
    // empty bar pass with no bar there.
    static engine::Vec2 BarSize(LoadingScene* scene) {
        engine::Object* bar = scene ? scene->Progress() : nullptr;
        return bar ? bar->Rect().size_delta : engine::Vec2{-1, -1};
    }
    static float BarWidth(LoadingScene* scene) { return BarSize(scene).x; }
};

enum class Form { IntCall, BoolCall };

// The int form tells the three buttons apart as 2, 1 and 0, while the bool form folds both closing
// buttons into false. Answering must not close the box, so it has to be the single scene, and the
// top one, afterwards.
TEST_F(DialogTest, EachButtonAnswersAndTheBoxStaysOpen) {
    struct Case {
        Form form;
        const char* button;
        // Read for IntCall rows only; the -1 in the BoolCall rows is a filler.
        int int_answer;    // IntCall
        bool bool_answer;  // BoolCall
    };
    const std::vector<Case> cases = {
        {Form::IntCall, MessageScene::kSureButton, 2, false},
        {Form::IntCall, MessageScene::kCloseButton, 1, false},
        {Form::IntCall, MessageScene::kTitleCloseButton, 0, false},
        {Form::BoolCall, MessageScene::kSureButton, -1, true},
        {Form::BoolCall, MessageScene::kCloseButton, -1, false},
        {Form::BoolCall, MessageScene::kTitleCloseButton, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.form == Form::IntCall ? " int" : " bool"));
        MySceneManager::DisposeAll();
        auto* box = Open<MessageScene>("message_full");
        ASSERT_NE(box, nullptr);
        // Every call is recorded, so a button that answers twice fails just as a wrong answer
        // does.
        std::vector<int> ints;
        std::vector<bool> bools;
        if (c.form == Form::IntCall) {
            box->StartMessageIntCall("T", "M", "Yes", "No", [&](int a) { ints.push_back(a); });
        } else {
            box->StartMessage("T", "M", "Yes", "No", [&](bool a) { bools.push_back(a); });
        }
        Click(box->GetObject(), c.button);
        // Gives a close that was started by the click time to show up in the scene count below.
        Run(0.5f);
        if (c.form == Form::IntCall) {
            EXPECT_EQ(ints, std::vector<int>{c.int_answer});
        } else {
            EXPECT_EQ(bools, std::vector<bool>{c.bool_answer});
        }
        EXPECT_EQ(MySceneManager::GetFront()->SceneCount(), 1);
        EXPECT_EQ(MySceneManager::GetFront()->GetTopScene(), box);
    }
}

// Uses the overload that takes no cancel text. The cancel label must still exist and read as
// empty, which TextAt keeps distinct from a missing one.
TEST_F(DialogTest, FillsEveryLabelAndTheShortFormLeavesCancelEmpty) {
    auto* box = Open<MessageScene>("message_full");
    box->StartMessage("Title", "Message", "Update", [](bool) {});
    engine::Object* root = box->GetObject();
    EXPECT_EQ(TextAt(root, MessageScene::kTitleLabel), "Title");
    EXPECT_EQ(TextAt(root, MessageScene::kMessageLabel), "Message");
    EXPECT_EQ(TextAt(root, std::string(MessageScene::kSureButton) + "/label"), "Update");
    EXPECT_EQ(TextAt(root, std::string(MessageScene::kCloseButton) + "/label"), "");
}

// Binding the same box twice must replace the callback. If the listeners piled up, one click would
// raise both counters.
TEST_F(DialogTest, RebindingAnswersOnlyTheNewCaller) {
    auto* box = Open<MessageScene>("message_full");
    int first = 0, second = 0;
    box->StartMessageIntCall("", "", "", "", [&](int) { ++first; });
    box->StartMessageIntCall("", "", "", "", [&](int) { ++second; });
    Click(box->GetObject(), MessageScene::kSureButton);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// The key resolves to a button, and the answer shows which one: 1 for cancel, 0 for the title
// close once cancel is hidden, 2 when confirm is the button left to press.
TEST_F(DialogTest, BackKeyPressesTheAnsweringButton) {
    struct Case {
        const char* name;
        const char* fixture;
        const char* hidden;  // a button switched off before the key, or null
        int answer;
    };
    const std::vector<Case> cases = {
        {"the template's escape button (cancel)", "message_full", nullptr, 1},
        {"escape button hidden: the title close", "message_full", MessageScene::kCloseButton, 0},
        {"only a confirm button, no escape binding", "message_sure_only", nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MySceneManager::DisposeAll();
        auto* box = Open<MessageScene>(c.fixture);
        ASSERT_NE(box, nullptr);
        std::vector<int> answers;
        box->StartMessageIntCall("", "", "", "", [&](int a) { answers.push_back(a); });
        // Hiding comes after the box is bound, so the choice has to follow the state at the key
        // press. If the path were not found, nothing would be hidden and the answer would be 1
        // instead of 0.
        if (engine::Object* hidden = c.hidden ? box->GetObject()->Find(c.hidden) : nullptr) {
            hidden->SetActive(false);
        }
        Halcyra::Helpers::EscapeInputHelper::Get()->EscapeKeyDown();
        EXPECT_EQ(answers, std::vector<int>{c.answer});
    }
}

// Borrows a loading template for a message box, so none of the box's buttons can be found. Binding
// and the key press must both cope with a null back button and leave the callback alone.
TEST_F(DialogTest, ATemplateWithoutButtonsStillTakesTheBackKey) {
    auto* box = Open<MessageScene>("loading_no_bar");  // no controls at all
    ASSERT_NE(box, nullptr);
    box->StartMessageIntCall("", "", "", "", [](int) { FAIL() << "nothing to press"; });
    EXPECT_EQ(box->BackButton(), nullptr);
    Halcyra::Helpers::EscapeInputHelper::Get()->EscapeKeyDown();
}

// The bar grows evenly to 712 in ten seconds, about 71.2 a second, so a tolerance of 2 allows for
// roughly 0.03 s of frame rounding.
TEST_F(DialogTest, LoadingIconSlidesInAndTheBarCreepsForTenSeconds) {
    auto* loading = Open<LoadingScene>("loading");
    ASSERT_NE(loading, nullptr);
    engine::Object* icon = loading->GetObject()->Find(LoadingScene::kGameIcon);
    ASSERT_NE(icon, nullptr);
    loading->StartBundle();
    // Checked before any time passes: StartBundle itself must place the icon and empty the bar.
    EXPECT_FLOAT_EQ(icon->Rect().anchored_position.y, LoadingScene::kIconStartY);
    EXPECT_FLOAT_EQ(BarWidth(loading), 0);
    Run(0.5f);
    EXPECT_NEAR(icon->Rect().anchored_position.y, 200, 0.5f);
    Run(4.5f);
    // 0.5 s and 4.5 s make 5 s, half the run, hence 712 / 2 = 356.
    EXPECT_NEAR(BarWidth(loading), 356, 2);
    EXPECT_FLOAT_EQ(BarSize(loading).y, 39);
    Run(5.2f);
    EXPECT_NEAR(BarWidth(loading), 712, 0.5f);
    // The total was already 10.2 s, so these extra seconds show that the bar holds its end value
    // and neither grows on nor restarts.
    Run(3);
    EXPECT_NEAR(BarWidth(loading), 712, 0.5f);
}

// StartLoading takes over from the slow bar: three seconds give 3 * 71.2 = 213.6, and the fill
// goes on from there to 890 in about half a second.
TEST_F(DialogTest, StartLoadingFillsFromWhereTheBarIsAndRunsTheActionOnce) {
    auto* loading = Open<LoadingScene>("loading");
    loading->StartBundle();
    Run(3);
    const float at_three = BarWidth(loading);
    EXPECT_NEAR(at_three, 213.6f, 2);
    int runs = 0;
    loading->StartLoading([&] { ++runs; });
    Run(0.25f);
    // Halfway through the fill the width is the midpoint, about (213.6 + 890) / 2 = 551.8. A fill
    // that restarted from zero would be near 445.
    EXPECT_NEAR(BarWidth(loading), (at_three + 890) / 2, 3);
    EXPECT_EQ(runs, 0);
    Run(0.3f);
    EXPECT_NEAR(BarWidth(loading), 890, 0.5f);
    EXPECT_EQ(runs, 1);
    Run(10);  // the slow bar is gone for good
    // A slow bar still running would have pulled the width back towards 712 during those ten
    // seconds.
    EXPECT_NEAR(BarWidth(loading), 890, 0.5f);
    EXPECT_EQ(runs, 1);
}

// The action must run exactly once whatever happens to the visuals, since whatever waits on it
// would otherwise never go on.
TEST_F(DialogTest, TheLoadingActionRunsEvenWhenTheFillCannotBeShown) {
    struct Case {
        const char* name;
        const char* fixture;
        const char* destroy;  // "bar", "scene" or null
        // The count right after StartLoading, before any more time passes: 1 when there is no bar
        // to fill, 0 when the action waits for the fill.
        int runs_at_once;
    };
    const std::vector<Case> cases = {
        {"no bar in the template: at once", "loading_no_bar", nullptr, 1},
        {"bar destroyed during the fill", "loading", "bar", 0},
        {"screen destroyed during the fill", "loading", "scene", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MySceneManager::DisposeAll();
        auto* loading = Open<LoadingScene>(c.fixture);
        ASSERT_NE(loading, nullptr);
        loading->StartBundle();
        Run(1);
        int runs = 0;
        loading->StartLoading([&] { ++runs; });
        EXPECT_EQ(runs, c.runs_at_once);
        // Stops well inside the fill of about half a second, so the destruction below interrupts
        // it.
        Run(0.1f);
        if (c.destroy && std::string(c.destroy) == "bar") {
            engine::Object::Destroy(loading->Progress());
        } else if (c.destroy) {
            engine::Object::Destroy(loading->GetObject());
        }
        // Longer than the rest of the fill, so a late or repeated run would be counted too. The
        // loading pointer is not used from here on, as its object may be destroyed.
        Run(1);
        EXPECT_EQ(runs, 1);
    }
}

}  // namespace
