// Renderer: fill geometry, dirty skipping, and a headless screenshot of a small template.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/templates/template_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Shoelace formula over a flat x, y, x, y list: the cross products of neighbouring corners add up
// to twice the signed area. The absolute value at the end makes the winding direction irrelevant,
// so clockwise and counter-clockwise fills can share one expected number. An empty list skips the
// loop and gives 0.
double PolygonArea(const std::vector<float>& xy) {
    double area = 0;
    const std::size_t n = xy.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        // The last corner pairs with the first, which closes the outline; without the wrap the
        // final edge would be missing from the sum.
        const std::size_t j = (i + 1) % n;
        area += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    return std::abs(area) / 2;
}

// The expected areas are shares of a square with side 1, so a fill of 0.25 must cover 0.25. The
// radial amounts are ones where a sweep by angle and the covered area agree by symmetry. Other
// amounts would not fit this table: a quarter of Radial90 taken as a 22.5 degree wedge covers
// tan(22.5)/2, about 0.21.
TEST(FillPolygon, CoversTheAmountOfTheSquare) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        double area;
    } cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, 0.25}, {FillMethod::Vertical, 1, 0.5f, 0.5},
        {FillMethod::Radial90, 0, 0.5f, 0.5},     {FillMethod::Radial180, 0, 0.5f, 0.5},
        {FillMethod::Radial360, 2, 0.25f, 0.25},  {FillMethod::Radial360, 0, 0.75f, 0.75},
        {FillMethod::Radial360, 3, 1.0f, 1.0},    {FillMethod::Radial360, 0, 0.0f, 0.0},
    };
    for (const Case& c : cases) {
        // Turning the sweep round moves the filled part but must not change its size, so both
        // directions are held to the same area.
        for (bool clockwise : {true, false}) {
            const auto poly = FillPolygon({c.method, c.origin, c.amount, clockwise});
            EXPECT_NEAR(PolygonArea(poly), c.area, 1e-4)
                << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount;
        }
    }
}

// The left and right borders ask for 20 units in a rect 10 wide, so they have to shrink until they
// fit, and likewise top and bottom.
TEST(DrawList, SlicedBordersShrinkInTinyRects) {
    DrawList list;
    list.BeginPass(nullptr, 100, 100, {});
    // 10-unit borders in a 10x10 rect: the corners share it and nothing overlaps.
    list.AddSliced({}, Affine{}, LocalRect{0, 0, 10, 10}, {},
                   SliceBorder{10, 10, 10, 10, 0.25f, 0.25f, 0.25f, 0.25f}, {1, 1, 1, 1});
    float max_x = 0;
    for (const SDL_Vertex& v : list.Vertices()) max_x = std::max(max_x, v.position.x);
    EXPECT_FLOAT_EQ(max_x, 10);
    EXPECT_EQ(list.Vertices().size(), 4u * 4);  // four corner quads; the middle bands are empty
}

// gtest builds a new fixture for each test, so no renderer is shared between tests. The probe
// coordinates below depend on the 540 x 960 size, whose centre is (270, 480). A failed assertion
// in SetUp keeps the test body from running with a null renderer.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = Renderer::CreateSoftware(540, 960);
        ASSERT_NE(renderer, nullptr);
    }
    std::unique_ptr<Renderer> renderer;
};

// RenderFrame returns true when it drew. Of the five calls the first, the one after the colour
// change and the one after Invalidate draw, which gives the 3 in both counters.
TEST_F(HeadlessTest, UnchangedFramesAreSkipped) {
    World world;
    UiSystem ui(renderer.get());
    auto* canvas = Object::Create("canvas");
    canvas->AddComponent<Canvas>();
    Object* box = Object::Create("box", canvas);
    auto* image = box->AddComponent<Image>();
    EXPECT_TRUE(ui.RenderFrame(world));
    EXPECT_FALSE(ui.RenderFrame(world));
    image->SetColor({0, 1, 0, 1});
    EXPECT_TRUE(ui.RenderFrame(world));
    EXPECT_FALSE(ui.RenderFrame(world));
    // Nothing in the scene changes here; Invalidate alone must be enough to force the next draw.
    renderer->Invalidate();
    EXPECT_TRUE(ui.RenderFrame(world));
    // Still frames stop before the build; the renderer only sees the rest.
    EXPECT_EQ(ui.FramesBuilt(), 3u);
    EXPECT_EQ(renderer->FramesDrawn(), 3u);
}

