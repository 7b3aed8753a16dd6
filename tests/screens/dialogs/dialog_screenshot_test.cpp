// Every dialog template of the shipped content, in both families, drawn
// headless in English, in the language with the longest texts and in the
// CJK one, over a dimmed table. The PNGs stay in the build folder
// (dialog_shots/) for people to look at; the test checks that each template
// loads without a warning and draws its panel where it should.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/device/device.h"
#include "engine/files/paths.h"
#include "engine/prefs/preference_store.h"
#include "engine/templates/template_library.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_runtime.h"
#include "framework/assets/sprite_helper.h"
#include "framework/dialogs/loading_scene.h"
#include "framework/dialogs/message_scene.h"
#include "framework/localization/language_config.h"
#include "framework/localization/localization_helper.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/ui/ui_canvas.h"
#include "screens/dialogs/dialog_components.h"
#include "screens/dialogs/language_scene.h"
#include "screens/layout/layout_components.h"

namespace {

namespace fs = std::filesystem;
using Halcyra::Localization::LanguageConfig;
using Halcyra::Localization::LocalizationHelper;
using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;

// The bundles come from the build folder, so the app's shipped content must have been built before
// these tests run.
const fs::path kShipped = fs::path(VELMORA_BINARY_DIR) / "app/shipped";

struct Shot {
    std::string family;
    std::string language;  // a table FileName; "" picks the longest-text one
};
// GoogleTest finds this overload by the argument's type and uses it to print the parameter in its
// messages.
void PrintTo(const Shot& shot, std::ostream* out) {
    *out << shot.family << "/" << (shot.language.empty() ? "longest" : shot.language);
}

// The message boxes and the texts their callers fill them with.
struct Box {
    const char* name;
    const char* title;
    const char* message;
    const char* sure;
    const char* cancel;  // null: the one-button form
};
// The texts are localization keys, looked up in the current language when a box is opened, not the
// words shown.
const std::vector<Box> kBoxes = {
    {"message_scene", "application_version_title", "application_version_message", "btn_update",
     nullptr},
    {"message_clear_scene", "application_version_title", "application_version_message",
     "btn_update", nullptr},
    {"message_cancel_scene", "quit_game_title", "quit_game_message", "btn_sure", "btn_cancel"},
    {"message_box_scene", "clear_game_data_title", "clear_game_data_message", "btn_sure",
     "btn_cancel"},
    {"play_tutorial_completed", "play_tutorial_completed_title", "play_tutorial_completed_message",
     "button_continue", nullptr},
};

// The table (other than English) whose texts are longest in all, in characters.
std::string LongestLanguage() {
    // Stays empty when the configuration has no table besides English or none of the texts has a
    // character; SetUp then stops at its check.
    std::string longest;
    std::size_t most = 0;
    for (const auto& entry :
         LanguageConfig::GetLanguageConfig().value_or(LanguageConfig{}).Configs) {
        if (entry.FileName == "English") continue;
        // Each table is tried by making it the current language. Clear drops the loaded one, so
        // the next Get reads the table just named. The preference is left at the last table tried,
        // and SetUp overwrites it afterwards.
        engine::Prefs().SetString(LanguageConfig::kLanguagePreference, entry.FileName);
        LocalizationHelper::Clear();
        std::size_t characters = 0;
        for (const Box& box : kBoxes) {
            for (const char* key : {box.title, box.message, box.sure}) {
                for (unsigned char c : LocalizationHelper::Get()->GetString(key)) {
                    // Counts characters, not bytes: UTF-8 continuation bytes have the top bits 10
                    // and are skipped. For "é", stored as C3 A9, C3 masks to C0 and counts, A9
                    // masks to 80 and does not. Counting bytes would favour the CJK tables, whose
                    // characters take three bytes each.
                    characters += (c & 0xC0) != 0x80;
                }
            }
        }
        // A strict comparison, so among equally long tables the first one listed is chosen.
        if (characters > most) {
            most = characters;
            longest = entry.FileName;
        }
    }
    return longest;
}

class DialogScreenshot : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        // The language preference goes to a scratch store, never the player's.
        struct Scratch {
            fs::path folder =
                fs::temp_directory_path() / ("velmora_dialog_shots_" + std::to_string(::getpid()));
            ~Scratch() { fs::remove_all(folder); }
        };
        // Static, so one folder serves all cases of the process and is removed when it exits. The
        // process id in its name keeps parallel runs apart. It has to be set before the first
        // write of a preference.
        static const Scratch scratch;
        engine::Paths::SetDataFolder(scratch.folder);
        engine::TweenManager::Reset();
        const bool vertical = GetParam().family == "vertical";
        engine::AppOptions options = engine::AppOptions::Headless();
        // Half of 1080 x 1920 in portrait and of 1920 x 1080 in landscape.
        options.logical_width = vertical ? 540 : 960;
        options.logical_height = vertical ? 960 : 540;
        engine::Device::SetHeadlessWindowSize({options.logical_width, options.logical_height});
        app_ = std::make_unique<engine::App>(options);
        ui_ = engine::UiRuntime::Attach(*app_);
        ASSERT_NE(ui_, nullptr);
        // The registry is global and outlives each test's app, so the engine components are
        // registered only if an earlier case has not done it.
        if (!engine::ComponentRegistry::Global().Has("Canvas")) {
            engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
        }
        RegisterScreenDialogComponents();
        RegisterLayoutComponents();
        for (const char* bundle :
             {"local.assetbundle", "common.assetbundle", "play_backgrounds_1.assetbundle"}) {
            ASSERT_NE(engine::Bundles().LoadFromFile(kShipped / bundle), nullptr) << bundle;
        }
        const std::string family = GetParam().family;
        // Templates are picked by this orientation name. The lambda keeps its own copy of the
        // family, since it stays installed after SetUp returns.
        Halcyra::ScenesManager::OrientationString() = [family] { return family; };
        language_ = GetParam().language.empty() ? LongestLanguage() : GetParam().language;
        ASSERT_FALSE(language_.empty());
        engine::Prefs().SetString(LanguageConfig::kLanguagePreference, language_);
        LocalizationHelper::Clear();
        // Added late, so only messages logged after the setup work count as problems. The hook
        // holds this fixture's pointer, and TearDown must remove it before the fixture goes away.
        hook_ = engine::Log::AddHook([this](engine::LogLevel level, std::string_view line) {
            if (level != engine::LogLevel::Info) problems_.emplace_back(line);
        });
        fs::create_directories(fs::path(VELMORA_BINARY_DIR) / "dialog_shots");
    }
    void TearDown() override {
        engine::Log::RemoveHook(hook_);
        // The UI runtime is attached to the app, so it is released first.
        ui_.reset();
        app_.reset();
        engine::TweenManager::Reset();
        Halcyra::ScenesManager::OrientationString() = nullptr;
        engine::Prefs().DeleteKey(LanguageConfig::kLanguagePreference);
        LocalizationHelper::Clear();
        Halcyra::Helpers::SpriteHelper::Clear();
        engine::Bundles().UnloadAll(true);
    }

    void Run(float seconds, float delta = 0.25f) {
        // The small margin keeps rounding in the summed time from adding a frame. With the default
        // step, Run(1) makes 4 frames and Run(6.25f) makes 25.
        for (float t = 0; t < seconds - 1e-4f; t += delta) app_->RunFrame(delta);
    }
    // The table the dialogs open over, on the default stack.
    void OpenTable() {
        engine::Object* scene = engine::Object::Create("table");
        scene->AddComponent<BaseScene>();
        engine::Object* canvas = engine::Object::Create("main_canvas", scene);
        canvas->AddComponent<engine::Canvas>();
        auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
        // Only landscape sets a reference size; portrait relies on the scaler's default.
        if (GetParam().family != "vertical") scaler->SetReferenceResolution({1920, 1080});
        canvas->AddComponent<Halcyra::UI::UIs::UICanvas>();
        engine::Object* felt = engine::Object::Create("root", canvas);
        felt->Rect().StretchToParent();
        felt->AddComponent<engine::Image>()->SetSprite(Halcyra::Helpers::SpriteHelper::GetSprite(
            GetParam().family == "vertical" ? "play_backgrounds/1.png"
                                            : "play_backgrounds/1_landscape.png"));
        MySceneManager::GetDefault()->Navigation<BaseScene>(scene, nullptr, nullptr, 0.8f);
    }
    std::string Text(const char* key) { return LocalizationHelper::Get()->GetString(key); }
    // Saves the frame; with `paper` set, checks that a point just inside the
    // panel's left edge at mid height shows the panel's paper, not the
    // dimmed table. `inside` is that point's distance from the centre in
    // screen widths, for portrait and for landscape.
    void Save(const std::string& name, std::pair<float, float> inside = {0, 0}) {
        const std::string file = (fs::path(VELMORA_BINARY_DIR) / "dialog_shots" /
                                  (GetParam().family + "_" + name + "_" + language_ + ".png"))
                                     .string();
        ASSERT_TRUE(app_->SaveFrame(file)) << file;
        // The streamed text is evaluated only on failure, when the list has at least one entry, so
        // front() is valid here.
        EXPECT_TRUE(problems_.empty()) << name << ": " << problems_.front();
        // Emptied so that a later box in the same test reports only its own messages.
        problems_.clear();
        const float x = GetParam().family == "vertical" ? inside.first : inside.second;
        // The default of 0 means no point was given, and the picture is saved without a colour
        // check.
        if (x == 0) return;
        auto& renderer = ui_->GetRenderer();
        std::uint8_t rgba[4] = {};
        // The point lies left of the centre: with 0.40 it is at a tenth of the screen width, half
        // way down.
        ASSERT_TRUE(renderer.ReadPixel(static_cast<int>(renderer.Width() * (0.5f - x)),
                                       renderer.Height() / 2, rgba));
        // Red and green must both be bright, which the dimmed table would not give. Blue is left
        // unchecked.
        EXPECT_GT(rgba[0], 200) << name << " paper";
        EXPECT_GT(rgba[1], 190) << name << " paper";
    }

    std::unique_ptr<engine::App> app_;
    std::unique_ptr<engine::UiRuntime> ui_;
    // The language in use, with an empty parameter already replaced by the longest table's name,
    // so file names show which one was drawn.
    std::string language_;
    engine::Log::HookToken hook_ = 0;
    std::vector<std::string> problems_;
};

