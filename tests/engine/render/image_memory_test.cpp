// Each picture in memory once: a software texture takes over an image's RGBA
// copy, and every reader still gets the exact pixels back.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/font_library.h"
#include "engine/render/renderer.h"
#include "engine/render/text_cache.h"

namespace engine {
namespace {

// Every pixel different, alpha included, so a swapped channel or a lost row shows.
std::vector<std::uint8_t> Pattern(int w, int h, bool opaque) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        px[i * 4] = static_cast<std::uint8_t>(i * 7);
        px[i * 4 + 1] = static_cast<std::uint8_t>(i * 13 + 5);
        px[i * 4 + 2] = static_cast<std::uint8_t>(255 - i);
        px[i * 4 + 3] = opaque ? 255 : static_cast<std::uint8_t>(i * 3);
    }
    return px;
}

// One quad covering `size` output pixels from the top-left corner.
DrawList QuadList(const std::shared_ptr<const ImagePixels>& image, int size) {
    DrawList list;
    list.BeginPass(nullptr, 64, 64, {0, 0, 0, 1});
    Affine to_pixels;
    to_pixels.d = -1;
    to_pixels.ty = static_cast<float>(size);
    const float s = static_cast<float>(size);
    list.AddQuad({image, nullptr}, to_pixels, LocalRect{0, 0, s, s}, {}, {1, 1, 1, 1});
    return list;
}

std::array<std::uint8_t, 4> Pixel(Renderer& renderer, int x, int y) {
    std::array<std::uint8_t, 4> rgba{};
    EXPECT_TRUE(renderer.ReadPixel(x, y, rgba.data()));
    return rgba;
}

TEST(ImageMemory, AnUploadedImageReadsBackExactly) {
    struct Case {
        int w, h;
        bool opaque;
    } cases[] = {{1, 1, true}, {33, 7, false}, {64, 64, true}, {5, 90, false}};
    for (const Case& c : cases) {
        auto renderer = Renderer::CreateSoftware(64, 64);
        ASSERT_NE(renderer, nullptr);
        const auto original = Pattern(c.w, c.h, c.opaque);
        auto image = ImagePixels::Create(c.w, c.h, original);
        ASSERT_NE(renderer->TextureFor(image), nullptr);
        EXPECT_FALSE(image->HoldsPixels()) << c.w << "x" << c.h;  // the texture holds them
        EXPECT_EQ(image->Rgba(), original) << c.w << "x" << c.h;
        EXPECT_TRUE(image->HoldsPixels());
    }
}

