// Spotlight overlays: the hole's geometry and animation, the touch filter of
// both overlays, and headless screenshots of each around a button.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/input.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/templates/component_registry.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_runtime.h"
#include "engine/ui/widgets.h"
#include "screens/spotlight/circle_tutorial.h"
#include "screens/spotlight/rectangle_tutorial.h"
#include "screens/spotlight/spotlight_components.h"
#include "screens/spotlight/spotlight_image.h"

namespace {

using engine::Vec2;

// The screen points below are worked out from this size: they assume a canvas centre at (270,
// 480), half of each value. A change here means new numbers for those points.
constexpr float kWidth = 540, kHeight = 960;
// The button: 100 x 50 canvas units, its centre at (100, 200) from the
// canvas centre, so on screen x 320..420, y 655..705 (y up).
constexpr Vec2 kButtonCenterScreen{370, 680};
// The same button in canvas units from the centre. At canvas scale 1 the screen point is (270 +
// 100, 480 + 200) = (370, 680); at any other scale the two constants no longer name the same spot.
constexpr Vec2 kButtonCenterCanvas{100, 200};
// Another button lower down, never the target.
constexpr Vec2 kOtherCenterScreen{270, 300};

// The pixel checks in the screenshot test lean on these colours. Table green is 0.42 * 255, about
// 107, so above 90 means undimmed and below 40 dimmed; button red is about 245, tested against 200
// and 100.
const engine::Color kTable{0.12f, 0.42f, 0.28f, 1};
const engine::Color kButton{0.96f, 0.76f, 0.22f, 1};

// Picks which tutorial Build puts on the overlay. Tests that loop over both kinds hold the two to
// the same rules.
enum class Kind { Circle, Rectangle };

// Holds one headless app with a canvas, two buttons and an overlay. A test calls Build first, then
// SetTarget or StartHightLight, then runs frames, since the animations advance only with RunFrame.
class SpotlightTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetConsoleLevel(engine::LogLevel::Error); }
    void TearDown() override { Teardown(); }

    // Shared by TearDown and Build, so it must work when nothing has been built yet; resetting an
    // empty unique_ptr does nothing. The UI runtime goes before the app it was attached to.
    void Teardown() {
        ui_.reset();
        app_.reset();
        // Tweens and pointer input live outside the app, so dropping the app alone would let them
        // carry over into the next scene.
        engine::TweenManager::Reset();
        engine::Input::Reset();
    }

    // A table-coloured canvas with two buttons and the overlay on top.
    void Build(Kind kind, float canvas_scale = 1) {
        // Tests call Build several times, in loops or one after another, so the previous scene is
        // dropped before a new one is made.
        Teardown();
        engine::FrameClock::Get().Reset();
        engine::TweenManager::Reset();
        engine::Input::Reset();
        engine::AppOptions options = engine::AppOptions::Headless();
        options.logical_width = static_cast<int>(kWidth);
        options.logical_height = static_cast<int>(kHeight);
        app_ = std::make_unique<engine::App>(options);
        ui_ = engine::UiRuntime::Attach(*app_);
        ASSERT_NE(ui_, nullptr);

        canvas_ = engine::Object::Create("canvas");
        canvas_->AddComponent<engine::Canvas>();
        // A canvas without a scaler stands for scale 1. With factor 0.5 one unit covers half a
        // pixel, so the same 540 x 960 window measures 1080 x 1920 canvas units.
        if (canvas_scale != 1) {
            auto* scaler = canvas_->AddComponent<engine::CanvasScaler>();
            scaler->SetScaleMode(engine::ScaleMode::ConstantPixelSize);
            scaler->SetScaleFactor(canvas_scale);
        }
        canvas_->AddComponent<engine::GraphicRaycaster>();
        engine::Object* table = Stretched("table");
        table->AddComponent<engine::Image>()->SetColor(kTable);

        button_ = MakeButton("button", kButtonCenterCanvas, &clicks_);
        other_ = MakeButton("other", {0, -180}, &other_clicks_);

        // Created after the table and the buttons so that it lies over them. The touch tests rely
        // on this when they expect the overlay to be the first hit.
        overlay_ = Stretched("overlay");
        // The image is added before the tutorial because the tutorial works on the image of its
        // own object.
        image_ = overlay_->AddComponent<SpotlightImage>();
        if (kind == Kind::Circle) {
            circle_ = overlay_->AddComponent<CircleTutorial>();
            tutorial_ = circle_;
        } else {
            rectangle_ = overlay_->AddComponent<RectangleTutorial>();
            tutorial_ = rectangle_;
        }
        app_->RunFrame(0.02f);
    }

    // Anchors at opposite corners with a zero size delta make the object fill the canvas, whatever
    // the canvas scale.
    engine::Object* Stretched(const char* name) {
        engine::Object* o = engine::Object::Create(name, canvas_);
        o->Rect().SetAnchors({0, 0}, {1, 1});
        o->Rect().SetSizeDelta({0, 0});
        return o;
    }

    // The position counts from the canvas centre. The click listener keeps the pointer it is
    // given, so the counter must outlive the button; both callers pass fixture members.
    engine::Object* MakeButton(const char* name, Vec2 position, int* clicks) {
        engine::Object* o = engine::Object::Create(name, canvas_);
        o->Rect().SetSizeDelta({100, 50});
        o->Rect().SetAnchoredPosition(position);
        o->AddComponent<engine::Image>()->SetColor(kButton);
        o->AddComponent<engine::Button>()->on_click.AddListener([clicks] { ++*clicks; });
        return o;
    }

    // Frames of `delta` seconds; the default keeps software rendering cheap.
    void Run(float seconds, float delta = 0.05f) {
        // Adding 0.5 rounds to the nearest whole frame, so a quotient such as 0.35 / 0.05 that
        // lands just under 7 still gives 7 frames. A time shorter than half of delta runs none.
        const int frames = static_cast<int>(seconds / delta + 0.5f);
        for (int i = 0; i < frames; ++i) app_->RunFrame(delta);
    }

    // Press and release each get a frame of their own, at the same point, so the UI handles them
    // as two steps of one click.
    void Tap(Vec2 screen) {
        engine::Input::InjectPointer(engine::PointerEvent::Kind::Down, screen);
        app_->RunFrame(0.02f);
        engine::Input::InjectPointer(engine::PointerEvent::Kind::Up, screen);
        app_->RunFrame(0.02f);
    }

    // Reads the material of the overlay made by Build. An overlay that a test adds itself has to
    // be read through its own material.
    float Float(std::string_view name) const { return image_->material->GetFloat(name); }
    MaterialVector Center() const {
        return image_->material->GetVector(SpotlightMaterial::kCenter);
    }

    // One output pixel of the last frame (y down), as bytes.
    std::vector<int> Pixel(Vec2 screen) {
        std::uint8_t rgba[4] = {};
        // Callers pass screen points with y up while the renderer counts rows downwards, so y =
        // 680 reads row 960 - 680 = 280. Alpha is left out of the result.
        EXPECT_TRUE(ui_->GetRenderer().ReadPixel(static_cast<int>(screen.x),
                                                 static_cast<int>(kHeight - screen.y), rgba));
        return {rgba[0], rgba[1], rgba[2]};
    }

    // Declared before ui_, so that member destruction, which runs in reverse order, also releases
    // the UI runtime first.
    std::unique_ptr<engine::App> app_;
    std::unique_ptr<engine::UiRuntime> ui_;
    engine::Object* canvas_ = nullptr;
    engine::Object* button_ = nullptr;
    engine::Object* other_ = nullptr;
    engine::Object* overlay_ = nullptr;
    SpotlightImage* image_ = nullptr;
    // Points at whichever tutorial Build made last. Build sets only one of the two typed pointers
    // below, so code that loops over kinds should go through this one.
    BaseTutorial* tutorial_ = nullptr;
    CircleTutorial* circle_ = nullptr;
    RectangleTutorial* rectangle_ = nullptr;
    // Build does not clear the click counters; a test that builds more than once has to zero them
    // itself.
    int clicks_ = 0;
    int other_clicks_ = 0;
};