// A panel frame: 32x32, white inside, a 6-pixel dark blue border.
std::shared_ptr<Sprite> FrameSprite() {
    std::vector<std::uint8_t> px(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Columns and rows 0 to 5 and 26 to 31 are border, six on each side (26 = 32 - 6).
            // This matches the sprite border set below, so the stretched middle part is pure
            // white.
            const bool border = x < 6 || y < 6 || x >= 26 || y >= 26;
            // Rows are packed with four bytes a pixel: pixel (6, 6), the first white one, starts
            // at byte (6 * 32 + 6) * 4 = 792.
            std::uint8_t* p = &px[(y * 32 + x) * 4];
            p[0] = border ? 20 : 255;
            p[1] = border ? 40 : 255;
            p[2] = border ? 120 : 255;
            p[3] = 255;
        }
    }
    auto sprite = Sprite::FromImage("frame", ImagePixels::Create(32, 32, std::move(px)));
    sprite->border = {6, 6, 6, 6};
    return sprite;
}

class Sprites : public AssetResolver {
public:
    // Built once with the resolver, so repeated lookups hand out the same sprite.
    std::shared_ptr<const Sprite> frame = FrameSprite();
    std::shared_ptr<const Sprite> FindSprite(std::string_view name) override {
        return name == "frame" ? frame : nullptr;
    }
    bool FindTemplate(std::string_view, std::string&) override { return false; }
};

