// The popup queue (passes, holds, binding to a screen), the update prompt and
// the deep link, on a manual clock.
#include <string>
#include <thread>
#include <vector>

#include "../../framework/assets/bundle_fixture.h"
#include "engine/app/app.h"
#include "engine/app/time.h"
#include "engine/core/object.h"
#include "engine/crypto/guid.h"
#include "engine/device/deep_links.h"
#include "engine/device/device.h"
#include "engine/templates/template_library.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_runtime.h"
#include "engine/ui/widgets.h"
#include "framework/assets/platform_helper.h"
#include "framework/core/loom_helper.h"
#include "framework/dialogs/dialog_components.h"
#include "framework/dialogs/message_scene.h"
#include "framework/input/escape_input_helper.h"
#include "framework/input/hand_system_helper.h"
#include "framework/scenes/my_scene_manager.h"
#include "progression/popups/application_version_helper.h"
#include "progression/popups/deep_link_helper.h"
#include "progression/popups/my_stack_helper.h"

namespace {

using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;
using Version = ApplicationVersionHelper::Version;
using Prompt = ApplicationVersionHelper::Prompt;

// Runs the popup code in a headless app whose frames advance only through Run, so holds and delays
// take exactly the time a test gives them. The queue, the links and the tweens are static state
// and are reset before and after each test.
class PopupTest : public fixture::BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        engine::TweenManager::Reset();
        // The component registry is global and survives a test, so the engine's components are
        // registered only if an earlier test has not done it.
        if (!engine::ComponentRegistry::Global().Has("Canvas")) {
            engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
        }
        Halcyra::Dialogs::RegisterDialogComponents();
        // Fixes the orientation, and with it the folder: LoadContent below puts its prefabs under
        // local/vertical.
        Halcyra::ScenesManager::OrientationString() = [] { return std::string("vertical"); };
        MyStackHelper::ResetForTests();
        DeepLinkHelper::ResetForTests();
        engine::DeepLinks::ResetForTests();
        app_ = std::make_unique<engine::App>(engine::AppOptions::Headless());
        ui_ = engine::UiRuntime::Attach(*app_);
        LoomHelper::ResetForTests();
        LoomHelper::Initialize();
    }
    void TearDown() override {
        // Some tests stop time with a scale of 0. The scale is static, so it is restored here even
        // if such a test fails halfway.
        engine::Time::SetTimeScale(1);
        // The UI runtime is attached to the app and therefore goes first, in the reverse of the
        // order in SetUp.
        ui_.reset();
        app_.reset();
        LoomHelper::ResetForTests();
        engine::TweenManager::Reset();
        MyStackHelper::ResetForTests();
        DeepLinkHelper::ResetForTests();
        engine::DeepLinks::ResetForTests();
        engine::Device::SetUrlOpenerForTests(nullptr);
        Halcyra::Platform::PlatformHelper::UnloadForTests();
        Halcyra::ScenesManager::OrientationString() = nullptr;
        BundleFixture::TearDown();
    }
    void Run(float seconds, float delta = 0.02f) {
        // The small margin keeps rounding from adding a frame: Run(0.1f) starts frames at 0, 0.02,
        // 0.04, 0.06 and 0.08 and stops near 0.1. Run(0) runs no frame at all.
        for (float t = 0; t < seconds - 1e-4f; t += delta) app_->RunFrame(delta);
    }
    // A step that logs its name and answers `opened`.
    MyStackHelper::StackMethod Step(std::string name, bool opened) {
        // The answer follows the queue's convention: true means the step opened a screen and the
        // pass must stop, false lets the next step run.
        return [this, name, opened] {
            log_.push_back(name);
            return opened;
        };
    }
    // A default step that counts the passes and lets them go on.
    static void CountPasses(int& passes) {
        // The counter is captured by reference, so it has to outlive the last pass that can reach
        // this step.
        MyStackHelper::AppendDefaultStack([&passes] {
            ++passes;
            return false;
        });
    }
    // A screen outside the scene manager. It changes state only when the test tells it to, which
    // makes the order of states exact.
    BaseScene* Screen() { return engine::Object::Create("play_scene")->AddComponent<BaseScene>(); }
    // True only while both the escape key and the hand input are busy. A hold has to take both,
    // since one left free would let the player act during it.
    static bool InputHeld() {
        return Halcyra::Helpers::EscapeInputHelper::Get()->IsBusying() &&
               Halcyra::Helpers::HandSystemHelper::Get()->IsBusying();
    }

    std::unique_ptr<engine::App> app_;
    std::unique_ptr<engine::UiRuntime> ui_;
    std::vector<std::string> log_;
};

