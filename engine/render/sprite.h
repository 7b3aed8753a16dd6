#pragma once
// A sprite: a region of a shared image plus the slicing border and pivot that
// its "<name>.sprite.json" sidecar gives.

#include <memory>
#include <string>

#include "engine/render/image_pixels.h"
#include "engine/render/render_types.h"

namespace engine {

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;  // pixels of the source image
    bool Any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

struct Sprite {
    std::string name;
    std::shared_ptr<const ImagePixels> image;
    PixelRect region;  // in image pixels, y down; empty = the whole image
    SpriteBorder border;
    float pivot_x = 0.5f, pivot_y = 0.5f;

    float Width() const { return region.Empty() ? (image ? image->Width() : 0) : region.w; }
    float Height() const { return region.Empty() ? (image ? image->Height() : 0) : region.h; }
    // The region as texture coordinates of the whole image.
    UvRect Uv() const;

    static std::shared_ptr<Sprite> FromImage(std::string name,
                                             std::shared_ptr<const ImagePixels> image);
};

}  // namespace engine