TEST_F(HeadlessTest, ScreenshotOfASmallTemplate) {
    World world;
    ComponentRegistry registry;
    RegisterEngineComponents(registry);
    Sprites sprites;
    // The library is given the addresses of the resolver and the registry, so both are declared
    // before it and are destroyed after it.
    TemplateLibrary library(&sprites, &registry);
    // Half the design size: the scaler renders the 1080x1920 layout at 0.5.
    Object* root = library.InstantiateText(R"({"root": {"name": "screen",
      "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}, {"type": "GraphicRaycaster"}],
      "children": [
        {"name": "background", "rect": {"anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
         "components": [{"type": "Image", "color": "#1E6432"}]},
        {"name": "panel", "rect": {"size": [800, 600], "position": [0, 200]},
         "components": [{"type": "Image", "sprite": "frame", "image_type": "sliced"}],
         "children": [
           {"name": "title", "rect": {"anchor_min": [0, 1], "anchor_max": [1, 1], "pivot": [0.5, 1],
                                      "position": [0, -40], "size": [-80, 120]},
            "components": [{"type": "Text", "text": "Velmora <color=#D02020>Spider</color>",
                            "font_size": 72, "alignment": "middle_center", "color": "#FFD040",
                            "outline": true, "outline_color": "#000000", "outline_width": 3}]},
           {"name": "button", "rect": {"anchor_min": [0.5, 0], "anchor_max": [0.5, 0], "pivot": [0.5, 0],
                                       "position": [0, 60], "size": [400, 140]},
            "components": [{"type": "Image", "color": "#E08020"}, {"type": "Button"}],
            "children": [{"name": "label", "rect": {"anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
                          "components": [{"type": "Text", "text": "Play", "font_size": 60,
                                          "alignment": "middle_center", "color": "#FFFFFF"}]}]}
         ]}
      ]}})",
                                           "screenshot_test");
    ASSERT_NE(root, nullptr);
    // Without this check a template problem that only warns would show up later as a puzzling
    // pixel mismatch.
    EXPECT_EQ(library.LastWarningCount(), 0);
    UiSystem ui(renderer.get());
    ASSERT_TRUE(ui.RenderFrame(world));
    const std::string path = std::string(VELMORA_BINARY_DIR) + "/screenshots/ui_template.png";
    // The picture is written for people to look at; nothing compares it. The checks below read the
    // renderer's pixels directly.
    ASSERT_TRUE(renderer->SavePng(path));

    // Screen pixels are y down; the canvas scale is 0.5, so the panel (800x600
    // centred 200 units above the middle) spans x 70..470 and y 230..530.
    struct Probe {
        // The button hangs 60 units above the panel's bottom edge, so it spans x 170..370 and y
        // 430..500; (200, 445) lies near its corner, clear of the centred label. The border covers
        // x 70..72, which makes 72 its last column.
        int x, y;
        std::uint8_t r, g, b;
        const char* what;
    } probes[] = {
        {10, 10, 0x1E, 0x64, 0x32, "background"},
        {72, 380, 20, 40, 120, "panel border (6-unit sliced edge, 3 px at this scale)"},
        {85, 380, 255, 255, 255, "panel inside"},
        {200, 445, 0xE0, 0x80, 0x20, "button"},
    };
    for (const Probe& p : probes) {
        std::uint8_t px[4];
        ASSERT_TRUE(renderer->ReadPixel(p.x, p.y, px));
        EXPECT_NEAR(px[0], p.r, 3) << p.what;
        EXPECT_NEAR(px[1], p.g, 3) << p.what;
        EXPECT_NEAR(px[2], p.b, 3) << p.what;
    }
    // The title drew something dark (its outline) inside its box.
    int dark = 0;
    // The title box starts 40 units below the panel top and is inset 40 units at the sides, so it
    // spans x 90..450 and y 250..310. Row 270 crosses its upper half.
    for (int x = 100; x < 440; ++x) {
        std::uint8_t px[4];
        renderer->ReadPixel(x, 270, px);
        // All three channels must be low. That leaves out the yellow and red letters, the white
        // panel and also the blue border, whose blue is 120.
        if (px[0] < 60 && px[1] < 60 && px[2] < 60) ++dark;
    }
    EXPECT_GT(dark, 5);
    auto* title = FindComponent<Text>(root, "panel/title");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->LastLayout(), nullptr);
    // The title box is 800 - 80 = 720 units wide; the text has to fit there without wrapping,
    // colour tags included.
    EXPECT_EQ(title->LastLayout()->line_count, 1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// SDL draws two triangles that form an axis-aligned rectangle as a plain copy;
// a sprite turned by a quarter must still come out turned, not upright.
TEST_F(HeadlessTest, QuarterTurnedSpritesKeepTheirOrientation) {
    // 20 x 20: the left half red, the right half blue.
    std::vector<std::uint8_t> px(20 * 20 * 4);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            std::uint8_t* p = &px[(y * 20 + x) * 4];
            p[0] = x < 10 ? 255 : 0;
            p[2] = x < 10 ? 0 : 255;
            p[3] = 255;
        }
    }
    const auto halves = Sprite::FromImage("halves", ImagePixels::Create(20, 20, std::move(px)));
    // An empty string means the point is not checked. With the halves side by side, the points
    // above and below the centre lie on the line where red meets blue; after a quarter turn the
    // same holds for left and right.
    struct Case {
        float degrees;     // counter-clockwise, y up
        const char* left;  // "r" or "b" at 60 px left, right, above and below the centre
        const char* right;
        const char* above;
        const char* below;
    } cases[] = {
        {0, "r", "b", "", ""},
        {-90, "", "", "r", "b"},
        {180, "b", "r", "", ""},
        {90, "", "", "b", "r"},
    };
    for (const Case& c : cases) {
        World world;
        UiSystem ui(renderer.get());
        auto* canvas = Object::Create("canvas");
        canvas->AddComponent<Canvas>();
        Object* box = Object::Create("box", canvas);
        box->Rect().SetSizeDelta({200, 200});
        box->Rect().SetRotationZ(c.degrees);
        box->AddComponent<Image>()->SetSprite(halves);
        // The renderer is shared by the cases while the world and the UI system are new, so a
        // redraw is forced; a skipped frame would fail the next assertion.
        renderer->Invalidate();
        ASSERT_TRUE(ui.RenderFrame(world));
        // A fatal assertion in here leaves the lambda, not the test, so the remaining points are
        // still checked.
        auto expect = [&](int x, int y, const char* colour, const char* where) {
            if (!*colour) return;
            std::uint8_t rgba[4];
            ASSERT_TRUE(renderer->ReadPixel(x, y, rgba));
            // One channel high and the other low: a blend of the two halves, about 127 each,
            // counts as neither colour.
            const bool red = rgba[0] > 200 && rgba[2] < 50;
            const bool blue = rgba[2] > 200 && rgba[0] < 50;
            EXPECT_TRUE(*colour == 'r' ? red : blue)
                << c.degrees << " degrees, " << where << ": " << int(rgba[0]) << "," << int(rgba[1])
                << "," << int(rgba[2]);
        };
        expect(270 - 60, 480, c.left, "left");
        expect(270 + 60, 480, c.right, "right");
        // Screen y grows downwards, so above the centre is the smaller y.
        expect(270, 480 - 60, c.above, "above");
        expect(270, 480 + 60, c.below, "below");
    }
}

