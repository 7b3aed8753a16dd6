// The language list: which language it starts on, its rows, and what OK and
// the title's close button change (preference, cached tables, labels of the
// open screens).
#include <string>
#include <vector>

#include "../../framework/assets/bundle_fixture.h"
#include "engine/app/app.h"
#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "engine/templates/template_library.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_runtime.h"
#include "engine/ui/widgets.h"
#include "framework/localization/language_config.h"
#include "framework/localization/localization_helper.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/ui/ui_complex.h"
#include "screens/dialogs/dialog_components.h"
#include "screens/dialogs/language_scene.h"
#include "screens/layout/layout_components.h"

namespace {

using Halcyra::Localization::LanguageConfig;
using Halcyra::Localization::LocalizationHelper;
using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;

// Tests compare against FileName: the preference stores it, and StartLanguageFile and NextLanguage
// return it, while Title is the text on the row. The order fixes the row indices: 0 English, 1
// French, 2 German.
constexpr const char* kList =
    R"({"Configs":[{"Title":"English","FileName":"English"},)"
    R"({"Title":"Français","FileName":"French"},{"Title":"Deutsch","FileName":"German"}]})";

// The row looks differ only by name, so the test can tell them apart.
std::string Row(const char* name) {
    // The name is spliced in between two raw strings. The rest is what the helpers below look for
    // on a row: a Button for Click, a UIComplex for Chosen and a child named label with a Text for
    // Label.
    return std::string(R"({"root":{"name":")") + name +
           R"(","components":[{"type":"Image"},{"type":"Button"},)"
           R"({"type":"UIComplex","DefaultObject":"on","LightObject":"off"}],)"
           R"("children":[{"name":"on"},{"name":"off"},{"name":"label","components":[{"type":"Text"}]}]}})";
}

// Both item templates name the vertical folder, where LoadContent puts their prefabs. Click finds
// the buttons by path, so names and nesting here have to agree with kOkButton and kCloseButton.
constexpr const char* kLanguageScene = R"({"root":{"name":"language_scene",
  "components":[{"type":"LanguageScene","first_language_template":"vertical/language_item_1",
                 "second_language_template":"vertical/language_item_2"}],
  "children":[{"name":"main_canvas","components":[{"type":"Canvas"},{"type":"CanvasScaler"},{"type":"UICanvas"}],
    "children":[{"name":"root","children":[
      {"name":"title_background","children":[{"name":"close_button","components":[{"type":"Image"},{"type":"Button"}]}]},
      {"name":"languages","children":[{"name":"viewport","children":[{"name":"content"}]}]},
      {"name":"button_ok","components":[{"type":"Image"},{"type":"Button"}]}]}]}]}})";

// A screen with localized labels (one inactive) and a laid-out bar.
constexpr const char* kPage = R"({"root":{"name":"page","components":[{"type":"BaseScene"}],
  "children":[{"name":"main_canvas","components":[{"type":"Canvas"},{"type":"CanvasScaler"},{"type":"UICanvas"}],
    "children":[
      {"name":"title","components":[{"type":"Text"},{"type":"LocalizationLabel","key":"hello"}]},
      {"name":"hidden","active":false,"children":[
        {"name":"label","components":[{"type":"Text"},{"type":"LocalizationLabel","key":"hello"}]}]},
      {"name":"bar","rect":{"size":[400,100]},
       "components":[{"type":"HorizontalLayoutGroup","spacing":10},{"type":"LayoutFixPannel"}],
       "children":[{"name":"a","rect":{"size":[100,100]}},{"name":"b","rect":{"size":[100,100]}}]}]}]}})";

