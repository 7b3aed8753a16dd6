/*
 * Turns image bytes into pixels and sprites, and composites pairs of pixel buffers. Bytes go
 * through NameBySignature and Decode; ToTextureWithEmpty passes a failure on as null, while
 * ToTexture2D, and the ToSprite overload built on it, put a placeholder in its place. Both
 * compositing functions address pixels through At, with y counted from the bottom, write the RGBA
 * bytes directly and then call BumpVersion on the buffer they changed.
 */
#include "framework/extensions/sprite_extension.h"

#include <algorithm>
#include <iterator>

#include "engine/assets/asset.h"
#include "engine/base/log.h"

namespace Halcyra::Extensions::SpriteExtension {

using engine::ImagePixels;

namespace {

// Bytes without a file name (a download, a picked photo) are named by their
// signature, so they go to the one decoder that format has; anything else is
// not an image here.
const char* NameBySignature(const std::vector<std::uint8_t>& buffer) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr std::uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    // The size is tested first so that a buffer shorter than the signature is not read past its
    // end.
    auto starts = [&buffer](const auto& magic) {
        return buffer.size() >= std::size(magic) &&
               std::equal(std::begin(magic), std::end(magic), buffer.begin());
    };
    if (starts(kPng)) return "downloaded image.png";
    if (starts(kJpeg)) return "downloaded image.jpg";
    return nullptr;
}

std::shared_ptr<ImagePixels> Decode(const std::vector<std::uint8_t>& buffer) {
    const char* name = NameBySignature(buffer);
    if (!name) return nullptr;
    // The cast also turns a result of another asset type into null, so one test covers both
    // failures.
    auto asset = std::dynamic_pointer_cast<engine::ImageAsset>(
        engine::MakeAsset(name, "", engine::AssetKind::Image, buffer));
    if (!asset) return nullptr;
    return asset->Image();  // the asset was made here: its pixels are ours alone
}

// Byte offset of pixel (x, y) with y counted from the bottom row.
std::size_t At(const ImagePixels& image, int x, int y) {
    // In an image 4 wide and 3 high, pixel (1, 0) lies in stored row 2, at byte (2 * 4 + 1) * 4 =
    // 36. There is no bounds check, so callers must pass coordinates inside the image.
    const int row = image.Height() - 1 - y;
    return (static_cast<std::size_t>(row) * static_cast<std::size_t>(image.Width()) +
            static_cast<std::size_t>(x)) *
           4;
}

}  // namespace

std::shared_ptr<ImagePixels> ToTexture2D(const std::vector<std::uint8_t>& buffer) {
    if (auto image = Decode(buffer)) return image;
    engine::Log::Warning("SpriteExtension: bytes are not an image; using an empty 2x2 texture");
    return ImagePixels::Solid(2, 2, 0, 0, 0, 0);
}

std::shared_ptr<ImagePixels> ToTextureWithEmpty(const std::vector<std::uint8_t>& buffer) {
    return Decode(buffer);
}

std::shared_ptr<engine::Sprite> ToSprite(std::shared_ptr<const ImagePixels> source) {
    if (!source) return nullptr;
    auto sprite = engine::Sprite::FromImage("texture", std::move(source));
    sprite->pivot_x = 0.5f;
    sprite->pivot_y = 0.5f;
    return sprite;
}

std::shared_ptr<engine::Sprite> ToSprite(const std::vector<std::uint8_t>& buffer) {
    return ToSprite(ToTexture2D(buffer));
}

std::shared_ptr<ImagePixels> BanndingWithTexture(const ImagePixels* originalImage,
                                                 const ImagePixels* whiteTexture) {
    // The mask's sides are divisors further down, so a zero side has to stop here.
    if (!originalImage || !whiteTexture || whiteTexture->Width() <= 0 ||
        whiteTexture->Height() <= 0) {
        return nullptr;
    }
    const int w = whiteTexture->Width();
    const int h = whiteTexture->Height();
    const int sw = originalImage->Width();
    const int sh = originalImage->Height();
    // The smaller whole ratio keeps the sampled area inside the photo: 1000 x 700 with a 300 x 300
    // mask gives min(3, 2) = 2.
    int e = std::min(sw / w, sh / h);
    // A photo smaller than the mask gives 0, which would read the same pixel over and over; a step
    // of 1 copies it unscaled.
    if (e < 2) e = 1;
    // In the same example ox is (1000 - 600) / 2 = 200 and oy is 50. A photo smaller than the mask
    // can make them negative, which the range check in the loop handles.
    const int ox = (sw - w * e) / 2;
    const int oy = (sh - h * e) / 2;
    // The buffer starts as all zeros, so pixels skipped in the loop stay transparent.
    auto result = ImagePixels::Create(
        w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 0));
    if (!result) return nullptr;
    auto& out = result->MutableRgba();
    const auto& mask = whiteTexture->Rgba();
    const auto& source = originalImage->Rgba();
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // Only a mask alpha of exactly 0 cuts. A half-transparent mask pixel still copies the
            // photo pixel whole, with the photo's own alpha.
            if (mask[At(*whiteTexture, i, j) + 3] == 0) continue;
            const int sx = ox + e * i;
            const int sy = oy + e * j;
            if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(At(*originalImage, sx, sy)), 4,
                        out.begin() + static_cast<std::ptrdiff_t>(At(*result, i, j)));
        }
    }
    result->BumpVersion();
    return result;
}

std::shared_ptr<ImagePixels> FusionTexture(const ImagePixels* foregroundTexture,
                                           std::shared_ptr<ImagePixels> backgroundTexture) {
    // Without a foreground the background comes back unchanged; without a background the result is
    // null.
    if (!foregroundTexture || !backgroundTexture) return backgroundTexture;
    ImagePixels& bg = *backgroundTexture;
    const int left = (bg.Width() - foregroundTexture->Width()) / 2;
    const int bottom = (bg.Height() - foregroundTexture->Height()) / 2;
    auto& out = bg.MutableRgba();
    const auto& fg = foregroundTexture->Rgba();
    for (int y = 0; y < foregroundTexture->Height(); ++y) {
        for (int x = 0; x < foregroundTexture->Width(); ++x) {
            const int tx = left + x;
            const int ty = bottom + y;
            // A larger foreground hangs over every edge; only the part over
            // the background is blended.
            if (tx < 0 || ty < 0 || tx >= bg.Width() || ty >= bg.Height()) continue;
            const std::size_t f = At(*foregroundTexture, x, y);
            const std::size_t b = At(bg, tx, ty);
            const float a = fg[f + 3] / 255.0f;
            const float m = std::clamp(a, 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c) {
                const float back = out[b + c] / 255.0f;
                // The foreground colour is scaled by its alpha and then mixed in by that alpha:
                // white at 0.5 over black gives 0.25. An opaque pixel replaces the background and
                // a clear one leaves it as it was.
                const float value = back + (fg[f + c] / 255.0f * a - back) * m;
                // Adding 0.5 before the cast rounds to the nearest byte value instead of always
                // down.
                out[b + c] = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255 + 0.5f);
            }
            const float back_alpha = out[b + 3] / 255.0f;
            const float alpha = back_alpha + (a * a - back_alpha) * m;
            out[b + 3] = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255 + 0.5f);
        }
    }
    bg.BumpVersion();
    return backgroundTexture;
}

}  // namespace Halcyra::Extensions::SpriteExtension