TEST(ImageMemory, DrawingAReleasedImageScaledNeedsNoCopy) {
    auto renderer = Renderer::CreateSoftware(64, 64);
    ASSERT_NE(renderer, nullptr);
    auto image = ImagePixels::Solid(8, 8, 200, 40, 10, 255);
    ASSERT_TRUE(renderer->Render(QuadList(image, 16)));  // uploaded, then stretched to 16
    EXPECT_FALSE(image->HoldsPixels());
    ASSERT_TRUE(renderer->Render(QuadList(image, 32)));  // another size, from the texture
    EXPECT_FALSE(image->HoldsPixels());
    EXPECT_EQ(Pixel(*renderer, 16, 16), (std::array<std::uint8_t, 4>{200, 40, 10, 255}));
    EXPECT_EQ(Pixel(*renderer, 40, 40), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

TEST(ImageMemory, ChangingReleasedPixelsShowsTheChange) {
    auto renderer = Renderer::CreateSoftware(64, 64);
    ASSERT_NE(renderer, nullptr);
    auto image = ImagePixels::Solid(4, 4, 10, 10, 10, 255);
    ASSERT_TRUE(renderer->Render(QuadList(image, 4)));
    ASSERT_FALSE(image->HoldsPixels());
    auto& px = image->MutableRgba();
    ASSERT_EQ(px.size(), 4u * 4 * 4);
    px[0] = 250;  // the top-left pixel turns red; the rest stays as read back
    image->BumpVersion();
    ASSERT_TRUE(renderer->Render(QuadList(image, 4)));
    EXPECT_EQ(Pixel(*renderer, 0, 0), (std::array<std::uint8_t, 4>{250, 10, 10, 255}));
    EXPECT_EQ(Pixel(*renderer, 3, 3), (std::array<std::uint8_t, 4>{10, 10, 10, 255}));
    EXPECT_FALSE(image->HoldsPixels());  // released again after the new upload
}

TEST(ImageMemory, PixelsOutliveTheirRenderer) {
    const auto original = Pattern(16, 16, false);
    auto image = ImagePixels::Create(16, 16, original);
    {
        auto first = Renderer::CreateSoftware(64, 64);
        auto second = Renderer::CreateSoftware(64, 64);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(first->TextureFor(image), nullptr);
        // The second reads the picture back from the first, then holds it itself.
        ASSERT_NE(second->TextureFor(image), nullptr);
        EXPECT_FALSE(image->HoldsPixels());
        second.reset();
        EXPECT_TRUE(image->HoldsPixels());  // the holder gave it back before its textures went
        EXPECT_EQ(image->Rgba(), original);
    }
    EXPECT_EQ(image->Rgba(), original);
}

TEST(ImageMemory, ANewSurfaceKeepsThePictures) {
    auto renderer = Renderer::CreateSoftware(64, 64);
    ASSERT_NE(renderer, nullptr);
    const auto original = Pattern(8, 8, true);
    auto image = ImagePixels::Create(8, 8, original);
    ASSERT_TRUE(renderer->Render(QuadList(image, 8)));
    ASSERT_FALSE(image->HoldsPixels());
    ASSERT_TRUE(renderer->ResizeSoftware(48, 48));  // a new SDL renderer: textures start again
    EXPECT_EQ(image->Rgba(), original);
}

// Fonts: one mapping of the file, shared by every size.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Lines of /proc/self/maps for the file: a read-only mapping is one line.
int MappingsOf(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    std::string line;
    while (std::getline(maps, line)) {
        if (line.ends_with(" " + path)) ++count;
    }
    return count;
}

TEST(FontMemory, AFontFileIsMappedOnceForEverySize) {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "no DejaVu font on this machine";
    const int before = MappingsOf(kDejaVu);
    {
        FontLibrary fonts;
        ASSERT_TRUE(fonts.AddFontFile("ui", kDejaVu));
        const void* bytes = fonts.BytesOf("ui");
        TTF_Font* small = fonts.Get("ui", 12);
        TTF_Font* large = fonts.Get("ui", 48);
        TTF_Font* outlined = fonts.Get("ui", 48, 2);
        ASSERT_TRUE(small && large && outlined);
        EXPECT_NE(small, large);
        EXPECT_NE(large, outlined);
        EXPECT_EQ(fonts.OpenCount(), 3u);
        EXPECT_EQ(fonts.BytesOf("ui"), bytes);
        EXPECT_EQ(MappingsOf(kDejaVu), before + 1);
    }
    EXPECT_EQ(MappingsOf(kDejaVu), before);  // unmapped with its library
}

TEST(FontMemory, FilesThatAreNotFontsAreRefused) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmora_fonts";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "empty.ttf").close();
    std::ofstream(folder / "text.ttf") << "not a font at all";
    FontLibrary fonts;
    for (const auto& path : {folder / "missing.ttf", folder / "empty.ttf", folder / "text.ttf",
                             folder /* a folder */}) {
        EXPECT_FALSE(fonts.AddFontFile("bad", path.string())) << path;
    }
    EXPECT_FALSE(fonts.HasFont("bad"));
    std::filesystem::remove_all(folder);
}

// A render device reset loses every texture's texels (a GPU driver restart);
// text runs are drawn again into the same textures, which draw lists hold.
TEST(TextRestore, RunsAreDrawnAgainIntoTheirOwnTextures) {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "no DejaVu font on this machine";
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 240, 60, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(sdl, nullptr);
    {
        FontLibrary fonts;
        ASSERT_TRUE(fonts.AddFontFile("ui", kDejaVu));
        TextCache texts(sdl, fonts);
        TextStyle style;
        style.font = "ui";
        style.size = 32;
        const auto layout = texts.Layout("Spider", style, 240, 60);
        ASSERT_EQ(layout->runs.size(), 1u);
        SDL_Texture* texture = layout->runs[0].fill->texture;
        ASSERT_NE(texture, nullptr);
        const auto lit = [&] {
            SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
            SDL_RenderClear(sdl);
            SDL_RenderCopy(sdl, texture, nullptr, nullptr);
            int count = 0;
            const auto* pixels = static_cast<const std::uint32_t*>(target->pixels);
            for (int i = 0; i < target->w * target->h; ++i) count += (pixels[i] & 0xFF) > 128;
            return count;
        };
        const int drawn = lit();
        ASSERT_GT(drawn, 50);
        int w = 0, h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        const std::vector<std::uint32_t> lost(static_cast<std::size_t>(w) * h, 0);
        ASSERT_EQ(SDL_UpdateTexture(texture, nullptr, lost.data(), w * 4), 0);
        ASSERT_EQ(lit(), 0);

        const std::uint64_t renders = texts.RendersDone();
        texts.Restore();
        EXPECT_EQ(layout->runs[0].fill->texture, texture);
        EXPECT_EQ(lit(), drawn);
        EXPECT_EQ(texts.RendersDone(), renders + 1);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

}  // namespace
}  // namespace engine