// Gives each test a headless app with its UI runtime, a count of localization clears, and helpers
// to open the list, press buttons and read rows. SetUp loads no content, because tests differ in
// which list and tables they need.
class LanguageTest : public fixture::BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        engine::TweenManager::Reset();
        // The component registry is global and outlives a single test, so the engine types are
        // registered only when Canvas is not there yet.
        if (!engine::ComponentRegistry::Global().Has("Canvas")) {
            engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
        }
        RegisterScreenDialogComponents();
        RegisterLayoutComponents();
        Halcyra::ScenesManager::OrientationString() = [] { return std::string("vertical"); };
        engine::Prefs().DeleteKey(LanguageConfig::kLanguagePreference);
        // Clearing first drops tables cached by an earlier test, and doing it before the listener
        // is added keeps this call out of clears_.
        LocalizationHelper::Clear();
        clear_token_ = LocalizationHelper::OnClear().AddListener([this] { ++clears_; });
        app_ = std::make_unique<engine::App>(engine::AppOptions::Headless());
        ui_ = engine::UiRuntime::Attach(*app_);
    }
    void TearDown() override {
        // The listener captures this fixture while the event is static, so it has to go before the
        // fixture does; otherwise a Clear in a later test would call into a destroyed object.
        LocalizationHelper::OnClear().RemoveListener(clear_token_);
        ui_.reset();
        app_.reset();
        engine::TweenManager::Reset();
        Halcyra::ScenesManager::OrientationString() = nullptr;
        engine::Prefs().DeleteKey(LanguageConfig::kLanguagePreference);
        LocalizationHelper::Clear();
        BundleFixture::TearDown();
    }
    // The English and French tables are bundled in either case. German is in kList but gets a
    // table only on request, which is how a test makes a language that is offered yet not loaded.
    void LoadContent(bool with_list, bool with_german_table = false) {
        std::vector<std::pair<std::string, std::string>> entries = {
            {"assets/builds/local/vertical/language_scene.prefab", kLanguageScene},
            {"assets/builds/local/vertical/language_item_1.prefab", Row("row_first")},
            {"assets/builds/local/vertical/language_item_2.prefab", Row("row_second")},
            {"assets/builds/local/vertical/page.prefab", kPage},
            {"assets/builds/local/localization/normal_regions/english.json",
             R"({"hello":"Hello"})"},
            {"assets/builds/local/localization/normal_regions/french.json",
             R"({"hello":"Bonjour"})"},
        };
        if (with_list) entries.push_back({"assets/builds/local/languages.json", kList});
        if (with_german_table) {
            entries.push_back({"assets/builds/local/localization/normal_regions/german.json",
                               R"({"hello":"Hallo"})"});
        }
        LoadBundle("local.assetbundle", entries);
    }
    void Run(float seconds) {
        // The small tolerance absorbs rounding in the running sum, so Run(0.2f) is 10 frames: the
        // last starts at t = 0.18, and a sum that lands just under 0.2 does not add an eleventh.
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f) app_->RunFrame(0.02f);
    }
    LanguageScene* OpenList() {
        auto* scene = MySceneManager::GetDefault()->Popup<LanguageScene>(
            "language_scene", nullptr, nullptr, nullptr, MySceneManager::kGrayColor);
        if (scene) scene->StartLanguage([this] { ++actions_; });
        Run(0.2f);
        return scene;
    }
    // Fires the button's event directly, with no pointer or raycast, so whatever the handler does
    // at once is done when this returns. A failed ASSERT leaves only this function; the calling
    // test is marked failed but runs on.
    static void Click(engine::Object* object) {
        auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
        ASSERT_NE(button, nullptr);
        button->on_click.Invoke();
    }
    static void Click(BaseScene* scene, const char* path) { Click(scene->GetObject()->Find(path)); }
    static bool Chosen(engine::Object* row) {
        auto* complex = row ? row->GetComponent<Halcyra::UI::UIs::UIComplex>() : nullptr;
        return complex && complex->IsDefault;
    }
    // The marker text keeps a missing object or Text apart from a label that exists but is empty,
    // which the check on the hidden label relies on.
    static std::string Label(engine::Object* root, const char* path) {
        engine::Object* object = root ? root->Find(path) : nullptr;
        auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "<none>";
    }

    std::unique_ptr<engine::App> app_;
    std::unique_ptr<engine::UiRuntime> ui_;
    engine::ListenerToken clear_token_ = 0;
    int clears_ = 0;
    int actions_ = 0;
};

TEST_F(LanguageTest, StartsOnTheCurrentLanguageWhenItsTableIsLoadedElseEnglish) {
    struct Case {
        const char* preference;
        bool german_table;
        const char* start;
        std::vector<bool> chosen;
    };
    // The flags follow the order of kList. With German stored but no german.json the start falls
    // back to English, so row 0 is chosen; with the table present the same preference selects row
    // 2.
    const std::vector<Case> cases = {
        {"French", false, "French", {false, true, false}},
        {"German", false, "English", {true, false, false}},  // listed, table not loaded
        {"German", true, "German", {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preference + std::string(c.german_table ? " with table" : ""));
        // Each case loads the same bundle name, so the bundle and scenes of the previous case go
        // first. The preference is written before OpenList, since the starting language is settled
        // while the list opens.
        engine::Bundles().UnloadAll(false);
        MySceneManager::DisposeAll();
        LoadContent(true, c.german_table);
        engine::Prefs().SetString(LanguageConfig::kLanguagePreference, c.preference);
        LanguageScene* list = OpenList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->StartLanguageFile(), c.start);
        std::vector<bool> chosen;
        for (engine::Object* row : list->Rows()) chosen.push_back(Chosen(row));
        EXPECT_EQ(chosen, c.chosen);
    }
}

TEST_F(LanguageTest, RowsAlternateBetweenTheTwoTemplatesAndShowTheTitles) {
    LoadContent(true);
    LanguageScene* list = OpenList();
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names, titles;
    // A row carries the name of its template's root, which tells what it was built from: indices 0
    // and 2 use the first template, index 1 the second.
    for (engine::Object* row : list->Rows()) {
        names.push_back(row->Name());
        titles.push_back(Label(row, "label"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"row_first", "row_second", "row_first"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"English", "Français", "Deutsch"}));
}