// --- Hole geometry and animation -------------------------------------------------------

TEST_F(SpotlightTest, CircleOpensThenClosesOnHalfTheTargetsDiagonal) {
    struct Case {
        float canvas_scale;
        float local_scale;
        float radius;
    };
    // Canvas units throughout: the scale of the canvas changes nothing.
    for (const Case& c : {Case{1, 1, 55.9017f}, Case{1, 2, 111.8034f}, Case{0.5f, 1, 55.9017f}}) {
        SCOPED_TRACE(testing::Message()
                     << "canvas " << c.canvas_scale << " local " << c.local_scale);
        Build(Kind::Circle, c.canvas_scale);
        circle_->SetTarget(&button_->Rect(), true, c.local_scale);
        // Checked before any frame runs: SetTarget itself puts the hole at its open radius and
        // records the target, while the measuring comes later.
        EXPECT_EQ(Float(SpotlightMaterial::kSilder), CircleTutorial::kOpenRadius);
        EXPECT_EQ(circle_->Target(), button_);

        // The target is measured only after 0.1 s.
        app_->RunFrame(0.05f);
        EXPECT_EQ(circle_->Diameter(), 0);
        // Steps in small frames and stops at the first one that has a measurement, so the starting
        // radius below is read before the closing animation has moved it. Ten frames cap the wait
        // at 0.2 s.
        for (int i = 0; i < 10 && circle_->Diameter() == 0; ++i) app_->RunFrame(0.02f);
        // The value is half the diagonal of the 100 x 50 target: sqrt(50 * 50 + 25 * 25) =
        // 55.9017, doubled when the local scale is 2.
        EXPECT_NEAR(circle_->Diameter(), c.radius, 0.01f);
        EXPECT_NEAR(Center().x, kButtonCenterCanvas.x, 0.01f);
        EXPECT_NEAR(Center().y, kButtonCenterCanvas.y, 0.01f);
        // It starts from the farthest canvas corner, here the bottom-left one.
        const Vec2 half{kWidth / 2 / c.canvas_scale, kHeight / 2 / c.canvas_scale};
        // At scale 1 this is the distance from (100, 200) to (-270, -480), about 774.1. At scale
        // 0.5 the corner is (-540, -960) and the distance about 1324.8.
        EXPECT_NEAR(circle_->Current(), Vec2::Distance(kButtonCenterCanvas, {-half.x, -half.y}),
                    0.01f);

        Run(3);
        EXPECT_NEAR(circle_->Current(), c.radius, 0.01f);
        EXPECT_NEAR(Float(SpotlightMaterial::kSilder), c.radius, 0.01f);
        // The image draws it where the button is.
        const Vec2 hole = image_->HoleCenterLocal();
        EXPECT_NEAR(hole.x, kButtonCenterCanvas.x, 0.01f);
        EXPECT_NEAR(hole.y, kButtonCenterCanvas.y, 0.01f);
    }
}

