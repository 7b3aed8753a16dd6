// Damage-limited drawing: a frame redrawn only where it changed must match,
// pixel for pixel, the same frame drawn from scratch.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// A card face with rounded, see-through corners and a pattern, so scaling
// and blending both show in the pixels.
std::shared_ptr<ImagePixels> CardImage(std::uint8_t hue) {
    // The same size as the card rectangles in Table, so that a card is drawn without stretching at
    // the design size.
    constexpr int kW = 165, kH = 229, kCorner = 14;
    std::vector<std::uint8_t> px(kW * kH * 4);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* p = &px[(y * kW + x) * 4];
            // The nearest point of the rectangle that lies 14 pixels inside the edges; the
            // distance to it decides the alpha. Pixel (0, 0) maps to (14, 14), giving 392, which
            // is over 196, so it is clear. Pixel (0, 100) maps to (14, 100), giving exactly 196:
            // not clear, but over 144, so half transparent. From x = 2 the distance is 144 and the
            // card is solid, which leaves a soft rim two pixels wide.
            const int cx = std::clamp(x, kCorner, kW - 1 - kCorner);
            const int cy = std::clamp(y, kCorner, kH - 1 - kCorner);
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            const bool stripe = ((x / 8 + y / 8) % 2) == 0;
            p[0] = stripe ? 240 : hue;
            p[1] = stripe ? 240 : static_cast<std::uint8_t>(255 - hue);
            // The sum reaches 392 in the far corner and wraps at 256. The slope makes a shift of
            // one pixel visible inside a single checker square.
            p[2] = static_cast<std::uint8_t>(x + y);
            p[3] = d2 > kCorner * kCorner ? 0 : (d2 > (kCorner - 2) * (kCorner - 2) ? 128 : 255);
        }
    }
    return ImagePixels::Create(kW, kH, std::move(px));
}

std::shared_ptr<ImagePixels> FeltImage() {
    std::vector<std::uint8_t> px(64 * 64 * 4);
    for (int i = 0; i < 64 * 64; ++i) {
        // Red rises from 20 to 83 across and green from 90 to 153 down, so a patch of felt drawn
        // at the wrong offset differs from its surroundings. It is opaque, unlike the cards.
        px[i * 4] = static_cast<std::uint8_t>(20 + (i % 64));
        px[i * 4 + 1] = static_cast<std::uint8_t>(90 + (i / 64));
        px[i * 4 + 2] = 40;
        px[i * 4 + 3] = 255;
    }
    return ImagePixels::Create(64, 64, std::move(px));
}

// A play screen in miniature: stretched felt, a flat panel, overlapping
// cards (one turned), a masked row, and some labels.
struct Table {
    World world;
    Object* canvas = nullptr;
    std::vector<Object*> cards;
    std::vector<Image*> card_images;
    // Kept here so that a test can repaint the pixels behind the sprite without touching the
    // scene.
    std::shared_ptr<ImagePixels> felt = FeltImage();
    Object* background = nullptr;
    Object* turned = nullptr;
    Object* masked_card = nullptr;
    Text* label = nullptr;
    Image* panel = nullptr;

