#pragma once
// SpriteExtension: decoding downloaded or picked images and the two
// compositing steps of the player's own photo (a masked crop and a blend).
//
// Textures are engine::ImagePixels (rows top to bottom). The algorithms
// count rows from the bottom, as the photo layouts were drawn, so a centred
// crop of an odd margin leans the same way on every device.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/image_pixels.h"
#include "engine/render/sprite.h"

namespace Halcyra::Extensions::SpriteExtension {

// The decoded image; a transparent 2 x 2 texture when the bytes are not one
// (logged), so callers always get something to show.
std::shared_ptr<engine::ImagePixels> ToTexture2D(const std::vector<std::uint8_t>& buffer);
// The decoded image, or null when the bytes are not an image.
std::shared_ptr<engine::ImagePixels> ToTextureWithEmpty(const std::vector<std::uint8_t>& buffer);
// A sprite over the whole texture, pivot in the centre.
std::shared_ptr<engine::Sprite> ToSprite(std::shared_ptr<const engine::ImagePixels> source);
std::shared_ptr<engine::Sprite> ToSprite(const std::vector<std::uint8_t>& buffer);

// A crop of `originalImage` of the mask's size, scaled down by a whole
// factor, centred, cut to the mask's opaque pixels. Null inputs give null.
std::shared_ptr<engine::ImagePixels> BanndingWithTexture(const engine::ImagePixels* originalImage,
                                                         const engine::ImagePixels* whiteTexture);
// Blends the foreground centred onto the background, in place, and returns
// the background. A foreground larger than the background is clipped to it.
std::shared_ptr<engine::ImagePixels> FusionTexture(
    const engine::ImagePixels* foregroundTexture,
    std::shared_ptr<engine::ImagePixels> backgroundTexture);

}  // namespace Halcyra::Extensions::SpriteExtension