TEST_P(DialogScreenshot, MessageBoxes) {
    for (const Box& box : kBoxes) {
        SCOPED_TRACE(box.name);
        // Removes the previous box and its table, so each box is drawn over a fresh table and not
        // over the one before.
        MySceneManager::DisposeAll();
        OpenTable();
        auto* scene = MySceneManager::GetDefault()->Popup<MessageScene>(
            box.name, Halcyra::ScenesManager::SceneEffects::ScaleFadeInEffect, nullptr, nullptr,
            MySceneManager::kGrayColor);
        ASSERT_NE(scene, nullptr);
        // The overload chooses the form: with a cancel text the box gets two buttons, without it
        // one.
        if (box.cancel) {
            scene->StartMessage(Text(box.title), Text(box.message), Text(box.sure),
                                Text(box.cancel), nullptr);
        } else {
            scene->StartMessage(Text(box.title), Text(box.message), Text(box.sure), nullptr);
        }
        Run(1);
        // Half of 940 / 1080 is 0.435 and half of 1040 / 1920 is about 0.271, so 0.40 and 0.24
        // fall a little inside the left edge.
        Save(box.name, {0.40f, 0.24f});  // panels 940 / 1080 and 1040 / 1920 wide
    }
}

TEST_P(DialogScreenshot, LoadingScreenWithTheBarHalfWay) {
    // Opened on the front stack with no table beneath it, unlike the dialogs. It has no panel edge
    // to sample either, so Save gets no point.
    auto* loading =
        MySceneManager::GetFront()->Navigation<LoadingScene>("loading_scene", nullptr, nullptr);
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(loading->AdPanel(), nullptr);
    loading->StartBundle();
    // Half of the full bar: 445 of 890, reached at 6.25 s of the 10 s creep.
    Run(6.25f);
    ASSERT_NE(loading->Progress(), nullptr);
    EXPECT_NEAR(loading->Progress()->Rect().size_delta.x, LoadingScene::kFullWidth / 2, 1);
    Save("loading_scene");
}