    Table() {
        canvas = Object::Create("canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        background = Object::Create("background", canvas);
        background->Rect().StretchToParent();
        background->AddComponent<Image>()->SetSprite(Sprite::FromImage("felt", felt));
        Object* panel_object = Object::Create("panel", canvas);
        panel_object->Rect().SetSizeDelta({900, 200});
        panel_object->Rect().SetAnchoredPosition({0, -700});
        panel = panel_object->AddComponent<Image>();
        // Partly transparent, so a redraw of this area has to restore the felt below before
        // blending the panel again. Blending it over its old pixels would darken them.
        panel->SetColor({0.1f, 0.1f, 0.3f, 0.7f});
        const auto faces = std::vector{Sprite::FromImage("red", CardImage(200)),
                                       Sprite::FromImage("blue", CardImage(40))};
        for (int i = 0; i < 30; ++i) {
            Object* card = Object::Create("card", canvas);
            card->Rect().SetSizeDelta({165, 229});
            // Ten cards to a row, 100 apart but 165 wide, with rows 90 apart but 229 high, so that
            // neighbours overlap both ways. Card 12 has column 2 and row 1, which puts it at
            // (-250, 510).
            card->Rect().SetAnchoredPosition({-450.0f + (i % 10) * 100, 600.0f - (i / 10) * 90});
            auto* image = card->AddComponent<Image>();
            image->SetSprite(faces[i % 2]);
            cards.push_back(card);
            card_images.push_back(image);
        }
        turned = Object::Create("turned", canvas);
        turned->Rect().SetSizeDelta({165, 229});
        turned->Rect().SetAnchoredPosition({200, -200});
        turned->Rect().SetLocalEuler({0, 0, 25});
        turned->AddComponent<Image>()->SetSprite(faces[0]);
        Object* mask = Object::Create("mask", canvas);
        // The mask is 150 high and its card 229, so part of the card is cut off and the clipping
        // has to survive a limited redraw.
        mask->Rect().SetSizeDelta({400, 150});
        mask->Rect().SetAnchoredPosition({-250, -250});
        mask->AddComponent<RectMask2D>();
        masked_card = Object::Create("masked", mask);
        masked_card->Rect().SetSizeDelta({165, 229});
        masked_card->AddComponent<Image>()->SetSprite(faces[1]);
        for (int i = 0; i < 4; ++i) {
            Object* text_object = Object::Create("label", canvas);
            text_object->Rect().SetSizeDelta({400, 60});
            // Two by two on top of the panel: label 3 is at (200, -710). A changed label therefore
            // needs the panel and the felt under it painted again.
            text_object->Rect().SetAnchoredPosition(
                {-200.0f + (i % 2) * 400, -650.0f - (i / 2) * 60});
            auto* text = text_object->AddComponent<Text>();
            text->SetText("Moves " + std::to_string(i * 7));
            text->SetFontSize(40);
            if (i == 0) label = text;
        }
    }
};

// Everything the two renderers must agree on, compared pixel by pixel.
void ExpectSamePixels(Renderer& a, Renderer& b, const std::string& what) {
    SDL_Surface* sa = a.ReadOutputCopy();
    SDL_Surface* sb = b.ReadOutputCopy();
    ASSERT_NE(sa, nullptr);
    ASSERT_NE(sb, nullptr);
    ASSERT_EQ(sa->w, sb->w);
    ASSERT_EQ(sa->h, sb->h);
    int differing = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < sa->h; ++y) {
        // Rows are found by pitch, which may include padding; the comparison covers just the width
        // times four bytes, as padding is not part of the picture.
        const auto* ra = static_cast<const std::uint8_t*>(sa->pixels) + y * sa->pitch;
        const auto* rb = static_cast<const std::uint8_t*>(sb->pixels) + y * sb->pitch;
        if (std::memcmp(ra, rb, static_cast<std::size_t>(sa->w) * 4) == 0) continue;
        for (int x = 0; x < sa->w; ++x) {
            if (std::memcmp(ra + x * 4, rb + x * 4, 4) != 0) {
                // Remembers the first difference in reading order, which gives the failure message
                // a place to look.
                if (differing++ == 0) {
                    first_x = x;
                    first_y = y;
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << what << ": first at " << first_x << "," << first_y;
    SDL_FreeSurface(sa);
    SDL_FreeSurface(sb);
}

// One edit to the scene between two frames. The share is a fraction of the whole screen, so the
// same limit serves each output size.
struct DamageCase {
    const char* what;
    std::function<void(Table&)> change;
    double max_share;  // most of the screen the redraw may touch
};

std::vector<DamageCase> DamageCases() {
    return {
        {"one card slides",
         [](Table& t) {
             // The redraw has to cover both the old and the new place. At the design size that is
             // about 202.5 by 229, or 2.2 percent of 1080 by 1920, well inside the limit of 5
             // percent.
             t.cards[12]->Rect().SetAnchoredX(t.cards[12]->Rect().anchored_position.x + 37.5f);
         },
         0.05},
        {"one card moves by a fraction of a pixel",
         [](Table& t) {
             // Below one pixel, yet the tests still demand a redrawn area above zero, so a move
             // may not be dropped because it rounds to the same position.
             t.cards[3]->Rect().SetAnchoredY(t.cards[3]->Rect().anchored_position.y + 0.3f);
         },
         0.05},
        {"a card is picked up to the top",
         [](Table& t) {
             // Moving to the end changes the order against the siblings that came after it, so
             // this case gets a much looser limit.
             t.cards[5]->SetAsLastSibling();
             t.cards[5]->Rect().SetAnchoredY(t.cards[5]->Rect().anchored_position.y - 40);
         },
         0.6},
        {"a card is hidden", [](Table& t) { t.cards[21]->SetActive(false); }, 0.05},
        {"a card is tinted",
         [](Table& t) {
             t.card_images[8]->SetColor({1, 0.5f, 0.5f, 1});
         },
         0.05},
        {"the turned card turns further",
         [](Table& t) { t.turned->Rect().SetRotationZ(t.turned->Rect().local_euler.z + 10); },
         0.08},
        {"a card half off the screen", [](Table& t) { t.cards[0]->Rect().SetAnchoredX(-560); },
         0.05},
        {"a masked card moves under its mask",
         [](Table& t) {
             t.masked_card->Rect().SetAnchoredY(t.masked_card->Rect().anchored_position.y + 55);
         },
         0.05},
        {"a label changes", [](Table& t) { t.label->SetText("Moves 123"); }, 0.05},
        {"the panel fades", [](Table& t) { t.panel->SetColorAlpha(0.4f); }, 0.1},
        {"two far apart changes",
         [](Table& t) {
             // These cards lie at (-450, 600) and (450, 420). One box around both would be about
             // 1065 by 409, or 21 percent of the design size, so the limit of 10 percent requires
             // the two areas to be kept apart.
             t.cards[0]->Rect().SetAnchoredX(t.cards[0]->Rect().anchored_position.x + 3);
             t.cards[29]->Rect().SetAnchoredY(t.cards[29]->Rect().anchored_position.y - 3);
         },
         0.1},
    };
}

class DamageTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(DamageTest, LimitedRedrawMatchesAFullOne) {
    const auto [width, height] = GetParam();
    const std::vector<DamageCase> cases = DamageCases();
    for (const DamageCase& c : cases) {
        // A new scene and new renderers for each case, so that a failure belongs to one change
        // alone.
        Table table;
        auto limited = Renderer::CreateSoftware(width, height);
        auto full = Renderer::CreateSoftware(width, height);
        ASSERT_NE(limited, nullptr);
        ASSERT_NE(full, nullptr);
        UiSystem limited_ui(limited.get()), full_ui(full.get());
        ASSERT_TRUE(limited_ui.RenderFrame(table.world));
        ASSERT_TRUE(full_ui.RenderFrame(table.world));
        ExpectSamePixels(*limited, *full, std::string(c.what) + " (first frame)");
        c.change(table);
        ASSERT_TRUE(limited_ui.RenderFrame(table.world)) << c.what;
        // Makes the reference draw everything again. If it too repainted only the damage, both
        // pictures could be stale in the same way; the area check that follows confirms that it
        // did not.
        full->Invalidate();
        ASSERT_TRUE(full_ui.RenderFrame(table.world)) << c.what;
        EXPECT_EQ(full->LastRedrawnArea(), static_cast<std::int64_t>(width) * height) << c.what;
        // Matching pixels alone would also pass if everything were redrawn, so the area needs an
        // upper limit. The lower one proves that the change was noticed.
        EXPECT_LE(static_cast<double>(limited->LastRedrawnArea()),
                  c.max_share * static_cast<double>(width) * height)
            << c.what;
        EXPECT_GT(limited->LastRedrawnArea(), 0) << c.what;
        ExpectSamePixels(*limited, *full, c.what);
        // Compares pointers, which works because c refers to an element of the same vector. It
        // selects the first case, so one picture is saved.
        if (c.what == cases[0].what && width == 540) {
            const std::string dir = std::string(VELMORA_BINARY_DIR) + "/screenshots/";
            limited->SavePng(dir + "damage_limited.png");
        }
    }
}

// The design size draws cards unscaled; half of it stretches every card.
INSTANTIATE_TEST_SUITE_P(Sizes, DamageTest,
                         ::testing::Values(std::pair{1080, 1920}, std::pair{540, 960},
                                           std::pair{411, 731}));

TEST(DamageTracking, PixelsChangedInPlaceAreRedrawn) {
    Table table;
    auto limited = Renderer::CreateSoftware(540, 960);
    auto full = Renderer::CreateSoftware(540, 960);
    UiSystem limited_ui(limited.get()), full_ui(full.get());
    limited_ui.RenderFrame(table.world);
    full_ui.RenderFrame(table.world);
    // Repaint the felt in place: every quad that uses it must be redrawn.
    const auto& felt = table.felt;
    // Overwrites the red byte of each pixel. The sprite, its size and its position stay as they
    // were, so BumpVersion() is what announces the change.
    for (std::size_t i = 0; i < felt->MutableRgba().size(); i += 4) felt->MutableRgba()[i] = 200;
    felt->BumpVersion();
    ASSERT_TRUE(limited_ui.RenderFrame(table.world));
    full->Invalidate();
    ASSERT_TRUE(full_ui.RenderFrame(table.world));
    ExpectSamePixels(*limited, *full, "felt repainted");
}

// Stretched copies are a cache: one per drawn size, gone with their image.
TEST(DamageTracking, StretchedCopiesGoWithTheirImage) {
    World world;
    auto renderer = Renderer::CreateSoftware(540, 960);
    UiSystem ui(renderer.get());
    Object* canvas = Object::Create("canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();  // half scale: every image is stretched
    Object* card = Object::Create("card", canvas);
    card->Rect().SetSizeDelta({165, 229});
    auto* image = card->AddComponent<Image>();
    image->SetSprite(Sprite::FromImage("card", CardImage(90)));
    ASSERT_TRUE(ui.RenderFrame(world));
    EXPECT_EQ(renderer->ScaledTextureCount(), 1u);
    // Ten units at half scale are exactly five pixels, so the drawn size cannot round differently
    // at the new place.
    card->Rect().SetAnchoredX(card->Rect().anchored_position.x +
                              10);  // same size elsewhere: the same copy
    ASSERT_TRUE(ui.RenderFrame(world));
    EXPECT_EQ(renderer->ScaledTextureCount(), 1u);
    // Nothing in the test holds on to the first image, so replacing the sprite lets it go. A count
    // of two below would mean that its stretched copy, or its texture, had outlived it.
    image->SetSprite(Sprite::FromImage("other", CardImage(30)));
    ASSERT_TRUE(ui.RenderFrame(world));  // the first image is released by now
    EXPECT_EQ(renderer->ScaledTextureCount(), 1u);
    EXPECT_EQ(renderer->CachedTextureCount(), 1u);
}

// The GPU path keeps its frame in a texture and repaints only the damage
// there; SDL's software renderer stands in for the GPU. One table goes
// through every change in turn, so a patch left stale by one frame shows in
// a later one; on the bare table the clear colour shows between the cards.
struct GpuCase {
    // The output size, and whether the felt is shown behind the cards.
    int width, height;
    bool felt;
    // GoogleTest finds this by argument lookup and uses it to describe the parameter in its
    // output.
    friend void PrintTo(const GpuCase& c, std::ostream* os) {
        *os << c.width << "x" << c.height << (c.felt ? " on felt" : " bare");
    }
};

class GpuFrameDamage : public ::testing::TestWithParam<GpuCase> {};

// Two renderers on the GPU path: one repaints its damage through the kept
// frame, the other every frame whole, straight into its output.
struct GpuPair {
    // Declared before the UI systems, which were given raw pointers to the renderers: members are
    // destroyed in reverse order, so the renderers outlive them.
    std::unique_ptr<Renderer> limited, full;
    std::unique_ptr<UiSystem> limited_ui, full_ui;

    GpuPair(int width, int height)
        : limited(Renderer::CreateSoftwareWithGpuPath(width, height)),
          full(Renderer::CreateSoftwareWithGpuPath(width, height)) {
        // Leaves the UI systems null, which Ready() reports. A constructor cannot use a fatal
        // assertion, so the tests assert Ready() before drawing.
        if (!limited || !full) return;
        // With tracking off this renderer repaints whole each frame, so no Invalidate() is needed
        // between frames.
        full->SetDamageTracking(false);
        limited_ui = std::make_unique<UiSystem>(limited.get());
        full_ui = std::make_unique<UiSystem>(full.get());
    }
    bool Ready() const { return limited_ui && full_ui; }
    // Draws the table in both and holds them to the same pixels.
    void Frame(World& world, const std::string& what) {
        ASSERT_TRUE(limited_ui->RenderFrame(world)) << what;
        ASSERT_TRUE(full_ui->RenderFrame(world)) << what;
        ExpectSamePixels(*limited, *full, what);
    }
};

TEST_P(GpuFrameDamage, EachChangeInTurnMatchesAFullRepaint) {
    const auto [width, height, felt] = GetParam();
    Table table;
    table.background->SetActive(felt);
    GpuPair pair(width, height);
    ASSERT_TRUE(pair.Ready());
    Renderer& limited = *pair.limited;
    pair.Frame(table.world, "first frame");
    // Confirms that the two renderers really take different paths; if both kept a frame, they
    // could agree on the same stale pixels.
    EXPECT_TRUE(limited.KeepsFrameTexture());
    EXPECT_FALSE(pair.full->KeepsFrameTexture());
    for (const DamageCase& c : DamageCases()) {
        c.change(table);
        pair.Frame(table.world, c.what);
        EXPECT_GT(limited.LastRedrawnArea(), 0) << c.what;
        EXPECT_LE(static_cast<double>(limited.LastRedrawnArea()),
                  c.max_share * static_cast<double>(width) * height)
            << c.what;
    }
    if (width == 1080 && felt) {
        const std::string dir = std::string(VELMORA_BINARY_DIR) + "/screenshots/";
        limited.SavePng(dir + "damage_gpu_path.png");
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GpuFrameDamage,
                         ::testing::Values(GpuCase{1080, 1920, true}, GpuCase{540, 960, true},
                                           GpuCase{411, 731, true}, GpuCase{540, 960, false}));

// Whatever the last frame left, these frames are repainted whole.
TEST(GpuFrameDamage, RepaintsWholeWhereTheKeptFrameCannotServe) {
    // The reset cases push SDL events, which needs the event subsystem. It is shut down again at
    // the end of the test.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    struct Case {
        const char* what;
        // Runs on the limited renderer between two frames; the reference renderer is left alone
        // here.
        std::function<void(Renderer&, Table&)> before_frame;
        int width, height;  // the output afterwards
    };
    // A small move that would normally cause a small redraw, so a whole repaint in the next frame
    // must come from the event or the resize.
    const auto nudge = [](Table& t) {
        t.cards[4]->Rect().SetAnchoredX(t.cards[4]->Rect().anchored_position.x + 5);
    };
    const auto reset = [&](Uint32 type) {
        // The type is captured by value because the returned function outlives this call's
        // parameter, while nudge lives as long as the test.
        return [&, type](Renderer&, Table& t) {
            SDL_Event event{};
            event.type = type;
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            // SDL calls event watchers during the push, and the event is then removed from the
            // queue. A renderer that looked for it in the queue at the next frame would miss it.
            SDL_FlushEvent(type);
            nudge(t);
        };
    };
    const Case cases[] = {
        {"the render targets were reset", reset(SDL_RENDER_TARGETS_RESET), 540, 960},
        {"the render device was reset", reset(SDL_RENDER_DEVICE_RESET), 540, 960},
        {"the output was resized",
         [&](Renderer& r, Table& t) {
             ASSERT_TRUE(r.ResizeSoftware(700, 1200));
             nudge(t);
         },
         700, 1200},
        {"the damage covers most of the screen",
         [](Renderer&, Table& t) {
             // The felt stretches over the whole canvas, so new pixels in it damage nearly
             // everything. No event or resize is involved: the extent of the damage alone has to
             // lead to a whole repaint.
             for (std::size_t i = 0; i < t.felt->MutableRgba().size(); i += 4) {
                 t.felt->MutableRgba()[i] = 90;
             }
             t.felt->BumpVersion();
         },
         540, 960},
    };
    for (const Case& c : cases) {
        Table table;
        GpuPair pair(540, 960);
        ASSERT_TRUE(pair.Ready());
        pair.Frame(table.world, std::string(c.what) + ", the frame before");
        c.before_frame(*pair.limited, table);
        if (c.width != 540) {
            // The reference has to follow the resize, or the two outputs would differ in size and
            // fail the comparison.
            ASSERT_TRUE(pair.full->ResizeSoftware(c.width, c.height));
        }
        pair.Frame(table.world, c.what);
        const std::int64_t screen = static_cast<std::int64_t>(c.width) * c.height;
        // The exact screen area, since matching pixels would not show whether the frame was
        // repainted whole or in part.
        EXPECT_EQ(pair.limited->LastRedrawnArea(), screen) << c.what;
        // And the frame after is partial again, over the new kept frame.
        nudge(table);
        pair.Frame(table.world, std::string(c.what) + ", the frame after");
        // One nudged card covers about 2 percent of the screen, so a tenth leaves ample room while
        // still ruling out a renderer that goes on repainting whole after the event.
        EXPECT_LT(pair.limited->LastRedrawnArea(), screen / 10) << c.what;
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace engine