// Unlike the circle, the rectangle has its centre and full-screen size as soon as SetTarget
// returns. It is caught part-way at 0.25 s and must have arrived at 0.6 s.
TEST_F(SpotlightTest, RectangleShrinksFromTheScreenToTheTarget) {
    for (const float local_scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(local_scale);
        Build(Kind::Rectangle);
        rectangle_->SetTarget(&button_->Rect(), true, local_scale);
        EXPECT_EQ(Float(SpotlightMaterial::kWidth), kWidth);
        EXPECT_EQ(Float(SpotlightMaterial::kHeight), kHeight);
        EXPECT_NEAR(Center().x, kButtonCenterCanvas.x, 0.01f);
        EXPECT_NEAR(Center().y, kButtonCenterCanvas.y, 0.01f);
        Run(0.25f);
        EXPECT_LT(Float(SpotlightMaterial::kWidth), kWidth);
        EXPECT_GT(Float(SpotlightMaterial::kWidth), 100 * local_scale);
        Run(0.35f);
        EXPECT_NEAR(Float(SpotlightMaterial::kWidth), 100 * local_scale, 0.01f);
        EXPECT_NEAR(Float(SpotlightMaterial::kHeight), 50 * local_scale, 0.01f);
    }
}

// A null target shrinks the hole to exactly zero but does not replace the earlier touch target, so
// a touch on the button still passes although nothing is lit.
TEST_F(SpotlightTest, MissingTargetClosesTheHoleAndKeepsTheTouchTarget) {
    for (const Kind kind : {Kind::Circle, Kind::Rectangle}) {
        Build(kind);
        tutorial_->SetTarget(&button_->Rect(), true, 1);
        Run(3);
        tutorial_->SetTarget(nullptr, true, 1);
        Run(0.5f);
        if (kind == Kind::Circle) {
            EXPECT_EQ(Float(SpotlightMaterial::kSilder), 0);
        } else {
            EXPECT_EQ(Float(SpotlightMaterial::kWidth), 0);
            EXPECT_EQ(Float(SpotlightMaterial::kHeight), 0);
        }
        EXPECT_FALSE(tutorial_->IsRaycastLocationValid(kButtonCenterScreen));
    }
}

