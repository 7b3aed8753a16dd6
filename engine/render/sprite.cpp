/*
 * Builds sprites from shared images, turns their pixel regions into texture coordinates and
 * intersects pixel rectangles.
 */
#include "engine/render/sprite.h"

namespace engine {

UvRect Sprite::Uv() const {
    if (!image || region.Empty()) return {};
    const float w = static_cast<float>(image->Width());
    const float h = static_cast<float>(image->Height());
    // Pixels over image size: x 16 and w 16 in an image 64 wide give 0.25 to 0.5.
    return {region.x / w, region.y / h, (region.x + region.w) / w, (region.y + region.h) / h};
}

std::shared_ptr<Sprite> Sprite::FromImage(std::string name,
                                          std::shared_ptr<const ImagePixels> image) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    sprite->image = std::move(image);
    return sprite;
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = a.x > b.x ? a.x : b.x;
    const int y0 = a.y > b.y ? a.y : b.y;
    const int x1 = (a.x + a.w) < (b.x + b.w) ? (a.x + a.w) : (b.x + b.w);
    const int y1 = (a.y + a.h) < (b.y + b.h) ? (a.y + a.h) : (b.y + b.h);
    // Rectangles that do not overlap give size 0: x 0, w 4 against x 6, w 3 leaves 4 - 6 = -2,
    // clamped to 0.
    return {x0, y0, x1 - x0 > 0 ? x1 - x0 : 0, y1 - y0 > 0 ? y1 - y0 : 0};
}

}  // namespace engine