// --- drain passes ----------------------------------------------------------------

TEST_F(PopupTest, APassRunsStepsUntilOneOpensAScreen) {
    // The bool beside each name is what the step answers. Each case runs two passes, which shows
    // what the first one used up and what it left behind.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> defaults;
        std::vector<std::pair<const char*, bool>> queue;
        bool hold;
        std::vector<std::string> first_pass, second_pass;
        std::size_t left_after_first;
    };
    // In the first case A answers false, B answers true and stops the pass, so C is the one step
    // left and runs in the second pass. Default steps are not used up: "freeze" runs in both
    // passes. A hold token stops a pass before anything runs, and steps are not merged by name.
    const std::vector<Case> cases = {
        {"A false, B true, C",
         {},
         {{"A", false}, {"B", true}, {"C", false}},
         false,
         {"A", "B"},
         {"C"},
         1},
        {"a default step true leaves the queue",
         {{"freeze", true}},
         {{"A", false}},
         false,
         {"freeze"},
         {"freeze"},
         1},
        {"a default false runs before the queue",
         {{"freeze", false}},
         {{"A", true}, {"B", false}},
         false,
         {"freeze", "A"},
         {"freeze", "B"},
         1},
        {"a hold token blocks even the defaults",
         {{"freeze", false}},
         {{"A", false}},
         true,
         {},
         {},
         1},
        {"the same step twice runs twice",
         {},
         {{"A", false}, {"A", false}},
         false,
         {"A", "A"},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyStackHelper::ResetForTests();
        log_.clear();
        for (const auto& [name, opened] : c.defaults) {
            MyStackHelper::AppendDefaultStack(Step(name, opened));
        }
        for (const auto& [name, opened] : c.queue) MyStackHelper::AppendStack(Step(name, opened));
        // A string adds a hold token, not a step. StackCount therefore stays at 1 in the hold
        // case, which has one token and one step.
        if (c.hold) MyStackHelper::AppendStack(std::string("hold"));
        MyStackHelper::UpdateStack();
        EXPECT_EQ(log_, c.first_pass);
        EXPECT_EQ(MyStackHelper::StackCount(), c.left_after_first);
        log_.clear();
        MyStackHelper::UpdateStack();
        EXPECT_EQ(log_, c.second_pass);
    }
}

TEST_F(PopupTest, StepsAppendedDuringAPassWaitForTheNextOne) {
    // The step appends to the queue while the queue is running. The new step must wait for the
    // next pass even though this one goes on to B after the append; otherwise a step that adds
    // itself again could keep one pass running forever.
    MyStackHelper::AppendStack([this] {
        log_.push_back("A");
        MyStackHelper::AppendStack(Step("late", false));
        return false;
    });
    MyStackHelper::AppendStack(Step("B", false));
    MyStackHelper::UpdateStack();
    EXPECT_EQ(log_, (std::vector<std::string>{"A", "B"}));
    log_.clear();
    MyStackHelper::UpdateStack();
    EXPECT_EQ(log_, std::vector<std::string>{"late"});
}

TEST_F(PopupTest, ClearStackEmptiesQueueAndHoldsButKeepsTheDefaults) {
    MyStackHelper::AppendDefaultStack(Step("freeze", false));
    MyStackHelper::AppendStack(Step("A", false));
    MyStackHelper::AppendStack(std::string("hold"));
    MyStackHelper::ClearStack();
    EXPECT_EQ(MyStackHelper::StackCount(), 0u);
    EXPECT_TRUE(MyStackHelper::HoldTokens().empty());
    // One pass proves three things: the hold is gone, since something runs; A was dropped; and the
    // default step is still registered.
    MyStackHelper::UpdateStack();
    EXPECT_EQ(log_, std::vector<std::string>{"freeze"});
}

