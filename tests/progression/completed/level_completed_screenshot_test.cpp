// The level-completed screen drawn headless with the shipped bundles over
// the table, in both families and both colourways: mid-reveal, at rest with
// new-best marks, and frames of the title animation. The PNGs are kept in
// the build folder's screenshots/ for people to look at; a few pixels are
// checked so a screen that fails to draw is caught.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "cardtable/records/game_data.h"
#include "engine/app/app.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/core/object.h"
#include "engine/files/paths.h"
#include "engine/prefs/preference_store.h"
#include "engine/templates/template_library.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_runtime.h"
#include "framework/assets/sprite_helper.h"
#include "framework/localization/language_config.h"
#include "framework/localization/localization_helper.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/ui/ui_canvas.h"
#include "progression/completed/level_completed_scene.h"
#include "progression/statistics/level_beat_helper.h"
#include "screen_test_support.h"

namespace {

namespace fs = std::filesystem;
// The bundles come from the build folder, so the shipped files must have been built there before
// this test runs; otherwise SetUp fails and names the bundle.
const fs::path kShipped = fs::path(VELMORA_BINARY_DIR) / "app/shipped";

// One case of the suite. The name goes into both the PNG file names and the gtest case name, so it
// must be unique and hold only letters, digits and underscores.
struct Shot {
    const char* name;
    const char* family;
    const char* scene;  // template
    // Logical size of the headless app. A width above the height also picks the landscape felt and
    // the 1920x1080 reference in BuildTable.
    int width, height;
    const char* language = "English";
};

class LevelCompletedScreenshot : public ::testing::TestWithParam<Shot> {
protected:
    // Sets the process-wide state first, then creates the app, attaches the UI runtime and lays
    // the table. A failed ASSERT here skips the test body but not TearDown, which may then find
    // app_ and ui_ still null.
    void SetUp() override {
        platform_ = PrepareLevelCompletedTest();
        GameData::Get().booster_coins = 480;
        LevelBeatHelper::SetConfigs(LevelBeatHelper::ParseConfig("0,-1,93,93"));
        for (const char* bundle :
             {"local.assetbundle", "common.assetbundle", "play_backgrounds_1.assetbundle"}) {
            ASSERT_NE(engine::Bundles().LoadFromFile(kShipped / bundle), nullptr) << bundle;
        }
        engine::Prefs().SetString(Halcyra::Localization::LanguageConfig::kLanguagePreference,
                                  GetParam().language);
        // Cleared after the preference is written, so that text held for an earlier case's
        // language is not carried into this one.
        Halcyra::Localization::LocalizationHelper::Clear();
        family_ = GetParam().family;
        Halcyra::ScenesManager::OrientationString() = [this] { return family_; };
        engine::AppOptions options = engine::AppOptions::Headless();
        options.logical_width = GetParam().width;
        options.logical_height = GetParam().height;
        app_ = std::make_unique<engine::App>(options);
        ui_ = engine::UiRuntime::Attach(*app_);
        ASSERT_NE(ui_, nullptr);
        BuildTable();
    }
    // Scenes go first, while the app and the UI runtime still exist, and the runtime goes before
    // the app it is attached to. The orientation callback captures this fixture, so it must be
    // removed before the fixture is destroyed.
    void TearDown() override {
        Halcyra::ScenesManager::MySceneManager::DisposeAll();
        ui_.reset();
        app_.reset();
        Halcyra::ScenesManager::OrientationString() = nullptr;
        LevelBeatHelper::SetConfigs({});
        FirebaseHelper::ResetForTests();
        Halcyra::Localization::LocalizationHelper::Clear();
        Halcyra::Helpers::SpriteHelper::Clear();
        engine::TweenManager::Reset();
        // Comes last, once the scenes and the sprite cache that draw on the bundles have been
        // cleared.
        engine::Bundles().UnloadAll(true);
    }
    // The play table as the screen under this one, so the stack dims it.
    void BuildTable() {
        engine::Object* scene = engine::Object::Create("play_scene");
        scene->AddComponent<Halcyra::ScenesManager::BaseScene>();
        engine::Object* canvas = engine::Object::Create("main_canvas", scene);
        canvas->AddComponent<engine::Canvas>();
        auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
        if (GetParam().width > GetParam().height) scaler->SetReferenceResolution({1920, 1080});
        canvas->AddComponent<engine::GraphicRaycaster>();
        canvas->AddComponent<Halcyra::UI::UIs::UICanvas>();
        engine::Object* table = engine::Object::Create("root", canvas);
        table->Rect().StretchToParent();
        auto* felt = table->AddComponent<engine::Image>();
        felt->SetSprite(Halcyra::Helpers::SpriteHelper::GetSprite(
            GetParam().width > GetParam().height ? "play_backgrounds/1_landscape.png"
                                                 : "play_backgrounds/1.png"));
        Halcyra::ScenesManager::MySceneManager::GetDefault()
            ->Navigation<Halcyra::ScenesManager::BaseScene>(scene, nullptr, nullptr, 0.8f);
    }
    // Steps whole frames. Run(0.3f) at 1/30 s gives 9 frames: the small slack keeps rounding in
    // the summed time from adding a tenth.
    void Run(float seconds, float delta = 1.0f / 30) {
        for (float t = 0; t < seconds - 1e-4f; t += delta) app_->RunFrame(delta);
    }
    // A failed ASSERT leaves this function but not the calling test, so the later shots are still
    // tried. A file is named like level_completed_vertical_rest_5s.png.
    void Save(const std::string& suffix) {
        const fs::path dir = fs::path(VELMORA_BINARY_DIR) / "screenshots";
        fs::create_directories(dir);
        ASSERT_TRUE(ui_->GetRenderer().SavePng(
            (dir / (std::string("level_completed_") + GetParam().name + "_" + suffix + ".png"))
                .string()));
    }
    // Drops the alpha. The buffer starts at zero and a failed read is a non-fatal failure, so the
    // caller still gets a colour to compare.
    std::array<int, 3> Pixel(int x, int y_from_top) {
        std::uint8_t rgba[4] = {};
        EXPECT_TRUE(ui_->GetRenderer().ReadPixel(x, y_from_top, rgba));
        return {rgba[0], rgba[1], rgba[2]};
    }