TEST_F(SpotlightTest, HighlightWithoutATarget) {
    Build(Kind::Circle);
    // For the circle the first component of the size, 80, is the final radius, reached by
    // animation from the open radius. The rectangle below takes both 80 and 30 at once, with no
    // frame run.
    circle_->StartHightLight({10, 20}, {80, 30});
    EXPECT_EQ(Center(), (MaterialVector{10, 20, 0, 0}));
    EXPECT_EQ(Float(SpotlightMaterial::kSilder), CircleTutorial::kOpenRadius);
    Run(0.6f);
    EXPECT_NEAR(Float(SpotlightMaterial::kSilder), 80, 0.01f);
    // A highlight sets no touch target, so the overlay takes every touch, as it does before any
    // SetTarget.
    EXPECT_TRUE(circle_->IsRaycastLocationValid(kButtonCenterScreen));

    Build(Kind::Rectangle);
    rectangle_->StartHightLight({10, 20}, {80, 30});
    EXPECT_EQ(Center(), (MaterialVector{10, 20, 0, 0}));
    EXPECT_EQ(Float(SpotlightMaterial::kWidth), 80);
    EXPECT_EQ(Float(SpotlightMaterial::kHeight), 30);
}

// --- Touch filter ------------------------------------------------------------------------

enum class Setup {
    None,               // no SetTarget at all
    Target,             // SetTarget(button, true)
    WithoutT,           // SetTarget(button, false): animates, never filters
    ThenOtherWithoutT,  // SetTarget(button, true), then SetTarget(other, false)
    Inactive,           // target set, then its object deactivated
    Destroyed,          // target set, then its object destroyed
};

// One row of the touch table; the point is in screen pixels with y up.
struct FilterCase {
    const char* name;
    Setup setup;
    Vec2 point;
    bool takes;  // the overlay swallows the touch
};

TEST_F(SpotlightTest, TouchFilterTable) {
    // The target's edges are half open: the lower-left corner (320, 655) belongs to the button,
    // while the upper-right corner (420, 705) is already outside and goes to the overlay.
    const std::vector<FilterCase> cases = {
        {"no target, inside", Setup::None, kButtonCenterScreen, true},
        {"no target, outside", Setup::None, {50, 50}, true},
        {"target, inside", Setup::Target, kButtonCenterScreen, false},
        {"target, outside", Setup::Target, {50, 50}, true},
        {"target, lower-left edge", Setup::Target, {320, 655}, false},
        {"target, upper-right edge", Setup::Target, {420, 705}, true},
        {"target, just above", Setup::Target, {370, 706}, true},
        {"target set without t", Setup::WithoutT, kButtonCenterScreen, true},
        {"earlier target kept", Setup::ThenOtherWithoutT, kButtonCenterScreen, false},
        {"later target not used", Setup::ThenOtherWithoutT, kOtherCenterScreen, true},
        {"target inactive", Setup::Inactive, kButtonCenterScreen, true},
        {"target destroyed", Setup::Destroyed, kButtonCenterScreen, true},
    };
    // Both kinds share one table because the filter follows the target's rectangle, not the hole's
    // shape. The point (370, 706) is only 26 above the centre, well inside the circle's radius of
    // 55.9, and is still taken.
    for (const Kind kind : {Kind::Circle, Kind::Rectangle}) {
        for (const FilterCase& c : cases) {
            SCOPED_TRACE(std::string(kind == Kind::Circle ? "circle: " : "rectangle: ") + c.name);
            Build(kind);
            switch (c.setup) {
                case Setup::None: break;
                case Setup::Target: tutorial_->SetTarget(&button_->Rect(), true, 1); break;
                case Setup::WithoutT: tutorial_->SetTarget(&button_->Rect(), false, 1); break;
                case Setup::ThenOtherWithoutT:
                    tutorial_->SetTarget(&button_->Rect(), true, 1);
                    // The second call moves the hole to the other button, but without t it leaves
                    // the first button as the one touches can reach.
                    tutorial_->SetTarget(&other_->Rect(), false, 1);
                    break;
                case Setup::Inactive:
                    tutorial_->SetTarget(&button_->Rect(), true, 1);
                    button_->SetActive(false);
                    break;
                case Setup::Destroyed:
                    tutorial_->SetTarget(&button_->Rect(), true, 1);
                    // button_ must not be used after this in the same pass; the next Build gives
                    // it a new object.
                    engine::Object::Destroy(button_);
                    break;
            }
            Run(1);
            EXPECT_EQ(tutorial_->IsRaycastLocationValid(c.point), c.takes);
            // The same answer decides what the pointer reaches.
            const std::vector<engine::RaycastHit> hits =
                ui_->Ui().Raycast(app_->GetWorld(), c.point);
            // Fatal, because front() on an empty vector is undefined.
            ASSERT_FALSE(hits.empty());
            EXPECT_EQ(hits.front().object == overlay_, c.takes);
        }
    }
}