TEST_F(PopupTest, DeleteStackRemovesOneHoldToken) {
    // Equal tokens are counted, not merged. Two parties can hold the queue under the same name,
    // and the first to let go doesn't release the other's hold.
    MyStackHelper::AppendStack(std::string("hold"));
    MyStackHelper::AppendStack(std::string("hold"));
    MyStackHelper::AppendStack(Step("A", false));
    MyStackHelper::DeleteStack("hold");
    MyStackHelper::UpdateStack();
    EXPECT_TRUE(log_.empty());
    MyStackHelper::DeleteStack("hold");
    MyStackHelper::UpdateStack();
    EXPECT_EQ(log_, std::vector<std::string>{"A"});
}

TEST_F(PopupTest, ADelayStepHoldsQueueAndInputThenDrainsWhatAccumulated) {
    // The delay is itself a step, so it holds nothing until a pass reaches it. The first pass runs
    // it and stops there, leaving A behind it in the queue.
    MyStackHelper::AppendDelayStack(1);
    MyStackHelper::AppendStack(Step("A", false));
    MyStackHelper::UpdateStack();
    EXPECT_EQ(MyStackHelper::HoldTokens().size(), 1u);
    EXPECT_TRUE(InputHeld());
    // Steps may still be added during the delay. B joins A, and both run in the one pass that
    // follows.
    MyStackHelper::AppendStack(Step("B", false));
    MyStackHelper::UpdateStack();  // held: nothing runs
    EXPECT_TRUE(log_.empty());
    Run(0.9f);
    EXPECT_TRUE(log_.empty());
    // 0.9 + 0.2 = 1.1 seconds, just past the delay of 1. No UpdateStack is called here: the end of
    // the delay starts the pass itself.
    Run(0.2f);
    EXPECT_EQ(log_, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(MyStackHelper::HoldTokens().empty());
    EXPECT_FALSE(InputHeld());
}

// --- input holds -----------------------------------------------------------------

TEST_F(PopupTest, AnInputHoldRunsOnUnscaledTimeAndIsAlwaysReleased) {
    // At scale 0 game time stands still. A hold on scaled time would never end and would lock the
    // player out of a paused game.
    engine::Time::SetTimeScale(0);
    int ran = 0;
    MyStackHelper::AppendInputBusy(0.4f, [&] { ++ran; });
    EXPECT_TRUE(InputHeld());
    Run(0.3f);
    EXPECT_TRUE(InputHeld());
    // 0.3 + 0.15 = 0.45 seconds, past the hold of 0.4. The callback must have run exactly once by
    // then.
    Run(0.15f);
    EXPECT_FALSE(InputHeld());
    EXPECT_EQ(ran, 1);

    // Every tween killed from outside: the hold gives input back all the same.
    MyStackHelper::AppendInputBusy(5, nullptr);
    EXPECT_TRUE(InputHeld());
    // No frame runs between the kill and the check, so input is given back by the kill itself and
    // not by a later update. The null callback must be accepted as well.
    engine::TweenManager::KillAll();
    EXPECT_FALSE(InputHeld());
}

TEST_F(PopupTest, TokenFormHoldsUntilDeleted) {
    std::string token;
    // Without a duration the call fills in a new GUID and sets no end time. The caller has to keep
    // the token, since DeleteInputBusy needs it to end the hold.
    MyStackHelper::AppendInputBusy(token);
    EXPECT_TRUE(engine::IsGuid(token));
    EXPECT_TRUE(InputHeld());
    MyStackHelper::DeleteInputBusy(token);
    EXPECT_FALSE(InputHeld());
}

// --- binding to a screen ---------------------------------------------------------

TEST_F(PopupTest, TheBoundScreenDrainsOnlyWhenShownAgainAndStillShowing) {
    // Each event waits its number of seconds and then applies its state. The default of 0 for the
    // last field means that no pass is expected until the final hold has run out.
    struct Case {
        const char* name;
        float time_scale;
        std::vector<std::pair<float, const char*>> events;  // after seconds, state
        int drains;
        int drained_before_last_hold = 0;
    };
    // In the fourth case the first hold ends at 0.4 s and gives one pass; AppActive at 0.6 s
    // starts another hold, which ends at 1.0 s and gives the second. Being hidden at 0.2 s cancels
    // the pass, and AppActive counts only for a screen that has been shown.
    const std::vector<Case> cases = {
        {"opened, then AppActive", 1, {{0, BaseScene::_Opened}, {0, BaseScene::_AppActive}}, 0},
        {"showed", 1, {{0, BaseScene::_Showed}}, 1},
        {"showed at time scale 0", 0, {{0, BaseScene::_Showed}}, 1},
        {"showed, then AppActive",
         1,
         {{0, BaseScene::_Showed}, {0.6f, BaseScene::_AppActive}},
         2,
         1},
        {"showed, hidden within the hold",
         1,
         {{0, BaseScene::_Showed}, {0.2f, BaseScene::_Hided}},
         0},
        {"a state the queue ignores", 1, {{0, BaseScene::_Showing}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyStackHelper::ResetForTests();
        engine::Time::SetTimeScale(c.time_scale);
        int passes = 0;
        CountPasses(passes);
        BaseScene* screen = Screen();
        MyStackHelper::BanndingScene(screen);
        EXPECT_EQ(passes, 1);  // binding drains at once
        // The pass made by binding has just been checked and is taken out of the count, so only
        // passes caused by the events remain.
        passes = 0;
        for (const auto& [after, state] : c.events) {
            Run(after);
            // AppActive is sent as an event, while the others are set as the screen's state. The
            // screen thus remains shown when it hears that the app is active again.
            if (std::string(state) == BaseScene::_AppActive) {
                screen->EventInvoke(state);
            } else {
                screen->SetSceneState(state);
            }
        }
        // Checked on both sides of the 0.4 s hold: 0.3 s after the last event nothing new may have
        // run, and 0.5 s after it the pass must be done.
        Run(0.3f);
        EXPECT_EQ(passes, c.drained_before_last_hold) << "not before the 0.4 s hold";
        Run(0.2f);
        EXPECT_EQ(passes, c.drains);
        engine::Object::Destroy(screen->GetObject());
        engine::Time::SetTimeScale(1);
    }
}

TEST_F(PopupTest, RebindingLeavesOneListenerAndInputIsHeldDuringTheHold) {
    int passes = 0;
    CountPasses(passes);
    BaseScene* screen = Screen();
    int others = 0;
    screen->AddListener([&](const std::string&, BaseScene*) { ++others; });
    // Bound twice on purpose. If the listeners added up, the one Showed below would lead to two
    // passes instead of one.
    MyStackHelper::BanndingScene(screen);
    MyStackHelper::BanndingScene(screen);
    passes = 0;
    screen->SetSceneState(BaseScene::_Showed);
    EXPECT_EQ(others, 0);  // binding replaces every listener
    EXPECT_TRUE(InputHeld());
    Run(0.5f);
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(InputHeld());
}

TEST_F(PopupTest, ADestroyedScreenDrainsNothing) {
    int passes = 0;
    CountPasses(passes);
    BaseScene* screen = Screen();
    MyStackHelper::BanndingScene(screen);
    passes = 0;
    screen->SetSceneState(BaseScene::_Showed);
    // Destroyed while the hold is running. The pass has to be dropped, because its screen is gone,
    // but the input must still be given back.
    engine::Object::Destroy(screen->GetObject());
    Run(0.5f);
    EXPECT_EQ(passes, 0);
    EXPECT_FALSE(InputHeld());
}

// --- the update prompt -----------------------------------------------------------

Version V(long a, long b, long c = 0, long d = 0) {
    return Version{{a, b, c, d}};
}

TEST_F(PopupTest, VersionsHaveTwoToFourNumericParts) {
    struct Case {
        const char* text;
        std::optional<Version> expected;
    };
    // Spaces around the text are accepted, but nothing except digits and dots within it. A part
    // may go up to 2147483647, the largest 32-bit signed value; one more is refused instead of
    // wrapping to a negative number.
    const std::vector<Case> cases = {
        {"1.3", V(1, 3)},
        {"1.3.0", V(1, 3)},
        {" 1.2.5.7 ", V(1, 2, 5, 7)},
        {"10.0.2147483647", V(10, 0, 2147483647)},
        {"1", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1..3", std::nullopt},
        {"1.3.", std::nullopt},
        {"v1.3", std::nullopt},
        {"1.-3", std::nullopt},
        {"1.+3", std::nullopt},
        {"1.3 beta", std::nullopt},
        {"1.2147483648", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplicationVersionHelper::ParseVersion(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(*ApplicationVersionHelper::ParseVersion("1.3"),
              *ApplicationVersionHelper::ParseVersion("1.3.0.0"));
}

TEST_F(PopupTest, TheTableGivesNewestAndMinimumOrNothing) {
    struct Case {
        const char* name;
        const char* text;
        bool readable;
        Version newest, minimum;
    };
    // The position of a line decides its meaning, not its label: the third case uses "a" and "b"
    // and still gives 2.0 as newest and 1.0 as minimum. Blank lines don't count as positions, and
    // whatever follows the second version is ignored, even junk.
    const std::vector<Case> cases = {
        {"plain", "newest,1.3.0\nminimum,1.0.0\n", true, V(1, 3), V(1, 0)},
        {"blank lines and CRLF", "\n\nnewest, 1.3 \r\n\r\nminimum,1.2.5\r\n", true, V(1, 3),
         V(1, 2, 5)},
        {"extra fields and lines", "a,2.0,x\nb,1.0,y\nc,junk\n", true, V(2, 0), V(1, 0)},
        {"one line", "newest,1.3.0\n", false, {}, {}},
        {"no second field", "newest\nminimum,1.0\n", false, {}, {}},
        {"not a version", "newest,latest\nminimum,1.0\n", false, {}, {}},
        {"empty", "", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto table = ApplicationVersionHelper::ParseTable(c.text);
        ASSERT_EQ(table.has_value(), c.readable);
        // An unreadable table has no versions to compare, and reading an empty optional would be
        // undefined.
        if (!table) continue;
        EXPECT_EQ(table->newest, c.newest);
        EXPECT_EQ(table->minimum, c.minimum);
    }
}

TEST_F(PopupTest, WhenThePromptShowsAndWhichBox) {
    struct Case {
        Version running, newest, minimum;
        bool play_mute;
        Prompt expected;
    };
    // A prompt needs a newest version above the running one; without it even a version below the
    // minimum is left alone, as 1.3 is with a minimum of 1.5. If there is one, a running version
    // below the minimum gets the forced box, muted or not: 1.2 counts as 1.2.0, which is below
    // 1.2.5. Otherwise the box can be closed, and play_mute suppresses it.
    const std::vector<Case> cases = {
        {V(1, 2), V(1, 3), V(1, 0), false, Prompt::Closable},
        {V(1, 2), V(1, 3), V(1, 0), true, Prompt::None},
        {V(1, 2), V(1, 3), V(1, 2, 5), false, Prompt::Forced},
        {V(1, 2), V(1, 3), V(1, 2, 5), true, Prompt::Forced},
        {V(1, 3), V(1, 3), V(1, 5), false, Prompt::None},  // newest is the running one
        {V(1, 3), V(1, 3), V(1, 5), true, Prompt::None},
        {V(1, 3, 0), V(1, 3), V(1, 0), false, Prompt::None},  // "1.3" equals "1.3.0"
        {V(1, 4), V(1, 3), V(1, 0), false, Prompt::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplicationVersionHelper::Decide({c.newest, c.minimum}, c.running, c.play_mute),
                  c.expected);
    }
}

// The smallest prefab that works as a message box. Click finds the buttons by path, so the names
// and nesting here must match the paths in MessageScene's constants.
constexpr const char* kBox = R"({"root":{"name":"box","components":[{"type":"MessageScene"}],
  "children":[{"name":"main_canvas","components":[{"type":"Canvas"},{"type":"CanvasScaler"},{"type":"UICanvas"}],
    "children":[{"name":"root","children":[
      {"name":"title_background","children":[{"name":"close_button","components":[{"type":"Image"},{"type":"Button"}]}]},
      {"name":"sure_button","components":[{"type":"Image"},{"type":"Button"}]}]}]}]}})";

class UpdatePromptTest : public PopupTest {
protected:
    // A null table leaves application_version.csv out of the bundle, which is how a test gets the
    // missing file. The store link is always there, so the confirm button has something to open.
    void LoadContent(const char* table) {
        std::vector<std::pair<std::string, std::string>> entries = {
            {"assets/builds/local/vertical/message_clear_scene.prefab", kBox},
            {"assets/builds/local/vertical/message_scene.prefab", kBox},
            {"assets/builds/config/GooglePlay.csv", "1,store_url,https://store.example/velmora\n"},
        };
        if (table) entries.push_back({"assets/builds/config/application_version.csv", table});
        LoadBundle("config.assetbundle", entries);
        // Comes after LoadBundle, which supplies the store table.
        Halcyra::Platform::PlatformHelper::LoadTable();
        // Records the link instead of opening a browser and reports success. It captures this
        // test, so TearDown has to remove it.
        engine::Device::SetUrlOpenerForTests([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
    }
    static void Click(BaseScene* scene, const char* path) {
        engine::Object* object = scene->GetObject()->Find(path);
        auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
        // Covers a missing object as well as a missing button. ASSERT leaves only this helper, so
        // the calling test goes on after a failure.
        ASSERT_NE(button, nullptr) << path;
        button->on_click.Invoke();
    }
    std::vector<std::string> opened_;
};

TEST_F(UpdatePromptTest, NoTableOrABrokenOneShowsNothingAndTheQueueGoesOn) {
    // The cast gives both list elements the type const char*; with a bare nullptr the list's type
    // could not be deduced.
    for (const char* table : {static_cast<const char*>(nullptr), "newest,soon\nminimum,1.0\n"}) {
        SCOPED_TRACE(table ? table : "missing");
        // The second round must not find the first round's bundle or its queued steps.
        engine::Bundles().UnloadAll(false);
        MyStackHelper::ResetForTests();
        log_.clear();
        LoadContent(table);
        ApplicationVersionHelper::OpenApplicationVersion(false);
        MyStackHelper::AppendStack(Step("next", false));
        MyStackHelper::UpdateStack();
        // "next" runs in the same pass, so an unusable table counts as no prompt and doesn't hold
        // up the steps behind it.
        EXPECT_EQ(log_, std::vector<std::string>{"next"});
        EXPECT_EQ(MySceneManager::GetDefault()->SceneCount(), 0);
    }
}

TEST_F(UpdatePromptTest, ConfirmOpensTheStoreAndKeepsTheBoxCloseClosesIt) {
    // The running version is the project's; any newer one prompts at launch.
    LoadContent("newest,999.0\nminimum,0.0.1\n");
    ApplicationVersionHelper::OpenApplicationVersion(false);
    MyStackHelper::AppendStack(Step("next", false));
    MyStackHelper::UpdateStack();
    EXPECT_TRUE(log_.empty()) << "the prompt stops the pass";
    BaseScene* box = MySceneManager::GetDefault()->GetTopScene();
    ASSERT_NE(box, nullptr);
    Run(0.5f);
    // Pressed twice, because the box must survive the first press: a player who comes back from
    // the store without updating can go there again.
    Click(box, MessageScene::kSureButton);
    Click(box, MessageScene::kSureButton);
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://store.example/velmora",
                                                 "https://store.example/velmora"}));
    Run(0.5f);
    EXPECT_EQ(MySceneManager::GetDefault()->GetTopScene(), box);
    Click(box, MessageScene::kTitleCloseButton);
    Run(0.5f);
    EXPECT_EQ(MySceneManager::GetDefault()->SceneCount(), 0);
}

TEST_F(UpdatePromptTest, AfterAGameOnlyAnUnsupportedVersionIsPrompted) {
    LoadContent("newest,999.0\nminimum,0.0.1\n");
    // With the argument true, a newer version alone is not enough to prompt. The running version
    // has to be below the minimum, which the second table brings about by raising it to 998.0.
    EXPECT_FALSE(ApplicationVersionHelper::ShowApplicationVersion(true));
    engine::Bundles().UnloadAll(false);
    LoadContent("newest,999.0\nminimum,998.0\n");
    EXPECT_TRUE(ApplicationVersionHelper::ShowApplicationVersion(true));
}

// --- the deep link ---------------------------------------------------------------

TEST_F(PopupTest, OnlyTheExactMonthlyLinkOpensTheStartDialog) {
    int opened = 0;
    DeepLinkHelper::SetMonthlyActivityOpener([&] { ++opened; });
    struct Case {
        const char* link;
        bool accepted;
    };
    // The link has to match character for character. A trailing slash, an extra parameter,
    // capitals or a leading space each make it a different link, and none of them may call the
    // opener.
    const std::vector<Case> cases = {
        {"ferrowind://events?monthly", true},      {"", false},
        {"ferrowind://events?monthly/", false},    {"ferrowind://events?daily", false},
        {"ferrowind://events?monthly&x=1", false}, {"FERROWIND://EVENTS?MONTHLY", false},
        {" ferrowind://events?monthly", false},
    };
    for (const Case& c : cases) {
        opened = 0;
        EXPECT_EQ(DeepLinkHelper::StartDeepLink(c.link), c.accepted) << c.link;
        EXPECT_EQ(opened, c.accepted ? 1 : 0) << c.link;
    }
    DeepLinkHelper::SetMonthlyActivityOpener(nullptr);
    // Without an opener even the right link is reported as not accepted, and nothing is called.
    EXPECT_FALSE(DeepLinkHelper::StartDeepLink("ferrowind://events?monthly"));
}

TEST_F(PopupTest, TheLaunchLinkAppendsAStep) {
    DeepLinkHelper::StartWithApplication();
    EXPECT_EQ(MyStackHelper::StackCount(), 0u);
    engine::DeepLinks::SetLaunchUrl("ferrowind://events?monthly");
    DeepLinkHelper::StartWithApplication();
    // The link only queues a step. The dialog has to wait for a pass, like any other popup.
    EXPECT_EQ(MyStackHelper::StackCount(), 1u);
}

TEST_F(PopupTest, ALinkFromAnotherThreadAppendsAStepAndStartsNoPass) {
    int passes = 0;
    CountPasses(passes);
    auto* host = engine::Object::Create("host")->AddComponent<engine::Behaviour>();
    host->StartRoutine(DeepLinkHelper::StartInitialized());
    host->StartRoutine(DeepLinkHelper::StartInitialized());  // a second start replaces the first
    EXPECT_EQ(engine::DeepLinks::HandlerCount(), 1u);
    std::thread sender([] {
        engine::DeepLinks::Activate("ferrowind://events?monthly");
        // An empty link is sent as well and must add nothing, which is why the count below is 1
        // and not 2.
        engine::DeepLinks::Activate("");
    });
    // Joining first makes sure both links have been delivered, so the count of 0 can't merely mean
    // that the thread was late.
    sender.join();
    EXPECT_EQ(MyStackHelper::StackCount(), 0u) << "only the main thread touches the queue";
    // Running frames lets the main thread pick up the link and append the step. passes stays at 0,
    // because a link must not start a pass on its own.
    Run(0.1f);
    EXPECT_EQ(MyStackHelper::StackCount(), 1u);
    EXPECT_EQ(passes, 0);
    int opened = 0;
    // Set only after the step was queued, so the step has to look up the opener when it runs and
    // not when it is appended.
    DeepLinkHelper::SetMonthlyActivityOpener([&] { ++opened; });
    MyStackHelper::UpdateStack();
    EXPECT_EQ(opened, 1);
}

}  // namespace