    // Declared before ui_, so that even without TearDown the runtime would be destroyed before the
    // app.
    std::unique_ptr<engine::App> app_;
    std::unique_ptr<engine::UiRuntime> ui_;
    std::shared_ptr<FakePlatform> platform_;
    std::string family_;
};

TEST_P(LevelCompletedScreenshot, MidRevealAtRestAndTitleFrames) {
    SolitaireResult result;
    result.suit_number = 2;
    result.level_completed = true;
    result.play_moves = 118;
    result.play_second = 254;
    result.play_score = 1734;
    // Time and moves are marked as new bests while the score flag keeps its default.
    result.play_second_record = true;
    result.play_moves_record = true;
    auto* scene = LevelCompletedScene::Popup(GetParam().scene, GameType::Random_Game, result,
                                             [](LevelCompletedScene*) {});
    ASSERT_NE(scene, nullptr);
    // The runs add up, so the shots fall at 0.3, 0.7, 1.6, 4 and 5 seconds after the popup opens,
    // as their suffixes say.
    Run(0.3f);
    Save("title_0.3s");
    Run(0.4f);
    Save("title_0.7s");
    Run(0.9f);
    Save("mid_reveal_1.6s");
    Run(2.4f);
    Save("title_idle_4s");
    Run(1.0f);
    Save("rest_5s");
    // The panel is drawn at the screen's centre and the table still shows
    // at a corner, dimmed.
    const int w = ui_->GetRenderer().Width(), h = ui_->GetRenderer().Height();
    const auto centre = Pixel(w / 2, h / 2);
    EXPECT_GT(centre[2], centre[0]) << "the blue or violet panel";
    // Four pixels in from the left and bottom edges. The three channels could sum to 765, so a
    // limit of 200 asks for a clearly dark pixel.
    const auto corner = Pixel(4, h - 4);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 200) << "the dimmed table";
}

// The last argument names each case after its shot, so a failure reads as vertical_german rather
// than as an index.
INSTANTIATE_TEST_SUITE_P(
    Shots, LevelCompletedScreenshot,
    ::testing::Values(
        Shot{"vertical", "vertical", "level_completed_scene", 540, 960},
        Shot{"vertical_monthly", "vertical", "level_completed_scene_monthly", 540, 960},
        Shot{"horizontal", "horizontal", "level_completed_scene", 960, 540},
        Shot{"horizontal_monthly", "horizontal", "level_completed_scene_monthly", 960, 540},
        // The longest translations, to see that they fit.
        Shot{"vertical_german", "vertical", "level_completed_scene", 540, 960, "German"},
        Shot{"horizontal_french", "horizontal", "level_completed_scene_monthly", 960, 540,
             "French"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