TEST_F(SpotlightTest, OnlyTheTargetCanBePressedThroughTheOverlay) {
    for (const Kind kind : {Kind::Circle, Kind::Rectangle}) {
        Build(kind);
        // Needed for the second kind, which would otherwise start from the clicks counted for the
        // first.
        clicks_ = other_clicks_ = 0;
        tutorial_->SetTarget(&button_->Rect(), true, 1);
        Run(1);
        Tap(kButtonCenterScreen);
        Tap(kOtherCenterScreen);  // a live button, but under the dimming
        EXPECT_EQ(clicks_, 1);
        EXPECT_EQ(other_clicks_, 0);
    }
}

// --- Screenshots ---------------------------------------------------------------------------

TEST_F(SpotlightTest, ScreenshotsShowTheHoleAroundTheButton) {
    const std::filesystem::path folder = std::filesystem::path(VELMORA_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    struct Shot {
        Kind kind;
        const char* file;
        bool ring_lit;  // a point inside the circle but outside the button
    };
    for (const Shot& shot : {Shot{Kind::Circle, "spotlight_circle.png", true},
                             Shot{Kind::Rectangle, "spotlight_rectangle.png", false}}) {
        SCOPED_TRACE(shot.file);
        Build(shot.kind);
        tutorial_->SetTarget(&button_->Rect(), true, 1);
        Run(3);
        ASSERT_TRUE(app_->SaveFrame((folder / shot.file).string()));

        const std::vector<int> lit_button = Pixel(kButtonCenterScreen);
        const std::vector<int> dim_button = Pixel(kOtherCenterScreen);
        // A corner of the bare table, far from both buttons and outside either hole.
        const std::vector<int> dim_table = Pixel({40, 40});
        const std::vector<int> ring = Pixel({370, 725});  // 45 above the centre
        EXPECT_GT(lit_button[0], 200);                    // the target shows in full colour
        EXPECT_LT(dim_button[0], 100);                    // the other button is dimmed
        EXPECT_LT(dim_table[1], 40);
        // The ring point lies 45 above the centre: inside the circle's radius of 55.9, but beyond
        // the rectangle's half height of 25. That makes it the pixel that tells the two shapes
        // apart.
        if (shot.ring_lit) {
            EXPECT_GT(ring[1], 90) << "inside the circle the table shows undimmed";
        } else {
            EXPECT_LT(ring[1], 40) << "outside the rectangle the table is dimmed";
        }
    }
}

}  // namespace

namespace {

// A template can hold an overlay: the registered behaviour finds its image
// and filters touches like one built in code.
TEST_F(SpotlightTest, RegisteredPartsBuildAWorkingOverlay) {
    engine::ComponentRegistry registry;
    RegisterSpotlightComponents(registry);
    Build(Kind::Circle);
    engine::Object* from_template = Stretched("template_overlay");
    // Image first, then the tutorial, in the same order as Build. The shape check below shows that
    // the tutorial sets its image to a rectangle; the test never sets it.
    ASSERT_NE(registry.Create("SpotlightImage", *from_template), nullptr);
    auto* rectangle =
        dynamic_cast<RectangleTutorial*>(registry.Create("RectangleTutorial", *from_template));
    ASSERT_NE(rectangle, nullptr);
    SpotlightImage* image = from_template->GetComponent<SpotlightImage>();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->shape == SpotlightShape::Rectangle);
    rectangle->SetTarget(&button_->Rect(), true, 1);
    Run(1);
    const std::shared_ptr<SpotlightMaterial> material = rectangle->Material();
    ASSERT_NE(material, nullptr);
    // Compares the pointers: tutorial and image must share one material object, or the animated
    // values would never reach what is drawn.
    EXPECT_TRUE(material == image->material);
    EXPECT_NEAR(Float(SpotlightMaterial::kWidth), 0, 0.01f);  // the circle overlay is untouched
    EXPECT_NEAR(material->GetFloat(SpotlightMaterial::kWidth), 100, 0.01f);
    EXPECT_FALSE(rectangle->IsRaycastLocationValid(kButtonCenterScreen));
}

}  // namespace
