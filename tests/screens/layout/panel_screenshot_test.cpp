// Renders one panel laid out by the inset components, headless, in both
// families with a simulated notch and banner, and checks the pixels where
// the insets must have moved the bars. The PNGs are kept in the build folder
// for people to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "cardtable/records/game_data.h"
#include "device_setup.h"
#include "engine/app/app.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_runtime.h"
#include "framework/core/behaviour_script.h"
#include "framework/scenes/my_scene_manager.h"
#include "screens/layout/inset_panels.h"
#include "screens/layout/orientation_device.h"
#include "screens/layout/orientation_helper.h"
#include "screens/layout/screen_size_helper.h"

namespace {

constexpr int kNotch = 110;   // pixels, simulated
constexpr int kBanner = 168;  // pixels, the ad layer's answer

engine::Object* Box(const char* name, engine::Object* parent, engine::Vec2 anchor_min,
                    engine::Vec2 anchor_max, engine::Vec2 pivot, engine::Vec2 size,
                    engine::Color color) {
    engine::Object* o = engine::Object::Create(name, parent);
    o->Rect().SetAnchors(anchor_min, anchor_max);
    o->Rect().SetPivot(pivot);
    o->Rect().SetSizeDelta(size);
    o->AddComponent<engine::Image>()->SetColor(color);
    return o;
}

// The panel as a template would build it: bars first positioned for a plain
// screen, then the inset components added (they act when created).
void BuildPanel() {
    engine::Object* canvas = engine::Object::Create("main_canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::CanvasScaler>();
    Box("table", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0.05f, 0.35f, 0.33f, 1});
    // What the insets stand for, drawn so the picture shows them.
    Box("notch", canvas, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0, 0, 1})
        ->AddComponent<SafeAreaSizePannel>();
    Box("banner", canvas, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0.85f, 0.85f, 0.85f, 1})
        ->AddComponent<BannerSizePannel>();
    engine::Object* top = Box("title_layouts", canvas, {0, 1}, {1, 1}, {0.5f, 1}, {-40, 120},
                              {0.95f, 0.75f, 0.2f, 1});
    top->Rect().SetAnchoredPosition({0, -20});
    top->AddComponent<SafeAreaPositionPannel>();
    engine::Object* bottom = Box("bottom_layouts", canvas, {0, 0}, {1, 0}, {0.5f, 0}, {-40, 160},
                                 {0.2f, 0.45f, 0.9f, 1});
    bottom->Rect().SetAnchoredPosition({0, 20});
    bottom->AddComponent<BannerPositionPanenl>();
}

struct Shot {
    const char* file;
    int orientation;
};

class PanelScreenshot : public ::testing::TestWithParam<Shot> {};

TEST_P(PanelScreenshot, BarsClearTheNotchAndTheBanner) {
    engine::App app(engine::AppOptions::Headless());
    auto ui = engine::UiRuntime::Attach(app);
    ASSERT_NE(ui, nullptr);
    OrientationDevice::ResetForTests();
    SetVirtualScreen(1080, 1920);
    SetSimulatedNotch(kNotch);
    ScreenSizeHelper::SetBannerHeightSource([] { return static_cast<float>(kBanner); });
    OrientationDevice::SetScreenOrientation(GetParam().orientation);
    const ScreenExtent screen = OrientationDevice::ScreenSize();
    ASSERT_EQ(ui->GetRenderer().Width(), screen.width);

    BuildPanel();
    app.RunFrame(1.0f / 30);
    const auto dir = std::filesystem::path(VELMORA_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(ui->GetRenderer().SavePng((dir / GetParam().file).string()));

    // Pixel rows from the top (the renderer's y is down).
    auto pixel = [&ui](int x, int y_from_top) {
        std::uint8_t rgba[4] = {};
        EXPECT_TRUE(ui->GetRenderer().ReadPixel(x, y_from_top, rgba));
        return std::array<int, 3>{rgba[0], rgba[1], rgba[2]};
    };
    const int mid = screen.width / 2;
    EXPECT_EQ(pixel(mid, kNotch / 2), (std::array<int, 3>{0, 0, 0})) << "the notch";
    // The title bar starts 20 design units below the notch, not under it.
    EXPECT_GT(pixel(mid, kNotch + 60)[0], 200) << "title bar below the notch";
    EXPECT_EQ(pixel(mid, screen.height - kBanner / 2)[0], 217) << "the banner";
    EXPECT_GT(pixel(mid, screen.height - kBanner - 40)[2], 200) << "bottom bar above the banner";
    ScreenSizeHelper::SetBannerHeightSource(nullptr);
    SetSimulatedNotch(0);
    SetVirtualScreen(1080, 1920);
}

// The scene stacks put the family's folder before every template name.
TEST(SceneFamily, SceneManagerOpensTemplatesFromTheCurrentFamily) {
    engine::App app(engine::AppOptions::Headless());
    GameData::ResetForTests();
    GameData::Get() = GameData();
    OrientationHelper::ResetForTests();
    OrientationDevice::ResetForTests();
    SetVirtualScreen(1080, 1920);
    engine::Object::Create("splash")->AddComponent<BehaviourScript>()->StartRoutine(
        OrientationHelper::StartInitialized());
    for (int i = 0; i < 2; ++i) app.RunFrame(0.02f);
    auto& folder = Halcyra::ScenesManager::OrientationString();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder(), "vertical");
    EXPECT_EQ(Halcyra::ScenesManager::MySceneManager::GetFront()->SceneCount(), 0);
    OrientationDevice::SetHeldOrientation(orientation_code::kLandscapeLeft);
    for (int i = 0; i < 6; ++i) app.RunFrame(0.1f);
    EXPECT_EQ(folder(), "horizontal");
    OrientationHelper::ResetForTests();
    OrientationDevice::ResetForTests();
    SetVirtualScreen(1080, 1920);
}

INSTANTIATE_TEST_SUITE_P(Families, PanelScreenshot,
                         ::testing::Values(Shot{"layout_portrait.png", orientation_code::kPortrait},
                                           Shot{"layout_landscape.png",
                                                orientation_code::kLandscapeLeft}),
                         [](const auto& param_info) {
                             return param_info.param.orientation == 1 ? std::string("Portrait")
                                                                      : std::string("Landscape");
                         });

}  // namespace