TEST_F(LanguageTest, TappingARowMovesTheChoice) {
    LoadContent(true);
    LanguageScene* list = OpenList();
    // The second tap has to take the choice away from the first, leaving French alone lit. Nothing
    // is confirmed yet, so NextLanguage holds just the pending FileName, not the title.
    Click(list->Rows().at(2));
    Click(list->Rows().at(1));
    std::vector<bool> chosen;
    for (engine::Object* row : list->Rows()) chosen.push_back(Chosen(row));
    EXPECT_EQ(chosen, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(list->NextLanguage(), "French");
}

TEST_F(LanguageTest, AMissingListGivesNoRowsAndOkChangesNothing) {
    LoadContent(false);
    LanguageScene* list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Rows().empty());
    // With nothing to choose, OK still has to report back and close the dialog. The half second
    // gives the popup time to leave the stack before the scenes are counted.
    Click(list, LanguageScene::kOkButton);
    Run(0.5f);
    EXPECT_EQ(actions_, 1);
    EXPECT_EQ(clears_, 0);
    EXPECT_EQ(MySceneManager::GetDefault()->SceneCount(), 0);
}

TEST_F(LanguageTest, OkAndCloseKeepTheLanguageUnlessAnotherWasChosenAndConfirmed) {
    struct Case {
        const char* name;
        int row;  // -1: none tapped
        const char* button;
        const char* stored;  // the preference afterwards; null when never written
        int clears;
        const char* title;
    };
    // With no preference stored the current language is English, so row 0 counts as no change and
    // nothing is written. Row 1 plus OK stores French, clears the tables once and turns Hello into
    // Bonjour; closing drops the same choice.
    const std::vector<Case> cases = {
        {"OK unchanged", -1, LanguageScene::kOkButton, nullptr, 0, "Hello"},
        {"OK on the same row", 0, LanguageScene::kOkButton, nullptr, 0, "Hello"},
        {"choose, then close", 1, LanguageScene::kCloseButton, nullptr, 0, "Hello"},
        {"choose, then OK", 1, LanguageScene::kOkButton, "French", 1, "Bonjour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Bundles().UnloadAll(false);
        MySceneManager::DisposeAll();
        // Stored choice and cached tables both go, or a case that confirms French would carry over
        // into the next. This Clear fires the listener too, so the counter is zeroed after it.
        engine::Prefs().DeleteKey(LanguageConfig::kLanguagePreference);
        LocalizationHelper::Clear();
        clears_ = 0;
        actions_ = 0;
        LoadContent(true);
        // The same page is opened on the default and the front stack, to show that a switch
        // relabels the screen on the default one and leaves the front one alone.
        BaseScene* page =
            MySceneManager::GetDefault()->Navigation<BaseScene>("page", nullptr, nullptr);
        BaseScene* front =
            MySceneManager::GetFront()->Navigation<BaseScene>("page", nullptr, nullptr);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(front, nullptr);
        Run(0.2f);
        ASSERT_EQ(Label(page->GetObject(), "main_canvas/title"), "Hello");
        engine::Object* bar_child = page->GetObject()->Find("main_canvas/bar/b");
        ASSERT_NE(bar_child, nullptr);
        const engine::Vec2 laid_out = bar_child->Rect().anchored_position;
        clears_ = 0;

        LanguageScene* list = OpenList();
        ASSERT_NE(list, nullptr);
        if (c.row >= 0) Click(list->Rows().at(static_cast<std::size_t>(c.row)));
        bar_child->Rect().SetAnchoredPosition({999, 999});  // undone only by a rebuild
        Click(list, c.button);

        // No frame has run since the click, so the checks from here to the next Run require the
        // action, the preference, the labels and the layout to change within the handler itself.
        // The action fires once for OK and for close alike.
        EXPECT_EQ(actions_, 1);
        EXPECT_EQ(clears_, c.clears);
        EXPECT_EQ(engine::Prefs().HasKey(LanguageConfig::kLanguagePreference), c.stored != nullptr);
        if (c.stored) {
            // A plain string, not the Base64 the record helpers write.
            EXPECT_EQ(engine::Prefs().GetString(LanguageConfig::kLanguagePreference), c.stored);
        }
        EXPECT_EQ(Label(page->GetObject(), "main_canvas/title"), c.title);
        // An inactive label never woke; only a switch fills it.
        EXPECT_EQ(Label(page->GetObject(), "main_canvas/hidden/label"), c.clears ? c.title : "");
        EXPECT_EQ(Label(front->GetObject(), "main_canvas/title"),
                  "Hello");  // front stack untouched
        if (c.clears) {
            EXPECT_EQ(bar_child->Rect().anchored_position, laid_out);
        } else {
            EXPECT_EQ(bar_child->Rect().anchored_position, (engine::Vec2{999, 999}));
        }
        Run(0.6f);
        EXPECT_EQ(MySceneManager::GetDefault()->GetTopScene(), page);
    }
}

}  // namespace