TEST_F(HeadlessTest, SlicedImagesShowNoSeamsAtFractionalScales) {
    // A plain white 9-slice: any background showing through inside it is a seam.
    const auto white = Sprite::FromImage(
        "white", ImagePixels::Create(30, 30, std::vector<std::uint8_t>(30 * 30 * 4, 255)));
    auto sliced = std::make_shared<Sprite>(*white);
    // Four different borders at half scale put the inner edges at different fractions of a pixel;
    // 13 units become 6.5 pixels.
    sliced->border = {13, 11, 7, 9};
    for (const Vec2 position : {Vec2{0.3f, 0.7f}, Vec2{101.37f, -57.9f}, Vec2{-33.5f, 12.25f}}) {
        World world;
        UiSystem ui(renderer.get());
        auto* canvas = Object::Create("canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();  // 1080 x 1920 on 540 x 960: half scale
        Object* box = Object::Create("box", canvas);
        box->Rect().SetSizeDelta({257.7f, 183.3f});
        box->Rect().SetAnchoredPosition(position);
        auto* image = box->AddComponent<Image>();
        image->SetSprite(sliced);
        image->SetType(ImageType::Sliced);
        renderer->Invalidate();
        ASSERT_TRUE(ui.RenderFrame(world));
        // The box in pixels, less a pixel of edge on every side.
        const float scale = static_cast<float>(renderer->Width()) / 1080.0f;
        // For the first position: 270 + (0.3 - 128.85) * 0.5 = 205.7, cut to 205, plus 2 gives
        // 207, and x1 comes to 332. The y lines subtract because canvas y points up, giving 435 to
        // 523. The inset keeps partly covered edge pixels out of the count.
        const int x0 = static_cast<int>(270 + (position.x - 257.7f / 2) * scale) + 2;
        const int x1 = static_cast<int>(270 + (position.x + 257.7f / 2) * scale) - 2;
        const int y0 = static_cast<int>(480 - (position.y + 183.3f / 2) * scale) + 2;
        const int y1 = static_cast<int>(480 - (position.y - 183.3f / 2) * scale) - 2;
        int dark = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                std::uint8_t rgba[4];
                ASSERT_TRUE(renderer->ReadPixel(x, y, rgba));
                // The image is plain white, so one channel is enough; the small margin allows for
                // rounding in the blend.
                if (rgba[0] < 250) ++dark;
            }
        }
        EXPECT_EQ(dark, 0) << "at " << position.x << ", " << position.y;
    }
}

}  // namespace
}  // namespace engine
