/*
 * Builds small picture bundles on disk and checks how sprites are found in them by name. Each test
 * zips its pictures through the fixture's LoadBundle, asks SpriteHelper for sprites and compares
 * pointers, so it tests identity rather than pixel content. A bundle has to be loaded before the
 * lookup, and whether a test still holds an earlier sprite decides if a second lookup must give
 * the same object.
 */
#include "framework/assets/sprite_helper.h"

#include <SDL.h>
#include <SDL_image.h>

#include "bundle_fixture.h"
#include "engine/assets/asset.h"
#include "framework/assets/loader_helper.h"

namespace {

// A 4 x 2 opaque PNG, as bytes.
std::string PngBytes() {
    // The picture goes through a scratch file because IMG_SavePNG writes to a path; if reading it
    // back fails, the result is an empty string.
    const std::filesystem::path scratch = fixture::ShippedFolder() / "scratch.png";
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 10, 200, 30, 255));
    IMG_SavePNG(surface, scratch.c_str());
    SDL_FreeSurface(surface);
    auto text = engine::Files::ReadText(scratch);
    std::filesystem::remove(scratch);
    return text.value_or("");
}

using Halcyra::Helpers::SpriteHelper;

class SpriteHelperTest : public fixture::BundleFixture {};

TEST_F(SpriteHelperTest, OneSpritePerLoadedImageWhileHeld) {
    LoadBundle("sprites.assetbundle",
               {{"assets/builds/local/ui/card_back.png", PngBytes()},
                {"assets/builds/local/ui/card_back.sprite.json", R"({"border":[1,0,1,0]})"}});
    auto first = SpriteHelper::GetSprite("card_back");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width(), 4);
    // The first number of the json entry beside the picture comes out as the left border.
    EXPECT_FLOAT_EQ(first->border.left, 1);
    // Every card asking for the back shares the same pixels, hence one texture.
    auto second = SpriteHelper::GetSprite("CARD_BACK.png");
    // Letter case and the extension make no difference to the lookup.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(SpriteHelper::GetSprite("missing"), nullptr);
}

TEST_F(SpriteHelperTest, SpritesDrawTheAssetsOwnPixels) {
    LoadBundle("sprites_own.assetbundle", {{"assets/builds/local/ui/felt.png", PngBytes()}});
    auto asset = Halcyra::Helpers::LoaderHelper::GetAssetByBroad<engine::ImageAsset>("felt");
    ASSERT_NE(asset, nullptr);
    // The asset stays held, so this address cannot be reused by another picture while it is
    // compared.
    const engine::ImagePixels* pixels = asset->Image().get();
    EXPECT_EQ(SpriteHelper::GetSprite("felt")->image.get(), pixels);
    // Made again once nobody holds the first sprite: still no copy of the picture.
    EXPECT_EQ(SpriteHelper::GetSprite("felt")->image.get(), pixels);
}

TEST_F(SpriteHelperTest, ReloadedBundleGivesAFreshSprite) {
    LoadBundle("sprites_a.assetbundle", {{"assets/builds/local/ui/table.png", PngBytes()}});
    auto before = SpriteHelper::GetSprite("table");
    ASSERT_NE(before, nullptr);
    // The old sprite is still held here, so the new one cannot land on its address and the last
    // comparison means something.
    engine::Bundles().UnloadAll(true);
    engine::FreeUnreferencedAssets();
    EXPECT_EQ(SpriteHelper::GetSprite("table"), nullptr);
    LoadBundle("sprites_b.assetbundle", {{"assets/builds/local/ui/table.png", PngBytes()}});
    auto after = SpriteHelper::GetSprite("table");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(before.get(), after.get());
}

}  // namespace