TEST_P(DialogScreenshot, LanguageList) {
    OpenTable();
    auto* list = MySceneManager::GetDefault()->Popup<LanguageScene>(
        "language_scene", Halcyra::ScenesManager::SceneEffects::ScaleFadeInEffect, nullptr, nullptr,
        MySceneManager::kGrayColor);
    ASSERT_NE(list, nullptr);
    list->StartLanguage(nullptr);
    // The list must start from the language that SetUp stored in the preference.
    EXPECT_EQ(list->StartLanguageFile(), language_);
    EXPECT_GE(list->Rows().size(), 5u);
    Run(1);
    Save("language_scene", {0.40f, 0.30f});  // 940 / 1080 and 1240 / 1920
}

std::string Name(const ::testing::TestParamInfo<Shot>& info) {
    // GoogleTest allows no empty name parts of its own to be seen here, so the empty language is
    // written out as "Longest"; the underscore joins it to the family.
    return info.param.family + "_" +
           (info.param.language.empty() ? "Longest" : info.param.language);
}

// The empty language is resolved in SetUp, not here, because the tables are read only once the
// test is running.
INSTANTIATE_TEST_SUITE_P(Families, DialogScreenshot,
                         ::testing::Values(Shot{"vertical", "English"}, Shot{"vertical", ""},
                                           Shot{"vertical", "ChineseSimplified"},
                                           Shot{"horizontal", "English"}, Shot{"horizontal", ""},
                                           Shot{"horizontal", "ChineseSimplified"}),
                         Name);

}  // namespace
